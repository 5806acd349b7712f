#include "editor/ZuvoPanel.h"

#include "drawing/ZuvoLookAndFeel.h"
#include "editor/ColorScheme.h"

namespace
{
constexpr int stripHeight = 90;
constexpr int bottomRowHeight = 110;
constexpr int toggleWidth = 120;
constexpr int minimumSelectorWidth = 145;
} // namespace

ZuvoPanel::ZuvoPanel (juce::AudioProcessorValueTreeState& state)
    : apvts (state), fizzKnob (apvts), flavorSelector (apvts), carbonatedToggle (apvts)
{
    addAndMakeVisible (fizzKnob);
    addAndMakeVisible (flavorSelector);
    addAndMakeVisible (carbonatedToggle);

    fizzKnob.setExplicitFocusOrder (1);
    flavorSelector.setExplicitFocusOrder (2);
    carbonatedToggle.setExplicitFocusOrder (3);
}

juce::Rectangle<int> ZuvoPanel::getStripArea() const
{
    return getLocalBounds().removeFromBottom (juce::jmin (getHeight(), stripHeight));
}

void ZuvoPanel::paint (juce::Graphics& g)
{
    const auto strip = getStripArea();

    const auto stripColour = ZuvoColors::isLightTheme() ? juce::Colours::white : ZuvoColors::darkSurface;
    g.setColour (stripColour.withAlpha (static_cast<juce::uint8> (0x80)));
    g.fillRect (strip);

    if (strip.getWidth() > 0)
    {
        g.setColour (ZuvoColors::getAccent (ZuvoLookAndFeel::flavorOf (*this)).withAlpha (static_cast<juce::uint8> (0x33)));
        g.fillRect (strip.withHeight (1));
    }
}

void ZuvoPanel::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto rowArea = juce::jmin (h, bottomRowHeight);
    const auto top = h - rowArea;

    fizzKnob.setBounds (0, 0, w, top - juce::jmin (top, 10));

    const auto rowWidth = juce::jmax (w - 40, 0);
    const auto rowHeight = juce::jmax (rowArea - 30, 0);
    const auto half = rowWidth / 2;

    // The row sits inside the strip: a caption across the strip's edge would meet its accent line.
    const auto strip = getStripArea();
    const auto rowTop = strip.getY() + juce::jmax (0, strip.getHeight() - rowHeight) / 2;

    // The selector takes the left half, widened in a narrow window until "ORANGE CREAM" fits, but
    // never into the switch's box; the switch is centred in what is left on the right.
    const auto selectorWidth = juce::jmax (0, juce::jmin (juce::jmax (half - 10, minimumSelectorWidth),
                                                          rowWidth - toggleWidth - 5));
    const auto rightStart = 25 + selectorWidth + 5;
    const auto rightWidth = 20 + rowWidth - rightStart;

    flavorSelector.setBounds (25, rowTop, selectorWidth, rowHeight);
    carbonatedToggle.setBounds (rightStart + (rightWidth - toggleWidth) / 2, rowTop + (rowHeight - 80) / 2,
                                toggleWidth, 80);
}
