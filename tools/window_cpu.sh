#!/usr/bin/env bash
# The app's CPU use in a real window: garden-guide on the map in a private Xvfb server (no window
# manager), measured from /proc/PID/stat over SECONDS idle and during a scripted drag of the map.
#
#   tools/window_cpu.sh [APP] [SECONDS]
#
# APP defaults to the Release build's garden-guide (./garden bench builds it); SECONDS to 10.
# Prints one line per case: "idle: 0.4 % of one core".
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."

app=${1:-build-release/apps/garden-guide/garden-guide}
seconds=${2:-10}
settle=3  # start-up (scene load, pins, first frames) is not measured
[ -x "$app" ] || { echo "window_cpu: no $app (build it first: ./garden bench)" >&2; exit 2; }
command -v Xvfb >/dev/null || { echo "window_cpu: Xvfb is not installed (Debian package xvfb)" >&2; exit 2; }

work=$(mktemp -d)
xvfb=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# -displayfd: the server picks a free display and writes its number, so runs never clash.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
[ -s "$work/display" ] || { echo "window_cpu: Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
display=":$(tr -d '[:space:]' <"$work/display")"

# Clock ticks of user and system time of a process so far.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# measure NAME [SCRIPT]: the app's share of one core between settle and settle + seconds.
measure() {
    local name=$1 script=${2:-}
    DISPLAY=$display SDL_VIDEODRIVER=x11 "$app" --scene Map --size 540x960 ${script:+--script "$script"} \
        --log-level warning >"$work/$name.log" 2>&1 &
    app_pid=$!
    sleep "$settle"
    kill -0 "$app_pid" 2>/dev/null || { echo "window_cpu: the app stopped: $(cat "$work/$name.log")" >&2; exit 1; }
    local before after
    before=$(cpu_ticks "$app_pid")
    sleep "$seconds"
    after=$(cpu_ticks "$app_pid")
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
    awk -v name="$name" -v ticks=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
        'BEGIN { printf "%s: %.1f %% of one core\n", name, ticks * 100 / hz / s }'
}

# The drag: one finger up and down the map, without a pause, for longer than the measurement.
{
    echo "wait $((settle - 1))"
    for _ in $(seq $((seconds + settle))); do
        echo "drag 540 1500 540 700 0.5"
        echo "drag 540 700 540 1500 0.5"
    done
} >"$work/drag.txt"

measure idle
measure dragging "$work/drag.txt"
