#include "editor/CarbonatedToggle.h"

#include "JuceCompat.h"
#include "editor/ColorScheme.h"
#include "processor/ParameterIDs.h"

CarbonatedToggle::CarbonatedToggle (juce::AudioProcessorValueTreeState& state) : apvts (state)
{
    label.setText ("CARBONATED", juce::dontSendNotification);
    label.setFont (JuceCompat::makeFont (13.0f, true));
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, ZuvoColors::getAccent());
    addAndMakeVisible (label);

    toggle.setButtonText ({});
    addAndMakeVisible (toggle);

    if (apvts.getParameter (ParameterIDs::Filter::carbonated.getParamID()) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            apvts, ParameterIDs::Filter::carbonated.getParamID(), toggle);

    toggle.onClick = [this] { updateLabel(); };
    updateLabel();

    // Theme and flavour changes click nothing; the caption catches up with them here.
    startTimer (66);
}

CarbonatedToggle::~CarbonatedToggle()
{
    stopTimer();
}

void CarbonatedToggle::updateLabel()
{
    if (toggle.getToggleState())
    {
        label.setText ("CARBONATED", juce::dontSendNotification);
        label.setColour (juce::Label::textColourId, ZuvoColors::getAccent());
    }
    else
    {
        label.setText ("FLAT", juce::dontSendNotification);
        label.setColour (juce::Label::textColourId, juce::Colour (ZuvoColors::isLightTheme() ? 0xFF666666 : 0xFFAAAAAA));
    }
}

void CarbonatedToggle::paint (juce::Graphics&) {}

void CarbonatedToggle::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto captionHeight = juce::jmin (h, 22);
    const auto rest = h - captionHeight;
    const auto gap = juce::jmin (rest, 6);

    label.setBounds (0, 0, w, captionHeight);
    toggle.setBounds ((w - 48) / 2, captionHeight + gap, 48, rest - gap);
}

void CarbonatedToggle::timerCallback()
{
    updateLabel();
}
