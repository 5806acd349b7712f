#include "ClapPlugin.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
std::unique_ptr<ClapPlugin> loadClap()
{
    juce::String error;
    auto plugin = ClapPlugin::load (juce::File (EFFERVO_CLAP_BUNDLE), error);
    EXPECT_NE (plugin, nullptr) << error;
    return plugin;
}

// A host stores automation under these ids: the hash of each parameter's identifier, so that
// sessions survive a change of order.
clap_id clapID (const juce::String& parameterID)
{
    return (clap_id) parameterID.hashCode();
}

struct ExpectedParameter
{
    const char* id;
    const char* name;
    double minimum, maximum, defaultValue;
    bool stepped, listed;
};

// In host order, in each parameter's own units.
const ExpectedParameter expectedParameters[] = {
    { "fizzAmount", "Fizz", 0.0, 100.0, 50.0, false, false },
    { "carbonated", "Carbonated", 0.0, 1.0, 1.0, true, false },
    { "flavorType", "Flavor", 0.0, 4.0, 0.0, true, true },
    { "outputGain", "Output Gain", -12.0, 12.0, 0.0, false, false },
    { "bypass", "Bypass", 0.0, 1.0, 0.0, true, false },
    { "qualityMode", "HQ Mode", 0.0, 1.0, 1.0, true, false },
};

double sineRms (const std::vector<float>& samples, size_t from)
{
    double sum = 0.0;
    for (auto i = from; i < samples.size(); ++i)
        sum += (double) samples[i] * samples[i];
    return std::sqrt (sum / (double) (samples.size() - from));
}
} // namespace

TEST (HostedClap, DescribesItselfAsAStereoDistortionEffect)
{
    auto plugin = loadClap();
    ASSERT_NE (plugin, nullptr);
    const auto& descriptor = plugin->descriptor();

    EXPECT_STREQ (descriptor.id, "audio.velloro.effervo");
    EXPECT_STREQ (descriptor.name, "Effervo");
    EXPECT_STREQ (descriptor.vendor, "Velloro Audio");
    EXPECT_STREQ (descriptor.version, EFFERVO_VERSION);

    juce::StringArray features;
    for (auto* feature = descriptor.features; feature != nullptr && *feature != nullptr; ++feature)
        features.add (*feature);

    for (auto* wanted : { CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_STEREO, CLAP_PLUGIN_FEATURE_DISTORTION })
        EXPECT_TRUE (features.contains (wanted)) << wanted << " missing from " << features.joinIntoString (", ");
}

TEST (HostedClap, ListsTheSixParametersWithTheirRangesAndDefaults)
{
    auto plugin = loadClap();
    ASSERT_NE (plugin, nullptr);
    const auto parameters = plugin->parameters();
    ASSERT_EQ (parameters.size(), std::size (expectedParameters));

    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const auto& expected = expectedParameters[i];
        const auto& actual = parameters[i];
        SCOPED_TRACE (expected.id);
        EXPECT_EQ (actual.id, clapID (expected.id));
        EXPECT_EQ (actual.name, expected.name);
        EXPECT_DOUBLE_EQ (actual.minimum, expected.minimum);
        EXPECT_DOUBLE_EQ (actual.maximum, expected.maximum);
        EXPECT_DOUBLE_EQ (actual.defaultValue, expected.defaultValue);
        EXPECT_EQ ((actual.flags & CLAP_PARAM_IS_STEPPED) != 0, expected.stepped);
        EXPECT_EQ ((actual.flags & CLAP_PARAM_IS_ENUM) != 0, expected.listed);
        EXPECT_NE (actual.flags & CLAP_PARAM_IS_AUTOMATABLE, 0u);
        EXPECT_DOUBLE_EQ (plugin->value (actual.id).value_or (-99.0), expected.defaultValue);
    }
}

// A −20 dBFS sine at every rate and block size, with fizz and output gain automated by events
// every block: finite, within full scale, and about as loud as the input once the automation
// rests. The level matching is still settling a second after a fizz sweep, so ±3 dB: enough to
// catch a lost channel, an event applied twice or a wrong range.
TEST (HostedClap, ProcessesEveryRateAndBlockSizeWithParameterEvents)
{
    auto plugin = loadClap();
    ASSERT_NE (plugin, nullptr);

    for (const double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (const uint32_t blockSize : { 1u, 64u, 512u, 4096u })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, blocks of " + juce::String (blockSize));
            ASSERT_TRUE (plugin->activate (rate, blockSize));
            EXPECT_EQ ((int) plugin->latency(), HostedPlugin::expectedHqLatency());

            const auto total = (size_t) (rate * 1.5);
            std::vector<float> left (total), right (total);
            for (size_t i = 0; i < total; ++i)
                left[i] = right[i] = 0.1f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * (double) i / rate);

            const auto input = left;
            const auto automatedUntil = (size_t) (rate * 0.5);
            double lastFizz = -1.0;
            for (size_t start = 0; start < total; start += blockSize)
            {
                const auto length = (uint32_t) std::min<size_t> (blockSize, total - start);
                if (start < automatedUntil)
                {
                    const auto position = (double) start / (double) automatedUntil;
                    lastFizz = 100.0 * position;
                    plugin->setValue (clapID ("fizzAmount"), lastFizz);
                    plugin->setValue (clapID ("outputGain"), 6.0 * (1.0 - position));
                }
                else if (start < automatedUntil + blockSize)
                {
                    plugin->setValue (clapID ("outputGain"), 0.0);
                }
                float* channels[] { left.data() + start, right.data() + start };
                ASSERT_TRUE (plugin->process (channels, 2, length));
            }

            for (auto sample : left)
                ASSERT_TRUE (std::isfinite (sample) && std::abs (sample) <= 1.0f);
            EXPECT_EQ (left, right);

            // The last half second, after the matching has settled (it follows within 500 ms).
            const auto tail = total - (size_t) (rate * 0.5);
            const auto gainDb = juce::Decibels::gainToDecibels (sineRms (left, tail) / sineRms (input, tail));
            EXPECT_NEAR (gainDb, 0.0, 3.0);
            // Fizz moves in steps of 0.1 %.
            EXPECT_NEAR (plugin->value (clapID ("fizzAmount")).value_or (-1.0), lastFizz, 0.05);
            plugin->deactivate();
        }
    }
}

// Whether the host's values came with a flush while inactive or with a block, the state saved
// right after holds them: in a block, before the main thread has told the parameters' listeners.
TEST (HostedClap, StateSavedReloadsTheSameSixValuesInANewInstance)
{
    const std::pair<const char*, double> settings[] = { { "fizzAmount", 73.4 }, { "carbonated", 0.0 }, { "flavorType", 3.0 },
                                                        { "outputGain", -4.5 }, { "bypass", 1.0 }, { "qualityMode", 0.0 } };
    for (const bool inABlock : { false, true })
    {
        juce::MemoryBlock saved;
        {
            auto plugin = loadClap();
            ASSERT_NE (plugin, nullptr);
            if (inABlock)
            {
                ASSERT_TRUE (plugin->activate (48000.0, 512));
            }
            for (const auto& [id, value] : settings)
                plugin->setValue (clapID (id), value);
            if (inABlock)
            {
                std::vector<float> left (512), right (512);
                float* channels[] { left.data(), right.data() };
                ASSERT_TRUE (plugin->process (channels, 2, 512));
            }
            saved = plugin->saveState().value_or (juce::MemoryBlock());
            ASSERT_GT (saved.getSize(), 0u);
        }

        auto reloaded = loadClap();
        ASSERT_NE (reloaded, nullptr);
        ASSERT_TRUE (reloaded->loadState (saved));

        for (const auto& [id, value] : settings)
            EXPECT_NEAR (reloaded->value (clapID (id)).value_or (-99.0), value, 1e-4) << id << (inABlock ? " in a block" : " flushed");
    }
}

// The same latency as the VST3 in the same state, and a switch of HQ mode while active reaches
// the host the CLAP way: the plug-in asks for a restart and reports the new latency then.
TEST (HostedClap, ReportsTheVst3sLatencyAndItsChangeThroughARestart)
{
    juce::String error;
    auto vst3 = HostedPlugin::load (HostedPlugin::Format::vst3, 48000.0, 512, 2, error);
    ASSERT_NE (vst3, nullptr) << error;
    HostedPlugin::pumpMessages (100);

    auto plugin = loadClap();
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->activate (48000.0, 512));
    EXPECT_EQ ((int) plugin->latency(), vst3->getLatencySamples());
    EXPECT_GT (plugin->latency(), 0u);

    std::vector<float> left (512), right (512);
    float* channels[] { left.data(), right.data() };
    plugin->setValue (clapID ("qualityMode"), 0.0);
    for (int block = 0; block < 8; ++block)
    {
        ASSERT_TRUE (plugin->process (channels, 2, 512));
        plugin->runMainThread (20);
    }

    EXPECT_GE (plugin->latencyChangesHeard(), 1);
    EXPECT_EQ (plugin->latency(), 0u);
}
