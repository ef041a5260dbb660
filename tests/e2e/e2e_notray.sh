# Without a notification area (a window manager, no tray host): the program starts with its
# window minimised and the timer on, so an item due pops up; minimised by the window manager it
# still pops up the next; Esc minimises again. A tray host started later is used at the next
# Minimise.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_desktops.sh"

today=$(date +%Y%m%d)
add_item "$today" 10:00 "Stand-up meeting"

start_bare_desktop
# Three times as fast: ten seconds to start before 10:00. The next item is added once the window
# is minimised, for the next whole minute at least 20 s ahead, however long the steps took.
speed=3
start_seconds=$((9 * 3600 + 59 * 60 + 30))
fake_now() { echo $((start_seconds + ($(now_ms) - E2E_STARTED) * speed / 1000)); }
hhmm() { printf '%02d:%02d' $(($1 / 3600)) $(($1 % 3600 / 60)); }
start_program_at "$(date +%F) 09:59:30 x$speed"

wait_for 100 main_window_id || fail "no main window"
MAIN=$(main_window_id)
wait_for 50 window_iconic "$MAIN" || fail "the window did not start minimised"

wait_for 300 alert_window || fail "no alert while the window was minimised"
ALERT=$(alert_window)
sleep 0.5
shot notray-alert
eval "$(xdotool getwindowgeometry --shell "$ALERT")"
xdotool mousemove $((X + 216 + 20)) $((Y + 160 + 12)) click 1
wait_for 50 bash -c "! xwininfo -id $ALERT 2>/dev/null | grep -q IsViewable" || fail "OK did not close the alert"

# Restored, then minimised by the window manager: the next item pops up all the same.
focus_window "$MAIN"
wait_for 50 window_shown "$MAIN" || fail "the window did not come back"
sleep 1 # the restore stops the timer first
xdotool windowminimize "$MAIN"
wait_for 50 window_iconic "$MAIN" || fail "the window manager did not minimise the window"
"$APP_DIR/qx-vantle" add "$(hhmm $((($(fake_now) + 20 + 59) / 60 * 60)))" "Send the minutes" >"$E2E_DIR/cli.log" 2>&1 ||
  fail "the add failed: $(cat "$E2E_DIR/cli.log")"
wait_for 400 alert_window || fail "no alert after the window manager minimised the window"
ALERT=$(alert_window)
eval "$(xdotool getwindowgeometry --shell "$ALERT")"
xdotool mousemove $((X + 216 + 20)) $((Y + 160 + 12)) click 1
wait_for 50 bash -c "! xwininfo -id $ALERT 2>/dev/null | grep -q IsViewable" || fail "OK did not close the alert"

# Restored from the taskbar (activation), then Esc: minimised again, not hidden out of reach.
focus_window "$MAIN"
wait_for 50 window_shown "$MAIN" || fail "the window did not come back"
xdotool key Escape
wait_for 50 window_iconic "$MAIN" || fail "Esc did not minimise the window"
program_running || fail "the program ended"

# A tray host appears: the icon goes into it, and the next Minimise hides the window there.
start_classic_tray
wait_for 100 tray_icon || fail "the icon did not go into the tray host that came later"
focus_window "$MAIN"
wait_for 50 window_shown "$MAIN" || fail "the window did not come back"
xdotool key Escape
wait_for 50 no_visible_window "QX Vantle 2.0" || fail "Minimise did not hide into the new tray"
window_iconic "$MAIN" && fail "the window was minimised although a tray is there"
program_running || fail "the program ended"
# The window is made anew without a taskbar entry: find it again.
double_click_icon
wait_for 50 visible_window "QX Vantle 2.0" || fail "the double click did not open the window"
echo "PASS"
