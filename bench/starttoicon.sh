#!/usr/bin/env bash
# Start to tray icon and resident memory of the program against a minimal Qt tray program, in one
# run, on a private X server with a classic tray host (trayer). Medians of RUNS starts each.
#   bench/starttoicon.sh path/to/qx-vantle path/to/bench_minimaltray [RUNS [path/to/earlier/qx-vantle]]
# Also, for each: the wake-ups of all its threads over 10 s idle in the tray, and for the program
# the time from a double click on its icon to the window's first paint. bench_watchwindow, built
# beside bench_minimaltray, sees the icon and the window come. An earlier build, if given, is
# measured in the same rounds, in turn with the other two, for figures side by side.
# Run it on a quiet machine, on release builds. Prints one line per program and the ratios.
# BENCH_ITEMS=FOLDER starts the programs on a copy of that data folder each time (an empty one
# otherwise), e.g. 2,000 repeating and 2,000 old items: bench_repeatingapp --write FOLDER.
set -euo pipefail
usage="usage: $0 qx-vantle bench_minimaltray [runs [earlier-qx-vantle]]"
program=${1:?$usage}
minimal=${2:?$usage}
runs=${3:-5}
earlier=${4:-}
watcher="$(dirname "$minimal")/bench_watchwindow"
# The watcher knows the program's windows by the executable's name.
[ -z "$earlier" ] || [ "$(basename "$earlier")" = qx-vantle ] ||
  { echo "the earlier build must be named qx-vantle: copy it to a folder of its own" >&2; exit 1; }
[ -x "$watcher" ] || { echo "$watcher is not built (it needs libxcb1-dev)" >&2; exit 1; }
work=$(mktemp -d /tmp/vantle-bench.XXXXXX)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

now_us() { echo $(($(date +%s%N) / 1000)); }

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM SESSION_MANAGER
# No D-Bus tray on this desktop: a private session bus without a watcher, as on a classic panel.
dbus-daemon --session --nofork --nopidfile --print-address=4 4>"$work/bus" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/bus" ] && break; sleep 0.1; done
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
trayer --edge top --align right --widthtype request --height 24 --SetDockType true \
  --transparent false >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 150); do xdotool search --onlyvisible --class trayer >/dev/null 2>&1 && break; sleep 0.1; done

# A small visible window of the class: the icon the tray host took in.
icon_shown() {
  local w
  for w in $(xdotool search --onlyvisible --classname "$1" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    [ "$WIDTH" -le 48 ] && [ "$HEIGHT" -le 48 ] && return 0
  done
  return 1
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Context switches of all the threads of a process so far: each is a wake-up or a preemption.
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches:/ { s += $2 } END { print s }'; }

# watch KIND CLASS: starts the watcher (see watchwindow.cpp) on $work/watch and returns once it
# watches; its pid in WATCHER.
watch() {
  rm -f "$work/watch"
  "$watcher" "$1" "$2" 10000 >"$work/watch" &
  WATCHER=$!
  until [ -s "$work/watch" ]; do sleep 0.005; done
}
# seen: waits for the watcher; sets SEEN (microseconds) and SEEN_WINDOW.
seen() {
  wait "$WATCHER" || return 1
  read -r SEEN SEEN_WINDOW < <(sed -n 2p "$work/watch")
}

# measure CLASS OPEN COMMAND...: prints "start_ms rss_kb wakeups_per_10s open_ms" for one start;
# open_ms is 0 unless OPEN is 1.
measure() {
  local class=$1 open=$2; shift 2
  local start shown icon pid rss before after opened=0 clicked painted
  watch icon "$class"
  start=$(now_us)
  "$@" >/dev/null 2>&1 &
  pid=$!
  seen || { echo "$class: no icon" >&2; exit 1; }
  shown=$SEEN icon=$SEEN_WINDOW
  sleep 1.5
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")
  before=$(switches "$pid")
  sleep 10
  after=$(switches "$pid")
  if [ "$open" = 1 ]; then
    watch window "$class"
    # xdotool waits its delay after each click: none after the second, which is the double click.
    xdotool mousemove --window "$icon" 8 8 click --delay 80 1 click --delay 1 1
    clicked=$(now_us)
    seen || { echo "$class: no window drawn after the double click" >&2; exit 1; }
    painted=$SEEN
    opened=$(((painted - clicked) / 1000))
    # Away from where the next icon comes, so that no tooltip draws text there.
    xdotool mousemove 600 600
  fi
  kill "$pid"; wait "$pid" 2>/dev/null || true
  # The tray host lets go of the icon before the next start.
  while icon_shown "$class"; do sleep 0.05; done
  echo "$(((shown - start) / 1000)) $rss $((after - before)) $opened"
}

# A fresh copy of the data folder the programs start on.
fresh_items() {
  rm -rf "$work/items"; mkdir -p "$work/items"
  [ -z "${BENCH_ITEMS:-}" ] || cp -r "$BENCH_ITEMS"/. "$work/items/"
}

# One warm-up start each, so that all find the same caches.
fresh_items
measure qx-vantle 1 "$program" --data-dir "$work/items" >/dev/null
[ -z "$earlier" ] || measure qx-vantle 1 "$earlier" --data-dir "$work/items" >/dev/null
measure "$(basename "$minimal")" 0 "$minimal" >/dev/null
for ((round = 0; round < runs; round++)); do
  if [ -n "$earlier" ]; then
    fresh_items
    measure qx-vantle 1 "$earlier" --data-dir "$work/items" >>"$work/earlier"
  fi
  fresh_items
  measure qx-vantle 1 "$program" --data-dir "$work/items" >>"$work/program"
  measure "$(basename "$minimal")" 0 "$minimal" >>"$work/minimal"
done

# report NAME FILE: the medians of one program's starts.
column() { cut -d' ' -f"$2" "$1" | median; }
report() {
  awk -v name="$1" -v ms="$(column "$2" 1)" -v kb="$(column "$2" 2)" -v wake="$(column "$2" 3)" \
      -v open="$(column "$2" 4)" -v mms="$(column "$work/minimal" 1)" -v mkb="$(column "$work/minimal" 2)" \
      -v minimal="$3" 'BEGIN {
    printf "%-10s start to icon %5d ms   resident %6.1f MB   idle wake-ups %5.1f/s", name, ms, kb / 1024, wake / 10
    if (!minimal)
      printf "   double click to first paint %4d ms", open
    printf "\n"
    if (!minimal)
      printf "%-10s ratios: start to icon %.2f x, resident memory %.2f x\n", "", ms / mms, kb / mkb
  }'
}
[ -z "$earlier" ] || report earlier "$work/earlier" 0
report qx-vantle "$work/program" 0
report minimal "$work/minimal" 1
echo "medians of $runs starts each; load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
