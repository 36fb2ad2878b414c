#!/usr/bin/env bash
# Time from starting the program to its main window being visible, with an empty reminder file
# and with 10 000 reminders (or REMINDERS), under a private Xvfb.
#
#   bench/reminderui/main-window.sh [BUILD_DIR] [RUNS] [REMINDERS]
#
# The main window follows the start-up splash, which stays for five seconds of its timer; both
# series include it, so their difference is what the reminders cost (loading them and filling
# the list). The moment is taken when `xdotool search --sync` finds the visible main window.
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
runs="${2:-5}"
reminders="${3:-10000}"
if [ -z "${QUELLORA_BENCH_INNER:-}" ]; then
  cmake --build "$build" --target quellora quellora-cli >/dev/null
  export QUELLORA_BENCH_INNER=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build" "$runs" "$reminders"
fi

program="$build/src/main/quellora"
cli="$build/src/main/quellora-cli"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" HOME="$work/home"
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$HOME"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

# One start: milliseconds from exec to the visible main window.
measure() {
  local home="$1" trace="$work/trace.txt" start now pid
  : >"$trace"
  start=$(date +%s%N)
  QUELLORA_TRACE_FILE="$trace" "$program" --home "$home" >/dev/null 2>&1 &
  pid=$!
  until grep -q '^main-window-shown' "$trace"; do
    if ! kill -0 "$pid" 2>/dev/null; then echo "program ended before its main window" >&2; return 1; fi
    sleep 0.005
  done
  xdotool search --sync --onlyvisible --pid "$pid" --name '^Quellora$' >/dev/null
  now=$(date +%s%N)
  kill -TERM "$pid"
  wait "$pid" || true
  echo $(( (now - start) / 1000000 ))
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

empty="$work/empty" full="$work/full"
"$cli" --home "$empty" home >/dev/null
"$cli" --home "$full" home >/dev/null
sqlite3 "$full/data/tx.dat" <<SQL
WITH RECURSIVE seq(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM seq WHERE i + 1 < $reminders)
INSERT INTO txsj (ksdate, jsdate, txfs, txrw, txzt, txlx, txbt, txnr, nltx, cfsj, xhcs, cfdw,
                  tqsj, bytx, txjm, txdate, cftx, gqtx, gjys)
SELECT 46000 + i % 700 + (i % 1440) / 1440.0, 46000 + i % 700 + (i % 1440) / 1440.0, i % 5, 0,
       i % 13 = 0, '普通提醒', 'r' || i, '提醒内容 ' || i, 0, 0, 0, 1, 0, 0, i % 50 = 0,
       46000 + i % 700 + (i % 1440) / 1440.0, 0, 0, 30 FROM seq;
SQL
measure "$empty" >/dev/null   # warm-up
: >"$work/empty.txt"
: >"$work/full.txt"
for _ in $(seq "$runs"); do
  measure "$empty" >>"$work/empty.txt"
  measure "$full" >>"$work/full.txt"
done
e=$(median <"$work/empty.txt")
f=$(median <"$work/full.txt")
printf '%-28s %8s\n' "" "main window ms"
printf '%-28s %8s\n' "empty reminder file" "$e"
printf '%-28s %8s\n' "$reminders reminders" "$f"
printf '%-28s %8s\n' "difference" "$((f - e))"
echo "median of $runs runs each (the five-second splash is in both)"
