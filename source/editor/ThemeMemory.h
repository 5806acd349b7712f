#pragma once

#include <juce_core/juce_core.h>

// The theme a person last chose, kept for them in a small settings file in their configuration
// folder ($XDG_CONFIG_HOME, else ~/.config, then Effervo/Effervo.settings), so every new window,
// in any instance and after a restart, opens in it. It is not part of the plug-in's saved state.
namespace ThemeMemory
{
juce::File settingsFile();

// The remembered theme, or whenNone when nothing readable was saved.
juce::int32 load (juce::int32 whenNone);

// Writes the theme at once; false when the file could not be written.
bool save (juce::int32 theme);
} // namespace ThemeMemory
