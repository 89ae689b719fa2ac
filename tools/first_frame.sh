#!/usr/bin/env bash
# Time from the app's start to its first frame with the map's pins drawn: garden-guide on the Map
# scene in a private Xvfb server (real time, so the pins' delay counts), run RUNS times.
#
#   tools/first_frame.sh [--assets ROOT] [--headless] [RUNS]
#
# ROOT is an assets root (default the shipped assets); RUNS defaults to 9. --headless runs without
# Xvfb (game time then steps 1/60 s a frame, so the pins' delay costs no waiting). The app is
# build-release's garden-guide (./garden bench builds it) unless APP names another.
# Prints the median and range of the app's own count (from its start, before main, to the frame
# shown) and of each whole run (from launch to exit, teardown included).
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."

app=${APP:-build-release/apps/garden-guide/garden-guide}
assets=$PWD/assets
headless=""
runs=9
while [ $# -gt 0 ]; do
    case $1 in
        --assets) assets=$(readlink -f "$2"); shift 2 ;;
        --headless) headless=--headless; shift ;;
        *) runs=$1; shift ;;
    esac
done
[ -x "$app" ] || { echo "first_frame: no $app (build it first: ./garden bench)" >&2; exit 2; }
# The first pin: the first POI of the first category with any.
pin=$(python3 -c 'import json, sys
garden = json.load(open(sys.argv[1]))
print(next(p["title"] for c in garden["categories"] for p in c["pois"]))' "$assets/garden/garden.json")

work=$(mktemp -d)
xvfb=""
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

screen=()  # a window's display
if [ -z "$headless" ]; then
    command -v Xvfb >/dev/null || { echo "first_frame: Xvfb is not installed (Debian package xvfb)" >&2; exit 2; }
    # -displayfd: the server picks a free display and writes its number, so runs never clash.
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb=$!
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.05
    done
    [ -s "$work/display" ] || { echo "first_frame: Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
    screen=(DISPLAY=":$(tr -d '[:space:]' <"$work/display")" SDL_VIDEODRIVER=x11)
fi

for run in $(seq "$runs"); do
    start=$(date +%s%N)
    env "${screen[@]}" GARDEN_ASSETS="$assets" "$app" --scene Map --size 540x960 $headless --until-shown "$pin" \
        --log-level error >"$work/run.log" 2>&1 || { echo "first_frame: the app failed: $(cat "$work/run.log")" >&2; exit 1; }
    end=$(date +%s%N)
    shown=$(sed -n 's/^first frame showing .*: \([0-9.]*\) ms after the start$/\1/p' "$work/run.log")
    [ -n "$shown" ] || { echo "first_frame: the pins never showed: $(cat "$work/run.log")" >&2; exit 1; }
    echo "$shown $(((end - start) / 1000000))" >>"$work/times"
done

summary() { # column, name
    sort -n -k"$1" "$work/times" | awk -v k="$1" -v name="$2" '{ v[NR] = $k }
        END { printf "%s: median %.0f ms (%.0f..%.0f) over %d runs\n", name, v[int((NR + 1) / 2)], v[1], v[NR], NR }'
}
summary 1 "first frame with pins"
summary 2 "whole run"
