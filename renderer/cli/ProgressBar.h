#pragma once

#include <juce_core/juce_core.h>

#include <ostream>

// A one-line progress bar with percentage and speed in multiples of real time, redrawn in
// place. Silent when disabled, so logs and pipes get no control characters.
class ProgressBar
{
public:
    ProgressBar (std::ostream& stream, bool enabled, juce::String label, double audioSeconds);

    // done: 0 to 1. Redraws at most every 100 ms, and always at 1.
    void update (double done);

    // Ends the line once the bar has been drawn.
    void finish();

    // Only a terminal gets a bar.
    static bool stderrIsTerminal();

    static juce::String formatLine (const juce::String& label, double done, double timesRealTime);

private:
    std::ostream& stream;
    bool enabled;
    juce::String label;
    double audioSeconds;
    double startMs;
    double lastDrawMs = -1.0e9;
    bool drawn = false;
};
