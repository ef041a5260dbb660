# The Settings button of the main window opens the settings dialog, usable by keyboard alone; its
# choice of snooze time is stored and is the one the next alert starts with. Pictures of the
# main window, the dialog and the alert at scale 1 and 1.5, for clipped labels.
source "$(dirname "$0")/lib.sh"

settings="$E2E_DIR/config/qx-vantle/settings.ini"
# The program's clock runs six times as fast from 09:59:00; the item is added once the window is
# put away, for the next whole minute at least 20 s ahead, however long the steps before took.
speed=6
start_seconds=$((9 * 3600 + 59 * 60))
fake_now() { echo $((start_seconds + ($(now_ms) - E2E_STARTED) * speed / 1000)); }
hhmm() { printf '%02d:%02d' $(($1 / 3600)) $(($1 % 3600 / 60)); }
add_soon() {
  local due=$((($(fake_now) + 20 + 59) / 60 * 60))
  "$APP_DIR/qx-vantle" add "$(hhmm $due)" "Check the oven" --date 2030-06-12 >>"$E2E_DIR/cli.log" 2>&1 ||
    fail "the add failed: $(cat "$E2E_DIR/cli.log")"
}

start_desktop

for scale in 1.5 1; do
  rm -f "$E2E_DIR/app/20300612.pdt"
  QT_SCALE_FACTOR=$scale start_program_at "2030-06-12 09:59:00 x$speed"
  wait_for 300 tray_icon || fail "scale $scale: the tray icon did not appear"
  open_main_window
  shot "settings-main-scale$scale"
  ui_read fields "QX Vantle 2.0" | grep -qP '^push button\tSettings$' || fail "scale $scale: no Settings button"
  xdotool key alt+s
  wait_for 50 visible_window "Settings - QX Vantle 2.0" || fail "scale $scale: Alt+S showed no settings dialog"
  focus_window "$(visible_window "Settings - QX Vantle 2.0")"
  sleep 0.3
  shot "settings-dialog-scale$scale"
  if [ "$scale" = 1 ]; then
    # The snooze time by its label's key, one choice down (15 min), then Enter for OK.
    xdotool key alt+s Down Return
    wait_for 50 no_visible_window "Settings - QX Vantle 2.0" || fail "Enter did not close the settings dialog"
    wait_for 20 grep -qx 'SnoozeMinutes=15' "$settings" || fail "the settings file holds: $(cat "$settings" 2>&1)"
  else
    xdotool key Escape
    wait_for 50 no_visible_window "Settings - QX Vantle 2.0" || fail "Esc did not close the settings dialog"
  fi
  focus_window "$(visible_window "QX Vantle 2.0")"
  xdotool key Escape
  wait_for 50 no_visible_window "QX Vantle 2.0" || fail "scale $scale: Esc did not hide the main window"

  add_soon
  wait_for 300 visible_window "QX Vantle 2.0" || fail "scale $scale: no alert for the item added"
  wait_for 50 window_shows_due "QX Vantle 2.0" "Check the oven" || fail "scale $scale: the alert shows: $E2E_SEEN"
  sleep 0.5
  shot "snooze-alert-scale$scale"
  kill "$PROGRAM_PID"
  wait_for 100 program_ended || fail "scale $scale: the program did not stop"
done
echo "PASS"
