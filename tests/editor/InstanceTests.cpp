#include "EditorTestSupport.h"

#include "drawing/FizzKnob.h"
#include "editor/PluginEditor.h"
#include "processor/ParameterIDs.h"

namespace
{
using namespace EditorTestSupport;
using Editor = ZuvoFilterAudioProcessorEditor;

struct Window
{
    explicit Window (int flavor)
    {
        setParameter (processor.apvts, ParameterIDs::Flavor::type, static_cast<float> (flavor));
        editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
    }

    ZuvoFilterAudioProcessor processor;
    std::unique_ptr<Editor> editor;
};

// The left edge's border (see EditorTests).
juce::Colour borderPixel (const juce::Image& image)
{
    return image.getPixelAt (2, 282);
}

using Instances = ThemeStateTest;
} // namespace

TEST_F (Instances, EachWindowPaintsItsOwnFlavor)
{
    setTheme (0, ZuvoColors::Theme::dark);
    Window cola (0), grape (2);

    // Interleaved ticks, as two open windows get them.
    for (int i = 0; i < 3; ++i)
    {
        tickAll (*cola.editor);
        tickAll (*grape.editor);
    }

    const auto colaImage = render (*cola.editor);
    const auto grapeImage = render (*grape.editor);
    EXPECT_EQ (borderPixel (colaImage), ZuvoColors::colaAccentDark);
    EXPECT_EQ (borderPixel (grapeImage), ZuvoColors::grapeAccentDark);
    EXPECT_EQ (colaImage.getPixelAt (2, 2), ZuvoColors::colaDarkBg);
    EXPECT_EQ (grapeImage.getPixelAt (2, 2), ZuvoColors::grapeDarkBg);

    // The controls too: the dial's cap centre is the accent brightened.
    auto expectDialsInTheirAccents = [&] {
        for (auto* w : { &cola, &grape })
        {
            auto& knob = *child<FizzKnob> (*child<ZuvoPanel> (*w->editor));
            auto& dial = *child<juce::Slider> (knob);
            const auto centre = w->editor->getLocalArea (&dial, dial.getLocalBounds()).getCentre();
            const auto image = render (*w->editor);
            const auto expected = ZuvoColors::getAccent (w->editor->getFlavor()).brighter (0.1f);
            // The pointer stands above the centre; just below it is the disc, under the gloss.
            EXPECT_LT (channelDistance (image.getPixelAt (centre.x, centre.y + 12), expected), 60)
                << w->editor->getFlavor() << " in theme " << ZuvoColors::Theme::currentTheme;
        }
    };
    expectDialsInTheirAccents();

    // The theme stays shared: a click in one window switches both, buffered dials included.
    child<juce::TextButton> (*cola.editor)->onClick();
    tickAll (*grape.editor);
    EXPECT_EQ (render (*grape.editor).getPixelAt (2, 2), ZuvoColors::zuvoCream);
    EXPECT_EQ (borderPixel (render (*grape.editor)), ZuvoColors::grapeAccentLight);
    expectDialsInTheirAccents();
}

// A host or a state can deliver a value that is not a number; the window shows the default.
TEST_F (Instances, ValuesThatAreNotNumbersShowTheDefaults)
{
    for (auto bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        Window window (3);
        tickAll (*window.editor);

        // As a host's automation sets them; the choice rounds its own value, so the raw flavour is
        // set as an unchecked state would leave it.
        for (auto* id : { &ParameterIDs::Filter::fizzAmount, &ParameterIDs::Filter::carbonated })
            window.processor.apvts.getParameter (id->getParamID())->setValue (bad);
        window.processor.apvts.getRawParameterValue (ParameterIDs::Flavor::type.getParamID())->store (bad);
        tickAll (*window.editor, 2);

        auto& panel = *child<ZuvoPanel> (*window.editor);
        auto& knob = *child<FizzKnob> (panel);
        EXPECT_EQ (child<juce::Label> (knob)->getText(), "50%") << bad;
        EXPECT_DOUBLE_EQ (child<juce::Slider> (knob)->getValue(), 50.0) << bad;
        EXPECT_EQ (knob.getLastFlavor(), 0) << bad;
        EXPECT_EQ (window.editor->getFlavor(), 0) << bad;
        // The box follows the parameter object, which rounds its own value: a flavour in any case.
        EXPECT_GT (child<juce::ComboBox> (*child<FlavorSelector> (panel))->getSelectedId(), 0) << bad;
        EXPECT_EQ (child<juce::Label> (*child<CarbonatedToggle> (panel))->getText(), "CARBONATED") << bad;

        // The glass, liquid included, is that of a fresh Cola window at the default fizz.
        Window reference (0);
        tickAll (*reference.editor, 3);
        const auto image = renderOwnPaint (*window.editor);
        const auto expected = renderOwnPaint (*reference.editor);

        // Bubbles start at random; a fast one may already peek in at the bottom edge.
        juce::RectangleList<int> glass (image.getBounds());
        for (auto* e : { window.editor.get(), reference.editor.get() })
            for (const auto& b : e->getBubbles())
                glass.subtract (e->bubbleArea (b));

        int different = 0;
        for (const auto& r : glass)
            different += countDifferent (image, expected, r);
        EXPECT_EQ (different, 0) << bad;
    }
}
