# The main window's calendar under a real mouse and keyboard: a click on a day and then the day
# grid's keys reach the dates they should, shown in the date label and the day list. The
# calendar comes up with its stored settings: one-letter day names and no month buttons.
source "$(dirname "$0")/lib.sh"

today=2030-06-12
E2E_FAKETIME="$today 12:00:00"
# Weeks start on Monday in the test's locale; the grid's row 0 holds the 1st of the month.
first=$(date -d "$today" +%Y-%m-01)
lead=$(($(date -d "$first" +%u) - 1))
# Row 2 always holds days of the shown month; take a column whose day is not today.
row=2
column=3
clicked=$(date -d "$first +$((row * 7 + column - lead)) days" +%Y%m%d)
if [ "$clicked" = "$(date -d "$today" +%Y%m%d)" ]; then
  column=4
  clicked=$(date -d "$first +$((row * 7 + column - lead)) days" +%Y%m%d)
fi
# Ctrl+Home goes to 1 January of the year, Down a week on, Shift+Right a month on.
keyed=$(date -d "$today" +%Y)0208

files="$E2E_DIR/files"
mkdir -p "$files"
printf '"%s","%s"\r\n' "09:00" "Clicked day item" >"$files/$clicked.pdt"
printf '"%s","%s"\r\n' "10:30" "Keyed day item, a longer message" >"$files/$keyed.pdt"
E2E_FILES="$files"

start_desktop
start_program
wait_for 300 tray_icon || fail "the tray icon did not appear"
open_main_window

# The client area's corner on the screen, and the calendar's frame inside it: the first row and
# column of the window's left part drawn in a long black line.
eval "$(xwininfo -id "$MAIN_WINDOW" | awk -F: '/Absolute upper-left X/ {print "WIN_X=" $2+0} /Absolute upper-left Y/ {print "WIN_Y=" $2+0}')"
shot calendar-start
black_rows() {
  convert "$SHOTS/$1.png" -crop "160x120+$WIN_X+$WIN_Y" +repage -alpha off -fill white +opaque "#000000" \
    -negate -colorspace gray -scale '1x120!' -depth 8 txt:- | awk -F'[,: ()]+' 'NR > 1 && $4 > 150 {print $2}'
}
mapfile -t lines < <(black_rows calendar-start)
[ "${#lines[@]}" -ge 3 ] || fail "no calendar frame found (black lines at: ${lines[*]:-none})"
CAL_TOP=$((WIN_Y + lines[0]))
GRID_TOP=$((WIN_Y + lines[2] + 1))
CAL_LEFT=$(convert "$SHOTS/calendar-start.png" -crop "40x100+$WIN_X+$CAL_TOP" +repage -alpha off \
  -fill white +opaque "#000000" -negate -colorspace gray -scale '40x1!' -depth 8 txt:- |
  awk -F'[,: ()]+' 'NR > 1 && $4 > 150 {print $1; exit}')
[ -n "$CAL_LEFT" ] || fail "no left edge of the calendar found"
CAL_LEFT=$((WIN_X + CAL_LEFT))
# The calendar is 145 x 177 pixels: cells of (145 - 2) / 7 by (height below the header) / 6.
CELL_W=20
CELL_H=$(((CAL_TOP + 177 - GRID_TOP) / 6))

# Parts of the window that must change: the date label and the day list (client coordinates
# 160,0 and 160,16 plus 225 x 201, below a menu bar that ends where the calendar's margin starts).
CLIENT_Y=$((CAL_TOP - 16))
region() { convert "$SHOTS/$1.png" -crop "$2" +repage "$E2E_DIR/$1-$3.png"; }
changed() {
  local label=$1 before=$2 after=$3 differing
  region "$before" "$4" "$label"
  region "$after" "$4" "$label"
  differing=$(compare -metric AE "$E2E_DIR/$before-$label.png" "$E2E_DIR/$after-$label.png" null: 2>&1 || true)
  [ "${differing%% *}" != "0" ] || fail "the $label did not change between $before and $after"
}
LIST="225x201+$((WIN_X + 160))+$((CLIENT_Y + 16))"
# The date label and the list's rows.
long_date() { LC_ALL=C date -d "$1" "+%A, %d %b %Y"; }
shows_day() {
  wait_for 50 window_shows "QX Vantle 2.0" "$(long_date "$1")" ||
    fail "after the $3 the date label is not $(long_date "$1"); the window shows:"$'\n'"$E2E_SEEN"
  wait_for_output 50 "$2" ui_rows "QX Vantle 2.0" || fail "after the $3 the list holds: $E2E_SEEN"
}

# A click on a day of the shown month.
xdotool mousemove $((CAL_LEFT + 1 + column * CELL_W + CELL_W / 2)) $((GRID_TOP + row * CELL_H + CELL_H / 2)) click 1
shows_day "$clicked" "09:00 | Clicked day item" click
shot calendar-click
changed "day list" calendar-start calendar-click "$LIST"

# Keys on the day grid: 1 January, 8 January, 8 February.
xdotool key --delay 100 ctrl+Home Down shift+Right
shows_day "$keyed" "10:30 | Keyed day item, a longer message" keys
shot calendar-input
changed "day list" calendar-click calendar-input "$LIST"

[ "$(xdotool getwindowname "$MAIN_WINDOW")" = "QX Vantle 2.0" ] || fail "the window's title changed"
visible_window "QX Vantle 2.0" >/dev/null || fail "the main window went away"
program_running || fail "the program ended"
echo "PASS"
