#!/usr/bin/env bash
# Starts the bar on a virtual screen with a window manager, saves a screenshot as a PNG and
# prints its path. Needs Xvfb, openbox and ImageMagick (scripts/deps.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
shot="${1:-$PWD/build/kestrel-screenshot.png}"
work=$(mktemp -d)
cleanup() {
  kill "${bar:-}" "${wm:-}" "${xvfb:-}" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"
openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5

# The program's own settings stay untouched: the bar runs with a fresh profile.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
dbus-run-session -- build/kestrel >"$work/kestrel.log" 2>&1 &
bar=$!
for _ in $(seq 100); do
  xprop -root _NET_WORKAREA 2>/dev/null | grep -q '= 0, [1-9]' && break
  sleep 0.05
done
sleep 1.5
import -window root "$shot"
echo "$shot"
