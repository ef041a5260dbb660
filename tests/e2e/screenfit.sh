# Every window opens wholly inside the screen's available area, at each scale, on one desktop of
# E2E_SCREEN's size: the alert of a missed reminder at start, the main window, New Item, Edit
# Item, Settings (its OK and Cancel in reach), About, Help and Purge's question. Sourced by the
# e2e_screenfit_* scripts, one per screen size.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

files="$E2E_DIR/files"
mkdir -p "$files" "$E2E_DIR/config/qx-vantle"
printf '"%s","%s"\r\n' "09:30" "Call Bob" >"$files/20300612.pdt"
printf '2030-06-12T09:00:00\n' >"$files/Watched.pdt"
printf '[Alert]\nMissedReminders=1\n' >"$E2E_DIR/config/qx-vantle/settings.ini"

# The frame around a window as the window manager draws it: "x y width height" in pixels.
frame_of() {
  local info extents left right top bottom x y w h
  info=$(xwininfo -id "$1") || return 1
  x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/^ *Width: *//p' <<<"$info")
  h=$(sed -n 's/^ *Height: *//p' <<<"$info")
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ' ')
  [ -n "$extents" ] || return 1 # not framed yet
  IFS=, read -r left right top bottom <<<"$extents"
  echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))"
}
# True when the window's frame lies inside the work area; E2E_SEEN then holds the frame.
frame_inside() {
  local area fx fy fw fh ax ay aw ah
  E2E_SEEN=$(frame_of "$1") || return 1
  read -r fx fy fw fh <<<"$E2E_SEEN"
  area=$(xprop -root _NET_WORKAREA | sed -n 's/.*= *//p' | tr -d ' ')
  IFS=, read -r ax ay aw ah _ <<<"$area"
  [ "$fx" -ge "$ax" ] && [ "$fy" -ge "$ay" ] && [ $((fx + fw)) -le $((ax + aw)) ] && [ $((fy + fh)) -le $((ay + ah)) ]
}
# The window settles inside the screen; a window manager's frame comes a moment after the window.
check_fits() {
  local window=$1 name=$2
  wait_for 30 frame_inside "$window" ||
    fail "$E2E_SCREEN at scale $scale: the $name's frame ($E2E_SEEN as x y width height) leaves the screen"
  shot "screenfit-$E2E_SCREEN-scale$scale-$name"
  echo "$E2E_SCREEN at scale $scale: $name at $E2E_SEEN"
}
# A shown window of the program that is neither the main window nor the tray icon.
other_window() {
  local w
  for w in $(xdotool search --onlyvisible --classname qx-vantle 2>/dev/null); do
    [ "$w" = "${MAIN_WINDOW:-}" ] && continue
    eval "$(xdotool getwindowgeometry --shell "$w")"
    if [ "$WIDTH" -gt 48 ]; then echo "$w"; return 0; fi
  done
  return 1
}
# Opens a dialog with keys from the main window, checks it and closes it with Esc.
check_dialog() {
  local name=$1; shift
  focus_window "$MAIN_WINDOW"
  "$@"
  wait_for 50 other_window || fail "$E2E_SCREEN at scale $scale: no $name opened"
  local dialog
  dialog=$(other_window)
  check_fits "$dialog" "$name"
  focus_window "$dialog"
  xdotool key Escape
  wait_for 50 bash -c "! xwininfo -id $dialog 2>/dev/null | grep -q IsViewable" ||
    fail "$E2E_SCREEN at scale $scale: Esc did not close the $name"
}
keys() { for key in "$@"; do xdotool key "$key"; sleep 0.3; done; }
# Purge has no key: a click on its middle, 420 x 140 points into the client area, which ends
# 255 points below the window's top.
click_purge() {
  eval "$(xdotool getwindowgeometry --shell "$MAIN_WINDOW")"
  xdotool mousemove --window "$MAIN_WINDOW" "$(bc <<<"420 * $scale / 1")" \
    "$(bc <<<"$HEIGHT - (255 - 140) * $scale / 1")" click 1
}

# The day's first row, the item of 09:30, is 200 x 62 points into the window.
double_click_row() {
  xdotool mousemove --window "$MAIN_WINDOW" "$(bc <<<"200 * $scale / 1")" "$(bc <<<"62 * $scale / 1")" \
    click --repeat 2 --delay 100 1
}

start_desktop
for scale in 1 1.5 2; do
  MAIN_WINDOW=
  E2E_FILES="$files" QT_SCALE_FACTOR=$scale start_program_at "2030-06-12 10:00:00"
  wait_for 300 visible_window "QX Vantle 2.0" || fail "$E2E_SCREEN at scale $scale: no alert of the missed reminder"
  alert=$(visible_window "QX Vantle 2.0")
  check_fits "$alert" alert
  # OK takes no key by design: a click on its middle, 236 x 172 points into the alert.
  xdotool mousemove --window "$alert" "$(bc <<<"236 * $scale / 1")" "$(bc <<<"172 * $scale / 1")" click 1
  wait_for 50 no_visible_window "QX Vantle 2.0" || fail "$E2E_SCREEN at scale $scale: OK did not close the alert"

  open_main_window
  check_fits "$MAIN_WINDOW" main
  check_dialog new-item keys alt+a
  check_dialog edit-item double_click_row
  check_dialog settings keys alt+s
  check_dialog about keys alt+h a
  check_dialog help keys alt+h h
  check_dialog purge-question click_purge
  kill "$PROGRAM_PID"
  wait_for 100 program_ended || fail "$E2E_SCREEN at scale $scale: the program did not stop"
done
echo "PASS"
