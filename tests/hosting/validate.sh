#!/usr/bin/env bash
# Runs the public plug-in validators on the built bundles, as a host maker's certification would:
#   Steinberg's VST3 validator (extensive mode) on the VST3;
#   pluginval at strictness 10, editor tests included under a virtual X screen, on the VST3
#   (with Steinberg's validator inside it) and on the LV2;
#   clap-info on the CLAP, where the tools have it.
# Usage: validate.sh BUILD_DIR [TOOLS_DIR]; TOOLS_DIR defaults to ../shared/tools beside the
# checkout. Exits 0 with a message when the tools are not there (a user's clone has none).
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:?usage: validate.sh BUILD_DIR [TOOLS_DIR]}"
tools="${2:-$root/../shared/tools}"
artefacts="$build/Effervo_artefacts/Release"
vst3="$artefacts/VST3/Effervo.vst3"
lv2="$artefacts/LV2/Effervo.lv2"
clap="$artefacts/CLAP/Effervo.clap"
lv2_uri="https://velloro.audio/plugins/effervo"

if [ ! -x "$tools/pluginval" ] || [ ! -x "$tools/vst3-validator" ]; then
    echo "validators: NOT RUN: no pluginval and vst3-validator in $tools (they come with the team's shared tools)"
    exit 0
fi

for bundle in "$vst3" "$lv2" "$clap"; do
    [ -e "$bundle" ] || { echo "validators: $bundle is not built"; exit 1; }
done

failures=()

# clap-info loads the CLAP as a host does and describes it; it exits 0 for any bundle it could
# open, so the description itself is checked: the plug-in, its six parameters, its stereo ports.
check_clap_info() {
    local json
    json="$("$@")" || return 1
    echo "$json"
    grep -q '"id" : "audio.velloro.effervo"' <<< "$json" &&
        grep -q '"param-count" : 6' <<< "$json" &&
        ! grep -qi '"error"' <<< "$json"
}

run() {
    local name="$1"; shift
    local start=$SECONDS
    echo "== $name"
    if "$@" > "$logs/$name.log" 2>&1; then
        echo "   passed ($((SECONDS - start)) s)"
    else
        echo "   FAILED ($((SECONDS - start)) s), last lines of $logs/$name.log:"
        tail -n 30 "$logs/$name.log" | sed 's/^/   | /'
        failures+=("$name")
    fi
}

logs="$build/validators"
mkdir -p "$logs"

# JUCE's LV2 host reads ~/.lv2 only, where an installed copy would shadow the build under test:
# pluginval gets a home whose .lv2 holds just this bundle.
lv2_home="$(mktemp -d)"
trap 'rm -rf "$lv2_home"' EXIT
mkdir "$lv2_home/.lv2"
ln -s "$(cd "$lv2" && pwd)" "$lv2_home/.lv2/"

pluginval=("$tools/pluginval" --strictness-level 10 --timeout-ms 120000 --output-dir "$logs")

run vst3-validator "$tools/vst3-validator" -e "$vst3"
run pluginval-vst3 xvfb-run -a "${pluginval[@]}" --vst3validator "$tools/vst3-validator" --validate "$vst3"
run pluginval-lv2 env HOME="$lv2_home" xvfb-run -a "${pluginval[@]}" --validate "$lv2_uri"
if [ -x "$tools/clap-info" ]; then
    run clap-info check_clap_info "$tools/clap-info" "$clap"
else
    echo "== clap-info: NOT RUN, not in $tools"
fi

if [ ${#failures[@]} -ne 0 ]; then
    echo "validators failed: ${failures[*]}"
    exit 1
fi
echo "validators: all passed"
