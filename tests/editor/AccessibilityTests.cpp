// Screen readers and the keyboard. The framework builds accessibility handlers only for components
// on screen, so these tests put the window on a (virtual) display.

#include "OnScreen.h"

#include "drawing/FizzKnob.h"
#include "editor/PluginEditor.h"
#include "processor/ParameterIDs.h"

namespace
{
using namespace EditorTestSupport;

using Accessibility = OnScreen;

// Walks the tree depth first, parents before children. Components without a handler add nothing,
// but their children are still visited.
void collectHandlers (juce::Component& c, std::vector<juce::AccessibilityHandler*>& handlers)
{
    if (auto* h = c.getAccessibilityHandler())
        handlers.push_back (h);
    for (auto* child : c.getChildren())
        collectHandlers (*child, handlers);
}
} // namespace

TEST_F (Accessibility, EveryControlIsNamedDescribedAndHasATooltip)
{
    // An empty value marks a control that has no value to read, here the theme button.
    struct Case { juce::Component* control; juce::AccessibilityRole role; juce::String title, value; };
    const Case cases[] {
        { &dial(), juce::AccessibilityRole::slider, "Fizz", "50%" },
        { &flavorBox(), juce::AccessibilityRole::comboBox, "Flavor", "COLA" },
        { &carbonatedSwitch(), juce::AccessibilityRole::toggleButton, "Carbonated", "On" },
        { &themeButton(), juce::AccessibilityRole::button, "Switch to light theme", "" },
    };

    for (const auto& c : cases)
    {
        auto* handler = c.control->getAccessibilityHandler();
        // ASSERT stops this test if a control has no handler, since every later check would
        // dereference it.
        ASSERT_NE (handler, nullptr) << c.title;
        EXPECT_EQ (handler->getRole(), c.role) << c.title;
        EXPECT_EQ (handler->getTitle(), c.title);
        EXPECT_TRUE (handler->getDescription().isNotEmpty()) << c.title;
        EXPECT_TRUE (handler->getHelp().isNotEmpty()) << c.title << ": no tooltip";
        // The value interface is required only when a value is expected.
        if (c.value.isNotEmpty())
        {
            ASSERT_NE (handler->getValueInterface(), nullptr) << c.title;
            EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), c.value) << c.title;
        }
    }

    // The theme button says what a press does, and says it anew after one.
    themeButton().onClick();
    // One click flips the title to the opposite action, and the visible button text is checked
    // along with it.
    EXPECT_EQ (themeButton().getAccessibilityHandler()->getTitle(), "Switch to dark theme");
    EXPECT_EQ (themeButton().getButtonText(), "L");
}

TEST_F (Accessibility, NoTextIsAnnouncedTwice)
{
    std::vector<juce::AccessibilityHandler*> handlers;
    collectHandlers (*editor, handlers);

    // Counts how many handlers announce the flavour name and how many announce the fizz amount.
    int flavorNames = 0, fizzValues = 0;
    for (auto* h : handlers)
    {
        // The title and the value are joined per handler, so a text announced by two different
        // handlers counts twice.
        const auto text = h->getTitle() + " " + (h->getValueInterface() != nullptr ? h->getValueInterface()->getCurrentValueAsString() : "");
        flavorNames += text.contains ("COLA") ? 1 : 0;
        // Matches the dial's "50%". Any other handler whose title or value contains "50" would
        // also count and fail the test.
        fizzValues += text.contains ("50") ? 1 : 0;
        EXPECT_FALSE (h->getRole() == juce::AccessibilityRole::staticText && h->getTitle() == "COLA")
            << "the flavour's name as a label of its own";
    }
    EXPECT_EQ (flavorNames, 1) << "only the combo box tells the flavour";
    EXPECT_EQ (fizzValues, 1) << "only the dial tells the amount";
}

TEST_F (Accessibility, TabGoesKnobFlavorCarbonatedTheme)
{
    // The traverser lists every focusable component in tab order. These four, in this order, must
    // be the whole list.
    const auto order = juce::KeyboardFocusTraverser().getAllComponents (editor.get());
    const std::vector<juce::Component*> expected { &dial(), &flavorBox(), &carbonatedSwitch(), &themeButton() };
    EXPECT_EQ (order, expected);

    // Focus must start on the dial so that each tab press below moves exactly one step.
    dial().grabKeyboardFocus();
    ASSERT_TRUE (dial().hasKeyboardFocus (false));
    for (auto* next : { static_cast<juce::Component*> (&flavorBox()), static_cast<juce::Component*> (&carbonatedSwitch()),
                        static_cast<juce::Component*> (&themeButton()) })
    {
        press (juce::KeyPress::tabKey);
        EXPECT_TRUE (next->hasKeyboardFocus (false)) << next->getTitle();
    }
}

TEST_F (Accessibility, KnobMovesWithTheKeyboard)
{
    dial().grabKeyboardFocus();
    ASSERT_TRUE (dial().hasKeyboardFocus (false));

    // Traced from 50: the arrows move by 1 (51, 52, 51, 50), the page keys by 10 (60, 50), and End
    // goes to 100. Up at 100 stays at 100, Home goes to 0, and Page Down at 0 stays at 0, so both
    // limits clamp.
    struct Step { int key; float fizz; };
    const Step steps[] {
        { juce::KeyPress::upKey, 51.0f },     { juce::KeyPress::rightKey, 52.0f }, { juce::KeyPress::downKey, 51.0f },
        { juce::KeyPress::leftKey, 50.0f },   { juce::KeyPress::pageUpKey, 60.0f }, { juce::KeyPress::pageDownKey, 50.0f },
        { juce::KeyPress::endKey, 100.0f },   { juce::KeyPress::upKey, 100.0f },   { juce::KeyPress::homeKey, 0.0f },
        { juce::KeyPress::pageDownKey, 0.0f },
    };

    for (const auto& s : steps)
    {
        press (s.key);
        // The parameter's own step is 0.1 %: a float of it.
        EXPECT_NEAR (parameterValue (processor.apvts, ParameterIDs::Filter::fizzAmount), s.fizz, 1.0e-4f) << s.key;
    }
    // After Home and a clamped Page Down, the spoken value is the read-out's "0%".
    EXPECT_EQ (dial().getAccessibilityHandler()->getValueInterface()->getCurrentValueAsString(), "0%");

    // A value between whole percents is heard as the read-out shows it.
    setParameter (processor.apvts, ParameterIDs::Filter::fizzAmount, 2.9f);
    // 2.9 is spoken as "3%", so the read-out rounds to the nearest whole percent rather than
    // truncating.
    EXPECT_EQ (dial().getAccessibilityHandler()->getValueInterface()->getCurrentValueAsString(), "3%");
}
