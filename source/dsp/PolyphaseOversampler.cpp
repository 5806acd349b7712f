/*
 * Designs the framework's half-band polyphase allpass filters, loads their first-order
 * coefficients into per-lane SIMD cascades, derives the latency from each stage's group delay, and
 * runs 4x up- and down-sampling for one to four channels held in the lanes of a Float4. prepare()
 * must come first: it fills the coefficients, sizes the 4x buffers and resets. processUp() writes
 * the 4x signal into those shared buffers and processDown() reads it back from them. Filter states
 * carry over from block to block until reset() or prepare().
 */
#include "dsp/PolyphaseOversampler.h"

namespace
{
using Design = juce::dsp::FilterDesign<float>;
using Structure = Design::IIRPolyphaseAllpassStructure;

// The framework's stage specifications at maximum quality: transition widths and stop-band
// attenuations, halved widths for the first stage, 10 dB less attenuation per further stage.
Structure designUp (int stage)   { return Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (0.10f * (stage == 0 ? 0.5f : 1.0f), -90.0f + 10.0f * static_cast<float> (stage)); }
Structure designDown (int stage) { return Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (0.12f * (stage == 0 ? 0.5f : 1.0f), -75.0f + 10.0f * static_cast<float> (stage)); }

// Both branches' polynomials multiplied out into one high-order filter, step for step as the
// framework does it, so that the phase (and the latency derived from it) matches to the bit.
juce::dsp::IIR::Coefficients<float> equivalentFilter (const Structure& structure)
{
    constexpr auto one = 1.0f;
    using Poly = juce::dsp::Polynomial<float>;

    // The raw coefficients have a0 normalised away: a first-order section holds b0, b1, a1 and a
    // second-order one holds b0, b1, b2, a1, a2, so a leading one is put back into each
    // denominator.
    const auto multiplyOut = [] (const auto& path, Poly& numerator, Poly& denominator)
    {
        for (auto* section : path)
        {
            const auto* c = section->getRawCoefficients();

            if (section->getFilterOrder() == 1)
            {
                numerator = numerator.getProductWith (Poly ({ c[0], c[1] }));
                denominator = denominator.getProductWith (Poly ({ one, c[2] }));
            }
            else
            {
                numerator = numerator.getProductWith (Poly ({ c[0], c[1], c[2] }));
                denominator = denominator.getProductWith (Poly ({ one, c[3], c[4] }));
            }
        }
    };

    Poly numerator1 ({ one }), denominator1 ({ one }), numerator2 ({ one }), denominator2 ({ one });
    multiplyOut (structure.directPath, numerator1, denominator1);
    multiplyOut (structure.delayedPath, numerator2, denominator2);

    // The stage's response is the sum of the two branches, N1/D1 + N2/D2, brought over the common
    // denominator D1 D2. Any constant output scale is left out because it does not change the
    // phase.
    auto numerator = numerator1.getProductWith (denominator2).getSumWith (numerator2.getProductWith (denominator1));
    auto denominator = denominator1.getProductWith (denominator2);

    juce::dsp::IIR::Coefficients<float> result;
    result.coefficients.clear();
    // Dividing everything by the denominator's constant term makes a0 = 1. The result holds b0..bN
    // followed by a1..aM, which is the layout IIR::Coefficients uses.
    const auto inversion = one / denominator[0];

    for (int i = 0; i <= numerator.getOrder(); ++i)
        result.coefficients.add (numerator[i] * inversion);

    for (int i = 1; i <= denominator.getOrder(); ++i)
        result.coefficients.add (denominator[i] * inversion);

    return result;
}

// Group delay at a very low frequency, in samples of the stage's higher rate.
float groupDelay (const Structure& structure)
{
    // Group delay is -phase / omega, measured near DC where the phase is close to linear. With a
    // sample rate of 1.0, omega = 2 pi * 0.0001 ≈ 0.000628 rad, so a phase of -0.00628 rad gives
    // 10 samples.
    const auto phase = equivalentFilter (structure).getPhaseForFrequency (0.0001, 1.0);
    return static_cast<float> (-phase / (0.0001 * juce::MathConstants<double>::twoPi));
}

// The direct branch's sections, then the delayed branch's without its leading pure delay.
template <size_t Direct, size_t Delayed>
void loadCoefficients (PolyphaseOversampler::HalfBand<Direct, Delayed>& filters, const Structure& structure)
{

    // The delayed path carries one extra leading section, the pure delay, which is why its count
    // is Delayed + 1. Of every other section only coefficients[0] is used, broadcast as the alpha
    // of all four lanes.
    jassert (structure.directPath.size() == static_cast<int> (Direct) && structure.delayedPath.size() == static_cast<int> (Delayed) + 1);

    for (size_t n = 0; n < Direct; ++n)
        filters.direct.alpha[n] = Float4::broadcast (structure.directPath.getObjectPointer (static_cast<int> (n))->coefficients[0]);

    for (size_t n = 0; n < Delayed; ++n)
        filters.delayed.alpha[n] = Float4::broadcast (structure.delayedPath.getObjectPointer (static_cast<int> (n) + 1)->coefficients[0]);
}

template <size_t N>
void clearStates (PolyphaseOversampler::AllpassCascade<N>& cascade) noexcept
{
    for (auto& s : cascade.state)
        s = Float4::broadcast (0.0f);
}

template <size_t Direct, size_t Delayed>
void clearStates (PolyphaseOversampler::HalfBand<Direct, Delayed>& filters) noexcept
{
    clearStates (filters.direct);
    clearStates (filters.delayed);
    // Up-sampling filters never read delay, but it is cleared here as well so both directions
    // share one reset.
    filters.delay = Float4::broadcast (0.0f);
}

// The framework flushes tiny allpass states (not the half-sample delay) after every block.
template <size_t N>
void snapToZero (PolyphaseOversampler::AllpassCascade<N>& cascade) noexcept
{
    // snapToZero works on single floats, so each state is spilled to four lanes, snapped one lane
    // at a time and then reloaded.
    for (auto& s : cascade.state)
    {
        alignas (16) float lanes[4];
        s.store (lanes);

        for (auto& x : lanes)
            juce::dsp::util::snapToZero (x);

        s = Float4::load (lanes);
    }
}

template <size_t Direct, size_t Delayed>
void snapToZero (PolyphaseOversampler::HalfBand<Direct, Delayed>& filters) noexcept
{
    snapToZero (filters.direct);
    snapToZero (filters.delayed);
}

template <int Channels>
Float4 gather (const float* const* channels, int i) noexcept
{
    // Lanes past Channels are filled with 0. The inner index falls back to 0 so that no expression
    // names a channel at or beyond Channels.
    return Float4::make (channels[0][i],
                         Channels > 1 ? channels[Channels > 1 ? 1 : 0][i] : 0.0f,
                         Channels > 2 ? channels[Channels > 2 ? 2 : 0][i] : 0.0f,
                         Channels > 3 ? channels[Channels > 3 ? 3 : 0][i] : 0.0f);
}

template <int Channels>
void scatter (Float4 x, float* const* channels, int i) noexcept
{
    alignas (16) float lanes[4];
    x.store (lanes);

    // Only the first Channels lanes are written out; the silent extra lanes are dropped.
    for (int ch = 0; ch < Channels; ++ch)
        channels[ch][i] = lanes[ch];
}

// Calls f with the channel count as a compile-time constant, so per-sample loops hold no
// branch on it.
template <typename Function>
void withChannelCount (int numChannels, Function&& f) noexcept
{
    switch (numChannels)
    {
        case 1:  f (std::integral_constant<int, 1>()); break;
        case 2:  f (std::integral_constant<int, 2>()); break;
        case 3:  f (std::integral_constant<int, 3>()); break;
        case 4:  f (std::integral_constant<int, 4>()); break;
        // Counts outside 1..4 call nothing, so a call with zero channels leaves the buffers and
        // states untouched.
        default: break;
    }
}

} // namespace

void PolyphaseOversampler::prepare (int numChannels, int maximumBlockSize)
{
    jassert (numChannels >= 1 && numChannels <= maxChannels && maximumBlockSize > 0);
    preparedChannels = juce::jlimit (1, maxChannels, numChannels);
    maxBlockSize = juce::jmax (1, maximumBlockSize);

    // Each design is built once here and serves both the lane coefficients and the latency
    // calculation.
    const Structure designs[] = { designUp (0), designDown (0), designUp (1), designDown (1) };
    loadCoefficients (up1Filters, designs[0]);
    loadCoefficients (down1Filters, designs[1]);
    loadCoefficients (up2Filters, designs[2]);
    loadCoefficients (down2Filters, designs[3]);

    // Each stage's delay (up plus down, at its own higher rate) in base-rate samples, summed
    // in the framework's order and precision.
    latency = 0.0f;

    for (int stage = 0; stage < 2; ++stage)
    {
        auto stageDelay = groupDelay (designs[2 * stage]);
        stageDelay += groupDelay (designs[2 * stage + 1]);
        // Stage 0 runs at 2x and stage 1 at 4x, so their delays are divided by 2 << 0 = 2 and 2 <<
        // 1 = 4. With stage delays d0 and d1 the latency comes to d0/2 + d1/4.
        latency += stageDelay / static_cast<float> (2 << stage);
    }

    for (int ch = 0; ch < maxChannels; ++ch)
    {
        // Only prepared channels get a buffer of maxBlockSize * 4 samples; the others are left
        // empty. The pointers are taken after assign because assign may reallocate the storage.
        oversampled[ch].assign (ch < preparedChannels ? static_cast<size_t> (maxBlockSize * factor) : 0u, 0.0f);
        channelPointers[ch] = oversampled[ch].data();
    }

    reset();
}

void PolyphaseOversampler::reset() noexcept
{
    clearStates (up1Filters);
    clearStates (up2Filters);
    clearStates (down2Filters);
    clearStates (down1Filters);

    for (auto& buffer : oversampled)
        std::fill (buffer.begin(), buffer.end(), 0.0f);
}

juce::dsp::AudioBlock<float> PolyphaseOversampler::processUp (const float* const* input, int numChannels, int numSamples) noexcept
{
    jassert (numChannels <= preparedChannels && numSamples <= maxBlockSize);
    numChannels = juce::jmin (numChannels, preparedChannels);
    // Clamping to [0, maxBlockSize] keeps the writes of factor * numSamples samples inside the
    // buffers even when the assertion is compiled out.
    numSamples = juce::jlimit (0, maxBlockSize, numSamples);

    withChannelCount (numChannels, [&] (auto channels) { upsample<decltype (channels)::value> (input, numSamples); });
    if (flushAfterEachBlock)
    {
        snapToZero (up1Filters);
        snapToZero (up2Filters);
    }

    // The returned block points into the internal buffers, so it stays valid only until the next
    // prepare().
    return { channelPointers, static_cast<size_t> (juce::jmax (0, numChannels)), static_cast<size_t> (numSamples * factor) };
}

void PolyphaseOversampler::processDown (float* const* output, int numChannels, int numSamples) noexcept
{
    jassert (numChannels <= preparedChannels && numSamples <= maxBlockSize);
    numChannels = juce::jmin (numChannels, preparedChannels);
    numSamples = juce::jlimit (0, maxBlockSize, numSamples);

    withChannelCount (numChannels, [&] (auto channels) { downsample<decltype (channels)::value> (output, numSamples); });
    if (flushAfterEachBlock)
    {
        snapToZero (down2Filters);
        snapToZero (down1Filters);
    }
}

// Both stages run sample by sample in one pass: every filter still sees exactly the sequence
// it would see stage by stage, but the 2x signal never leaves the registers.
template <int Channels>
void PolyphaseOversampler::upsample (const float* const* input, int numSamples) noexcept
{
    // The filters are copied into locals so their states can stay in registers during the loop.
    // They are written back at the end, and without that write the next block would start from
    // stale states.
    auto first = up1Filters;
    auto second = up2Filters;

    float* out[static_cast<size_t> (Channels)];
    for (int ch = 0; ch < Channels; ++ch)
        out[ch] = oversampled[ch].data();

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = gather<Channels> (input, i);
        const auto even = first.direct.process (x);
        const auto odd = first.delayed.process (x);

        // Four 4x samples of every lane; transposed, four consecutive samples of each channel.
        Float4 samples[4];
        samples[0] = second.direct.process (even);
        samples[1] = second.delayed.process (even);
        samples[2] = second.direct.process (odd);
        samples[3] = second.delayed.process (odd);
        Float4::transpose (samples);

        for (int ch = 0; ch < Channels; ++ch)
            samples[ch].store (out[ch] + factor * i);
    }

    up1Filters = first;
    up2Filters = second;
}

template <int Channels>
void PolyphaseOversampler::downsample (float* const* output, int numSamples) noexcept
{
    auto second = down2Filters;
    auto first = down1Filters;
    const auto half = Float4::broadcast (0.5f);

    // Lanes past Channels point at channel 0's buffer only so that every pointer is valid; the
    // loop below loads zeros for them instead.
    const float* in[4];
    for (int ch = 0; ch < 4; ++ch)
        in[ch] = oversampled[ch < Channels ? ch : 0].data();

    for (int i = 0; i < numSamples; ++i)
    {
        Float4 samples[4];
        for (int ch = 0; ch < 4; ++ch)
            samples[ch] = ch < Channels ? Float4::load (in[ch] + factor * i) : Float4::broadcast (0.0f);
        // After the transpose, samples[k] holds 4x sample 4i + k of every channel.
        Float4::transpose (samples);

        // Each 2x output is half the sum of the direct branch's current output and the delayed
        // branch's output from the previous input pair. For example, sample 3 of block position i
        // feeds y0 at position i + 1, and that carry persists across blocks.
        const auto y0 = (second.delay + second.direct.process (samples[0])) * half;
        second.delay = second.delayed.process (samples[1]);
        const auto y1 = (second.delay + second.direct.process (samples[2])) * half;
        second.delay = second.delayed.process (samples[3]);

        // The first stage combines the two 2x samples y0 and y1 the same way to give one base-rate
        // sample.
        const auto y = (first.delay + first.direct.process (y0)) * half;
        first.delay = first.delayed.process (y1);

        scatter<Channels> (y, output, i);
    }

    down2Filters = second;
    down1Filters = first;
}

bool PolyphaseOversampler::fits (int numChannels, int numSamples) const noexcept
{
    // True when a call with these counts would need none of the clamping that processUp() and
    // processDown() apply.
    return numChannels >= 1 && numChannels <= preparedChannels && numSamples >= 0 && numSamples <= maxBlockSize;
}
