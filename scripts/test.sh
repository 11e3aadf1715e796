#!/usr/bin/env bash
# The complete check: installs what is missing, builds a tree and runs every unit test and every
# end-to-end scenario in it, once each (a scenario that fails fails the run).
#   scripts/test.sh          the instrumented tree (AddressSanitizer + UndefinedBehaviorSanitizer),
#                            as CI runs it
#   scripts/test.sh dev      the development build (quicker to build, no sanitizers)
#   scripts/test.sh release  the release build (release identifier, -O3)
set -euo pipefail
cd "$(dirname "$0")/.."

preset="${1:-asan}"
jobs="${TROVANE_JOBS:-$(nproc)}"

scripts/install-deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
ctest --preset "$preset" -j "$jobs" -LE e2e
ctest --preset "$preset" -j "$jobs" -L e2e
