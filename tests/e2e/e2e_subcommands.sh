# The running copy sees what the subcommands change, with its window never shown: an item added by
# `qx-vantle add` a few minutes ahead pops up the alert on time; one removed by `qx-vantle remove`
# before its time does not. The program's clock is fake and runs ten times as fast; the
# subcommands name the date, so their own clock does not matter.
source "$(dirname "$0")/lib.sh"

speed=10
day=2030-06-12
start_seconds=$((9 * 3600 + 50 * 60))
start_desktop
start_program_at "$day 09:50:00 x$speed"
wait_for 300 tray_icon || fail "the tray icon did not appear"

# The program's clock in seconds since midnight, as it stands now.
fake_now() { echo $((start_seconds + ($(now_ms) - E2E_STARTED) * speed / 1000)); }
hhmm() { printf '%02d:%02d' $(($1 / 3600)) $(($1 % 3600 / 60)); }
# The real moment (ms) at which the program's clock shows that second.
real_ms_at() { echo $((E2E_STARTED + ($1 - start_seconds) * 1000 / speed)); }
# The subcommands of the copy that runs, on its data folder (the executable's folder).
cli() { "$APP_DIR/qx-vantle" "$@" >>"$E2E_DIR/cli.log" 2>&1 || fail "qx-vantle $* failed: $(cat "$E2E_DIR/cli.log")"; }

# Two minutes ahead and more: one item to remove, then the one to announce a minute later.
removed_at=$((($(fake_now) + 120) / 60 * 60 + 60))
due=$((removed_at + 60))
cli add "$(hhmm $removed_at)" "Cancelled meeting" --date "$day"
cli add "$(hhmm $due)" "Stand-up" --date "$day"
echo "added at $(hhmm $(fake_now)) by the program's clock: $(hhmm $removed_at) and $(hhmm $due)"
# Long enough for the copy to have taken the adds in: the removal is then a change of its own.
sleep 2
cli remove "$(hhmm $removed_at)" "Cancelled meeting" --date "$day"
[ "$(fake_now)" -lt "$removed_at" ] || fail "the removal came after the removed item's time"

alert_shown() { visible_window "QX Vantle 2.0"; }
# Three ticks of the program's timer past the removed item's minute: no alert.
until [ "$(now_ms)" -ge "$(real_ms_at $((removed_at + 3 * speed)))" ]; do
  alert_shown >/dev/null && { shot subcommands-removed-alert; fail "an alert for the removed item: $(ui_texts "*")"; }
  sleep 0.2
done

# Bounded by the clock: each look at the windows may take a while on a loaded machine.
until alert_shown >/dev/null; do
  [ "$(now_ms)" -lt "$(real_ms_at $((due + 6 * speed)))" ] || fail "no alert within 6 s (real) of $(hhmm $due)"
  sleep 0.2
done
after=$(($(now_ms) - $(real_ms_at $due)))
shot subcommands-alert
[ "$after" -ge -300 ] || fail "the alert came $((-after)) ms before $(hhmm $due)"
echo "alert ${after} ms after $(hhmm $due)"
wait_for 50 window_shows "QX Vantle 2.0" "$(hhmm $due) Stand-up" || fail "the alert shows: $E2E_SEEN"
grep -q "Cancelled" <<<"$E2E_SEEN" && fail "the alert shows the removed item: $E2E_SEEN"
program_running || fail "the program ended"
echo "PASS"
