# Sourced by the scripts that run the bar on a virtual screen. start_virtual_desktop starts
# Xvfb, openbox and a session bus and points the XDG folders at a fresh profile inside $work
# (a temporary folder the caller made), where Xvfb and openbox write their output (xvfb.log,
# openbox.log); stop_virtual_desktop ends what it started.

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
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  exec 3>&-
  if ! wait_for "Xvfb to start" test -s "$work/display"; then
    echo "Xvfb's output ($work/xvfb.log):" >&2
    cat "$work/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$(cat "$work/display")"
  # openbox names its check window on the root before it has finished starting, and a window
  # mapped in between may never be managed; it runs the startup command once it is ready.
  openbox --startup "touch '$work/openbox-ready'" >"$work/openbox.log" 2>&1 &
  wm=$!
  eval "$(dbus-daemon --session --fork --print-address=1 --print-pid=1 |
          { read -r a; read -r p; echo "export DBUS_SESSION_BUS_ADDRESS='$a'; bus=$p"; })"
  export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  for _ in $(seq 600); do
    [ -e "$work/openbox-ready" ] && return 0
    kill -0 "$wm" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$wm" 2>/dev/null; then
    echo "openbox did not get ready within 30 seconds; its output ($work/openbox.log):" >&2
  else
    echo "openbox ended while starting; its output ($work/openbox.log):" >&2
  fi
  cat "$work/openbox.log" >&2
  return 1
}

stop_virtual_desktop() {
  kill "${wm:-}" "${xvfb:-}" "${bus:-}" 2>/dev/null || true
}
