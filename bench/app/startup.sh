#!/usr/bin/env bash
# Start-up time and idle memory of the program beside a bare frameless Qt window.
#
#   bench/app/startup.sh [BUILD_DIR] [RUNS] [REMINDERS]
#
# Under a private Xvfb, each program is started RUNS times (after one warm-up start). The time is
# from exec to the first window of the process being mapped (polled with xdotool every few
# milliseconds); the memory is the resident set size 5 s after that. Prints the medians side by
# side and the ratio program / bare window. A third series, the bare window with one line of
# Chinese text, shows how much of the difference is the CJK font alone. The program runs on a
# fresh home (one warm-up start writes it) and is stopped with SIGTERM. With REMINDERS, that many
# daily reminders are written into the home's reminder table first (needs the sqlite3 tool).
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
runs="${2:-5}"
reminders="${3:-0}"
if [ -z "${QUELLORA_BENCH_INNER:-}" ]; then
  cmake --build "$build" --target quellora bench_app_bare_window >/dev/null
  export QUELLORA_BENCH_INNER=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build" "$runs" "$reminders"
fi

program="$build/src/main/quellora"
bare="$build/bench/app/bench_app_bare_window"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" HOME="$work/home"
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$HOME"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

# One start: prints "<milliseconds to the first mapped window> <RSS in KiB 5 s later>", and for a
# program that notes its main window in QUELLORA_TRACE_FILE also "<RSS in KiB 5 s after that>":
# the first window is the splash, so the first figure is taken around the time the splash hands
# over to the main window, the second once the program sits idle.
measure() {
  local start now pid elapsed rss idle=""
  local trace="$work/trace.txt"
  : >"$trace"
  start=$(date +%s%N)
  QUELLORA_TRACE_FILE="$trace" "$@" >/dev/null 2>&1 &
  pid=$!
  until xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; do
    if ! kill -0 "$pid" 2>/dev/null; then echo "program ended before showing a window" >&2; return 1; fi
    sleep 0.003
  done
  now=$(date +%s%N)
  elapsed=$(( (now - start) / 1000000 ))
  sleep 5
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
  if [ "$1" = "$program" ]; then
    until grep -q '^main-window-shown' "$trace"; do
      if ! kill -0 "$pid" 2>/dev/null; then echo "program ended before its main window" >&2; return 1; fi
      sleep 0.05
    done
    sleep 5
    idle=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
  fi
  kill -TERM "$pid"
  wait "$pid" || true
  echo "$elapsed $rss $idle"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

home="$work/quellora-home"
: >"$work/program.txt"
: >"$work/bare.txt"
: >"$work/text.txt"
if [ "$reminders" -gt 0 ]; then
  "$(dirname "$program")/quellora-cli" --home "$home" home >/dev/null
  sqlite3 "$home/data/tx.dat" <<SQL
WITH RECURSIVE seq(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM seq WHERE i + 1 < $reminders)
INSERT INTO txsj (ksdate, jsdate, txfs, txrw, txzt, txlx, txbt, txnr, nltx, cfsj, xhcs, cfdw,
                  tqsj, bytx, txjm, txdate, cftx, gqtx)
SELECT 46000 + (i % 1440) / 1440.0, 46000 + (i % 1440) / 1440.0, 1, 0, 0, '普通提醒',
       'r' || i, 'r' || i, 0, 0, 0, 1, 0, 0, 0, 46000, 0, 0 FROM seq;
SQL
fi
measure "$program" --home "$home" >/dev/null   # warm-up: first start writes the home
measure "$bare" >/dev/null
for _ in $(seq "$runs"); do
  measure "$program" --home "$home" >>"$work/program.txt"
  measure "$bare" >>"$work/bare.txt"
  measure "$bare" --text >>"$work/text.txt"
done

p_ms=$(cut -d' ' -f1 "$work/program.txt" | median)
p_rss=$(cut -d' ' -f2 "$work/program.txt" | median)
p_idle=$(cut -d' ' -f3 "$work/program.txt" | median)
b_ms=$(cut -d' ' -f1 "$work/bare.txt" | median)
b_rss=$(cut -d' ' -f2 "$work/bare.txt" | median)
t_ms=$(cut -d' ' -f1 "$work/text.txt" | median)
t_rss=$(cut -d' ' -f2 "$work/text.txt" | median)
printf '%-22s %14s %16s\n' "" "first window ms" "RSS after 5 s KiB"
printf '%-22s %14s %16s\n' "quellora" "$p_ms" "$p_rss"
printf '%-22s %14s %16s\n' "quellora, main window" "" "$p_idle"
printf '%-22s %14s %16s\n' "bare frameless window" "$b_ms" "$b_rss"
printf '%-22s %14s %16s\n' "bare window + CJK text" "$t_ms" "$t_rss"
awk -v pm="$p_ms" -v bm="$b_ms" -v pr="$p_rss" -v br="$b_rss" \
  'BEGIN { printf "%-22s %14.2f %16.2f   (target: at most 1.5 each)\n", "quellora / bare", pm / bm, pr / br }'
awk -v pi="$p_idle" -v br="$b_rss" \
  'BEGIN { printf "%-22s %14s %16.2f   (RSS 5 s after the main window showed)\n", "main window / bare", "", pi / br }'
awk -v pm="$p_ms" -v tm="$t_ms" -v pr="$p_rss" -v tr="$t_rss" \
  'BEGIN { printf "%-22s %14.2f %16.2f\n", "quellora / bare + text", pm / tm, pr / tr }'
echo "median of $runs runs each"
