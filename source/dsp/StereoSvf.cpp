/*
 * Implements a two-channel state-variable filter whose setters store a setting and call update(),
 * which reforms g, h and R2 through design(). process() turns the runtime channel count and type
 * into a template instantiation of run(). run() copies the per-channel states into locals, steps
 * the recursion sample by sample with the channels interleaved, and writes the states back.
 * prepare() must run before processing at a new rate, because it clears the states and reforms the
 * constants. The states s1 and s2 persist across blocks and are shared with the header's
 * processSample().
 */
#include "dsp/StereoSvf.h"

void StereoSvf::prepare (double newSampleRate) noexcept
{
    jassert (newSampleRate > 0.0);
    sampleRate = newSampleRate;
    // States built at the old rate mean nothing at the new one, so they are cleared along with the
    // constants.
    reset();
    update();
}

void StereoSvf::reset() noexcept
{
    for (int ch = 0; ch < maxChannels; ++ch)
        s1[ch] = s2[ch] = 0.0f;
}

void StereoSvf::setCutoffFrequency (float hz) noexcept
{
    // This is checked only in debug builds, and g = tan(pi * fc / fs) grows without bound as fc
    // nears fs / 2.
    jassert (hz > 0.0f && hz < static_cast<float> (sampleRate * 0.5));
    cutoff = hz;
    update();
}

void StereoSvf::setResonance (float newResonance) noexcept
{
    jassert (newResonance > 0.0f);
    resonance = newResonance;
    update();
}

// The framework's expressions verbatim, mixed float and double arithmetic included: g and R2
// are rounded to float before h is formed from them.
StereoSvf::Coefficients StereoSvf::design (float cutoff, float resonance, double sampleRate) noexcept
{
    // For example, fc = 1000 and fs = 44100 give tan(0.07124) ≈ 0.07136.
    const auto g = static_cast<float> (std::tan (juce::MathConstants<double>::pi * cutoff / sampleRate));
    // withResonance() reads only g, so the zeros passed for h and R2 are never used.
    return withResonance ({ g, 0.0f, 0.0f }, resonance);
}

StereoSvf::Coefficients StereoSvf::withResonance (const Coefficients& c, float resonance) noexcept
{
    const auto g = c.g;
    // R2 is the damping. A resonance of 1/sqrt(2) gives R2 ≈ 1.41421.
    const auto R2 = static_cast<float> (1.0 / resonance);
    // h solves the recursion's implicit step. With g = 0.07136 and R2 = 1.41421 it is 1 / (1 +
    // 0.10092 + 0.00509) ≈ 0.90415.
    const auto h = static_cast<float> (1.0 / (1.0 + R2 * g + g * g));
    return { g, h, R2 };
}

void StereoSvf::update() noexcept
{
    const auto c = design (cutoff, resonance, sampleRate);
    g = c.g;
    h = c.h;
    R2 = c.R2;
}

void StereoSvf::process (juce::dsp::AudioBlock<float>& block) noexcept
{
    float* channels[maxChannels] {};
    // Any channels past the second are left as they are.
    const auto numChannels = static_cast<int> (juce::jmin<size_t> (block.getNumChannels(), maxChannels));

    for (int ch = 0; ch < numChannels; ++ch)
        channels[ch] = block.getChannelPointer (static_cast<size_t> (ch));

    process (channels, numChannels, static_cast<int> (block.getNumSamples()));
}

void StereoSvf::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    jassert (numChannels >= 0 && numChannels <= maxChannels);

    // The integral_constant makes the channel count a compile-time value, so run() gets fixed-size
    // loops and arrays.
    const auto dispatch = [&] (auto channelCount)
    {
        switch (type)
        {
            case Type::bandpass: run<Type::bandpass, decltype (channelCount)::value> (channels, numSamples); break;
            case Type::highpass: run<Type::highpass, decltype (channelCount)::value> (channels, numSamples); break;
            case Type::lowpass:
            // Any value other than bandpass or highpass filters as a low-pass.
            default:             run<Type::lowpass, decltype (channelCount)::value> (channels, numSamples); break;
        }
    };

    // With zero channels nothing is filtered, but the flush below still runs.
    if (numChannels == 1)
        dispatch (std::integral_constant<int, 1>());
    else if (numChannels >= 2)
        dispatch (std::integral_constant<int, 2>());

    // As the framework does after every block, for every channel it was prepared for.
    if (flushAfterEachBlock)
        snapToZero();
}

void StereoSvf::snapToZero() noexcept
{
    for (int ch = 0; ch < maxChannels; ++ch)
    {
        juce::dsp::util::snapToZero (s1[ch]);
        juce::dsp::util::snapToZero (s2[ch]);
    }
}

template <StereoSvf::Type FilterType, int Channels>
void StereoSvf::run (float* const* channels, int numSamples) noexcept
{
    // g + R2 is formed once per block. The states are worked on in locals and stored back only
    // after the last sample.
    const auto gR2 = g + R2, gain = g, norm = h;
    constexpr auto count = static_cast<size_t> (Channels);
    float ls1[count], ls2[count];
    float* data[count];

    for (int ch = 0; ch < Channels; ++ch)
    {
        ls1[ch] = s1[ch];
        ls2[ch] = s2[ch];
        data[ch] = channels[ch];
    }

    for (int i = 0; i < numSamples; ++i)
    {
        for (int ch = 0; ch < Channels; ++ch)
        {
            // This is the high-pass output of the implicit solve: h * (x - s1 * (g + R2) - s2),
            // using the previous sample's states.
            const auto yHP = norm * (data[ch][i] - ls1[ch] * gR2 - ls2[ch]);

            const auto yBP = yHP * gain + ls1[ch];
            ls1[ch] = yHP * gain + yBP;

            const auto yLP = yBP * gain + ls2[ch];
            ls2[ch] = yBP * gain + yLP;

            // FilterType is a template argument, so the choice of output is made at compile time.
            data[ch][i] = FilterType == Type::highpass ? yHP : (FilterType == Type::bandpass ? yBP : yLP);
        }
    }

    for (int ch = 0; ch < Channels; ++ch)
    {
        // The states are written back so the next block, or processSample(), continues the same
        // recursion.
        s1[ch] = ls1[ch];
        s2[ch] = ls2[ch];
    }
}
