#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A button that Space presses as well as Return, as a person expects of a switch or a button that
// has the keyboard focus. Shortcuts with Ctrl or Alt pass on to the window.
template <typename ButtonType>
class PressedBySpaceOrReturn : public ButtonType
{
public:
    using ButtonType::ButtonType;

    bool keyPressed (const juce::KeyPress& key) override
    {
        const auto mods = key.getModifiers();
        if (this->isEnabled() && ! mods.isCommandDown() && ! mods.isCtrlDown() && ! mods.isAltDown()
            && (key.isKeyCode (juce::KeyPress::spaceKey) || key.isKeyCode (juce::KeyPress::returnKey)))
        {
            this->triggerClick();
            return true;
        }
        return ButtonType::keyPressed (key);
    }
};
