#!/usr/bin/env bash
# Builds the plug-ins and installs them where hosts look for them.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

install_packages
configure
build --target Effervo_VST3 Effervo_LV2 Effervo_Standalone

artefacts="$EFFERVO_BUILD/Effervo_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Effervo.vst3" "$HOME/.lv2/Effervo.lv2"
cp -R "$artefacts/VST3/Effervo.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/Effervo.lv2" "$HOME/.lv2/"
echo "Installed $HOME/.vst3/Effervo.vst3 and $HOME/.lv2/Effervo.lv2"
echo "Standalone: $artefacts/Standalone/Effervo"
