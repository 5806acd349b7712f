#include "EditorTestSupport.h"

#include "JuceCompat.h"
#include "drawing/ZuvoLookAndFeel.h"

namespace
{
using namespace EditorTestSupport;

constexpr float pi = juce::MathConstants<float>::pi;

juce::Image blank (int w, int h)
{
    return juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
}

juce::Image drawDial (ZuvoLookAndFeel& lnf, int size, float position)
{
    auto image = blank (size, size);
    juce::Graphics g (image);
    juce::Slider slider;
    lnf.drawRotarySlider (g, 0, 0, size, size, position, pi, 3.0f * pi, slider);
    return image;
}

void expectRect (juce::Rectangle<float> actual, juce::Rectangle<float> expected, const char* what)
{
    // Geometry is a few float products; 1e-4 px is far below anything visible.
    constexpr float tolerance = 1.0e-4f;
    EXPECT_NEAR (actual.getX(), expected.getX(), tolerance) << what;
    EXPECT_NEAR (actual.getY(), expected.getY(), tolerance) << what;
    EXPECT_NEAR (actual.getWidth(), expected.getWidth(), tolerance) << what;
    EXPECT_NEAR (actual.getHeight(), expected.getHeight(), tolerance) << what;
}

juce::Point<int> onTooth (juce::Point<float> centre, float angle)
{
    const auto radius = 109.5f; // between the teeth's inner (102) and outer (117) radius in a 250 dial
    return { juce::roundToInt (centre.x + radius * std::cos (angle)), juce::roundToInt (centre.y + radius * std::sin (angle)) };
}
} // namespace

using LookAndFeel = ThemeStateTest;

TEST_F (LookAndFeel, DialLayersSitWhereTheCapNeedsThem)
{
    // A 250 dial keeps the full 25-pixel margin.
    const auto d = ZuvoLookAndFeel::dialGeometry ({ 0, 0, 250, 250 }, 0.5f, pi, 3.0f * pi);

    expectRect (d.area, { 25, 25, 200, 200 }, "area");
    EXPECT_FLOAT_EQ (d.radius, 100.0f);
    EXPECT_EQ (d.centre, juce::Point<float> (125.0f, 125.0f));
    EXPECT_FLOAT_EQ (d.toothInnerRadius, 102.0f);
    EXPECT_FLOAT_EQ (d.toothOuterRadius, 117.0f);
    expectRect (d.body, { 37, 37, 176, 176 }, "body");
    expectRect (d.body.reduced (0.1f * d.body.getWidth()), { 54.6f, 54.6f, 140.8f, 140.8f }, "smallest body ellipse");
    expectRect (d.groove, { 50, 50, 150, 150 }, "groove");
    expectRect (d.centreDisc, { 65, 65, 120, 120 }, "centre disc");
    expectRect (d.pointer, { 119, 60, 12, 25 }, "pointer");
    EXPECT_FLOAT_EQ (d.arcRadius, 88.0f);
    EXPECT_FLOAT_EQ (d.angle, 2.0f * pi);
}

// The margin is a fifth of the half size up to 25 pixels, never under a sixth of it: small caps
// stay large beside their read-out and large caps keep their teeth inside the slider.
TEST_F (LookAndFeel, TeethStayInsideTheDialAtEverySize)
{
    struct Case { int size; float margin; };
    for (const auto& c : { Case { 100, 10.0f }, Case { 110, 11.0f }, Case { 200, 20.0f }, Case { 300, 25.0f },
                           Case { 440, 220.0f / 6.0f }, Case { 560, 280.0f / 6.0f } })
    {
        const auto d = ZuvoLookAndFeel::dialGeometry ({ 10, 20, c.size, c.size }, 0.3f, pi, 3.0f * pi);
        const auto half = static_cast<float> (c.size) / 2.0f;
        EXPECT_NEAR (d.radius, half - c.margin, 1.0e-3f) << c.size;
        EXPECT_LE (d.toothOuterRadius, half) << c.size;
        EXPECT_GE (d.radius, half * 0.75f - 1.0e-3f) << c.size << ": cap shrunk for nothing";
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

TEST_F (LookAndFeel, SwitchPartsFollowItsSizeAndState)
{
    struct Case { float w, h; bool on; juce::Rectangle<float> frame, well, strip, glow, thumb; };
    const Case cases[] {
        { 60, 30, true, { 2, 2, 56, 26 }, { 6, 6, 48, 18 }, { 8, 6, 44, 8 }, { 6, 4, 48, 12 }, { 6, 18, 48, 3.6f } },
        { 60, 30, false, { 2, 2, 56, 26 }, { 6, 6, 48, 18 }, { 8, 6, 44, 8 }, { 6, 4, 48, 12 }, { 6, 20.4f, 48, 3.6f } },
        { 48, 52, true, { 2, 2, 44, 48 }, { 6, 6, 36, 40 }, { 8, 6, 32, 8 }, { 6, 4, 36, 12 }, { 6, 18, 36, 16.8f } },
        { 20, 10, true, { 2, 2, 16, 6 }, { 6, 6, 8, 0 }, { 8, 6, 4, 0 }, { 6, 4, 8, 4 }, { 6, 6, 8, 0 } },
    };

    for (const auto& c : cases)
    {
        const auto s = ZuvoLookAndFeel::switchGeometry (c.w, c.h, c.on);
        const auto name = juce::String (c.w) + "x" + juce::String (c.h) + (c.on ? " on" : " off");
        expectRect (s.frame, c.frame, (name + " frame").toRawUTF8());
        expectRect (s.well, c.well, (name + " well").toRawUTF8());
        expectRect (s.strip, c.strip, (name + " strip").toRawUTF8());
        expectRect (s.stripGlow, c.glow, (name + " glow").toRawUTF8());
        expectRect (s.thumb, c.thumb, (name + " thumb").toRawUTF8());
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

TEST_F (LookAndFeel, ComboArrowPointsDownAndFadesWhenDisabled)
{
    const auto arrow = ZuvoLookAndFeel::comboArrow (100, 24);
    expectRect (arrow.getBounds(), { 85, 7, 10, 10 }, "arrow bounds");
    EXPECT_TRUE (arrow.contains (90.0f, 16.0f));
    EXPECT_FALSE (arrow.contains (86.0f, 16.0f));

    ZuvoLookAndFeel lnf;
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
        EXPECT_EQ (image.getPixelAt (50, 12), ZuvoColors::background);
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
