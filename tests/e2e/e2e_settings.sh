# The Settings button of the main window opens the settings dialog, usable by keyboard alone; its
# choice of snooze time is stored and is the one the next alert starts with. Pictures of the
# main window, the dialog and the alert at scale 1 and 1.5, for clipped labels.
source "$(dirname "$0")/lib.sh"

files="$E2E_DIR/files"
mkdir -p "$files"
printf '"%s","%s"\r\n' "10:00" "Check the oven" >"$files/20300612.pdt"
E2E_FILES="$files"
settings="$E2E_DIR/config/qx-vantle/settings.ini"

start_desktop

for scale in 1.5 1; do
  QT_SCALE_FACTOR=$scale start_program_at "2030-06-12 09:59:00 x3" # 20 s before the alert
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

  wait_for 300 visible_window "QX Vantle 2.0" || fail "scale $scale: no alert at 10:00"
  wait_for 50 window_shows "QX Vantle 2.0" "Check the oven" || fail "scale $scale: the alert shows: $E2E_SEEN"
  sleep 0.5
  shot "snooze-alert-scale$scale"
  kill "$PROGRAM_PID"
  wait_for 100 program_ended || fail "scale $scale: the program did not stop"
done
echo "PASS"
