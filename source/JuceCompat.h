#pragma once

// The two things JUCE 8 leaves for the plug-in to spell out itself.

#include <juce_core/juce_core.h>

#if JUCE_MAJOR_VERSION < 8
 #error "Effervo needs JUCE 8"
#endif

#if JUCE_MODULE_AVAILABLE_juce_events
// The framework's one-message pump, defined by its Linux and Windows message loops but declared
// only inside its own sources.
namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace JuceCompat
{
// Delivers one pending message, or returns false at once when there is none: how a program with
// no run loop of its own (a test) lets timers and async updates through.
inline bool dispatchNextMessage()
{
    return juce::detail::dispatchNextMessageOnSystemQueue (true);
}
} // namespace JuceCompat
#endif

#if JUCE_MODULE_AVAILABLE_juce_graphics
 #include <juce_graphics/juce_graphics.h>

// JUCE 8 measures text "portably" by default, which draws smaller than the sizes the editor's
// layout was drawn up in; its fonts keep the legacy metrics.
namespace JuceCompat
{
inline juce::Font makeFont (float height, bool bold)
{
    return juce::Font (juce::FontOptions (height, bold ? juce::Font::bold : juce::Font::plain)
                           .withMetricsKind (juce::TypefaceMetricsKind::legacy));
}

inline juce::Font makeFont (const juce::Typeface::Ptr& typeface, float height)
{
    return juce::Font (juce::FontOptions (typeface)
                           .withHeight (height)
                           .withMetricsKind (juce::TypefaceMetricsKind::legacy));
}
} // namespace JuceCompat
#endif
