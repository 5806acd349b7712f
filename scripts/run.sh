#!/usr/bin/env bash
# Builds the plug-ins, installs them where hosts look for them, and renders the demo.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_packages
configure
build --target Effervo_VST3 Effervo_LV2 Effervo_CLAP Effervo_Standalone effervo-render

artefacts="$EFFERVO_BUILD/Effervo_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$HOME/.clap"
rm -rf "$HOME/.vst3/Effervo.vst3" "$HOME/.lv2/Effervo.lv2" "$HOME/.clap/Effervo.clap"
cp -R "$artefacts/VST3/Effervo.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/Effervo.lv2" "$HOME/.lv2/"
cp "$artefacts/CLAP/Effervo.clap" "$HOME/.clap/"
echo "Installed $HOME/.vst3/Effervo.vst3, $HOME/.lv2/Effervo.lv2 and $HOME/.clap/Effervo.clap"
echo "Standalone: $artefacts/Standalone/Effervo"

# Every flavour over a built-in phrase, as audio and pictures; a new run replaces the old demo.
"$EFFERVO_BUILD/renderer/effervo-render" --force --demo-dir "$EFFERVO_ROOT/effervo-demo"
