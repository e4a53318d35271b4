# Sourced by the scripts that run the bar on a virtual screen. start_virtual_desktop starts
# Xvfb, openbox and a session bus and points the XDG folders at a fresh profile inside $work
# (a temporary folder the caller made); stop_virtual_desktop ends what it started.

# Runs the command until it succeeds, for at most 30 seconds; fails with the message after.
wait_for() {
  local what=$1
  shift
  for _ in $(seq 600); do
    "$@" && return 0
    sleep 0.05
  done
  echo "timed out waiting for $what" >&2
  return 1
}

start_virtual_desktop() {
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  exec 3>&-
  wait_for "Xvfb to start" test -s "$work/display"
  export DISPLAY=":$(cat "$work/display")"
  openbox >/dev/null 2>&1 &
  wm=$!
  eval "$(dbus-daemon --session --fork --print-address=1 --print-pid=1 |
          { read -r a; read -r p; echo "export DBUS_SESSION_BUS_ADDRESS='$a'; bus=$p"; })"
  export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  # openbox is ready when it has named its check window on the root.
  wait_for "openbox to start" sh -c \
    'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"'
}

stop_virtual_desktop() {
  kill "${wm:-}" "${xvfb:-}" "${bus:-}" 2>/dev/null || true
}
