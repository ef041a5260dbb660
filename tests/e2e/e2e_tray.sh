# Starts hidden with a tray icon; a double click opens the main window, Esc hides it, and
# File > Exit ends the program and takes the icon away.
source "$(dirname "$0")/lib.sh"

start_desktop
start_program

wait_for 300 tray_icon || fail "the tray icon did not appear"
sleep 0.5
no_visible_window "QX Vantle 2.0" || fail "a window is visible after start-up"

open_main_window
shot main-window

xdotool key Escape
wait_for 50 no_visible_window "QX Vantle 2.0" || fail "Esc did not hide the window"
program_running || fail "Esc ended the program"

open_main_window
xdotool key alt+f
sleep 0.3
xdotool key x
wait_for 50 program_ended || fail "File > Exit did not end the program"
tray_icon && fail "the tray icon is still there"
echo "PASS"
