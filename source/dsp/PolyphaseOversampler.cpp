#include "dsp/PolyphaseOversampler.h"

#if EFFERVO_FLOAT4_SSE && (defined(__GNUC__) || defined(__clang__))
 #define EFFERVO_OVERSAMPLER_PAIRS 1
 #include <immintrin.h>
#else
 #define EFFERVO_OVERSAMPLER_PAIRS 0
#endif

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

    auto numerator = numerator1.getProductWith (denominator2).getSumWith (numerator2.getProductWith (denominator1));
    auto denominator = denominator1.getProductWith (denominator2);

    juce::dsp::IIR::Coefficients<float> result;
    result.coefficients.clear();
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
    const auto phase = equivalentFilter (structure).getPhaseForFrequency (0.0001, 1.0);
    return static_cast<float> (-phase / (0.0001 * juce::MathConstants<double>::twoPi));
}

// The direct branch's sections, then the delayed branch's without its leading pure delay.
template <size_t Direct, size_t Delayed>
void loadCoefficients (PolyphaseOversampler::HalfBand<Direct, Delayed>& filters, const Structure& structure)
{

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
    filters.delay = Float4::broadcast (0.0f);
}

// The framework flushes tiny allpass states (not the half-sample delay) after every block.
template <size_t N>
void snapToZero (PolyphaseOversampler::AllpassCascade<N>& cascade) noexcept
{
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
        default: break;
    }
}

#if EFFERVO_OVERSAMPLER_PAIRS
// Eight lanes: the first oversampler's four in the low half, the second's in the high half.
// Only multiplies, adds and subtracts, without FMA, so each lane rounds as Float4's does.
 #define EFFERVO_AVX __attribute__ ((target ("avx")))

EFFERVO_AVX inline __m256 join (Float4 low, Float4 high) noexcept
{
    return _mm256_insertf128_ps (_mm256_castps128_ps256 (low.v), high.v, 1);
}
EFFERVO_AVX inline Float4 lowHalf (__m256 x) noexcept { return { _mm256_castps256_ps128 (x) }; }
EFFERVO_AVX inline Float4 highHalf (__m256 x) noexcept { return { _mm256_extractf128_ps (x, 1) }; }

template <size_t N>
struct PairedCascade
{
    __m256 alpha[N], state[N];

    EFFERVO_AVX PairedCascade (const PolyphaseOversampler::AllpassCascade<N>& a, const PolyphaseOversampler::AllpassCascade<N>& b) noexcept
    {
        for (size_t n = 0; n < N; ++n)
        {
            alpha[n] = join (a.alpha[n], b.alpha[n]);
            state[n] = join (a.state[n], b.state[n]);
        }
    }

    EFFERVO_AVX void storeStates (PolyphaseOversampler::AllpassCascade<N>& a, PolyphaseOversampler::AllpassCascade<N>& b) const noexcept
    {
        for (size_t n = 0; n < N; ++n)
        {
            a.state[n] = lowHalf (state[n]);
            b.state[n] = highHalf (state[n]);
        }
    }

    // AllpassCascade::process, operation for operation.
    EFFERVO_AVX __m256 process (__m256 input) noexcept
    {
        for (size_t n = 0; n < N; ++n)
        {
            const auto output = _mm256_add_ps (_mm256_mul_ps (alpha[n], input), state[n]);
            state[n] = _mm256_sub_ps (input, _mm256_mul_ps (alpha[n], output));
            input = output;
        }
        return input;
    }
};

template <size_t Direct, size_t Delayed>
struct PairedHalfBand
{
    PairedCascade<Direct> direct;
    PairedCascade<Delayed> delayed;
    __m256 delay;

    EFFERVO_AVX PairedHalfBand (const PolyphaseOversampler::HalfBand<Direct, Delayed>& a,
                                const PolyphaseOversampler::HalfBand<Direct, Delayed>& b) noexcept
        : direct (a.direct, b.direct), delayed (a.delayed, b.delayed), delay (join (a.delay, b.delay))
    {
    }

    EFFERVO_AVX void storeStates (PolyphaseOversampler::HalfBand<Direct, Delayed>& a,
                                  PolyphaseOversampler::HalfBand<Direct, Delayed>& b) const noexcept
    {
        direct.storeStates (a.direct, b.direct);
        delayed.storeStates (a.delayed, b.delayed);
        a.delay = lowHalf (delay);
        b.delay = highHalf (delay);
    }
};

// Four consecutive 4x samples of each channel, lanes of channels beyond Channels silent, transposed
// into one Float4 per 4x sample: the downsampler's input for one base-rate sample.
template <int Channels>
void loadOversampled (const float* const* channels, int i, Float4 (&samples)[4]) noexcept
{
    for (int ch = 0; ch < 4; ++ch)
        samples[ch] = ch < Channels ? Float4::load (channels[ch < Channels ? ch : 0] + PolyphaseOversampler::factor * i)
                                    : Float4::broadcast (0.0f);
    Float4::transpose (samples);
}

// Asked once, when the library loads, so the audio thread never waits on a first-use guard.
const bool processorHasAvx = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx") != 0;
}();
#endif
} // namespace

void PolyphaseOversampler::prepare (int numChannels, int maximumBlockSize)
{
    jassert (numChannels >= 1 && numChannels <= maxChannels && maximumBlockSize > 0);
    preparedChannels = juce::jlimit (1, maxChannels, numChannels);
    maxBlockSize = juce::jmax (1, maximumBlockSize);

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
        latency += stageDelay / static_cast<float> (2 << stage);
    }

    for (int ch = 0; ch < maxChannels; ++ch)
    {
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
    numSamples = juce::jlimit (0, maxBlockSize, numSamples);

    withChannelCount (numChannels, [&] (auto channels) { upsample<decltype (channels)::value> (input, numSamples); });
    if (flushAfterEachBlock)
    {
        snapToZero (up1Filters);
        snapToZero (up2Filters);
    }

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

    const float* in[4];
    for (int ch = 0; ch < 4; ++ch)
        in[ch] = oversampled[ch < Channels ? ch : 0].data();

    for (int i = 0; i < numSamples; ++i)
    {
        Float4 samples[4];
        for (int ch = 0; ch < 4; ++ch)
            samples[ch] = ch < Channels ? Float4::load (in[ch] + factor * i) : Float4::broadcast (0.0f);
        Float4::transpose (samples);

        const auto y0 = (second.delay + second.direct.process (samples[0])) * half;
        second.delay = second.delayed.process (samples[1]);
        const auto y1 = (second.delay + second.direct.process (samples[2])) * half;
        second.delay = second.delayed.process (samples[3]);

        const auto y = (first.delay + first.direct.process (y0)) * half;
        first.delay = first.delayed.process (y1);

        scatter<Channels> (y, output, i);
    }

    down2Filters = second;
    down1Filters = first;
}

bool PolyphaseOversampler::fits (int numChannels, int numSamples) const noexcept
{
    return numChannels >= 1 && numChannels <= preparedChannels && numSamples >= 0 && numSamples <= maxBlockSize;
}

juce::dsp::AudioBlock<float> PolyphaseOversampler::getOversampledBlock (int numChannels, int numSamples) noexcept
{
    return { channelPointers, static_cast<size_t> (juce::jlimit (0, preparedChannels, numChannels)),
             static_cast<size_t> (juce::jlimit (0, maxBlockSize, numSamples) * factor) };
}

#if EFFERVO_OVERSAMPLER_PAIRS
namespace
{
template <int ChannelsA, int ChannelsB, typename First, typename Second>
EFFERVO_AVX void upsamplePair (First& firstA, Second& secondA, float* const* outA, const float* const* inA,
                               First& firstB, Second& secondB, float* const* outB, const float* const* inB,
                               int numSamples) noexcept
{
    PairedHalfBand first (firstA, firstB);
    PairedHalfBand second (secondA, secondB);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = join (gather<ChannelsA> (inA, i), gather<ChannelsB> (inB, i));
        const auto even = first.direct.process (x);
        const auto odd = first.delayed.process (x);

        const __m256 samples[4] = { second.direct.process (even), second.delayed.process (even),
                                    second.direct.process (odd), second.delayed.process (odd) };
        Float4 low[4], high[4];
        for (int k = 0; k < 4; ++k)
        {
            low[k] = lowHalf (samples[k]);
            high[k] = highHalf (samples[k]);
        }
        Float4::transpose (low);
        Float4::transpose (high);

        for (int ch = 0; ch < ChannelsA; ++ch)
            low[ch].store (outA[ch] + PolyphaseOversampler::factor * i);
        for (int ch = 0; ch < ChannelsB; ++ch)
            high[ch].store (outB[ch] + PolyphaseOversampler::factor * i);
    }

    first.storeStates (firstA, firstB);
    second.storeStates (secondA, secondB);
}

template <int ChannelsA, int ChannelsB, typename Second, typename First>
EFFERVO_AVX void downsamplePair (Second& secondA, First& firstA, float* const* outA, const float* const* inA,
                                 Second& secondB, First& firstB, float* const* outB, const float* const* inB,
                                 int numSamples) noexcept
{
    PairedHalfBand second (secondA, secondB);
    PairedHalfBand first (firstA, firstB);
    const auto half = _mm256_set1_ps (0.5f);

    for (int i = 0; i < numSamples; ++i)
    {
        Float4 low[4], high[4];
        loadOversampled<ChannelsA> (inA, i, low);
        loadOversampled<ChannelsB> (inB, i, high);

        const auto y0 = _mm256_mul_ps (_mm256_add_ps (second.delay, second.direct.process (join (low[0], high[0]))), half);
        second.delay = second.delayed.process (join (low[1], high[1]));
        const auto y1 = _mm256_mul_ps (_mm256_add_ps (second.delay, second.direct.process (join (low[2], high[2]))), half);
        second.delay = second.delayed.process (join (low[3], high[3]));

        const auto y = _mm256_mul_ps (_mm256_add_ps (first.delay, first.direct.process (y0)), half);
        first.delay = first.delayed.process (y1);

        scatter<ChannelsA> (lowHalf (y), outA, i);
        scatter<ChannelsB> (highHalf (y), outB, i);
    }

    second.storeStates (secondA, secondB);
    first.storeStates (firstA, firstB);
}
template <typename Function>
void withChannelCounts (int channelsA, int channelsB, Function&& f) noexcept
{
    withChannelCount (channelsA, [&] (auto countA) { withChannelCount (channelsB, [&] (auto countB) { f (countA, countB); }); });
}
} // namespace

// Two distinct oversamplers, each prepared for what it is asked to run, on a processor with AVX.
bool PolyphaseOversampler::canPair (const PolyphaseOversampler& a, int channelsA, const PolyphaseOversampler& b,
                                    int channelsB, int numSamples) noexcept
{
    return processorHasAvx && &a != &b && a.fits (channelsA, numSamples) && b.fits (channelsB, numSamples);
}
#endif

bool PolyphaseOversampler::processUpPair (PolyphaseOversampler& a, const float* const* inputA, int channelsA,
                                          PolyphaseOversampler& b, const float* const* inputB, int channelsB, int numSamples) noexcept
{
#if EFFERVO_OVERSAMPLER_PAIRS
    if (! canPair (a, channelsA, b, channelsB, numSamples))
        return false;

    withChannelCounts (channelsA, channelsB, [&] (auto countA, auto countB)
    {
        upsamplePair<decltype (countA)::value, decltype (countB)::value> (
            a.up1Filters, a.up2Filters, a.channelPointers, inputA, b.up1Filters, b.up2Filters, b.channelPointers, inputB, numSamples);
    });

    for (auto* o : { &a, &b })
        if (o->flushAfterEachBlock)
        {
            snapToZero (o->up1Filters);
            snapToZero (o->up2Filters);
        }
    return true;
#else
    juce::ignoreUnused (a, inputA, channelsA, b, inputB, channelsB, numSamples);
    return false;
#endif
}

bool PolyphaseOversampler::processDownPair (PolyphaseOversampler& a, float* const* outputA, int channelsA,
                                            PolyphaseOversampler& b, float* const* outputB, int channelsB, int numSamples) noexcept
{
#if EFFERVO_OVERSAMPLER_PAIRS
    if (! canPair (a, channelsA, b, channelsB, numSamples))
        return false;

    withChannelCounts (channelsA, channelsB, [&] (auto countA, auto countB)
    {
        downsamplePair<decltype (countA)::value, decltype (countB)::value> (
            a.down2Filters, a.down1Filters, outputA, a.channelPointers, b.down2Filters, b.down1Filters, outputB, b.channelPointers, numSamples);
    });

    for (auto* o : { &a, &b })
        if (o->flushAfterEachBlock)
        {
            snapToZero (o->down2Filters);
            snapToZero (o->down1Filters);
        }
    return true;
#else
    juce::ignoreUnused (a, outputA, channelsA, b, outputB, channelsB, numSamples);
    return false;
#endif
}
