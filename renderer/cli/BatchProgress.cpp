/*
 * Tracks the files currently rendering and redraws their progress lines as one block at the bottom
 * of the stream. Every public call takes the mutex, so worker threads can report at the same time.
 * started adds a file, update changes its fraction, and finished removes it and prints its last
 * line above the block. Each redraw first erases as many lines as the previous one drew.
 */
#include "cli/BatchProgress.h"

#include "cli/ProgressBar.h"

BatchProgress::BatchProgress (std::ostream& streamToUse, bool isEnabled, int filesInBatch)
    : stream (streamToUse), enabled (isEnabled), numFiles (filesInBatch)
{
}

void BatchProgress::started (int index, const juce::String& name, double audioSeconds)
{
    if (! enabled)
        return;

    const std::lock_guard<std::mutex> guard (lock);
    // With several files, the label gets a count that starts at one. For example, index 0 of 3
    // reads "[1/3] name".
    const auto label = numFiles > 1 ? "[" + juce::String (index + 1) + "/" + juce::String (numFiles) + "] " + name : name;
    running.push_back ({ index, label, audioSeconds, juce::Time::getMillisecondCounterHiRes(), 0.0 });
    redraw ({});
}

void BatchProgress::update (int index, double done)
{
    if (! enabled)
        return;

    const std::lock_guard<std::mutex> guard (lock);
    auto file = find (index);

    if (file == running.end())
        return;

    file->done = done;

    // lastDrawMs starts far in the past, so the first update always draws. After that there is at
    // most one redraw per 100 ms, counted across all files together.
    if (juce::Time::getMillisecondCounterHiRes() - lastDrawMs >= 100.0)
        redraw ({});
}

void BatchProgress::finished (int index, bool succeeded)
{
    if (! enabled)
        return;

    const std::lock_guard<std::mutex> guard (lock);
    auto file = find (index);

    if (file == running.end())
        return;

    file->done = 1.0;
    // A failed file's last line carries no bar and no speed.
    const auto line = succeeded ? lineFor (*file, juce::Time::getMillisecondCounterHiRes()) : file->label + "  failed";
    // The entry is erased before the redraw, so the finished line is printed once, above the
    // block, and not again inside it.
    running.erase (file);
    redraw ({ line });
}

void BatchProgress::message (const juce::String& line)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (enabled)
        redraw ({ line });
    else
        stream << line << "\n" << std::flush;
}

juce::String BatchProgress::lineFor (const Running& file, double nowMs) const
{
    // Speed is seconds of audio done per second of wall time. For example, half of 60 s rendered
    // in 10 s gives 3.0x. Elapsed time is held at 1 µs or more, so a call in the first instant
    // cannot divide by zero.
    const auto elapsedSeconds = juce::jmax (1.0e-6, (nowMs - file.startMs) / 1000.0);
    return ProgressBar::formatLine (file.label, file.done, file.done * file.audioSeconds / elapsedSeconds);
}

std::vector<BatchProgress::Running>::iterator BatchProgress::find (int index)
{
    return std::find_if (running.begin(), running.end(), [index] (const Running& file) { return file.index == index; });
}

// Moves up over the running files' lines, prints the newly finished lines where they were, and
// the running files below them again.
void BatchProgress::redraw (const juce::StringArray& finishedLines)
{
    const auto now = juce::Time::getMillisecondCounterHiRes();

    // ESC[nF moves the cursor to the start of the line n lines up, and ESC[J clears from there to
    // the end of the screen. Together they wipe the block drawn last time.
    if (drawnLines > 0)
        stream << "\x1b[" << drawnLines << "F\x1b[J";

    for (const auto& line : finishedLines)
        stream << line << "\n";

    for (const auto& file : running)
        stream << lineFor (file, now) << "\n";

    stream << std::flush;
    drawnLines = (int) running.size();
    lastDrawMs = now;
}
