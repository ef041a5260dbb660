# Item files placed beside the program show as rows of today's list, in time order, with the
# icons of their kinds, when the main window opens.
source "$(dirname "$0")/lib.sh"

files="$E2E_DIR/files"
mkdir -p "$files"
crlf() { printf '"%s","%s"\r\n' "$1" "$2"; }
{ crlf "10:00" "Dentist (today only)"; } >"$files/$(date +%Y%m%d).pdt"
{ crlf "08:15" "Weekly team call"; } >"$files/$(date +%A)s.pdt"
{ crlf "12:30" "Monthly report, page 2"; } >"$files/Day_$(date +%-d).pdt"
{ crlf "9:05" "Yearly check-up"; crlf "23:59" "Last thing today"; } >"$files/Yly_$(date +%m%d).pdt"
E2E_FILES="$files"

start_desktop
start_program
wait_for 300 tray_icon || fail "the tray icon did not appear"
open_main_window
shot day-list
program_running || fail "the program ended"
echo "PASS"
