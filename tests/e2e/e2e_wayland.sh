# On a Wayland session with no notification area (weston): the program starts minimised, a second
# start opens its window, Minimise keeps reminders coming, an item due pops up the alert and a
# desktop notification; a second item due while another program's window is active brings the
# alert back above it; OK on the alert takes both notifications back. The program's clock is fake
# and runs five times as fast.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_wayland.sh"

files="$E2E_DIR/files"
mkdir -p "$files"
printf '"%s","%s"\r\n' "09:30" "Stretch <b>now</b>" "09:32" "Call Ann & Bob" >"$files/20240305.pdt"
E2E_FILES="$files"

start_wayland_desktop
start_session_bus
start_notification_server
# What the reminder timer saw of the window, in the program's log printed at a failure.
export QT_LOGGING_RULES="qx-vantle.timer.debug=true" QT_MESSAGE_PATTERN="%{time process} %{category}: %{message}"
start_program_at "2024-03-05 09:27:30 x5"

# Without a tray the window starts minimised; a second start opens it.
wait_seconds 15 listening || fail "the program did not start"
wait_seconds 10 asked_to_minimise || fail "the program did not start minimised"
wait_seconds 5 no_window_shows || fail "the window shows after the start"
second_start || fail "the second start did not hand over: $(cat "$E2E_DIR/second.log")"
wait_seconds 15 a_window_shows || fail "the second start did not open the main window"
wayland_shot wayland-main
wayland_key Escape
wait_seconds 5 no_window_shows || fail "Esc did not minimise the main window"
program_running || fail "Minimise ended the program"

# 09:30 comes about thirty seconds after the start: Minimise comes well before it, even on a
# loaded machine, so the item is still ahead when the search for the next one runs (with an
# eighteen-second lead, a machine running ten times its cores' work once minimised too late).
wait_seconds 40 alert_box || { wayland_shot wayland-no-alert; fail "no alert after Minimise: $(cat "$NOTIFICATIONS")"; }
wayland_shot wayland-alert
wait_seconds 5 notifications_are notify 1 || fail "no notification for the first item"
first=$(notification_events notify)
grep -q '"body": "09:30 Stretch &lt;b&gt;now&lt;/b&gt;"' <<<"$first" || fail "notification body: $first"
grep -q '"summary": "QX Vantle 2.0"' <<<"$first" || fail "notification summary: $first"
grep -q '"urgency": 2' <<<"$first" || fail "notification not critical: $first"
grep -q '"timeout": 0' <<<"$first" || fail "notification expires: $first"
grep -q '"image": \[48, 48\]' <<<"$first" || fail "notification without the icon: $first"

# Another program's window, active and covering the whole screen, hides the alert.
weston-terminal --maximized --shell=/bin/cat >/dev/null 2>&1 &
E2E_PIDS+=($!)
wait_seconds 10 alert_hidden || fail "the other window did not come over the alert"
wayland_shot wayland-covered

# 09:32 comes about fifty-four seconds after the start.
wait_seconds 35 alert_box || fail "the second item did not bring the alert back above"
wayland_shot wayland-second
wait_seconds 5 notifications_are notify 2 || fail "no notification for the second item"
notification_events notify | tail -n1 | grep -q '"body": "09:32 Call Ann &amp; Bob"' || fail "second notification's body"

# OK lies at 216, 160 in the alert, the text box at 16, 24.
read -r x y < <(alert_box)
click_at $((x - 16 + 216 + 20)) $((y - 24 + 160 + 12))
wayland_shot wayland-ok-clicked
wait_seconds 5 alert_hidden || { wayland_shot wayland-ok-failed; fail "OK did not close the alert"; }
# The picture after the click shows what the click met, should the notifications stay.
wait_seconds 5 notifications_are close 2 ||
  { wayland_shot wayland-ok-failed; fail "OK did not take the notifications back: $(cat "$NOTIFICATIONS")"; }
for id in $(notification_events notify | sed 's/.*"id": \([0-9]*\).*/\1/'); do
  notification_events close | grep -q "\"id\": $id}" || fail "notification $id is still shown"
done
program_running || fail "the program ended with its window minimised"
echo "PASS"
