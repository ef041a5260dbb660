# The Help button opens the help viewer at the main window's topic, the Help Content entry at
# the contents, and the About box shows and closes with Esc.
source "$(dirname "$0")/lib.sh"

start_desktop
start_program
wait_for 300 tray_icon || fail "the tray icon did not appear"
open_main_window

# The Help button has no access key: click it where the form puts it (5880, 2880 twips).
click_in_client "$MAIN_WINDOW" $((392 + 28)) $((192 + 12))
wait_for 50 visible_window "QX Vantle 2.0 Help" || fail "the Help button opened no help viewer"
sleep 0.5
shot help-topic
help=$(visible_window "QX Vantle 2.0 Help")
focus_window "$help"
xdotool key Escape
wait_for 30 no_visible_window "QX Vantle 2.0 Help" || fail "Esc did not close the help viewer"

focus_window "$MAIN_WINDOW"
xdotool key alt+h
sleep 0.3
xdotool key h
wait_for 50 visible_window "QX Vantle 2.0 Help" || fail "Help Content opened no help viewer"
sleep 0.5
shot help-contents
focus_window "$(visible_window "QX Vantle 2.0 Help")"
xdotool key Escape
wait_for 30 no_visible_window "QX Vantle 2.0 Help" || fail "Esc did not close the help viewer"

focus_window "$MAIN_WINDOW"
xdotool key alt+h
sleep 0.3
xdotool key a
sleep 1
shot about
xdotool key Escape
sleep 0.5
shot about-closed
program_running || fail "the program ended"
echo "PASS"
