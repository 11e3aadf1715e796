#!/usr/bin/env bash
# Installs every Debian package Trovane needs to build, test and run. Does nothing when all are present.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config clang libclang-rt-14-dev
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

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
