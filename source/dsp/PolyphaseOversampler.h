#pragma once

#include "dsp/Float4.h"

#include <juce_dsp/juce_dsp.h>

#include <vector>

// 4x up/down-sampler: two cascaded 2x half-band polyphase-IIR stages with the filters and the
// arithmetic of juce::dsp::Oversampling<float> (half-band polyphase IIR, maximum quality,
// fractional latency), running up to four channels side by side in SIMD lanes.
//
// Latency: getLatencyInSamples() base-rate samples (fractional, about 4.43), the same value
// as the framework's. prepare() allocates and runs on the preparing thread; everything else is
// for the audio thread and allocation-free. Each channel has its own filter states in its own
// lane; lanes beyond the channels passed to a call are fed silence by that call.
//
// Typical block:
//     auto up = oversampler.processUp (in, 2, n);            // 2 channels x 4n samples
//     for (int ch = 0; ch < 2; ++ch) shape (up.getChannelPointer (ch), 4 * n);
//     oversampler.processDown (out, 2, n);
class PolyphaseOversampler
{
public:
    static constexpr int maxChannels = 4;
    static constexpr int factor = 4;

    // numChannels 1..4: how many 4x channel buffers to keep; maxBlockSize in base-rate samples.
    void prepare (int numChannels, int maxBlockSize);
    // Flushing tiny states after every block, as the framework does, makes the output depend on
    // where blocks end; the flavour stage turns it off and runs with denormals flushed instead.
    void setFlushAfterEachBlock (bool shouldFlush) noexcept { flushAfterEachBlock = shouldFlush; }
    void reset() noexcept;

    // Up-samples numSamples (<= maxBlockSize) base-rate samples of numChannels (<= prepared)
    // channels. Returns the 4x signal, numChannels channels of 4 * numSamples contiguous samples
    // each; the caller may change it in place before processDown().
    juce::dsp::AudioBlock<float> processUp (const float* const* input, int numChannels, int numSamples) noexcept;

    // Down-samples the 4x buffers (as left by processUp and the caller) into numSamples
    // base-rate samples of each of the numChannels output channels.
    void processDown (float* const* output, int numChannels, int numSamples) noexcept;

    float getLatencyInSamples() const noexcept { return latency; }

    // Allpass sections per path, as the framework's designs for these specifications give them.
    struct Sections { size_t direct, delayed; };
    static constexpr Sections up1 { 4, 3 }, down1 { 3, 3 }, up2 { 3, 2 }, down2 { 2, 2 };

    // A cascade of first-order allpass sections, one SIMD lane per channel.
    template <size_t N>
    struct AllpassCascade
    {
        Float4 alpha[N];
        Float4 state[N];

        Float4 process (Float4 input) noexcept
        {
            for (size_t n = 0; n < N; ++n)
            {
                const auto output = alpha[n] * input + state[n];
                state[n] = input - alpha[n] * output;
                input = output;
            }
            return input;
        }
    };

    // The two polyphase branches of one 2x stage in one direction.
    template <size_t Direct, size_t Delayed>
    struct HalfBand
    {
        AllpassCascade<Direct> direct;
        AllpassCascade<Delayed> delayed;
        Float4 delay;  // down-sampling only: the delayed branch's previous output
    };

private:
    bool flushAfterEachBlock = true;
    template <int Channels> void upsample (const float* const* input, int numSamples) noexcept;
    template <int Channels> void downsample (float* const* output, int numSamples) noexcept;
    bool fits (int numChannels, int numSamples) const noexcept;
    void snapStatesToZero() noexcept;

    HalfBand<up1.direct, up1.delayed> up1Filters {};
    HalfBand<up2.direct, up2.delayed> up2Filters {};
    HalfBand<down2.direct, down2.delayed> down2Filters {};
    HalfBand<down1.direct, down1.delayed> down1Filters {};

    std::vector<float> oversampled[maxChannels];
    float* channelPointers[maxChannels] {};
    int preparedChannels = 0;
    int maxBlockSize = 0;
    float latency = 0.0f;
};
