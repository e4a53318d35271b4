#!/usr/bin/env bash
# Installs what Kestrel needs from Debian's packages, for one purpose:
#   scripts/deps.sh start     build the program and show it, on a virtual screen when there is no
#                             display (scripts/start)
#   scripts/deps.sh package   that, and what making the Debian package needs (scripts/package)
#   scripts/deps.sh [test]    everything: the tests' toolchain too (scripts/test, the default)
#   scripts/deps.sh --list [start|package|test]   prints the packages, one a line, and installs
#                             nothing
# Skips apt-get when every package is already installed.
set -euo pipefail

start_packages=(
  cmake g++ ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-svg-dev
  libxcb1-dev libxcb-ewmh-dev libx11-dev
  fonts-liberation
  xvfb openbox x11-utils xdotool imagemagick dbus
)

package_packages=(
  dpkg-dev file
)

# The tests also build the package and check it (lintian), so this list holds the others' too.
packages=(
  cmake g++ ninja-build pkg-config clang libclang-rt-14-dev clang-format
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-svg-dev
  libxcb1-dev libxcb-ewmh-dev libxcb-randr0-dev libx11-dev libfontconfig-dev
  libgtest-dev libgmock-dev
  fonts-liberation
  xvfb openbox xdotool x11-utils x11-apps x11-xserver-utils wmctrl xterm imagemagick faketime
  icewm xfwm4 fluxbox jwm i3-wm
  socat strace dbus dbus-x11 at-spi2-core python3 python3-dbus python3-gi
  binutils-mingw-w64-x86-64 icoutils
  dpkg-dev file lintian desktop-file-utils appstream man-db
)

list=""
if [ "${1:-}" = --list ]; then
  list=1
  shift
fi
case "${1:-test}" in
  start) wanted=("${start_packages[@]}") ;;
  package) wanted=("${start_packages[@]}" "${package_packages[@]}") ;;
  test) wanted=("${start_packages[@]}" "${package_packages[@]}" "${packages[@]}") ;;
  *) echo "usage: scripts/deps.sh [start|package|test]" >&2; exit 2 ;;
esac

# Each package once, in the order listed.
mapfile -t wanted < <(printf '%s\n' "${wanted[@]}" | awk '!seen[$0]++')
if [ -n "$list" ]; then
  printf '%s\n' "${wanted[@]}"
  exit 0
fi

missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
