#!/usr/bin/env bash
# Usage: benchmarks/idle-cpu.sh [STANDALONE_BINARY] [SECONDS]
# The Standalone app left open and idle on a virtual X screen: how much of one core it uses at the
# default size (420 x 560) and at the largest (600 x 800), read from /proc over SECONDS (10).
# Then, when it is built, the framework's floor beside it: a bare window that repaints nothing,
# or one box 62.5 times a second (build/benchmarks/effervo_window_floor).
# A measurement for people, not a test: it prints the figures and fails only if it cannot measure.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
app="${1:-$root/build/Effervo_artefacts/Release/Standalone/Effervo}"
seconds="${2:-10}"
floor="$(dirname "$app")/../../../benchmarks/effervo_window_floor"

if [ ! -x "$app" ]; then
    echo "no Standalone app at $app: build the Effervo_Standalone target first" >&2
    exit 1
fi
for tool in xvfb-run xdotool; do
    command -v "$tool" >/dev/null || { echo "needs $tool (Debian packages xvfb, xdotool)" >&2; exit 1; }
done

# CPU time (user + system) of a process in clock ticks, fields 14 and 15 of /proc/PID/stat.
cpu_ticks() {
    awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"
}

measure() {
    local pid=$1 label=$2 before after
    sleep 2 # let the resize settle and the caches fill
    before=$(cpu_ticks "$pid")
    sleep "$seconds"
    after=$(cpu_ticks "$pid")
    awk -v t="$((after - before))" -v hz="$(getconf CLK_TCK)" -v s="$seconds" -v l="$label" \
        'BEGIN { printf "%-22s %5.1f %% of one core\n", l, 100 * t / hz / s }'
}

# Starts a program and waits for its window; sets pid and window.
start_shown() {
    "$@" >/dev/null 2>&1 &
    pid=$!
    window=""
    for _ in $(seq 100); do
        window=$(xdotool search --pid "$pid" --onlyvisible 2>/dev/null | head -1) && [ -n "$window" ] && break
        sleep 0.1
    done
    if [ -z "$window" ]; then
        echo "$1 showed no window" >&2
        kill "$pid"
        exit 1
    fi
    # Idle: nobody hovers over a control (which would open a tooltip).
    xdotool mousemove 1270 1010
    sleep 3 # start-up work is not idle
}

stop() {
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}

on_screen() {
    start_shown "$app"
    measure "$pid" "420x560"

    # The window holds the editor and the app's options bar above it: keep the bar, grow the editor.
    local geometry bar
    geometry=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ { print $2 }')
    bar=$(( ${geometry#*x} - 560 ))
    xdotool windowmove "$window" 0 0 windowsize "$window" 600 $((800 + bar))
    measure "$pid" "600x800"
    echo "window $(xdotool getwindowgeometry "$window" | awk '/Geometry/ { print $2 }') including a ${bar}-pixel bar"
    stop

    [ -x "$floor" ] || return 0
    echo "The framework's floor, a bare window of the same size (box repainted 62.5 times a second):"
    for case in "420 560 0 0" "420 560 100 100" "420 560 380 320" "600 800 0 0" "600 800 560 560"; do
        set -- $case
        start_shown "$floor" "$@"
        measure "$pid" "$1x$2, box $3x$4"
        stop
    done
}

if [ "${3:-}" = "--on-screen" ]; then
    on_screen
    exit 0
fi
echo "Standalone idle over ${seconds} s: $app"
xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" bash "$0" "$app" "$seconds" --on-screen
