#!/usr/bin/env bash
# Starts the bar on a virtual screen with a window manager, saves a screenshot as a PNG and
# prints its path. Needs Xvfb, openbox and ImageMagick (scripts/deps.sh installs them).
#   scripts/screenshot.sh [--bar] [FILE]   --bar: the bar alone, its program row shown
# KESTREL=path shows another build. When the bar does not appear it says so and fails, and the
# run's folder with the output of the bar, openbox and Xvfb is kept for reading.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/virtual-desktop.sh
bar_only=""
if [ "${1:-}" = "--bar" ]; then
  bar_only=1
  shift
fi
shot="${1:-$PWD/build/kestrel-screenshot.png}"
kestrel="${KESTREL:-$PWD/build/kestrel}"
work=$(mktemp -d)
cleanup() {
  local status=$?
  kill "${bar:-}" 2>/dev/null || true
  stop_virtual_desktop
  if [ "$status" -eq 0 ]; then
    rm -rf "$work"
  else
    echo "the run's output is kept in $work" >&2
  fi
}
trap cleanup EXIT

# Says what went wrong, with the bar's output, and fails.
fail() {
  echo "$1" >&2
  echo "kestrel's output ($work/kestrel.log):" >&2
  cat "$work/kestrel.log" >&2
  exit 1
}

# The bar is there once the work area leaves its strip at the top edge free.
bar_docked() {
  xprop -root _NET_WORKAREA 2>/dev/null | grep -q '= 0, [1-9]'
}

# The bar's grey (RGB 192,192,192) in the picture's top rows.
shows_the_bar() {
  convert "$1" -crop "x4+0+0" +repage -format %c histogram:info:- | grep -qi '#C0C0C0'
}

# The program's own settings stay untouched: the bar runs with a fresh profile.
start_virtual_desktop
if [ -n "$bar_only" ] && [ -x /usr/bin/xterm ]; then
  # A program button with a program's own icon.
  printf '[Program Icons]\nIcon_1=/usr/bin/xterm|1|XTerm|\n' >"$XDG_CONFIG_HOME/Kestrel.ini"
fi
"$kestrel" >"$work/kestrel.log" 2>&1 &
bar=$!
for _ in $(seq 600); do
  bar_docked && break
  if ! kill -0 "$bar" 2>/dev/null; then
    code=0
    wait "$bar" || code=$?
    fail "kestrel ended with status $code before its bar appeared"
  fi
  sleep 0.05
done
bar_docked || fail "the bar did not appear within 30 seconds: the work area never changed"
sleep 1.5
if [ -z "$bar_only" ]; then
  import -window root "$shot"
  shows_the_bar "$shot" || fail "the screenshot $shot does not show the bar at the top edge"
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
