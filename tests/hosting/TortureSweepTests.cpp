#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

using HostedPlugin::Format;

// What a host's certification run does to a plug-in, through the built bundles: every rate and
// block size, ragged blocks, re-preparation mid-run, two instances side by side, and automation
// of everything. Each run feeds a -20 dBFS sine, the level of a typical mix-bus signal.
namespace
{
constexpr float inputAmplitude = 0.1f; // -20 dBFS
constexpr double inputHz = 997.0;      // not a divisor of any rate, so no sample pattern repeats

// Half a second: long enough for the 50 ms ramps and level followers to settle.
constexpr double runSeconds = 0.5;

// The level matcher and the gain ramp take 50 ms; the steady state is measured after them.
constexpr double steadySeconds = 0.1;
constexpr double startSeconds = 0.01;

// "No burst" means the first 10 ms are no louder than the steady state by more than this.
constexpr double burstAllowanceDb = 1.0;

const double sampleRates[] = { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };
const int blockSizes[] = { 1, 13, 64, 512, 4096, 8192 };

void fillSine (juce::AudioBuffer<float>& audio, double sampleRate, int start = 0, double startPhase = 0.0)
{
    for (int i = start; i < audio.getNumSamples(); ++i)
    {
        const auto phase = startPhase + juce::MathConstants<double>::twoPi * inputHz * (i - start) / sampleRate;
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            audio.setSample (channel, i, inputAmplitude * (float) std::sin (phase));
    }
}

// Runs `audio` through the instance in place, in blocks whose sizes `nextBlock` chooses;
// `beforeBlock` may change parameters between blocks, as automation does.
void processInBlocks (juce::AudioPluginInstance& instance, juce::AudioBuffer<float>& audio, int start, int end,
                      const std::function<int()>& nextBlock,
                      const std::function<void (int)>& beforeBlock = {})
{
    juce::MidiBuffer midi;

    for (int position = start; position < end;)
    {
        const auto length = juce::jmin (nextBlock(), end - position);
        if (beforeBlock)
            beforeBlock (position);

        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), position, length);
        instance.processBlock (block, midi);
        midi.clear();
        position += length;
    }
}

bool allFinite (const juce::AudioBuffer<float>& audio)
{
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (! std::isfinite (audio.getSample (channel, i)))
                return false;
    return true;
}

float peak (const juce::AudioBuffer<float>& audio, int start = 0, int length = -1)
{
    length = length < 0 ? audio.getNumSamples() - start : length;
    float result = 0.0f;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        result = juce::jmax (result, audio.getMagnitude (channel, start, length));
    return result;
}

double rmsDb (const juce::AudioBuffer<float>& audio, int start, int length)
{
    double sum = 0.0;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = start; i < start + length; ++i)
            sum += (double) audio.getSample (channel, i) * audio.getSample (channel, i);
    return 10.0 * std::log10 (sum / (length * audio.getNumChannels()) + 1.0e-30);
}

struct StartLevel
{
    double rmsOverSteadyDb, peakOverSteadyDb;
};

// How much louder the first 10 ms are than the steady state at the end, in RMS and in peak (a
// thump can be too short to move the RMS).
StartLevel startOverSteady (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    const auto startLength = (int) std::lround (startSeconds * sampleRate);
    const auto steadyLength = (int) std::lround (steadySeconds * sampleRate);
    const auto steadyStart = audio.getNumSamples() - steadyLength;
    return { rmsDb (audio, 0, startLength) - rmsDb (audio, steadyStart, steadyLength),
             juce::Decibels::gainToDecibels (peak (audio, 0, startLength), -300.0f)
                 - juce::Decibels::gainToDecibels (peak (audio, steadyStart, steadyLength), -300.0f) };
}

// The latency a host reads after running: a VST3 tells it through the message thread.
int reportedLatency (juce::AudioPluginInstance& instance)
{
    HostedPlugin::pumpMessages (50);
    return instance.getLatencySamples();
}

std::unique_ptr<juce::AudioPluginInstance> loadOrFail (Format format, double sampleRate, int blockSize)
{
    juce::String error;
    auto instance = HostedPlugin::load (format, sampleRate, blockSize, 2, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

std::function<int()> fixedBlocks (int size)
{
    return [size] { return size; };
}

struct SweepCase
{
    double sampleRate;
    int blockSize;
    bool finite;
    float peak;
    StartLevel start;
    int latency;
};

// Every rate and block size with the default settings, one fresh instance each; prints the table.
std::vector<SweepCase> sweep (Format format)
{
    std::vector<SweepCase> cases;

    for (const auto sampleRate : sampleRates)
    {
        for (const auto blockSize : blockSizes)
        {
            auto instance = loadOrFail (format, sampleRate, blockSize);
            if (instance == nullptr)
                continue;

            juce::AudioBuffer<float> audio (2, (int) (runSeconds * sampleRate));
            fillSine (audio, sampleRate);
            processInBlocks (*instance, audio, 0, audio.getNumSamples(), fixedBlocks (blockSize));
            cases.push_back ({ sampleRate, blockSize, allFinite (audio), peak (audio),
                               startOverSteady (audio, sampleRate), reportedLatency (*instance) });
        }
    }

    std::printf ("%s sweep, -20 dBFS sine, defaults (HQ on, latency expected %d):\n",
                 HostedPlugin::formatName (format).toRawUTF8(), HostedPlugin::expectedHqLatency());
    std::printf ("  rate    block  finite  peak dBFS  first 10 ms over steady: RMS dB  peak dB  latency\n");
    for (const auto& c : cases)
        std::printf ("  %6.0f  %5d  %-6s  %9.2f  %31.2f  %7.2f  %7d\n", c.sampleRate, c.blockSize, c.finite ? "yes" : "NO",
                     juce::Decibels::gainToDecibels (c.peak, -200.0f), c.start.rmsOverSteadyDb,
                     c.start.peakOverSteadyDb, c.latency);
    return cases;
}

class TortureSweep : public ::testing::TestWithParam<Format>
{
};
} // namespace

TEST_P (TortureSweep, EveryRateAndBlockSizeIsFiniteWithinFullScaleWithoutABurstAndWithTheRightLatency)
{
    const auto& cases = sweep (GetParam());
    ASSERT_EQ (cases.size(), std::size (sampleRates) * std::size (blockSizes));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.sampleRate) + " Hz, blocks of " + juce::String (c.blockSize));
        EXPECT_TRUE (c.finite);
        EXPECT_LE (c.peak, 1.0f);
        EXPECT_LE (c.start.rmsOverSteadyDb, burstAllowanceDb);
        EXPECT_LE (c.start.peakOverSteadyDb, burstAllowanceDb);
        EXPECT_EQ (c.latency, HostedPlugin::expectedHqLatency());
    }
}

TEST_P (TortureSweep, BlocksOfRandomSizesBelowThePreparedOne)
{
    constexpr double sampleRate = 48000.0;
    constexpr int prepared = 1024;
    auto instance = loadOrFail (GetParam(), sampleRate, prepared);
    ASSERT_NE (instance, nullptr);

    const auto seed = (juce::int64) 977;
    SCOPED_TRACE ("random seed " + std::to_string (seed));
    juce::Random random (seed);

    juce::AudioBuffer<float> audio (2, (int) (2.0 * sampleRate));
    fillSine (audio, sampleRate);
    processInBlocks (*instance, audio, 0, audio.getNumSamples(), [&] { return 1 + random.nextInt (prepared); });

    EXPECT_TRUE (allFinite (audio));
    EXPECT_LE (peak (audio), 1.0f);
    EXPECT_EQ (reportedLatency (*instance), HostedPlugin::expectedHqLatency());

    // The level over the last 100 ms is the plug-in's, not an artefact of ragged blocks: a run in
    // fixed blocks ends at the same level.
    auto reference = loadOrFail (GetParam(), sampleRate, prepared);
    ASSERT_NE (reference, nullptr);
    juce::AudioBuffer<float> fixed (2, audio.getNumSamples());
    fillSine (fixed, sampleRate);
    processInBlocks (*reference, fixed, 0, fixed.getNumSamples(), fixedBlocks (prepared));
    const auto steady = (int) (steadySeconds * sampleRate);
    EXPECT_NEAR (rmsDb (audio, audio.getNumSamples() - steady, steady), rmsDb (fixed, fixed.getNumSamples() - steady, steady),
                 0.1); // level followers and smoothers settle to the same point whatever the block sizes
}

TEST_P (TortureSweep, PreparingAgainAtANewRateMidRun)
{
    auto instance = loadOrFail (GetParam(), 44100.0, 512);
    ASSERT_NE (instance, nullptr);

    juce::AudioBuffer<float> first (2, (int) (runSeconds * 44100.0));
    fillSine (first, 44100.0);
    processInBlocks (*instance, first, 0, first.getNumSamples(), fixedBlocks (512));

    instance->releaseResources();
    instance->setRateAndBufferSizeDetails (96000.0, 256);
    instance->prepareToPlay (96000.0, 256);
    HostedPlugin::pumpMessages (50);

    juce::AudioBuffer<float> second (2, (int) (runSeconds * 96000.0));
    fillSine (second, 96000.0);
    processInBlocks (*instance, second, 0, second.getNumSamples(), fixedBlocks (256));

    for (const auto* audio : { &first, &second })
    {
        EXPECT_TRUE (allFinite (*audio));
        EXPECT_LE (peak (*audio), 1.0f);
    }
    EXPECT_EQ (reportedLatency (*instance), HostedPlugin::expectedHqLatency());

    // At the new rate the chain settles to the level it settles to when prepared there first.
    auto fresh = loadOrFail (GetParam(), 96000.0, 256);
    ASSERT_NE (fresh, nullptr);
    juce::AudioBuffer<float> reference (2, second.getNumSamples());
    fillSine (reference, 96000.0);
    processInBlocks (*fresh, reference, 0, reference.getNumSamples(), fixedBlocks (256));
    const auto steady = (int) (steadySeconds * 96000.0);
    EXPECT_NEAR (rmsDb (second, second.getNumSamples() - steady, steady),
                 rmsDb (reference, reference.getNumSamples() - steady, steady), 0.1);
}

namespace
{
struct Settings
{
    std::map<juce::String, float> plainValues;
};

// Two settings that use no random source (Grape's flat stage adds random crackle and hiss, so
// no run of it repeats bit for bit).
const Settings cherryHq { { { "flavorType", 1.0f }, { "fizzAmount", 80.0f }, { "carbonated", 1.0f } } };
const Settings lemonLimeFlat { { { "flavorType", 3.0f }, { "fizzAmount", 25.0f }, { "carbonated", 0.0f },
                                 { "qualityMode", 0.0f }, { "outputGain", -6.0f } } };

constexpr double pairRate = 48000.0;
constexpr int pairBlock = 256;

std::unique_ptr<juce::AudioPluginInstance> loadWith (Format format, const Settings& settings)
{
    auto instance = loadOrFail (format, pairRate, pairBlock);
    if (instance == nullptr)
        return instance;

    for (const auto& [id, value] : settings.plainValues)
    {
        EXPECT_TRUE (HostedPlugin::setPlainValue (*instance, id, value)) << id;
    }
    return instance;
}

juce::AudioBuffer<float> sineRun()
{
    juce::AudioBuffer<float> audio (2, (int) (runSeconds * pairRate));
    fillSine (audio, pairRate);
    return audio;
}

bool bitIdentical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        if (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;
    return true;
}
} // namespace

TEST_P (TortureSweep, TwoInstancesSideBySideEachSoundAsTheyDoAlone)
{
    auto aloneA = sineRun(), aloneB = sineRun();
    {
        auto a = loadWith (GetParam(), cherryHq);
        ASSERT_NE (a, nullptr);
        processInBlocks (*a, aloneA, 0, aloneA.getNumSamples(), fixedBlocks (pairBlock));
    }
    {
        auto b = loadWith (GetParam(), lemonLimeFlat);
        ASSERT_NE (b, nullptr);
        processInBlocks (*b, aloneB, 0, aloneB.getNumSamples(), fixedBlocks (pairBlock));
    }

    auto togetherA = sineRun(), togetherB = sineRun();
    auto a = loadWith (GetParam(), cherryHq);
    auto b = loadWith (GetParam(), lemonLimeFlat);
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);
    for (int start = 0; start < togetherA.getNumSamples(); start += pairBlock)
    {
        const auto end = juce::jmin (start + pairBlock, togetherA.getNumSamples());
        processInBlocks (*a, togetherA, start, end, fixedBlocks (pairBlock));
        processInBlocks (*b, togetherB, start, end, fixedBlocks (pairBlock));
    }

    EXPECT_FALSE (bitIdentical (aloneA, aloneB)); // the two settings do sound different
    EXPECT_TRUE (bitIdentical (togetherA, aloneA));
    EXPECT_TRUE (bitIdentical (togetherB, aloneB));
}

TEST_P (TortureSweep, AutomationOfEveryParameterEvery32Samples)
{
    constexpr double sampleRate = 48000.0;
    constexpr int automationInterval = 32;
    auto instance = loadOrFail (GetParam(), sampleRate, 512);
    ASSERT_NE (instance, nullptr);
    const auto parameters = HostedPlugin::ownParameters (*instance);
    ASSERT_EQ (parameters.size(), HostedPlugin::parameterIDs.size());

    const auto seed = (juce::int64) 4242;
    SCOPED_TRACE ("random seed " + std::to_string (seed));
    juce::Random random (seed);

    juce::AudioBuffer<float> audio (2, (int) (2.0 * sampleRate));
    fillSine (audio, sampleRate);
    processInBlocks (*instance, audio, 0, audio.getNumSamples(), fixedBlocks (automationInterval),
                     [&] (int)
                     {
                         for (auto* parameter : parameters)
                             parameter->setValueNotifyingHost (random.nextFloat());
                     });

    EXPECT_TRUE (allFinite (audio));
    EXPECT_LE (peak (audio), 1.0f);

    // Left with HQ mode on (and bypass off), the plug-in reports the oversampler's latency
    // again. A switch still crossfading finishes first (up to 40 ms), then the HQ one runs its
    // 40 ms; the latency reaches the host from the plug-in's message thread, and an LV2 host
    // through the port of a later block, so the tail runs long with the messages let through.
    ASSERT_TRUE (HostedPlugin::setPlainValue (*instance, "bypass", 0.0f));
    ASSERT_TRUE (HostedPlugin::setPlainValue (*instance, "qualityMode", 1.0f));
    juce::AudioBuffer<float> tail (2, 16 * 512);
    fillSine (tail, sampleRate);
    processInBlocks (*instance, tail, 0, tail.getNumSamples(), fixedBlocks (512),
                     [] (int) { HostedPlugin::pumpMessages (10); });
    EXPECT_EQ (reportedLatency (*instance), HostedPlugin::expectedHqLatency());
}

INSTANTIATE_TEST_SUITE_P (Formats, TortureSweep, ::testing::Values (Format::vst3, Format::lv2),
                          [] (const auto& testCase) { return HostedPlugin::formatName (testCase.param).toStdString(); });
