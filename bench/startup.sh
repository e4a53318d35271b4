#!/usr/bin/env bash
# Starts the bar on Xvfb with openbox several times and prints the median time from the
# start of the process to the bar being mapped, then the resident and proportional memory
# (RSS, PSS from /proc/PID/smaps_rollup) of one run after it has settled.
#   bench/startup.sh [RUNS]     (build first: scripts/build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/virtual-desktop.sh
runs="${1:-9}"
kestrel="$PWD/build/kestrel"
work=$(mktemp -d)
cleanup() {
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true
  stop_virtual_desktop
  rm -rf "$work"
}
trap cleanup EXIT

cc -O2 -o "$work/mapwait" bench/mapwait.c $(pkg-config --cflags --libs xcb)

start_virtual_desktop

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
