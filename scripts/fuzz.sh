#!/usr/bin/env bash
# Builds only the libFuzzer targets (and the libraries they link) with clang under ASan + UBSan
# and runs each for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${TROVANE_FUZZ_SECONDS:-60}"
scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${TROVANE_JOBS:-$(nproc)}" --target trovane_fuzzers
shopt -s nullglob
for program in build/fuzz/bin/fuzz_*; do
  name="${program##*/}"
  corpus="build/fuzz/corpus/${name}"
  mkdir -p "$corpus"
  seeds="fuzz/corpus/${name#fuzz_}"
  echo "== $name for ${seconds}s"
  if [ -d "$seeds" ]; then
    "$program" -max_total_time="$seconds" -print_final_stats=1 "$corpus" "$seeds"
  else
    "$program" -max_total_time="$seconds" -print_final_stats=1 "$corpus"
  fi
done
