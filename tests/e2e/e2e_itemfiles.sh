# A locked item file: Delete tells the user, the file stays as it was and the row stays. A message
# typed with straight double quotes is stored so that it reads back whole: after a reload its row
# is found and deleted.
source "$(dirname "$0")/lib.sh"

files="$E2E_DIR/files"
mkdir -p "$files"
weekly_name="$(date +%A)s.pdt"
printf '"00:01","Locked item"\r\n' >"$files/$weekly_name"
E2E_FILES="$files"

start_desktop
start_program
weekly="$APP_DIR/$weekly_name"
cp "$weekly" "$E2E_DIR/locked-bytes"

# chattr +i needs a file system and a capability that a container may lack; without it, a file the
# user may not write does where permissions bind.
unlock=(true)
if chattr +i "$weekly" 2>/dev/null; then
  unlock=(chattr -i "$weekly")
  trap '"${unlock[@]}" 2>/dev/null; e2e_cleanup' EXIT
elif [ "$(id -u)" != 0 ]; then
  chmod 0444 "$weekly"
  unlock=(chmod 0644 "$weekly")
else
  unlock=()
  echo "note: the file cannot be locked here; the refused Delete is left to the unit tests"
fi

wait_for 300 tray_icon || fail "the tray icon did not appear"
open_main_window

notice() { xdotool search --onlyvisible --name "^QX Vantle 2.0\$" 2>/dev/null | grep -vx "$MAIN_WINDOW" | head -n1 | grep .; }

# The first row is 62 pixels down; a click on its message selects it.
xdotool mousemove --window "$MAIN_WINDOW" 200 62 click 1
sleep 0.8 # past the moment Qt would bring the clicked cell into view
shot itemfiles-row-clicked

if [ ${#unlock[@]} -gt 0 ]; then
  xdotool key alt+d
  wait_for 50 notice || fail "no notice when the locked file could not be changed"
  sleep 0.3
  shot itemfiles-delete-refused
  focus_window "$(notice)"
  xdotool key Return
  wait_for 50 eval '! notice' || fail "the notice did not close"
  cmp -s "$E2E_DIR/locked-bytes" "$weekly" || fail "the locked file changed: $(od -c "$weekly" | head -3)"
  "${unlock[@]}"
  # The row stayed, still selected: Delete now removes it from the file.
  focus_window "$MAIN_WINDOW"
  xdotool key alt+d
  wait_for 30 test ! -s "$weekly" || fail "the row did not stay: $(od -c "$weekly" | head -3)"
  notice >/dev/null && fail "a notice for a Delete that worked"
fi
: >"$weekly"

# Straight quotes typed become typographic ones in the file.
focus_window "$MAIN_WINDOW"
xdotool key alt+a
wait_for 50 visible_window "New Item" || fail "Alt+A did not open the new item dialog"
focus_window "$(visible_window "New Item")"
sleep 0.2
xdotool type --delay 40 "0.00"
xdotool key Return
sleep 0.2
xdotool type --delay 40 'Call "Bob" now'
xdotool key Return
sleep 0.2
xdotool key Down
sleep 0.2
shot itemfiles-quotes-typed
for step in 1 2 3; do
  xdotool key Return
  sleep 0.2
done
xdotool key Return
wait_for 50 no_visible_window "New Item" || fail "OK did not close the new item dialog"
printf '"00:00","Call \xe2\x80\x9cBob\xe2\x80\x9d now"\r\n' >"$E2E_DIR/expected"
wait_for 20 cmp -s "$E2E_DIR/expected" "$weekly" || fail "$weekly_name holds: $(od -c "$weekly" | head -5)"

# Minimise and open again: the list is read anew from the files, and the row is still found.
xdotool key alt+m
wait_for 50 no_visible_window "QX Vantle 2.0" || fail "Minimise did not hide the main window"
open_main_window
xdotool mousemove --window "$MAIN_WINDOW" 200 62 click 1
sleep 0.3
shot itemfiles-quotes-reloaded
xdotool key alt+d
wait_for 30 test ! -s "$weekly" || fail "the reloaded row was not deleted: $(od -c "$weekly" | head -5)"
notice >/dev/null && fail "a notice for a Delete that worked"
program_running || fail "the program ended"
echo "PASS"
