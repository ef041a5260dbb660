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
wait_for_output 50 "The main window" ui_topline "QX Vantle 2.0 Help" ||
  fail "the Help button's viewer begins at \"$E2E_SEEN\", not at the main window's topic"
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
wait_for_output 50 "QX Vantle 2.0 Help" ui_topline "QX Vantle 2.0 Help" ||
  fail "Help Content's viewer begins at \"$E2E_SEEN\", not at the contents"
shot help-contents
focus_window "$(visible_window "QX Vantle 2.0 Help")"
xdotool key Escape
wait_for 30 no_visible_window "QX Vantle 2.0 Help" || fail "Esc did not close the help viewer"

# The About box has no title: it is the shown window that names the developers.
about_open() { window_shows "*" "The QX Vantle developers"; }
about_closed() { E2E_SEEN=$(ui_texts "*") && ! grep -qxF "The QX Vantle developers" <<<"$E2E_SEEN"; }
focus_window "$MAIN_WINDOW"
xdotool key alt+h
sleep 0.3
xdotool key a
wait_for 50 about_open || fail "About... opened no About box"
shot about
xdotool key Escape
wait_for 50 about_closed || fail "Esc did not close the About box"
visible_window "QX Vantle 2.0" >/dev/null || fail "the main window went away with the About box"
program_running || fail "the program ended"
echo "PASS"
