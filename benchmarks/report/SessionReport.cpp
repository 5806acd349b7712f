/*
 * Prints the listening report's figures for a session that changes over time: fizz automation
 * ramps, loud entries after silence, and the level matching's gain on a looped band mix. Each
 * function builds its test signal once and scales it to a LUFS target where needed. It then runs
 * the signal through a fresh Host for each setting and prints one row per flavour. automation
 * hands each ramp to AutomationMeasure's excess. entries builds its input with entryAfterSilence
 * and measures it with entryLevels. pumping steps a host 32 samples at a time and reads the gain
 * through ProcessorTestAccess.
 */
#include "SessionReport.h"

#include "AutomationMeasure.h"
#include "LoudnessMeasure.h"
#include "ProcessorTestAccess.h"

#include <cstdio>

namespace SessionReport
{
using namespace AutomationMeasure;

namespace
{
constexpr int rate = 48000;

struct NamedRamp
{
    const char* name;
    Ramp ramp;
};

// The fields read as start, end, duration in seconds and spacing of points in samples, as the
// labels show. 480 samples is 10 ms at 48 kHz, 960 is 20 ms, 512 is one block and 1 is every
// sample. A duration of 0 is the jump at once.
const NamedRamp ramps[] = {
    { "0->100 in 2 s, a point every 10 ms", { 0.0f, 100.0f, 2.0, 480 } },
    { "80->100 in 0.5 s, every 20 ms", { 80.0f, 100.0f, 0.5, 960 } },
    { "0->99.99 in 2 s, every block", { 0.0f, 99.99f, 2.0, 512 } },
    { "100->0 in 2 s, every 10 ms", { 100.0f, 0.0f, 2.0, 480 } },
    { "20->70 in 50 ms, every sample", { 20.0f, 70.0f, 0.05, 1 } },
    { "0->100 at once", { 0.0f, 100.0f, 0.0, 1 } },
};
} // namespace

void automation()
{
    std::printf ("Fizz automation on a 1 kHz sine at -12 dBFS: peak and largest curvature (second difference) from the\n"
                 "ramp's start on, over the steady outputs' highest at the values it passes (dB); worst over\n"
                 "carbonated on and off, HQ on and off\n");
    // 4.5 s of a 1 kHz sine at amplitude 0.25, about -12 dBFS.
    const auto tone = sine (1000.0, 0.25f, 4 * rate + rate / 2);
    for (const auto& [name, ramp] : ramps)
    {
        std::printf ("  %s\n", name);
        for (int flavor = 0; flavor < 5; ++flavor)
        {
            // Both fields start so low that the first run replaces them.
            Excess worst { -100.0, -100.0 };
            for (const bool carbonated : { true, false })
                for (const bool hq : { true, false })
                {
                    // These settings give no fizz value: the ramp drives fizz.
                    const auto e = excess ({ flavor, carbonated, hq }, tone, ramp);
                    // Each field keeps its own maximum, so the printed peak and curvature may come
                    // from different runs.
                    worst = { juce::jmax (worst.peakDb, e.peakDb), juce::jmax (worst.curvatureDb, e.curvatureDb) };
                }
            std::printf ("    %-12s peak %+6.2f   curvature %+6.1f\n", flavorNames[flavor], worst.peakDb, worst.curvatureDb);
        }
    }
}

namespace
{
// One second of `signal` repeated after `silenceSeconds` of silence: the entry and any later
// second hold the same input.
juce::AudioBuffer<float> entryAfterSilence (const juce::AudioBuffer<float>& signal, double silenceSeconds, double seconds)
{
    // With 1 s of silence and 4.5 s after it, this gives 48000 silent samples and 264000 in all.
    const auto silence = juce::roundToInt (silenceSeconds * rate), length = silence + juce::roundToInt (seconds * rate);
    juce::AudioBuffer<float> buffer (2, length);
    buffer.clear();
    // Copies `signal` in one-second steps from the end of the silence on; the last copy is cut to
    // what remains, 24000 samples in that example. `signal` needs two channels and at least `rate`
    // samples.
    for (int at = silence; at < length; at += rate)
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, at, signal, ch, 0, juce::jmin (rate, length - at));
    return buffer;
}

struct Entry
{
    double first20Db, first50Db, peakDb;   // against the same second three seconds on
};

Entry entryLevels (const Settings& s, const juce::AudioBuffer<float>& input, double silenceSeconds)
{
    Host host (s);
    auto out = input;
    host.run (out);
    // The entry is looked for where it comes out: the end of the silence plus the processor's
    // reported latency.
    const auto at = juce::roundToInt (silenceSeconds * rate) + host.processor.getLatencySamples();
    // Three seconds on, the input is the same second of `signal` again. With 1 s of silence and
    // 4.5 s of signal this is 192000 plus the latency, and its 50 ms window still fits in 264000
    // samples.
    const auto later = at + 3 * rate;
    const auto level = [&] (int from, double seconds) { return rms (out, from, from + juce::roundToInt (seconds * rate)); };
    // Peak over both channels across 2400 samples (50 ms).
    const auto peak = [&] (int from) { return juce::jmax (out.getMagnitude (0, from, rate / 20), out.getMagnitude (1, from, rate / 20)); };
    // Each figure is entry over later, in dB: 0 dB means the entry already plays at its steady
    // level.
    return { toDb (level (at, 0.02) / level (later, 0.02)), toDb (level (at, 0.05) / level (later, 0.05)), toDb (peak (at) / peak (later)) };
}
} // namespace

void entries()
{
    std::printf ("A loud entry (-14 LUFS) after 1 s of silence from preparation: the first 20 ms and 50 ms (RMS) and the\n"
                 "first 50 ms' peak over the same input three seconds on (dB); fizz 50 / 100, HQ on\n");
    std::vector<std::pair<const char*, juce::AudioBuffer<float>>> signals;
    signals.emplace_back ("noise", pinkNoise (0.1f, rate, 3));
    signals.emplace_back ("chord", TestSignals::chord (rate, rate));
    signals.emplace_back ("drums", TestSignals::drumLoop (rate, rate));
    // Each one-second signal is brought to -14 LUFS before it is repeated.
    for (auto& [name, signal] : signals)
        LoudnessMeasure::scaleTo (signal, -14.0, rate);

    for (auto& [name, signal] : signals)
    {
        const auto input = entryAfterSilence (signal, 1.0, 4.5);
        std::printf ("  %s\n", name);
        for (int flavor = 0; flavor < 5; ++flavor)
            for (const bool carbonated : { true, false })
            {
                std::printf ("    %-24s", (juce::String (flavorNames[flavor]) + (carbonated ? " carbonated" : " flat")).toRawUTF8());
                for (const float fizz : { 50.0f, 100.0f })
                {
                    const auto e = entryLevels ({ flavor, carbonated, true, fizz }, input, 1.0);
                    std::printf ("   20 ms %+5.1f  50 ms %+5.1f  peak %+5.1f", e.first20Db, e.first50Db, e.peakDb);
                }
                std::printf ("\n");
            }
    }
}

namespace
{
struct GainTrace
{
    double rangeDb, stdDevDb, worstFromMeanDb;
};

// The level matching's gain on the looped band mix at -18 LUFS, read every 32 samples from 2 s on.
GainTrace gainOnBandMix (const Settings& s, const juce::AudioBuffer<float>& mix)
{
    // 32 is also the host's block size: the host runs one block at a time, in place, and the gain
    // is read after each block.
    constexpr int step = 32;
    Host host (s, rate, step);
    auto buffer = mix;
    std::vector<double> gains;
    for (int at = 0; at + step <= buffer.getNumSamples(); at += step)
    {
        host.run (buffer, at, at + step);
        // Readings start at 2 s, sample 96000; an 8 s mix gives (384000 - 96000) / 32 = 9000 of
        // them.
        if (at >= 2 * rate)
            gains.push_back (toDb (ProcessorTestAccess::levelMatchingGain (host.processor)));
    }
    double sum = 0.0, squares = 0.0;
    for (const auto g : gains)
        sum += g;
    const auto mean = sum / static_cast<double> (gains.size());
    // The range endpoints start at the mean, which lies between the lowest and highest reading.
    auto low = mean, high = mean;
    for (const auto g : gains)
    {
        squares += (g - mean) * (g - mean);
        low = juce::jmin (low, g);
        high = juce::jmax (high, g);
    }
    // The range is high minus low, the standard deviation divides by the count, and the last
    // figure is the larger distance from the mean in either direction.
    return { high - low, std::sqrt (squares / static_cast<double> (gains.size())), juce::jmax (high - mean, mean - low) };
}
} // namespace

void pumping()
{
    std::printf ("The level matching's gain on a looped band mix (110 BPM, -18 LUFS) from 2 s to 8 s: range, std-dev and\n"
                 "largest distance from its mean (dB), HQ on, fizz 25 / 50 / 100\n");
    auto mix = TestSignals::bandMix (8 * rate, rate);
    LoudnessMeasure::scaleTo (mix, -18.0, rate);
    // Worst distance from the mean over all thirty runs: ten rows times three fizz values.
    auto worst = 0.0;
    for (int flavor = 0; flavor < 5; ++flavor)
        for (const bool carbonated : { true, false })
        {
            std::printf ("  %-24s", (juce::String (flavorNames[flavor]) + (carbonated ? " carbonated" : " flat")).toRawUTF8());
            for (const float fizz : { 25.0f, 50.0f, 100.0f })
            {
                const auto t = gainOnBandMix ({ flavor, carbonated, true, fizz }, mix);
                worst = juce::jmax (worst, t.worstFromMeanDb);
                std::printf ("   %4.2f %4.2f %4.2f", t.rangeDb, t.stdDevDb, t.worstFromMeanDb);
            }
            std::printf ("\n");
        }
    std::printf ("  furthest from the mean: %.2f dB\n", worst);
}
} // namespace SessionReport
