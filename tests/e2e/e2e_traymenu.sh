# On the classic tray the icon has a menu on the right button: Open (the double click's action),
# New reminder... (the new item dialog, the window left hidden), Settings... (the settings dialog,
# also with the window hidden) and Exit (File > Exit). A single left click still does nothing
# there.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_desktops.sh"

# The icon's menu: a visible window of the program wider than the icon, not the main window.
tray_menu() {
  local w
  for w in $(xdotool search --onlyvisible --classname qx-vantle 2>/dev/null); do
    [ "$(xdotool getwindowname "$w")" = "QX Vantle 2.0" ] && continue
    eval "$(xdotool getwindowgeometry --shell "$w")"
    if [ "$WIDTH" -gt 48 ]; then echo "$w"; return 0; fi
  done
  return 1
}
no_tray_menu() { ! tray_menu >/dev/null; }
# Clicks the menu's entry number $1 of 4 (entries share the menu's height).
click_menu_entry() {
  local menu
  menu=$(tray_menu) || fail "no menu"
  eval "$(xdotool getwindowgeometry --shell "$menu")"
  xdotool mousemove --window "$menu" $((WIDTH / 2)) $((HEIGHT * (2 * $1 - 1) / 8)) click 1
}
open_tray_menu() {
  click_icon 3
  wait_for 100 tray_menu || fail "a right click on the icon showed no menu"
  sleep 0.3
}

start_desktop
start_program
wait_for 300 tray_icon || fail "the tray icon did not appear"

click_icon 1
sleep 1
no_visible_window "QX Vantle 2.0" || fail "a single click opened the window"

open_tray_menu
shot tray-menu
click_menu_entry 1
wait_for 50 visible_window "QX Vantle 2.0" || fail "the menu's Open did not open the main window"
wait_for 30 no_tray_menu || fail "the menu stayed open"
focus_window "$(visible_window "QX Vantle 2.0")"
xdotool key Escape
wait_for 50 no_visible_window "QX Vantle 2.0" || fail "Esc did not hide the window"

open_tray_menu
click_menu_entry 2
wait_for 50 visible_window "New Item" || fail "the menu's New reminder... showed no dialog"
no_visible_window "QX Vantle 2.0" || fail "New reminder... opened the main window"
focus_window "$(visible_window "New Item")"
xdotool key Escape
wait_for 50 no_visible_window "New Item" || fail "Esc did not close the new item dialog"
program_running || fail "closing the new item dialog ended the program"

open_tray_menu
click_menu_entry 3
wait_for 50 visible_window "Settings - QX Vantle 2.0" || fail "the menu's Settings... showed no dialog"
no_visible_window "QX Vantle 2.0" || fail "Settings... opened the main window"
focus_window "$(visible_window "Settings - QX Vantle 2.0")"
xdotool key Escape
wait_for 50 no_visible_window "Settings - QX Vantle 2.0" || fail "Esc did not close the settings dialog"
program_running || fail "closing the settings dialog ended the program"

open_tray_menu
click_menu_entry 4
wait_for 50 program_ended || fail "the menu's Exit did not end the program"
no_tray_icon || fail "the tray icon is still there"
status=0; wait "$PROGRAM_PID" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "PASS"
