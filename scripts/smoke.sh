#!/usr/bin/env bash
# Starts a built program in QA mode on an X server of its own, waits for its first shelf picture,
# asks it to quit with SIGTERM and expects exit status 0.
#   scripts/smoke.sh [build-dir]     (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."

program="${1:-build/release}/bin/trovane"
work="$(mktemp -d /tmp/trovane-smoke.XXXXXX)"
xvfb=""
trovane=""
finish() {
  [ -n "$trovane" ] && kill -KILL "$trovane" 2>/dev/null || true
  [ -n "$xvfb" ] && kill -TERM "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap finish EXIT

# Waits up to $1 seconds for the command that follows to succeed.
wait_for() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    if [ "$SECONDS" -ge "$deadline" ]; then return 1; fi
    sleep 0.1
  done
}

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
wait_for 20 test -s "$work/display" || { echo "smoke: Xvfb did not start" >&2; exit 1; }
display=":$(head -n 1 "$work/display")"

root="$work/root"
mkdir -p "$root/source" "$root/clips" "$root/snapshots"
printf 'parked\n' >"$root/source/notes.txt"
printf 'a clipboard scrap\n' >"$root/clips/1.txt"
# No session bus: a QA run must not autolaunch one.
env -u DBUS_SESSION_BUS_ADDRESS DISPLAY="$display" HOME="$work/home" \
  "$program" --trovane-qa-root "$root" --trovane-qa-open-shelf \
  --trovane-qa-snapshot-dir "$root/snapshots" >"$work/trovane.log" 2>&1 &
trovane=$!
if ! wait_for 60 test -s "$root/snapshots/shelf.png"; then
  echo "smoke: no shelf picture within 60 s" >&2
  cat "$work/trovane.log" >&2
  exit 1
fi
kill -TERM "$trovane"
status=0
wait "$trovane" || status=$?
trovane=""
if [ "$status" -ne 0 ]; then
  echo "smoke: the program ended with status $status after SIGTERM" >&2
  cat "$work/trovane.log" >&2
  exit 1
fi
echo "smoke: $program started, pictured its shelf and quit with status 0"
