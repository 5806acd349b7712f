#pragma once

// Every difference between the JUCE 7 and JUCE 8 APIs that this plug-in meets lives here, so the
// rest of the code is written once against the JUCE 8 names.

#include <juce_core/juce_core.h>

#if JUCE_MAJOR_VERSION < 7
 #error "Effervo needs JUCE 7.0.5 or later"
#endif

#if JUCE_MODULE_AVAILABLE_juce_audio_processors
 #include <juce_audio_processors/juce_audio_processors.h>

namespace JuceCompat
{
// Registers every plug-in format the program was built to host. JUCE 8.0.11 replaced the
// manager's addDefaultFormats() with a free function.
inline void addDefaultFormats (juce::AudioPluginFormatManager& manager)
{
 #if JUCE_MAJOR_VERSION > 8 || (JUCE_MAJOR_VERSION == 8 && (JUCE_MINOR_VERSION > 0 || JUCE_BUILDNUMBER >= 11))
    juce::addDefaultFormatsToManager (manager);
 #else
    manager.addDefaultFormats();
 #endif
}
} // namespace JuceCompat
#endif
