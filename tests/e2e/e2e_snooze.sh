# Snooze on the alert at 10:00 puts the reminder off by the remembered five minutes: the alert
# closes, today's item file holds the reminder as an item of its own at the minute it comes
# back, and it does come back then with the same text. Snoozed again, with its first item
# deleted and the program stopped and started in between, it still comes back. The program's
# clock is fake and runs ten times as fast.
source "$(dirname "$0")/lib.sh"

files="$E2E_DIR/files"
mkdir -p "$files" "$E2E_DIR/config/qx-vantle"
message='Stretch <b>now</b>, Ann & Bob'
quoted=$message
day="$E2E_DIR/app/20300612.pdt"
printf '"%s","%s"\r\n' "10:00" "$quoted" >"$files/20300612.pdt"
printf '[Alert]\nSnoozeMinutes=5\n' >"$E2E_DIR/config/qx-vantle/settings.ini"
E2E_FILES="$files"

start_desktop
start_program_at "2030-06-12 09:59:00 x10"
wait_for 300 tray_icon || fail "the tray icon did not appear"

# Snooze lies at 16, 160 in the alert, 57 x 25 pixels.
snooze_alert() {
  local alert
  alert=$(visible_window "QX Vantle 2.0")
  eval "$(xdotool getwindowgeometry --shell "$alert")"
  xdotool mousemove $((X + 16 + 28)) $((Y + 160 + 12)) click 1
  wait_for 50 no_visible_window "QX Vantle 2.0" || fail "Snooze did not close the alert"
}
# The snoozed records of the day file: "hh:mm" of each record with the message, one a line.
snoozed_times() { grep -F ",\"10:00 $quoted\"" "$day" | grep -v '^"10:00"' | sed 's/^"\([0-9:]*\)".*/\1/'; }

wait_for 150 visible_window "QX Vantle 2.0" || fail "no alert at 10:00"
wait_for 50 window_shows "QX Vantle 2.0" "10:00 $message" || fail "the alert shows: $E2E_SEEN"
spoken=$(ui_read fields "QX Vantle 2.0")
grep -qP '^push button\tSnooze$' <<<"$spoken" || fail "no Snooze button read by name: $spoken"
ui_read spoken "QX Vantle 2.0" | grep -qP '^combo box\tSnooze time\t5 min$' ||
  fail "the snooze time is read as: $(ui_read spoken "QX Vantle 2.0")"
shot snooze-alert
snooze_alert

# Snoozed during 10:00: five minutes on is within 10:05, so it comes back at 10:06; later where a
# loaded machine took more than the six real seconds of a fake minute from the alert to the click.
snoozed_once() { [ "$(snoozed_times | wc -l)" = 1 ] && snoozed_times | grep -qx '10:0[5-9]'; }
wait_for 30 snoozed_once || fail "today's file holds: $(cat "$day")"
program_running || fail "the program ended with the snooze"
# Six minutes of the fake clock: 36 s.
wait_seconds 60 visible_window "QX Vantle 2.0" || fail "the snoozed reminder did not come back"
wait_for 50 window_shows "QX Vantle 2.0" "10:00 $message" || fail "the alert came back with: $E2E_SEEN"

# Again, then the original item deleted and the program stopped before it comes back.
snooze_alert
wait_for 30 test "$(snoozed_times | wc -l)" = 2 || fail "today's file holds: $(cat "$day")"
back=$(snoozed_times | tail -n1)
kill "$PROGRAM_PID"
wait_for 100 program_ended || fail "the program did not stop"
sed -i '/^"10:00"/d' "$day"
cp "$day" "$files/20300612.pdt"
before=$(date -d "2030-06-12 $back 1 minute ago" '+%H:%M')
start_program_at "2030-06-12 $before:00 x10"
wait_for 300 tray_icon || fail "the tray icon did not appear after the restart"
wait_for 150 visible_window "QX Vantle 2.0" || fail "the reminder snoozed to $back did not come back after a restart"
wait_for 50 window_shows "QX Vantle 2.0" "10:00 $message" || fail "the alert came back with: $E2E_SEEN"
echo "PASS"
