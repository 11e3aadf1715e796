#!/usr/bin/env bash
# Builds and runs every benchmark once, briefly, and prints its figures (no pass/fail on speed).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev -j "${TROVANE_JOBS:-$(nproc)}"
shopt -s nullglob
for program in build/dev/bin/bench_*; do
  echo "== ${program##*/}"
  "$program" --benchmark_min_time="${TROVANE_BENCH_MIN_TIME:-0.05}"
done
