/*
 * Tests a ZuvoPanel built on a fresh processor's parameter state and drawn with ZuvoLookAndFeel.
 * The flavor combo box and the carbonated switch are checked to follow their parameters in both
 * directions. Captions are checked to take accent colours from the theme state, and the knob,
 * selector and switch to land at fixed rectangles for given panel sizes. The fixture sets the
 * look-and-feel before any test and clears it afterwards, and its accessors look each control up
 * as a child of the panel or of its enclosing control.
 */
#include "EditorTestSupport.h"

#include "drawing/ZuvoLookAndFeel.h"
#include "editor/ZuvoPanel.h"
#include "processor/ParameterIDs.h"

namespace
{
using namespace EditorTestSupport;

class PanelTest : public ThemeStateTest
{
protected:
    PanelTest()
    {
        panel.setLookAndFeel (&lookAndFeel);
        panel.setSize (380, 420);
    }
    // Clears the panel's look-and-feel pointer before the members are destroyed, so no component
    // still points at lookAndFeel when it goes.
    ~PanelTest() override { panel.setLookAndFeel (nullptr); }

    FlavorSelector& selector() { return *child<FlavorSelector> (panel); }
    CarbonatedToggle& carbonated() { return *child<CarbonatedToggle> (panel); }
    juce::ComboBox& flavorBox() { return *child<juce::ComboBox> (selector()); }
    juce::Label& caption() { return *child<juce::Label> (carbonated()); }
    juce::ToggleButton& toggle() { return *child<juce::ToggleButton> (carbonated()); }

    ZuvoFilterAudioProcessor processor;
    ZuvoLookAndFeel lookAndFeel;
    // Declared after processor, so the parameter tree it binds to is already constructed.
    ZuvoPanel panel { processor.apvts };
};
} // namespace

TEST_F (PanelTest, FreshInstanceShowsColaAndCarbonated)
{
    // Combo item IDs start at 1, so ID 1 is flavor index 0.
    EXPECT_EQ (flavorBox().getSelectedId(), 1);
    EXPECT_EQ (flavorBox().getText(), "COLA");
    EXPECT_EQ (child<juce::Label> (selector(), 0)->getText(), "FLAVOR");
    // Index 1 must come back null: the selector has exactly one label, the caption.
    EXPECT_EQ (child<juce::Label> (selector(), 1), nullptr) << "a second name hidden under the box";
    EXPECT_EQ (caption().getText(), "CARBONATED");
    EXPECT_EQ (caption().findColour (juce::Label::textColourId), ZuvoColors::getLegibleAccent (0));
    EXPECT_TRUE (toggle().getToggleState());
}

TEST_F (PanelTest, FlavorSelectorAndParameterFollowEachOther)
{
    const char* const names[] { "COLA", "CHERRY", "GRAPE", "LEMON-LIME", "ORANGE CREAM" };

    for (int index = 0; index < 5; ++index)
    {
        // Synchronous notification makes the parameter change happen before the next line checks
        // it.
        flavorBox().setSelectedId (index + 1, juce::sendNotificationSync);
        // The parameter holds the zero-based index: ID 3 gives 2.0, GRAPE.
        EXPECT_EQ (parameterValue (processor.apvts, ParameterIDs::Flavor::type), static_cast<float> (index));
        EXPECT_EQ (flavorBox().getText(), juce::String (names[index]));
    }

    // The reverse direction, in a non-sequential order, so a box that only steps forward would
    // fail.
    for (int index : { 4, 1, 3 })
    {
        setParameter (processor.apvts, ParameterIDs::Flavor::type, static_cast<float> (index));
        EXPECT_EQ (flavorBox().getSelectedId(), index + 1);
        EXPECT_EQ (flavorBox().getText(), juce::String (names[index]));
    }
}

TEST_F (PanelTest, FlavorCaptionsTakeTheAccentAtTheNextPaint)
{
    setTheme (2, 0);
    lookAndFeel.setFlavor (2);
    render (panel);
    EXPECT_EQ (child<juce::Label> (selector(), 0)->findColour (juce::Label::textColourId),
               ZuvoColors::getLegibleAccent (2));
}

// Switching off shows FLAT in a fixed grey, whose value depends on the theme state.
TEST_F (PanelTest, CarbonatedCaptionFollowsSwitchParameterAndTheme)
{
    toggle().setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (parameterValue (processor.apvts, ParameterIDs::Filter::carbonated), 0.0f);
    EXPECT_EQ (caption().getText(), "FLAT");
    EXPECT_EQ (caption().findColour (juce::Label::textColourId).getARGB(), 0xFFAAAAAAu);

    setTheme (0, 0);
    // The grey is read again only when updateLabel runs.
    carbonated().updateLabel();
    EXPECT_EQ (caption().findColour (juce::Label::textColourId).getARGB(), 0xFF666666u);

    setParameter (processor.apvts, ParameterIDs::Filter::carbonated, 1.0f);
    EXPECT_TRUE (toggle().getToggleState());
    EXPECT_EQ (caption().getText(), "CARBONATED");
    const auto colaLight = ZuvoColors::getLegibleAccent (0);
    EXPECT_EQ (caption().findColour (juce::Label::textColourId), colaLight);

    // A flavour change clicks nothing: the caption catches up when the window tells it.
    setTheme (4, 1);
    lookAndFeel.setFlavor (4);
    // Still the cola accent: changing flavor alone does not recolour the caption.
    EXPECT_EQ (caption().findColour (juce::Label::textColourId), colaLight);
    carbonated().updateLabel();
    EXPECT_EQ (caption().findColour (juce::Label::textColourId), ZuvoColors::getLegibleAccent (4));
}

TEST_F (PanelTest, LaysOutKnobAndBottomRow)
{
    struct Case { int w, h; juce::Rectangle<int> knob, selector, toggle; };
    const Case cases[] {
        // The row is centred in the 90-pixel strip along the bottom.
        { 380, 420, { 0, 0, 380, 300 }, { 25, 335, 160, 80 }, { 215, 335, 120, 80 } },
        // Narrow: the selector widens to fit its longest name, the switch moves right.
        { 310, 310, { 0, 0, 310, 190 }, { 25, 225, 145, 80 }, { 173, 225, 120, 80 } },
        { 560, 660, { 0, 0, 560, 540 }, { 25, 575, 250, 80 }, { 350, 575, 120, 80 } },
        // Lower than the bottom row: no room for the knob, the toggle box keeps its size.
        { 100, 60, { 0, 0, 100, 0 }, { 25, 15, 0, 30 }, { -5, -10, 120, 80 } },
    };

    for (const auto& c : cases)
    {
        // setSize lays the panel out at once, so the bounds can be read straight after.
        panel.setSize (c.w, c.h);
        EXPECT_EQ (child<FizzKnob> (panel)->getBounds(), c.knob) << c.w << "x" << c.h;
        EXPECT_EQ (selector().getBounds(), c.selector) << c.w << "x" << c.h;
        EXPECT_EQ (carbonated().getBounds(), c.toggle) << c.w << "x" << c.h;
    }
}

TEST_F (PanelTest, ControlsLayOutTheirParts)
{
    // Selector parts at 380x420: a 20-pixel caption, a 4-pixel gap, then a 36-pixel box, across
    // all 160 pixels.
    EXPECT_EQ (child<juce::Label> (selector(), 0)->getBounds(), juce::Rectangle<int> (0, 0, 160, 20));
    EXPECT_EQ (flavorBox().getBounds(), juce::Rectangle<int> (0, 24, 160, 36));
    EXPECT_EQ (caption().getBounds(), juce::Rectangle<int> (0, 0, 120, 22));
    // The 48-pixel switch is centred in the 120-pixel width, (120 - 48) / 2 = 36, and starts 6
    // pixels under the 22-pixel caption.
    EXPECT_EQ (toggle().getBounds(), juce::Rectangle<int> (36, 28, 48, 52));
}

TEST_F (PanelTest, StripAndDividerFollowTheTheme)
{
    for (auto theme : { 0, 1 })
    {
        setTheme (3, theme);
        lookAndFeel.setFlavor (3);
        const auto image = renderOwnPaint (panel);
        // Theme 0 draws a white strip, the other a dark surface.
        const auto strip = theme == 0 ? juce::Colours::white : ZuvoColors::darkSurface;

        const auto stripColour = strip.withAlpha (static_cast<juce::uint8> (0x80));
        // The divider row is the flavor's accent at alpha 0x33 laid over the half-transparent
        // strip.
        const auto divider = stripColour.overlaidWith (ZuvoColors::getAccent (3).withAlpha (static_cast<juce::uint8> (0x33)));

        // Translucent pixels come back from premultiplied storage, rounded once per blend.
        EXPECT_EQ (image.getPixelAt (5, 329).getAlpha(), 0) << "above the strip";
        // Row 330 is the strip's top row at 420 high, 420 - 90.
        EXPECT_LE (channelDistance (image.getPixelAt (5, 330), divider), 3) << theme;
        EXPECT_LE (channelDistance (image.getPixelAt (5, 331), stripColour), 2) << theme;
        // The bottom-right corner pixel is still plain strip.
        EXPECT_LE (channelDistance (image.getPixelAt (379, 419), stripColour), 2) << theme;
    }
}
