#!/bin/bash
# A data folder as the item files alone make it (oldfolder/before) goes through a session:
# it opens unchanged, a reminder comes and is answered with OK, another is snoozed and comes
# back, and the dialogs change a message and a time, add one item of each of the four kinds
# and delete one. Every file then holds exactly what oldfolder/after says (the snoozed
# record's minute filled in), and nothing else appears in the folder. The program's clock
# is fake and runs twenty times as fast.
source "$(dirname "$0")/lib.sh"

fixture="$E2E_LIB_DIR/oldfolder"
files="$E2E_DIR/files"
mkdir -p "$files" "$E2E_DIR/config/qx-vantle"
cp "$fixture"/before/* "$files/"
printf '[Alert]\nSnoozeMinutes=5\n' >"$E2E_DIR/config/qx-vantle/settings.ini"
E2E_FILES="$files"

# The data folder's entries besides the program, its help file and the running copy's lock and
# socket, one a line.
data_entries() { ls -A "$APP_DIR" | grep -vx -e qx-vantle -e Vantle.hlp -e Running.lock -e Running.socket; }
same_files() { # FOLDER: every file there is byte for byte the one of that name in the data folder
  local name
  for name in $(ls -A "$1"); do
    cmp "$1/$name" "$APP_DIR/$name" >&2 || return 1
  done
  [ "$(data_entries)" = "$(ls -A "$1")" ] || { echo "the data folder holds: $(data_entries)" >&2; return 1; }
}

start_desktop
start_program_at "2030-06-12 09:58:00 x20"
wait_for 300 tray_icon || fail "the tray icon did not appear"

alert() { visible_window "QX Vantle 2.0"; }
# OK lies at 216, 160 and Snooze at 16, 160 in the alert.
press_in_alert() {
  local x=$1 window
  window=$(alert)
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + x)) $((Y + 172)) click 1
  wait_for 50 no_visible_window "QX Vantle 2.0" || fail "the alert did not close"
}

wait_seconds 30 alert || fail "no alert at 10:00"
wait_for 50 window_shows_due "QX Vantle 2.0" "Water the plants" || fail "the alert at 10:00 shows: $E2E_SEEN"
same_files "$fixture/before" || fail "the data folder changed by being opened"
press_in_alert 236

wait_seconds 30 alert || fail "no alert at 10:05"
wait_for 50 window_shows_due "QX Vantle 2.0" "Call the bank" || fail "the alert at 10:05 shows: $E2E_SEEN"
press_in_alert 44
day="$APP_DIR/20300612.pdt"
snoozed_record() { grep -q '^"10:1[0-3]","10:05 Call the bank"'$'\r''$' "$day"; }
wait_for 30 snoozed_record || fail "the snooze left today's file holding: $(od -c "$day" | head)"
snoozed=$(sed -n 's/^"\(10:1[0-3]\)","10:05 Call the bank".*/\1/p' "$day")
# Five minutes of the fake clock are 15 s; the alert may come a minute later.
wait_seconds 30 alert || fail "the snoozed reminder did not come back"
wait_for 50 window_shows_due "QX Vantle 2.0" "Call the bank" || fail "the snoozed alert shows: $E2E_SEEN"
press_in_alert 236

open_main_window
# Selects the day list's row of that time by keyboard from the first row (the keyboard moves in
# the time column).
select_row() {
  xdotool mousemove --window "$MAIN_WINDOW" 200 62 click 1
  sleep 0.3
  for ((step = 0; step < 12; step++)); do
    [ "$(ui_read focused | cut -f2)" = "$1" ] && return 0
    xdotool key Down
    sleep 0.2
  done
  fail "no row \"$1\" in the day list (focused: $(ui_read focused)): $(ui_rows "QX Vantle 2.0")"
}
dialog_opens() {
  wait_for 50 visible_window "$1" || fail "no $1 dialog"
  focus_window "$(visible_window "$1")"
  sleep 0.2
}
keys() { local key; for key; do xdotool key "$key"; sleep 0.2; done; }
dialog_closes() { wait_for 50 no_visible_window "$1" || fail "the $1 dialog stayed open"; sleep 0.3; focus_window "$MAIN_WINDOW"; }

# A message: Enter on to it, the new text, Enter on to OK and on it.
select_row "19:30"
xdotool key alt+e
dialog_opens "Edit Item"
keys Return
xdotool type --delay 20 "Choir practice"
keys Return Return
dialog_closes "Edit Item"

# A time: typed over the selected one, then Enter on to OK.
select_row "20:00"
xdotool key alt+e
dialog_opens "Edit Item"
xdotool type --delay 40 "20.30"
keys Return Return Return
dialog_closes "Edit Item"

select_row "22:00"
xdotool key alt+d
sleep 0.5

# One of each kind: today only, then the next three options; Enter passes the end (not for
# today only) and the reminder to OK.
add_item() {
  local time=$1 message=$2 downs=$3 enters=$4
  xdotool key alt+a
  dialog_opens "New Item"
  xdotool type --delay 40 "$time"
  keys Return
  xdotool type --delay 20 "$message"
  keys Return
  for ((n = 0; n < downs; n++)); do keys Down; done
  for ((n = 0; n < enters; n++)); do keys Return; done
  dialog_closes "New Item"
}
add_item 23.00 "Dated one" 0 3
add_item 23.01 "Weekly one" 1 4
add_item 23.02 "Monthly one" 2 4
add_item 23.03 "Yearly one" 3 4
shot oldfolder-after
program_running || fail "the program ended"
kill -TERM "$PROGRAM_PID"
wait_for 100 program_ended || fail "SIGTERM did not end the program"

expected="$E2E_DIR/expected"
mkdir -p "$expected"
cp "$fixture"/after/* "$expected/"
sed -i "s/@SNOOZED@/$snoozed/" "$expected/20300612.pdt"
same_files "$expected" || fail "the data folder differs from the expected one: $(ls -lA "$APP_DIR")"
echo "PASS"
