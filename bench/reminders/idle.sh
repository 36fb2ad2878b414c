#!/usr/bin/env bash
# The idle cost of the running program beside the bare Qt window of the start-up benchmark.
#
#   bench/reminders/idle.sh [BUILD_DIR] [SECONDS]
#
# Under a private Xvfb and D-Bus session with a notification area (trayer), the program is started
# as autostart starts it (no splash, no main window: it sits in the notification area; without
# one it would open its main window) on a fresh home holding 10 000 and then 100 000 reminders
# that do not fall due during the run, and left alone for SECONDS (default 60) once it has
# started. Over that stretch it prints the CPU time used (per cent of one core, from the
# scheduler's nanosecond count of each thread: the clock ticks of /proc/PID/stat come in 10 ms
# steps, as coarse as the whole figure), the wake-ups per second (voluntary and involuntary
# context switches summed over all its threads) and the resident set size at the end;
# the same for the bare window showing one line of Chinese (the CJK font is the floor every
# Chinese program pays). Beside each run of the program, over the same stretch, that window with a
# timer that wakes it every second and reads the time: the floor of the CPU time of any program
# that looks at the clock once a second, on the machine at hand and at that moment. Figures of a
# sanitizer build are inflated; use a release build for the targets (at most 2 wake-ups per
# second, under 0.1 % of one core, RSS at most 1.2 x the bare window with text). Needs the
# sqlite3 tool and trayer.
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
seconds="${2:-60}"
if [ -z "${QUELLORA_BENCH_INNER:-}" ]; then
  cmake --build "$build" --target quellora quellora-cli bench_app_bare_window >/dev/null
  export QUELLORA_BENCH_INNER=1
  exec dbus-run-session -- xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build" "$seconds"
fi

program="$build/src/main/quellora"
cli="$build/src/main/quellora-cli"
bare="$build/bench/app/bench_app_bare_window"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" HOME="$work/home"
export XDG_DATA_HOME="$work/data"
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$HOME"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
export SDL_AUDIODRIVER=dummy ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
command -v trayer >/dev/null || { echo "trayer is not installed" >&2; exit 1; }
trayer --edge top --align right --widthtype request --height 24 >/dev/null 2>&1 &
tray=$!
trap 'kill "$tray" 2>/dev/null; rm -rf "$work"' EXIT
sleep 1

# "tid nanoseconds" on the CPU for every thread of `pid`.
cpu_ns() {
  local task
  for task in /proc/"$1"/task/*; do
    awk -v tid="${task##*/}" '{print tid, $1}' "$task/schedstat" 2>/dev/null || true
  done
}
# "tid switches" for every thread of `pid`: the voluntary and involuntary context switches.
switches() {
  local task
  for task in /proc/"$1"/task/*; do
    awk -v tid="${task##*/}" '/^(voluntary|nonvoluntary)_ctxt_switches:/ {n += $2}
                              END {print tid, n}' "$task/status" 2>/dev/null || true
  done
}
# The change between two samples of per-thread counts, over the threads present in both (a
# thread that ended or began in between would otherwise count its whole life or less than
# nothing).
thread_delta() {
  awk 'NR == FNR {before[$1] = $2; next} ($1 in before) {n += $2 - before[$1]} END {print n + 0}' \
      <(echo "$1") <(echo "$2")
}

# Idles the running processes for the stretch and prints "cpu% wakeups/s rss-KiB" for each, a
# line each, in the order given; all are measured over the same stretch.
idle() {
  local pid t0=() s0=() t1=() s1=() start end k
  sleep 5
  for pid in "$@"; do t0+=("$(cpu_ns "$pid")"); s0+=("$(switches "$pid")"); done
  start=$(date +%s%N)
  sleep "$seconds"
  end=$(date +%s%N)
  for pid in "$@"; do t1+=("$(cpu_ns "$pid")"); s1+=("$(switches "$pid")"); done
  k=0
  for pid in "$@"; do
    awk -v t="$(thread_delta "${t0[k]}" "${t1[k]}")" -v s="$(thread_delta "${s0[k]}" "${s1[k]}")" \
        -v ns="$((end - start))" -v rss="$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")" \
        'BEGIN { printf "%8.3f %10.2f %10d\n", 100 * t / ns, s / (ns / 1e9), rss }'
    k=$((k + 1))
  done
}

# Ends a process this shell did not start itself and waits until it is gone.
stop() {
  kill -TERM "$1" 2>/dev/null || true
  while kill -0 "$1" 2>/dev/null; do sleep 0.05; done
}

# Starts the bare window with the given options and prints its pid once it shows.
bare_start() {
  "$bare" "$@" >/dev/null 2>&1 &
  local pid=$!
  until xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; do sleep 0.05; done
  echo "$pid"
}

program_run() {
  local count=$1 home="$work/home-$1" trace="$work/trace-$1.txt" pid floor
  "$cli" --home "$home" home >/dev/null
  # Once reminders spread over the coming year, none of them due in the next days.
  sqlite3 "$home/data/tx.dat" <<SQL
WITH RECURSIVE seq(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM seq WHERE i + 1 < $count),
     base(d) AS (SELECT julianday('now', 'localtime') - julianday('1899-12-30') + 3)
INSERT INTO txsj (ksdate, jsdate, txfs, txrw, txzt, txlx, txbt, txnr, nltx, cfsj, xhcs, cfdw,
                  tqsj, bytx, txjm, txdate, cftx, gqtx)
SELECT d + (i % 360) + (i % 1440) / 1440.0, d + (i % 360) + (i % 1440) / 1440.0, 0, 0, 0,
       '普通提醒', 'r' || i, 'r' || i, 0, 0, 0, 1, 0, 0, 0, d + (i % 360) + (i % 1440) / 1440.0,
       0, 0 FROM seq, base;
SQL
  : >"$trace"
  QUELLORA_TRACE_FILE="$trace" "$program" --home "$home" aa >/dev/null 2>&1 &
  pid=$!
  until grep -q '^started' "$trace"; do
    if ! kill -0 "$pid" 2>/dev/null; then echo "the program ended at start" >&2; return 1; fi
    sleep 0.1
  done
  # The floor, measured beside it over the same stretch: a busy moment of the machine weighs on
  # both alike.
  floor=$(bare_start --text --tick)
  idle "$pid" "$floor"
  stop "$floor"
  if grep -q '^main-window-shown' "$trace"; then
    echo "no notification area: the main window opened" >&2
  fi
  kill -TERM "$pid"
  wait "$pid" || true
}

bare_run() {
  local pid
  pid=$(bare_start "$@")
  idle "$pid"
  stop "$pid"
}

r10=$(program_run 10000)
r100=$(program_run 100000)
bare_plain=$(bare_run)
bare_text=$(bare_run --text)
printf '%-34s %8s %10s %10s\n' "" "CPU %" "wakeups/s" "RSS KiB"
printf '%-34s %s\n' "quellora, 10 000 reminders" "$(echo "$r10" | sed -n 1p)"
printf '%-34s %s\n' "  1 s timer window beside it" "$(echo "$r10" | sed -n 2p)"
printf '%-34s %s\n' "quellora, 100 000 reminders" "$(echo "$r100" | sed -n 1p)"
printf '%-34s %s\n' "  1 s timer window beside it" "$(echo "$r100" | sed -n 2p)"
printf '%-34s %s\n' "bare window" "$bare_plain"
printf '%-34s %s\n' "bare window + CJK text" "$bare_text"
text_rss=$(echo "$bare_text" | awk '{print $3}')
for row in "10 000:$(echo "$r10" | sed -n 1p)" "100 000:$(echo "$r100" | sed -n 1p)"; do
  awk -v name="${row%%:*}" -v r="$(echo "${row#*:}" | awk '{print $3}')" -v t="$text_rss" \
    'BEGIN { printf "RSS %s / bare + text: %.2f\n", name, r / t }'
done
echo "idle stretch: $seconds s after start-up plus 5 s"
