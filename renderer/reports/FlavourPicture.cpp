/*
 * Draws a report image in the flavour's background and accent colours. It holds a title with a
 * settings line, a spectrum panel on a log-frequency grid with one curve per trace and a legend,
 * and a stacked waveform lane for each trace. Positions come from titleArea, spectrumArea and
 * waveformArea, with the frequency and dB limits the class holds. Trace 0 is drawn in the neutral
 * input colour, trace 1 in the accent, and every later trace in one shared colour. writePng writes
 * the image to a hidden temporary file and replaces the target only after a complete write.
 */
#include "reports/FlavourPicture.h"

#include "reports/Spectrum.h"
#include "editor/ColorScheme.h"

#include <juce_core/juce_core.h>

namespace
{
// The picture's neutral colours; the flavour's own come from the plug-in's palette.
namespace Palette
{
const juce::Colour panel { 0x30ffffff };
const juce::Colour grid { 0x30ffffff };
const juce::Colour text { ZuvoColors::zuvoCream };
const juce::Colour dimText { 0xa0fff8f0 };
const juce::Colour input { 0xffb0b0c0 };
const juce::Colour otherOutput { 0xff4fc3f7 };
} // namespace Palette

juce::String frequencyLabel (double frequency)
{
    // Values of 1000 and above are shown in thousands with no decimals, so 2000 becomes "2k" and
    // 500 stays "500".
    return frequency >= 1000.0 ? juce::String (frequency / 1000.0, 0) + "k" : juce::String (frequency, 0);
}
} // namespace

FlavourPicture::Colours FlavourPicture::coloursFor (int flavourIndex)
{
    static const Colours flavours[ZuvoColors::numFlavors] = {
        { ZuvoColors::colaDarkBg, ZuvoColors::colaAccentDark },
        { ZuvoColors::cherryDarkBg, ZuvoColors::cherryAccentDark },
        { ZuvoColors::grapeDarkBg, ZuvoColors::grapeAccentDark },
        { ZuvoColors::lemonLimeDarkBg, ZuvoColors::lemonLimeAccentDark },
        { ZuvoColors::orangeCreamDarkBg, ZuvoColors::orangeCreamAccentDark },
    };

    // An out-of-range index is clamped to the first or the last flavour.
    return flavours[juce::jlimit (0, ZuvoColors::numFlavors - 1, flavourIndex)];
}

juce::Colour FlavourPicture::traceColour (size_t index, const Colours& colours)
{
    if (index == 0)
        return Palette::input;

    return index == 1 ? colours.accent : Palette::otherOutput;
}

float FlavourPicture::xForFrequency (double frequency)
{
    const auto area = spectrumArea().toFloat();
    // A log scale puts minFrequency at the left edge and maxFrequency at the right, so their
    // geometric mean falls at the middle.
    const auto share = std::log (frequency / minFrequency) / std::log (maxFrequency / minFrequency);
    return area.getX() + (float) share * area.getWidth();
}

float FlavourPicture::yForDb (float db)
{
    const auto area = spectrumArea().toFloat();
    // The level is clamped to the limits, so maxDb lies on the top edge and minDb on the bottom
    // one.
    const auto share = (juce::jlimit (minDb, maxDb, db) - maxDb) / (minDb - maxDb);
    return area.getY() + share * area.getHeight();
}

juce::Image FlavourPicture::draw (const juce::String& title, const juce::String& settings,
                                  const std::vector<Trace>& traces, double sampleRate, const Colours& colours)
{
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (colours.background);

    drawTitle (g, title, settings, colours);
    drawSpectrumGrid (g);

    // Trace order decides the colours. The curves are drawn before the legend, so the legend text
    // lies on top of them.
    for (size_t i = 0; i < traces.size(); ++i)
        drawSpectrum (g, *traces[i].audio, sampleRate, traceColour (i, colours));

    drawLegend (g, traces, colours);
    drawWaveforms (g, traces, colours);
    return image;
}

void FlavourPicture::drawTitle (juce::Graphics& g, const juce::String& title, const juce::String& settings, const Colours& colours)
{
    g.setColour (colours.accent);
    g.setFont (30.0f);
    g.drawText (title, titleArea().reduced (24, 8).withTrimmedBottom (22), juce::Justification::bottomLeft);
    g.setColour (Palette::dimText);
    g.setFont (16.0f);
    g.drawText (settings, titleArea().reduced (24, 0).withTrimmedTop (40), juce::Justification::centredLeft);
}

void FlavourPicture::drawSpectrumGrid (juce::Graphics& g)
{
    const auto area = spectrumArea();
    g.setColour (Palette::panel);
    g.fillRect (area);
    g.setFont (13.0f);

    for (double frequency : { 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0 })
    {
        const auto x = xForFrequency (frequency);
        g.setColour (Palette::grid);
        g.drawVerticalLine ((int) x, (float) area.getY(), (float) area.getBottom());
        g.setColour (Palette::dimText);
        g.drawText (frequencyLabel (frequency), juce::Rectangle<float> (x - 30.0f, (float) area.getBottom() + 4.0f, 60.0f, 16.0f),
                    juce::Justification::centred);
    }

    // A grid line every 20 dB, starting at maxDb and going down while it is still at or above
    // minDb.
    for (auto db = maxDb; db >= minDb; db -= 20.0f)
    {
        const auto y = yForDb (db);
        g.setColour (Palette::grid);
        g.drawHorizontalLine ((int) y, (float) area.getX(), (float) area.getRight());
        g.setColour (Palette::dimText);
        g.drawText (juce::String ((int) db) + " dB", juce::Rectangle<float> (4.0f, y - 8.0f, (float) area.getX() - 10.0f, 16.0f),
                    juce::Justification::centredRight);
    }

    g.setColour (Palette::text);
    g.drawText ("Spectrum (Hz)", area.withY (area.getY() - 26).withHeight (22), juce::Justification::centredLeft);
}

void FlavourPicture::drawSpectrum (juce::Graphics& g, const juce::AudioBuffer<float>& audio, double sampleRate, juce::Colour colour)
{
    // The average power is computed once for the trace, then sampled every second pixel across the
    // panel.
    const auto power = Spectrum::averagePower (audio);
    const auto area = spectrumArea();
    juce::Path path;

    for (int x = area.getX(); x <= area.getRight(); x += 2)
    {
        // The inverse of xForFrequency: each pixel column is mapped back to its log-scaled
        // frequency.
        const auto share = (double) (x - area.getX()) / area.getWidth();
        const auto frequency = minFrequency * std::pow (maxFrequency / minFrequency, share);
        const auto y = yForDb (Spectrum::levelDbAround (power, sampleRate, frequency));

        if (x == area.getX())
            path.startNewSubPath ((float) x, y);
        else
            path.lineTo ((float) x, y);
    }

    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (2.0f));
}

void FlavourPicture::drawLegend (juce::Graphics& g, const std::vector<Trace>& traces, const Colours& colours)
{
    const auto area = spectrumArea();
    // Wide enough for a label and its loudness figures with their change.
    const auto legendWidth = std::any_of (traces.begin(), traces.end(), [] (const Trace& t) { return t.caption.isNotEmpty(); }) ? 640 : 260;
    g.setFont (15.0f);

    for (size_t i = 0; i < traces.size(); ++i)
    {
        // Rows are 22 pixels apart, starting 10 pixels below the panel's top and aligned to its
        // right edge.
        const juce::Rectangle<int> row (area.getRight() - legendWidth, area.getY() + 10 + 22 * (int) i, legendWidth - 10, 20);
        g.setColour (traceColour (i, colours));
        g.fillRect (row.withWidth (22).withSizeKeepingCentre (22, 4));
        g.setColour (Palette::text);
        g.drawText (traces[i].label, row.withTrimmedLeft (30).withWidth (130), juce::Justification::centredLeft);
        g.setColour (Palette::dimText);
        g.drawText (traces[i].caption, row.withTrimmedLeft (165), juce::Justification::centredLeft);
    }
}

// One lane per trace: the min/max envelope of the channels' mean per pixel column, full scale
// filling the lane.
void FlavourPicture::drawWaveforms (juce::Graphics& g, const std::vector<Trace>& traces, const Colours& colours)
{
    const auto area = waveformArea();
    // The lanes share the height equally. Integer division leaves any remainder empty at the
    // bottom.
    const auto laneHeight = area.getHeight() / juce::jmax (1, (int) traces.size());
    int longest = 1;

    for (const auto& trace : traces)
        longest = juce::jmax (longest, trace.audio->getNumSamples());

    g.setColour (Palette::text);
    g.setFont (13.0f);
    g.drawText ("Waveform", area.withY (area.getY() - 26).withHeight (22).toFloat(), juce::Justification::centredLeft);

    for (size_t i = 0; i < traces.size(); ++i)
    {
        const auto lane = juce::Rectangle<int> (area.getX(), area.getY() + laneHeight * (int) i, area.getWidth(), laneHeight).reduced (0, 3);
        const auto& audio = *traces[i].audio;
        // Every lane uses the longest trace's scale, so a shorter trace ends early. For example,
        // 480000 samples over 1200 columns gives 400 samples per column.
        const auto samplesPerColumn = juce::jmax (1, longest / lane.getWidth());
        const auto centre = (float) lane.getCentreY();
        const auto halfHeight = (float) lane.getHeight() / 2.0f;

        g.setColour (Palette::panel);
        g.fillRect (lane);
        g.setColour (traceColour (i, colours));

        for (int column = 0; column < lane.getWidth(); ++column)
        {
            const auto start = column * samplesPerColumn;

            if (start >= audio.getNumSamples())
                break;

            const auto count = juce::jmin (samplesPerColumn, audio.getNumSamples() - start);
            // Starting both at 0 makes each column reach the centre line, even when all its
            // samples are on one side.
            float low = 0.0f, high = 0.0f;

            for (int n = start; n < start + count; ++n)
            {
                float mean = 0.0f;

                for (int channel = 0; channel < audio.getNumChannels(); ++channel)
                    mean += audio.getSample (channel, n);

                mean /= (float) audio.getNumChannels();
                low = juce::jmin (low, mean);
                high = juce::jmax (high, mean);
            }

            // y grows downwards, so positive values are drawn upwards. The extra pixel makes a
            // silent column still show as a one-pixel mark.
            g.drawVerticalLine (lane.getX() + column, centre - juce::jlimit (-1.0f, 1.0f, high) * halfHeight,
                                centre - juce::jlimit (-1.0f, 1.0f, low) * halfHeight + 1.0f);
        }

        g.setColour (Palette::dimText);
        g.drawText (traces[i].label, lane.reduced (6, 2), juce::Justification::topLeft);
    }
}

juce::Result FlavourPicture::writePng (const juce::Image& image, const juce::File& file)
{
    juce::TemporaryFile temporary (file, juce::TemporaryFile::useHiddenFile);

    {
        // The stream lives in this inner scope, so it is closed before the temporary file replaces
        // the target.
        juce::FileOutputStream stream (temporary.getFile());

        if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, stream))
            return juce::Result::fail ("cannot write the picture");

        stream.flush();

        if (stream.getStatus().failed())
            return juce::Result::fail ("cannot write the picture: " + stream.getStatus().getErrorMessage());
    }

    // On any earlier return, the TemporaryFile destructor deletes the partly written file, and the
    // target is left untouched.
    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot move the picture into place");

    return juce::Result::ok();
}
