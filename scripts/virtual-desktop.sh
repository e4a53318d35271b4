# Sourced by the scripts that run the bar on a virtual screen. start_virtual_desktop starts
# Xvfb, openbox and a session bus and points the XDG folders at a fresh profile inside $work
# (a temporary folder the caller made); stop_virtual_desktop ends what it started.

start_virtual_desktop() {
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
  exec 3>&-
  export DISPLAY=":$(cat "$work/display")"
  openbox >/dev/null 2>&1 &
  wm=$!
  eval "$(dbus-daemon --session --fork --print-address=1 --print-pid=1 |
          { read -r a; read -r p; echo "export DBUS_SESSION_BUS_ADDRESS='$a'; bus=$p"; })"
  export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  sleep 0.5
}

stop_virtual_desktop() {
  kill "${wm:-}" "${xvfb:-}" "${bus:-}" 2>/dev/null || true
}
