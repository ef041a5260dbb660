# The accessibility bus for an end-to-end test, sourced after lib.sh: a private session bus, the
# accessibility bus launched from it, and the program started with Qt's bridge switched on.
# Call start_atspi after start_desktop and before start_program; every process it starts is
# stopped by PID when the test ends.

ATSPI_QUERY="$(dirname "${BASH_SOURCE[0]}")/atspi_query.py"
# Debian's python3 carries pyatspi; a python3 earlier in PATH may not.
ATSPI_PYTHON=/usr/bin/python3

atspi_bus_ready() {
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress
}

start_atspi() {
  local launcher=/usr/libexec/at-spi-bus-launcher
  [ -x "$launcher" ] || fail "at-spi2-core is not installed"
  "$ATSPI_PYTHON" -c 'import pyatspi' 2>/dev/null || fail "python3-pyatspi is not installed"

  exec 4>"$E2E_DIR/session-bus"
  dbus-daemon --session --nofork --print-address=4 >/dev/null 2>&1 &
  E2E_PIDS+=($!)
  exec 4>&-
  wait_for 100 test -s "$E2E_DIR/session-bus" || fail "no session bus"
  export DBUS_SESSION_BUS_ADDRESS
  DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$E2E_DIR/session-bus")

  "$launcher" --launch-immediately >"$E2E_DIR/atspi.log" 2>&1 &
  ATSPI_LAUNCHER=$!
  E2E_PIDS+=($ATSPI_LAUNCHER)
  wait_for 100 atspi_bus_ready || fail "the accessibility bus did not start: $(cat "$E2E_DIR/atspi.log")"
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

# The launcher starts the accessibility bus, and that bus the registry: found by parent PID when
# the test ends, they go down first.
descendants() {
  local child
  for child in $(pgrep -P "$1" || true); do
    descendants "$child"
    echo "$child"
  done
}
atspi_cleanup() {
  if [ -n "${ATSPI_LAUNCHER:-}" ]; then
    local pid
    for pid in $(descendants "$ATSPI_LAUNCHER"); do E2E_PIDS+=("$pid"); done
  fi
  e2e_cleanup
}
trap atspi_cleanup EXIT

atspi() { "$ATSPI_PYTHON" "$ATSPI_QUERY" "$@"; }

# The focused object's name, as the program's tree tells it.
focused_name() { atspi focused | cut -f2; }
focused_is() { [ "$(focused_name)" = "$1" ]; }
