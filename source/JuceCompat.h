#pragma once

// Every difference between the JUCE 7 and JUCE 8 APIs that this plug-in meets lives here, so the
// rest of the code is written once against the JUCE 8 names.

#include <juce_core/juce_core.h>

#if JUCE_MAJOR_VERSION < 7
 #error "Effervo needs JUCE 7.0.5 or later"
#endif

#if JUCE_MODULE_AVAILABLE_juce_events
// The framework's one-message pump, defined by its Linux and Windows message loops but declared
// only inside its own sources; JUCE 8 moved it into juce::detail.
 #if JUCE_MAJOR_VERSION >= 8
namespace juce::detail
 #else
namespace juce
 #endif
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace JuceCompat
{
// Delivers one pending message, or returns false at once when there is none: how a program with
// no run loop of its own (a test) lets timers and async updates through.
inline bool dispatchNextMessage()
{
 #if JUCE_MAJOR_VERSION >= 8
    return juce::detail::dispatchNextMessageOnSystemQueue (true);
 #else
    return juce::dispatchNextMessageOnSystemQueue (true);
 #endif
}
} // namespace JuceCompat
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

#if JUCE_MODULE_AVAILABLE_juce_audio_formats
 #include <juce_audio_formats/juce_audio_formats.h>

namespace JuceCompat
{
// A writer for `format` into `stream`, which the writer takes over only when it is created (the
// stream is left in place otherwise). 32 bits with floatingPoint writes float samples. JUCE 8.0.7
// replaced the raw-stream createWriterFor with one taking AudioFormatWriterOptions.
inline std::unique_ptr<juce::AudioFormatWriter> createWriterFor (juce::AudioFormat& format,
                                                                 std::unique_ptr<juce::OutputStream>& stream,
                                                                 double sampleRate, int numChannels,
                                                                 int bitsPerSample, bool floatingPoint)
{
 #if JUCE_MAJOR_VERSION > 8 || (JUCE_MAJOR_VERSION == 8 && (JUCE_MINOR_VERSION > 0 || JUCE_BUILDNUMBER >= 7))
    using SampleFormat = juce::AudioFormatWriterOptions::SampleFormat;
    const auto options = juce::AudioFormatWriterOptions {}
                             .withSampleRate (sampleRate)
                             .withNumChannels (numChannels)
                             .withBitsPerSample (bitsPerSample)
                             .withSampleFormat (floatingPoint ? SampleFormat::floatingPoint : SampleFormat::integral);
    return format.createWriterFor (stream, options);
 #else
    // JUCE 7 writes 32-bit WAV and AIFF as float; there is no other choice to make.
    juce::ignoreUnused (floatingPoint);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, bitsPerSample, {}, 0));
    if (writer != nullptr)
        stream.release();
    return writer;
 #endif
}
} // namespace JuceCompat
#endif

#if JUCE_MODULE_AVAILABLE_juce_graphics
 #include <juce_graphics/juce_graphics.h>

// Fonts and text metrics. JUCE 8 builds fonts from FontOptions and measures text "portably"
// (smaller than JUCE 7); forcing the legacy metrics keeps the editor's text the same size in both.
namespace JuceCompat
{
inline juce::Font makeFont (float height, bool bold)
{
 #if JUCE_MAJOR_VERSION < 8
    return juce::Font (height, bold ? juce::Font::bold : juce::Font::plain);
 #else
    return juce::Font (juce::FontOptions (height, bold ? juce::Font::bold : juce::Font::plain)
                           .withMetricsKind (juce::TypefaceMetricsKind::legacy));
 #endif
}

inline juce::Font makeFont (const juce::Typeface::Ptr& typeface, float height)
{
 #if JUCE_MAJOR_VERSION < 8
    return juce::Font (typeface).withHeight (height);
 #else
    return juce::Font (juce::FontOptions (typeface)
                           .withHeight (height)
                           .withMetricsKind (juce::TypefaceMetricsKind::legacy));
 #endif
}

inline float stringWidth (const juce::Font& font, const juce::String& text)
{
 #if JUCE_MAJOR_VERSION < 8
    return font.getStringWidthFloat (text);
 #else
    return juce::GlyphArrangement::getStringWidth (font, text);
 #endif
}
} // namespace JuceCompat
#endif
