# The main window opened and put away many times in a row, as a user does all day: opened from
# the icon, hidden by Esc, opened again, put away by Minimise, opened by the icon's menu. Each
# opening maps and shows the window. Then File > Exit ends the program with its icon already gone.
# Run on the classic tray without a window manager, on the classic tray with one (openbox), and
# on a D-Bus tray host, each on a desktop of its own.
if [ $# -eq 1 ]; then
  for desktop in classic openbox dbus; do
    bash "$0" "$1" "$desktop" || exit 1
  done
  echo "PASS"
  exit 0
fi

source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_desktops.sh"
DESKTOP=$2
ROUNDS=${E2E_REOPEN_ROUNDS:-20}

case "$DESKTOP" in
  classic) start_desktop_without_wm ;;
  openbox) start_desktop ;;
  dbus) start_session_bus; start_dbus_tray_host; start_desktop ;;
  *) fail "unknown desktop $DESKTOP" ;;
esac
start_program

# A menu of the program (the icon's on the classic tray, or File): a visible window of the
# program wider than the icon, not the main window; settled once its place has stopped moving.
popup_menu() {
  local w
  for w in $(xdotool search --onlyvisible --classname qx-vantle 2>/dev/null); do
    [ "$(xdotool getwindowname "$w")" = "QX Vantle 2.0" ] && continue
    eval "$(xdotool getwindowgeometry --shell "$w")"
    if [ "$WIDTH" -gt 48 ]; then echo "$w"; return 0; fi
  done
  return 1
}
menu_settled() {
  local menu first
  menu=$(popup_menu) || return 1
  first=$(xdotool getwindowgeometry "$menu") || return 1
  sleep 0.1
  [ "$first" = "$(xdotool getwindowgeometry "$menu" 2>/dev/null)" ] && echo "$menu"
}

if [ "$DESKTOP" = dbus ]; then
  wait_for 100 sn_item || fail "the icon did not register with the D-Bus tray host"
  ITEM=$(sn_item)
  open_by_icon() { $SNWATCHER activate "$ITEM" || fail "Activate failed"; }
  open_by_menu() { $SNWATCHER click "$ITEM" Open || fail "the menu's Open could not be clicked"; }
else
  wait_for 300 tray_icon_settled || fail "the tray icon was not taken into the tray"
  ICON=$(tray_icon)
  # The tray's panel stays put: the icon is where it settled.
  open_by_icon() { xdotool mousemove --window "$ICON" 11 11 click --repeat 2 --delay 100 1; }
  open_by_menu() {
    local menu try
    # Qt takes a tenth of a second to count the window put away as left; a menu opened before
    # that closes at once, and the user clicks again.
    for try in 1 2 3; do
      xdotool mousemove --window "$ICON" 11 11 click 3
      wait_for 10 menu_settled && break
    done
    menu=$(menu_settled) || { shot "reopen-menu-$DESKTOP-$round"; fail "round $round: a right click on the icon showed no menu"; }
    eval "$(xdotool getwindowgeometry --shell "$menu")"
    # Open, the first of its three entries.
    xdotool mousemove --window "$menu" $((WIDTH / 2)) $((HEIGHT / 6)) click 1
  }
fi

# Mapped, in the normal state where a window manager keeps one (not minimised), and where it
# was shown the first time: a window manager may draw it elsewhere for a moment while it restores
# it, and a click then would miss.
window_place() { xwininfo -id "$1" 2>/dev/null | grep -E 'Absolute|Width|Height'; }
window_up() {
  xwininfo -id "$1" 2>/dev/null | grep -q IsViewable || return 1
  [ "$DESKTOP" = classic ] || window_shown "$1" || return 1
  [ "$(window_place "$1")" = "$PLACE" ]
}
# Fails with the window's state as X and the window manager see it.
expect_up() {
  wait_for 50 window_up "$MAIN" && return 0
  shot "reopen-$DESKTOP-$round"
  fail "round $round: $1 did not show the window where it was ($(xwininfo -id "$MAIN" | grep -E "Map State|Absolute" | tr -s " " | tr "\n" " "); $(xprop -id "$MAIN" WM_STATE | tr "\n" " "))"
}
expect_away() {
  wait_for 50 window_hidden "$MAIN" && return 0
  shot "reopen-$DESKTOP-$round"
  fail "round $round: $1 did not put the window away $(xdotool getwindowgeometry $MAIN; xdotool getmouselocation; xdotool getwindowfocus)"
}

round=0
open_by_icon
wait_for 50 main_window_id || fail "the first opening showed no window"
MAIN=$(main_window_id)
# Its place once it has stopped moving.
place_settled() {
  PLACE=$(window_place "$MAIN") && xwininfo -id "$MAIN" | grep -q IsViewable || return 1
  sleep 0.2
  [ "$(window_place "$MAIN")" = "$PLACE" ]
}
wait_for 50 place_settled || fail "the window did not settle"
for ((round = 1; round <= ROUNDS; round++)); do
  open_by_icon
  expect_up "the icon"
  focus_window "$MAIN"
  xdotool key Escape
  expect_away "Esc"
  open_by_icon
  expect_up "the icon after Esc"
  # Minimise, clicked with the mouse as a user does.
  click_in_client "$MAIN" $((392 + 28)) $((160 + 12))
  expect_away "Minimise"
  open_by_menu
  expect_up "the menu's Open after Minimise"
done
program_running || fail "the program ended"

# Esc held down puts the window away once. The key's repeats, which go on while it is held
# (or when its release is lost, as with `xdotool key --window` once the window has gone), must
# not put it away again each time it is opened.
round=held
open_by_icon
expect_up "the icon"
focus_window "$MAIN"
xdotool keydown Escape
expect_away "a held Esc"
# The X server repeats a held key after 660 ms.
sleep 1
open_by_icon
expect_up "the icon with Esc held"
sleep 1.5
window_up "$MAIN" || { xdotool keyup Escape; shot "reopen-$DESKTOP-held"; fail "the held Esc's repeats put the window away again"; }
xdotool keyup Escape

# File > Exit: by the time the program has ended its icon has gone from the tray.
focus_window "$MAIN"
xdotool key alt+f
wait_for 50 menu_settled || fail "Alt+F showed no File menu"
xdotool key x
wait_for 50 program_ended || fail "File > Exit did not end the program"
if [ "$DESKTOP" = dbus ]; then
  owner=${ITEM%%/*}
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$owner" | grep -q "boolean false" ||
    fail "the icon was still registered when the program had ended"
else
  no_tray_icon || fail "the tray icon was still there when the program had ended"
fi
status=0; wait "$PROGRAM_PID" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "PASS ($DESKTOP, $ROUNDS rounds)"
