# An item due at the next minute pops up the alert with its message. Exit while the alert is
# open takes the tray icon away at once but keeps the alert and the process until OK.
source "$(dirname "$0")/lib.sh"

files="$E2E_DIR/files"
mkdir -p "$files"
# The item must still lie ahead when the program starts: close to a minute's end, wait it out.
while [ "$(date +%-S)" -ge 45 ]; do sleep 1; done
due=$(date -d "+1 minute" +%H:%M)
printf '"%s","%s"\r\n' "$due" "Time to stretch <b>now</b>" >"$files/$(date -d "+1 minute" +%Y%m%d).pdt"
E2E_FILES="$files"

start_desktop
start_program
wait_for 300 tray_icon || fail "the tray icon did not appear"

# The alert carries the program's title; the main window is hidden, so a visible window of
# that name is the alert.
wait_for 800 visible_window "QX Vantle 2.0" || fail "no alert by $due"
alert=$(visible_window "QX Vantle 2.0")
sleep 0.5
shot alert

# Open the main window over the alert and leave by File > Exit.
double_click_icon
wait_for 50 bash -c '[ $(xdotool search --onlyvisible --name "^QX Vantle 2.0$" | wc -l) -ge 2 ]' \
  || fail "the main window did not open beside the alert"
for w in $(xdotool search --onlyvisible --name "^QX Vantle 2.0$"); do
  [ "$w" != "$alert" ] && main=$w
done
focus_window "$main"
sleep 0.3
xdotool key alt+f
sleep 0.3
xdotool key x
wait_for 50 bash -c '! xdotool search --onlyvisible --name "^QX Vantle 2.0$" | grep -qv "^'"$alert"'$"' \
  || fail "the main window did not close"
wait_for 50 no_tray_icon || fail "the tray icon is still there after Exit"
program_running || fail "the program ended while its alert was open"
xdotool search --onlyvisible --name "^QX Vantle 2.0$" | grep -q "^$alert$" || fail "the alert went away"

# OK is at 3240, 2400 twips in the alert.
eval "$(xdotool getwindowgeometry --shell "$alert")"
xdotool mousemove $((X + 216 + 20)) $((Y + 160 + 12)) click 1
wait_for 50 program_ended || fail "OK on the alert did not end the program"
echo "PASS"
