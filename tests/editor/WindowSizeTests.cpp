/*
 * Checks the editor's layout at the corners of the resize range and two sizes between them. At
 * each size, the top-level parts, the panel's controls and each control's own parts must lie
 * inside their parent and apart from each other. Every caption, title and item text must fit its
 * label on one line. The knob's dial must be a square as large as the room left by the title and
 * read-out rows, stacked without gaps. Each test resizes the one editor the fixture opens and
 * looks up the children again after each resize.
 */
#include "EditorTestSupport.h"

#include "JuceCompat.h"
#include "drawing/FizzKnob.h"
#include "drawing/ZuvoLookAndFeel.h"
#include "editor/PluginEditor.h"

namespace
{
using namespace EditorTestSupport;
using Editor = ZuvoFilterAudioProcessorEditor;

// The corners of the resize range and two sizes between them.
const std::pair<int, int> sizes[] { { 350, 450 }, { 600, 450 }, { 350, 800 }, { 600, 800 }, { 420, 560 }, { 500, 650 } };

// Labels failure messages with the size, such as 350x450.
juce::String sizeName (int w, int h)
{
    return juce::String (w) + "x" + juce::String (h);
}

// Children lie inside their parent and clear of each other.
void expectSeparateAndInside (const std::vector<std::pair<const char*, juce::Rectangle<int>>>& parts,
                              juce::Rectangle<int> parent, const juce::String& where)
{
    // Each pair is compared once, since b starts after a.
    for (size_t a = 0; a < parts.size(); ++a)
    {
        // contains needs the whole rectangle inside the parent, so a part sticking out by one
        // pixel fails.
        EXPECT_TRUE (parent.contains (parts[a].second)) << parts[a].first << " clipped in " << where;
        // An empty rectangle would pass the overlap checks trivially, so it is rejected on its
        // own.
        EXPECT_FALSE (parts[a].second.isEmpty()) << parts[a].first << " empty in " << where;
        for (size_t b = a + 1; b < parts.size(); ++b)
            EXPECT_FALSE (parts[a].second.intersects (parts[b].second))
                << parts[a].first << " overlaps " << parts[b].first << " in " << where;
    }
}

// A single line of the label's text fits its text area in its font.
void expectTextFits (juce::Label& label, const juce::String& text, const juce::String& where)
{
    // The label's text area is its local bounds less its border.
    const auto area = label.getBorderSize().subtractedFrom (label.getLocalBounds());
    EXPECT_LE (juce::GlyphArrangement::getStringWidth (label.getFont(), text), static_cast<float> (area.getWidth())) << text << " in " << where;
    // The font height may exceed the text area by up to 2 pixels.
    EXPECT_LE (label.getFont().getHeight(), static_cast<float> (area.getHeight()) + 2.0f) << text << " in " << where;
}

class WindowSize : public ThemeStateTest
{
protected:
    ZuvoFilterAudioProcessor processor;
    // Declared after processor, so the processor exists when createEditor runs and outlives the
    // editor; the cast yields null if the editor is some other class.
    std::unique_ptr<Editor> editor { dynamic_cast<Editor*> (processor.createEditor()) };
};
} // namespace

TEST_F (WindowSize, NothingIsClippedOrOverlapsAtAnySize)
{
    for (auto [w, h] : sizes)
    {
        editor->setSize (w, h);
        const auto where = sizeName (w, h);
        // The title and maker are the editor's first and second labels.
        auto& title = *child<juce::Label> (*editor, 0);
        auto& maker = *child<juce::Label> (*editor, 1);
        auto& button = *child<juce::TextButton> (*editor);
        auto& panel = *child<ZuvoPanel> (*editor);
        auto& knob = *child<FizzKnob> (panel);
        auto& selector = *child<FlavorSelector> (panel);
        auto& carbonated = *child<CarbonatedToggle> (panel);

        // Inside the glass's 12-pixel rim.
        expectSeparateAndInside ({ { "title", title.getBounds() }, { "maker", maker.getBounds() },
                                   { "theme button", button.getBounds() }, { "panel", panel.getBounds() } },
                                 editor->getLocalBounds().reduced (12), where);
        // The header's lines keep a gap between them and above the panel.
        EXPECT_LT (title.getBottom(), maker.getY()) << where;
        // With the 4 added, the gap above the panel must be more than 4 pixels.
        EXPECT_LT (maker.getBottom() + 4, panel.getY()) << where;

        expectSeparateAndInside ({ { "knob", knob.getBounds() }, { "selector", selector.getBounds() },
                                   { "carbonated", carbonated.getBounds() } },
                                 panel.getLocalBounds(), where);

        auto& dial = *child<juce::Slider> (knob);
        auto& readout = *child<juce::Label> (knob);
        // The FIZZ title is a rectangle the knob reports, not a child component, so it is checked
        // through getTitleArea.
        expectSeparateAndInside ({ { "FIZZ", knob.getTitleArea() }, { "dial", dial.getBounds() }, { "read-out", readout.getBounds() } },
                                 knob.getLocalBounds(), where);
        expectSeparateAndInside ({ { "caption", child<juce::Label> (selector)->getBounds() },
                                   { "combo", child<juce::ComboBox> (selector)->getBounds() } },
                                 selector.getLocalBounds(), where);
        expectSeparateAndInside ({ { "caption", child<juce::Label> (carbonated)->getBounds() },
                                   { "switch", child<juce::ToggleButton> (carbonated)->getBounds() } },
                                 carbonated.getLocalBounds(), where);

        expectTextFits (title, title.getText(), where);
        expectTextFits (maker, maker.getText(), where);
        expectTextFits (readout, "100%", where);
        expectTextFits (*child<juce::Label> (selector), "FLAVOR", where);
        expectTextFits (*child<juce::Label> (carbonated), "CARBONATED", where);
        auto& box = *child<juce::ComboBox> (selector);
        // Every flavor name is measured against the box's own label, the one that shows the
        // choice.
        for (int i = 0; i < box.getNumItems(); ++i)
            expectTextFits (*child<juce::Label> (box), box.getItemText (i), where);
        // Checks the title width in the font JuceCompat::makeFont returns for 26 and true,
        // independently of whatever font the knob itself uses.
        EXPECT_LE (juce::GlyphArrangement::getStringWidth (JuceCompat::makeFont (26.0f, true), "FIZZ"),
                   static_cast<float> (knob.getTitleArea().getWidth())) << where;
    }
}

TEST_F (WindowSize, KnobFollowsTheSmallerRoomDimensionAndKeepsItsTeethInside)
{
    for (auto [w, h] : sizes)
    {
        editor->setSize (w, h);
        const auto where = sizeName (w, h);
        auto& knob = *child<FizzKnob> (*child<ZuvoPanel> (*editor));
        auto& dial = *child<juce::Slider> (knob);
        auto& readout = *child<juce::Label> (knob);

        // The room for the dial is the knob less the title and read-out rows.
        const auto room = juce::jmin (knob.getWidth(), knob.getHeight() - knob.getTitleArea().getHeight() - readout.getHeight());
        EXPECT_EQ (dial.getWidth(), room) << where;
        EXPECT_EQ (dial.getHeight(), room) << where;

        const auto d = ZuvoLookAndFeel::dialGeometry (dial.getLocalBounds(), 0.5f, 0.0f, 1.0f);
        // The teeth's outer radius may not pass half the dial's width, so they are drawn inside
        // its bounds.
        EXPECT_LE (d.toothOuterRadius, static_cast<float> (dial.getWidth()) / 2.0f) << where;
        // The cap is wider than the read-out below it.
        EXPECT_GT (2.0f * d.radius, juce::GlyphArrangement::getStringWidth (readout.getFont(), "100%")) << where;

        // Title, dial and read-out sit together: no empty band between them.
        EXPECT_EQ (knob.getTitleArea().getBottom(), dial.getY()) << where;
        // The read-out starts right at the dial's bottom edge.
        EXPECT_EQ (dial.getBottom(), readout.getY()) << where;
        // The stack is centred vertically: the space above the title equals the space below the
        // read-out to within one pixel.
        EXPECT_LE (std::abs (knob.getTitleArea().getY() - (knob.getHeight() - readout.getBottom())), 1) << where;
    }
}
