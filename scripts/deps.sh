#!/usr/bin/env bash
# Installs what Kestrel needs to build, run and test, from Debian's packages.
# Skips apt-get when every package is already installed.
set -euo pipefail

packages=(
  cmake g++ ninja-build pkg-config clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-svg-dev
  libxcb1-dev libxcb-ewmh-dev libxcb-randr0-dev libx11-dev libfontconfig-dev
  libgtest-dev libgmock-dev
  fonts-liberation
  xvfb openbox xdotool x11-utils x11-apps x11-xserver-utils wmctrl xterm imagemagick faketime
  socat strace dbus dbus-x11 at-spi2-core python3 python3-dbus python3-gi
  binutils-mingw-w64-x86-64 icoutils
  dpkg-dev file lintian desktop-file-utils appstream man-db
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
