#include "EditorTestSupport.h"

#include "JuceCompat.h"
#include "drawing/FizzKnob.h"
#include "drawing/FizzTitle.h"
#include "drawing/ZuvoLookAndFeel.h"
#include "processor/ParameterIDs.h"

namespace
{
using namespace EditorTestSupport;

class FizzKnobTest : public ThemeStateTest
{
protected:
    FizzKnobTest() { knob.setLookAndFeel (&lookAndFeel); }
    ~FizzKnobTest() override { knob.setLookAndFeel (nullptr); }

    juce::Slider& slider() { return *child<juce::Slider> (knob); }
    juce::Label& valueLabel() { return *child<juce::Label> (knob); }

    ZuvoFilterAudioProcessor processor;
    ZuvoLookAndFeel lookAndFeel;
    FizzKnob knob { processor.apvts };
};

juce::Image drawTitle (int style, float intensity, float phase, int accentFlavor)
{
    juce::Image image (juce::Image::ARGB, 380, 40, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    FizzTitle::paint (g, style, { { 0.0f, 0.0f, 380.0f, 40.0f }, phase, intensity, ZuvoColors::getAccent (accentFlavor),
                                  JuceCompat::makeFont (26.0f, true), ZuvoColors::getHighlight() });
    return image;
}

juce::Colour strongestPixel (const juce::Image& image)
{
    juce::Colour best { 0x00000000 };
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                best = image.getPixelAt (x, y);
    return best;
}
} // namespace

// The read-out, the tooltip and what a screen reader hears (the dial's text for its value) all
// round to the nearest whole percent, halves up.
TEST_F (FizzKnobTest, ShowsTheRoundedPercentageEverywhere)
{
    EXPECT_EQ (valueLabel().getText(), "50%");

    for (auto [value, text] : { std::pair { 2.9f, "3%" }, { 2.5f, "3%" }, { 2.4f, "2%" }, { 99.9f, "100%" }, { 99.4f, "99%" },
                                { 0.4f, "0%" }, { 0.5f, "1%" }, { 100.0f, "100%" }, { 0.0f, "0%" } })
    {
        setParameter (processor.apvts, ParameterIDs::Filter::fizzAmount, value);
        const juce::String expected (text);
        EXPECT_EQ (valueLabel().getText(), expected) << value;
        EXPECT_EQ (slider().getTextFromValue (slider().getValue()), expected) << value;
        EXPECT_TRUE (slider().getTooltip().startsWith ("Fizz " + expected + ":")) << slider().getTooltip();
    }
}

TEST_F (FizzKnobTest, IsBoundToTheFizzAmountBothWays)
{
    slider().setValue (73.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (parameterValue (processor.apvts, ParameterIDs::Filter::fizzAmount), 73.0f);

    setParameter (processor.apvts, ParameterIDs::Filter::fizzAmount, 20.0f);
    EXPECT_DOUBLE_EQ (slider().getValue(), 20.0);
}

TEST_F (FizzKnobTest, AnimationRestartsOnlyAfterARealChange)
{
    knob.tick();
    knob.tick();
    ASSERT_GT (knob.getAnimationPhase(), 0.0f);

    slider().setValue (50.3, juce::sendNotificationSync);
    EXPECT_GT (knob.getAnimationPhase(), 0.0f) << "a change of 0.3 restarted the animation";

    slider().setValue (51.3, juce::sendNotificationSync);
    EXPECT_EQ (knob.getAnimationPhase(), 0.0f);
}

// The title, rings and rays move in a cycle of 50 frames (0.8 s at 62.5 frames a second): a
// picture repeats after 50 frames and not half way through, cycle after cycle.
TEST_F (FizzKnobTest, MovesInACycleOfFiftyFrames)
{
    knob.setSize (380, 300);
    knob.tick();
    const auto start = renderOwnPaint (knob);
    for (int cycle = 1; cycle <= 3; ++cycle)
    {
        for (int frame = 0; frame < 25; ++frame)
            knob.tick();
        EXPECT_GT (countDifferent (start, renderOwnPaint (knob), start.getBounds()), 1000) << "half way through cycle " << cycle;
        for (int frame = 0; frame < 25; ++frame)
            knob.tick();
        // The phase adds up in floats and drifts by a few ulps a cycle: an edge pixel may round
        // the other way, nothing more. Compared as they show over a dark glass: a nearly clear
        // pixel's own colour is too coarse to compare.
        const auto again = renderOwnPaint (knob);
        int worst = 0;
        for (int y = 0; y < again.getHeight(); ++y)
            for (int x = 0; x < again.getWidth(); ++x)
                worst = juce::jmax (worst, channelDistance (juce::Colours::black.overlaidWith (again.getPixelAt (x, y)),
                                                            juce::Colours::black.overlaidWith (start.getPixelAt (x, y))));
        EXPECT_LE (worst, 1) << "after cycle " << cycle;
    }
}

TEST_F (FizzKnobTest, TitleStyleFollowsTheFlavorAtTheNextTick)
{
    EXPECT_EQ (knob.getLastFlavor(), 0);
    setParameter (processor.apvts, ParameterIDs::Flavor::type, 2.0f);
    EXPECT_EQ (knob.getLastFlavor(), 0);
    knob.tick();
    EXPECT_EQ (knob.getLastFlavor(), 2);
}

TEST_F (FizzKnobTest, DragFlagFollowsTheSlider)
{
    slider().onDragStart();
    EXPECT_TRUE (knob.isBeingDragged());
    slider().onDragEnd();
    EXPECT_FALSE (knob.isBeingDragged());
}

TEST_F (FizzKnobTest, LaysOutTitleDialAndReadout)
{
    struct Case { int w, h; juce::Rectangle<int> title, dial, label; };
    const Case cases[] {
        { 310, 190, { 0, 0, 310, 40 }, { 100, 40, 110, 110 }, { 0, 150, 310, 40 } },
        { 560, 540, { 0, 0, 560, 40 }, { 50, 40, 460, 460 }, { 0, 500, 560, 40 } },
        { 380, 300, { 0, 0, 380, 40 }, { 80, 40, 220, 220 }, { 0, 260, 380, 40 } },
        // Narrow and tall: the width limits the dial, and the three keep together in the middle.
        { 310, 540, { 0, 75, 310, 40 }, { 0, 115, 310, 310 }, { 0, 425, 310, 40 } },
        // Too low for a dial: it and the read-out shrink to nothing rather than go negative.
        { 200, 80, { 0, 0, 200, 40 }, { 100, 40, 0, 0 }, { 0, 40, 200, 40 } },
    };

    for (const auto& c : cases)
    {
        knob.setSize (c.w, c.h);
        EXPECT_EQ (knob.getTitleArea(), c.title) << c.w << "x" << c.h;
        EXPECT_EQ (slider().getBounds(), c.dial) << c.w << "x" << c.h;
        EXPECT_EQ (valueLabel().getBounds(), c.label) << c.w << "x" << c.h;
    }
}

TEST_F (FizzKnobTest, ReadoutDrawsVisibleText)
{
    knob.setSize (380, 300);
    const auto image = render (knob);
    const auto label = valueLabel().getBounds();
    // The read-out is the theme's ink on no background.
    int textPixels = 0;
    for (int y = label.getY(); y < label.getBottom(); ++y)
        for (int x = label.getX(); x < label.getRight(); ++x)
            textPixels += channelDistance (image.getPixelAt (x, y), ZuvoColors::getInk()) < 8 ? 1 : 0;
    EXPECT_GT (textPixels, 50) << "no text drawn: is a default sans-serif font installed?";
}

TEST_F (FizzKnobTest, EveryTitleStyleDrawsItsOwnPicture)
{
    setTheme (0, 1);
    std::vector<juce::Image> styles;
    for (int flavor = 0; flavor < 6; ++flavor)
        styles.push_back (drawTitle (flavor, 1.0f, 0.3f, 0));

    for (size_t a = 0; a < styles.size(); ++a)
    {
        EXPECT_GT (countVisible (styles[a], styles[a].getBounds(), 128), 100) << "style " << a << " drew no word";
        for (size_t b = a + 1; b < styles.size(); ++b)
            EXPECT_GT (countDifferent (styles[a], styles[b], styles[a].getBounds()), 100) << a << " vs " << b;
    }
}

TEST_F (FizzKnobTest, WithoutFizzEachStyleShowsItsPlainWord)
{
    setTheme (2, 1);
    const auto accent = ZuvoColors::getAccent (drawnFlavor);

    struct Case { int flavor; juce::Colour strongest; };
    const Case cases[] {
        { 0, accent },
        { 1, accent.brighter (0.2f) },
        { 2, accent.withAlpha (static_cast<juce::uint8> (0xE6)) },
        { 3, accent },
        { 4, accent },
    };

    for (const auto& c : cases)
    {
        const auto image = drawTitle (c.flavor, 0.0f, 0.4f, drawnFlavor);
        // Anti-aliased edges and one extra translucent copy of the same colour: a step or two.
        EXPECT_LE (channelDistance (strongestPixel (image), c.strongest), 2) << c.flavor;

        // No glow, halo, fringe, scan line or sparkle: everything drawn is the word's own colour.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                // Below alpha 64 the stored colour is too coarse to compare.
                if (image.getPixelAt (x, y).getAlpha() >= 64)
                {
                    ASSERT_LE (channelDistance (image.getPixelAt (x, y).withAlpha (1.0f), c.strongest.withAlpha (1.0f)), 4)
                        << c.flavor << " at " << x << "," << y;
                }
    }
}

TEST_F (FizzKnobTest, UnknownStyleIsGreyInEachTheme)
{
    for (auto [theme, grey] : { std::pair { 0, 0xFF666666u }, { 1, 0xFFAAAAAAu } })
    {
        setTheme (0, theme);
        EXPECT_EQ (strongestPixel (drawTitle (9, 1.0f, 0.3f, 0)).getARGB(), grey);
    }
}

TEST_F (FizzKnobTest, LemonLimeFrameRedrawsIdenticallyFromTheSameState)
{
    setTheme (3, 1);
    const auto first = drawTitle (3, 1.0f, 0.50f, 3);
    EXPECT_EQ (countDifferent (first, drawTitle (3, 1.0f, 0.50f, 3), first.getBounds()), 0);
}

TEST_F (FizzKnobTest, DraggingBrightensRingsAndAddsTheGlow)
{
    knob.setSize (380, 300);
    const auto idle = renderOwnPaint (knob);
    slider().onDragStart();
    const auto dragged = renderOwnPaint (knob);

    // Just outside the dial's edge, inside the glow (radius 100 to 140 around (190, 140)).
    const juce::Point<int> inGlow { 190 + 115, 140 };
    EXPECT_GT (dragged.getPixelAt (inGlow.x, inGlow.y).getAlpha(), idle.getPixelAt (inGlow.x, inGlow.y).getAlpha() + 20);
}
