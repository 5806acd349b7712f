#pragma once

#include <juce_core/juce_core.h>

#include <mutex>
#include <ostream>
#include <vector>

// What a batch shows while it runs, from any worker thread. On a terminal: one progress line per
// file being rendered, redrawn in place below the lines of the files already finished, so every
// file shows. Otherwise silent, apart from the messages it is given.
class BatchProgress
{
public:
    BatchProgress (std::ostream& stream, bool enabled, int numFiles);

    void started (int index, const juce::String& name, double audioSeconds);
    // done: 0 to 1. Redraws at most every 100 ms.
    void update (int index, double done);
    void finished (int index, bool succeeded);

    // A line that always shows, terminal or not (an error).
    void message (const juce::String& line);

private:
    struct Running
    {
        int index;
        juce::String label;
        double audioSeconds, startMs, done;
    };

    juce::String lineFor (const Running& file, double nowMs) const;
    std::vector<Running>::iterator find (int index);
    void redraw (const juce::StringArray& finishedLines);

    std::mutex lock;
    std::ostream& stream;
    bool enabled;
    int numFiles;
    std::vector<Running> running;
    int drawnLines = 0;
    double lastDrawMs = -1.0e9;
};
