# Shared by the end-to-end tests: a private X server with a tray host and a window manager, a
# private session bus through which the tests read the program's texts (uitext.py), the program
# copied into a fresh data folder, and helpers to find and drive its windows.
# Every process started here is killed by PID on exit.
set -euo pipefail

E2E_PROGRAM=${1:?usage: $0 path/to/qx-vantle}
E2E_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
E2E_DIR=$(mktemp -d /tmp/vantle-e2e.XXXXXX)
E2E_PIDS=()
SHOTS=${VANTLE_SHOTS:-$E2E_DIR/shots}
mkdir -p "$SHOTS"
# A sanitized program under a fake clock has a library preloaded before the sanitizer's runtime.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"

# A process and everything it started, children first (the accessibility bus launcher starts
# its bus and registry by itself).
e2e_tree() {
  local child
  for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do e2e_tree "$child"; done
  echo "$1"
}

e2e_cleanup() {
  local pid all=()
  for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
    for pid in $(e2e_tree "${E2E_PIDS[i]}"); do all+=("$pid"); done
  done
  for pid in "${all[@]}"; do kill "$pid" 2>/dev/null || true; done
  sleep 0.2
  for pid in "${all[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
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

# Waits until a command succeeds, up to $1 seconds by the clock however long each try takes.
wait_seconds() {
  local deadline=$((SECONDS + $1)); shift
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Waits until a command prints exactly the expected text, up to $1 tenths of a second by the
# clock (the command may be slow); E2E_SEEN then holds what it printed last.
wait_for_output() {
  local tenths=$1 expected=$2; shift 2
  local deadline=$(($(now_ms) + tenths * 100))
  while :; do
    E2E_SEEN=$("$@" 2>/dev/null || true)
    [ "$E2E_SEEN" = "$expected" ] && return 0
    [ "$(now_ms)" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}

# A private X server on a free display; DISPLAY names it.
start_xserver() {
  exec 3>"$E2E_DIR/display"
  # No reset when the last client leaves: a client connecting during a reset is refused, and
  # the tests' probes (xprop, xdotool) come and go while the desktop starts.
  Xvfb -displayfd 3 -screen 0 "${E2E_SCREEN:-1024x768x24}" -nolisten tcp -noreset >/dev/null 2>&1 &
  E2E_PIDS+=($!)
  exec 3>&-
  wait_for 300 test -s "$E2E_DIR/display" || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$E2E_DIR/display")"
}

# A private session bus for this test alone, with its accessibility bus; a test that needs one
# before the desktop (for a D-Bus tray host) starts it first, and start_desktop then keeps it.
start_session_bus() {
  export XDG_RUNTIME_DIR="$E2E_DIR/runtime"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  dbus-daemon --session --nofork --nopidfile --print-address=4 4>"$E2E_DIR/bus" >/dev/null 2>&1 &
  E2E_PIDS+=($!)
  wait_for 100 test -s "$E2E_DIR/bus" || fail "no session bus"
  export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$E2E_DIR/bus")
  E2E_SESSION_BUS=1
  start_accessibility_bus
}

# The accessibility bus, through which the tests read the program as a screen reader does
# (uitext.py); start_program switches Qt's side of it on.
start_accessibility_bus() {
  local launcher=/usr/libexec/at-spi-bus-launcher
  [ -x "$launcher" ] || fail "at-spi2-core is not installed"
  /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || fail "python3-pyatspi is not installed"
  "$launcher" --launch-immediately >"$E2E_DIR/atspi.log" 2>&1 &
  E2E_PIDS+=($!)
  wait_for 100 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress ||
    fail "the accessibility bus did not start: $(cat "$E2E_DIR/atspi.log")"
}

start_desktop() {
  start_xserver
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM
  [ -n "${E2E_SESSION_BUS:-}" ] || start_session_bus
  if command -v openbox >/dev/null; then
    openbox >"$E2E_DIR/openbox.log" 2>&1 &
    E2E_PIDS+=($!)
    # A tray host started before the window manager runs may never show its panel.
    wait_for 300 bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
      fail "the window manager did not start ($(kill -0 "$!" 2>/dev/null && echo running || echo ended)): $(tail -n 5 "$E2E_DIR/openbox.log")"
  fi
  start_tray_host
}

# The classic tray host, trayer, as a panel at the top right.
start_tray_host() {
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
# With E2E_FAKETIME set ("2030-06-12 09:59:52", or "... x5" for five times as fast) the
# program's clock starts at that time and runs on from there; its timers keep the real time.
# E2E_STARTED holds the start in ms.
start_program() {
  APP_DIR="$E2E_DIR/app"
  mkdir -p "$APP_DIR"
  cp "$E2E_PROGRAM" "$APP_DIR/"
  local beside
  beside=$(dirname "$E2E_PROGRAM")
  [ -f "$beside/Vantle.hlp" ] && cp "$beside/Vantle.hlp" "$APP_DIR/"
  if [ -n "${E2E_FILES:-}" ]; then cp -r "$E2E_FILES"/. "$APP_DIR/"; fi
  local fake=()
  if [ -n "${E2E_FAKETIME:-}" ]; then
    local lib
    lib=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n1)
    [ -n "$lib" ] || fail "libfaketime is missing (Debian package faketime)"
    # Only the program gets the fake clock; a sanitizer's runtime accepts a library before it.
    # File times stay real: fontconfig would otherwise rewrite the shared font caches with
    # times from the fake clock, and the next desktop's tray panel waits for them to be rebuilt.
    fake=(env LD_PRELOAD="$lib" FAKETIME="@$E2E_FAKETIME" FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1
          ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0")
  fi
  E2E_STARTED=$(now_ms)
  XDG_CONFIG_HOME="$E2E_DIR/config" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    "${fake[@]}" "$APP_DIR/qx-vantle" >"$E2E_DIR/program.log" 2>&1 &
  PROGRAM_PID=$!
  E2E_PIDS+=($PROGRAM_PID)
}
start_program_at() { E2E_FAKETIME="$1" start_program; }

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

# The tray icon once the tray host has taken it in (its parent is no longer the root window)
# and its place has stopped moving: a click before that may land beside it.
tray_icon_settled() {
  local icon tree first second
  icon=$(tray_icon) || return 1
  tree=$(xwininfo -tree -id "$icon") || return 1
  [ "$(sed -n 's/^ *Root window id: \(0x[0-9a-f]*\).*/\1/p' <<<"$tree")" != \
    "$(sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p' <<<"$tree")" ] || return 1
  first=$(xwininfo -id "$icon" | grep -E 'Absolute|Width|Height|Map State') || return 1
  sleep 0.3
  second=$(xwininfo -id "$icon" | grep -E 'Absolute|Width|Height|Map State') || return 1
  [ "$first" = "$second" ] && grep -q IsViewable <<<"$second"
}

# What the program shows, read through its accessibility interface (see uitext.py for the
# commands). Debian's python3 carries pyatspi; a python3 earlier in PATH may not.
ui_read() { /usr/bin/python3 "$E2E_LIB_DIR/uitext.py" "$@"; }
ui_texts() { ui_read texts "$1"; }
ui_rows() { ui_read rows "$1"; }
ui_topline() { ui_read topline "$1"; }
# True when a shown window of that title ("*": any) shows the line as it stands; E2E_SEEN
# then holds all it shows.
window_shows() { E2E_SEEN=$(ui_texts "$1" 2>/dev/null) && grep -qxF -- "$2" <<<"$E2E_SEEN"; }
# A due reminder's line, whatever its time: window_shows_due TITLE MESSAGE (no regex characters).
window_shows_due() { E2E_SEEN=$(ui_texts "$1" 2>/dev/null) && grep -qxE -- "[0-9]{2}:[0-9]{2} $2" <<<"$E2E_SEEN"; }

visible_window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 | grep .; }
no_visible_window() { ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }

# Clicks the tray icon once it has settled: click_icon BUTTON [COUNT].
click_icon() {
  local icon
  wait_for 100 tray_icon_settled || fail "the tray icon was not taken into the tray"
  icon=$(tray_icon) || fail "no tray icon"
  xdotool mousemove --window "$icon" 11 11 click --repeat "${2:-1}" --delay 100 "$1"
}
double_click_icon() { click_icon 1 2; }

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
