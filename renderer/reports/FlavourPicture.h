#pragma once

#include <juce_graphics/juce_graphics.h>
#include <juce_audio_basics/juce_audio_basics.h>

// One flavour's picture for the demo: the dry phrase against the flavour with Carbonated on and
// off, as long-term spectra (log frequency, dB) and as waveforms, titled with the settings.
class FlavourPicture
{
public:
    struct Trace
    {
        juce::String label;
        const juce::AudioBuffer<float>* audio = nullptr;
        juce::String caption; // its loudness figures, under the label
    };

    // The flavour's own colours, as the plug-in's window shows it in the dark theme.
    struct Colours
    {
        juce::Colour background, accent;
    };

    static Colours coloursFor (int flavourIndex);

    static constexpr int width = 1200;
    static constexpr int height = 820;

    // traces[0] is the input; each further trace is an output drawn over it, the first in the
    // flavour's accent.
    static juce::Image draw (const juce::String& title, const juce::String& settings,
                             const std::vector<Trace>& traces, double sampleRate, const Colours& colours);

    // Written beside the target and renamed into place, like the audio.
    static juce::Result writePng (const juce::Image& image, const juce::File& file);

    static juce::Rectangle<int> titleArea() { return { 0, 0, width, 64 }; }
    static juce::Rectangle<int> spectrumArea() { return { 70, 100, width - 100, 360 }; }
    static juce::Rectangle<int> waveformArea() { return { 70, 510, width - 100, 280 }; }

    static float xForFrequency (double frequency);
    static float yForDb (float db);

    static constexpr double minFrequency = 20.0;
    static constexpr double maxFrequency = 20000.0;
    static constexpr float minDb = -100.0f;
    static constexpr float maxDb = 0.0f;

private:
    static juce::Colour traceColour (size_t index, const Colours&);
    static void drawTitle (juce::Graphics&, const juce::String& title, const juce::String& settings, const Colours&);
    static void drawSpectrumGrid (juce::Graphics&);
    static void drawSpectrum (juce::Graphics&, const juce::AudioBuffer<float>&, double sampleRate, juce::Colour);
    static void drawWaveforms (juce::Graphics&, const std::vector<Trace>&, const Colours&);
    static void drawLegend (juce::Graphics&, const std::vector<Trace>&, const Colours&);
};
