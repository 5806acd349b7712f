#include "ChainHost.h"
#include "JuceCompat.h"
#include "dsp/FlavorProcessor.h"
#include "processor/ParameterFactory.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace ChainHost;

int expectedHqLatency()
{
    SaturationEngine engine;
    engine.prepare ({ 48000.0, 512, 2 });
    return static_cast<int> (std::ceil (engine.getLatencyInSamples()));
}
} // namespace

TEST (EffectsChain, BypassDelaysTheInputByTheReportedLatencyWhicheverBypassIsUsed)
{
    // A host compensates the reported latency, so bypassed audio must carry the same delay:
    // bit-exact, the input moved by exactly that many samples.
    for (const bool hostBypass : { false, true })
        for (const bool hq : { true, false })
        {
            Host host ({ 2, true, hq });
            if (! hostBypass)
                host.set (ParameterIDs::Global::bypass, 1.0f);
            host.processor.prepareToPlay (48000.0, 512);
            // Grape: its vibrato's 5 ms centre delay is latency too.
            const auto latency = host.processor.getLatencySamples();
            EXPECT_EQ (latency, (hq ? expectedHqLatency() : 0) + 240);

            auto buffer = noise (0.9f, 4096, 7);
            const auto input = buffer;
            host.run (buffer, 0, -1, hostBypass);

            // The host's bypass is only known once it is called, so it fades in first.
            const auto from = hostBypass ? static_cast<int> (EffectsChain::fadeSeconds * 48000.0) : 0;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = from; i < buffer.getNumSamples(); ++i)
                    ASSERT_EQ (buffer.getSample (ch, i), i < latency ? 0.0f : input.getSample (ch, i - latency))
                        << (hostBypass ? "host bypass" : "bypass parameter") << (hq ? ", HQ" : "") << ", sample " << i;
        }
}

TEST (EffectsChain, LatencyChangeReachesTheHostFromTheMessageThread)
{
    // Reporting from the audio thread would take the listener lock there; the change is left for
    // the message thread, and prepareToPlay reports the latency of the settings at once.
    Host host ({});
    EXPECT_EQ (host.processor.getLatencySamples(), expectedHqLatency()) << "after prepareToPlay";

    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    host.set (ParameterIDs::Global::qualityMode, 0.0f);
    for (int i = 0; i < 10; ++i)
        host.run (block);
    EXPECT_EQ (host.processor.getLatencySamples(), expectedHqLatency()) << "not from the audio thread";

    const auto until = juce::Time::getMillisecondCounter() + 500;
    while (host.processor.getLatencySamples() != 0 && juce::Time::getMillisecondCounter() < until)
    {
        JuceCompat::dispatchNextMessage();
        juce::Thread::sleep (1);
    }
    EXPECT_EQ (host.processor.getLatencySamples(), 0) << "from the message thread";

    host.set (ParameterIDs::Global::qualityMode, 1.0f);
    host.processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (host.processor.getLatencySamples(), expectedHqLatency()) << "prepareToPlay reads HQ as it is now";
}

// With HQ on, Cola at zero fizz is close to linear for a quiet sine, so the output is the input
// delayed by the oversampler: the reported latency is really there.
TEST (EffectsChain, ReportedLatencyIsPresentInTheOutput)
{
    Host host ({ 0, true, true, 0.0f, 0.0f });
    constexpr double hz = 250.0;
    constexpr int length = 96000;
    auto buffer = sine (hz, 0.01f, length);
    host.run (buffer);

    double inPhase = 0.0, quadrature = 0.0;
    for (int i = length / 2; i < length; ++i)
    {
        inPhase += buffer.getSample (0, i) * std::sin (2.0 * pi * hz * i / 48000.0);
        quadrature += buffer.getSample (0, i) * std::cos (2.0 * pi * hz * i / 48000.0);
    }
    const auto delay = -std::atan2 (quadrature, inPhase) / (2.0 * pi * hz / 48000.0);
    SaturationEngine engine;
    engine.prepare ({ 48000.0, 512, 2 });
    // The shelves, compressor and DC blocker add phase too; at 250 Hz they add under a sample.
    EXPECT_NEAR (delay, engine.getLatencyInSamples(), 1.0);
    EXPECT_GT (delay, 2.5);
}

TEST (EffectsChain, OutputGainRampsOverFiftyMillisecondsToItsTarget)
{
    // Two identical chains; one jumps its output gain. Their sample ratio is the gain ramp.
    for (const float targetDb : { 12.0f, -12.0f })
    {
        Host steady ({ 0, true, false }), jumping ({ 0, true, false });
        auto warmUp = sine (440.0, 0.05f, 48000);
        auto copy = warmUp;
        steady.run (warmUp);
        jumping.run (copy);

        jumping.set (ParameterIDs::Global::outputGain, targetDb);
        auto a = sine (440.0, 0.05f, 4800);
        auto b = a;
        steady.run (a);
        jumping.run (b);

        const auto target = std::pow (10.0, targetDb / 20.0);
        for (const int i : { 600, 1200, 1800 })
        {
            if (std::abs (a.getSample (0, i)) < 0.005f)
                continue;
            const auto expected = 1.0 + (target - 1.0) * (i + 1) / 2400.0;
            // Same processing on both sides; only float rounding of the ramp differs.
            EXPECT_NEAR (b.getSample (0, i) / a.getSample (0, i), expected, 1.0e-4) << targetDb << " dB, sample " << i;
        }
        for (int i = 2400; i < 4800; i += 97)
        {
            if (std::abs (a.getSample (0, i)) < 0.005f)
                continue;
            EXPECT_NEAR (b.getSample (0, i) / a.getSample (0, i), target, 1.0e-4) << targetDb << " dB, sample " << i;
        }
    }
}

TEST (EffectsChain, FirstBlockAfterPreparationFadesInFromSilence)
{
    Host host ({ 0, true, false });
    auto buffer = sine (1000.0, 0.1f, 4800);
    host.run (buffer);
    // The gain starts at 0 and rises by 1/2400 per sample. Before it, Cola's rational clip
    // stays below 1 and the shelves lift by at most 3.5 dB: a bound of 2 x the ramp.
    for (int i = 0; i < 48; ++i)
        EXPECT_LE (std::abs (buffer.getSample (0, i)), 2.0 * (i + 1) / 2400.0) << i;
    EXPECT_GT (rms (buffer, 2400, 4800), 0.03);
}

TEST (EffectsChain, LimiterHoldsFullScaleAtPlusTwelveDecibelsInEveryFlavour)
{
    for (int flavor = 0; flavor < 5; ++flavor)
        for (const bool carbonated : { true, false })
        {
            Host host ({ flavor, carbonated, true, 100.0f, 12.0f });
            auto buffer = noise (1.0f, 24000, flavor);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 24000; i += 2)
                    buffer.setSample (ch, i, i % 400 < 200 ? 1.0f : -1.0f);
            host.run (buffer);
            EXPECT_LE (buffer.getMagnitude (0, 24000), 1.0f) << "flavour " << flavor << (carbonated ? "" : " flat");
            EXPECT_LE (buffer.getMagnitude (1, 0, 24000), 1.0f) << "flavour " << flavor << (carbonated ? "" : " flat");
        }
}

TEST (EffectsChain, LevelMatchingRestoresTheInputLevelWithinItsRange)
{
    // Cola at full fizz compresses a -20 dBFS sine by several dB; ten seconds let the level
    // followers (time constants under half a second) settle to a fraction of a percent. The
    // limiter is transparent below full scale, so the input level is what leaves.
    Host host ({ 0, true, false, 100.0f, 0.0f });
    auto buffer = sine (1000.0, 0.1f, 480000);
    host.run (buffer);
    const auto inputRms = 0.1 / std::sqrt (2.0);
    EXPECT_NEAR (20.0 * std::log10 (rms (buffer, 432000, 480000) / inputRms), 0.0, 0.05);
}

namespace
{
struct MatchCase
{
    const char* name;
    Settings settings;
    double hz;
    float amplitude;
    double expectedGain;
};
} // namespace

TEST (EffectsChain, LevelMatchingReachesWhatAFlavourDoesAndStopsAtItsSafetyLimit)
{
    // The chain's output over the flavour stage's own output is the level-matching gain. A
    // bass note at Orange Cream flat's resonance is lifted about 30 dB and is brought back in
    // full; a 20 Hz tone that Lemon-Lime flat's band all but removes meets the limit.
    const MatchCase cases[] = {
        { "Orange Cream flat resonance on 100 Hz, 30 dB up", { 4, false, false, 100.0f }, 100.0, 0.001f, -1.0 },
        { "Lemon-Lime flat band on 20 Hz, far down", { 3, false, false, 50.0f }, 20.0, 0.1f, LevelMatcher::maxGain },
    };

    for (const auto& c : cases)
    {
        Host host (c.settings);
        auto chained = sine (c.hz, c.amplitude, 480000);
        host.run (chained);

        FlavorProcessor alone;
        alone.setFlavor (c.settings.flavor);
        alone.prepare ({ 48000.0, 512, 2 });
        alone.setHighQuality (c.settings.hq);
        alone.setCarbonated (c.settings.carbonated);
        auto flavoured = sine (c.hz, c.amplitude, 480000);
        juce::dsp::AudioBlock<float> whole (flavoured);
        for (size_t start = 0; start < whole.getNumSamples(); start += 512)
        {
            alone.setFizzTarget (c.settings.fizz / 100.0f);
            auto block = whole.getSubBlock (start, juce::jmin<size_t> (512, whole.getNumSamples() - start));
            alone.process (block);
        }

        const auto gain = rms (chained, 432000, 480000) / rms (flavoured, 432000, 480000);
        if (c.expectedGain > 0.0)
        {
            // Held at the limit, the gain is exact; the limiter is idle at these levels.
            EXPECT_NEAR (gain, c.expectedGain, 0.001 * c.expectedGain) << c.name;
        }
        else
        {
            // Matched: the output is the input's level, a tenth of a dB for the followers' ripple.
            EXPECT_NEAR (toDb (rms (chained, 432000, 480000) / (c.amplitude / std::sqrt (2.0))), 0.0, 0.1) << c.name;
        }
    }
}

TEST (EffectsChain, LongBlocksEqualTheSameAudioInPreparedSizeBlocks)
{
    Host whole ({ 1, true, true, 80.0f }, 48000.0, 256), sliced ({ 1, true, true, 80.0f }, 48000.0, 256);
    auto a = noise (0.5f, 4 * 256, 3);
    auto b = a;
    whole.processor.processBlock (a, whole.midi);
    sliced.run (b);
    for (int i = 0; i < a.getNumSamples(); ++i)
        ASSERT_EQ (a.getSample (1, i), b.getSample (1, i)) << i;
}

TEST (EffectsChain, EveryConfigurationStaysFiniteAndBoundedFrom22To192Kilohertz)
{
    for (const double rate : { 22050.0, 44100.0, 96000.0, 192000.0 })
        for (int flavor = 0; flavor < 5; ++flavor)
            for (const bool carbonated : { true, false })
                for (const bool hq : { true, false })
                {
                    Host host ({ flavor, carbonated, hq, 100.0f, 12.0f }, rate, 300);
                    auto buffer = noise (0.5f, static_cast<int> (rate / 10), flavor);
                    juce::AudioBuffer<float> empty (2, 0);
                    host.processor.processBlock (empty, host.midi);
                    host.run (buffer);

                    bool finite = true;
                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < buffer.getNumSamples(); ++i)
                            finite = finite && std::isfinite (buffer.getSample (ch, i));
                    const auto where = juce::String (rate) + " Hz, flavour " + juce::String (flavor) + (carbonated ? "" : " flat") + (hq ? " HQ" : "");
                    EXPECT_TRUE (finite) << where;
                    EXPECT_LE (buffer.getMagnitude (0, buffer.getNumSamples()), 1.0f) << where;
                    EXPECT_GT (rms (buffer, buffer.getNumSamples() / 2, buffer.getNumSamples()), 0.01) << where;
                }
}

TEST (EffectsChain, SilenceFromTheStartLeavesLevelMatchingReadyForSound)
{
    // Orange Cream keeps silence exactly silent, so both levels stay exactly 0: their ratio
    // must never become the gain (the limiter's final clip would turn a NaN into full scale).
    Host host ({ 4, true, false });
    juce::AudioBuffer<float> silence (2, 48000);
    silence.clear();
    host.run (silence);
    EXPECT_EQ (silence.getMagnitude (0, 48000), 0.0f);

    auto buffer = sine (1000.0, 0.01f, 48000);
    host.run (buffer);
    // Half a second on, the followers have settled: the output sits within a few dB of the
    // input level, nowhere near full scale.
    const auto levelDb = 20.0 * std::log10 (rms (buffer, 24000, 48000) / (0.01 / std::sqrt (2.0)));
    EXPECT_NEAR (levelDb, 0.0, 4.0);
}

TEST (EffectsChain, AParameterThatArrivesNonFiniteActsAsItsDefault)
{
    // A host's automation or a broken state can hand the parameters NaN; the chain must sound
    // exactly as with the defaults where it stays, not go silent or stick at full scale. The
    // choice rounds a NaN to a flavour as it stores it, which the reference then gets too.
    // (Infinity never stays: every parameter class here clamps it into range.)
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    Host reference ({}), broken ({});
    int nonFinite = 0;
    const auto& parameters = broken.processor.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        parameter->setValue (nan);
        if (std::isfinite (ParameterFactory::plainValue (*parameter)))
            reference.processor.getParameters()[i]->setValue (parameter->getValue());
        else
            ++nonFinite;
    }
    EXPECT_EQ (nonFinite, 5) << "every parameter but the choice keeps the NaN";
    reference.processor.prepareToPlay (48000.0, 512);
    broken.processor.prepareToPlay (48000.0, 512);

    auto expected = sine (440.0, 0.3f, 24000), buffer = expected;
    reference.run (expected);
    broken.run (buffer);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        ASSERT_EQ (buffer.getSample (0, i), expected.getSample (0, i)) << "sample " << i;
}
