#!/usr/bin/env bash
# Start to tray icon and resident memory of the program against a minimal Qt tray program, in one
# run, on a private X server with a classic tray host (trayer). Medians of RUNS starts each.
#   bench/starttoicon.sh path/to/qx-vantle path/to/bench_minimaltray [RUNS]
# Run it on a quiet machine, on a release build. Prints one line per program and the ratios.
set -euo pipefail
program=${1:?usage: $0 qx-vantle bench_minimaltray [runs]}
minimal=${2:?usage: $0 qx-vantle bench_minimaltray [runs]}
runs=${3:-5}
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

# measure NAME COMMAND...: prints "start_ms rss_kb" for one start.
measure() {
  local class=$1; shift
  local start end pid rss
  start=$(now_us)
  "$@" >/dev/null 2>&1 &
  pid=$!
  until icon_shown "$class"; do
    kill -0 "$pid" 2>/dev/null || { echo "$class ended before its icon showed" >&2; exit 1; }
    sleep 0.01 # leave the other core to the program
  done
  end=$(now_us)
  sleep 1.5
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")
  kill "$pid"; wait "$pid" 2>/dev/null || true
  # The tray host lets go of the icon before the next start.
  while icon_shown "$class"; do sleep 0.05; done
  echo "$(((end - start) / 1000)) $rss"
}

# One warm-up start each, so that both find the same caches.
measure qx-vantle "$program" --data-dir "$work/items" >/dev/null
measure "$(basename "$minimal")" "$minimal" >/dev/null
for ((round = 0; round < runs; round++)); do
  rm -rf "$work/items"; mkdir -p "$work/items"
  measure qx-vantle "$program" --data-dir "$work/items" >>"$work/program"
  measure "$(basename "$minimal")" "$minimal" >>"$work/minimal"
done

p_ms=$(cut -d' ' -f1 "$work/program" | median); p_kb=$(cut -d' ' -f2 "$work/program" | median)
m_ms=$(cut -d' ' -f1 "$work/minimal" | median); m_kb=$(cut -d' ' -f2 "$work/minimal" | median)
awk -v pm="$p_ms" -v pk="$p_kb" -v mm="$m_ms" -v mk="$m_kb" -v n="$runs" 'BEGIN {
  printf "%-10s start to icon %5d ms   resident %6.1f MB\n", "qx-vantle", pm, pk / 1024
  printf "%-10s start to icon %5d ms   resident %6.1f MB\n", "minimal", mm, mk / 1024
  printf "ratios: start to icon %.2f x, resident memory %.2f x (medians of %d starts)\n", pm / mm, pk / mk, n
}'
