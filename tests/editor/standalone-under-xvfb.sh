#!/usr/bin/env bash
# Usage: standalone-under-xvfb.sh STANDALONE_BINARY SCREENSHOT_PNG
# Runs the Standalone app on a virtual X screen for a few seconds, then checks that it is still
# alive and that the screen shows the editor (its Cola border colour), not a blank desktop.
set -euo pipefail

app="$1"
shot="$2"
seconds="${EFFERVO_XVFB_SECONDS:-5}"

if [ ! -x "$app" ]; then
    echo "FAIL: $app is missing; build the Effervo_Standalone target first"
    exit 1
fi

# Debian's ImageMagick; a convert elsewhere on PATH may be something else.
convert=/usr/bin/convert

run_on_screen() {
    local log
    log="$(mktemp)"
    # No sound card here: the app must live with its audio device failing to open.
    "$app" >"$log" 2>&1 &
    local pid=$!
    sleep "$seconds"

    if ! kill -0 "$pid" 2>/dev/null; then
        echo "FAIL: the Standalone app exited within ${seconds} s"
        cat "$log"
        exit 1
    fi

    import -window root "$shot"
    kill "$pid"
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
}

# xvfb-run goes through sh, which drops exported functions: it runs this script again instead.
if [ "${3:-}" = "--on-screen" ]; then
    run_on_screen
    exit 0
fi
xvfb-run --auto-servernum --server-args="-screen 0 800x700x24" bash "$0" "$app" "$shot" --on-screen

colours=$(identify -format '%k' "$shot")
# The dark-theme Cola border is 8 pixels wide around the 420 x 560 window: thousands of pixels.
border=$("$convert" "$shot" -fill white -opaque '#E8944A' -fill black +opaque white \
    -format '%[fx:round(mean*w*h)]' info:)

echo "screenshot $shot: $colours colours, $border pixels of the editor's border colour"
if [ "$colours" -lt 50 ] || [ "$border" -lt 3000 ]; then
    echo "FAIL: the screen does not show the editor"
    exit 1
fi
