// The chain as a listener hears it: HQ changes aliasing and nothing else, the level that goes in
// comes out, switches do not click, bad samples do not stick, silence stays silent.
#include "ChainHost.h"
#include "../LoudnessMeasure.h"
#include "../ProcessorTestAccess.h"
#include "dsp/FlavorMath.h"
#include "dsp/FlavorProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

namespace
{
using namespace ChainHost;

std::vector<Settings> everyFlavorAndSwitch (float fizz = 50.0f, bool hq = true)
{
    std::vector<Settings> all;
    for (int flavor = 0; flavor < 5; ++flavor)
        for (const bool carbonated : { true, false })
            all.push_back ({ flavor, carbonated, hq, fizz });
    return all;
}

// Gain of the flavour stage alone (no level matching) for a tone, from the settled part: the
// RMS of the output over that of the input. At -40 dBFS every curve is linear to a few
// hundredths of a dB, so this is the stage's magnitude response.
double stageGain (const Settings& s, bool hq, double hz, double rate)
{
    FlavorProcessor stage;
    const auto block = 480;
    stage.prepare ({ rate, static_cast<juce::uint32> (block), 2 });
    stage.setFlavor (s.flavor);
    stage.setCarbonated (s.carbonated);
    stage.setHighQuality (hq);
    stage.setCurrentFizz (s.fizz / 100.0f);
    stage.setRandomSeed (42);

    const auto length = static_cast<int> (0.3 * rate);
    const auto amplitude = 0.01f;
    auto buffer = sine (hz, amplitude, length, rate);
    juce::dsp::AudioBlock<float> whole (buffer);
    for (size_t start = 0; start < whole.getNumSamples(); start += block)
    {
        auto part = whole.getSubBlock (start, juce::jmin<size_t> (block, whole.getNumSamples() - start));
        stage.process (part);
    }
    return rms (buffer, length / 3, length) / (amplitude / std::sqrt (2.0));
}
} // namespace

TEST (HqMode, LemonLimeAtZeroFizzIsFlatFrom20HzTo20kHz)
{
    // The low band rides through the oversampler beside the high band, so the bands still add
    // up to the input. Left at the base rate it arrived 4.4 samples early: a 10 dB notch near
    // 4 kHz. What remains is the flavour's own +0.5 dB peak and shelf on the high band and the
    // oversampler's pass band, so the response stays within +-0.5 dB of its middle.
    for (const double rate : { 44100.0, 48000.0 })
    {
        const Settings lemonLime { 3, true, true, 0.0f };
        auto lowest = 100.0, highest = -100.0;
        for (const double hz : { 20.0, 100.0, 500.0, 1000.0, 1500.0, 2500.0, 3200.0, 4000.0, 5000.0, 7000.0, 10000.0, 14000.0, 20000.0 })
        {
            const auto db = toDb (stageGain (lemonLime, true, hz, rate));
            lowest = juce::jmin (lowest, db);
            highest = juce::jmax (highest, db);
        }
        EXPECT_LE (highest - lowest, 1.0) << rate << " Hz: from " << lowest << " to " << highest << " dB";
    }
}

TEST (HqMode, ChangesNoFlavoursResponseBelow10kHz)
{
    for (const float fizz : { 0.0f, 50.0f, 100.0f })
        for (const auto& s : everyFlavorAndSwitch (fizz))
            for (const double hz : { 60.0, 300.0, 1000.0, 2200.0, 3500.0, 4500.0, 6500.0, 9500.0 })
            {
                const auto on = stageGain (s, true, hz, 48000.0), off = stageGain (s, false, hz, 48000.0);
                EXPECT_NEAR (toDb (on / off), 0.0, 1.0) << describe (s) << ", " << hz << " Hz";
            }
}

TEST (LevelMatching, SameLevelAtEveryBlockSize)
{
    // The followers advance per sample and per step counted from preparation, so neither the
    // host's block size nor a block longer than prepared moves the matched level.
    struct BlockCase { int block, prepared; };
    const BlockCase cases[] = { { 1, 1 }, { 32, 32 }, { 512, 512 }, { 4096, 4096 }, { 4096, 512 } };
    constexpr int length = 6 * 48000;
    const auto input = pinkNoise (0.1f, length, 5);

    for (int flavor = 0; flavor < 5; ++flavor)
    {
        std::vector<double> levels;
        for (const auto& c : cases)
        {
            Host host ({ flavor, true, true, 80.0f }, 48000.0, c.block, c.prepared);
            auto buffer = input;
            host.run (buffer);
            levels.push_back (toDb (rms (buffer, 4 * 48000, length)));
        }
        for (size_t k = 1; k < levels.size(); ++k)
            EXPECT_NEAR (levels[k], levels[2], 0.2) << flavorNames[flavor] << ", blocks of " << cases[k].block
                                                     << " prepared for " << cases[k].prepared;
    }
}

namespace
{
// The host's cuts: blocks of one size, or (size 0) ragged blocks from 1 to 1000 samples, each
// run of them starting again at `restartAt` as a host's does when it splits a block at an
// automation point.
std::vector<int> hostBlocks (int size, int length, int restartAt)
{
    std::vector<int> blocks;
    juce::Random random (11);
    for (const auto& [from, to] : { std::pair { 0, restartAt }, std::pair { restartAt, length } })
        for (int at = from; at < to;)
        {
            const auto block = juce::jmin (to - at, size > 0 ? size : 1 + random.nextInt (1000));
            blocks.push_back (block);
            at += block;
        }
    return blocks;
}

juce::AudioBuffer<float> runCutAs (const Settings& s, double rate, const juce::AudioBuffer<float>& input, int blockSize,
                                   int changeAt, const std::function<void (Host&)>& change)
{
    const auto blocks = hostBlocks (blockSize, input.getNumSamples(), changeAt);
    const auto largest = blockSize > 0 ? blockSize : 1000;
    Host host (s, rate, largest, largest);
    ProcessorTestAccess::seedNoise (host.processor, 3);
    auto buffer = input;
    auto at = 0;
    for (const auto block : blocks)
    {
        if (at == changeAt)
            change (host);
        host.run (buffer, at, at + block);
        at += block;
    }
    return buffer;
}
} // namespace

TEST (BlockSizes, TheOutputDoesNotDependOnWhereTheHostCutsTheStream)
{
    // Settings, glides, modulation, level matching and crossfades advance on a grid counted in
    // samples from preparation, so every cut gives the same samples. Only float rounding may
    // differ: -100 dBFS is far below any audible difference and far above that rounding.
    constexpr double limitDb = -100.0;
    const int sizes[] = { 37, 512, 4096, 0 };

    struct Scenario
    {
        const char* name;
        float fizz;
        std::function<void (Host&, int flavor)> change;
    };
    const Scenario scenarios[] = {
        { "steady", 100.0f, [] (Host&, int) {} },
        { "fizz jump and flavour switch", 20.0f,
          [] (Host& h, int flavor)
          {
              h.set (ParameterIDs::Filter::fizzAmount, 100.0f);
              h.set (ParameterIDs::Flavor::type, static_cast<float> ((flavor + 1) % 5));
          } },
    };

    for (const double rate : { 44100.0, 96000.0 })
    {
        const auto length = static_cast<int> (0.3 * rate), changeAt = static_cast<int> (0.1 * rate);
        auto input = TestSignals::drumLoop (length, rate);
        const auto bed = pinkNoise (0.03f, length, 9, rate);
        input.addFrom (0, 0, bed, 0, 0, length);
        input.addFrom (1, 0, bed, 1, 0, length, 0.5f);

        for (const bool hq : { true, false })
            for (const auto& s : everyFlavorAndSwitch (100.0f, hq))
                for (const auto& scenario : scenarios)
                {
                    auto settings = s;
                    settings.fizz = scenario.fizz;
                    const std::function<void (Host&)> change = [&] (Host& h) { scenario.change (h, s.flavor); };
                    const auto reference = runCutAs (settings, rate, input, 1, changeAt, change);

                    for (const auto size : sizes)
                    {
                        const auto output = runCutAs (settings, rate, input, size, changeAt, change);
                        auto worst = 0.0f;
                        auto worstAt = 0;
                        for (int ch = 0; ch < 2; ++ch)
                            for (int i = 0; i < length; ++i)
                                if (const auto d = std::abs (output.getSample (ch, i) - reference.getSample (ch, i)); d > worst)
                                {
                                    worst = d;
                                    worstAt = i;
                                }
                        EXPECT_LT (toDb (juce::jmax (worst, 1.0e-20f)), limitDb)
                            << describe (settings) << ", " << scenario.name << ", " << rate << " Hz, blocks of "
                            << (size > 0 ? juce::String (size) : juce::String ("ragged sizes")) << " against 1: worst at sample "
                            << worstAt;
                    }
                }
    }
}

TEST (BadInput, NonFiniteOrAbsurdSamplesDoNotStick)
{
    // One bad sample in a -12 dBFS sine: every output sample stays finite, and 100 ms later the
    // output is within 1 dB of a twin run that never saw it.
    constexpr int rate = 48000, at = 48000, length = 72000;
    const float badValues[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(), 1.0e30f };
    const auto clean = sine (220.0, 0.25f, length);

    for (const bool hq : { true, false })
        for (const auto& s : everyFlavorAndSwitch (60.0f, hq))
            for (const auto bad : badValues)
            {
                Host twin (s), hit (s);
                auto reference = clean, buffer = clean;
                buffer.setSample (0, at, bad);
                twin.run (reference);
                hit.run (buffer);

                ASSERT_TRUE (allFinite (buffer)) << describe (s) << ", " << bad;
                for (int start = at + rate / 10; start < length; start += rate / 100)
                    EXPECT_NEAR (toDb (rms (buffer, start, start + rate / 100) / rms (reference, start, start + rate / 100)), 0.0, 1.0)
                        << describe (s) << ", " << bad << ", " << (start - at) * 1000 / rate << " ms after";
            }
}

namespace
{
// Largest step from a change made at `at` until 10 ms after its switch ends, over the largest
// step of the steady state before it and after the change has settled.
struct SwitchResult
{
    float duringSwitch, steadyBefore, steadyAfter;
};

using Change = std::function<void (Host&)>;

SwitchResult stepsAroundSwitch (const Settings& from, const Change& before, const Change& change, int block)
{
    constexpr int rate = 48000, at = 12 * 4096, length = 96000;
    Host host (from, rate, block);
    before (host);
    host.processor.prepareToPlay (rate, block);
    auto buffer = sine (220.0, 0.25f, length);
    const auto switchAt = (at / block) * block;   // hosts change parameters between blocks
    host.run (buffer, 0, switchAt);
    change (host);
    host.run (buffer, switchAt, length);

    const auto switchEnd = switchAt + static_cast<int> ((EffectsChain::switchSeconds + 0.01) * rate);
    return { largestStep (buffer, switchAt, switchEnd),
             largestStep (buffer, switchAt - rate / 5, switchAt),
             largestStep (buffer, length - rate / 5, length) };
}

void expectNoClick (const SwitchResult& r, const juce::String& what)
{
    // A click is a step far beyond what the sine itself makes; twice the steady state allows
    // for the new flavour's own harmonics while the level matching settles.
    EXPECT_LE (r.duringSwitch, 2.0f * juce::jmax (r.steadyBefore, r.steadyAfter))
        << what << ": " << r.duringSwitch << " against " << r.steadyBefore << " before, " << r.steadyAfter << " after";
}
} // namespace

TEST (Switching, FlavourChangesDoNotClick)
{
    for (const int block : { 64, 512, 4096 })
        for (int from = 0; from < 5; ++from)
            for (int to = 0; to < 5; ++to)
                if (from != to)
                    expectNoClick (stepsAroundSwitch ({ from, true, true, 60.0f }, [] (Host&) {},
                                                      [to] (Host& h) { h.set (ParameterIDs::Flavor::type, static_cast<float> (to)); }, block),
                                   juce::String (flavorNames[from]) + " to " + flavorNames[to] + ", blocks of " + juce::String (block));
}

TEST (Switching, CarbonatedHqAndBypassChangesDoNotClick)
{
    struct Toggle
    {
        const char* name;
        const juce::ParameterID& id;
        float from, to;
    };
    const Toggle toggles[] = {
        { "carbonated off", ParameterIDs::Filter::carbonated, 1.0f, 0.0f },
        { "carbonated on", ParameterIDs::Filter::carbonated, 0.0f, 1.0f },
        { "HQ off", ParameterIDs::Global::qualityMode, 1.0f, 0.0f },
        { "HQ on", ParameterIDs::Global::qualityMode, 0.0f, 1.0f },
        { "bypass on", ParameterIDs::Global::bypass, 0.0f, 1.0f },
        { "bypass off", ParameterIDs::Global::bypass, 1.0f, 0.0f },
    };

    for (const int block : { 64, 512, 4096 })
        for (int flavor = 0; flavor < 5; ++flavor)
            for (const auto& t : toggles)
                expectNoClick (stepsAroundSwitch ({ flavor, true, true, 60.0f },
                                                  [&] (Host& h) { h.set (t.id, t.from); },
                                                  [&] (Host& h) { h.set (t.id, t.to); }, block),
                               juce::String (flavorNames[flavor]) + ", " + t.name + ", blocks of " + juce::String (block));
}

namespace
{
// K-weighted level (ITU-R BS.1770's two filters, its coefficients for 48 kHz) of each 20 ms
// window, every 5 ms, in dB: short enough to see a switch's 20 ms stages, which the standard's
// 400 ms momentary loudness would smear.
std::vector<double> shortLoudness (const juce::AudioBuffer<float>& buffer, int start, int end)
{
    const double shelf[5] { 1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585 };
    const double highPass[5] { 1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621 };
    const auto filter = [] (const double (&c)[5], std::vector<double>& x)
    {
        double s1 = 0.0, s2 = 0.0;
        for (auto& v : x)
        {
            const auto y = c[0] * v + s1;
            s1 = c[1] * v - c[3] * y + s2;
            s2 = c[2] * v - c[4] * y;
            v = y;
        }
    };

    std::vector<double> power (static_cast<size_t> (end - start), 0.0);
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        std::vector<double> x (static_cast<size_t> (end - start));
        for (int i = start; i < end; ++i)
            x[static_cast<size_t> (i - start)] = buffer.getSample (ch, i);
        filter (shelf, x);
        filter (highPass, x);
        for (size_t i = 0; i < x.size(); ++i)
            power[i] += x[i] * x[i];
    }

    constexpr int window = 960, hop = 240;
    std::vector<double> levels;
    for (size_t at = 0; at + window <= power.size(); at += hop)
    {
        const auto sum = std::accumulate (power.begin() + static_cast<long> (at), power.begin() + static_cast<long> (at + window), 0.0);
        levels.push_back (10.0 * std::log10 (sum / window + 1.0e-20));
    }
    return levels;
}
} // namespace

// A switch hands the sound from one flavour to another at the loudness the level matching gave
// the first, and the second takes over at the loudness it settles to: no dip or swell of the
// switch's own. Each 20 ms window's level against the input's is held to the range the windows
// span while each flavour is settled (narrow on most, several dB where a flavour leaves little
// but a resonance): during the switch 1 dB over it and 3.5 dB under it (a linear crossfade of
// two uncorrelated signals dips by 3 dB at its middle), and from its end on within 1 dB.
TEST (Switching, TheLoudnessHoldsThroughASwitch)
{
    constexpr double rate = 48000.0;
    constexpr int switchAt = 64 * 512, length = switchAt + 96000, skip = 2400;   // the filters' start
    auto input = TestSignals::pinkNoise (0.1f, length, 5, rate);
    LoudnessMeasure::scaleTo (input, -18.0, rate);
    const auto inputLevels = shortLoudness (input, skip, length);

    const std::pair<Settings, Settings> switches[] = {
        { { 4, false, true, 100.0f }, { 0, false, true, 100.0f } },   // the largest lift the matching undoes, to a compressor
        { { 0, false, true, 100.0f }, { 4, false, true, 100.0f } },
        { { 2, false, true, 100.0f }, { 3, false, true, 100.0f } },   // out of Grape's latency
        { { 3, true, true, 100.0f }, { 2, true, true, 100.0f } },     // into it
        { { 1, true, true, 100.0f }, { 1, false, true, 100.0f } },    // the carbonated switch
        { { 4, true, true, 100.0f }, { 4, true, false, 100.0f } },    // HQ off
    };

    const auto switchEnd = switchAt + static_cast<int> (EffectsChain::switchSeconds * rate);
    const auto window = [] (int sample) { return static_cast<size_t> ((sample - skip) / 240); };
    for (const auto& [from, to] : switches)
    {
        Host host (from, rate, 512);
        auto output = input;
        host.run (output, 0, switchAt);
        host.apply (to);
        host.run (output, switchAt);

        const auto levels = shortLoudness (output, skip, length);
        const auto span = [&] (int start, int end)
        {
            auto range = std::make_pair (1.0e9, -1.0e9);
            for (auto k = window (start); k < window (end) - 4; ++k)   // windows that end by `end`
                range = { std::min (range.first, levels[k] - inputLevels[k]), std::max (range.second, levels[k] - inputLevels[k]) };
            return range;
        };
        const auto before = span (switchAt - 24000, switchAt), after = span (length - 24000, length);
        const auto settledLow = std::min (before.first, after.first), settledHigh = std::max (before.second, after.second);
        const auto during = span (switchAt, switchEnd), then = span (switchEnd, switchEnd + 4800);

        const auto what = describe (from) + " to " + describe (to);
        std::cout << what << ": settled " << settledLow << " to " << settledHigh << " dB, " << during.first << " to "
                  << during.second << " in the switch, " << then.first << " to " << then.second << " after it\n";
        EXPECT_GE (during.first, settledLow - 3.5) << what;
        EXPECT_LE (during.second, settledHigh + 1.0) << what;
        EXPECT_GE (then.first, settledLow - 1.0) << what;
        EXPECT_LE (then.second, settledHigh + 1.0) << what;
    }
}

TEST (Silence, StaysSilentAfterPreparationAndThroughEverySwitch)
{
    // Cola and Grape saturate with a bias; its offset must not step the output at the start or
    // when they are selected. Grape's flat stage is left out: its crackle and hiss are meant to
    // be heard on their own.
    constexpr float inaudible = 1.0e-5f;   // -100 dBFS
    const auto silentFlavours = [] (const Settings& s) { return ! (s.flavor == 2 && ! s.carbonated); };

    for (const bool hq : { true, false })
        for (const auto& s : everyFlavorAndSwitch (70.0f, hq))
        {
            if (! silentFlavours (s))
                continue;
            Host host (s);
            juce::AudioBuffer<float> silence (2, 24000);
            silence.clear();
            host.run (silence);
            EXPECT_LT (silence.getMagnitude (0, 24000), inaudible) << describe (s) << ", after preparation";

            for (const auto& next : everyFlavorAndSwitch (70.0f, ! hq))
            {
                if (! silentFlavours (next))
                    continue;
                host.apply (next);
                silence.clear();
                host.run (silence);
                EXPECT_LT (silence.getMagnitude (0, 24000), inaudible) << describe (s) << " to " << describe (next);
            }
        }
}

TEST (Modulation, PhasesStayWithinOneTurnHoweverLongTheBlock)
{
    // An hour at 65536-sample blocks is 2637 blocks of 12.9 radians each at 1.5 Hz: a phase
    // that is only folded once per block would grow without bound and lose its precision.
    const auto step = static_cast<float> (2.0 * pi * 1.5 / 48000.0);
    auto phase = 0.0f;
    double exact = 0.0;
    for (int block = 0; block < 2637; ++block)
    {
        phase = FlavorMath::advancePhase (phase, 65536, step);
        exact = std::fmod (exact + 65536.0 * step, 2.0 * pi);
        ASSERT_GE (phase, 0.0f);
        ASSERT_LT (phase, static_cast<float> (2.0 * pi));
    }
    // Folding every block in double precision keeps the phase within float rounding per block.
    EXPECT_NEAR (phase, exact, 1.0e-3);
}

TEST (Switching, AFizzJumpGlidesTheSameAtEveryBlockSize)
{
    // The fizz glides over 20 ms and the settings derived from it follow every 32 samples, so a
    // jump at 4096-sample blocks sounds as it does at 32. (The jump itself changes the level
    // quickly, e.g. Cola's compressor letting go; the level matching follows over a second.)
    for (int flavor = 0; flavor < 5; ++flavor)
        for (const auto& fizz : { std::pair { 0.0f, 100.0f }, std::pair { 100.0f, 0.0f } })
        {
            const auto from = fizz.first, to = fizz.second;
            const auto jump = [&] (int block) {
                return stepsAroundSwitch ({ flavor, true, true, from }, [] (Host&) {},
                                          [&] (Host& h) { h.set (ParameterIDs::Filter::fizzAmount, to); }, block)
                    .duringSwitch;
            };
            const auto fine = jump (32), coarse = jump (4096);
            EXPECT_NEAR (coarse / fine, 1.0f, 0.25f) << flavorNames[flavor] << ", fizz " << from << " to " << to;
        }
}
