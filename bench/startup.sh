#!/usr/bin/env bash
# Starts the bar on Xvfb with openbox several times and prints the median time from the
# start of the process to the bar being mapped, then the resident and proportional memory
# (RSS, PSS from /proc/PID/smaps_rollup) of one run after it has settled.
#   bench/startup.sh [RUNS]     (build first: scripts/build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-9}"
kestrel="$PWD/build/kestrel"
work=$(mktemp -d)
cleanup() {
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true
  kill "${wm:-}" "${xvfb:-}" "${bus:-}" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cc -O2 -o "$work/mapwait" bench/mapwait.c $(pkg-config --cflags --libs xcb)

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"
openbox >/dev/null 2>&1 &
wm=$!
eval "$(dbus-daemon --session --fork --print-address=1 --print-pid=1 |
        { read -r a; read -r p; echo "export DBUS_SESSION_BUS_ADDRESS='$a'; bus=$p"; })"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
sleep 0.5

times=()
for i in $(seq "$runs"); do
  read -r ms pid < <("$work/mapwait" "$kestrel")
  times+=("$ms")
  if [ "$i" -lt "$runs" ]; then
    kill "$pid"; wait "$pid" 2>/dev/null || true
    sleep 0.3
  fi
done
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
echo "runs:                $runs"
echo "mapped after (ms):   median $median   all: ${times[*]}"

sleep 3
rss=$(awk '/^Rss:/ {print $2}' "/proc/$pid/smaps_rollup")
pss=$(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup")
printf 'RSS after settling:  %.1f MB\n' "$(echo "$rss / 1024" | bc -l)"
printf 'PSS after settling:  %.1f MB\n' "$(echo "$pss / 1024" | bc -l)"
