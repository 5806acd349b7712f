#include "dsp/FlavorProcessor.h"
#include "ReferenceResponses.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
namespace ref = ReferenceResponses;

enum Flavor
{
    cola,
    cherry,
    grape,
    lemonLime,
    orangeCream
};

// A flavour processor driven without a host: its own flavour parameter, the oversampler off
// unless a test turns it on, so the references below need no resampling model.
struct FlavorRig
{
    explicit FlavorRig (double rate = 48000.0, int block = 480)
        : sampleRate (rate), blockSize (block)
    {
        processor.prepare ({ sampleRate, static_cast<juce::uint32> (blockSize), 2 });
        processor.setHighQuality (false);
    }

    void select (Flavor flavor) { processor.setFlavor (static_cast<int> (flavor)); }

    // The fizz at `target` at once, as after a finished glide.
    void settleFizz (float target) { processor.setCurrentFizz (target); }

    // Feeds the buffer through `stage` in blocks of the prepared size.
    template <typename Stage>
    void run (juce::AudioBuffer<float>& buffer, Stage stage)
    {
        juce::dsp::AudioBlock<float> whole (buffer);
        for (size_t start = 0; start < whole.getNumSamples(); start += static_cast<size_t> (blockSize))
        {
            auto block = whole.getSubBlock (start, juce::jmin (static_cast<size_t> (blockSize), whole.getNumSamples() - start));
            stage (block);
        }
    }

    juce::AudioBuffer<float> sine (double hz, float amplitude, int length) const
    {
        juce::AudioBuffer<float> buffer (2, length);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < length; ++i)
                buffer.setSample (ch, i, amplitude * static_cast<float> (std::sin (2.0 * ref::pi * hz * i / sampleRate)));
        return buffer;
    }

    // Steady-state gain of `stage` at `hz`: amplitude of the fundamental over the last second.
    template <typename Stage>
    double gainAt (double hz, float amplitude, Stage stage)
    {
        const auto length = static_cast<int> (2.0 * sampleRate);
        auto buffer = sine (hz, amplitude, length);
        run (buffer, stage);

        double inPhase = 0.0, quadrature = 0.0;
        const auto start = length / 2;
        for (int i = start; i < length; ++i)
        {
            const auto angle = 2.0 * ref::pi * hz * i / sampleRate;
            inPhase += buffer.getSample (0, i) * std::sin (angle);
            quadrature += buffer.getSample (0, i) * std::cos (angle);
        }
        return 2.0 * std::hypot (inPhase, quadrature) / (length - start) / amplitude;
    }

    double sampleRate;
    int blockSize;
    FlavorProcessor processor;
};
} // namespace

// The glide moves on a grid of 32-sample steps: 20 ms at 44.1 kHz round to 28 steps. Its value at
// every grid point is its share of the way, and it ends on its target, never past it.
TEST (FlavorProcessor, FizzGlidesToItsTargetStepByStepAndNeverPastIt)
{
    FlavorRig rig (44100.0, 441);
    rig.select (grape);
    rig.processor.setFizzTarget (1.0f);
    EXPECT_FLOAT_EQ (rig.processor.getCurrentFizz(), 0.5f);

    juce::AudioBuffer<float> buffer (2, 32);
    auto previous = 0.5f;
    for (int step = 1; step <= 40; ++step)
    {
        buffer.clear();
        juce::dsp::AudioBlock<float> block (buffer);
        rig.processor.process (block);
        const auto fizz = rig.processor.getCurrentFizz();
        ASSERT_GE (fizz, previous) << step;
        ASSERT_LE (fizz, 1.0f) << step;
        if (step == 14)
        {
            EXPECT_FLOAT_EQ (fizz, 0.75f) << "half of the 28 steps";
        }
        if (step >= 28)
        {
            ASSERT_EQ (fizz, 1.0f) << step;
        }
        previous = fizz;
    }
}

TEST (FlavorProcessor, ColaFlatStageRoundsOffTowardsOneThird)
{
    FlavorRig rig;
    rig.settleFizz (1.0f);
    juce::AudioBuffer<float> buffer (2, 2);
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (0, 1, 0.001f);
    juce::dsp::AudioBlock<float> block (buffer);
    rig.processor.applyFlatCola (block);

    // The curve's rational tanh is within 5e-7 of the library's.
    EXPECT_NEAR (buffer.getSample (0, 0), std::tanh (3.0) / 3.0, 5.0e-7);
    EXPECT_NEAR (buffer.getSample (0, 1), 0.001, 1.0e-8) << "small signals pass at unity slope";
}

TEST (FlavorProcessor, CherryAtZeroFizzIsNinetyPercentDryWithFlatFilters)
{
    FlavorRig rig;
    rig.settleFizz (0.0f);
    auto buffer = rig.sine (997.0, 0.9f, 4800);
    const auto input = rig.sine (997.0, 0.9f, 4800);
    rig.run (buffer, [&] (auto& block) { rig.processor.processCherry (block); });

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const double x = input.getSample (1, i);
        // Flat peaks and shelf are exact identities; the curve differs from tanh by < 5e-7.
        ASSERT_NEAR (buffer.getSample (1, i), 0.9 * x + 0.1 * std::tanh (1.5 * x) / 1.5, 1.0e-6) << i;
    }
}

TEST (FlavorProcessor, CherryChorusPassesDcAndAddsADelayedThirdOfAnImpulse)
{
    FlavorRig rig;
    rig.settleFizz (0.0f);

    juce::AudioBuffer<float> dc (2, 960);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (dc.getWritePointer (ch), 1.0f, 960);
    rig.run (dc, [&] (auto& block) { rig.processor.applyFlatCherry (block); });
    EXPECT_NEAR (dc.getSample (0, 959), 1.0, 1.0e-6) << "0.7 of the input plus 0.3 of the same DC";

    // Delay 3 ms +- 0.5 ms at f = 0: the echo lands 120..168 samples late, 0.3 in total.
    FlavorRig fresh;
    fresh.settleFizz (0.0f);
    juce::AudioBuffer<float> impulse (2, 480);
    impulse.clear();
    impulse.setSample (0, 10, 1.0f);
    fresh.run (impulse, [&] (auto& block) { fresh.processor.applyFlatCherry (block); });

    EXPECT_FLOAT_EQ (impulse.getSample (0, 10), 0.7f);
    double echo = 0.0, elsewhere = 0.0;
    for (int i = 11; i < 480; ++i)
        (i >= 10 + 119 && i <= 10 + 169 ? echo : elsewhere) += std::abs (impulse.getSample (0, i));
    // The interpolation weights add to one, stretched by the moving delay: its slope is at most
    // 24 samples x 2 pi x 1.5 Hz / 48 kHz = 0.0047, so the echo carries 0.3 x (1 +- 0.0047).
    EXPECT_NEAR (echo, 0.3, 0.3 * 0.0048);
    EXPECT_EQ (elsewhere, 0.0);
}

// At fizz 0 Grape is: tanh (1.2 x + 0.15), a 5 Hz high-pass, a 5 ms delay (220.5 samples at
// 44.1 kHz, so the mean of two neighbours), and a 16 kHz low-pass. The saturation is centred: its
// value at rest, tanh (0.15), is taken off before the DC blocker ever sees it. The reference builds that
// chain from the framework's plain filters and a hand-written delay.
TEST (FlavorProcessor, GrapeAtZeroFizzIsSaturationThenAFiveMillisecondDelay)
{
    FlavorRig rig (44100.0, 441);
    rig.settleFizz (0.0f);
    constexpr int length = 8820;
    auto buffer = rig.sine (1234.0, 0.7f, length);
    const auto input = rig.sine (1234.0, 0.7f, length);
    rig.run (buffer, [&] (auto& block) { rig.processor.processGrape (block); });

    const juce::dsp::ProcessSpec mono { 44100.0, static_cast<juce::uint32> (length), 1 };
    juce::dsp::StateVariableTPTFilter<float> highPass, lowPass;
    highPass.prepare (mono);
    highPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
    highPass.setCutoffFrequency (5.0f);
    lowPass.prepare (mono);
    lowPass.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
    lowPass.setCutoffFrequency (16000.0f);

    std::vector<float> filtered (length + 221, 0.0f);
    for (int i = 0; i < length; ++i)
        filtered[static_cast<size_t> (i + 221)] = highPass.processSample (0, static_cast<float> (std::tanh (1.2 * input.getSample (0, i) + 0.15) - std::tanh (0.15)));

    for (int i = 0; i < length; ++i)
    {
        // The sample 220.5 back lies between x[n - 220] and x[n - 221].
        const auto delayed = 0.5f * filtered[static_cast<size_t> (i + 1)] + 0.5f * filtered[static_cast<size_t> (i)];
        const auto expected = lowPass.processSample (0, delayed);
        // The rational tanh's 4e-7 passes through unity-gain filters; float rounding adds less.
        ASSERT_NEAR (buffer.getSample (0, i), expected, 2.0e-6) << i;
    }
}

TEST (FlavorProcessor, GrapeFlatStageNoiseHasTheLevelsItsFizzAsksFor)
{
    constexpr int length = 480000;

    FlavorRig quiet;
    quiet.settleFizz (0.0f);
    juce::AudioBuffer<float> crackles (2, length);
    crackles.clear();
    quiet.processor.setCarbonated (false);
    quiet.select (Flavor::grape);
    quiet.run (crackles, [&] (auto& block) { quiet.processor.addNoise (block); });

    int hits = 0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            if (std::abs (crackles.getSample (ch, i)) > 0.0f)
            {
                ++hits;
                EXPECT_LE (std::abs (crackles.getSample (ch, i)), 0.01f);
            }
    // 960000 trials at p = 0.001: mean 960, sigma 31; five sigma either side.
    EXPECT_NEAR (hits, 960, 155);

    FlavorRig loud;
    loud.settleFizz (1.0f);
    juce::AudioBuffer<float> noise (2, length);
    noise.clear();
    loud.processor.setCarbonated (false);
    loud.select (Flavor::grape);
    loud.run (noise, [&] (auto& block) { loud.processor.addNoise (block); });

    double sumOfSquares = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            sumOfSquares += noise.getSample (ch, i) * noise.getSample (ch, i);
    // Hiss uniform in +-0.015 (variance 0.015^2 / 3) plus crackles at p = 0.01 uniform in
    // +-0.05 (0.01 * 0.05^2 / 3). Over 960000 samples the estimate is good to well under 2 %.
    const auto expectedRms = std::sqrt (0.015 * 0.015 / 3.0 + 0.01 * 0.05 * 0.05 / 3.0);
    EXPECT_NEAR (std::sqrt (sumOfSquares / (2.0 * length)), expectedRms, 0.02 * expectedRms);
}

TEST (FlavorProcessor, LemonLimeBandsAddBackToTheLiftedHighBand)
{
    // Small signal at f = 0: the high band's tanh is linear and the compressor idle, so the
    // response is low pass squared plus high pass squared times the +0.5 dB peak and shelf.
    FlavorRig rig;
    rig.settleFizz (0.0f);
    const auto rate = rig.sampleRate;
    for (const double hz : { 200.0, 2000.0, 4000.0, 7000.0, 15000.0 })
    {
        const auto low = ref::svfLowPass (hz, 4000.0, 1.0 / std::sqrt (2.0), rate);
        const auto high = ref::svfHighPass (hz, 4000.0, 1.0 / std::sqrt (2.0), rate);
        const auto lift = ref::peak (hz, 5000.0, 1.5, 0.5, rate) * ref::highShelf (hz, 10000.0, 0.707, 0.5, rate);
        const auto expected = std::abs (low * low + high * high * lift);

        FlavorRig fresh;
        fresh.settleFizz (0.0f);
        const auto measured = fresh.gainAt (hz, 0.001f, [&] (auto& block) { fresh.processor.processLemonLime (block); });
        // Whole cycles in the window make the measurement exact to ~1e-4 dB; the rest is the
        // float filters and tanh's 2e-7 curvature at this level.
        EXPECT_NEAR (ref::toDb (measured), ref::toDb (expected), 0.01) << hz << " Hz";
    }
}

TEST (FlavorProcessor, LemonLimeFlatStageIsAResonantBandAtFullFizz)
{
    FlavorRig rig;
    rig.settleFizz (1.0f);
    for (const double hz : { 100.0, 300.0, 1000.0, 3500.0, 8000.0 })
    {
        const auto expected = std::abs (ref::highPass (hz, 300.0, 3.0, rig.sampleRate) * ref::lowPass (hz, 3500.0, 3.0, rig.sampleRate));
        const auto measured = rig.gainAt (hz, 0.1f, [&] (auto& block) { rig.processor.applyFlatLemonLime (block); });
        EXPECT_NEAR (ref::toDb (measured), ref::toDb (expected), 0.01) << hz << " Hz";
    }
}

namespace
{
struct CreamCase
{
    bool carbonated;
    float fizz;
    double hz;
    double smallSignalGain, cutoff, q1, q2, shelfDb;
};
} // namespace

TEST (FlavorProcessor, OrangeCreamFollowsItsTwoConstantSets)
{
    // Small-signal slope of the curve times the drive: cubic 1.5 x drive, tanh the drive.
    const CreamCase cases[] = {
        { true, 0.0f, 1000.0, 1.5 * 1.0, 20000.0, 0.707, 0.707, 0.0 },
        { true, 0.0f, 15000.0, 1.5 * 1.0, 20000.0, 0.707, 0.707, 0.0 },
        { true, 1.0f, 100.0, 1.5 * 2.5, 200.0, 2.5, 0.707, 4.0 },
        { true, 1.0f, 200.0, 1.5 * 2.5, 200.0, 2.5, 0.707, 4.0 },
        { false, 1.0f, 50.0, 4.0, 100.0, 4.0, 2.0, 6.0 },
        { false, 1.0f, 100.0, 4.0, 100.0, 4.0, 2.0, 6.0 },
        { false, 0.0f, 3000.0, 1.5, 20000.0, 0.707, 0.3535, 0.0 },
    };

    for (const auto& c : cases)
    {
        FlavorRig rig;
        rig.settleFizz (c.fizz);
        rig.processor.setCarbonated (c.carbonated);
        const auto rate = rig.sampleRate;
        const auto expected = c.smallSignalGain
                              * std::abs (ref::svfLowPass (c.hz, c.cutoff, c.q1, rate) * ref::svfLowPass (c.hz, c.cutoff, c.q2, rate)
                                          * ref::lowShelf (c.hz, 200.0, 0.707, c.shelfDb, rate));
        const auto measured = rig.gainAt (c.hz, 1.0e-4f, [&] (auto& block) { rig.processor.processOrangeCream (block); });
        // Curves are linear to 1e-8 at this level; 0.01 dB covers float filter rounding.
        EXPECT_NEAR (ref::toDb (measured), ref::toDb (expected), 0.01)
            << (c.carbonated ? "carbonated" : "flat") << ", fizz " << c.fizz << ", " << c.hz << " Hz";
    }
}

TEST (FlavorProcessor, SwitchingFlavoursLeavesTheOtherFlavoursHistoryAlone)
{
    // Two processors hear the same Cola; one of them runs Cherry in between. The next Cola block
    // must come out identical, so Cherry touched none of Cola's filters or compressor.
    FlavorRig straight, detour;
    straight.settleFizz (0.6f);
    detour.settleFizz (0.6f);
    auto music = straight.sine (330.0, 0.8f, 4800);

    auto a = music, b = music;
    straight.run (a, [&] (auto& block) { straight.processor.processCola (block); });
    detour.run (b, [&] (auto& block) { detour.processor.processCola (block); });

    auto interlude = music;
    detour.run (interlude, [&] (auto& block) { detour.processor.processCherry (block); });

    a = music;
    b = music;
    straight.run (a, [&] (auto& block) { straight.processor.processCola (block); });
    detour.run (b, [&] (auto& block) { detour.processor.processCola (block); });
    for (int i = 0; i < a.getNumSamples(); ++i)
        ASSERT_EQ (a.getSample (0, i), b.getSample (0, i)) << i;
}

TEST (FlavorProcessor, DispatchRunsTheFlatStageOnlyWhenNotCarbonated)
{
    // Cola at full fizz, one loud sample: the flat stage limits it to 1/3 at most.
    for (const bool carbonated : { true, false })
    {
        FlavorRig rig;
        rig.settleFizz (1.0f);
        rig.select (cola);
        rig.processor.setCarbonated (carbonated);
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        buffer.setSample (0, 32, 1.0f);
        juce::dsp::AudioBlock<float> block (buffer);
        rig.processor.process (block);

        const auto peak = buffer.getMagnitude (0, 0, 64);
        if (carbonated)
            EXPECT_GT (peak, 0.4f);
        else
            EXPECT_LE (peak, 1.0f / 3.0f);
    }
}
