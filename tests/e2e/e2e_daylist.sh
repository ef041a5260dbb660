# Item files placed beside the program show as rows of today's list, in time order, when the
# main window opens. Today is pinned to a Wednesday.
source "$(dirname "$0")/lib.sh"

files="$E2E_DIR/files"
mkdir -p "$files"
crlf() { printf '"%s","%s"\r\n' "$1" "$2"; }
{ crlf "10:00" "Dentist (today only)"; } >"$files/20300612.pdt"
{ crlf "08:15" "Weekly team call"; } >"$files/Wednesdays.pdt"
{ crlf "12:30" "Monthly report, page 2"; } >"$files/Day_12.pdt"
{ crlf "9:05" "Yearly check-up"; crlf "23:59" "Last thing today"; } >"$files/Yly_0612.pdt"
# Another day's items stay away.
{ crlf "11:00" "Tomorrow's item"; } >"$files/20300613.pdt"
{ crlf "11:00" "Thursday's item"; } >"$files/Thursdays.pdt"
E2E_FILES="$files"
E2E_FAKETIME="2030-06-12 12:00:00"

start_desktop
start_program
wait_for 300 tray_icon || fail "the tray icon did not appear"
open_main_window
expected=$(cat <<'ROWS'
08:15 | Weekly team call
9:05 | Yearly check-up
10:00 | Dentist (today only)
12:30 | Monthly report, page 2
23:59 | Last thing today
ROWS
)
wait_for_output 50 "$expected" ui_rows "QX Vantle 2.0" ||
  fail "today's list holds:"$'\n'"$E2E_SEEN"$'\n'"expected:"$'\n'"$expected"
shot day-list
program_running || fail "the program ended"
echo "PASS"
