#!/usr/bin/env bash
# Starts the bar on Xvfb with openbox with the clock showing seconds, lets it settle, and
# prints what the idle program costs over one minute (or SECONDS): its CPU time and its
# context switches (every thread), with the main thread's share of both.
#   bench/idle.sh [SECONDS]     (build first: scripts/build.sh; KESTREL=path picks another build)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/virtual-desktop.sh
seconds="${1:-60}"
kestrel="${KESTREL:-$PWD/build/kestrel}"
work=$(mktemp -d)
cleanup() {
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true
  stop_virtual_desktop
  rm -rf "$work"
}
trap cleanup EXIT

cc -O2 -o "$work/mapwait" bench/mapwait.c $(pkg-config --cflags --libs xcb)

start_virtual_desktop
printf '[Startup]\nTime_Display=%s\n' "${CLOCK_MODE:-3}" >"$XDG_CONFIG_HOME/Kestrel.ini"

read -r ms pid < <("$work/mapwait" "$kestrel")
sleep 5

# CPU nanoseconds (schedstat) and context switches (status) summed over the threads, then
# the same for the main thread alone.
sample() {
  local cpu=0 switches=0 main_cpu=0 main_switches=0 t c s
  for t in /proc/"$pid"/task/*; do
    c=$(awk '{print $1}' "$t/schedstat" 2>/dev/null) || continue
    s=$(awk '/ctxt_switches/ {n += $2} END {print n}' "$t/status" 2>/dev/null) || continue
    cpu=$((cpu + c)) switches=$((switches + s))
    if [ "${t##*/}" = "$pid" ]; then main_cpu=$c main_switches=$s; fi
  done
  echo "$cpu $switches $main_cpu $main_switches $(ls /proc/"$pid"/task | wc -l)"
}

read -r cpu0 sw0 mcpu0 msw0 _ < <(sample)
sleep "$seconds"
read -r cpu1 sw1 mcpu1 msw1 threads < <(sample)

per_minute() { echo "$1 * 60 / $seconds" | bc -l; }
echo "mapped after:              $ms ms"
echo "idle time measured:        $seconds s, clock showing seconds, $threads threads"
printf 'CPU per idle minute:       %.1f ms (main thread %.1f ms)\n' \
  "$(per_minute "($cpu1 - $cpu0) / 1000000")" "$(per_minute "($mcpu1 - $mcpu0) / 1000000")"
printf 'context switches:          %.2f per second (main thread %.2f)\n' \
  "$(echo "($sw1 - $sw0) / $seconds" | bc -l)" "$(echo "($msw1 - $msw0) / $seconds" | bc -l)"
