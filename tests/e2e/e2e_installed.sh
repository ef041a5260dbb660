# The installed program: items go to $XDG_DATA_HOME/qx-vantle (made private to the user), nothing
# lands beside the executable, and --data-dir puts them in the folder it names and reads them back.
source "$(dirname "$0")/lib.sh"

build=$(cd "$(dirname "$E2E_PROGRAM")/.." && pwd)
[ -f "$build/CMakeCache.txt" ] || fail "no build folder above $E2E_PROGRAM"
prefix=$E2E_DIR/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install"
installed=$prefix/bin/qx-vantle
data_home=$E2E_DIR/home/.local/share

# Starts the installed program with the given arguments.
start_installed() {
  XDG_DATA_HOME=$data_home XDG_CONFIG_HOME=$E2E_DIR/config "$installed" "$@" >"$E2E_DIR/program.log" 2>&1 &
  PROGRAM_PID=$!
  E2E_PIDS+=($PROGRAM_PID)
}

# By keyboard: Add, a time, a message, the option as it stands, OK.
add_item() {
  xdotool key alt+a
  wait_for 50 visible_window "New Item" || fail "Alt+A did not open the new item dialog"
  focus_window "$(visible_window "New Item")"
  sleep 0.2
  xdotool type --delay 40 "9.30"
  xdotool key Return
  sleep 0.2
  xdotool type --delay 20 "$1"
  xdotool key Return
  sleep 0.2
  xdotool key Return
  sleep 0.2
  xdotool key Return
  sleep 0.2
  xdotool key Return
  wait_for 50 no_visible_window "New Item" || fail "the fifth Enter did not press OK"
}

items_in() { grep -rl --include='*.pdt' -F "$2" "$1" 2>/dev/null | grep .; }

start_desktop
start_installed
wait_for 300 tray_icon || fail "the installed program's tray icon did not appear"
open_main_window
add_item "Dentist, bring the card"
wait_for 30 items_in "$data_home/qx-vantle" "Dentist, bring the card" ||
  fail "no item file in the data home: $(ls -lR "$E2E_DIR/home" 2>&1)"
shot installed-additem
[ "$(stat -c %a "$data_home/qx-vantle")" = 700 ] || fail "the data folder's mode: $(stat -c %a "$data_home/qx-vantle")"
[ "$(ls -A "$prefix/bin")" = qx-vantle ] || fail "beside the executable: $(ls -A "$prefix/bin")"
find "$prefix" -name '*.pdt' | grep . && fail "item files in the installed tree"

# File > Exit, then the same program on a folder of the user's choice, with one item in it for
# today: the list shows it, and Delete empties its file there.
xdotool key alt+f
sleep 0.3
xdotool key x
wait_for 50 program_ended || fail "File > Exit did not end the program"
chosen="$E2E_DIR/my items"
mkdir -p "$chosen"
today_file="$chosen/$(date +%Y%m%d).pdt"
printf '"23:59","Chosen folder, read back"\r\n' >"$today_file"
start_installed --data-dir "$chosen"
wait_for 300 tray_icon || fail "the tray icon did not appear with --data-dir"
open_main_window
xdotool mousemove --window "$MAIN_WINDOW" 200 62 click 1
sleep 0.3
shot installed-datadir
xdotool key alt+d
wait_for 30 test ! -s "$today_file" || fail "Delete did not find the item read from --data-dir: $(cat "$today_file")"
add_item "Kept where asked"
wait_for 30 items_in "$chosen" "Kept where asked" || fail "no item file in the chosen folder: $(ls -l "$chosen")"
items_in "$data_home" "Kept where asked" && fail "the item went to the data home too"

# A folder that cannot be made: a clear message, a non-zero status, no icon.
status=0
XDG_DATA_HOME=$data_home "$installed" --data-dir "$today_file/sub" 2>"$E2E_DIR/err" || status=$?
[ "$status" -ne 0 ] && grep -q "cannot be created" "$E2E_DIR/err" || fail "status $status: $(cat "$E2E_DIR/err")"
echo "PASS"
