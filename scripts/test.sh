#!/usr/bin/env bash
# Sets up, builds with AddressSanitizer and UndefinedBehaviorSanitizer, checks the changed files
# with clang-tidy, and runs every test.
# Widget tests use the offscreen platform; tests that need X and a session bus get a private
# Xvfb server and a private D-Bus session. Nothing touches the real user's files or buses.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build-test -DCMAKE_BUILD_TYPE=Debug -DQUELLORA_SANITIZE=ON
# clang-tidy on what changed against main; a finding fails the run.
scripts/tidy.sh build-test
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd build-test
dbus-run-session -- xvfb-run -a -s "-screen 0 1024x768x24" \
  ctest --output-on-failure --timeout 900 -j "$(nproc)"
