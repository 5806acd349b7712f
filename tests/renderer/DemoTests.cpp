/*
 * Tests for the demo and reporting pieces. DemoPhrase must synthesise identical audio on every
 * call, at its stated peak, with no silent stretches. Spectrum must place a bin-centred sine's
 * power in the right bin, at the right level, with little leakage. FlavourPicture must draw a
 * title and a trace where its own coordinate helpers say it belongs. ProgressBar must format its
 * line and write nothing when disabled.
 */
#include "demo/DemoPhrase.h"
#include "reports/FlavourPicture.h"
#include "cli/ProgressBar.h"
#include "reports/Spectrum.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

#include <sstream>

TEST (DemoPhrase, IsTheSameEveryTimeAndPeaksAtMinus3dBFS)
{
    const auto first = DemoPhrase::synthesise (48000.0);
    const auto second = DemoPhrase::synthesise (48000.0);

    ASSERT_EQ (first.getNumChannels(), 2);
    // Four seconds at the requested rate, in stereo.
    ASSERT_EQ (first.getNumSamples(), 4 * 48000);
    EXPECT_EQ (TestAudio::maxDifference (first, 0, second, 0, first.getNumSamples()), 0.0f);
    // getMagnitude covers all channels, so the loudest sample anywhere must equal peakGain.
    EXPECT_NEAR (first.getMagnitude (0, first.getNumSamples()), DemoPhrase::peakGain, 1.0e-6f);

    // Every half-beat holds sound (drums, bass and chords run throughout).
    for (int start = 0; start < first.getNumSamples(); start += 12000)
        EXPECT_GT (first.getRMSLevel (0, start, 12000), 0.01f) << start;
}

TEST (Spectrum, ASineOnABinPeaksThereAtItsPower)
{
    constexpr double rate = 48000.0;
    const auto bin = 100; // 1171.875 Hz, centred on a bin so the window loses nothing
    // Bin 100 lies at 100 × 48000 / fftSize Hz, which puts the sine exactly on a bin centre.
    const auto frequency = bin * rate / Spectrum::fftSize;
    juce::AudioBuffer<float> sine (1, 48000);

    for (int i = 0; i < sine.getNumSamples(); ++i)
        sine.setSample (0, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate));

    const auto power = Spectrum::averagePower (sine);
    // A real FFT of fftSize points yields bins from DC up to Nyquist inclusive, hence fftSize / 2
    // + 1 values.
    ASSERT_EQ (power.size(), (size_t) Spectrum::fftSize / 2 + 1);
    EXPECT_EQ (std::max_element (power.begin(), power.end()) - power.begin(), bin);
    // Amplitude 0.5 is -6.02 dB; float FFT rounding stays far below 0.01 dB.
    EXPECT_NEAR (10.0 * std::log10 (power[bin]), -6.0206, 0.01);
    // Hann leakage dies off fast: three bins away it is more than 60 dB down.
    EXPECT_LT (10.0 * std::log10 (power[bin + 3]), -66.0);
    // An all-zero spectrum must give a finite floor of -200 dB rather than minus infinity.
    EXPECT_EQ (Spectrum::levelDbAround (std::vector<float> (power.size(), 0.0f), rate, 1000.0), -200.0f);
}

TEST (FlavourPicture, DrawsTheTitleAndEachSpectrumWhereItBelongs)
{
    // Drawing text needs JUCE's GUI subsystem, which this keeps initialised for the whole test.
    juce::ScopedJuceInitialiser_GUI gui;
    constexpr double rate = 48000.0;
    const auto frequency = 100 * rate / Spectrum::fftSize;
    juce::AudioBuffer<float> sine (2, 48000), silence (2, 48000);
    silence.clear();

    for (int i = 0; i < sine.getNumSamples(); ++i)
        for (int channel = 0; channel < 2; ++channel)
            sine.setSample (channel, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate));

    const auto colours = FlavourPicture::coloursFor (4); // Orange Cream: an orange accent
    const auto image = FlavourPicture::draw ("Effervo: Orange Cream", "Fizz 50 %",
                                             { { "Input", &silence, {} }, { "Carbonated on", &sine, {} } }, rate, colours);
    ASSERT_EQ (image.getWidth(), FlavourPicture::width);
    ASSERT_EQ (image.getHeight(), FlavourPicture::height);

    const auto background = image.getPixelAt (2, 2);
    int titlePixels = 0;

    // Counts pixels that differ from the corner's background colour, over the title area's full
    // height and its first 400 columns.
    for (int y = 0; y < FlavourPicture::titleArea().getBottom(); ++y)
        for (int x = 0; x < 400; ++x)
            titlePixels += image.getPixelAt (x, y) != background ? 1 : 0;

    EXPECT_GT (titlePixels, 200) << "the title's text drew nothing: is fonts-dejavu-core installed?";

    // In the sine's column the orange trace (red well above blue, unlike grid, background, grey)
    // lies at -6 dB: within 3 pixels, the width of the anti-aliased 2-pixel stroke.
    const auto x = juce::roundToInt (FlavourPicture::xForFrequency (frequency));
    const auto area = FlavourPicture::spectrumArea();
    int orangeY = -1, strongest = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        const auto pixel = image.getPixelAt (x, y);
        // Red minus blue picks out the orange trace; grey, grid and background pixels have red
        // close to blue and score low.
        const auto orangeness = (int) pixel.getRed() - (int) pixel.getBlue();

        if (orangeness > strongest)
        {
            strongest = orangeness;
            orangeY = y;
        }
    }

    EXPECT_GT (strongest, 100);
    // The test sine has amplitude 0.5, which is -6.02 dB.
    EXPECT_NEAR (orangeY, FlavourPicture::yForDb (-6.02f), 3.0f);
}

TEST (ProgressBar, ShowsPercentageAndSpeedOnlyWhenEnabled)
{
    // At 0.5 done, the 30-character bar is half '#' and half '-', and the speed 12.34 is shown to
    // one decimal place.
    EXPECT_EQ (ProgressBar::formatLine ("in.wav", 0.5, 12.34),
               "in.wav [###############---------------]  50 %  12.3x real time");

    std::ostringstream shown, hidden;
    ProgressBar enabled (shown, true, "a", 10.0), disabled (hidden, false, "a", 10.0);

    for (auto done : { 0.25, 1.0 })
    {
        enabled.update (done);
        disabled.update (done);
    }

    enabled.finish();
    disabled.finish();
    // A disabled bar writes nothing, not even the newline from finish.
    EXPECT_EQ (hidden.str(), "");
    // Each line starts with a carriage return so that every update overwrites the previous one;
    // finish ends the output with a newline.
    EXPECT_TRUE (juce::String (shown.str()).startsWith ("\ra ["));
    EXPECT_TRUE (juce::String (shown.str()).contains ("100 %"));
    EXPECT_TRUE (juce::String (shown.str()).endsWith ("x real time\n"));
}
