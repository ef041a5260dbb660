# `qx-vantle sync` between two data folders as two machines, through a real CalDAV server
# (Radicale on a free port of 127.0.0.1) with the password in a real keyring on a private bus:
# set-up, adds, edits and deletes both ways, a change on both sides, an event from another
# client, and the refusals: several calendars and none named, a wrong password, plain http to
# another machine, a certificate of an unknown authority, no keyring, a sync already running.
# The password must end up in no file.
source "$(dirname "$0")/lib.sh"

PASSWORD='e2e-s3cret horse'
day=2030-06-12
export HOME="$E2E_DIR/home" XDG_RUNTIME_DIR="$E2E_DIR/runtime" XDG_DATA_HOME="$E2E_DIR/home/.local/share"
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION SSL_CERT_FILE
mkdir -p "$HOME" "$XDG_DATA_HOME" "$E2E_DIR/A" "$E2E_DIR/B" "$E2E_DIR/config-A" "$E2E_DIR/config-B" "$E2E_DIR/config-C"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

# A bus that starts no service on request: a standard one would start a keyring by itself.
cat >"$E2E_DIR/bus.conf" <<'CONF'
<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/>
<allow own="*"/></policy></busconfig>
CONF
dbus-daemon --config-file="$E2E_DIR/bus.conf" --nofork --print-address=4 4>"$E2E_DIR/bus" >/dev/null 2>&1 &
E2E_PIDS+=($!)
wait_for 100 test -s "$E2E_DIR/bus" || fail "no session bus"
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$E2E_DIR/bus")
secrets_on_bus() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.freedesktop.secrets 2>/dev/null | grep -q true
}
# An unlocked login keyring, made by a non-empty password on standard input.
echo "login keyring" | gnome-keyring-daemon --foreground --unlock --components=secrets >"$E2E_DIR/keyring.log" 2>&1 &
KEYRING_PID=$!
E2E_PIDS+=($KEYRING_PID)
wait_for 100 secrets_on_bus || fail "the keyring did not start: $(cat "$E2E_DIR/keyring.log")"

# Radicale, over http on this machine, and a second one over https with a test authority.
free_port() { /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
printf 'alice:%s\n' "$PASSWORD" >"$E2E_DIR/users"
start_radicale() { # port storage [tls options...]
  local port=$1 storage=$2
  shift 2
  radicale --config "" --server-hosts "127.0.0.1:$port" --auth-type htpasswd \
    --auth-htpasswd-filename "$E2E_DIR/users" --auth-htpasswd-encryption plain --rights-type owner_only \
    --storage-filesystem-folder "$storage" --web-type none --logging-level warning "$@" \
    >>"$E2E_DIR/radicale.log" 2>&1 &
  E2E_PIDS+=($!)
  wait_for 100 bash -c "exec 3<>/dev/tcp/127.0.0.1/$port" 2>/dev/null || fail "radicale did not start: $(cat "$E2E_DIR/radicale.log")"
}
PORT=$(free_port)
start_radicale "$PORT" "$E2E_DIR/storage" --no-ssl
SERVER="http://127.0.0.1:$PORT"
dav() { curl -s -o /dev/null -w '%{http_code}' -u "alice:$PASSWORD" "$@"; }
mkcalendar() {
  dav -X MKCALENDAR "$SERVER/alice/$1/" --data "<?xml version=\"1.0\"?><c:mkcalendar xmlns:d=\"DAV:\"
    xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:set><d:prop><d:displayname>$2</d:displayname>
    <c:supported-calendar-component-set><c:comp name=\"VEVENT\"/></c:supported-calendar-component-set>
    </d:prop></d:set></c:mkcalendar>" | grep -qx 201 || fail "no calendar $1"
}
mkcalendar work Work
mkcalendar home Home

# The program's subcommands on machine A or B: their data folder and their settings.
run() { # machine args... (standard input passes through)
  local machine=$1
  shift
  set +e
  XDG_CONFIG_HOME="$E2E_DIR/config-$machine" "$E2E_PROGRAM" --data-dir "$E2E_DIR/$machine" "$@" \
    >"$E2E_DIR/out" 2>"$E2E_DIR/err"
  STATUS=$?
  set -e
  OUT=$(cat "$E2E_DIR/out")
  ERR=$(cat "$E2E_DIR/err")
}
ok() { run "$@" </dev/null; [ "$STATUS" = 0 ] || fail "qx-vantle $* (on $1): status $STATUS: $ERR"; }
sync_on() { ok "$1" sync; echo "$1: $OUT"; }
lists() { ok "$1" list "$day"; grep -qF -- "$2" <<<"$OUT"; }
shows() { lists "$1" "$2" || fail "$1 does not list '$2': $OUT"; }
lacks() { ! lists "$1" "$2" || fail "$1 still lists '$2': $OUT"; }

# Set-up: two calendars and none named is a question back, with both listed; nothing kept.
run A sync --server "$SERVER/" --user alice <<<"$PASSWORD"
[ "$STATUS" = 2 ] || fail "several calendars, none named: status $STATUS: $ERR"
grep -qF "Work (work)" <<<"$ERR" && grep -qF "Home (home)" <<<"$ERR" || fail "the calendars are not listed: $ERR"
[ ! -e "$E2E_DIR/config-A/qx-vantle/settings.ini" ] || fail "an account was kept without a calendar"

# A wrong password: told, nothing kept.
run A sync --server "$SERVER/" --user alice --calendar Work <<<"not the password"
[ "$STATUS" = 1 ] && grep -qi "password" <<<"$ERR" || fail "wrong password: status $STATUS: $ERR"
[ ! -e "$E2E_DIR/config-A/qx-vantle/settings.ini" ] || fail "an account was kept with a wrong password"

run A sync --server "$SERVER/" --user alice --calendar Work <<<"$PASSWORD"
[ "$STATUS" = 0 ] || fail "set-up on A: status $STATUS: $ERR"
echo "A: $OUT"
grep -qF 'Syncing with the calendar "Work"' <<<"$OUT" || fail "set-up not told: $OUT"
run B sync --server "$SERVER/" --user alice --calendar home <<<"$PASSWORD"
[ "$STATUS" = 0 ] || fail "set-up on B: status $STATUS: $ERR"
grep -qF 'calendar "Home"' <<<"$OUT" || fail "the calendar by its path's name was not chosen: $OUT"
run B sync --server "$SERVER/" --user alice --calendar work <<<"$PASSWORD"
[ "$STATUS" = 0 ] || fail "set-up on B: status $STATUS: $ERR"

# Added on A, on B after both synced; then edited (remove + add) and deleted, both ways.
ok A add 09:30 "Dentist" --date "$day"
sync_on A
grep -qF "Synced: 1 up" <<<"$OUT" || fail "A did not upload: $OUT"
sync_on B
shows B "Dentist"
ok B remove 09:30 "Dentist" --date "$day"
ok B add 10:00 "Dentist, later" --date "$day"
sync_on B
sync_on A
shows A "Dentist, later"
lacks A "09:30"
ok A remove 10:00 "Dentist, later" --date "$day"
sync_on A
sync_on B
lacks B "Dentist"

# A change on both sides keeps both.
ok A add 12:00 "Lunch" --date "$day"
sync_on A
sync_on B
ok A remove 12:00 "Lunch" --date "$day"
ok A add 12:00 "Lunch with Ann" --date "$day"
ok B remove 12:00 "Lunch" --date "$day"
ok B add 12:30 "Lunch at the canteen" --date "$day"
sync_on A
sync_on B
sync_on A
for machine in A B; do
  shows $machine "Lunch with Ann"
  shows $machine "Lunch at the canteen"
done

# The password changed on the server: told, nothing changed on either side, and the next sync
# after the keyring has the new one goes through.
ok A add 18:00 "Gym" --date "$day"
printf 'alice:%s\n' "changed $PASSWORD" >"$E2E_DIR/users"
snapshot() { (cd "$E2E_DIR/A" && find . -type f ! -name Sync.lock -exec md5sum {} + | sort); }
before=$(snapshot)
run A sync </dev/null
[ "$STATUS" = 1 ] && grep -qi "password" <<<"$ERR" || fail "a changed password: status $STATUS: $ERR"
echo "wrong password: $ERR"
[ "$(snapshot)" = "$before" ] || fail "a refused sync changed the data folder"
printf 'alice:%s\n' "$PASSWORD" >"$E2E_DIR/users"
sync_on B
lacks B "Gym"
sync_on A
grep -qF "Synced: 1 up" <<<"$OUT" || fail "the change made meanwhile did not go up: $OUT"

# An event put on the server by another client, as a phone would, becomes an item.
dav -X PUT "$SERVER/alice/work/phone-1.ics" -H 'Content-Type: text/calendar; charset=utf-8' -H 'If-None-Match: *' \
  --data-binary $'BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//phone//EN\r\nBEGIN:VEVENT\r\nUID:phone-1@example.org\r\nDTSTAMP:20300101T000000Z\r\nDTSTART:20300612T161500\r\nSUMMARY:Call from the phone\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n' |
  grep -qx 201 || fail "the other client could not put its event"
sync_on B
shows B "16:15"
shows B "Call from the phone"

# An event that repeats every other week comes down as a repeating item.
dav -X PUT "$SERVER/alice/work/phone-2.ics" -H 'Content-Type: text/calendar; charset=utf-8' -H 'If-None-Match: *' \
  --data-binary $'BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//phone//EN\r\nBEGIN:VEVENT\r\nUID:phone-2@example.org\r\nDTSTAMP:20300101T000000Z\r\nDTSTART:20300612T080000\r\nRRULE:FREQ=WEEKLY;INTERVAL=2\r\nSUMMARY:Fortnightly review\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n' |
  grep -qx 201 || fail "the other client could not put its event"
sync_on B
shows B "Fortnightly review"

# An event no item holds (every hour) is listed, and stays on the server untouched.
dav -X PUT "$SERVER/alice/work/phone-3.ics" -H 'Content-Type: text/calendar; charset=utf-8' -H 'If-None-Match: *' \
  --data-binary $'BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//phone//EN\r\nBEGIN:VEVENT\r\nUID:phone-3@example.org\r\nDTSTAMP:20300101T000000Z\r\nDTSTART:20300612T080000\r\nRRULE:FREQ=HOURLY\r\nSUMMARY:Hourly reading\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n' |
  grep -qx 201 || fail "the other client could not put its event"
etag() { curl -s -I -u "alice:$PASSWORD" "$SERVER/alice/work/phone-3.ics" | tr -d '\r' | grep -i '^etag:'; }
before=$(etag)
for machine in A B A B; do
  sync_on $machine
  [ "$(grep -c "Left on the server: Hourly reading" <<<"$OUT")" = 1 ] || fail "the event not listed once: $OUT"
done
lacks A "Hourly reading"
shows A "Fortnightly review"
[ "$(etag)" = "$before" ] || fail "the event the items cannot hold was changed on the server"

# A sync already running on the data folder (a running copy holds its lock): told, no second one.
flock "$E2E_DIR/A/Sync.lock" -c "XDG_CONFIG_HOME='$E2E_DIR/config-A' '$E2E_PROGRAM' --data-dir '$E2E_DIR/A' sync \
  >'$E2E_DIR/out' 2>'$E2E_DIR/err' </dev/null; echo \$? >'$E2E_DIR/status'"
[ "$(cat "$E2E_DIR/status")" = 1 ] && grep -qF "Another sync of this data folder is running" "$E2E_DIR/err" ||
  fail "a sync beside a running one: status $(cat "$E2E_DIR/status"): $(cat "$E2E_DIR/err")"

# The calendar emptied behind A's back, and a listing of it all (a server restored from an old
# backup knows no token of A's): A deletes nothing until it is confirmed.
for path in $(curl -s -u "alice:$PASSWORD" -X PROPFIND -H "Depth: 1" "$SERVER/alice/work/" | grep -o '/alice/work/[^<]*\.ics'); do
  dav -X DELETE "$SERVER$path" | grep -qx 20[04] || fail "$path could not be deleted"
done
sed -i 's/"syncToken": "[^"]*"/"syncToken": "forgotten"/' "$E2E_DIR/A/Sync.json"
run A sync </dev/null
[ "$STATUS" = 1 ] && grep -qF -- "nothing was deleted" <<<"$ERR" && grep -qF -- "sync --accept-deletions" <<<"$ERR" ||
  fail "an emptied calendar: status $STATUS: $ERR"
echo "emptied: $ERR"
shows A "Lunch with Ann"
ok A sync --accept-deletions
grep -qF " deleted here" <<<"$OUT" || fail "no deletions told: $OUT"
lacks A "Lunch with Ann"

# Plain http to another machine: refused before any password is read.
run C sync --server "http://calendar.example.org/" --user alice <<<"$PASSWORD"
[ "$STATUS" = 1 ] && grep -qF "would send the password unencrypted" <<<"$ERR" || fail "plain http elsewhere: status $STATUS: $ERR"
# A password written in the address: refused, repeated nowhere, kept nowhere.
run C sync --server "http://alice:in-the-address@127.0.0.1:$PORT/" --user alice <<<"$PASSWORD"
[ "$STATUS" = 1 ] && grep -qF -- "(--user)" <<<"$ERR" && ! grep -qF "in-the-address" <<<"$ERR$OUT" ||
  fail "a password in the address: status $STATUS: $ERR"
! grep -rqF "in-the-address" "$E2E_DIR/config-C" "$E2E_DIR/C" 2>/dev/null || fail "the address's password was kept"

# https with a certificate of an unknown authority: refused; with that authority in the trust
# store given by SSL_CERT_FILE: works.
(cd "$E2E_DIR" &&
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout ca.key -out ca.pem -days 2 \
    -subj "/CN=Vantle E2E CA" -addext basicConstraints=critical,CA:TRUE &&
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout server.key -out server.csr -subj /CN=127.0.0.1 &&
  echo "subjectAltName=IP:127.0.0.1" >server.ext &&
  openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 -extfile server.ext) \
  >"$E2E_DIR/openssl.log" 2>&1 || fail "no test certificates: $(cat "$E2E_DIR/openssl.log")"
TLS_PORT=$(free_port)
start_radicale "$TLS_PORT" "$E2E_DIR/storage" --server-ssl True --server-certificate "$E2E_DIR/server.pem" \
  --server-key "$E2E_DIR/server.key"
run C sync --server "https://127.0.0.1:$TLS_PORT/" --user alice --calendar Work <<<"$PASSWORD"
[ "$STATUS" = 1 ] && grep -qi "certificate" <<<"$ERR" || fail "unknown authority: status $STATUS: $ERR"
[ ! -e "$E2E_DIR/config-C/qx-vantle/settings.ini" ] || fail "an account was kept with an unverified server"
cat /etc/ssl/certs/ca-certificates.crt "$E2E_DIR/ca.pem" >"$E2E_DIR/bundle.pem" 2>/dev/null || cp "$E2E_DIR/ca.pem" "$E2E_DIR/bundle.pem"
# Typed at a terminal this time: asked for on it, and not echoed.
( wait_for 100 grep -qs "Password:" "$E2E_DIR/typescript" && echo "$PASSWORD" ) |
  SSL_CERT_FILE="$E2E_DIR/bundle.pem" XDG_CONFIG_HOME="$E2E_DIR/config-C" script -qfec \
    "'$E2E_PROGRAM' --data-dir '$E2E_DIR/C' sync --server https://127.0.0.1:$TLS_PORT/ --user alice --calendar Work" \
    "$E2E_DIR/typescript" >/dev/null 2>&1 || fail "https with the authority trusted: $(cat "$E2E_DIR/typescript")"
grep -qF "Synced:" "$E2E_DIR/typescript" || fail "no sync at a terminal: $(cat "$E2E_DIR/typescript")"
! grep -qF "$PASSWORD" "$E2E_DIR/typescript" || fail "the password was echoed"

# No keyring: told, and neither the account nor the password is kept anywhere.
kill "$KEYRING_PID"
wait_for 100 bash -c '! dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
  org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets | grep -q true' || fail "the keyring did not end"
rm -rf "$E2E_DIR/config-C" "$E2E_DIR/C"
mkdir -p "$E2E_DIR/config-C" "$E2E_DIR/C"
run C sync --server "$SERVER/" --user alice --calendar Work <<<"$PASSWORD"
[ "$STATUS" = 1 ] && grep -qi "keyring" <<<"$ERR" || fail "no keyring: status $STATUS: $ERR"
echo "no keyring: $ERR"
[ ! -e "$E2E_DIR/config-C/qx-vantle/settings.ini" ] || fail "an account was kept without its password"
run A sync </dev/null
[ "$STATUS" = 1 ] && grep -qi "keyring" <<<"$ERR" || fail "sync with no keyring: status $STATUS: $ERR"

# The password in no file of the data folders, the configurations or HOME.
found=$(grep -rlF -- "$PASSWORD" "$E2E_DIR/A" "$E2E_DIR/B" "$E2E_DIR/C" "$E2E_DIR"/config-* "$HOME" 2>/dev/null || true)
[ -z "$found" ] || fail "the password is in: $found"
echo "PASS"
