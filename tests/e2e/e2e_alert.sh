# An item due at 10:00 pops up the alert with its message, as it stands, within seconds of
# that minute (a loaded machine may add a few). Exit while the alert is open takes the tray
# icon away at once but keeps the alert and the process until OK; a start meanwhile runs anew.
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
# Reminders do not depend on the runtime folder: here the session's cannot be made (it lies
# below a plain file), and Qt falls back to one of its own.
: >"$E2E_DIR/plain"
no_runtime="$E2E_DIR/plain/runtime"
XDG_RUNTIME_DIR="$no_runtime" start_program
wait_for 300 tray_icon || fail "the tray icon did not appear"

# The alert carries the program's title; the main window is hidden, so a visible window of
# that name is the alert.
wait_for $(((lead + 6) * 10)) visible_window "QX Vantle 2.0" || fail "no alert within 6 s of 10:00"
after=$(($(now_ms) - E2E_STARTED))
[ "$after" -ge $((lead * 1000 - 300)) ] || fail "the alert came ${after} ms after start, before 10:00"
[ "$after" -le $((lead * 1000 + 5000)) ] || fail "the alert came ${after} ms after start, late for 10:00"
echo "alert after ${after} ms, due after $((lead * 1000)) ms"
alert=$(visible_window "QX Vantle 2.0")
wait_for 50 window_shows "QX Vantle 2.0" "10:00 $message" || fail "the alert shows: $E2E_SEEN"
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

# A start while the ending copy's alert is still open runs a copy of its own, which outlives
# the alert and which later starts reach.
running() { local state; state=$(ps -o stat= -p "$1" 2>/dev/null || true); [ -n "$state" ] && [[ $state != Z* ]]; }
XDG_RUNTIME_DIR="$no_runtime" XDG_CONFIG_HOME="$E2E_DIR/config" "$APP_DIR/qx-vantle" >"$E2E_DIR/next.log" 2>&1 &
next=$!
E2E_PIDS+=($next)
next_settled() { ! running "$next" || tray_icon; }
wait_for 300 next_settled || fail "the start after Exit shows no tray icon"
if ! running "$next"; then wait "$next" && status=0 || status=$?; fail "the start after Exit ended at once with $status: $(cat "$E2E_DIR/next.log")"; fi

# OK is at 3240, 2400 twips in the alert.
eval "$(xdotool getwindowgeometry --shell "$alert")"
xdotool mousemove $((X + 216 + 20)) $((Y + 160 + 12)) click 1
wait_for 50 program_ended || fail "OK on the alert did not end the program"
running "$next" || fail "the new copy ended with the old one: $(cat "$E2E_DIR/next.log")"
tray_icon >/dev/null || fail "the new copy's tray icon went away"

XDG_CONFIG_HOME="$E2E_DIR/config" "$APP_DIR/qx-vantle" >"$E2E_DIR/third.log" 2>&1 &
third=$!
E2E_PIDS+=($third)
third_ended() { ! running "$third"; }
wait_for 100 third_ended || fail "a later start runs beside the new copy"
wait "$third" && status=0 || status=$?
[ "$status" = 0 ] || fail "a later start ended with $status: $(cat "$E2E_DIR/third.log")"
wait_for 50 visible_window "QX Vantle 2.0" || fail "the new copy did not open its window for a later start"
running "$next" || fail "the new copy ended"
echo "PASS"
