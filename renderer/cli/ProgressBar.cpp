/*
 * Draws a single progress line, rewriting it in place with a carriage return, and ends it with a
 * newline in finish. formatLine is also what BatchProgress uses for each of its lines.
 */
#include "cli/ProgressBar.h"

#include <unistd.h>

ProgressBar::ProgressBar (std::ostream& streamToUse, bool isEnabled, juce::String labelToShow, double secondsOfAudio)
    : stream (streamToUse),
      enabled (isEnabled),
      label (std::move (labelToShow)),
      audioSeconds (secondsOfAudio),
      startMs (juce::Time::getMillisecondCounterHiRes())
{
}

void ProgressBar::update (double done)
{
    if (! enabled)
        return;

    const auto now = juce::Time::getMillisecondCounterHiRes();

    // An update at 1 draws even inside the 100 ms window, so the bar is not left short of 100 %.
    if (done < 1.0 && now - lastDrawMs < 100.0)
        return;

    lastDrawMs = now;
    const auto elapsedSeconds = juce::jmax (1.0e-6, (now - startMs) / 1000.0);
    stream << "\r" << formatLine (label, done, done * audioSeconds / elapsedSeconds) << std::flush;
    drawn = true;
}

void ProgressBar::finish()
{
    if (enabled && drawn)
        stream << "\n" << std::flush;

    drawn = false;
}

bool ProgressBar::stderrIsTerminal()
{
    return isatty (STDERR_FILENO) != 0;
}

juce::String ProgressBar::formatLine (const juce::String& label, double done, double timesRealTime)
{
    constexpr int width = 30;
    const auto clamped = juce::jlimit (0.0, 1.0, done);
    // The bar has 30 cells. For example, done 0.5 fills 15 with # and leaves 15 as -, and the
    // percentage reads " 50 %". A done value outside 0 to 1 is clamped first.
    const auto filled = (int) std::floor (clamped * width);

    return label + " [" + juce::String::repeatedString ("#", filled) + juce::String::repeatedString ("-", width - filled)
           + "] " + juce::String (juce::roundToInt (clamped * 100.0)).paddedLeft (' ', 3) + " %  "
           + juce::String (timesRealTime, 1) + "x real time";
}
