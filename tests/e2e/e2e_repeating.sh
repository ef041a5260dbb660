#!/bin/bash
# Repeating items in the running program: an item added by the command line for every weekday at
# 09:00 pops up its alert on a Monday and a Friday and not on the Saturday; one at 14:00 with a
# reminder 15 minutes before pops up at 13:45 naming 14:00. Each run starts the program's clock
# a few seconds before the moment. The day list shows the occurrences, read as repeating.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_alerts.sh"

files="$E2E_DIR/files"
mkdir -p "$files"
add() { "$E2E_PROGRAM" --data-dir "$files" add "$@" >"$E2E_DIR/add.log" 2>&1 || fail "add $*: $(cat "$E2E_DIR/add.log")"; }
# 2030-06-10 is a Monday.
add --weekdays --from 2030-06-10 09:00 Stand-up
add --daily --before 15m --from 2030-06-10 14:00 Dentist
E2E_FILES="$files"

start_desktop
alert_at "2030-06-10 09:00:00" "09:00 Stand-up"
alert_at "2030-06-14 09:00:00" "09:00 Stand-up"
alert_at "2030-06-10 13:45:00" "14:00 Dentist"

# Saturday: nothing at 09:00, and the day list holds the Dentist's occurrence alone.
no_alert_at "2030-06-15 09:00:00"
open_main_window
rows_read() { E2E_SEEN=$(ui_rows "QX Vantle 2.0" 2>/dev/null) && [ "$E2E_SEEN" = "14:00, repeats | Dentist" ]; }
wait_for 50 rows_read || fail "the Saturday's day list reads: $E2E_SEEN"
shot saturday
end_program
echo "PASS"
