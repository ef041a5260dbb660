# On a Wayland session with a D-Bus tray host, as KDE Plasma starts by default: the program starts
# hidden in the tray, activation opens its window, Esc puts it back into the tray (hidden, not
# minimised) with reminders coming, the alert shows over the desktop, and the tray menu's Exit ends
# the program. The program's clock is fake and runs five times as fast.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_desktops.sh"
source "$(dirname "$0")/lib_wayland.sh"

files="$E2E_DIR/files"
mkdir -p "$files"
printf '"%s","%s"\r\n' "09:31" "Water the plants" >"$files/20240305.pdt"
E2E_FILES="$files"

start_wayland_desktop
start_session_bus
start_dbus_tray_host
start_program_at "2024-03-05 09:28:30 x5"

wait_seconds 20 sn_item || fail "the icon did not register with the D-Bus tray host"
ITEM=$(sn_item)
sleep 1
no_window_shows || fail "a window shows after the start"
asked_to_minimise && fail "the window was minimised at the start instead of kept in the tray"

$SNWATCHER activate "$ITEM" || fail "Activate failed"
wait_seconds 15 a_window_shows || fail "activation did not open the main window"
wayland_shot waylandtray-main
wayland_key Escape
wait_seconds 5 no_window_shows || fail "Esc did not put the window away"
asked_to_minimise && fail "Esc minimised the window instead of hiding it in the tray"

# 09:31 comes about thirty seconds after the start.
wait_seconds 45 alert_box || fail "no alert while the window was in the tray"
wayland_shot waylandtray-alert
# OK lies at 216, 160 in the alert, the text box at 16, 24.
read -r x y < <(alert_box)
click_at $((x - 16 + 216 + 20)) $((y - 24 + 160 + 12))
wait_seconds 5 alert_hidden || fail "OK did not close the alert"

# Opened again after it was hidden (Wayland has no raise: the window is shown anew).
$SNWATCHER activate "$ITEM" || fail "Activate failed"
wait_seconds 15 a_window_shows || fail "a second activation did not open the main window"
$SNWATCHER click "$ITEM" Exit || fail "menu click failed"
wait_seconds 10 program_ended || fail "the menu's Exit did not end the program"
status=0; wait "$PROGRAM_PID" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "PASS"
