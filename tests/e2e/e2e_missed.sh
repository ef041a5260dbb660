# Missed reminders: with the setting on, a start at 10:00 after a last watched moment of 09:00
# shows the items of 09:30 and 09:45 in one alert, oldest first, marked missed. SIGTERM ends
# the program with the alert open and keeps the moment; a start at 10:01 shows nothing twice
# and SIGHUP ends it the same way, as does the icon's Exit. With the setting off, the same start
# shows nothing and leaves the record as it was, and SIGTERM ends it with a dialog open.
source "$(dirname "$0")/lib.sh"

files="$E2E_DIR/files"
mkdir -p "$files" "$E2E_DIR/config/qx-vantle"
printf '"%s","%s"\r\n' "09:30" "Call Bob" "09:45" "Tea" "11:00" "Later" >"$files/20300612.pdt"
printf '2030-06-12T09:00:00\n' >"$files/Watched.pdt"
missed_setting() { printf '[Alert]\nMissedReminders=%s\n' "$1" >"$E2E_DIR/config/qx-vantle/settings.ini"; }
recorded() { cat "$APP_DIR/Watched.pdt"; }
# Ends the program with a signal: it must return from its event loop with 0, not die of it.
end_with() {
  kill -"$1" "$PROGRAM_PID"
  wait_for 100 program_ended || fail "SIG$1 did not end the program"
  wait "$PROGRAM_PID" && status=0 || status=$?
  [ "$status" = 0 ] || fail "SIG$1 ended the program with $status"
  no_tray_icon || fail "the tray icon stayed after SIG$1"
}
# The icon's menu: a visible window of the program wider than the icon, not an alert.
tray_menu() {
  local w
  for w in $(xdotool search --onlyvisible --classname qx-vantle 2>/dev/null); do
    [ "$(xdotool getwindowname "$w")" = "QX Vantle 2.0" ] && continue
    eval "$(xdotool getwindowgeometry --shell "$w")"
    if [ "$WIDTH" -gt 48 ]; then echo "$w"; return 0; fi
  done
  return 1
}
no_alert_after_icon() {
  wait_for 300 tray_icon || fail "the tray icon did not appear"
  # The alert would be shown with the icon; give it time to come.
  sleep 3
  no_visible_window "QX Vantle 2.0" || fail "an alert came: $(ui_texts "QX Vantle 2.0" 2>/dev/null)"
}

start_desktop
missed_setting 1
E2E_FILES="$files" start_program_at "2030-06-12 10:00:00"
wait_for 300 visible_window "QX Vantle 2.0" || fail "no alert of missed reminders"
first="Missed: Wed 12 Jun 09:30  Call Bob"
second="Missed: Wed 12 Jun 09:45  Tea"
wait_for 50 window_shows "QX Vantle 2.0" "$second" || fail "the alert shows: $E2E_SEEN"
grep -qxF -- "$first" <<<"$E2E_SEEN" || fail "the alert shows: $E2E_SEEN"
line_of() { grep -nxF -- "$1" <<<"$E2E_SEEN" | cut -d: -f1; }
[ "$(line_of "$first")" -lt "$(line_of "$second")" ] || fail "not oldest first: $E2E_SEEN"
[ "$(xdotool search --onlyvisible --name "^QX Vantle 2.0$" | wc -l)" = 1 ] || fail "more than one alert"
shot missed
at_start=$(recorded)
[[ $at_start > "2030-06-12T10:00:00" || $at_start == "2030-06-12T10:00:00" ]] || fail "the start recorded $at_start"

# Past the second of the start, so that only the ending can have written a later moment.
sleep 2.5
end_with TERM
at_end=$(recorded)
[[ $at_end > "$at_start" && $at_end < "2030-06-12T10:01:00" ]] || fail "SIGTERM recorded $at_end after $at_start"
echo "recorded at start $at_start, at SIGTERM $at_end"

start_program_at "2030-06-12 10:01:00"
no_alert_after_icon
sleep 1
end_with HUP
[[ $(recorded) > "2030-06-12T10:01:00" ]] || fail "SIGHUP recorded $(recorded)"

# The icon's Exit keeps the moment too.
before=$(recorded)
start_program_at "2030-06-12 10:05:00"
no_alert_after_icon
at_start=$(recorded)
[[ $at_start > "$before" ]] || fail "the start at 10:05 recorded $at_start"
sleep 1.5
click_icon 3
wait_for 100 tray_menu || fail "a right click on the icon showed no menu"
menu=$(tray_menu)
eval "$(xdotool getwindowgeometry --shell "$menu")"
xdotool mousemove --window "$menu" $((WIDTH / 2)) $((HEIGHT * 3 / 4)) click 1
wait_for 100 program_ended || fail "the menu's Exit did not end the program"
[[ $(recorded) > "$at_start" ]] || fail "Exit recorded $(recorded) after $at_start"

missed_setting 0
printf '2030-06-12T09:00:00\n' >"$APP_DIR/Watched.pdt"
start_program_at "2030-06-12 10:00:00"
no_alert_after_icon
# A dialog left open does not keep the program from ending.
open_main_window
xdotool key alt+a
wait_for 50 visible_window "New Item" || fail "Alt+A did not open the new item dialog"
end_with TERM
[ "$(recorded)" = "2030-06-12T09:00:00" ] || fail "with the setting off the record changed to $(recorded)"
echo "PASS"
