#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs every test.
#   scripts/test.sh          the development build
#   scripts/test.sh release  the release build (release identifier, -O3)
#   scripts/test.sh asan     the AddressSanitizer + UndefinedBehaviorSanitizer build
set -euo pipefail
cd "$(dirname "$0")/.."

preset="${1:-dev}"
jobs="${TROVANE_JOBS:-$(nproc)}"

scripts/install-deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$jobs"
if [ "$preset" = "asan" ]; then
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp"
fi
ctest --preset "$preset" -j "$jobs" -LE e2e
# End-to-end scenarios drive real X servers and window managers side by side; one that loses a
# race with the window manager on a loaded machine gets another attempt. A scenario that fails
# three times fails the run.
ctest --preset "$preset" -j "$jobs" -L e2e --repeat until-pass:3
