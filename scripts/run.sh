#!/usr/bin/env bash
# Builds Trovane and starts it. Without a display it runs under Xvfb in QA mode.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev -j "${TROVANE_JOBS:-$(nproc)}"

if [ ! -x build/dev/bin/trovane ]; then
  echo "Built the core library and its tests. The desktop application is not part of this build yet."
  exit 0
fi

if [ -z "${DISPLAY:-}" ]; then
  qa_root="$(mktemp -d)"
  mkdir -p "$qa_root/source" "$qa_root/clips"
  exec xvfb-run -a -s "-screen 0 1440x900x24" build/dev/bin/trovane --trovane-qa-root "$qa_root" --trovane-qa-open-shelf "$@"
fi
exec build/dev/bin/trovane "$@"
