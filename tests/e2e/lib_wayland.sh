# Wayland for the end-to-end tests: weston drawing into a private X server, a private session bus
# with a notification server that records what it is sent; the program, started by lib.sh, then
# runs on Qt's wayland platform. Source after lib.sh; its clean-up kills what is started here.

E2E_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Xvfb and weston in it, without a tray: a session as GNOME starts it by default.
start_wayland_desktop() {
  start_xserver

  export XDG_RUNTIME_DIR="$E2E_DIR/runtime"
  mkdir -m 700 -p "$XDG_RUNTIME_DIR"
  cat >"$E2E_DIR/weston.ini" <<'INI'
[core]
idle-time=0
[shell]
panel-position=none
background-color=0xff203040
locking=false
animation=none
startup-animation=none
INI
  # The headless backend has no seat; the X11 one takes xdotool's pointer and keys.
  # The protocol scope logs what clients ask for, minimising included, which no picture shows.
  weston --config="$E2E_DIR/weston.ini" --logger-scopes=log,proto --backend=x11-backend.so --use-pixman \
    --width=1024 --height=768 --socket=wayland-e2e >"$E2E_DIR/weston.log" 2>&1 &
  E2E_PIDS+=($!)
  wait_for 300 test -S "$XDG_RUNTIME_DIR/wayland-e2e" || fail "weston did not start"
  wait_for 100 xdotool search --class '^Weston Compositor$' || fail "weston shows no output"
  WESTON_WINDOW=$(xdotool search --class '^Weston Compositor$' | head -n1)
  export WAYLAND_DISPLAY=wayland-e2e QT_QPA_PLATFORM=wayland
}

# Records every call in $NOTIFICATIONS, one JSON object a line.
start_notification_server() {
  NOTIFICATIONS="$E2E_DIR/notifications.jsonl"
  # The system's python, which holds the GObject bindings.
  /usr/bin/python3 "$E2E_HERE/notification_server.py" "$NOTIFICATIONS" 2>"$E2E_DIR/notifications.log" &
  E2E_PIDS+=($!)
  wait_for 100 grep -q '"ready"' "$NOTIFICATIONS" || { cat "$E2E_DIR/notifications.log" >&2; fail "the notification server did not start"; }
}

# Prints the recorded calls of one kind, e.g. notification_events notify.
notification_events() { grep "\"event\": \"$1\"" "$NOTIFICATIONS" || true; }
notification_count() { notification_events "$1" | grep -c . || true; }
notifications_are() { [ "$(notification_count "$1")" -eq "$2" ]; }

# The running copy's socket in its data folder, through which a later start hands over to it.
listening() { test -S "$APP_DIR/Running.socket"; }

# True once the program has asked the compositor to minimise a window.
asked_to_minimise() { grep -q 'xdg_toplevel@[0-9]*\.set_minimized' "$E2E_DIR/weston.log"; }

# Starts the program again and waits for it to hand over to the running copy and end.
second_start() {
  XDG_CONFIG_HOME="$E2E_DIR/config" timeout 20 "$APP_DIR/qx-vantle" >"$E2E_DIR/second.log" 2>&1
}

# The compositor's picture, as the user sees it.
wayland_shot() {
  /usr/bin/import -window "$WESTON_WINDOW" "$SHOTS/$1.png"
  echo "screenshot: $SHOTS/$1.png"
}

# Where the alert shows on the compositor's picture: its text box is the largest area of its
# grey (241 x 129 less the scroll bar). Prints "x y" of the box's top-left corner; fails (1) where
# less than most of the box is seen, and with 2 where no picture could be taken or read.
alert_box() {
  local file="$E2E_DIR/probe.png" areas="$E2E_DIR/probe.txt"
  /usr/bin/import -window "$WESTON_WINDOW" "$file" 2>/dev/null || return 2
  /usr/bin/convert "$file" -fill black +opaque 'rgb(128,128,128)' -fill white -opaque 'rgb(128,128,128)' \
    -define connected-components:verbose=true -connected-components 4 null: >"$areas" 2>/dev/null || return 2
  awk '$NF ~ /255,255,255|gray\(255\)/ && $4 > best { best = $4; split($2, g, /[x+]/); w = g[1]; h = g[2]; x = g[3]; y = g[4] }
       END { if (w >= 200 && h >= 100 && best >= 20000) print x, y; else exit 1 }' "$areas"
}
# Only a picture taken and read without the alert says it is hidden.
alert_hidden() {
  local status=0
  alert_box >/dev/null || status=$?
  [ "$status" -eq 1 ]
}

# Clicks at a point of the compositor's picture. Weston's X11 backend moves its pointer by the
# X pointer's steps, from wherever it took the pointer to be: a sweep over both far corners
# first pins it to the edges, so the last step lands where the X pointer is.
click_at() {
  eval "$(xdotool getwindowgeometry --shell "$WESTON_WINDOW")"
  xdotool mousemove "$X" "$Y" sleep 0.1 mousemove $((X + WIDTH - 1)) $((Y + HEIGHT - 1)) sleep 0.1 \
    mousemove $((X + $1)) $((Y + $2)) sleep 0.3 mousedown 1 sleep 0.1 mouseup 1
}

# Types keys into the compositor's window, which passes them to its active client.
wayland_key() {
  eval "$(xdotool getwindowgeometry --shell "$WESTON_WINDOW")"
  xdotool mousemove $((X + WIDTH - 2)) $((Y + HEIGHT - 2))
  xdotool key --window "$WESTON_WINDOW" "$@" 2>/dev/null
}

# How much of the compositor's picture is covered by windows: pixels other than the background.
covered_pixels() {
  local file="$E2E_DIR/cover.png"
  /usr/bin/import -window "$WESTON_WINDOW" "$file"
  /usr/bin/convert "$file" -fill black -opaque 'rgb(32,48,64)' -fill white +opaque black \
    -format '%[fx:int(mean*w*h)]' info:
}
a_window_shows() { [ "$(covered_pixels)" -ge 50000 ]; }
no_window_shows() { [ "$(covered_pixels)" -lt 2000 ]; }
