#!/usr/bin/env bash
# The round trip of the benchmarks' mixed reminder set (100 000 reminders by default) through
# both export formats: export from one home, import into a fresh one, and compare every column
# a save writes through the CSV export of both homes (ids aside). Prints the peak resident
# memory of each export and import (GNU time's maximum resident set size), the file sizes, and
# how many reminders came back unchanged. It prints figures; it never fails on a time or a size.
#
#   bench/interchange/round-trip.sh [BUILD_DIR] [COUNT]   (defaults build-release, 100000)
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build-release}"
count="${2:-100000}"
cli="$build/src/main/quellora-cli"
writer="$build/bench/interchange/bench_interchange_set"
for program in "$cli" "$writer"; do
  [ -x "$program" ] || {
    echo "build $program first (cmake --build $build --target quellora-cli bench_interchange_set)" >&2
    exit 1
  }
done
[ -x /usr/bin/time ] || { echo "GNU time (/usr/bin/time) is not installed" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/share" \
  XDG_CACHE_HOME="$work/cache"

# Runs a command under GNU time; its standard output goes to $work/out. Prints the peak
# resident memory in MiB.
peak_mib() {
  if ! /usr/bin/time -f '%M' -o "$work/rss" "$@" >"$work/out" 2>"$work/err"; then
    echo "failed: $*" >&2
    cat "$work/err" >&2
    exit 1
  fi
  tail -n 1 "$work/rss" | awk '{printf "%.1f", $1 / 1024}'
}

# The reminders of a home as CSV rows without the header and the ids.
rows() {
  "$cli" --home "$1" export --format csv - | tail -n +2 | sed 's/^[0-9]*,//' >"$2"
}

from="$work/from"
"$cli" --home "$from" home >/dev/null
read -r stored refused < <("$writer" "$from/data/tx.dat" "$count")
echo "set: $count mixed reminders, $stored stored, $refused refused by the editor's checks"
rows "$from" "$work/from.rows"

printf '%-8s %12s %16s %16s %10s %10s\n' format "file MiB" "export peak MiB" "import peak MiB" \
  "back" differing
for format in ics csv; do
  file="$work/out.$format"
  export_mib=$(peak_mib "$cli" --home "$from" export --format "$format" "$file")
  size_mib=$(stat -c %s "$file" | awk '{printf "%.1f", $1 / 1048576}')
  to="$work/to-$format"
  "$cli" --home "$to" home >/dev/null
  import_mib=$(peak_mib "$cli" --home "$to" import "$file")
  imported=$(sed -n 's/^imported \([0-9]*\), skipped \([0-9]*\)$/\1 (\2 skipped)/p' "$work/out")
  rows "$to" "$work/to.rows"
  differing=$(diff "$work/from.rows" "$work/to.rows" | grep -c '^<' || true)
  printf '%-8s %12s %16s %16s %10s %10s\n' "$format" "$size_mib" "$export_mib" "$import_mib" \
    "$imported" "$differing"
done
