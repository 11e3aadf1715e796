#!/usr/bin/env bash
# Installs every Debian package Trovane needs to build, test and run. Does nothing when all are present.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config clang libclang-rt-14-dev lld
  # core
  nlohmann-json3-dev libsimdjson-dev libicu-dev libplist-dev libplist-utils libxkbcommon-dev xkb-data
  # application
  qt6-base-dev qt6-svg-dev qt6-image-formats-plugins libpcre2-dev xdg-utils
  libxcb1-dev libxcb-xinput-dev libxcb-xfixes0-dev libxcb-record0-dev libxcb-ewmh-dev libxcb-xkb-dev
  libxcb-xtest0-dev libxcb-randr0-dev libxcb-icccm4-dev
  libxkbcommon-x11-dev libsystemd-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool openbox trayer xclip x11-utils dbus-daemon shared-mime-info
  x11-xserver-utils fonts-noto-cjk
  # the accessibility bus the scenarios read the program's widgets from
  at-spi2-core
  # gio: a real desktop-entry launcher runs the autostart entry's Exec line in the tests
  libglib2.0-bin
  # the install check: desktop entry and AppStream validators, the manual page reader, and the
  # arm64 C and C++ headers the JSON writer is compiled against
  desktop-file-utils appstream man-db libc6-dev-arm64-cross libstdc++-12-dev-arm64-cross
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

# True while another program (an install, an unattended upgrade) holds one of the package
# manager's locks: their inodes are in the kernel's lock table.
package_manager_busy() {
  local lock inode
  for lock in /var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock; do
    inode="$(stat -c %i "$lock" 2>/dev/null)" || continue
    if grep -Eq ":$inode( |$)" /proc/locks; then return 0; fi
  done
  return 1
}

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
lock_wait_seconds=600
if package_manager_busy; then
  echo "Waiting up to ${lock_wait_seconds} s for another package installation to finish..."
  deadline=$((SECONDS + lock_wait_seconds))
  while package_manager_busy; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "install-deps: the package manager is still busy; try again when it is done" >&2
      exit 1
    fi
    sleep 1
  done
fi
# apt waits for the dpkg lock itself, should another install start in between.
$sudo apt-get -o DPkg::Lock::Timeout="$lock_wait_seconds" update -q
$sudo apt-get -o DPkg::Lock::Timeout="$lock_wait_seconds" install -y -q --no-install-recommends "${missing[@]}"
