#!/usr/bin/env bash
# Checks that a built tree installs as a complete desktop program:
#   scripts/check-install.sh [build-dir]     (default build/release; it is not rebuilt)
# It stages `cmake --install` into a temporary prefix, validates the desktop entry and the
# AppStream metadata, reads the installed program's ELF for the release hardening, checks that
# the JSON writer compiles without SSE2 (and for arm64 when the cross headers are there), and
# starts the installed copy from its desktop entry in QA mode under Xvfb until its shelf
# snapshot appears, its window names the program and carries its icon. Last, it runs the README's
# uninstall line on the staged install and checks that only empty folders are left.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir="$PWD"
build_dir="${1:-build/release}"
[ -f "$build_dir/CMakeCache.txt" ] || { echo "check-install: $build_dir is not a configured build tree" >&2; exit 1; }

work="$(mktemp -d /tmp/trovane-check-install.XXXXXX)"
cleanup() {
  # The program started from its entry, should a check below have failed while it ran.
  local pid
  pid="$(cat "$work/pid" 2>/dev/null || true)"
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill "$pid" 2>/dev/null || true; fi
  # A QA run keeps its private state folder; this one is ours to remove.
  local state
  state="$(sed -n 's/.*in QA mode, state folder \(\/tmp\/trovane-qa-state\.[A-Za-z0-9]*\).*/\1/p' \
    "$work/program.err" 2>/dev/null | head -n 1)"
  [ -z "$state" ] || rm -rf "$state"
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "check-install: $*" >&2; exit 1; }
step() { echo "check-install: $*"; }

# Waits up to $1 seconds for the command after it to succeed.
wait_until() {
  local deadline=$((SECONDS + $1)); shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# 1. The staged install tree, under a prefix with a space: the entry must quote the program's path.
prefix="$work/staged prefix/usr"
cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log" >&2; fail "install failed"; }
shopt -s nullglob
entries=("$prefix"/share/applications/*.desktop)
[ ${#entries[@]} -eq 1 ] || fail "expected one desktop entry, found ${#entries[@]}"
entry="${entries[0]}"
desktop_id="$(basename "$entry" .desktop)"
for file in bin/trovane share/trovane/Info.plist share/man/man1/trovane.1 \
            "share/metainfo/$desktop_id.metainfo.xml" "share/icons/hicolor/scalable/apps/$desktop_id.svg"; do
  [ -f "$prefix/$file" ] || fail "the install tree lacks $file"
done
for size in 16 22 24 32 48 64 128 256; do
  [ -f "$prefix/share/icons/hicolor/${size}x${size}/apps/$desktop_id.png" ] || fail "no ${size}x${size} icon"
done
step "staged install of $desktop_id is complete"

# 2. The desktop entry and the AppStream metadata by their reference validators.
desktop-file-validate "$entry" || fail "desktop-file-validate refused $entry"
grep -qx "Icon=$desktop_id" "$entry" || fail "the desktop entry does not name the installed icon"
grep -qxF "Exec=\"$prefix/bin/trovane\"" "$entry" || fail "the desktop entry does not start the installed program, quoted"
grep -qxF "TryExec=$prefix/bin/trovane" "$entry" || fail "the desktop entry does not try the installed program"
appstreamcli validate --no-net "$prefix/share/metainfo/$desktop_id.metainfo.xml" ||
  fail "appstreamcli refused the metadata"
man -l "$prefix/share/man/man1/trovane.1" >/dev/null 2>"$work/man.err" || true
[ ! -s "$work/man.err" ] || { cat "$work/man.err" >&2; fail "the manual page has errors"; }
# The README is not installed: the manual page does not send the reader there.
! grep -qi "readme" "$prefix/share/man/man1/trovane.1" || fail "the manual page refers to a README that is not installed"
step "desktop entry, metadata and manual page validate"

# 3. The release hardening, read from the installed program.
program="$prefix/bin/trovane"
header="$(readelf --file-header "$program")"
dynamic="$(readelf --dynamic "$program")"
segments="$(readelf --program-headers "$program")"
symbols="$(readelf --dyn-syms --wide "$program")"
grep -q "Type: *DYN" <<<"$header" && grep -q "FLAGS_1.*PIE" <<<"$dynamic" || fail "the program is not PIE"
grep -q "GNU_RELRO" <<<"$segments" || fail "the program has no RELRO segment"
grep -Eq "BIND_NOW|FLAGS_1.* NOW" <<<"$dynamic" || fail "the program is not bound at load time (BIND_NOW)"
grep -q "__stack_chk_fail" <<<"$symbols" || fail "the program has no stack protector"
grep -Eq "__[a-z0-9_]+_chk(@|$| )" <<<"$(grep -v __stack_chk_fail <<<"$symbols")" ||
  fail "the program calls no fortified libc function (_FORTIFY_SOURCE)"
step "the program is PIE, full RELRO, BIND_NOW, stack-protected and fortified"

# 4. The JSON writer without SSE2, and for arm64 when the cross headers are installed.
json_sources=()
while IFS= read -r source; do json_sources+=("$source"); done < <(
  find "$source_dir/core" -name 'JsonCoding.cpp' -o -name 'JsonSpecialBytes.cpp' | sort)
[ ${#json_sources[@]} -eq 2 ] || fail "the JSON writer's sources were not found"
c++ -std=c++20 -fsyntax-only -Wall -Wextra -Werror -DTROVANE_JSON_PORTABLE_SCAN -I "$source_dir" "${json_sources[@]}" ||
  fail "the JSON writer does not compile with its portable path"
if [ -d /usr/aarch64-linux-gnu/include ] && command -v clang++ >/dev/null; then
  clang++ --target=aarch64-linux-gnu -std=c++20 -fsyntax-only -Wall -Wextra -Werror -I "$source_dir" \
    "${json_sources[@]}" || fail "the JSON writer does not compile for arm64"
  step "the JSON writer compiles with its portable path and for arm64"
else
  step "the JSON writer compiles with its portable path (no arm64 cross headers: not checked for arm64)"
fi

# 5. The command line of the installed copy: help and version without a display, and no display.
env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help >"$work/help.txt" || fail "--help did not exit 0"
grep -q "^Usage: trovane" "$work/help.txt" || fail "--help printed no usage"
env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version | grep -q "^trovane [0-9]" || fail "--version failed"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$program" --no-such-option 2>/dev/null || status=$?
[ "$status" -eq 2 ] || fail "an unknown argument ended with status $status, not 2"
# A display no X server answers on ends with status 1, as the manual page says.
status=0
env -u WAYLAND_DISPLAY DISPLAY=:2147483 "$program" 2>"$work/display.err" || status=$?
[ "$status" -eq 1 ] || fail "an unreachable display ended with status $status, not 1"
grep -q "^1 when no X display can be reached" "$prefix/share/man/man1/trovane.1" ||
  fail "the manual page does not give status 1 for an unreachable display"

# 6. The installed copy started from its desktop entry, in QA mode through its information
# dictionary (a launcher passes no arguments), under Xvfb.
qa_root="$work/qa"
mkdir -p "$qa_root/source" "$qa_root/clips" "$qa_root/snapshots"
printf '# Notes\n' >"$qa_root/source/notes.md"
printf 'A clipboard scrap\n' >"$qa_root/clips/1.txt"
cat >"$prefix/share/trovane/Info.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
$(sed -n '/<key>CFBundleIdentifier<\/key>/,/<\/string>/p' "$build_dir/share/trovane/Info.plist")
<key>TrovaneQAArguments</key><array>
<string>--trovane-qa-root</string><string>$qa_root</string><string>--trovane-qa-open-shelf</string>
<string>--trovane-qa-snapshot-dir</string><string>$qa_root/snapshots</string></array>
</dict></plist>
PLIST
declare -f wait_until >"$work/functions.sh"
export QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  set -euo pipefail
  source "$1"
  entry="$2" snapshot="$3/snapshots/shelf.png" work="$4"
  gio launch "$entry" 2>"$work/program.err" || { echo "check-install: gio could not launch $entry" >&2; exit 1; }
  wait_until 30 test -s "$snapshot" || { echo "check-install: no shelf snapshot" >&2; exit 1; }
  head -c 8 "$snapshot" | od -An -c | grep -q "P   N   G" || { echo "check-install: the snapshot is no PNG" >&2; exit 1; }
  # The program has windows of its class before its shelf carries the icon (the tray icon among
  # them), so the windows are looked at again until one has both.
  program_window_pid() {
    local window
    for window in $(xdotool search --classname "^trovane$" 2>/dev/null); do
      xprop -id "$window" WM_CLASS | grep -q "\"trovane\", \"Trovane\"" || continue
      xprop -id "$window" _NET_WM_ICON | grep -q "_NET_WM_ICON(CARDINAL) = " || continue
      xprop -id "$window" _NET_WM_PID | sed -n "s/.* = //p" >"$work/pid"
      [ -s "$work/pid" ] && return 0
    done
    return 1
  }
  wait_until 10 program_window_pid || {
    echo "check-install: no window with class Trovane and the program icon" >&2; exit 1; }
  pid="$(cat "$work/pid")"
  kill -TERM "$pid"
  # Gone, or a zombie its new parent has not reaped yet.
  wait_until 10 bash -c "! kill -0 $pid 2>/dev/null || grep -q \"^[0-9]* (.*) Z \" /proc/$pid/stat" || { echo "check-install: the program did not quit" >&2; exit 1; }
' check-install "$work/functions.sh" "$entry" "$qa_root" "$work" || fail "the installed program did not start from its desktop entry"
step "the installed program started from its desktop entry, drew its shelf and showed its icon"

# 7. The README's uninstall line, as a user would run it from the source folder, on the staged
# install (its manifest is the build tree's, written by the install above). A file named like the
# part of the prefix before its space must survive: splitting paths at blanks would remove it.
uninstall="$(sed -n 's/^    \(xargs .* < build\/release\/install_manifest\.txt\)$/\1/p' README.md)"
[ "$(wc -l <<<"$uninstall")" -eq 1 ] && [ -n "$uninstall" ] || fail "the README gives no single uninstall line"
manifest="$(realpath "$build_dir/install_manifest.txt")"
[ -s "$manifest" ] || fail "the install wrote no manifest at $manifest"
decoy="$work/staged"
printf 'not part of the install\n' >"$decoy"
# Run where the line's relative manifest path leads to this build tree's manifest.
mkdir -p "$work/build/release"
ln -s "$manifest" "$work/build/release/install_manifest.txt"
(cd "$work" && bash -c "set -euo pipefail; $uninstall") || fail "the README's uninstall line failed: $uninstall"
left="$(find "$prefix" ! -type d)"
[ -z "$left" ] || fail "the README's uninstall line left files of the install: $left"
[ -f "$decoy" ] || fail "the README's uninstall line removed a file outside the install"
step "the README's uninstall line removes every file of the install, leaving only empty folders"
