#!/usr/bin/env bash
# Sets up, builds and starts the program. Arguments are passed on (e.g. --home DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELLORA_BUILD_TESTS=OFF -DQUELLORA_BUILD_BENCH=OFF
exec build/src/main/quellora "$@"
