# Desktops other than lib.sh's classic tray, for the end-to-end tests: a private session bus
# with a D-Bus tray host, a desktop without a notification area, a tray host started later,
# and the program on a fake clock. Source after lib.sh; processes go into E2E_PIDS as there.

SNWATCHER="/usr/bin/python3 $(dirname "${BASH_SOURCE[0]}")/snwatcher.py"

# A D-Bus tray host (a StatusNotifierWatcher that reports a host) on the session bus.
start_dbus_tray_host() {
  SN_ITEMS="$E2E_DIR/sn-items"
  rm -f "$SN_ITEMS"
  $SNWATCHER watch "$SN_ITEMS" >"$E2E_DIR/snwatcher.log" 2>&1 &
  SN_PID=$!
  E2E_PIDS+=($SN_PID)
  wait_for 100 test -e "$SN_ITEMS" || fail "the D-Bus tray host did not start"
}
sn_item() { head -n1 "$SN_ITEMS" | grep .; }

# lib.sh's desktop without its notification area: the tray host it starts last is ended.
start_bare_desktop() {
  start_desktop
  kill "${E2E_PIDS[-1]}"
  wait_for 50 bash -c '! xdotool search --onlyvisible --class trayer' || fail "the tray host stayed"
  wait_for 300 bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "no window manager"
}

# The classic tray host, on a desktop that had none.
start_classic_tray() { start_tray_host; }

# Writes one item file of the data folder: start_program_at copies $E2E_FILES in.
# Usage: add_item YYYYMMDD HH:MM "message"
add_item() {
  E2E_FILES="$E2E_DIR/files"
  mkdir -p "$E2E_FILES"
  printf '"%s","%s"\r\n' "$2" "$3" >>"$E2E_FILES/$1.pdt"
}

# The main window's X window (the one of the program's title that is not the alert).
main_window_id() { xdotool search --name "^QX Vantle 2.0\$" 2>/dev/null | while read -r w; do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    [ "$WIDTH" -gt 300 ] && { echo "$w"; break; }
  done | grep .; }
alert_window() { xdotool search --onlyvisible --name "^QX Vantle 2.0\$" 2>/dev/null | while read -r w; do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    [ "$WIDTH" -lt 300 ] && { echo "$w"; break; }
  done | grep .; }
window_iconic() { xprop -id "$1" WM_STATE 2>/dev/null | grep -q "window state: Iconic"; }
window_shown() { xprop -id "$1" WM_STATE 2>/dev/null | grep -q "window state: Normal" \
  && xwininfo -id "$1" | grep -q "IsViewable"; }
window_hidden() { ! xwininfo -id "$1" 2>/dev/null | grep -q "IsViewable"; }

# lib.sh's classic tray on a desktop without a window manager.
start_desktop_without_wm() {
  start_xserver
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM
  [ -n "${E2E_SESSION_BUS:-}" ] || start_session_bus
  start_tray_host
}
