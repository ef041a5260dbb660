# Alerts on a fake clock, for the end-to-end tests: the program started a few seconds before a
# moment, and the alert that must come at it. Source after lib.sh.

# Seconds from the start to the moment: time to start up under load, with the moment ahead.
lead=6

end_program() {
  kill -TERM "$PROGRAM_PID"
  wait_for 100 program_ended || fail "SIGTERM did not end the program"
}

# Starts the program $lead seconds before the moment and waits for an alert saying the text.
alert_at() {
  local moment=$1 text=$2
  start_program_at "$(date -d "$moment $lead seconds ago" '+%Y-%m-%d %H:%M:%S')"
  wait_for 300 tray_icon || fail "the tray icon did not appear"
  wait_for $(((lead + 6) * 10)) visible_window "QX Vantle 2.0" || fail "no alert within 6 s of $moment"
  local after=$(($(now_ms) - E2E_STARTED))
  [ "$after" -ge $((lead * 1000 - 300)) ] || fail "the alert came ${after} ms after start, before $moment"
  [ "$after" -le $((lead * 1000 + 5000)) ] || fail "the alert came ${after} ms after start, late for $moment"
  wait_for 50 window_shows "QX Vantle 2.0" "$text" || fail "the alert of $moment shows: $E2E_SEEN"
  echo "$moment: \"$text\" after ${after} ms"
  end_program
}

# No alert at the moment: the program runs from $lead seconds before it to 3 seconds after.
no_alert_at() {
  local moment=$1
  start_program_at "$(date -d "$moment $lead seconds ago" '+%Y-%m-%d %H:%M:%S')"
  wait_for 300 tray_icon || fail "the tray icon did not appear"
  local rest=$((E2E_STARTED + (lead + 3) * 1000 - $(now_ms)))
  [ "$rest" -le 0 ] || sleep "$((rest / 1000)).$(printf '%03d' $((rest % 1000)))"
  no_visible_window "QX Vantle 2.0" || fail "an alert came at $moment: $(ui_texts "QX Vantle 2.0" 2>/dev/null)"
}
