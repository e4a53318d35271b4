#!/usr/bin/env bash
# Starts the bar on Xvfb with openbox with the clock showing seconds, lets it settle, and
# prints what the idle program costs over one minute (or SECONDS): its CPU time and its
# context switches (every thread), with the main thread's share of both.
#   bench/idle.sh [SECONDS]     (build first: scripts/build.sh; KESTREL=path picks another build)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
kestrel="${KESTREL:-$PWD/build/kestrel}"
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
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" && chmod 700 "$XDG_RUNTIME_DIR"
printf '[Startup]\nTime_Display=%s\n' "${CLOCK_MODE:-3}" >"$XDG_CONFIG_HOME/Kestrel.ini"
sleep 0.5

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
