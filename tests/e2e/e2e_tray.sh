# Starts hidden with a tray icon; a double click opens the main window, Esc hides it with the
# icon staying, and File > Exit ends the program.
source "$(dirname "$0")/lib.sh"

start_desktop
start_program

wait_for 300 tray_icon || fail "the tray icon did not appear"
sleep 0.5
no_visible_window "QX Vantle 2.0" || fail "a window is visible after start-up"

# The icon is drawn: its square holds more than one colour.
icon_drawn() {
  local icon colours
  icon=$(tray_icon) || return 1
  eval "$(xdotool getwindowgeometry --shell "$icon")"
  /usr/bin/import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$E2E_DIR/icon.png" || return 1
  colours=$(convert "$E2E_DIR/icon.png" -format %k info:)
  [ "$colours" -gt 1 ]
}
wait_for 50 icon_drawn || fail "the tray icon is blank"

open_main_window
shot main-window
tray_icon >/dev/null || fail "the tray icon went away when the window opened"

xdotool key Escape
wait_for 50 no_visible_window "QX Vantle 2.0" || fail "Esc did not hide the window"
program_running || fail "Esc ended the program"
tray_icon_settled || fail "the tray icon went away when the window was hidden"

open_main_window
xdotool key alt+f
sleep 0.3
xdotool key x
wait_for 50 program_ended || fail "File > Exit did not end the program"
echo "PASS"
