#pragma once

#include "reports/LoudnessMeter.h"

#include <juce_core/juce_core.h>

// The loudness of a render written for people (a small table) and for scripts (one JSON object
// per file, on one line). Silence has no loudness: "-inf" in text, null in JSON; a change to or
// from silence is "n/a" and null.
class LoudnessReport
{
public:
    static juce::String text (const juce::File& input, const juce::File& output, const LoudnessMeter::Figures& in,
                              const LoudnessMeter::Figures& out);

    static juce::String json (const juce::File& input, const juce::File& output, const LoudnessMeter::Figures& in,
                              const LoudnessMeter::Figures& out);

    static juce::String jsonError (const juce::File& input, const juce::File& output, const juce::String& error);

    // One line for a picture's caption; with a reference, the change from it too.
    static juce::String caption (const LoudnessMeter::Figures& figures, const LoudnessMeter::Figures* reference = nullptr);

    static LoudnessMeter::Figures difference (const LoudnessMeter::Figures& in, const LoudnessMeter::Figures& out);

    // One decimal, with a sign when asked; "-inf" for silence, "n/a" for no number.
    static juce::String number (double value, bool withSign = false);
};
