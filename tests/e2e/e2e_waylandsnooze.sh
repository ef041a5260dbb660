# On a Wayland session the reminder's desktop notification offers Snooze, with the remembered
# time, and OK. Snooze invoked on the notification (as the user's click, through the tests'
# notification server) does what the alert's button does: the alert closes, the notification
# goes, today's file holds the reminder at the minute it comes back, and it comes back then,
# with a notification of its own; OK invoked on that one closes the alert. The program's clock
# is fake and runs ten times as fast.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_wayland.sh"

files="$E2E_DIR/files"
mkdir -p "$files" "$E2E_DIR/config/qx-vantle"
printf '"%s","%s"\r\n' "10:00" "Water the plants" >"$files/20300612.pdt"
printf '[Alert]\nSnoozeMinutes=5\n' >"$E2E_DIR/config/qx-vantle/settings.ini"
E2E_FILES="$files"
day="$E2E_DIR/app/20300612.pdt"

start_wayland_desktop
start_session_bus
start_notification_server
# What the reminder timer saw of the window, in the program's log printed at a failure.
export QT_LOGGING_RULES="qx-vantle.timer.debug=true" QT_MESSAGE_PATTERN="%{time process} %{category}: %{message}"
start_program_at "2030-06-12 09:59:00 x10"
wait_seconds 15 listening || fail "the program did not start"

invoke() {
  gdbus call --session --dest org.freedesktop.Notifications --object-path /org/freedesktop/Notifications \
    --method org.vantle.TestControl.InvokeAction "$1" "$2" >/dev/null
}
last_id() { notification_events notify | tail -n1 | sed 's/.*"id": \([0-9]*\).*/\1/'; }

wait_seconds 15 alert_box || { wayland_shot waylandsnooze-no-alert; fail "no alert at 10:00: $(cat "$NOTIFICATIONS")"; }
wait_seconds 5 notifications_are notify 1 || fail "no notification for the item"
first=$(notification_events notify)
grep -qF '"actions": ["snooze", "Snooze 5 min", "ok", "OK"]' <<<"$first" || fail "the notification's actions: $first"
invoke "$(last_id)" snooze
wait_seconds 5 alert_hidden || { wayland_shot waylandsnooze-failed; fail "Snooze on the notification did not close the alert"; }
# Five minutes on, rounded up to the minute: 10:06 for a Snooze during 10:00, later where a loaded
# machine took more than the six real seconds of a fake minute to get from the alert to the action.
wait_seconds 5 grep -q '^"10:0[5-9]","10:00 Water the plants"' "$day" || fail "today's file holds: $(cat "$day")"
program_running || fail "the program ended with the snooze"

wait_seconds 60 alert_box || fail "the snoozed reminder did not come back"
wait_seconds 5 notifications_are notify 2 || fail "no notification when it came back"
notification_events notify | tail -n1 | grep -qF '"body": "10:00 Water the plants"' || fail "second notification: $(notification_events notify | tail -n1)"
wayland_shot waylandsnooze-back
invoke "$(last_id)" ok
wait_seconds 5 alert_hidden || fail "OK on the notification did not close the alert"
[ "$(grep -c 'Water the plants' "$day")" = 2 ] || fail "OK stored something: $(cat "$day")"
program_running || fail "the program ended"
echo "PASS"
