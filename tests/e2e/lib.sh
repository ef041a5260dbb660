# Shared by the end-to-end tests: a private X server with a tray host and a window manager, the
# program copied into a fresh data folder, and helpers to find and drive its windows.
# Every process started here is killed by PID on exit.
set -euo pipefail

E2E_PROGRAM=${1:?usage: $0 path/to/qx-vantle}
E2E_DIR=$(mktemp -d /tmp/vantle-e2e.XXXXXX)
E2E_PIDS=()
SHOTS=${VANTLE_SHOTS:-$E2E_DIR/shots}
mkdir -p "$SHOTS"

e2e_cleanup() {
  local pid
  for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
    pid=${E2E_PIDS[i]}
    kill "$pid" 2>/dev/null || true
  done
  sleep 0.2
  for pid in "${E2E_PIDS[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  rm -rf "$E2E_DIR"
}
trap e2e_cleanup EXIT

fail() { echo "FAIL: $*" >&2; [ -f "$E2E_DIR/program.log" ] && cat "$E2E_DIR/program.log" >&2; exit 1; }

# Waits until a command succeeds, up to $1 tenths of a second.
wait_for() {
  local tenths=$1; shift
  for ((n = 0; n < tenths; n++)); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  return 1
}

# A private X server on a free display; DISPLAY names it.
start_xserver() {
  exec 3>"$E2E_DIR/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  E2E_PIDS+=($!)
  exec 3>&-
  wait_for 300 test -s "$E2E_DIR/display" || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$E2E_DIR/display")"
}

start_desktop() {
  start_xserver
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM
  if command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    E2E_PIDS+=($!)
  fi
  local attempt
  for attempt in 1 2; do
    trayer --edge top --align right --widthtype request --height 24 --SetDockType true \
      --transparent false >/dev/null 2>&1 &
    E2E_PIDS+=($!)
    wait_for 150 xdotool search --onlyvisible --class trayer && return 0
    kill "$!" 2>/dev/null || true
  done
  fail "no tray panel"
}

# Copies the program (and what lies beside it) into the data folder and starts it there.
start_program() {
  APP_DIR="$E2E_DIR/app"
  mkdir -p "$APP_DIR"
  cp "$E2E_PROGRAM" "$APP_DIR/"
  local beside
  beside=$(dirname "$E2E_PROGRAM")
  [ -f "$beside/Vantle.hlp" ] && cp "$beside/Vantle.hlp" "$APP_DIR/"
  if [ -n "${E2E_FILES:-}" ]; then cp -r "$E2E_FILES"/. "$APP_DIR/"; fi
  XDG_CONFIG_HOME="$E2E_DIR/config" "$APP_DIR/qx-vantle" >"$E2E_DIR/program.log" 2>&1 &
  PROGRAM_PID=$!
  E2E_PIDS+=($PROGRAM_PID)
}

program_running() {
  local state
  state=$(ps -o stat= -p "$PROGRAM_PID" 2>/dev/null || true)
  [ -n "$state" ] && [[ $state != Z* ]]
}
program_ended() { ! program_running; }
no_tray_icon() { ! tray_icon >/dev/null; }

# The tray icon: a small visible window of the program's class.
tray_icon() {
  local w
  for w in $(xdotool search --onlyvisible --classname qx-vantle 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    if [ "$WIDTH" -le 48 ] && [ "$HEIGHT" -le 48 ]; then echo "$w"; return 0; fi
  done
  return 1
}

visible_window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 | grep .; }
no_visible_window() { ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }

double_click_icon() {
  local icon
  icon=$(tray_icon) || fail "no tray icon"
  xdotool mousemove --window "$icon" 11 11 click --repeat 2 --delay 100 1
}

shot() { /usr/bin/import -window root "$SHOTS/$1.png"; echo "screenshot: $SHOTS/$1.png"; }

focus_window() { xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"; }

# Opens the main window from the tray and gives it the keyboard.
open_main_window() {
  double_click_icon
  wait_for 50 visible_window "QX Vantle 2.0" || fail "double click did not open the main window"
  MAIN_WINDOW=$(visible_window "QX Vantle 2.0")
  focus_window "$MAIN_WINDOW"
  sleep 0.3
}

# Clicks at a point of the main window's client area (below its menu bar), in pixels.
click_in_client() {
  local window=$1 x=$2 y=$3
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove --window "$window" "$x" $((y + HEIGHT - 247)) click 1
}
