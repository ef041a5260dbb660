# The running program read as a screen reader reads it, through AT-SPI: the day grid's focused
# object is the selected day, named in full, and it follows Right and Down; the month list and
# the year box are named for what they are; the new item dialog's fields carry their labels' names.
source "$(dirname "$0")/lib.sh"

long_date() { date -d "$1" '+%A, %-d %B %Y'; }
focused_is() { [ "$(ui_read focused | cut -f2)" = "$1" ]; }

start_desktop
start_program
wait_for 300 tray_icon || fail "the tray icon did not appear"
open_main_window
wait_for 100 ui_read selected || fail "no selected day cell through AT-SPI: $(ui_read focused 2>&1)"

# A click in the middle of the selected day's cell, where AT-SPI says it lies, gives the grid
# the keys without changing the date.
IFS=$'\t' read -r _ selected place < <(ui_read selected)
[ "$selected" = "$(long_date today)" ] || fail "the selected cell is \"$selected\", not today"
IFS=, read -r x y w h <<<"$place"
[ "$w" -gt 4 ] && [ "$h" -gt 4 ] || fail "the selected cell has no size: $place"
xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
wait_for 50 focused_is "$(long_date today)" || fail "after a click the focused object is: $(ui_read focused)"
shot accessible-focus

xdotool key Right
wait_for 50 focused_is "$(long_date tomorrow)" || fail "after Right the focused object is: $(ui_read focused)"
xdotool key Down
wait_for 50 focused_is "$(long_date '8 days')" || fail "after Down the focused object is: $(ui_read focused)"
IFS=$'\t' read -r _ selected _ < <(ui_read selected)
[ "$selected" = "$(long_date '8 days')" ] || fail "the selected cell is \"$selected\" after the moves"

# The month list and the year box are read by their names, then what they hold.
spoken_has() { ui_read spoken "QX Vantle 2.0" >"$E2E_DIR/spoken" && grep -qxP "$1" "$E2E_DIR/spoken"; }
wait_for 50 spoken_has "combo box\tMonth\t$(date -d '8 days' +%B)" ||
  fail "the month list is not read as Month; AT-SPI reads: $(cat "$E2E_DIR/spoken")"
wait_for 50 spoken_has "text\tYear\t$(date -d '8 days' +%Y)" ||
  fail "the year box is not read as Year; AT-SPI reads: $(cat "$E2E_DIR/spoken")"

# The new item dialog: its fields are named after their labels.
xdotool key alt+a
wait_for 50 visible_window "New Item" || fail "Alt+A did not open the new item dialog"
wait_for 50 ui_read fields "New Item" || fail "the new item dialog is not seen through AT-SPI"
ui_read fields "New Item" >"$E2E_DIR/fields"
shot accessible-dialog
for name in Time Message; do
  grep -qxP "text\t$name" "$E2E_DIR/fields" || fail "no text field named $name; the dialog shows: $(cat "$E2E_DIR/fields")"
done
grep -qxP "push button\tOK" "$E2E_DIR/fields" || fail "no OK button; the dialog shows: $(cat "$E2E_DIR/fields")"
xdotool key Escape
wait_for 50 no_visible_window "New Item" || fail "Esc did not close the new item dialog"

program_running || fail "the program ended"
echo "PASS"
