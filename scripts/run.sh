#!/usr/bin/env bash
# Builds Trovane (the program only: no tests, no benchmarks) and starts it. Without a display it
# runs under Xvfb in QA mode.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev -j "${TROVANE_JOBS:-$(nproc)}" --target trovane

if [ -z "${DISPLAY:-}" ]; then
  # QA paths must lie in the system's temporary folder, whatever TMPDIR says.
  qa_root="$(mktemp -d /tmp/trovane-qa-root.XXXXXX)"
  mkdir -p "$qa_root/source" "$qa_root/clips" "$qa_root/snapshots"
  # A few samples to look at and drag out.
  printf '# Notes\n\nParked on the shelf.\n' >"$qa_root/source/notes.md"
  printf '보고서 초안\n' >"$qa_root/source/보고서 초안.txt"
  printf 'Copied earlier: a clipboard scrap.\n' >"$qa_root/clips/1.txt"
  printf 'https://example.org/shelf\n' >"$qa_root/clips/2.txt"
  echo "No display: running under Xvfb in QA mode. Fixtures: $qa_root/source and $qa_root/clips;" \
       "the shelf is pictured every half second in $qa_root/snapshots/shelf.png. Ctrl-C quits."
  exec xvfb-run -a -s "-screen 0 1440x900x24" build/dev/bin/trovane --trovane-qa-root "$qa_root" \
    --trovane-qa-open-shelf --trovane-qa-snapshot-dir "$qa_root/snapshots" "$@"
fi
exec build/dev/bin/trovane "$@"
