// Measures the chain as a listener hears it and prints one figure per question: HQ alignment,
// level matching, bad input, clicks at switches, thumps, block-size dependence, bypass timing,
// and loudness on music-like signals (ITU-R BS.1770 through libebur128).
// Usage: effervo_listening_report [loudness | music | steps | blocks | rates | automation | entries |
// pumping]   (48 kHz stereo, 512-sample blocks unless stated; with "loudness" only the loudness
// figures, with one of the others only that part of them)
#include "LoudnessMeasure.h"
#include "ProcessorHost.h"
#include "SessionReport.h"
#include "SpeechSignal.h"
#include "processor/EffectsChain.h"

#include <cstdio>
#include <map>

namespace
{
using namespace ChainHost;
using namespace LoudnessMeasure;
using TestSignals::chord;
using TestSignals::drumLoop;
using TestSignals::speech;
// Every length and position in this file counts samples at this rate, so 4 * rate is four seconds
// and rate / 100 is 10 ms.
constexpr int rate = 48000;

// Amplitude of the component at `hz` over [start, end), by correlation.
double toneLevel (const juce::AudioBuffer<float>& buffer, double hz, int start, int end)
{
    // Correlates channel 0 with a sine and a cosine at `hz`; combining the two sums with hypot
    // makes the result independent of the tone's phase. For amplitude 0.01 over N samples, the two
    // sums together come to about 0.01 * N / 2, so 2 * hypot / N returns 0.01.
    double in = 0.0, quad = 0.0;
    for (int i = start; i < end; ++i)
    {
        const auto angle = 2.0 * pi * hz * i / rate;
        in += buffer.getSample (0, i) * std::sin (angle);
        quad += buffer.getSample (0, i) * std::cos (angle);
    }
    return 2.0 * std::hypot (in, quad) / (end - start);
}

// Two -40 dBFS tones in one file: the level of the high one over the low one, in dB.
double twoToneDifference (const Settings& s, double low, double high)
{
    // Four seconds at amplitude 0.01, which is -40 dBFS; only the last two seconds are measured,
    // after the chain has settled.
    constexpr int length = 4 * rate;
    auto buffer = sine (low, 0.01f, length);
    const auto other = sine (high, 0.01f, length);
    // Both tones go into both channels at the same level, so any difference in the result comes
    // from the chain alone: 0 dB means it treats the two frequencies alike.
    for (int ch = 0; ch < 2; ++ch)
        buffer.addFrom (ch, 0, other, ch, 0, length);
    Host host (s);
    host.run (buffer);
    // Each tone is read from 2 s to the end of the processed buffer; a ratio of 2 prints about +6
    // dB.
    return toDb (toneLevel (buffer, high, 2 * rate, length) / toneLevel (buffer, low, 2 * rate, length));
}

// Runs a copy of `input` through a fresh host at the given block size and returns the RMS of the
// last quarter in dB. For an 8 s input that is samples 288000 to 384000, from 6 s on.
double settledLevelDb (const Settings& s, const juce::AudioBuffer<float>& input, int block = 512)
{
    Host host (s, rate, block);
    auto buffer = input;
    host.run (buffer);
    return toDb (rms (buffer, input.getNumSamples() * 3 / 4, input.getNumSamples()));
}

void alignment()
{
    std::printf ("HQ alignment, two tones at -40 dBFS (high minus low, dB)\n");
    // Each case runs with HQ on and then off, so the two lines for a case can be compared. The
    // settings' second value is carbonation and the fourth is the fizz amount named in the label.
    for (const bool hq : { true, false })
    {
        std::printf ("  Lemon-Lime fizz 0, 4 kHz vs 500 Hz, HQ %s: %+.2f\n", hq ? "on " : "off", twoToneDifference ({ 3, true, hq, 0.0f }, 500.0, 4000.0));
        std::printf ("  Lemon-Lime fizz 50, 2125 Hz vs 500 Hz, HQ %s: %+.2f\n", hq ? "on " : "off", twoToneDifference ({ 3, true, hq, 50.0f }, 500.0, 2125.0));
        std::printf ("  Cherry fizz 100, 4 kHz vs 500 Hz, HQ %s: %+.2f\n", hq ? "on " : "off", twoToneDifference ({ 1, true, hq, 100.0f }, 500.0, 4000.0));
    }
}

void levels()
{
    std::printf ("Level out at output gain 0 dB, fizz 100 (dBFS RMS over the last quarter of 8 s)\n");
    // Pink noise seeded with 11; the -20.00 in the input line is printed as given, not measured.
    const auto pink = pinkNoise (0.1f, 8 * rate, 11);
    const auto loud = sine (1000.0, 1.0f, 8 * rate), quiet = sine (1000.0, 0.1f, 8 * rate);
    // The sines' own RMS is measured. A sine's RMS lies about 3.01 dB below its peak, so these
    // show near -3.01 and -23.01.
    std::printf ("  input: pink noise -20.00, 0 dBFS sine %.2f, -20 dBFS sine %.2f\n", toDb (rms (loud, 0, 8 * rate)), toDb (rms (quiet, 0, 8 * rate)));
    // Five flavours, each carbonated and flat: ten rows, each with three settled levels.
    for (int flavor = 0; flavor < 5; ++flavor)
        for (const bool carbonated : { true, false })
        {
            const Settings s { flavor, carbonated, true, 100.0f };
            std::printf ("  %-30s pink %7.2f   0 dBFS sine %7.2f   -20 dBFS sine %7.2f\n", describe (s).toRawUTF8(),
                         settledLevelDb (s, pink), settledLevelDb (s, loud), settledLevelDb (s, quiet));
        }
}

void blockSizes()
{
    std::printf ("Grape, steady pink noise: level at blocks of 1 minus blocks of 512 (dB)\n");
    // Six seconds of noise seeded with 5, so the measured quarter runs from 4.5 s to 6 s.
    const auto pink = pinkNoise (0.1f, 6 * rate, 5);
    const Settings grape { 2, true, true, 80.0f };
    // Blocks of 1 minus blocks of 512: +0.000 means the steady level does not depend on the host's
    // block size.
    std::printf ("  %+.3f\n", settledLevelDb (grape, pink, 1) - settledLevelDb (grape, pink, 512));
}

void badInput()
{
    std::printf ("One bad sample in a -12 dBFS 220 Hz sine, every flavour x switch x HQ: worst level\n"
                 "difference from a clean twin, 100 ms to 500 ms after (dB), and whether all output stayed finite\n");
    // Each bad value is tried against all twenty combinations of five flavours, carbonation on and
    // off, and HQ on and off; `worst` and `finite` collect over those twenty runs.
    const float values[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1.0e30f };
    const char* names[] = { "NaN", "+Inf", "1e30" };
    for (int v = 0; v < 3; ++v)
    {
        auto worst = 0.0;
        auto finite = true;
        for (int flavor = 0; flavor < 5; ++flavor)
            for (const bool carbonated : { true, false })
                for (const bool hq : { true, false })
                {
                    // Two hosts with identical settings: `twin` gets the clean sine and `hit` the
                    // same sine with one sample replaced, so any later difference is what that one
                    // sample left behind.
                    Host twin ({ flavor, carbonated, hq, 60.0f }), hit ({ flavor, carbonated, hq, 60.0f });
                    // 72000 samples is 1.5 s; the bad value goes into channel 0 at sample 48000,
                    // one second in.
                    auto clean = sine (220.0, 0.25f, 72000), dirty = clean;
                    dirty.setSample (0, 48000, values[v]);
                    twin.run (clean);
                    hit.run (dirty);
                    // Checks the whole dirty output, including the samples around the bad one.
                    finite = finite && allFinite (dirty);
                    // Uses 480-sample (10 ms) windows from 52800, 100 ms after the bad sample, up
                    // to 72000, 500 ms after. Each window's dirty-over-clean RMS ratio is taken in
                    // absolute dB, so a dip and a rise count alike.
                    for (int start = 48000 + rate / 10; start < 72000; start += rate / 100)
                        worst = juce::jmax (worst, std::abs (toDb (rms (dirty, start, start + rate / 100) / rms (clean, start, start + rate / 100))));
                }
        std::printf ("  %-5s %.2f dB, %s\n", names[v], worst, finite ? "finite" : "NOT FINITE");
    }
}

// Largest step from the change until 20 ms after a switch ends, over the largest steady step
// before it or after it has settled (the new setting may have sharper harmonics of its own).
double clickRatio (const Settings& from, const juce::ParameterID& id, float before, float after, int block)
{
    // 49152 is 12 × 4096, so it is also a multiple of 512 and 64: at every block size tested, the
    // switch falls on a block boundary. 96000 samples is two seconds.
    constexpr int at = 12 * 4096, length = 96000;
    Host host (from, rate, block);
    host.set (id, before);
    host.processor.prepareToPlay (rate, block);
    auto buffer = sine (220.0, 0.25f, length);
    // The first run ends exactly at the switch and the second starts there with the new value, in
    // the same buffer.
    host.run (buffer, 0, at);
    host.set (id, after);
    host.run (buffer, at, length);
    // Both steady windows are rate / 5 = 9600 samples, 200 ms.
    const auto steady = juce::jmax (largestStep (buffer, at - rate / 5, at), largestStep (buffer, length - rate / 5, length));
    // The window runs from the switch to 20 ms past EffectsChain::switchSeconds. A ratio of 1
    // prints as +0.0 dB; a positive figure means a step larger than anything the steady signal
    // makes.
    return largestStep (buffer, at, at + static_cast<int> ((EffectsChain::switchSeconds + 0.02) * rate)) / steady;
}

void switches()
{
    std::printf ("Switching on a -12 dBFS 220 Hz sine: largest step within 80 ms over the steady one, worst case (dB)\n");
    // One row per parameter with its two values; each switch is made in both directions.
    struct Kind { const char* name; const juce::ParameterID& id; float a, b; };
    const Kind kinds[] = { { "carbonated", ParameterIDs::Filter::carbonated, 1.0f, 0.0f },
                           { "HQ", ParameterIDs::Global::qualityMode, 0.0f, 1.0f },
                           { "bypass", ParameterIDs::Global::bypass, 0.0f, 1.0f },
                           { "fizz 0 to 100", ParameterIDs::Filter::fizzAmount, 0.0f, 100.0f } };
    for (const int block : { 64, 512, 4096 })
    {
        auto flavourWorst = 0.0;
        // Every ordered pair of different flavours, twenty switches in all, each carbonated with
        // HQ on and fizz 60; the host starts in the `from` flavour.
        for (int from = 0; from < 5; ++from)
            for (int to = 0; to < 5; ++to)
                if (from != to)
                    flavourWorst = juce::jmax (flavourWorst, clickRatio ({ from, true, true, 60.0f }, ParameterIDs::Flavor::type, (float) from, (float) to, block));
        std::printf ("  blocks of %4d: flavour %+.1f", block, toDb (flavourWorst));
        for (const auto& k : kinds)
        {
            auto worst = 0.0;
            // For each kind, every flavour with the switch made both ways gives ten runs per kind
            // and block size; only the largest ratio is printed.
            for (int flavor = 0; flavor < 5; ++flavor)
                for (const auto& [a, b] : { std::pair { k.a, k.b }, std::pair { k.b, k.a } })
                    worst = juce::jmax (worst, clickRatio ({ flavor, true, true, 60.0f }, k.id, a, b, block));
            std::printf (", %s %+.1f", k.name, toDb (worst));
        }
        std::printf ("\n");
    }
}

void thumps()
{
    std::printf ("Silence in: peak out within 0.5 s (dBFS)\n");
    for (int flavor = 0; flavor < 5; ++flavor)
    {
        Host host ({ flavor, true, true, 50.0f });
        // Half a second of silence. The buffer is cleared because a juce::AudioBuffer's
        // constructor leaves its samples uninitialised.
        juce::AudioBuffer<float> silence (2, rate / 2);
        silence.clear();
        host.run (silence);
        // Peak over both channels of the first half second after preparation.
        const auto afterPrepare = silence.getMagnitude (0, rate / 2);
        // Switches to the next flavour, wrapping from the fifth back to the first.
        host.set (ParameterIDs::Flavor::type, (float) ((flavor + 1) % 5));
        // Cleared again, because the previous run wrote its output into this buffer.
        silence.clear();
        host.run (silence);
        // "silent" is printed only for an output of exactly zero; anything else is shown in dBFS
        // with one decimal.
        std::printf ("  %-12s after prepareToPlay %s, after switching to %s %s\n", flavorNames[flavor],
                     afterPrepare > 0.0f ? juce::String (toDb (afterPrepare), 1).toRawUTF8() : "silent",
                     flavorNames[(flavor + 1) % 5],
                     silence.getMagnitude (0, rate / 2) > 0.0f ? juce::String (toDb (silence.getMagnitude (0, rate / 2)), 1).toRawUTF8() : "silent");
    }
}

void bypassTiming()
{
    // HQ on, with fizz left at the settings' default.
    Host host ({ 0, true, true });
    host.set (ParameterIDs::Global::bypass, 1.0f);
    host.processor.prepareToPlay (rate, 512);
    // 4096 samples of noise at amplitude 0.5, seeded with 1.
    auto buffer = noise (0.5f, 4096, 1);
    const auto input = buffer;
    host.run (buffer);
    int offset = -1;
    // Tries delays 0 to 31 and stops at the first that matches; `offset` stays -1 if none does.
    for (int d = 0; d < 32 && offset < 0; ++d)
    {
        auto same = true;
        for (int i = d; i < 4096 && same; ++i)
            same = std::abs (buffer.getSample (0, i) - input.getSample (0, i - d)) <= 0.0f;
        offset = same ? d : -1;
    }
    // The two numbers agree when the reported latency equals the bypassed path's delay; -1 means
    // no delay up to 31 samples reproduces the input.
    std::printf ("Bypass with HQ on: output is the input delayed by %d samples; reported latency %d\n", offset, host.processor.getLatencySamples());
}

//==============================================================================
// Loudness on music-like signals.

struct Music
{
    const char* name;
    juce::AudioBuffer<float> audio;   // at -18 LUFS
};

// Builds the signals at `sampleRate` and `length` in a fixed order: pink (seed 11), drums, chord,
// then speech when it could be made. Callers rely on that order, so drums is element 1.
std::vector<Music> musicAt (double sampleRate, int length)
{
    std::vector<Music> music;
    music.push_back ({ "pink", pinkNoise (0.1f, length, 11, sampleRate) });
    music.push_back ({ "drums", drumLoop (length, sampleRate) });
    music.push_back ({ "chord", chord (length, sampleRate) });
    // An empty buffer from speech() leaves the speech entry out, with a line saying so, so the
    // vector then has three entries instead of four.
    if (auto words = speech (length, sampleRate); words.getNumSamples() > 0)
        music.push_back ({ "speech", std::move (words) });
    else
        std::printf ("speech: NOT MEASURED (espeak-ng is not installed)\n");
    // Every signal is brought to -18 LUFS integrated, so the signals differ in character but not
    // in loudness.
    for (auto& m : music)
        scaleTo (m.audio, -18.0, sampleRate);
    return music;
}

// Processes a copy, leaving `input` untouched so one signal can go through many settings.
juce::AudioBuffer<float> processed (const Settings& s, const juce::AudioBuffer<float>& input, double sampleRate, int block = 512)
{
    Host host (s, sampleRate, block);
    auto buffer = input;
    host.run (buffer);
    return buffer;
}

// Integrated loudness out minus in over the last three quarters (the first second settles); a
// cell more than 1 LU off is marked with '!' and counted.
void musicLoudness()
{
    int failing = 0, cells = 0;
    // Counts every cell and every failure, and returns the mark printed after the figure: '!'
    // beyond 1 LU either way, for example -1.3 or +1.1, and a space for -0.8.
    const auto mark = [&] (double difference)
    {
        ++cells;
        const auto fails = std::abs (difference) > 1.0;
        failing += fails ? 1 : 0;
        return fails ? '!' : ' ';
    };
    for (const double sampleRate : { 44100.0, 96000.0 })
    {
        // 8 s per signal: at 44.1 kHz that is 352800 samples measured from 88200, and at 96 kHz
        // 768000 samples from 192000.
        const auto length = juce::roundToInt (8.0 * sampleRate), from = length / 4;
        const auto music = musicAt (sampleRate, length);
        std::printf ("Integrated loudness out minus in at %.1f kHz, -18 LUFS in, HQ on (LU), fizz 50 / 100\n", sampleRate / 1000.0);
        std::printf ("  %-26s", "");
        for (const auto& m : music)
            std::printf (" %15s", m.name);
        std::printf ("\n");
        for (int flavor = 0; flavor < 5; ++flavor)
            for (const bool carbonated : { true, false })
            {
                std::printf ("  %-26s", (juce::String (flavorNames[flavor]) + (carbonated ? " carbonated" : " flat")).toRawUTF8());
                for (const auto& m : music)
                {
                    // The input is measured over the same window, so each cell shows the chain's
                    // change alone.
                    const auto in = integrated (m.audio, from, length, sampleRate);
                    // Each cell holds two figures, fizz 50 and fizz 100, both with HQ on.
                    const auto half = integrated (processed ({ flavor, carbonated, true, 50.0f }, m.audio, sampleRate), from, length, sampleRate);
                    const auto full = integrated (processed ({ flavor, carbonated, true, 100.0f }, m.audio, sampleRate), from, length, sampleRate);
                    std::printf ("  %+5.1f%c/ %+5.1f%c", half - in, mark (half - in), full - in, mark (full - in));
                }
                std::printf ("\n");
            }
    }
    // Totals cover both rates: ten rows × signals × two fizz values × two rates, which is 160
    // cells with speech and 120 without. PASS needs no failing cell.
    std::printf ("  within +-1 LU: %d of %d cells%s\n", cells - failing, cells, failing == 0 ? " (PASS)" : " (FAIL)");
}

// Four seconds at -18 LUFS, then the same signal moved by a step: the momentary loudness out
// after the step against what it settles to (the last second's integrated loudness).
void levelSteps()
{
    constexpr double sampleRate = 48000.0;
    // Eight seconds: the step comes at sample 192000, and the settled level is read from the last
    // 48000.
    const auto half = juce::roundToInt (4.0 * sampleRate), length = 2 * half;
    // The flavours' own delays and ringing carry the loud passage on for a few milliseconds
    // (Orange Cream's resonance, Grape's vibrato): the new level is measured from 50 ms on.
    const auto settle = juce::roundToInt (0.05 * sampleRate);
    const auto music = musicAt (sampleRate, length);
    std::printf ("Level steps at 48 kHz, HQ on: momentary loudness (only audio from 50 ms after the step on) over the\n"
                 "settled level (the last second): highest, and 500 ms after the step (LU); worst over every flavour x switch,\n"
                 "fizz 50 and 100\n");
    for (const auto& m : music)
    {
        if (std::string (m.name) == "drums" || std::string (m.name) == "speech")
            continue;   // their momentary loudness moves with the beat or the words
        for (const double stepDb : { -24.0, -12.0, 12.0, 24.0 })
        {
            auto input = m.audio;
            // Only the second half is scaled, from sample `half` for `half` samples; a step of -12
            // dB multiplies it by about 0.251, and +24 dB by about 15.85.
            input.applyGain (half, half, (float) juce::Decibels::decibelsToGain (stepDb));
            // worstOver starts so low that the first run replaces it. worstAt500 is compared by
            // absolute value but keeps its sign, so an undershoot prints negative.
            auto worstOver = -100.0, worstAt500 = 0.0;
            juce::String where;
            for (int flavor = 0; flavor < 5; ++flavor)
                for (const bool carbonated : { true, false })
                    for (const float fizz : { 50.0f, 100.0f })
                    {
                        // One run per flavour, carbonation and fizz: twenty runs per signal and
                        // step.
                        const auto out = processed ({ flavor, carbonated, true, fizz }, input, sampleRate);
                        const auto settled = integrated (out, length - juce::roundToInt (sampleRate), length, sampleRate);
                        const auto after = of (out, half + settle, length, sampleRate);
                        // Highest momentary loudness after the step, relative to the settled
                        // level: a positive figure is an overshoot.
                        const auto over = *std::max_element (after.momentary.begin(), after.momentary.end()) - settled;
                        // The series begins 50 ms after the step, so its 0.45 s point is 500 ms
                        // after the step; the index converts 0.45 s into hops.
                        const auto at500 = after.momentary[(size_t) juce::roundToInt (0.45 / hop) - 1] - settled;
                        if (over > worstOver)
                        {
                            // Keeps the setting that gave the highest overshoot, to print beside
                            // it.
                            worstOver = over;
                            where = describe ({ flavor, carbonated, true, fizz });
                        }
                        if (std::abs (at500) > std::abs (worstAt500))
                            worstAt500 = at500;
                    }
            std::printf ("  %-6s step %+3.0f dB: highest %+5.1f (%s), at 500 ms %+5.1f\n", m.name, stepDb, worstOver,
                         where.toRawUTF8(), worstAt500);
        }
    }

    // The table's case: Cola at fizz 100 and 50, a loud passage then a drop; the level of the
    // quiet passage over its input, just after and 4 s after.
    std::printf ("Cola after a loud passage, pink noise: quiet output over its input (dB RMS), 0.1-0.6 s and 3.5-4 s after\n");
    // Cola is flavour 0, carbonated with HQ on; this makes four runs, two fizz values by two
    // drops.
    for (const float fizz : { 100.0f, 50.0f })
        for (const double stepDb : { -24.0, -12.0 })
        {
            // Fresh pink noise at amplitude 0.3 with seed 3, not the scaled music; its second half
            // is then lowered.
            const auto pink = pinkNoise (0.3f, length, 3, sampleRate);
            auto input = pink;
            input.applyGain (half, half, (float) juce::Decibels::decibelsToGain (stepDb));
            const auto out = processed ({ 0, true, true, fizz }, input, sampleRate);
            // 4800 to 28800 samples after the step is 0.1 s to 0.6 s; `late` is the last 24000
            // samples, 3.5 s to 4 s after the step. Both are taken on output and input alike, and
            // the print is output over input in dB.
            const auto early = [&] (const juce::AudioBuffer<float>& b) { return rms (b, half + 4800, half + 28800); };
            const auto late = [&] (const juce::AudioBuffer<float>& b) { return rms (b, length - 24000, length); };
            std::printf ("  fizz %3.0f, drop %+3.0f dB: %+5.1f, %+5.1f\n", fizz, stepDb, toDb (early (out) / early (input)),
                         toDb (late (out) / late (input)));
        }
}

// The drum loop's momentary loudness at host blocks of 64, 512 and 4096 against blocks of 1.
void loudnessBlockSizes()
{
    constexpr double sampleRate = 48000.0;
    const auto length = juce::roundToInt (6.0 * sampleRate);
    // Index 1 is the drum loop, six seconds long.
    const auto drums = musicAt (sampleRate, length)[1].audio;
    std::printf ("Drums at host blocks against blocks of 1: largest momentary loudness difference after 1 s (LU), fizz 100 HQ\n");
    for (int flavor = 0; flavor < 5; ++flavor)
        for (const bool carbonated : { true, false })
        {
            const Settings s { flavor, carbonated, true, 100.0f };
            // Blocks of 1 give each setting's reference series.
            const auto reference = of (processed (s, drums, sampleRate, 1), 0, length, sampleRate).momentary;
            std::printf ("  %-34s", describe (s).toRawUTF8());
            for (const int block : { 64, 512, 4096 })
            {
                const auto m = of (processed (s, drums, sampleRate, block), 0, length, sampleRate).momentary;
                auto worst = 0.0;
                // Starts at the series index for one second, so the first second is skipped; each
                // later point compares the same instant in both series.
                for (size_t k = (size_t) (1.0 / hop); k < m.size(); ++k)
                    worst = juce::jmax (worst, std::abs (m[k] - reference[k]));
                std::printf ("  %4d: %.2f", block, worst);
            }
            std::printf ("\n");
        }
}

// The output itself at host blocks of 32, 512, 1024 and 4096 against blocks of 1: the largest
// sample difference, in dBFS (Grape flat's noise is random by design, so it is left out).
void outputBlockSizes()
{
    constexpr double sampleRate = 48000.0;
    // Three seconds of pink noise, seed 7.
    const auto pink = pinkNoise (0.1f, juce::roundToInt (3.0 * sampleRate), 7);
    std::printf ("The output at host blocks against blocks of 1, pink noise at -20 dBFS, fizz 100 HQ: largest difference (dBFS)\n");
    for (int flavor = 0; flavor < 5; ++flavor)
        for (const bool carbonated : { true, false })
        {
            if (flavor == 2 && ! carbonated)
                continue;
            const Settings s { flavor, carbonated, true, 100.0f };
            const auto reference = processed (s, pink, sampleRate, 1);
            std::printf ("  %-34s", describe (s).toRawUTF8());
            for (const int block : { 32, 512, 1024, 4096 })
            {
                const auto out = processed (s, pink, sampleRate, block);
                auto worst = 0.0f;
                // Covers both channels and every sample: the largest absolute difference anywhere.
                for (int ch = 0; ch < 2; ++ch)
                    for (int k = 0; k < out.getNumSamples(); ++k)
                        worst = juce::jmax (worst, std::abs (out.getSample (ch, k) - reference.getSample (ch, k)));
                // Identical outputs have no finite dB figure, so they print as -999.0.
                std::printf ("  %4d: %7.1f", block, worst > 0.0f ? toDb (worst) : -999.0);
            }
            std::printf ("\n");
        }
}

// Integrated loudness of the output at 192 kHz minus at 48 kHz, the same music at each rate.
void loudnessAcrossRates()
{
    std::printf ("Integrated loudness out at 192 kHz minus at 48 kHz, fizz 100 HQ (LU)\n");
    // The signals are made separately at each rate and keyed by rate; index k picks the same kind
    // of signal at both rates.
    std::map<double, std::vector<Music>> music;
    for (const double sampleRate : { 48000.0, 192000.0 })
        music[sampleRate] = musicAt (sampleRate, juce::roundToInt (6.0 * sampleRate));
    std::printf ("  %-34s", "");
    for (const auto& m : music[48000.0])
        std::printf (" %8s", m.name);
    std::printf ("\n");
    // The same measure on the inputs themselves: the signals are made afresh at each rate.
    std::printf ("  %-34s", "(the input itself)");
    // A baseline row measures the unprocessed inputs the same way, from a third of the way in (2 s
    // to 6 s), so the rows below can be read against how much the inputs themselves differ.
    for (size_t k = 0; k < music[48000.0].size(); ++k)
    {
        const auto& low = music[48000.0][k].audio;
        const auto& high = music[192000.0][k].audio;
        std::printf (" %+8.2f", integrated (high, high.getNumSamples() / 3, high.getNumSamples(), 192000.0)
                                    - integrated (low, low.getNumSamples() / 3, low.getNumSamples(), 48000.0));
    }
    std::printf ("\n");
    for (int flavor = 0; flavor < 5; ++flavor)
        for (const bool carbonated : { true, false })
        {
            const Settings s { flavor, carbonated, true, 100.0f };
            std::printf ("  %-34s", describe (s).toRawUTF8());
            for (size_t k = 0; k < music[48000.0].size(); ++k)
            {
                // lufs[0] holds 48 kHz and lufs[1] holds 192 kHz, in the order of the rate list.
                double lufs[2] {};
                int r = 0;
                for (const double sampleRate : { 48000.0, 192000.0 })
                {
                    const auto& input = music[sampleRate][k].audio;
                    // Each rate's output is measured from a third of its own length, so both
                    // windows cover 2 s to 6 s.
                    lufs[r++] = integrated (processed (s, input, sampleRate), input.getNumSamples() / 3, input.getNumSamples(), sampleRate);
                }
                std::printf (" %+8.2f", lufs[1] - lufs[0]);
            }
            std::printf ("\n");
        }
}
} // namespace

int main (int argc, char** argv)
{
    // Sets up JUCE's GUI and message machinery for the whole of main.
    juce::ScopedJuceInitialiser_GUI messageThread;
    const std::string only = argc < 2 ? "" : argv[1];
    // True for every section when there is no argument or the argument is "loudness"; otherwise
    // true only for the section named. An unknown argument runs nothing and still returns 0.
    const auto wanted = [&] (const char* section) { return only.empty() || only == "loudness" || only == section; };
    // The first seven parts run only with no argument; "loudness" skips them and runs everything
    // from music on.
    if (only.empty())
    {
        alignment();
        levels();
        blockSizes();
        badInput();
        switches();
        thumps();
        bypassTiming();
    }
    if (wanted ("music"))
        musicLoudness();
    if (wanted ("steps"))
        levelSteps();
    if (wanted ("blocks"))
    {
        loudnessBlockSizes();
        outputBlockSizes();
    }
    if (wanted ("rates"))
        loudnessAcrossRates();
    // The last three parts come from SessionReport.
    if (wanted ("automation"))
        SessionReport::automation();
    if (wanted ("entries"))
        SessionReport::entries();
    if (wanted ("pumping"))
        SessionReport::pumping();
    return 0;
}
