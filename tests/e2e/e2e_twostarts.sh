# One running copy per data folder: a second start opens the first copy's window and ends with 0,
# whatever runtime folder it sees; two starts at the same instant leave one copy; another data
# folder has a copy of its own.
source "$(dirname "$0")/lib.sh"

tray_icons() {
  local w count=0
  for w in $(xdotool search --onlyvisible --classname qx-vantle 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    if [ "$WIDTH" -le 48 ] && [ "$HEIGHT" -le 48 ]; then count=$((count + 1)); fi
  done
  echo "$count"
}
icons_are() { [ "$(tray_icons)" = "$1" ]; }
ended() { local state; state=$(ps -o stat= -p "$1" 2>/dev/null || true); [ -z "$state" ] || [[ $state == Z* ]]; }

start_desktop
start_program
wait_for 300 tray_icon || fail "the tray icon did not appear"
sleep 0.5
no_visible_window "QX Vantle 2.0" || fail "a window is visible after start-up"

XDG_CONFIG_HOME="$E2E_DIR/config" "$APP_DIR/qx-vantle" >"$E2E_DIR/second.log" 2>&1 &
second=$!
E2E_PIDS+=($second)
wait_for 100 ended $second || fail "the second start is still running"
wait "$second" && status=0 || status=$?
[ "$status" = 0 ] || fail "the second start ended with $status: $(cat "$E2E_DIR/second.log")"
wait_for 50 visible_window "QX Vantle 2.0" || fail "the first copy's window did not open"
program_running || fail "the first copy ended"
sleep 0.3
icons_are 1 || fail "$(tray_icons) tray icons"
shot twostarts-opened

# Starts from another environment find the same copy through its data folder: a terminal with
# another runtime folder, or with one that cannot be made (below a plain file), for which Qt
# falls back to one of its own.
mkdir -p -m 700 "$E2E_DIR/runtime2"
: >"$E2E_DIR/plain"
for runtime in "$E2E_DIR/runtime2" "$E2E_DIR/plain/runtime"; do
  XDG_RUNTIME_DIR="$runtime" XDG_CONFIG_HOME="$E2E_DIR/config" "$APP_DIR/qx-vantle" >"$E2E_DIR/other-env.log" 2>&1 &
  pid=$!
  E2E_PIDS+=($pid)
  wait_for 100 ended $pid || fail "a start with the runtime folder $runtime runs beside the first copy"
  wait "$pid" && status=0 || status=$?
  [ "$status" = 0 ] || fail "a start with the runtime folder $runtime ended with $status: $(cat "$E2E_DIR/other-env.log")"
done
program_running || fail "the first copy ended"
icons_are 1 || fail "$(tray_icons) tray icons"

# Two starts at the same instant on another data folder.
other="$E2E_DIR/other"
mkdir -p "$other"
pids=()
for n in 1 2; do
  XDG_CONFIG_HOME="$E2E_DIR/config" "$APP_DIR/qx-vantle" --data-dir "$other" >"$E2E_DIR/same$n.log" 2>&1 &
  pids+=($!)
  E2E_PIDS+=($!)
done
left() { local pid n=0; for pid in "${pids[@]}"; do ended "$pid" || n=$((n + 1)); done; [ "$n" = 1 ]; }
wait_for 100 left || fail "not one of the two simultaneous starts stayed"
wait_for 300 icons_are 2 || fail "$(tray_icons) tray icons for two data folders"
for pid in "${pids[@]}"; do
  if ended "$pid"; then
    wait "$pid" && status=0 || status=$?
    [ "$status" = 0 ] || fail "the start that handed over ended with $status: $(cat "$E2E_DIR"/same*.log)"
  fi
done
sleep 0.5
icons_are 2 || fail "$(tray_icons) tray icons"
echo "PASS"
