#!/usr/bin/env bash
# Builds the release tree's program and benchmarks (nothing else), checks that the program starts,
# pictures its shelf and quits cleanly, and runs every benchmark once, briefly, printing its
# figures (no pass or fail on speed).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="${TROVANE_JOBS:-$(nproc)}"
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target trovane trovane_benchmarks
scripts/smoke.sh build/release
# The benchmarks that ask the X server run on one of their own when there is no display (the
# whole-program ones start their own servers either way).
x_server=()
if [ -z "${DISPLAY:-}" ]; then
  x_server=(xvfb-run -a -s "-screen 0 1280x800x24")
fi
shopt -s nullglob
for program in build/release/bin/bench_*; do
  echo "== ${program##*/}"
  "${x_server[@]}" "$program" --benchmark_min_time="${TROVANE_BENCH_MIN_TIME:-0.05}"
done
