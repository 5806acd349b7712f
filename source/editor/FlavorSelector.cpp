#include "editor/FlavorSelector.h"

#include "JuceCompat.h"
#include "editor/ColorScheme.h"
#include "processor/ParameterIDs.h"

namespace
{
// Item identifiers are the flavour index + 1.
const char* const flavorNames[] { "COLA", "CHERRY", "GRAPE", "LEMON-LIME", "ORANGE CREAM" };
} // namespace

FlavorSelector::FlavorSelector (juce::AudioProcessorValueTreeState& state) : apvts (state)
{
    titleLabel.setText ("FLAVOR", juce::dontSendNotification);
    titleLabel.setFont (JuceCompat::makeFont (13.0f, true));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (titleLabel);

    flavorLabel.setText ("COLA", juce::dontSendNotification);
    flavorLabel.setFont (JuceCompat::makeFont (28.0f, true));
    flavorLabel.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (flavorLabel);

    for (int i = 0; i < static_cast<int> (std::size (flavorNames)); ++i)
        flavorBox.addItem (flavorNames[i], i + 1);
    addAndMakeVisible (flavorBox);

    if (apvts.getParameter (ParameterIDs::Flavor::type.getParamID()) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
            apvts, ParameterIDs::Flavor::type.getParamID(), flavorBox);

    flavorBox.onChange = [this] { updateFlavorLabel(); };

    // The attachment chose the first selection before the handler existed.
    updateFlavorLabel();
}

FlavorSelector::~FlavorSelector() = default;

void FlavorSelector::updateFlavorLabel()
{
    const auto id = flavorBox.getSelectedId();
    const auto known = id >= 1 && id <= static_cast<int> (std::size (flavorNames));
    flavorLabel.setText (flavorNames[known ? id - 1 : 0], juce::dontSendNotification);
}

// The captions follow flavour and theme; the labels paint after this, with the fresh colours.
void FlavorSelector::paint (juce::Graphics&)
{
    const auto accent = ZuvoColors::getAccent();
    titleLabel.setColour (juce::Label::textColourId, accent.withAlpha (static_cast<juce::uint8> (0x99)));
    flavorLabel.setColour (juce::Label::textColourId, accent);
}

void FlavorSelector::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto captionHeight = juce::jmin (h, 20);
    const auto rest = h - captionHeight;
    const auto gap = juce::jmin (rest, 4);

    titleLabel.setBounds (0, 0, w, captionHeight);
    flavorLabel.setBounds (0, captionHeight + gap, w, juce::jmin (rest - gap, 36));
    flavorBox.setBounds (flavorLabel.getBounds());
}
