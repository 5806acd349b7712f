#include "reports/LoudnessMeter.h"
#include "cli/RenderCommand.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
juce::AudioBuffer<float> sine (double frequency, double phase, float amplitude, double sampleRate, double seconds)
{
    juce::AudioBuffer<float> buffer (2, (int) (seconds * sampleRate));

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate + phase));

    return buffer;
}
} // namespace

// BS.1770: loudness = -0.691 + 10 log10 (sum over channels of the K-weighted mean square).
// A sine of peak A has mean square A^2/2; A = 10^(-20/20) gives -23.01 dB per channel. At 1 kHz
// the K-weighting gains +0.691 dB (the offset is chosen to cancel it), and two equal channels add
// +3.01 dB: -23.01 + 0.691 + 3.01 - 0.691 = -20.0 LUFS. The 0.1 LU allowed is EBU Tech 3341's
// tolerance for a meter. The same file through the command's JSON report reads the same; its
// bypassed output too, only the 400 ms blocks that straddle the tone's end and the silent tail
// pull it down by a few hundredths (the silence itself is gated away).
TEST (LoudnessMeter, A1kHzSineAtMinus20dBFSPeakInStereoReadsMinus20LUFS)
{
    constexpr double rate = 48000.0;
    const auto reference = sine (1000.0, 0.0, juce::Decibels::decibelsToGain (-20.0f), rate, 10.0);
    const auto figures = LoudnessMeter::measure (reference, rate);

    EXPECT_NEAR (figures.integratedLufs, -20.0, 0.1);
    EXPECT_NEAR (figures.truePeakDbtp, -20.0, 0.1);
    EXPECT_NEAR (figures.rangeLu, 0.0, 0.1) << "a steady tone has no loudness range";

    juce::ScopedJuceInitialiser_GUI gui;
    TestAudio::ScratchFolder scratch;
    TestAudio::writeWav (scratch.folder.getChildFile ("sine.wav"), reference, rate, 24);
    std::ostringstream out, err;
    ASSERT_EQ (RenderCommand (out, err, scratch.folder, false).run ({ "--report", "json", "--bypass", "on", "sine.wav", "out.wav" }), 0)
        << err.str();

    const auto report = juce::JSON::parse (juce::String (out.str()));
    ASSERT_TRUE (report.isObject()) << out.str();
    EXPECT_NEAR ((double) report["inputLoudness"]["integratedLufs"], -20.0, 0.1) << out.str();
    EXPECT_NEAR ((double) report["outputLoudness"]["integratedLufs"], -20.0, 0.1) << out.str();
    EXPECT_NEAR ((double) report["difference"]["integratedLu"],
                 (double) report["outputLoudness"]["integratedLufs"] - (double) report["inputLoudness"]["integratedLufs"], 0.011)
        << out.str();
    EXPECT_EQ ((double) report["difference"]["truePeakDb"], 0.0) << "bypassed: " << out.str();
    EXPECT_EQ (juce::String (out.str()).trimEnd().indexOfChar ('\n'), -1) << "one line per file";
}

// A quarter-rate sine sampled 45 degrees off its crests: every sample sits at 1/sqrt(2) of the
// crest, so scaled to full-scale samples its true crests lie at sqrt(2), +3.01 dBTP, between
// them. libebur128 oversamples 4x at 48 kHz and lands a point on each crest; its interpolation
// filter is short, hence 0.5 dB of slack below the ideal.
TEST (LoudnessMeter, TheTruePeakOfAFullScaleInterSampleSignalExceedsItsSamplePeak)
{
    constexpr double rate = 48000.0;
    const auto signal = sine (rate / 4.0, juce::MathConstants<double>::pi / 4.0, juce::MathConstants<float>::sqrt2, rate, 2.0);
    ASSERT_NEAR (signal.getMagnitude (0, signal.getNumSamples()), 1.0f, 1.0e-5f);

    const auto figures = LoudnessMeter::measure (signal, rate);
    EXPECT_GT (figures.truePeakDbtp, 2.5);
    EXPECT_LT (figures.truePeakDbtp, 3.6);
}
