/*
 * Runs PolyphaseOversampler and the framework oversampler side by side on the same signal, in the
 * block sizes a pattern gives. It records the largest difference after up-sampling, then shapes
 * both 4x buffers the same way and records the largest difference after down-sampling. Both
 * objects live through a whole run of 3000 samples, so filter state carried from block to block is
 * checked too, including across zero-length blocks. Two more tests compare the reported latency
 * and check that reset() makes an oversampler behave like a freshly prepared one.
 */
#include "dsp/PolyphaseOversampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

// The oversampler against juce::dsp::Oversampling<float> in the configuration it replaces:
// same input, same shaping at 4x, sample by sample.
namespace
{
// Size both oversamplers are prepared for; no block pattern asks for more than this.
constexpr int maxBlock = 64;
// Length of each run per channel; the noise table keeps this many values for each of four
// channels.
constexpr int totalSamples = 3000;
// Random sizes use seed + 1; the seed is printed in the failure trace so a failing run can be
// repeated.
constexpr unsigned seed = 20240611;

using Framework = juce::dsp::Oversampling<float>;

std::unique_ptr<Framework> makeFramework (int channels)
{
    // Two stages of 2x give 4x, using half-band polyphase IIR filters at maximum quality and
    // without rounding the latency to whole samples.
    auto os = std::make_unique<Framework> (static_cast<size_t> (channels), 2, Framework::filterHalfBandPolyphaseIIR, true, false);
    os->initProcessing (maxBlock);
    return os;
}

using Signal = std::function<float (int channel, int index)>;

Signal noise()
{
    // Every call rebuilds the same table from the seed, and the shared pointer lets the returned
    // lambda be copied without copying the values.
    auto values = std::make_shared<std::vector<float>> (static_cast<size_t> (4 * totalSamples));
    juce::Random random (seed);
    for (auto& v : *values)
        v = 2.0f * random.nextFloat() - 1.0f;
    return [values] (int ch, int i) { return (*values)[static_cast<size_t> (ch * totalSamples + i)]; };
}

Signal sine()
{
    return [] (int ch, int i)
    {
        // Each channel has its own frequency and phase, so swapped or mixed-up channels would show
        // as a difference.
        return 0.8f * static_cast<float> (std::sin (0.0613 * (ch + 1) * i + 0.3 * ch));
    };
}

Signal impulse()
{
    // Channel 0 gets its impulse at sample 5 and channel 1 at sample 12.
    return [] (int ch, int i) { return i == 5 + 7 * ch ? 1.0f : 0.0f; };
}

using BlockSizes = std::function<std::vector<int>()>;

std::vector<int> everySizeInTurn()
{
    std::vector<int> sizes;
    // n runs 1, 2, …, 64 and wraps back to 1. The first cycle covers 2080 samples and 1 to 42 add
    // 903 more, so the final block is cut from 43 to the 17 samples left.
    for (int total = 0, n = 1; total < totalSamples; total += n, n = n % maxBlock + 1)
        sizes.push_back (juce::jmin (n, totalSamples - total));
    return sizes;
}

std::vector<int> randomSizes()
{
    juce::Random random (seed + 1);
    std::vector<int> sizes;
    for (int total = 0; total < totalSamples;)
    {
        // nextInt (maxBlock + 1) yields 0 to 64, so some blocks are empty.
        const auto n = juce::jmin (random.nextInt (maxBlock + 1), totalSamples - total);
        sizes.push_back (n);
        total += n;
    }
    return sizes;
}

std::vector<int> preparedSize()
{
    // 3000 / 64 gives 46 full blocks (2944 samples), followed by a final block of 56.
    std::vector<int> sizes (totalSamples / maxBlock, maxBlock);
    sizes.push_back (totalSamples % maxBlock);
    return sizes;
}

// Something nonlinear at 4x, so that the down-sampler sees content outside the base band.
void shape (float* samples, size_t count)
{
    // The 0.05 offset adds DC on top of the harmonics.
    for (size_t i = 0; i < count; ++i)
        samples[i] = std::tanh (2.0f * samples[i]) + 0.05f;
}

struct Difference
{
    // Largest absolute difference found so far at each stage.
    float up = 0.0f, down = 0.0f;
};

Difference compareWithFramework (const Signal& signal, int channels, const std::vector<int>& sizes)
{
    auto framework = makeFramework (channels);
    PolyphaseOversampler ours;
    ours.prepare (channels, maxBlock);

    // Only the first n samples of each buffer are written and compared in any block.
    juce::AudioBuffer<float> theirs (channels, maxBlock), mine (channels, maxBlock);
    Difference diff;
    int position = 0;

    for (const auto n : sizes)
    {
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                theirs.setSample (ch, i, signal (ch, position + i));
        // Both sides start from bit-identical input.
        mine.makeCopyOf (theirs, true);

        // Limits the framework to the n samples of this block.
        auto theirBlock = juce::dsp::AudioBlock<float> (theirs).getSubBlock (0, static_cast<size_t> (n));
        auto theirUp = framework->processSamplesUp (theirBlock);
        // Both up-sampled blocks are read as 4 * n samples per channel.
        auto myUp = ours.processUp (mine.getArrayOfReadPointers(), channels, n);

        for (int ch = 0; ch < channels; ++ch)
        {
            auto* t = theirUp.getChannelPointer (static_cast<size_t> (ch));
            auto* m = myUp.getChannelPointer (static_cast<size_t> (ch));
            for (int i = 0; i < 4 * n; ++i)
                diff.up = juce::jmax (diff.up, std::abs (t[i] - m[i]));

            // Shaping happens in place on each side's own 4x data, so the down-sampler receives
            // whatever the up stage produced.
            shape (t, static_cast<size_t> (4 * n));
            shape (m, static_cast<size_t> (4 * n));
        }

        // The framework writes its down-sampled result back into theirs, and ours writes into
        // mine.
        framework->processSamplesDown (theirBlock);
        ours.processDown (mine.getArrayOfWritePointers(), channels, n);

        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < n; ++i)
                diff.down = juce::jmax (diff.down, std::abs (theirs.getSample (ch, i) - mine.getSample (ch, i)));

        // The signal carries on across block boundaries while both oversamplers keep their state.
        position += n;
    }

    return diff;
}

struct NamedSignal { const char* name; Signal (*make)(); };
struct NamedSizes { const char* name; std::vector<int> (*make)(); };
} // namespace

// The brief allowed 1e-6; the filters use the framework's coefficients and the same operations
// in the same order, so on one platform the outputs should in fact agree exactly.
TEST (PolyphaseOversampler, MatchesFrameworkOversamplerForEverySignalChannelCountAndBlockPattern)
{
    const NamedSignal signals[] = { { "noise", noise }, { "sine", sine }, { "impulse", impulse } };
    const NamedSizes patterns[] = { { "every size 1..max in turn", everySizeInTurn },
                                    { "random sizes 0..max", randomSizes },
                                    { "prepared size", preparedSize } };

    Difference worst;

    for (const auto& signal : signals)
        for (const auto& pattern : patterns)
            for (int channels = 1; channels <= PolyphaseOversampler::maxChannels; ++channels)
            {
                // A new framework and a new oversampler for every combination, so nothing carries
                // over between cases.
                const auto diff = compareWithFramework (signal.make(), channels, pattern.make());
                SCOPED_TRACE (testing::Message() << signal.name << ", " << pattern.name << ", " << channels
                                                 << " channels, seed " << seed);
                EXPECT_LE (diff.up, 1.0e-6f);
                EXPECT_LE (diff.down, 1.0e-6f);
                worst.up = juce::jmax (worst.up, diff.up);
                worst.down = juce::jmax (worst.down, diff.down);
            }

    std::cout << "largest difference from the framework: up " << worst.up << ", down " << worst.down << "\n";
}

TEST (PolyphaseOversampler, ReportsTheFrameworkLatencyExactly)
{
    for (int channels = 1; channels <= PolyphaseOversampler::maxChannels; ++channels)
    {
        PolyphaseOversampler ours;
        ours.prepare (channels, maxBlock);
        // Checked for each channel count, each against its own framework instance.
        EXPECT_EQ (ours.getLatencyInSamples(), makeFramework (channels)->getLatencyInSamples()) << channels << " channels";
    }
}

TEST (PolyphaseOversampler, ResetForgetsHistory)
{
    PolyphaseOversampler used, fresh;
    used.prepare (2, maxBlock);
    fresh.prepare (2, maxBlock);

    juce::AudioBuffer<float> a (2, maxBlock), b (2, maxBlock);
    const auto input = noise();
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < maxBlock; ++i)
            a.setSample (ch, i, input (ch, i));

    // One block through a full up-and-down pass leaves filter history behind; reset() must then
    // clear it.
    used.processUp (a.getArrayOfReadPointers(), 2, maxBlock);
    used.processDown (a.getArrayOfWritePointers(), 2, maxBlock);
    used.reset();

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < maxBlock; ++i)
            a.setSample (ch, i, input (ch, i + maxBlock));
    b.makeCopyOf (a, true);

    // The same next 64 samples go to both; after a real reset the outputs must be bit-identical.
    for (auto* os : { &used, &fresh })
    {
        auto& buffer = os == &used ? a : b;
        os->processUp (buffer.getArrayOfReadPointers(), 2, maxBlock);
        os->processDown (buffer.getArrayOfWritePointers(), 2, maxBlock);
    }

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < maxBlock; ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << ch << ", " << i;
}
