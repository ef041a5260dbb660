# Two running copies with two data folders and two configuration folders, as two machines, sync
# through one CalDAV server (Radicale on 127.0.0.1, started here) with the password in a real
# keyring on the test's bus. An item added on copy A by `qx-vantle add` goes up after A's change,
# comes down to copy B on "Sync now" from B's tray menu, and fires on time there, even with a
# sync of B's hanging on a server that no longer answers. The tooltip tells "Last synced", then
# why a sync failed once the server is gone; nothing is lost. A copy with sync off has no
# "Sync now" and opens no network connection.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/lib_desktops.sh"

command -v radicale >/dev/null || fail "radicale is not installed"
command -v gnome-keyring-daemon >/dev/null || fail "gnome-keyring is not installed"

speed=4
day=2030-06-12
start_seconds=$((9 * 3600 + 58 * 60))
due=$((10 * 3600 + 2 * 60))
message="Stand-up from A"
password="e2e-$(date +%N)-word"

die() {
  local log
  for log in "$E2E_DIR"/*.log; do echo "--- $log" >&2; tail -n 20 "$log" >&2; done
  fail "$@"
}

# The server: its users in a file, plain HTTP on this machine only.
port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
server="http://127.0.0.1:$port/"
printf 'alice:%s\n' "$password" >"$E2E_DIR/users"
radicale --config "" --server-hosts "127.0.0.1:$port" --auth-type htpasswd \
  --auth-htpasswd-filename "$E2E_DIR/users" --auth-htpasswd-encryption plain --rights-type owner_only \
  --storage-filesystem-folder "$E2E_DIR/storage" --web-type none --logging-level warning --no-ssl \
  >"$E2E_DIR/radicale.log" 2>&1 &
RADICALE_PID=$!
E2E_PIDS+=($RADICALE_PID)
# The test's own requests, as a phone's: the password from a file, never on a command line.
printf 'machine 127.0.0.1 login alice password %s\n' "$password" >"$E2E_DIR/netrc"
dav() { curl -s --netrc-file "$E2E_DIR/netrc" "$@"; }
wait_for 100 dav -f -o /dev/null -X PROPFIND -H "Depth: 0" "${server}alice/" || die "radicale did not start"
dav -f -o /dev/null -X MKCALENDAR "${server}alice/work/" --data-binary \
  '<?xml version="1.0"?><c:mkcalendar xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav"><d:set><d:prop><d:displayname>Work</d:displayname></d:prop></d:set></c:mkcalendar>' ||
  die "no calendar made"
server_events() {
  dav -X REPORT -H "Depth: 1" -H "Content-Type: application/xml" "${server}alice/work/" --data-binary \
    '<?xml version="1.0"?><c:calendar-query xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav"><d:prop><c:calendar-data/></d:prop><c:filter><c:comp-filter name="VCALENDAR"/></c:filter></c:calendar-query>'
}

# A keyring on the test's bus: unlocked with a non-empty password, in a home of its own.
start_session_bus
export HOME="$E2E_DIR/home"
mkdir -p "$HOME"
gnome-keyring-daemon --foreground --unlock --components=secrets <<<"keyring password" >"$E2E_DIR/keyring.log" 2>&1 &
E2E_PIDS+=($!)
# Asked whether the name has an owner, not pinged: a call to the name would have the bus start a
# keyring of its own (one without a login keyring), racing this one for the name.
keyring_on_bus() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner \
    string:org.freedesktop.secrets 2>/dev/null | grep -q true
}
wait_for 100 keyring_on_bus || die "the keyring did not start: $(cat "$E2E_DIR/keyring.log")"
start_dbus_tray_host
start_desktop

lib=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n1)
[ -n "$lib" ] || fail "libfaketime is missing (Debian package faketime)"
# One machine: a copy of the program with its sync module in its data folder, a configuration
# folder of its own.
copy() { XDG_CONFIG_HOME="$E2E_DIR/$1-config" "$E2E_DIR/$1/qx-vantle" "${@:2}"; }
setup_copy() {
  mkdir -p "$E2E_DIR/$1"
  cp "$E2E_PROGRAM" "$(dirname "$E2E_PROGRAM")/qx-vantle-sync.so" "$E2E_DIR/$1/"
}
# Starts copy $1 under the fake clock; its PID in ${1}_PID, its start in ms in ${1}_STARTED.
start_copy() {
  eval "${1}_STARTED=$(now_ms)"
  XDG_CONFIG_HOME="$E2E_DIR/$1-config" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    LD_PRELOAD="$lib" FAKETIME="@$day 09:58:00 x$speed" FAKETIME_DONT_FAKE_MONOTONIC=1 NO_FAKE_STAT=1 \
    "$E2E_DIR/$1/qx-vantle" >"$E2E_DIR/$1.log" 2>&1 &
  eval "${1}_PID=$!"
  E2E_PIDS+=($!)
}
# The tray item of the process $1.
item_of() {
  local item pid
  while read -r item; do
    pid=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
      org.freedesktop.DBus.GetConnectionUnixProcessID "string:${item%%/*}" 2>/dev/null | awk '/uint32/ {print $2}')
    [ "$pid" = "$1" ] && { echo "$item"; return 0; }
  done <"$SN_ITEMS"
  return 1
}
tooltip() { $SNWATCHER tooltip "$1"; }
tooltip_has() { tooltip "$1" | grep -qF -- "$2"; }
holds() { grep -rqF --exclude='qx-vantle*' -- "$message" "$E2E_DIR/$1"; }
# Whether the process $1 has loaded the network library or the keyring's.
loads_network() { grep -qE 'libQt6Network|libqt6keychain' "/proc/$1/maps"; }
# TCP sockets the process holds (its Unix sockets to X and D-Bus are left out).
tcp_sockets() {
  local inodes
  inodes=$(ls -l "/proc/$1/fd" 2>/dev/null | sed -n 's/.*socket:\[\([0-9]*\)\]/\1/p' | paste -sd'|') || true
  [ -n "$inodes" ] || return 0
  awk -v want="^($inodes)\$" 'FNR > 1 && $10 ~ want' /proc/net/tcp /proc/net/tcp6 2>/dev/null || true
}

# Sync off: no "Sync now", the bare tooltip, and no connection at all, also after a change.
setup_copy off
start_copy off
wait_for 100 item_of "$off_PID" || die "copy with sync off: no tray icon"
OFF=$(item_of "$off_PID")
[ "$($SNWATCHER labels "$OFF" | tr '\n' ' ')" = "Open New reminder... Settings... Exit " ] || die "menu with sync off: $($SNWATCHER labels "$OFF")"
[ "$(tooltip "$OFF")" = "QX Vantle 2.0" ] || die "tooltip with sync off: $(tooltip "$OFF")"
copy off add 10:30 "Local only" --date "$day" >>"$E2E_DIR/cli.log" 2>&1 || die "add failed"
for _ in 1 2 3 4 5 6; do
  [ -z "$(tcp_sockets "$off_PID")" ] || die "a copy with sync off connected: $(tcp_sockets "$off_PID")"
  sleep 0.5
done
! loads_network "$off_PID" || die "a copy with sync off loaded: $(grep -oE 'lib(Qt6Network|qt6keychain)[^ ]*' "/proc/$off_PID/maps" | sort -u)"
kill "$off_PID"
wait_for 50 bash -c "! kill -0 $off_PID" || die "the copy with sync off did not end"

# Both machines set up from the command line, the password on standard input.
for name in a b; do
  setup_copy $name
  printf '%s\n' "$password" | copy $name sync --server "$server" --user alice --calendar Work \
    >>"$E2E_DIR/cli.log" 2>&1 || die "setting up $name failed with status $?"
done
start_copy a
start_copy b
wait_for 100 item_of "$a_PID" || die "copy A: no tray icon"
wait_for 100 item_of "$b_PID" || die "copy B: no tray icon"
A=$(item_of "$a_PID")
B=$(item_of "$b_PID")
[ "$($SNWATCHER labels "$B" | tr '\n' ' ')" = "Open New reminder... Settings... Sync now Exit " ] || die "menu with sync on: $($SNWATCHER labels "$B")"
wait_seconds 20 tooltip_has "$A" "Last synced" || die "A's tooltip after its start: $(tooltip "$A")"
wait_seconds 20 tooltip_has "$B" "Last synced" || die "B's tooltip after its start: $(tooltip "$B")"

# Added on A behind its back: A sees the change and sends it up a moment later.
copy a add "$(printf '%02d:%02d' $((due / 3600)) $((due % 3600 / 60)))" "$message" --date "$day" \
  >>"$E2E_DIR/cli.log" 2>&1 || die "add failed"
server_has() { server_events | grep -qF -- "$message"; }
wait_seconds 25 server_has ||
  die "the item added on A did not reach the server"
$SNWATCHER click "$B" "Sync now" || die "B's Sync now failed"
wait_seconds 20 holds b || die "the item did not reach B: $(tooltip "$B")"
wait_seconds 10 tooltip_has "$B" "Last synced" || die "B's tooltip: $(tooltip "$B")"
echo "B's tooltip: $(tooltip "$B" | tr '\n' '|')"
# The settings dialog shows the account and the status; the password field stays empty.
$SNWATCHER click "$B" "Settings..." || die "B's Settings... failed"
wait_for 50 visible_window "Settings - QX Vantle 2.0" || die "B's Settings... showed no dialog"
sleep 0.5
shot sync-settings
dialog_tells() { ui_texts "Settings - QX Vantle 2.0" >"$E2E_DIR/dialog.txt" && grep -q "^Last synced" "$E2E_DIR/dialog.txt"; }
wait_for 50 dialog_tells || die "the dialog shows: $(cat "$E2E_DIR/dialog.txt")"
! grep -qF -- "$password" "$E2E_DIR/dialog.txt" || die "the dialog shows the password"
focus_window "$(visible_window "Settings - QX Vantle 2.0")"
xdotool key Escape
wait_for 50 no_visible_window "Settings - QX Vantle 2.0" || die "Esc did not close the settings dialog"

# The server stops answering a little before the item's time: B's sync hangs (it gives up after
# 30 s), and the alert comes on time all the same.
due_ms=$((b_STARTED + (due - start_seconds) * 1000 / speed))
[ "$(now_ms)" -lt $((due_ms - 10000)) ] || die "too slow: B's clock is too near the item's time already"
while [ "$(now_ms)" -lt $((due_ms - 10000)) ]; do sleep 0.2; done
kill -STOP "$RADICALE_PID"
$SNWATCHER click "$B" "Sync now" || die "B's Sync now failed"
wait_seconds 5 tooltip_has "$B" "Syncing..." || die "B's tooltip during the sync: $(tooltip "$B")"
b_alert() { xdotool search --onlyvisible --pid "$b_PID" --name "^QX Vantle 2.0\$" 2>/dev/null | grep -q .; }
until b_alert; do
  [ "$(now_ms)" -lt $((due_ms + 6000)) ] || { shot sync-no-alert; die "no alert on B within 6 s of its time"; }
  [ "$(now_ms)" -gt $((due_ms - 1000)) ] || tooltip_has "$B" "Syncing..." ||
    die "B's sync ended before the item's time: $(tooltip "$B")"
  sleep 0.2
done
after=$(($(now_ms) - due_ms))
shot sync-alert
[ "$after" -ge -300 ] || die "B's alert came $((-after)) ms early"
echo "B's alert ${after} ms after its time, during a sync"

# The server gone: the sync fails, the tooltip tells why, nothing is lost on either machine.
kill -9 "$RADICALE_PID"
wait_seconds 40 tooltip_has "$B" "Not synced" || die "B's tooltip after the server went: $(tooltip "$B")"
echo "B's tooltip: $(tooltip "$B" | tr '\n' '|')"
holds a || die "A lost the item"
holds b || die "B lost the item"
kill -0 "$a_PID" && kill -0 "$b_PID" || die "a copy ended"

# The password in no file of the data or configuration folders.
! grep -rqF -- "$password" "$E2E_DIR/a" "$E2E_DIR/b" "$E2E_DIR/a-config" "$E2E_DIR/b-config" ||
  die "the password is in a file: $(grep -rlF -- "$password" "$E2E_DIR/a" "$E2E_DIR/b" "$E2E_DIR"/*-config)"
echo "PASS"
