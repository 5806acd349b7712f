#include "EditorTestSupport.h"

#include "drawing/FizzKnob.h"
#include "drawing/ZuvoLookAndFeel.h"
#include "editor/PluginEditor.h"
#include "processor/ParameterIDs.h"

#include <algorithm>

namespace
{
using namespace EditorTestSupport;
using Editor = ZuvoFilterAudioProcessorEditor;

// WCAG's minimum for body text.
constexpr float minimumContrast = 4.5f;

juce::Rectangle<int> boundsInEditor (juce::Component& c, Editor& editor)
{
    return editor.getLocalArea (&c, c.getLocalBounds());
}

float luminanceDistance (juce::Colour a, juce::Colour b)
{
    return std::abs (ZuvoColors::contrastRatio (a, juce::Colours::black) - ZuvoColors::contrastRatio (b, juce::Colours::black));
}

// The text's colour against the least favourable pixel behind it, both read from renders of the
// window with and without the text. Glyph pixels are those the text changed; the text's colour is
// the median of the nearly fully covered ones; the background is every pixel under the glyphs.
float worstContrast (const juce::Image& with, const juce::Image& without, juce::Rectangle<int> area)
{
    float strongest = 0.0f;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            strongest = juce::jmax (strongest, luminanceDistance (with.getPixelAt (x, y), without.getPixelAt (x, y)));

    if (strongest <= 0.0f)
        return 0.0f; // no text drawn at all

    std::vector<juce::Colour> core, behind;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto d = luminanceDistance (with.getPixelAt (x, y), without.getPixelAt (x, y));
            if (d >= 0.9f * strongest)
                core.push_back (with.getPixelAt (x, y));
            if (d > 0.05f * strongest)
                behind.push_back (without.getPixelAt (x, y));
        }

    auto byLuminance = [] (juce::Colour a, juce::Colour b) {
        return ZuvoColors::contrastRatio (a, juce::Colours::black) < ZuvoColors::contrastRatio (b, juce::Colours::black);
    };
    std::sort (core.begin(), core.end(), byLuminance);
    const auto text = core[core.size() / 2];

    auto worst = 21.0f;
    for (auto c : behind)
        worst = juce::jmin (worst, ZuvoColors::contrastRatio (text, c));
    return worst;
}

class Legibility : public ThemeStateTest
{
protected:
    struct Window
    {
        ZuvoFilterAudioProcessor processor;
        std::unique_ptr<Editor> editor { dynamic_cast<Editor*> (processor.createEditor()) };

        ZuvoPanel& panel() { return *child<ZuvoPanel> (*editor); }
        FizzKnob& knob() { return *child<FizzKnob> (panel()); }
        FlavorSelector& selector() { return *child<FlavorSelector> (panel()); }
        juce::ComboBox& box() { return *child<juce::ComboBox> (selector()); }
        CarbonatedToggle& carbonated() { return *child<CarbonatedToggle> (panel()); }
    };

    // Each piece of text with the component to hide for the render without it.
    static std::vector<std::pair<const char*, juce::Component*>> texts (Window& w)
    {
        return { { "title", child<juce::Label> (*w.editor, 0) },
                 { "maker", child<juce::Label> (*w.editor, 1) },
                 { "read-out", child<juce::Label> (w.knob()) },
                 { "flavour caption", child<juce::Label> (w.selector()) },
                 { "combo text", child<juce::Label> (w.box()) },
                 { "carbonated caption", child<juce::Label> (w.carbonated()) },
                 // The word is the knob's own drawing: without the knob, what is behind it remains.
                 { "FIZZ", &w.knob() } };
    }

    static void expectLegible (Window& w, const juce::String& where)
    {
        const auto full = render (*w.editor);

        for (auto [name, component] : texts (w))
        {
            ASSERT_NE (component, nullptr) << name;
            auto area = boundsInEditor (*component, *w.editor);
            if (component == &w.knob())
                area = w.editor->getLocalArea (component, w.knob().getTitleArea());

            component->setVisible (false);
            const auto without = render (*w.editor);
            component->setVisible (true);

            EXPECT_GE (worstContrast (full, without, area), minimumContrast) << name << " in " << where;
        }

        // The arrow against the box it is drawn on: its middle and a point of the box left of it.
        auto& box = w.box();
        const auto arrow = ZuvoLookAndFeel::comboArrow (box.getWidth(), box.getHeight()).getBounds();
        const auto inBox = boundsInEditor (box, *w.editor).getPosition();
        const auto tip = full.getPixelAt (inBox.x + juce::roundToInt (arrow.getCentreX()),
                                          inBox.y + juce::roundToInt (arrow.getY() + arrow.getHeight() / 3.0f));
        const auto face = full.getPixelAt (inBox.x + juce::roundToInt (arrow.getX()) - 6, inBox.y + box.getHeight() / 2);
        EXPECT_GE (ZuvoColors::contrastRatio (tip, face), minimumContrast) << "combo arrow in " << where;
    }
};
} // namespace

// Every flavour in both themes, at the default size and in the tall narrow window, where the gloss
// reaches furthest over the names. Bubbles have not risen yet: they pass by and are left out.
TEST_F (Legibility, EveryTextStandsOutFromTheGlassInEveryFlavorAndTheme)
{
    const char* const themes[] { "light", "dark" };

    for (int flavor = 0; flavor < ZuvoColors::numFlavors; ++flavor)
        for (auto theme : { ZuvoColors::Theme::light, ZuvoColors::Theme::dark })
            for (auto [w, h] : { std::pair { 420, 560 }, { 350, 800 } })
            {
                setTheme (flavor, theme);
                Window window;
                setParameter (window.processor.apvts, ParameterIDs::Flavor::type, static_cast<float> (flavor));
                window.editor->setSize (w, h);
                tickAll (*window.editor);

                const auto where = juce::String (flavor) + " " + themes[theme] + " " + juce::String (w) + "x" + juce::String (h);
                expectLegible (window, where);

                // The switched-off caption has its own colour.
                setParameter (window.processor.apvts, ParameterIDs::Filter::carbonated, 0.0f);
                tickAll (*window.editor);
                expectLegible (window, where + " flat");
            }
}
