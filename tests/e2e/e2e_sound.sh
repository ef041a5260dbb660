# The alert's sound: with a sound server (a private PulseAudio whose only output is a null sink)
# the reminder due at 10:00 is heard, as the recording of the sink's monitor shows; with the
# sound turned off in the settings, or the desktop's event sounds off, it is silent; with no
# sound server at all the alert still comes on time.
source "$(dirname "$0")/lib.sh"

for tool in pulseaudio parecord sox; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup --test)"
done
[ -f /usr/share/sounds/freedesktop/stereo/alarm-clock-elapsed.oga ] ||
  fail "the freedesktop sound theme is not installed"

lead=12
files="$E2E_DIR/files"
mkdir -p "$files" "$E2E_DIR/config/qx-vantle"
printf '"%s","%s"\r\n' "10:00" "Listen" >"$files/20300612.pdt"
E2E_FILES="$files"

start_desktop

# The sound server, with a runtime folder and socket of its own; no client starts another.
pulse="$E2E_DIR/pulse"
mkdir -p -m 700 "$pulse"
printf 'autospawn = no\n' >"$pulse/client.conf"
export PULSE_CLIENTCONFIG="$pulse/client.conf"
XDG_RUNTIME_DIR="$pulse" HOME="$pulse" pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
  --disable-shm=yes -L module-null-sink -L "module-native-protocol-unix socket=$pulse/native auth-anonymous=1" \
  >"$E2E_DIR/pulse.log" 2>&1 &
E2E_PIDS+=($!)
pulse_pid=$!
export PULSE_SERVER="unix:$pulse/native"
wait_for 100 pactl info || fail "the sound server did not start: $(cat "$E2E_DIR/pulse.log")"

# RMS amplitude of a recording.
rms() { sox "$1" -n stat 2>&1 | awk '/^RMS +amplitude/ { print $3 }'; }

# Records the null sink while the reminder falls due; prints the recording's file.
alert_recorded() {
  local name=$1 recording="$E2E_DIR/$1.wav" recorder
  parecord -d null.monitor --file-format=wav "$recording" &
  recorder=$!
  E2E_PIDS+=($recorder)
  start_program_at "2030-06-12 09:59:$((60 - lead))"
  wait_for $(((lead + 6) * 10)) visible_window "QX Vantle 2.0" || fail "$name: no alert within 6 s of 10:00"
  after=$(($(now_ms) - E2E_STARTED))
  [ "$after" -le $((lead * 1000 + 5000)) ] || fail "$name: the alert came ${after} ms after start, late for 10:00"
  # The sound lasts about two seconds.
  sleep 3
  kill "$recorder"
  wait "$recorder" 2>/dev/null || true
  kill "$PROGRAM_PID"
  wait_for 100 program_ended || fail "$name: the program did not stop"
  echo "$name: rms $(rms "$recording")"
}

alert_recorded sound
loud=$(rms "$E2E_DIR/sound.wav")
awk -v r="$loud" 'BEGIN { exit !(r > 0.001) }' || fail "the reminder was not heard: RMS $loud"

printf '[Alert]\nSound=0\n' >"$E2E_DIR/config/qx-vantle/settings.ini"
alert_recorded silent
quiet=$(rms "$E2E_DIR/silent.wav")
awk -v r="$quiet" 'BEGIN { exit !(r < 0.0001) }' || fail "sound turned off, yet the reminder was heard: RMS $quiet"

# The desktop's switch for event sounds off (GSettings, here in its key file).
rm -f "$E2E_DIR/config/qx-vantle/settings.ini"
mkdir -p "$E2E_DIR/config/glib-2.0/settings"
printf '[org/gnome/desktop/sound]\nevent-sounds=false\n' >"$E2E_DIR/config/glib-2.0/settings/keyfile"
GSETTINGS_BACKEND=keyfile alert_recorded muted
muted=$(rms "$E2E_DIR/muted.wav")
awk -v r="$muted" 'BEGIN { exit !(r < 0.0001) }' || fail "event sounds off on the desktop, yet the reminder was heard: RMS $muted"

# No sound server at all: the program is asked to use one that is not there.
kill "$pulse_pid"
wait_for 50 bash -c "! kill -0 $pulse_pid 2>/dev/null" || fail "the sound server did not stop"
start_program_at "2030-06-12 09:59:$((60 - lead))"
wait_for $(((lead + 6) * 10)) visible_window "QX Vantle 2.0" || fail "no sound server: no alert within 6 s of 10:00"
after=$(($(now_ms) - E2E_STARTED))
[ "$after" -le $((lead * 1000 + 5000)) ] || fail "no sound server: the alert came ${after} ms after start, late"
[ "$after" -ge $((lead * 1000 - 300)) ] || fail "no sound server: the alert came ${after} ms after start, early"
wait_for 50 window_shows "QX Vantle 2.0" "10:00 Listen" || fail "no sound server: the alert shows: $E2E_SEEN"
sleep 2
program_running || fail "the program ended without a sound server"
echo "PASS"
