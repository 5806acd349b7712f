/*
 * Builds the carbonated switch: a caption label above a toggle button that is bound to the
 * "carbonated" parameter when that parameter exists. updateLabel() keeps the caption's text and
 * colour in step with the toggle. Clicks reach updateLabel() through onClick, and the window calls
 * it on theme or flavour changes. Without the parameter there is no attachment, and the toggle
 * only reflects its own clicks.
 */
#include "editor/CarbonatedToggle.h"

#include "JuceCompat.h"
#include "drawing/SparsePicture.h"
#include "drawing/ZuvoLookAndFeel.h"
#include "editor/ColorScheme.h"
#include "editor/ParameterReading.h"
#include "processor/ParameterIDs.h"

CarbonatedToggle::CarbonatedToggle (juce::AudioProcessorValueTreeState& state) : apvts (state)
{
    label.setText ("CARBONATED", juce::dontSendNotification);
    label.setFont (JuceCompat::makeFont (13.0f, true));
    label.setJustificationType (juce::Justification::centred);
    label.setColour (juce::Label::textColourId, ZuvoColors::getLegibleAccent (ZuvoLookAndFeel::flavorOf (*this)));
    // The switch itself is announced as "Carbonated", on or off.
    label.setAccessible (false);
    SparsePicture::keep (label, true);
    addAndMakeVisible (label);

    // The toggle shows no text of its own, because the label above is its caption.
    toggle.setButtonText ({});
    toggle.setTitle ("Carbonated");
    toggle.setDescription ("On: the flavour as it is. Off: flat, with the flavour's extra stage.");
    toggle.setTooltip ("Carbonated: on for the fizzy flavour, off for its flat variant");
    SparsePicture::keep (toggle, true);
    addAndMakeVisible (toggle);

    // Checking for the parameter first leaves `attachment` null, rather than attaching to an ID
    // that is absent.
    if (apvts.getParameter (ParameterIDs::Filter::carbonated.getParamID()) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            apvts, ParameterIDs::Filter::carbonated.getParamID(), toggle);

    toggle.onClick = [this] { updateLabel(); };
    // This makes the first caption match the state the attachment has just given the toggle.
    updateLabel();
}

void CarbonatedToggle::updateLabel()
{
    // A value that is not a number reads as off to the framework; the window shows the default.
    if (auto* raw = apvts.getRawParameterValue (ParameterIDs::Filter::carbonated.getParamID()))
        if (! std::isfinite (raw->load()))
            toggle.setToggleState (ParameterReading::read (apvts, ParameterIDs::Filter::carbonated, 1.0f) >= 0.5f,
                                   juce::dontSendNotification);

    if (toggle.getToggleState())
    {
        label.setText ("CARBONATED", juce::dontSendNotification);
        label.setColour (juce::Label::textColourId, ZuvoColors::getLegibleAccent (ZuvoLookAndFeel::flavorOf (*this)));
    }
    else
    {
        label.setText ("FLAT", juce::dontSendNotification);
        label.setColour (juce::Label::textColourId, ZuvoColors::getMutedInk());
    }
}

// The label and toggle draw everything, so this component paints nothing itself.
void CarbonatedToggle::paint (juce::Graphics&) {}

void CarbonatedToggle::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // For example, h = 80 gives a caption of 22, a gap of 6 and a toggle of 52. At h = 20 the
    // caption takes all 20 and the toggle gets a height of 0.
    const auto captionHeight = juce::jmin (h, 22);
    const auto rest = h - captionHeight;
    const auto gap = juce::jmin (rest, 6);

    label.setBounds (0, 0, w, captionHeight);
    // The toggle is 48 wide and centred horizontally. For example, w = 200 puts it at x = 76.
    toggle.setBounds ((w - 48) / 2, captionHeight + gap, 48, rest - gap);
}
