#!/usr/bin/env bash
# Usage: benchmarks/idle-cpu.sh [STANDALONE_BINARY] [SECONDS] [REST_SECONDS]
# The Standalone app left open and idle on a virtual X screen: how much of one core it uses over
# SECONDS (10), or REST_SECONDS (30) in the states where it should be all but asleep, in the
# states a person leaves it in:
#   visible        at the default size (420 x 560), bubbles rising
#   carbonated off the switch clicked off: bubbles still, only the knob's rings move; also as a
#                  share of the visible figure measured just before it, the median of a few pairs
#   minimised      iconified as a window manager does it (below), then shown again
#   covered        another window wholly on top of it
#   600x800        the largest size, bubbles rising
# Then, in the same run, the framework's floor beside it (build/benchmarks/effervo_window_floor,
# or EFFERVO_FLOOR): a bare window of the same size that repaints nothing, or one box 62.5 times a
# second, each visible; with no box and with the knob-sized one also covered and minimised.
# A measurement for people, not a test: it prints the figures and fails only if it cannot measure.
#
# The CPU time is the scheduler's own count in nanoseconds, summed over the program's threads
# (/proc/PID/task/*/schedstat): the clock ticks of /proc/PID/stat come 100 a second, a tenth of
# a percent over 10 s, and are charged to whoever runs when one falls, which a program that wakes
# briefly a few times a second seldom is. Beside it, how often the program's threads were put
# on a core (a wake-up each, near enough), a second. EFFERVO_IDLE_THREADS=1 lists them per thread.
#
# The virtual screen has no window manager. Minimising is what a window manager does to a
# window it iconifies: it sets the window's WM_STATE to Iconic, adds _NET_WM_STATE_HIDDEN to its
# _NET_WM_STATE and unmaps it; showing it again undoes the three (see wm_state below).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
app="${1:-$root/build/Effervo_artefacts/Release/Standalone/Effervo}"
seconds="${2:-10}"
rest_seconds="${3:-30}"
floor="${EFFERVO_FLOOR:-$(dirname "$app")/../../../benchmarks/effervo_window_floor}"

if [ ! -x "$app" ]; then
    echo "no Standalone app at $app: build the Effervo_Standalone target first" >&2
    exit 1
fi
for tool in xvfb-run xdotool python3; do
    command -v "$tool" >/dev/null || { echo "needs $tool (Debian packages xvfb, xdotool, python3)" >&2; exit 1; }
done

# One line per thread: id, name, nanoseconds on a core, times put on a core.
thread_times() {
    local task
    for task in /proc/"$1"/task/*; do
        { read -r ns _ slices <"$task/schedstat" && echo "${task##*/} $(tr ' ' _ <"$task/comm") $ns $slices"; } 2>/dev/null || true
    done
}

# measure PID LABEL [SECONDS]: prints the share of one core and the wake-ups a second, and keeps
# the share in last_percent. A thread that ends within the window takes its time with it: it is
# named, and the figure covers the threads that lived through the window.
measure() {
    local pid=$1 label=$2 span=${3:-$seconds} before after report
    sleep 2 # let the change settle and the caches fill
    before=$(thread_times "$pid")
    sleep "$span"
    after=$(thread_times "$pid")
    [ -n "$after" ] || { echo "$label: the program is gone" >&2; exit 1; }
    report=$(awk -v s="$span" -v l="$label" -v each="${EFFERVO_IDLE_THREADS:-0}" '
        NR == FNR { ns[$1] = $3; n[$1] = $4; name[$1] = $2; next }
        ($1 in ns) {
            dt = $3 - ns[$1]; dn = $4 - n[$1]; total += dt; wakes += dn
            if (each == 1 && dn > 0)
                lines = lines sprintf("    %-26s %7.3f %% %7.1f /s\n", $2, 100 * dt / 1e9 / s, dn / s)
            delete ns[$1]; delete name[$1]; next
        }
        { born = born " " $2 }
        END {
            for (t in name) gone = gone " " name[t]
            printf "%-30s %6.2f %% of one core %7.1f wake-ups/s over %d s%s%s\n%s", l, 100 * total / 1e9 / s, wakes / s, s,
                   born == "" ? "" : "; new:" born, gone == "" ? "" : "; ended:" gone, lines
            printf "%.3f\n", 100 * total / 1e9 / s
        }' <(echo "$before") <(echo "$after"))
    echo "$report" | sed '$d'
    last_percent=$(echo "$report" | tail -1)
}

# wm_state WINDOW iconic|normal: iconifies or restores a window as a window manager would.
wm_state() {
    python3 - "$1" "$2" <<'EOF'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int,
                              ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
for f in (x.XMapWindow, x.XUnmapWindow):
    f.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XFlush.argtypes = [ctypes.c_void_p]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]

display = x.XOpenDisplay(None)
window, iconic = int(sys.argv[1]), sys.argv[2] == "iconic"
state = x.XInternAtom(display, b"WM_STATE", 0)
data = (ctypes.c_long * 2)(3 if iconic else 1, 0)  # IconicState or NormalState, no icon window
if not iconic:
    x.XMapWindow(display, window)
x.XChangeProperty(display, window, state, state, 32, 0, ctypes.cast(data, ctypes.c_void_p), 2)
# And the EWMH state that JUCE 8 reads: _NET_WM_STATE holds _NET_WM_STATE_HIDDEN while iconic.
hidden = (ctypes.c_long * 1)(x.XInternAtom(display, b"_NET_WM_STATE_HIDDEN", 0))
x.XChangeProperty(display, window, x.XInternAtom(display, b"_NET_WM_STATE", 0), 4, 32, 0,
                  ctypes.cast(hidden, ctypes.c_void_p), 1 if iconic else 0)
if iconic:
    x.XUnmapWindow(display, window)
x.XFlush(display)
x.XCloseDisplay(display)
EOF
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
    kill "$1"
    wait "$1" 2>/dev/null || true
}

# A window manager names its atoms before any program starts, and the framework looks WM_STATE up
# only if it exists when it starts: without this it would never see a window minimised.
wm_atoms() {
    python3 - <<'EOF'
import ctypes
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
display = x.XOpenDisplay(None)
for name in (b"WM_STATE", b"WM_CHANGE_STATE", b"WM_PROTOCOLS", b"WM_DELETE_WINDOW", b"WM_TAKE_FOCUS", b"_NET_WM_STATE",
             b"_NET_WM_STATE_HIDDEN"):
    x.XInternAtom(display, name, 0)
x.XCloseDisplay(display)
EOF
}

on_screen() {
    wm_atoms
    # The person's saved theme must not change what is measured: a configuration folder of its own.
    export XDG_CONFIG_HOME
    XDG_CONFIG_HOME=$(mktemp -d)

    start_shown "$app"
    local effervo=$pid effervo_window=$window geometry bar
    xdotool windowmove "$effervo_window" 0 0
    geometry=$(xdotool getwindowgeometry "$effervo_window" | awk '/Geometry/ { print $2 }')
    bar=$(( ${geometry#*x} - 560 ))
    echo "window $geometry including a ${bar}-pixel bar above the editor"
    # Carbonated off as a share of visible, in pairs measured one after the other: one pair moves
    # by several points from run to run, so the median of EFFERVO_IDLE_PAIRS (3) is the figure.
    # The switch's middle, in the editor: panel (20, 120) + switch box (215, 325) + switch (60, 54).
    local pair shares=""
    for pair in $(seq "${EFFERVO_IDLE_PAIRS:-3}"); do
        measure "$effervo" "visible 420x560"
        local visible=$last_percent
        xdotool mousemove --window "$effervo_window" 295 $((499 + bar)) click 1 mousemove 1270 1010
        measure "$effervo" "carbonated off"
        shares="$shares $(awk -v off="$last_percent" -v on="$visible" 'BEGIN { printf "%.1f", 100 * off / on }')"
        xdotool mousemove --window "$effervo_window" 295 $((499 + bar)) click 1 mousemove 1270 1010
    done
    echo "$shares" | tr ' ' '\n' | sed '/^$/d' | sort -n | awk '{ v[NR] = $1; all = all " " $1 }
        END { printf "%-30s %6.1f %% of visible, the median of pairs:%s\n", "carbonated off", v[int((NR + 1) / 2)], all }'

    wm_state "$effervo_window" iconic
    measure "$effervo" "minimised" "$rest_seconds"
    wm_state "$effervo_window" normal
    measure "$effervo" "shown again"

    # A window of the framework's floor program over the whole screen, in front.
    start_shown "$floor" 1280 1024
    local cover=$pid
    xdotool windowmove "$window" 0 0 windowraise "$window"
    measure "$effervo" "covered by another window" "$rest_seconds"
    stop "$cover"

    xdotool windowsize "$effervo_window" 600 $((800 + bar))
    measure "$effervo" "visible 600x800"
    stop "$effervo"

    [ -x "$floor" ] || { echo "(no floor program at $floor)"; return 0; }
    echo "The framework's floor, a bare window of the same size (box repainted 62.5 times a second):"
    for case in "420 560 0 0" "420 560 100 100" "420 560 380 320" "600 800 560 560"; do
        set -- $case
        start_shown "$floor" "$@"
        local bare=$pid bare_window=$window
        measure "$bare" "floor $1x$2, box $3x$4"
        if [ "$3" = 0 ] || [ "$3" = 380 ]; then
            start_shown "$floor" 1280 1024
            cover=$pid
            xdotool windowmove "$window" 0 0 windowraise "$window"
            measure "$bare" "floor $1x$2, box $3x$4, covered" "$rest_seconds"
            stop "$cover"
            wm_state "$bare_window" iconic
            measure "$bare" "floor $1x$2, box $3x$4, minimised" "$rest_seconds"
        fi
        stop "$bare"
    done
    rm -rf "$XDG_CONFIG_HOME"
}

if [ "${4:-}" = "--on-screen" ]; then
    on_screen
    exit 0
fi
echo "Standalone idle over ${seconds} s, ${rest_seconds} s minimised or covered: $app"
# -noreset: the atoms named above outlive the short program that names them.
xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -noreset" bash "$0" "$app" "$seconds" "$rest_seconds" --on-screen
