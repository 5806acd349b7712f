#include "editor/ZuvoPanel.h"

#include "drawing/ZuvoLookAndFeel.h"
#include "editor/ColorScheme.h"

namespace
{
constexpr int stripHeight = 90;
constexpr int bottomRowHeight = 110;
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

void ZuvoPanel::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto strip = juce::jmin (h, stripHeight);

    const auto stripColour = ZuvoColors::isLightTheme() ? juce::Colours::white : ZuvoColors::darkSurface;
    g.setColour (stripColour.withAlpha (static_cast<juce::uint8> (0x80)));
    g.fillRect (0, h - strip, w, strip);

    if (w > 0)
    {
        g.setColour (ZuvoColors::getAccent (ZuvoLookAndFeel::flavorOf (*this)).withAlpha (static_cast<juce::uint8> (0x33)));
        g.fillRect (0, h - strip, w, 1);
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
    const auto right = rowWidth - half;

    flavorSelector.setBounds (25, top + 15, juce::jmax (half - 10, 0), rowHeight);
    carbonatedToggle.setBounds (20 + half + (right - 120) / 2, top + 15 + (rowHeight - 80) / 2, 120, 80);
}
