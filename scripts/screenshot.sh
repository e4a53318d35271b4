#!/usr/bin/env bash
# Starts the bar on a virtual screen with a window manager, saves a screenshot as a PNG and
# prints its path. Needs Xvfb, openbox and ImageMagick (scripts/deps.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/virtual-desktop.sh
shot="${1:-$PWD/build/kestrel-screenshot.png}"
work=$(mktemp -d)
cleanup() {
  kill "${bar:-}" 2>/dev/null || true
  stop_virtual_desktop
  rm -rf "$work"
}
trap cleanup EXIT

# The program's own settings stay untouched: the bar runs with a fresh profile.
start_virtual_desktop
build/kestrel >"$work/kestrel.log" 2>&1 &
bar=$!
for _ in $(seq 100); do
  xprop -root _NET_WORKAREA 2>/dev/null | grep -q '= 0, [1-9]' && break
  sleep 0.05
done
sleep 1.5
import -window root "$shot"
echo "$shot"
