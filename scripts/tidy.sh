#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy) with the build's compile_commands.json on the C++
# files of src/, bench/ and tools/ changed against main: the commits since this branch left main,
# and what is not committed yet. Where that cannot be told (a fresh clone without a main branch)
# nothing is checked. Any finding fails. The tests are left out: Debian's clang-tidy 14 cannot
# read std::source_location, which their control helpers use.
#   scripts/tidy.sh [BUILD_DIR]         the changed files (BUILD_DIR defaults to build-test)
#   scripts/tidy.sh --all [BUILD_DIR]   every file of src/
set -euo pipefail
cd "$(dirname "$0")/.."
all=0
if [ "${1:-}" = "--all" ]; then
  all=1
  shift
fi
build="${1:-build-test}"
database="$build/compile_commands.json"
if [ ! -f "$database" ]; then
  echo "tidy: $database is missing; build first (scripts/build.sh $build)" >&2
  exit 1
fi
tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
if [ -z "$tidy" ]; then
  echo "tidy: clang-tidy is not installed (scripts/setup.sh installs it)" >&2
  exit 1
fi

# The sources the build compiles, as paths relative to the project.
root=$PWD
mapfile -t compiled < <(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$database" |
  sed "s|^$root/||" | grep -E '^(src|bench|tools)/.*\.cpp$' | sort -u)

if [ "$all" = 1 ]; then
  mapfile -t units < <(printf '%s\n' "${compiled[@]}" | grep '^src/')
else
  changed=()
  if base=$(git merge-base HEAD main 2>/dev/null); then
    mapfile -t changed < <({
      git diff --name-only --diff-filter=d "$base" --
      git ls-files --others --exclude-standard
    } | grep -E '^(src|bench|tools)/.*\.(cpp|h)$' | sort -u)
  fi
  units=()
  for file in "${changed[@]}"; do
    [ -f "$file" ] || continue
    case "$file" in
      *.cpp) unit=$file ;;
      # A header is checked through its own source file, else through one that includes it.
      *.h)
        unit="${file%.h}.cpp"
        if ! printf '%s\n' "${compiled[@]}" | grep -qxF "$unit"; then
          name=$(basename "$file")
          unit=$(printf '%s\n' "${compiled[@]}" |
            xargs grep -lE "^#include \"([a-z]+/)?${name//./\\.}\"" 2>/dev/null | head -n 1 || true)
        fi
        ;;
    esac
    if [ -n "$unit" ] && printf '%s\n' "${compiled[@]}" | grep -qxF "$unit"; then
      units+=("$unit")
    fi
  done
  if [ "${#units[@]}" -gt 0 ]; then
    mapfile -t units < <(printf '%s\n' "${units[@]}" | sort -u)
  fi
fi

if [ "${#units[@]}" -eq 0 ]; then
  echo "tidy: no changed C++ file to check"
  exit 0
fi
# The build compiles with GCC, whose warning options clang does not all know.
printf '%s\n' "${units[@]}" |
  xargs -P "$(nproc)" -n 4 "$tidy" -p "$build" --quiet --extra-arg=-Wno-unknown-warning-option
echo "tidy: ${#units[@]} files clean"
