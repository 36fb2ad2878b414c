#!/usr/bin/env bash
# Times "quellora-cli fire" over one year on a home holding 10 000 reminders of the benchmarks'
# mix (bench/reminders/MixedReminders.h: one-off, daily, weekly, monthly, yearly and loops, some
# lunar, some with an advance, a repeat or a weekday filter), then over ten years with one daily
# reminder. Prints the wall time, the CPU time and the number of firings of each; the target
# for the year of 10 000 is under 10 s in a release build. Prints figures only; it never fails
# on a time.
#
#   bench/reminders/fire-year.sh [BUILD_DIR] [COUNT]   (default build-bench, 10000)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build-bench}"
count="${2:-10000}"
cmake --build "$build" --target quellora-cli bench_reminders_mixed_file >/dev/null
cli="$build/src/main/quellora-cli"
writer="$build/bench/reminders/bench_reminders_mixed_file"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Wall seconds, CPU seconds and output lines of one run, its output counted as it is written.
time_fire() {
  local home="$1" from="$2" to="$3" start end lines cpu
  start=$(date +%s%N)
  lines=$( { /usr/bin/time -f "%U %S" -o "$work/cpu" "$cli" --home "$home" fire --from "$from" \
    --to "$to"; } | wc -l)
  end=$(date +%s%N)
  cpu=$(awk '{printf "%.2f", $1 + $2}' "$work/cpu")
  awk -v ns=$(( end - start )) -v cpu="$cpu" -v n="$lines" \
    'BEGIN {printf "%8.2f s wall %8s s CPU %12d firings\n", ns / 1e9, cpu, n}'
}

home="$work/mixed"
"$cli" --home "$home" home >/dev/null
rm -f "$home/data/tx.dat"
"$writer" "$home/data/tx.dat" "$count"
printf 'fire over one year, %6d mixed reminders: ' "$count"
time_fire "$home" "2026-03-02 00:00:00" "2027-03-01 23:59:59"

home="$work/daily"
"$cli" --home "$home" home >/dev/null
"$cli" --home "$home" add --date 2026-03-02 --time 08:00:00 --mode daily --content daily >/dev/null
printf 'fire over ten years, one daily reminder:     '
time_fire "$home" "2026-03-02 00:00:00" "2036-03-01 23:59:59"
