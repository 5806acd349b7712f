/*
 * Checks StereoSvf against the framework's StateVariableTPTFilter for bit-identical output.
 * countMismatches prepares both filters with the same type, then runs 40 blocks. Before each block
 * it applies the case's next cutoff and resonance to both, feeds them identical seeded noise of
 * random length, and counts the samples whose bit patterns differ. Settings cycle through each
 * case's list, so cases with one setting keep a fixed filter while longer lists change it between
 * blocks.
 */
#include "dsp/StereoSvf.h"

#include <gtest/gtest.h>

#include <cstring>

// The stereo SVF against juce::dsp::StateVariableTPTFilter<float>: same settings, same noise,
// and the outputs must agree to the bit (same operations in the same order).
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int maxBlock = 512;
constexpr unsigned seed = 7341;

using Framework = juce::dsp::StateVariableTPTFilter<float>;

// Maps each of the three StereoSvf types to its framework counterpart. Any other value falls
// through to lowpass.
Framework::Type frameworkType (StereoSvf::Type type)
{
    switch (type)
    {
        case StereoSvf::Type::bandpass: return Framework::Type::bandpass;
        case StereoSvf::Type::highpass: return Framework::Type::highpass;
        case StereoSvf::Type::lowpass:
        default:                        return Framework::Type::lowpass;
    }
}

// Compares bits, not values, so signed zeros and NaNs are told apart exactly.
bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

struct Setting { float cutoff, resonance; };

struct Case
{
    const char* name;
    StereoSvf::Type type;
    int channels;
    std::vector<Setting> settingPerBlock;  // applied in turn before each block
};

// Runs noise through both filters in blocks of varying size; returns the number of samples
// whose bits differ.
int countMismatches (const Case& c)
{
    Framework theirs;
    theirs.prepare ({ sampleRate, maxBlock, static_cast<juce::uint32> (c.channels) });
    theirs.setType (frameworkType (c.type));
    StereoSvf ours;
    // StereoSvf is prepared with the sample rate alone. It is then run on both mono and stereo
    // blocks.
    ours.prepare (sampleRate);
    ours.setType (c.type);

    juce::Random random (seed);
    juce::AudioBuffer<float> a (c.channels, maxBlock), b (c.channels, maxBlock);
    int mismatches = 0;

    for (int block = 0; block < 40; ++block)
    {
        // The modulo makes the list repeat. A three-setting list, for example, uses settings 0, 1,
        // 2, 0, 1 and so on, and the list must not be empty.
        const auto& setting = c.settingPerBlock[static_cast<size_t> (block) % c.settingPerBlock.size()];
        // Both filters get the cutoff and then the resonance in the same order before the block,
        // so any smoothing or recomputation starts from the same state.
        theirs.setCutoffFrequency (setting.cutoff);
        theirs.setResonance (setting.resonance);
        ours.setCutoffFrequency (setting.cutoff);
        ours.setResonance (setting.resonance);

        const auto n = 1 + random.nextInt (maxBlock);
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < n; ++i)
                a.setSample (ch, i, (2.0f * random.nextFloat() - 1.0f) * (block % 8 == 7 ? 1.0e-9f : 1.0f));
        // The same noise goes to b, so the two filters differ only in their own arithmetic.
        b.makeCopyOf (a, true);

        auto theirBlock = juce::dsp::AudioBlock<float> (a).getSubBlock (0, static_cast<size_t> (n));
        theirs.process (juce::dsp::ProcessContextReplacing<float> (theirBlock));
        auto ourBlock = juce::dsp::AudioBlock<float> (b).getSubBlock (0, static_cast<size_t> (n));
        ours.process (ourBlock);

        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < n; ++i)
                mismatches += sameBits (a.getSample (ch, i), b.getSample (ch, i)) ? 0 : 1;
    }

    return mismatches;
}
} // namespace

// Blocks of tiny noise (every 8th) bring the states near the framework's flush-to-zero limit.
TEST (StereoSvf, BitIdenticalToFrameworkFilter)
{
    using T = StereoSvf::Type;
    // 1/sqrt(2), about 0.7071, the resonance of a maximally flat response, used by most of the
    // cases.
    const auto q = static_cast<float> (1.0 / std::sqrt (2.0));
    const Case cases[] = {
        { "DC blocker 5 Hz", T::highpass, 2, { { 5.0f, q } } },
        { "low-pass 1 kHz", T::lowpass, 2, { { 1000.0f, q } } },
        { "resonant low-pass near Nyquist", T::lowpass, 2, { { 20000.0f, 4.0f } } },
        { "band-pass, wide", T::bandpass, 2, { { 300.0f, 0.3f } } },
        { "high-pass 3 kHz, mono", T::highpass, 1, { { 3000.0f, 1.2f } } },
        { "low-pass swept per block", T::lowpass, 2, { { 200.0f, q }, { 2500.0f, 2.0f }, { 9000.0f, 0.5f }, { 60.0f, q } } },
        { "high-pass swept per block", T::highpass, 2, { { 80.0f, q }, { 120.0f, 0.9f }, { 15000.0f, 3.0f } } },
    };

    // Each case gets a fresh filter pair and the same seed, and the name identifies a failing
    // case.
    for (const auto& c : cases)
        EXPECT_EQ (countMismatches (c), 0) << c.name << ", seed " << seed;
}
