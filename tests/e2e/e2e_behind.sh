# A main window left open behind another program never silences a reminder: two items due in
# the same minute pop up in one alert, the second below the first.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_desktops.sh"

today=$(date +%Y%m%d)
add_item "$today" 10:00 "First: call the dentist"
add_item "$today" 10:00 "Second: water the plants"

start_desktop
start_program_at "$(date +%F) 09:59:45"
wait_for 300 tray_icon || fail "the tray icon did not appear"
open_main_window
MAIN=$MAIN_WINDOW

# The user turns to another program and leaves the window open under it.
xmessage -name other -geometry 600x400+100+100 "another program" &
E2E_PIDS+=($!)
wait_for 50 xdotool search --onlyvisible --classname other || fail "no other program"
focus_window "$(xdotool search --onlyvisible --classname other | head -n1)"
window_shown "$MAIN" || fail "the main window is no longer open"

wait_for 300 alert_window || fail "no alert while the window was open behind another program"
ALERT=$(alert_window)
sleep 2
shot behind-alert
window_shown "$MAIN" || fail "the main window was hidden"

# Both reminders in the alert's text, the first above the second.
texts_in_order() {
  ui_texts "*" | tr '\n' ' ' | grep -q "10:00 First: call the dentist *10:00 Second: water the plants"
}
wait_for 100 texts_in_order || fail "the alert does not hold both reminders: $(ui_texts "*" || true)"
echo "PASS"
