# By keyboard only: Add, a time refused, then one typed as 9.30, a message, the weekly option, OK. The weekday's
# file holds exactly the record, and the row shows. Then Edit changes it and Delete removes it.
source "$(dirname "$0")/lib.sh"

start_desktop
start_program
wait_for 300 tray_icon || fail "the tray icon did not appear"
open_main_window

weekly="$APP_DIR/$(date +%A)s.pdt"
expect_file() { # expected bytes as printf text
  printf "$1" >"$E2E_DIR/expected"
  cmp -s "$E2E_DIR/expected" "$weekly"
}

xdotool key alt+a
wait_for 50 visible_window "New Item" || fail "Alt+A did not open the new item dialog"
dialog=$(visible_window "New Item")
focus_window "$dialog"
sleep 0.2

# A time that does not read: the notice, then the focus back in the field with its text selected.
notice() { xdotool search --onlyvisible --name "^QX Vantle 2.0\$" 2>/dev/null | grep -vx "$MAIN_WINDOW" | head -n1 | grep .; }
titled_app() { xdotool search --onlyvisible --name "^QX Vantle 2.0\$" 2>/dev/null | wc -l; }
xdotool type --delay 40 "25.00"
xdotool key Return
wait_for 50 notice || fail "no notice for 25:00"
focus_window "$(notice)"
sleep 0.3
shot invalid-time
xdotool key Return
wait_for 50 test "$(titled_app)" -eq 1 || fail "the notice did not close"
sleep 0.3

xdotool type --delay 40 "9.30"
xdotool key Return
sleep 0.2
xdotool type --delay 20 "Team meeting, room 2"
xdotool key Return
sleep 0.2
xdotool key Down
sleep 0.2
shot additem-dialog
# On past the end and the reminder, both left as they are, to OK.
for step in 1 2 3; do
  xdotool key Return
  sleep 0.2
done
[ -e "$weekly" ] && fail "stored before OK"
xdotool key Return
wait_for 50 no_visible_window "New Item" || fail "the sixth Enter did not press OK"
wait_for 20 expect_file '"09:30","Team meeting, room 2"\r\n' ||
  fail "$(basename "$weekly") holds: $(od -c "$weekly" 2>&1 | head -5)"
[ "$(ls "$APP_DIR"/*.pdt | wc -l)" = 1 ] || fail "other item files: $(ls "$APP_DIR")"
sleep 0.3
shot additem

# A double click on the row opens the edit dialog (the list's first row is 62 pixels down).
focus_window "$MAIN_WINDOW"
xdotool mousemove --window "$MAIN_WINDOW" 200 62 click --repeat 2 --delay 100 1
wait_for 50 visible_window "Edit Item" || fail "a double click on the row did not open the edit dialog"
focus_window "$(visible_window "Edit Item")"
sleep 0.2
xdotool type --delay 40 "10.15p"
xdotool key Tab
sleep 0.2
shot edititem-dialog
xdotool key Return
sleep 0.2
xdotool key Return
wait_for 50 no_visible_window "Edit Item" || fail "Enter on OK did not close the edit dialog"
wait_for 20 expect_file '"22:15","Team meeting, room 2"\r\n' ||
  fail "after Edit $(basename "$weekly") holds: $(od -c "$weekly" 2>&1 | head -5)"

# The row stays selected: Delete asks nothing, and the file stays, empty.
focus_window "$MAIN_WINDOW"
xdotool key alt+d
wait_for 20 expect_file '' || fail "after Delete $(basename "$weekly") holds: $(od -c "$weekly" 2>&1 | head -5)"
sleep 0.3
shot deleteitem

# A double click below the rows, none selected, opens the new item dialog; Esc stores nothing.
xdotool mousemove --window "$MAIN_WINDOW" 200 150 click --repeat 2 --delay 100 1
wait_for 50 visible_window "New Item" || fail "a double click on the empty list did not open the new item dialog"
xdotool key Escape
wait_for 50 no_visible_window "New Item" || fail "Esc did not close the new item dialog"
[ "$(ls "$APP_DIR"/*.pdt | wc -l)" = 1 ] && [ ! -s "$weekly" ] || fail "Esc stored something: $(ls -l "$APP_DIR")"
program_running || fail "the program ended"
echo "PASS"
