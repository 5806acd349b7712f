// Measures the chain as a listener hears it and prints one figure per question: HQ alignment,
// level matching, bad input, clicks at switches, thumps, block-size dependence, bypass timing.
// Usage: effervo_listening_report   (48 kHz stereo, 512-sample blocks unless stated)
#include "ProcessorHost.h"

#include <cstdio>

namespace
{
using namespace ChainHost;
constexpr int rate = 48000;

// Amplitude of the component at `hz` over [start, end), by correlation.
double toneLevel (const juce::AudioBuffer<float>& buffer, double hz, int start, int end)
{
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
    constexpr int length = 4 * rate;
    auto buffer = sine (low, 0.01f, length);
    const auto other = sine (high, 0.01f, length);
    for (int ch = 0; ch < 2; ++ch)
        buffer.addFrom (ch, 0, other, ch, 0, length);
    Host host (s);
    host.run (buffer);
    return toDb (toneLevel (buffer, high, 2 * rate, length) / toneLevel (buffer, low, 2 * rate, length));
}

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
    const auto pink = pinkNoise (0.1f, 8 * rate, 11);
    const auto loud = sine (1000.0, 1.0f, 8 * rate), quiet = sine (1000.0, 0.1f, 8 * rate);
    std::printf ("  input: pink noise -20.00, 0 dBFS sine %.2f, -20 dBFS sine %.2f\n", toDb (rms (loud, 0, 8 * rate)), toDb (rms (quiet, 0, 8 * rate)));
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
    const auto pink = pinkNoise (0.1f, 6 * rate, 5);
    const Settings grape { 2, true, true, 80.0f };
    std::printf ("  %+.3f\n", settledLevelDb (grape, pink, 1) - settledLevelDb (grape, pink, 512));
}

void badInput()
{
    std::printf ("One bad sample in a -12 dBFS 220 Hz sine, every flavour x switch x HQ: worst level\n"
                 "difference from a clean twin, 100 ms to 500 ms after (dB), and whether all output stayed finite\n");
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
                    Host twin ({ flavor, carbonated, hq, 60.0f }), hit ({ flavor, carbonated, hq, 60.0f });
                    auto clean = sine (220.0, 0.25f, 72000), dirty = clean;
                    dirty.setSample (0, 48000, values[v]);
                    twin.run (clean);
                    hit.run (dirty);
                    finite = finite && allFinite (dirty);
                    for (int start = 48000 + rate / 10; start < 72000; start += rate / 100)
                        worst = juce::jmax (worst, std::abs (toDb (rms (dirty, start, start + rate / 100) / rms (clean, start, start + rate / 100))));
                }
        std::printf ("  %-5s %.2f dB, %s\n", names[v], worst, finite ? "finite" : "NOT FINITE");
    }
}

// Largest step within 50 ms of the change over the largest steady step before it or after it
// has settled (the new setting may have sharper harmonics of its own).
double clickRatio (const Settings& from, const juce::ParameterID& id, float before, float after, int block)
{
    constexpr int at = 12 * 4096, length = 96000;
    Host host (from, rate, block);
    host.set (id, before);
    host.processor.prepareToPlay (rate, block);
    auto buffer = sine (220.0, 0.25f, length);
    host.run (buffer, 0, at);
    host.set (id, after);
    host.run (buffer, at, length);
    const auto steady = juce::jmax (largestStep (buffer, at - rate / 5, at), largestStep (buffer, length - rate / 5, length));
    return largestStep (buffer, at, at + rate / 20) / steady;
}

void switches()
{
    std::printf ("Switching on a -12 dBFS 220 Hz sine: largest step within 50 ms over the steady one, worst case (dB)\n");
    struct Kind { const char* name; const juce::ParameterID& id; float a, b; };
    const Kind kinds[] = { { "carbonated", ParameterIDs::Filter::carbonated, 1.0f, 0.0f },
                           { "HQ", ParameterIDs::Global::qualityMode, 0.0f, 1.0f },
                           { "bypass", ParameterIDs::Global::bypass, 0.0f, 1.0f },
                           { "fizz 0 to 100", ParameterIDs::Filter::fizzAmount, 0.0f, 100.0f } };
    for (const int block : { 64, 512, 4096 })
    {
        auto flavourWorst = 0.0;
        for (int from = 0; from < 5; ++from)
            for (int to = 0; to < 5; ++to)
                if (from != to)
                    flavourWorst = juce::jmax (flavourWorst, clickRatio ({ from, true, true, 60.0f }, ParameterIDs::Flavor::type, (float) from, (float) to, block));
        std::printf ("  blocks of %4d: flavour %+.1f", block, toDb (flavourWorst));
        for (const auto& k : kinds)
        {
            auto worst = 0.0;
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
        juce::AudioBuffer<float> silence (2, rate / 2);
        silence.clear();
        host.run (silence);
        const auto afterPrepare = silence.getMagnitude (0, rate / 2);
        host.set (ParameterIDs::Flavor::type, (float) ((flavor + 1) % 5));
        silence.clear();
        host.run (silence);
        std::printf ("  %-12s after prepareToPlay %s, after switching to %s %s\n", flavorNames[flavor],
                     afterPrepare > 0.0f ? juce::String (toDb (afterPrepare), 1).toRawUTF8() : "silent",
                     flavorNames[(flavor + 1) % 5],
                     silence.getMagnitude (0, rate / 2) > 0.0f ? juce::String (toDb (silence.getMagnitude (0, rate / 2)), 1).toRawUTF8() : "silent");
    }
}

void bypassTiming()
{
    Host host ({ 0, true, true });
    host.set (ParameterIDs::Global::bypass, 1.0f);
    host.processor.prepareToPlay (rate, 512);
    auto buffer = noise (0.5f, 4096, 1);
    const auto input = buffer;
    host.run (buffer);
    int offset = -1;
    for (int d = 0; d < 32 && offset < 0; ++d)
    {
        auto same = true;
        for (int i = d; i < 4096 && same; ++i)
            same = std::abs (buffer.getSample (0, i) - input.getSample (0, i - d)) <= 0.0f;
        offset = same ? d : -1;
    }
    std::printf ("Bypass with HQ on: output is the input delayed by %d samples; reported latency %d\n", offset, host.processor.getLatencySamples());
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI messageThread;
    alignment();
    levels();
    blockSizes();
    badInput();
    switches();
    thumps();
    bypassTiming();
    return 0;
}
