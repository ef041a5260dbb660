# An item due at 10:00 pops up the alert with its message, as it stands, within seconds of
# that minute (a loaded machine may add a few). Exit while the alert is open takes the tray
# icon away at once but keeps the alert and the process until OK.
source "$(dirname "$0")/lib.sh"

# The program's clock starts this many seconds before the item's minute: time to start up
# under load, with the item still ahead.
lead=15
files="$E2E_DIR/files"
mkdir -p "$files"
message="Time to stretch <b>now</b>"
printf '"%s","%s"\r\n' "10:00" "$message" >"$files/20300612.pdt"
E2E_FILES="$files"
E2E_FAKETIME="2030-06-12 09:59:$((60 - lead))"

start_desktop
start_program
wait_for 300 tray_icon || fail "the tray icon did not appear"

# The alert carries the program's title; the main window is hidden, so a visible window of
# that name is the alert.
wait_for $(((lead + 6) * 10)) visible_window "QX Vantle 2.0" || fail "no alert within 6 s of 10:00"
after=$(($(now_ms) - E2E_STARTED))
[ "$after" -ge $((lead * 1000 - 300)) ] || fail "the alert came ${after} ms after start, before 10:00"
[ "$after" -le $((lead * 1000 + 5000)) ] || fail "the alert came ${after} ms after start, late for 10:00"
echo "alert after ${after} ms, due after $((lead * 1000)) ms"
alert=$(visible_window "QX Vantle 2.0")
wait_for 50 window_shows "QX Vantle 2.0" "$message" || fail "the alert shows: $E2E_SEEN"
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
