#!/usr/bin/env bash
# Starts the bar on a virtual screen with a window manager, saves a screenshot as a PNG and
# prints its path. Needs Xvfb, openbox and ImageMagick (scripts/deps.sh installs them).
#   scripts/screenshot.sh [--bar] [FILE]   --bar: the bar alone, its program row shown
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/virtual-desktop.sh
bar_only=""
if [ "${1:-}" = "--bar" ]; then
  bar_only=1
  shift
fi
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
if [ -n "$bar_only" ] && [ -x /usr/bin/xterm ]; then
  # A program button with a program's own icon.
  printf '[Program Icons]\nIcon_1=/usr/bin/xterm|1|XTerm|\n' >"$XDG_CONFIG_HOME/Kestrel.ini"
fi
build/kestrel >"$work/kestrel.log" 2>&1 &
bar=$!
for _ in $(seq 100); do
  xprop -root _NET_WORKAREA 2>/dev/null | grep -q '= 0, [1-9]' && break
  sleep 0.05
done
sleep 1.5
if [ -z "$bar_only" ]; then
  import -window root "$shot"
  echo "$shot"
  exit
fi

# The bar's window and place; a click on its programs button shows the program row.
window=$(xdotool search --class kestrel | while read -r w; do
  xprop -id "$w" _NET_WM_WINDOW_TYPE | grep -q DOCK && echo "$w"; done | head -n 1)
geometry() { xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
  /Width/ {w=$NF} /Height/ {h=$NF} END {print x, y, w, h}'; }
read -r x y w h < <(geometry)
xdotool mousemove $((x + 1 + 315 * w / 11015 + 10)) $((y + h / 2)) click 1
for _ in $(seq 100); do
  read -r x y w h < <(geometry)
  [ "$h" -gt 40 ] && break
  sleep 0.05
done
xdotool mousemove $((x + w / 2)) $((y + h + 100))
sleep 3.5 # the help text the click showed gives way to the title again
import -window root -crop "${w}x${h}+${x}+${y}" +repage "$shot"
echo "$shot"
