#!/usr/bin/env bash
# Starts the bar on Xvfb with openbox several times and prints the median time from the
# start of the process to the bar being mapped; then, for the last run, the resident and
# proportional memory (RSS, PSS from /proc/PID/smaps_rollup) after it has settled, and what
# the idle bar costs over an idle minute with the clock showing seconds: its CPU time and its
# context switches (every thread), with the main thread's share of both.
#   bench/startup.sh [RUNS] [IDLE_SECONDS]    (build first: scripts/build.sh)
# KESTREL=path measures another build; CLOCK_MODE=1 or 2 another clock mode; IDLE_SECONDS=0
# leaves out the idle minute.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/virtual-desktop.sh
runs="${1:-9}"
seconds="${2:-60}"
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

times=()
for i in $(seq "$runs"); do
  read -r ms _ pid _ < <("$work/mapwait" "$kestrel")
  times+=("$ms")
  if [ "$i" -lt "$runs" ]; then
    kill "$pid"; wait "$pid" 2>/dev/null || true
    sleep 0.3
  fi
done
median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
echo "runs:                     $runs"
echo "mapped after (ms):        median $median   all: ${times[*]}"

sleep 5
rss=$(awk '/^Rss:/ {print $2}' "/proc/$pid/smaps_rollup")
pss=$(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup")
printf 'RSS after settling:       %.1f MB\n' "$(echo "$rss / 1024" | bc -l)"
printf 'PSS after settling:       %.1f MB\n' "$(echo "$pss / 1024" | bc -l)"
[ "$seconds" -gt 0 ] || exit 0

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
echo "idle time measured:       $seconds s, clock mode ${CLOCK_MODE:-3}, $threads threads"
printf 'CPU per idle minute:      %.1f ms (main thread %.1f ms)\n' \
  "$(per_minute "($cpu1 - $cpu0) / 1000000")" "$(per_minute "($mcpu1 - $mcpu0) / 1000000")"
printf 'context switches:         %.2f per second (main thread %.2f)\n' \
  "$(echo "($sw1 - $sw0) / $seconds" | bc -l)" "$(echo "($msw1 - $msw0) / $seconds" | bc -l)"
