#include "EditorTestSupport.h"

#include "JuceCompat.h"
#include "drawing/ZuvoLookAndFeel.h"

#include <map>

namespace
{
using namespace EditorTestSupport;

constexpr float pi = juce::MathConstants<float>::pi;

juce::Image blank (int w, int h)
{
    return juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
}

// The dial drawn on a screen of scale pixels per point.
juce::Image drawDial (ZuvoLookAndFeel& lnf, int size, float position, float scale = 1.0f)
{
    const auto pixels = juce::roundToInt (static_cast<float> (size) * scale);
    auto image = blank (pixels, pixels);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    juce::Slider slider;
    lnf.drawRotarySlider (g, 0, 0, size, size, position, pi, 3.0f * pi, slider);
    return image;
}

juce::Point<int> onTooth (juce::Point<float> centre, float angle)
{
    const auto radius = 109.5f; // between the teeth's inner (102) and outer (117) radius in a 250 dial
    return { juce::roundToInt (centre.x + radius * std::cos (angle)), juce::roundToInt (centre.y + radius * std::sin (angle)) };
}
} // namespace

using LookAndFeel = ThemeStateTest;

// Everything the dial draws is its cap or its teeth, at every pixel scale: between the cap's
// rim and the teeth nothing is drawn (no highlight spilling over the rim), and nothing reaches
// beyond the teeth.
TEST_F (LookAndFeel, TheDialDrawsNothingBetweenItsCapAndItsTeethAtEveryScale)
{
    ZuvoLookAndFeel lnf;
    for (const auto scale : { 1.0f, 1.5f, 2.0f })
        for (const auto size : { 120, 250, 460 })
        {
            const auto where = juce::String (size) + " at " + juce::String (scale) + "x";
            const auto image = drawDial (lnf, size, 0.5f, scale);
            const auto d = ZuvoLookAndFeel::dialGeometry ({ 0, 0, size, size }, 0.5f, pi, 3.0f * pi);
            const auto centre = d.centre * scale;
            // A pixel is touched by a shape whose edge passes within half its diagonal of its centre.
            const auto reach = 0.71f;
            const auto rim = 0.5f * d.body.getWidth() * scale + reach;
            // The teeth's inner edges are chords: their middles lie nearer the centre than their corners.
            const auto teethFrom = d.toothInnerRadius * std::cos (0.12f) * scale - reach;
            const auto teethTo = d.toothOuterRadius * scale + reach;

            int stray = 0, inGap = 0;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                {
                    const auto distance = centre.getDistanceFrom ({ static_cast<float> (x) + 0.5f, static_cast<float> (y) + 0.5f });
                    const auto drawn = image.getPixelAt (x, y).getAlpha() > 0;
                    const auto inside = distance <= rim || (distance >= teethFrom && distance <= teethTo);
                    stray += drawn && ! inside ? 1 : 0;
                    inGap += distance > rim && distance < teethFrom ? 1 : 0;
                }
            EXPECT_GT (inGap, 0) << where << ": no gap between cap and teeth to look at";
            EXPECT_EQ (stray, 0) << where;
        }
}

// At every size the teeth end inside the slider's area (its outermost pixels stay empty), and the
// cap does not shrink for nothing: what is drawn reaches most of the way to the area's edge.
TEST_F (LookAndFeel, TeethStayInsideTheDialAtEverySize)
{
    ZuvoLookAndFeel lnf;
    for (const auto size : { 100, 110, 200, 300, 440, 560 })
    {
        const auto image = drawDial (lnf, size, 0.3f);
        const juce::Point<float> centre { static_cast<float> (size) / 2.0f, static_cast<float> (size) / 2.0f };
        float reach = 0.0f;
        int onTheEdge = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                {
                    reach = juce::jmax (reach, centre.getDistanceFrom ({ static_cast<float> (x) + 0.5f, static_cast<float> (y) + 0.5f }));
                    onTheEdge += x == 0 || y == 0 || x == size - 1 || y == size - 1 ? 1 : 0;
                }
        EXPECT_EQ (onTheEdge, 0) << size << ": the teeth are cut off";
        EXPECT_LT (reach, centre.x) << size;
        EXPECT_GT (reach, 0.85f * centre.x) << size << ": cap shrunk for nothing";
    }
}

TEST_F (LookAndFeel, PointerStandsDownAtBothEndsAndUpInTheMiddle)
{
    ZuvoLookAndFeel lnf;
    const juce::Point<int> above { 125, 72 }, below { 125, 178 };
    const auto pointerWhite = juce::Colour (0xF2FFFFFF);

    struct Case { float position; juce::Point<int> pointer, opposite; };
    for (const auto& c : { Case { 0.0f, below, above }, Case { 0.5f, above, below }, Case { 1.0f, below, above } })
    {
        const auto image = drawDial (lnf, 250, c.position);
        // White at 0xF2 over the opaque cap lets 5 % of the accent through: at most 13 steps.
        EXPECT_LE (channelDistance (image.getPixelAt (c.pointer.x, c.pointer.y), juce::Colours::white), 13) << c.position;
        EXPECT_GT (channelDistance (image.getPixelAt (c.opposite.x, c.opposite.y), pointerWhite), 40) << c.position;
    }
}

TEST_F (LookAndFeel, TeethAlternateAccentAndShadeAndFollowTheTheme)
{
    ZuvoLookAndFeel lnf;
    const juce::Point<float> centre { 125.0f, 125.0f };
    const auto secondTooth = pi + 2.0f * pi / 21.0f;

    setTheme (1, 0);
    lnf.setFlavor (1);
    auto image = drawDial (lnf, 250, 0.0f);
    auto first = onTooth (centre, pi);
    auto second = onTooth (centre, secondTooth);
    EXPECT_EQ (image.getPixelAt (first.x, first.y), ZuvoColors::cherryAccentLight);
    EXPECT_EQ (image.getPixelAt (second.x, second.y), ZuvoColors::cherryAccentLight.darker (0.15f));

    setTheme (1, 1);
    image = drawDial (lnf, 250, 0.0f);
    EXPECT_EQ (image.getPixelAt (first.x, first.y), ZuvoColors::cherryAccentDark);

    // The teeth turn with the value: a quarter of the range carries tooth 0 a quarter turn on.
    image = drawDial (lnf, 250, 0.25f);
    const auto turned = onTooth (centre, pi + 0.5f * pi);
    EXPECT_EQ (image.getPixelAt (turned.x, turned.y), ZuvoColors::cherryAccentDark);
}

TEST_F (LookAndFeel, EmptyDialDrawsNothing)
{
    ZuvoLookAndFeel lnf;
    for (int size : { 0, 1, 19 })
    {
        const auto d = ZuvoLookAndFeel::dialGeometry ({ 0, 0, size, size }, 0.3f, pi, 3.0f * pi);
        EXPECT_EQ (d.radius, 0.0f);
        EXPECT_TRUE (std::isfinite (d.pointer.getX()) && std::isfinite (d.pointer.getY()));
        EXPECT_TRUE (std::isfinite (d.angle));

        const auto image = drawDial (lnf, juce::jmax (1, size), 0.3f);
        EXPECT_EQ (countVisible (image, image.getBounds()), 0) << size;
    }
}

// At any size the switch stays inside its bounds with a pixel to spare, and its grey thumb sits
// higher when on than when off.
TEST_F (LookAndFeel, SwitchThumbIsUpWhenOnAndDownWhenOffAtEverySize)
{
    ZuvoLookAndFeel lnf;
    setTheme (0, 1);
    juce::ToggleButton button;

    struct Case { int w, h; };
    for (const auto& c : { Case { 60, 30 }, Case { 48, 52 }, Case { 60, 80 }, Case { 20, 10 } })
    {
        const auto size = juce::String (c.w) + "x" + juce::String (c.h);
        button.setSize (c.w, c.h);
        std::map<bool, float> thumbMiddle;
        for (const auto on : { true, false })
        {
            button.setToggleState (on, juce::dontSendNotification);
            auto image = blank (c.w, c.h);
            {
                juce::Graphics g (image);
                lnf.drawToggleButton (g, button, false, false);
            }

            int outside = 0;
            for (int y = 0; y < c.h; ++y)
                for (int x = 0; x < c.w; ++x)
                    outside += (x == 0 || y == 0 || x == c.w - 1 || y == c.h - 1) && image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
            EXPECT_EQ (outside, 0) << size << (on ? " on" : " off");

            // The thumb's rows down the middle: opaque greys (the frame, well and strip are tinted).
            int top = -1, bottom = -1;
            for (int y = 0; y < c.h; ++y)
            {
                const auto p = image.getPixelAt (c.w / 2, y);
                if (p.getAlpha() == 255 && juce::jmax (std::abs (p.getRed() - p.getGreen()), std::abs (p.getGreen() - p.getBlue())) <= 4)
                {
                    top = top < 0 ? y : top;
                    bottom = y;
                }
            }
            if (top >= 0)
                thumbMiddle[on] = static_cast<float> (top + bottom) / 2.0f;
        }

        if (c.h < 20)
            continue; // no room for a thumb to move
        ASSERT_EQ (thumbMiddle.size(), 2u) << size << ": no thumb";
        EXPECT_LT (thumbMiddle[true] + 1.0f, thumbMiddle[false]) << size;
    }
}

TEST_F (LookAndFeel, SwitchStripLightsInTheAccentOnlyWhenOn)
{
    ZuvoLookAndFeel lnf;
    setTheme (3, 1);
    lnf.setFlavor (3);
    juce::ToggleButton button;
    button.setSize (48, 52);

    for (bool on : { true, false })
    {
        button.setToggleState (on, juce::dontSendNotification);
        auto image = blank (48, 52);
        juce::Graphics g (image);
        lnf.drawToggleButton (g, button, false, false);

        const auto strip = image.getPixelAt (24, 9);
        if (on)
            EXPECT_EQ (strip, ZuvoColors::lemonLimeAccentDark);
        else
            EXPECT_GT (channelDistance (strip, ZuvoColors::lemonLimeAccentDark), 100);

        // The thumb's dark gradient sits at the top when on, at the bottom when off.
        const auto top = image.getPixelAt (24, 25), bottom = image.getPixelAt (24, 40);
        EXPECT_LT ((on ? top : bottom).getBrightness(), 0.25f);
        EXPECT_EQ (on ? bottom : top, ZuvoColors::darkBackground) << on;
    }
}

// The arrow sits in the box's right-hand 20 pixels, clear of the text, and narrows downwards.
TEST_F (LookAndFeel, ComboArrowPointsDownAndFadesWhenDisabled)
{
    ZuvoLookAndFeel lnf;
    {
        juce::ComboBox sized;
        sized.setLookAndFeel (&lnf);
        juce::Label text;
        for (const auto width : { 100, 160, 240 })
        {
            sized.setSize (width, 24);
            auto image = blank (width, 24);
            {
                juce::Graphics g (image);
                lnf.drawComboBox (g, width, 24, false, 0, 0, 0, 0, sized);
            }
            lnf.positionComboBoxText (sized, text);

            int left = width, previousRow = width + 1, rows = 0;
            bool narrows = true;
            for (int y = 3; y < 21; ++y)
            {
                int inRow = 0;
                for (int x = 3; x < width - 3; ++x)
                    if (channelDistance (image.getPixelAt (x, y), ZuvoColors::textPrimary) <= 60)
                    {
                        ++inRow;
                        left = juce::jmin (left, x);
                    }
                if (inRow == 0)
                    continue;
                ++rows;
                narrows = narrows && inRow <= previousRow;
                previousRow = inRow;
            }
            EXPECT_GE (rows, 5) << width << ": no arrow drawn";
            EXPECT_TRUE (narrows) << width;
            EXPECT_GE (left, width - 20) << width;
            EXPECT_LE (text.getRight(), left) << width << ": the text runs under the arrow";
        }
        sized.setLookAndFeel (nullptr);
    }


    juce::ComboBox box;
    box.setLookAndFeel (&lnf);
    box.setSize (100, 24);
    box.setColour (juce::ComboBox::arrowColourId, juce::Colours::black.withAlpha (0.5f));
    const auto arrowColour = juce::Colours::black;

    for (bool enabled : { true, false })
    {
        box.setEnabled (enabled);
        auto image = blank (100, 24);
        juce::Graphics g (image);
        lnf.drawComboBox (g, 100, 24, false, 0, 0, 0, 0, box);

        const auto expected = enabled ? arrowColour
                                      : ZuvoColors::background.interpolatedWith (arrowColour, 0x4C / 255.0f);
        // Blending rounds each channel once or twice.
        EXPECT_LE (channelDistance (image.getPixelAt (90, 10), expected), 2) << enabled;
        EXPECT_EQ (image.getPixelAt (50, 12).getARGB(), 0xFFFFF8F0u) << "the box is cream";
    }
    box.setLookAndFeel (nullptr);
}

TEST_F (LookAndFeel, LabelsHaveNoOutlineFadeWhenDisabledAndHideTextWhileEdited)
{
    ZuvoLookAndFeel lnf;
    juce::Label label ({}, "WWWW");
    label.setLookAndFeel (&lnf);
    label.setSize (120, 30);
    label.setFont (JuceCompat::makeFont (28.0f, true));
    label.setColour (juce::Label::textColourId, juce::Colours::black);
    label.setColour (juce::Label::outlineColourId, juce::Colours::red);

    auto draw = [&] {
        auto image = blank (120, 30);
        juce::Graphics g (image);
        lnf.drawLabel (g, label);
        return image;
    };

    auto strongest = [] (const juce::Image& image) {
        int alpha = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                alpha = juce::jmax (alpha, static_cast<int> (image.getPixelAt (x, y).getAlpha()));
        return alpha;
    };

    const auto enabled = draw();
    EXPECT_EQ (strongest (enabled), 255) << "no text drawn: is a default sans-serif font installed?";
    EXPECT_EQ (enabled.getPixelAt (0, 0).getAlpha(), 0) << "outline drawn";

    label.setEnabled (false);
    // Half alpha is 127.5: a byte either side.
    EXPECT_NEAR (strongest (draw()), 128, 1);

    label.setEnabled (true);
    label.setColour (juce::Label::backgroundColourId, juce::Colours::blue);
    label.showEditor();
    ASSERT_TRUE (label.isBeingEdited());
    const auto edited = draw();
    EXPECT_EQ (countDifferent (edited, [&] { auto i = blank (120, 30); i.clear (i.getBounds(), juce::Colours::blue); return i; }(),
                               edited.getBounds()),
               0);
    label.hideEditor (true);
    label.setLookAndFeel (nullptr);
}
