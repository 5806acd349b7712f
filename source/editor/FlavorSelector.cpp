/*
 * Builds the flavour chooser: a caption, and a combo box whose items come from flavorNames, bound
 * to the "flavorType" parameter when the tree has it. The box is kept showing an item, falling
 * back to the first when nothing is chosen. Its own accessibility handler gives it the role of a
 * combo box, its current text as a read-only value, and an expanded or collapsed state that
 * follows the popup.
 */
#include "editor/FlavorSelector.h"

#include "JuceCompat.h"
#include "drawing/SparsePicture.h"
#include "drawing/ZuvoLookAndFeel.h"
#include "editor/ColorScheme.h"
#include "processor/ParameterIDs.h"

namespace
{
// Item identifiers are the flavour index + 1.
const char* const flavorNames[] { "COLA", "CHERRY", "GRAPE", "LEMON-LIME", "ORANGE CREAM" };

// Hands a screen reader the box's current text as its value; setValueAsString ignores what it is
// given, so the value cannot be changed through this interface.
class FlavorBoxValue : public juce::AccessibilityTextValueInterface
{
public:
    explicit FlavorBoxValue (juce::ComboBox& b) : box (b) {}

    bool isReadOnly() const override { return true; }
    juce::String getCurrentValueAsString() const override { return box.getText(); }
    void setValueAsString (const juce::String&) override {}

private:
    juce::ComboBox& box;
};

// Press and showMenu both open the popup; the state is always expandable, and expanded only while
// the popup is up.
class FlavorBoxAccessibility : public juce::AccessibilityHandler
{
public:
    explicit FlavorBoxAccessibility (juce::ComboBox& b)
        : juce::AccessibilityHandler (b, juce::AccessibilityRole::comboBox,
                                      juce::AccessibilityActions()
                                          .addAction (juce::AccessibilityActionType::press, [&b] { b.showPopup(); })
                                          .addAction (juce::AccessibilityActionType::showMenu, [&b] { b.showPopup(); }),
                                      { std::make_unique<FlavorBoxValue> (b) }),
          box (b)
    {
    }

    juce::AccessibleState getCurrentState() const override
    {
        const auto state = juce::AccessibilityHandler::getCurrentState().withExpandable();
        return box.isPopupActive() ? state.withExpanded() : state.withCollapsed();
    }

    juce::String getHelp() const override { return box.getTooltip(); }

private:
    juce::ComboBox& box;
};
} // namespace

std::unique_ptr<juce::AccessibilityHandler> FlavorSelector::FlavorBox::createAccessibilityHandler()
{
    return std::make_unique<FlavorBoxAccessibility> (*this);
}

FlavorSelector::FlavorSelector (juce::AudioProcessorValueTreeState& state) : apvts (state)
{
    titleLabel.setText ("FLAVOR", juce::dontSendNotification);
    titleLabel.setFont (JuceCompat::makeFont (13.0f, true));
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    // The combo box is announced as "Flavor" itself.
    titleLabel.setAccessible (false);
    SparsePicture::keep (titleLabel, true);
    addAndMakeVisible (titleLabel);

    // Ids run from 1, since 0 means no item is chosen: GRAPE, at index 2, gets id 3.
    for (int i = 0; i < static_cast<int> (std::size (flavorNames)); ++i)
        flavorBox.addItem (flavorNames[i], i + 1);
    flavorBox.setTitle ("Flavor");
    flavorBox.setDescription ("Chooses the flavour: the character of the saturation and of the stages after it.");
    flavorBox.setTooltip ("Flavor: Cola, Cherry, Grape, Lemon-Lime or Orange Cream");
    SparsePicture::keep (flavorBox, true);
    addAndMakeVisible (flavorBox);

    // Without the parameter there is no attachment: the box still shows a flavour, but a choice
    // reaches nothing.
    if (apvts.getParameter (ParameterIDs::Flavor::type.getParamID()) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
            apvts, ParameterIDs::Flavor::type.getParamID(), flavorBox);

    // The call after it covers the selection the attachment has just set, which may be none.
    flavorBox.onChange = [this] { showDefaultWhenNothingIsChosen(); };
    showDefaultWhenNothingIsChosen();
}

FlavorSelector::~FlavorSelector() = default;

// A value that is not a number selects no item: the box then shows the default flavour's name,
// as the sound does, without writing anything back.
void FlavorSelector::showDefaultWhenNothingIsChosen()
{
    // Id 1 is COLA; dontSendNotification keeps the attachment from writing this choice back to the
    // parameter.
    if (flavorBox.getSelectedId() == 0)
        flavorBox.setSelectedId (1, juce::dontSendNotification);
}

// The caption follows the window's flavour and the theme.
void FlavorSelector::paint (juce::Graphics&)
{
    // Nothing is drawn here: each paint only sets the caption's colour from the current flavour
    // and theme.
    titleLabel.setColour (juce::Label::textColourId, ZuvoColors::getLegibleAccent (ZuvoLookAndFeel::flavorOf (*this)));
}

void FlavorSelector::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // The caption takes up to 20 pixels, then a gap of up to 4 and a box of up to 36: at a height
    // of 60 that is 20, 4 and 36; at 15 the caption takes all of it and the box gets a height of
    // 0.
    const auto captionHeight = juce::jmin (h, 20);
    const auto rest = h - captionHeight;
    const auto gap = juce::jmin (rest, 4);

    titleLabel.setBounds (0, 0, w, captionHeight);
    flavorBox.setBounds (0, captionHeight + gap, w, juce::jmin (rest - gap, 36));
}
