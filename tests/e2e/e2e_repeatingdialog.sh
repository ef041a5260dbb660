#!/bin/bash
# An item made in the New Item dialog by keyboard for every weekday at 09:00 pops up its alert
# on a Monday and a Friday and not on the Saturday. It is made on the Sunday before, so the day
# it is made on is no weekday of its own.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_alerts.sh"

start_desktop
# 2030-06-09 is a Sunday.
start_program_at "2030-06-09 12:00:00"
wait_for 300 tray_icon || fail "the tray icon did not appear"
open_main_window
xdotool key alt+a
wait_for 50 visible_window "New Item" || fail "Alt+A did not open the new item dialog"
focus_window "$(visible_window "New Item")"
sleep 0.2
xdotool type --delay 40 "9.00"
xdotool key Return
sleep 0.2
xdotool type --delay 20 "Stand-up"
xdotool key Return
sleep 0.2
# From today only down to the fifth option below it.
xdotool key --delay 100 Down Down Down Down Down
sleep 0.2
shot weekday-dialog
# On past the end and the reminder, both left as they are, to OK.
for step in 1 2 3 4; do
  xdotool key Return
  sleep 0.2
done
wait_for 50 no_visible_window "New Item" || fail "OK did not close the new item dialog"
series() { ls "$APP_DIR/Repeating/"*.ics 2>/dev/null | grep .; }
wait_for 30 series || fail "no repeating item stored: $(ls -R "$APP_DIR")"
[ "$(series | wc -l)" = 1 ] || fail "more than one repeating item: $(series)"
grep -q '^RRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR' "$(series)" || fail "the stored rule: $(cat "$(series)")"
[ -z "$(ls "$APP_DIR"/*.pdt 2>/dev/null)" ] || fail "an item file was written: $(ls "$APP_DIR")"
end_program

alert_at "2030-06-10 09:00:00" "09:00 Stand-up"
alert_at "2030-06-14 09:00:00" "09:00 Stand-up"
no_alert_at "2030-06-15 09:00:00"
end_program
echo "PASS"
