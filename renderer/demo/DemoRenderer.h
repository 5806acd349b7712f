#pragma once

#include "cli/RenderOptions.h"

#include <ostream>

// The built-in demo: the synthesised phrase through every flavour with Carbonated on and off,
// one WAV per run plus the dry phrase, and one picture per flavour.
class DemoRenderer
{
public:
    static constexpr double sampleRate = 48000.0;

    DemoRenderer (const RenderOptions& options, std::ostream& progressStream, bool showProgress);

    // Files the demo writes, in order. --flavorType and --carbonated narrow it to their value.
    juce::Array<juce::File> plannedFiles() const;

    juce::Result run();

    static juce::String fileStem (const juce::String& flavourName, bool carbonated);

private:
    struct Variant
    {
        int flavour;
        bool carbonated;
    };

    std::vector<Variant> variants() const;
    juce::StringArray flavourNames() const;
    juce::String settingsText() const;
    juce::Result renderFlavour (int flavour, const juce::AudioBuffer<float>& phrase, int& runsDone, int runsTotal);

    const RenderOptions& options;
    std::ostream& progressStream;
    bool showProgress;
};
