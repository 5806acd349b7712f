#include "dsp/SaturationCurves.h"
#include "dsp/SaturationEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

juce::AudioBuffer<float> ramp (int channels, int samples, float from, float to)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, from + (to - from) * static_cast<float> (i) / static_cast<float> (samples - 1));
    return buffer;
}

juce::AudioBuffer<float> sine (int channels, int samples, double hz, float amplitude)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, amplitude * static_cast<float> (std::sin (juce::MathConstants<double>::twoPi * hz * i / sampleRate)));
    return buffer;
}

// Runs the buffer through the engine in blocks of the prepared size.
void run (SaturationEngine& engine, juce::AudioBuffer<float>& buffer, const SaturationEngine::Params& params)
{
    juce::dsp::AudioBlock<float> whole (buffer);
    for (size_t start = 0; start < whole.getNumSamples(); start += blockSize)
    {
        auto block = whole.getSubBlock (start, juce::jmin<size_t> (blockSize, whole.getNumSamples() - start));
        engine.process (block, params);
    }
}

std::unique_ptr<SaturationEngine> preparedEngine (bool oversampled, juce::uint32 channels = 2)
{
    auto engine = std::make_unique<SaturationEngine>();
    engine->prepare ({ sampleRate, blockSize, channels });
    engine->setOversamplingEnabled (oversampled);
    return engine;
}

struct CurveCase
{
    SaturationCurve curve;
    std::function<double (double)> shape;
};

double rational (double u) { return u / (1.0 + std::abs (u)); }
double cubic (double u)
{
    const auto v = juce::jlimit (-1.0, 1.0, u);
    return 1.5 * v - 0.5 * v * v * v;
}
} // namespace

TEST (SaturationCurves, FastTanhStaysWithinFloatRoundingOfTheLibraryTanh)
{
    // Dense sweep over the range where tanh is not yet 1 in float, plus the far tails.
    double largest = 0.0;
    for (int i = -2000000; i <= 2000000; ++i)
    {
        const auto u = static_cast<float> (i) * 5.0e-6f;
        largest = std::max (largest, std::abs (static_cast<double> (SaturationCurves::tanh (u)) - std::tanh (static_cast<double> (u))));
    }
    for (const auto u : { 12.0f, -12.0f, 1.0e6f, -1.0e6f })
        largest = std::max (largest, std::abs (static_cast<double> (SaturationCurves::tanh (u)) - std::tanh (static_cast<double> (u))));

    // Under 8 float ulps just below 1.0 (one ulp there is 6e-8); measured 3.9e-7.
    EXPECT_LT (largest, 5.0e-7) << "largest difference " << largest;
}

TEST (SaturationEngine, EachCurveMatchesItsFormulaAtTheBaseRate)
{
    const CurveCase cases[] = {
        { SaturationCurve::rational, rational },
        { SaturationCurve::hyperbolicTangent, [] (double u) { return std::tanh (u); } },
        { SaturationCurve::rationalAlias, rational },
        { SaturationCurve::cubic, cubic },
        { SaturationCurve::linear, [] (double u) { return u; } },
        // Values no enumerator names, as a cast from a stored number can bring them.
        { static_cast<SaturationCurve> (7), [] (double u) { return u; } },
        { static_cast<SaturationCurve> (-1), [] (double u) { return u; } },
    };
    const SaturationEngine::Params base { .drive = 2.5f, .bias = 0.1f, .postGain = 0.8f };

    for (const auto& c : cases)
    {
        auto enginePtr = preparedEngine (false);
    auto& engine = *enginePtr;
        auto params = base;
        params.curve = c.curve;
        auto buffer = ramp (2, blockSize, -1.5f, 1.5f);
        const auto input = ramp (2, blockSize, -1.5f, 1.5f);
        run (engine, buffer, params);

        for (int i = 0; i < blockSize; ++i)
        {
            const auto u = static_cast<double> (input.getSample (1, i)) * params.drive + params.bias;
            // Single-precision arithmetic against a double reference: a few ulps of the output.
            EXPECT_NEAR (buffer.getSample (1, i), c.shape (u) * params.postGain, 5.0e-7) << "curve " << static_cast<int> (c.curve) << ", sample " << i;
        }
    }
}

TEST (SaturationEngine, CubicCurveReachesExactlyThePostGainBeyondUnity)
{
    auto enginePtr = preparedEngine (false);
    auto& engine = *enginePtr;
    juce::AudioBuffer<float> buffer (1, 1);
    buffer.setSample (0, 0, 0.5f);
    run (engine, buffer, { .curve = SaturationCurve::cubic, .drive = 10.0f, .postGain = 0.6f });
    EXPECT_EQ (buffer.getSample (0, 0), 0.6f);
}

TEST (SaturationEngine, BlendMixesDryAndShapedAndSkipsTheDryPathFromPoint999)
{
    auto enginePtr = preparedEngine (false);
    auto& engine = *enginePtr;
    auto buffer = ramp (2, blockSize, -2.0f, 2.0f);
    const auto input = ramp (2, blockSize, -2.0f, 2.0f);
    run (engine, buffer, { .curve = SaturationCurve::hyperbolicTangent, .mix = 0.5f });

    for (int i = 0; i < blockSize; ++i)
    {
        const double x = input.getSample (0, i);
        EXPECT_NEAR (buffer.getSample (0, i), 0.5 * x + 0.5 * std::tanh (x), 5.0e-7) << i;
    }

    auto almostWet = ramp (2, blockSize, -2.0f, 2.0f);
    auto wet = ramp (2, blockSize, -2.0f, 2.0f);
    run (engine, almostWet, { .curve = SaturationCurve::hyperbolicTangent, .mix = 0.9995f });
    run (engine, wet, { .curve = SaturationCurve::hyperbolicTangent });
    for (int i = 0; i < blockSize; ++i)
        EXPECT_EQ (almostWet.getSample (0, i), wet.getSample (0, i)) << i;
}

TEST (SaturationEngine, BiasLeavesAConstantOffset)
{
    auto enginePtr = preparedEngine (false);
    auto& engine = *enginePtr;
    juce::AudioBuffer<float> silence (1, blockSize);
    silence.clear();
    run (engine, silence, { .curve = SaturationCurve::hyperbolicTangent, .bias = 0.15f });
    EXPECT_NEAR (silence.getSample (0, blockSize - 1), std::tanh (0.15), 5.0e-7);
}

TEST (SaturationEngine, ReportsTheOversamplersFractionalLatencyOnlyWhenOversampling)
{
    SaturationEngine unprepared;
    EXPECT_EQ (unprepared.getLatencyInSamples(), 0.0f);

    auto enginePtr = preparedEngine (true);
    auto& engine = *enginePtr;
    const auto latency = engine.getLatencyInSamples();
    EXPECT_GT (latency, 1.0f);
    EXPECT_NE (latency, std::round (latency));

    engine.setOversamplingEnabled (false);
    EXPECT_EQ (engine.getLatencyInSamples(), 0.0f);
}

// A linear curve at 4x leaves only the resampling filters: the output is the input delayed by
// the reported latency, which the phase of a low sine shows.
TEST (SaturationEngine, OversampledOutputCarriesTheReportedLatencyAtUnityGain)
{
    auto enginePtr = preparedEngine (true);
    auto& engine = *enginePtr;
    constexpr double hz = 500.0;
    constexpr int length = 24000;
    auto buffer = sine (2, length, hz, 0.5f);
    run (engine, buffer, { .curve = SaturationCurve::linear });

    // Correlate the settled second half with quadrature references to get level and phase.
    double inPhase = 0.0, quadrature = 0.0;
    for (int i = length / 2; i < length; ++i)
    {
        const auto angle = juce::MathConstants<double>::twoPi * hz * i / sampleRate;
        inPhase += buffer.getSample (0, i) * std::sin (angle);
        quadrature += buffer.getSample (0, i) * std::cos (angle);
    }
    const auto count = length / 2;
    const auto amplitude = 2.0 * std::hypot (inPhase, quadrature) / count;
    const auto delaySamples = -std::atan2 (quadrature, inPhase) / (juce::MathConstants<double>::twoPi * hz / sampleRate);

    // 12000 samples hold exactly 125 cycles, so the correlation is exact up to the filters'
    // pass-band ripple (hundredths of a dB) and their slight phase non-linearity at 500 Hz.
    EXPECT_NEAR (amplitude, 0.5, 0.5 * 0.005);
    EXPECT_NEAR (delaySamples, engine.getLatencyInSamples(), 0.1);
}

TEST (SaturationEngine, BlendAtFourTimesKeepsTheDryHalfInStepWithTheShapedHalf)
{
    // The dry half of a blend takes the oversampler's path too, so a half-wet engine equals half
    // of an engine with no curve (the oversampler alone) plus half of a fully wet one. A dry
    // half left at the base rate would arrive 4.4 samples early and comb with the shaped half.
    constexpr int length = 4096;
    auto half = sine (1, length, 5000.0, 0.8f), linear = half, wet = half;

    run (*preparedEngine (true, 1), half, { .curve = SaturationCurve::hyperbolicTangent, .drive = 2.0f, .mix = 0.5f });
    run (*preparedEngine (true, 1), linear, { .curve = SaturationCurve::linear });
    run (*preparedEngine (true, 1), wet, { .curve = SaturationCurve::hyperbolicTangent, .drive = 2.0f });

    for (int i = 0; i < length; ++i)
        // The resampling filters are linear; only float rounding of the sums differs.
        ASSERT_NEAR (half.getSample (0, i), 0.5f * linear.getSample (0, i) + 0.5f * wet.getSample (0, i), 2.0e-6f) << i;
}

TEST (SaturationEngine, CompanionTakesTheSameResamplingPathUnshaped)
{
    // What rides beside the shaped channels comes out exactly as the oversampler alone would
    // leave it: same delay and phase, no curve.
    constexpr int length = 2048;
    auto shaped = sine (2, length, 700.0, 0.9f), companion = sine (2, length, 3100.0, 0.5f);
    auto reference = companion;

    auto engine = preparedEngine (true);
    juce::dsp::AudioBlock<float> shapedBlock (shaped), companionBlock (companion);
    for (size_t start = 0; start < length; start += blockSize)
    {
        auto a = shapedBlock.getSubBlock (start, blockSize), b = companionBlock.getSubBlock (start, blockSize);
        engine->process (a, b, { .curve = SaturationCurve::hyperbolicTangent, .drive = 4.0f });
    }
    run (*preparedEngine (true), reference, { .curve = SaturationCurve::linear });

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            ASSERT_EQ (companion.getSample (ch, i), reference.getSample (ch, i)) << ch << ", " << i;
}

TEST (SaturationEngine, CentredCurveKeepsSilenceSilentAtBothRates)
{
    for (const bool oversampled : { false, true })
    {
        auto engine = preparedEngine (oversampled);
        juce::AudioBuffer<float> silence (2, 4 * blockSize);
        silence.clear();
        run (*engine, silence, { .curve = SaturationCurve::rationalAlias, .drive = 3.0f, .bias = 0.1f, .centred = true });
        EXPECT_EQ (silence.getMagnitude (0, 4 * blockSize), 0.0f) << (oversampled ? "4x" : "1x");

        auto tone = sine (1, blockSize, 1000.0, 0.5f);
        const auto input = tone;
        run (*preparedEngine (false, 1), tone, { .curve = SaturationCurve::rationalAlias, .drive = 3.0f, .bias = 0.1f, .centred = true });
        for (int i = 0; i < blockSize; ++i)
        {
            const auto u = 3.0 * input.getSample (0, i) + 0.1;
            ASSERT_NEAR (tone.getSample (0, i), rational (u) - rational (0.1), 2.0e-7) << i;
        }
    }
}

TEST (SaturationEngine, EmptyBlocksAndLongBlocksAreHandled)
{
    auto enginePtr = preparedEngine (true);
    auto& engine = *enginePtr;
    juce::AudioBuffer<float> empty (2, 0);
    juce::dsp::AudioBlock<float> emptyBlock (empty);
    engine.process (emptyBlock, { .curve = SaturationCurve::hyperbolicTangent, .drive = 2.0f, .mix = 0.5f });

    // A block four times the prepared size equals the same samples sent as four blocks.
    auto slicedPtr = preparedEngine (true);
    auto& sliced = *slicedPtr;
    auto longBuffer = sine (2, 4 * blockSize, 700.0, 0.9f);
    auto reference = sine (2, 4 * blockSize, 700.0, 0.9f);
    juce::dsp::AudioBlock<float> longBlock (longBuffer);
    const SaturationEngine::Params params { .curve = SaturationCurve::hyperbolicTangent, .drive = 3.0f, .mix = 0.4f };
    engine.process (longBlock, params);
    run (sliced, reference, params);

    for (int i = 0; i < 4 * blockSize; ++i)
        ASSERT_EQ (longBuffer.getSample (1, i), reference.getSample (1, i)) << i;
}
