# On a D-Bus tray host (private session bus, our own StatusNotifierWatcher): the icon registers
# there, activation opens the main window, its exported menu has Open, New reminder...,
# Settings... and Exit, its tooltip tells the next reminder, and when the host goes away while
# the window is hidden the window comes back minimised.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_desktops.sh"

start_session_bus
start_dbus_tray_host
add_item 20300612 14:00 "Dentist"
start_desktop
start_program_at "2030-06-12 09:00:00"

wait_for 100 sn_item || fail "the icon did not register with the D-Bus tray host"
ITEM=$(sn_item)
sleep 0.5
no_visible_window "QX Vantle 2.0" || fail "a window is visible after start-up"
tray_icon && fail "the icon went to the classic tray although a D-Bus tray host is there"

# A click on a D-Bus tray is one activation: it opens the window.
$SNWATCHER activate "$ITEM" || fail "Activate failed"
wait_for 50 visible_window "QX Vantle 2.0" || fail "activation did not open the main window"
MAIN=$(visible_window "QX Vantle 2.0")
focus_window "$MAIN"
xdotool key Escape
wait_for 50 no_visible_window "QX Vantle 2.0" || fail "Esc did not hide the window"

[ "$($SNWATCHER labels "$ITEM" | tr '\n' ' ')" = "Open New reminder... Settings... Exit " ] ||
  fail "menu: $($SNWATCHER labels "$ITEM")"
tip_has() { $SNWATCHER tooltip "$ITEM" | grep -qxF -- "$1"; }
wait_for 50 tip_has "Next: 14:00 Dentist" || fail "tooltip: $($SNWATCHER tooltip "$ITEM")"

# A reminder added from the menu, the main window left hidden; the tooltip follows.
$SNWATCHER click "$ITEM" "New reminder..." || fail "menu click failed"
wait_for 50 visible_window "New Item" || fail "New reminder... showed no dialog"
no_visible_window "QX Vantle 2.0" || fail "New reminder... opened the main window"
focus_window "$(visible_window "New Item")"
sleep 0.2
xdotool type --delay 40 "9:30"
xdotool key Return
sleep 0.2
xdotool type --delay 20 "Tea with Ann"
# On through the choices, the end and the reminder, left as they are, to OK.
for step in 1 2 3 4 5; do
  xdotool key Return
  sleep 0.2
done
wait_for 50 no_visible_window "New Item" || fail "the dialog did not store the item"
grep -qF '"09:30","Tea with Ann"' "$APP_DIR/20300612.pdt" || fail "today's file holds: $(cat "$APP_DIR/20300612.pdt")"
wait_for 50 tip_has "Next: 09:30 Tea with Ann" || fail "tooltip after the new item: $($SNWATCHER tooltip "$ITEM")"
no_visible_window "QX Vantle 2.0" || fail "the main window opened with the new item"

$SNWATCHER click "$ITEM" Open || fail "menu click failed"
wait_for 50 visible_window "QX Vantle 2.0" || fail "the menu's Open did not open the main window"
focus_window "$MAIN"
xdotool key Escape
wait_for 50 no_visible_window "QX Vantle 2.0" || fail "Esc did not hide the window"

# The host goes while the window is hidden: the window comes back, minimised, to stay reachable.
kill "$SN_PID"
wait_for 50 window_iconic "$MAIN" || fail "the window did not come back minimised when the tray host went"
program_running || fail "the program ended with its tray host"

# A host again; Exit from its menu ends the program with status 0.
start_dbus_tray_host
wait_for 100 sn_item || fail "the icon did not register with the new tray host"
ITEM=$(sn_item)
$SNWATCHER click "$ITEM" Exit || fail "menu click failed"
wait_for 50 program_ended || fail "the menu's Exit did not end the program"
status=0; wait "$PROGRAM_PID" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "PASS"
