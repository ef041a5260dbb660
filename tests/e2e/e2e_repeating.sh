#!/bin/bash
# Repeating items in the running program: an item added by the command line for every weekday at
# 09:00 pops up its alert on a Monday and a Friday and not on the Saturday; one at 14:00 with a
# reminder 15 minutes before pops up at 13:45 naming 14:00. Each run starts the program's clock
# a few seconds before the moment. The day list shows the occurrences, read as repeating.
source "$(dirname "$0")/lib.sh"

# Seconds from the start to the moment: time to start up under load, with the moment ahead.
lead=6
files="$E2E_DIR/files"
mkdir -p "$files"
add() { "$E2E_PROGRAM" --data-dir "$files" add "$@" >"$E2E_DIR/add.log" 2>&1 || fail "add $*: $(cat "$E2E_DIR/add.log")"; }
# 2030-06-10 is a Monday.
add --weekdays --from 2030-06-10 09:00 Stand-up
add --daily --before 15m --from 2030-06-10 14:00 Dentist
E2E_FILES="$files"

end_program() {
  kill -TERM "$PROGRAM_PID"
  wait_for 100 program_ended || fail "SIGTERM did not end the program"
}

# Starts the program $lead seconds before the moment and waits for an alert saying the text.
alert_at() {
  local moment=$1 text=$2
  start_program_at "$(date -d "$moment $lead seconds ago" '+%Y-%m-%d %H:%M:%S')"
  wait_for 300 tray_icon || fail "the tray icon did not appear"
  wait_for $(((lead + 6) * 10)) visible_window "QX Vantle 2.0" || fail "no alert within 6 s of $moment"
  local after=$(($(now_ms) - E2E_STARTED))
  [ "$after" -ge $((lead * 1000 - 300)) ] || fail "the alert came ${after} ms after start, before $moment"
  [ "$after" -le $((lead * 1000 + 5000)) ] || fail "the alert came ${after} ms after start, late for $moment"
  wait_for 50 window_shows "QX Vantle 2.0" "$text" || fail "the alert of $moment shows: $E2E_SEEN"
  echo "$moment: \"$text\" after ${after} ms"
  end_program
}

start_desktop
alert_at "2030-06-10 09:00:00" "09:00 Stand-up"
alert_at "2030-06-14 09:00:00" "09:00 Stand-up"
alert_at "2030-06-10 13:45:00" "14:00 Dentist"

# Saturday: nothing at 09:00, and the day list holds the Dentist's occurrence alone.
start_program_at "2030-06-15 08:59:$((60 - lead))"
wait_for 300 tray_icon || fail "the tray icon did not appear"
sleep $((lead + 3))
no_visible_window "QX Vantle 2.0" || fail "an alert came on the Saturday: $(ui_texts "QX Vantle 2.0" 2>/dev/null)"
open_main_window
rows_read() { E2E_SEEN=$(ui_rows "QX Vantle 2.0" 2>/dev/null) && [ "$E2E_SEEN" = "14:00, repeats | Dentist" ]; }
wait_for 50 rows_read || fail "the Saturday's day list reads: $E2E_SEEN"
shot saturday
end_program
echo "PASS"
