#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz and runs each in turn:
#   bench/fuzz/run.sh [SECONDS]       (default 180 seconds per target)
# Set FUZZ_TARGETS="config_ini skin_file" to run some of them. The seeds come from the fixtures
# of tests/ (seeds.py); corpora, logs and what a target found go to build-fuzz/fuzz-runs/<target>,
# which a later run continues from. Prints, per target, the inputs run and what was found.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${1:-180}"
targets=(${FUZZ_TARGETS:-config_ini reminder_csv calendar_import old_data skin_file})
build=build-fuzz

launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
if [ ! -f "$build/CMakeCache.txt" ]; then
  # -O1 with assertions on: the targets must run fast and still stop at a broken invariant.
  CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja "${launcher[@]}" \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 -DQUELLORA_FUZZ=ON \
    -DQUELLORA_BUILD_TESTS=OFF -DQUELLORA_BUILD_BENCH=OFF -DQUELLORA_WERROR=OFF >/dev/null
fi
cmake --build "$build" --target fuzz -j 2

bin="$PWD/$build/bench/fuzz"
runs="$PWD/$build/fuzz-runs"
seeds="$runs/seeds"
rm -rf "$seeds"
python3 bench/fuzz/seeds.py "$PWD" "$PWD/$build" "$seeds" >/dev/null

# The targets write files for every input: into memory when there is a tmpfs for it.
scratch_parent="${TMPDIR:-/tmp}"
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch_parent=/dev/shm
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8

status=0
for target in "${targets[@]}"; do
  if [ ! -x "$bin/fuzz_$target" ]; then
    echo "$target: no such target"
    status=1
    continue
  fi
  dir="$runs/$target"
  mkdir -p "$dir/corpus" "$dir/found"
  cp -n "$seeds/$target"/* "$dir/corpus/" 2>/dev/null || true
  rm -f "$dir"/fuzz-*.log
  scratch="$(mktemp -d "$scratch_parent/quellora-fuzz.XXXXXX")"
  # One job on one worker: the machine's cores are shared. A slow input (over 25 s) or one that
  # needs more than 2 GiB counts as a finding, as a crash does.
  (cd "$dir" && TMPDIR="$scratch" "$bin/fuzz_$target" -jobs=1 -workers=1 \
     -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
     -artifact_prefix="$dir/found/" corpus >/dev/null 2>&1) || true
  rm -rf "$scratch"
  log="$dir/fuzz-0.log"
  units="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" 2>/dev/null | tail -1 |
           grep -o '[0-9]*$' || true)"
  found="$(ls "$dir/found" 2>/dev/null | tr '\n' ' ')"
  if [ -n "$found" ]; then
    status=1
    echo "$target: ${units:-?} inputs run; FOUND: $found(in $dir/found; log $log)"
  else
    echo "$target: ${units:-?} inputs run; nothing found (corpus $(ls "$dir/corpus" | wc -l) files)"
  fi
done
exit "$status"
