// The window in a person's hands: focus they can see, keys that press, fine adjustment, undo.

#include "OnScreen.h"

#include "editor/FocusRing.h"
#include "processor/ParameterIDs.h"

namespace
{
using namespace EditorTestSupport;

class InHand : public OnScreen
{
protected:
    FocusRing& focusRing() { return *child<FocusRing> (*editor); }
    bool carbonated() { return parameterValue (processor.apvts, ParameterIDs::Filter::carbonated) > 0.5f; }
    int flavor() { return static_cast<int> (parameterValue (processor.apvts, ParameterIDs::Flavor::type)); }

    // The pointer as the window system reports it, moved to a point of the window (or well off
    // it); within a second, whether the window keeps a tooltip window should follow.
    void pointAt (juce::Point<float> at)
    {
        auto* peer = editor->getPeer();
        ASSERT_NE (peer, nullptr);
        time += 100;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {}, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time);
        const auto over = editor->getLocalBounds().toFloat().contains (at);
        for (int i = 0; i < 200 && editor->hasTooltipWindow() != over; ++i)
            live (5);
    }
    void pointer (bool overTheWindow) { pointAt (overTheWindow ? editor->getLocalBounds().getCentre().toFloat() : juce::Point<float> (-60.0f, -60.0f)); }
};

// Pixels in the focused picture that are the ring's colour where the unfocused one had something
// else, and pixels that changed anywhere a ring round this control should not reach.
struct RingPixels
{
    int core = 0, stray = 0;
    float weakestContrast = 21.0f;
};

RingPixels ringPixels (const juce::Image& focused, const juce::Image& unfocused, juce::Rectangle<int> controlArea,
                       juce::Rectangle<int> ringArea, juce::Colour ink)
{
    RingPixels p;
    for (int y = 0; y < focused.getHeight(); ++y)
        for (int x = 0; x < focused.getWidth(); ++x)
        {
            const auto now = focused.getPixelAt (x, y), before = unfocused.getPixelAt (x, y);
            // Inside its own bounds a control may show its focus its own way.
            if (now == before || controlArea.contains (x, y))
                continue;
            if (! ringArea.contains (x, y))
                ++p.stray;
            // Anti-aliased edge pixels are part ring, part glass; the ring's own colour is what is read.
            if (channelDistance (now, ink) <= 24)
            {
                ++p.core;
                p.weakestContrast = juce::jmin (p.weakestContrast, ZuvoColors::contrastRatio (now, before));
            }
        }
    return p;
}
} // namespace

TEST_F (InHand, SpaceAndReturnPressTheSwitchAndTheThemeButton)
{
    struct Case { const char* control; int key; };
    for (const auto& c : { Case { "switch", juce::KeyPress::spaceKey }, Case { "switch", juce::KeyPress::returnKey },
                           Case { "theme", juce::KeyPress::spaceKey }, Case { "theme", juce::KeyPress::returnKey } })
    {
        const bool isSwitch = juce::String (c.control) == "switch";
        auto& button = isSwitch ? static_cast<juce::Button&> (carbonatedSwitch()) : static_cast<juce::Button&> (themeButton());
        button.grabKeyboardFocus();
        ASSERT_TRUE (button.hasKeyboardFocus (false)) << c.control;

        const auto carbonatedBefore = carbonated();
        const auto themeBefore = ZuvoColors::Theme::currentTheme;
        press (c.key);
        pump();

        EXPECT_EQ (carbonated(), isSwitch ? ! carbonatedBefore : carbonatedBefore) << c.control << " key " << c.key;
        EXPECT_EQ (ZuvoColors::Theme::currentTheme == themeBefore, isSwitch) << c.control << " key " << c.key;
    }

    // Space with Ctrl is a shortcut, not a press.
    carbonatedSwitch().grabKeyboardFocus();
    const auto before = carbonated();
    press (juce::KeyPress::spaceKey, juce::ModifierKeys::ctrlModifier);
    pump();
    EXPECT_EQ (carbonated(), before);
}

// Tab from the knob round every control, in each theme: a ring in the theme's text colour appears
// round the focused control only, at 3:1 or more against what it covers, and goes with the focus.
TEST_F (InHand, TheFocusedControlHasARingThatStandsOut)
{
    for (auto theme : { ZuvoColors::Theme::dark, ZuvoColors::Theme::light })
    {
        ZuvoColors::Theme::currentTheme = theme;
        tickAll (*editor); // the window follows the theme
        juce::Component::unfocusAllComponents();
        const auto unfocused = render (*editor);

        dial().grabKeyboardFocus();
        std::vector<juce::Component*> controls { &dial(), &flavorBox(), &carbonatedSwitch(), &themeButton() };
        for (size_t i = 0; i < controls.size(); ++i)
        {
            if (i > 0)
                press (juce::KeyPress::tabKey);
            auto& control = *controls[i];
            ASSERT_TRUE (control.hasKeyboardFocus (false)) << control.getTitle();
            ASSERT_EQ (focusRing().getRingedControl(), &control);

            const auto ring = focusRing().ringAround (control);
            const auto ringArea = ring.getBounds().getSmallestIntegerContainer().expanded (2);
            // The dial's ring lies inside the dial's square, round the cap.
            const auto ownArea = &control == &dial() ? juce::Rectangle<int>() : editor->getLocalArea (&control, control.getLocalBounds());
            const auto p = ringPixels (render (*editor), unfocused, ownArea, ringArea, ZuvoColors::getInk());

            const auto where = control.getTitle() + (theme == ZuvoColors::Theme::dark ? " dark" : " light");
            // Two pixels' thickness round the whole outline, less the anti-aliased ones.
            EXPECT_GT (static_cast<float> (p.core), 0.8f * ring.getLength()) << where;
            EXPECT_GE (p.weakestContrast, 3.0f) << where;
            EXPECT_EQ (p.stray, 0) << where << ": drawn outside its ring";
        }

        juce::Component::unfocusAllComponents();
        EXPECT_EQ (focusRing().getRingedControl(), nullptr);
        EXPECT_EQ (countDifferent (render (*editor), unfocused, editor->getLocalBounds()), 0) << "a ring left behind";
    }
}

// 50 pixels of drag are 20 % of the range; with Shift a tenth of that. A drag that takes Shift on
// halfway goes on from where it was, without a jump.
TEST_F (InHand, ShiftDragAndShiftWheelMoveAtATenth)
{
    struct DragCase { float dx, dy; bool shift; float change; };
    for (const auto& c : { DragCase { 50.0f, 0.0f, false, 20.0f }, DragCase { 50.0f, 0.0f, true, 2.0f },
                           DragCase { 0.0f, 30.0f, false, -12.0f }, DragCase { 0.0f, 30.0f, true, -1.2f },
                           DragCase { -20.0f, -40.0f, true, 0.8f } })
    {
        setParameter (processor.apvts, ParameterIDs::Filter::fizzAmount, 50.0f);
        drag (centreOf (dial()), { c.dx, c.dy }, c.shift);
        // The parameter's step is 0.1 %: the dial lands on the nearest one.
        EXPECT_NEAR (fizz(), 50.0f + c.change, 0.051f) << c.dx << ", " << c.dy << (c.shift ? " with Shift" : "");
    }

    setParameter (processor.apvts, ParameterIDs::Filter::fizzAmount, 50.0f);
    const auto centre = centreOf (dial());
    auto* peer = editor->getPeer();
    const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);
    const auto shiftDown = shift.withFlags (juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys buttonDown (juce::ModifierKeys::leftButtonModifier);
    for (auto [at, mods] : { std::pair { centre, buttonDown }, { centre + juce::Point<float> (25.0f, 0.0f), buttonDown },
                             { centre + juce::Point<float> (75.0f, 0.0f), shiftDown }, { centre + juce::Point<float> (75.0f, 0.0f), shift } })
        juce::ModifierKeys::currentModifiers = mods,
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods, juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time += 20);
    juce::ModifierKeys::currentModifiers = {};
    EXPECT_NEAR (fizz(), 50.0f + 10.0f + 2.0f, 0.051f) << "25 px plain, then 50 px with Shift";
    time += 1000;

    float steps[2] {};
    for (bool withShift : { false, true })
    {
        setParameter (processor.apvts, ParameterIDs::Filter::fizzAmount, 50.0f);
        wheel (centre, withShift);
        steps[withShift ? 1 : 0] = fizz() - 50.0f;
    }
    EXPECT_GT (steps[0], 1.0f);
    EXPECT_NEAR (steps[1], steps[0] / 10.0f, 0.051f) << "plain notch " << steps[0];
}

// Four gestures of different kinds, then undo takes them back one by one and redo brings them
// again; the drag, though made of many moves, is one step.
TEST_F (InHand, UndoAndRedoTakeOneGestureAtATime)
{
    struct State { float fizz; bool carbonated; int flavor; };
    auto now = [this] { return State { fizz(), carbonated(), flavor() }; };
    auto expectState = [] (State actual, State expected, const char* after) {
        EXPECT_NEAR (actual.fizz, expected.fizz, 0.051f) << after;
        EXPECT_EQ (actual.carbonated, expected.carbonated) << after;
        EXPECT_EQ (actual.flavor, expected.flavor) << after;
    };

    std::vector<State> states { now() };
    drag (centreOf (dial()), { 50.0f, 0.0f }, false, 8);
    states.push_back (now());
    dial().grabKeyboardFocus();
    press (juce::KeyPress::upKey);
    states.push_back (now());
    carbonatedSwitch().grabKeyboardFocus();
    press (juce::KeyPress::spaceKey);
    pump();
    states.push_back (now());
    flavorBox().grabKeyboardFocus();
    press (juce::KeyPress::downKey);
    pump();
    states.push_back (now());

    ASSERT_NEAR (states[1].fizz, 70.0f, 0.051f);
    ASSERT_NEAR (states[2].fizz, 71.0f, 0.051f);
    ASSERT_FALSE (states[3].carbonated);
    ASSERT_EQ (states[4].flavor, 1);

    const juce::ModifierKeys ctrl (juce::ModifierKeys::commandModifier);
    const auto ctrlShift = ctrl.withFlags (juce::ModifierKeys::shiftModifier);
    for (int i = 3; i >= 0; --i)
    {
        press ('Z', ctrl);
        pump();
        expectState (now(), states[static_cast<size_t> (i)], "undo");
    }
    press ('Z', ctrl);
    pump();
    expectState (now(), states[0], "undo with nothing left");

    for (size_t i = 1; i < states.size(); ++i)
    {
        press (i % 2 == 1 ? 'Z' : 'Y', i % 2 == 1 ? ctrlShift : ctrl);
        pump();
        expectState (now(), states[i], i % 2 == 1 ? "Ctrl+Shift+Z" : "Ctrl+Y");
    }
}

// Hidden, minimised or covered by another window, the window takes no frames: nothing moves
// however long it waits. Hidden or minimised it also keeps no timer (its tooltip window is the one
// it has). Shown again it goes on from where it was, without racing through the time it rested.
TEST_F (InHand, RestsWhileUnseenAndGoesOnFromWhereItWas)
{
    std::unique_ptr<OtherProgramsWindow> cover;
    struct Way { const char* name; std::function<void (bool)> hide; bool dropsTimers; };
    const Way ways[] {
        { "made invisible", [this] (bool hidden) { editor->setVisible (! hidden); }, true },
        { "minimised", [this] (bool hidden) { ASSERT_TRUE (setMinimisedAsAWindowManagerDoes (editor->getWindowHandle(), hidden)); }, true },
        // The display tells the window it is covered; nothing but the missing refreshes tells the editor.
        { "covered", [&cover] (bool hidden) {
             cover = hidden ? OtherProgramsWindow::coveringTheScreen() : nullptr;
             ASSERT_TRUE (! hidden || cover->isShown());
         }, false },
    };

    auto& knob = panel().getFizzKnob();
    auto tooltipWindows = [this] {
        int n = 0;
        for (auto* c : editor->getChildren())
            n += dynamic_cast<juce::TooltipWindow*> (c) != nullptr ? 1 : 0;
        return n;
    };

    pointer (true);
    for (const auto& way : ways)
    {
        live (300);
        ASSERT_FALSE (editor->isResting()) << way.name;
        const auto moving = knob.getAnimationPhase();
        live (100);
        ASSERT_NE (knob.getAnimationPhase(), moving) << way.name << ": the window should be animating";
        EXPECT_EQ (tooltipWindows(), 1);

        way.hide (true);
        if (way.dropsTimers)
        {
            // It looks every few refreshes; a loaded machine may delay them.
            for (int i = 0; i < 400 && ! editor->isResting(); ++i)
                live (5);
            EXPECT_TRUE (editor->isResting()) << way.name;
            EXPECT_EQ (tooltipWindows(), 0) << way.name;
        }
        else
        {
            // The news of it comes as an event, which a loaded machine may be slow to deliver.
            for (int i = 0; i < 40; ++i)
            {
                const auto before = knob.getAnimationPhase();
                live (50);
                if (juce::exactlyEqual (knob.getAnimationPhase(), before))
                    break;
            }
        }
        const auto phase = knob.getAnimationPhase();
        const auto bubbles = editor->getBubbles();
        live (500);
        EXPECT_EQ (knob.getAnimationPhase(), phase) << way.name << ": moved while unseen";
        EXPECT_EQ (std::memcmp (bubbles.data(), editor->getBubbles().data(), bubbles.size() * sizeof (bubbles[0])), 0) << way.name;

        way.hide (false);
        for (int i = 0; i < 200 && editor->isResting(); ++i)
            live (5);
        EXPECT_FALSE (editor->isResting()) << way.name << ": did not wake";
        // A cover taken away gives the pointer back to the window as an event of its own.
        for (int i = 0; i < 200 && tooltipWindows() == 0; ++i)
            live (5);
        EXPECT_EQ (tooltipWindows(), 1);
        for (int i = 0; i < 200 && juce::exactlyEqual (knob.getAnimationPhase(), phase); ++i)
            live (5);
        // Woken, the first frames take the phase on from where it stopped: no catching up on the
        // time it rested (which the frame clock would do by four frames at once).
        const auto stepsOn = std::fmod (knob.getAnimationPhase() - phase + 1.0f, 1.0f) / 0.02f;
        EXPECT_LT (stepsOn, 3.5f) << way.name;
        live (100);
        EXPECT_NE (knob.getAnimationPhase(), phase) << way.name << ": did not go on";
    }
}

// In the Standalone the editor sits inside the app's window: minimising that window tells only the
// window, and stops the refreshes the editor would have looked from. It rests all the same, its
// tooltip window gone, and wakes when the window shows again.
TEST_F (InHand, RestsWhileTheWindowHoldingItIsMinimised)
{
    editor->removeFromDesktop();
    juce::Component holder;
    holder.setSize (editor->getWidth(), editor->getHeight());
    holder.addAndMakeVisible (*editor);
    holder.addToDesktop (0);
    holder.setVisible (true);

    auto tooltipWindows = [this] {
        int n = 0;
        for (auto* c : editor->getChildren())
            n += dynamic_cast<juce::TooltipWindow*> (c) != nullptr ? 1 : 0;
        return n;
    };

    pointer (true);
    live (300);
    ASSERT_FALSE (editor->isResting());
    ASSERT_EQ (tooltipWindows(), 1);

    for (const bool minimised : { true, false })
    {
        ASSERT_TRUE (setMinimisedAsAWindowManagerDoes (holder.getWindowHandle(), minimised));
        // The news comes as events, which a loaded machine may be slow to deliver.
        for (int i = 0; i < 400 && editor->isResting() != minimised; ++i)
            live (5);
        EXPECT_EQ (editor->isResting(), minimised) << (minimised ? "minimised" : "shown again");
        EXPECT_EQ (tooltipWindows(), minimised ? 0 : 1) << (minimised ? "minimised" : "shown again");
    }

    holder.removeFromDesktop();
    holder.removeChildComponent (editor.get());
    editor->addToDesktop (0);
}

// A host puts the editor's window inside one of its own and hides that one (a closed tab, a
// rack folded away): nothing tells the editor's window, which stays mapped and not minimised.
// It rests all the same, and wakes when the host shows its window again.
TEST_F (InHand, RestsWhileTheHostHidesTheWindowItSitsIn)
{
    OtherProgramsWindow host (static_cast<unsigned> (editor->getWidth()), static_cast<unsigned> (editor->getHeight()));
    ASSERT_TRUE (host.isShown());
    editor->removeFromDesktop();
    editor->addToDesktop (0, host.getHandle());

    live (300);
    ASSERT_FALSE (editor->isResting());
    ASSERT_TRUE (editor->isShowing());

    for (const bool hidden : { true, false })
    {
        host.setShown (! hidden);
        // The editor looks every few refreshes, and wakes on the paint the host's showing brings;
        // a loaded machine may be slow with either.
        for (int i = 0; i < 400 && editor->isResting() != hidden; ++i)
            live (5);
        EXPECT_EQ (editor->isResting(), hidden) << (hidden ? "hidden by the host" : "shown again");
        EXPECT_TRUE (editor->isShowing()) << "the editor's own window should know nothing of it";
    }

    editor->removeFromDesktop();
    editor->addToDesktop (0);
}

// Tooltips wait for the pointer: while it is elsewhere on the screen the window keeps no tooltip
// window, whose timer and the framework's watch on the pointer would wake it ten times a second
// for nothing. Over any part of it, they are back.
TEST_F (InHand, KeepsTooltipsOnlyWhileThePointerIsOverIt)
{
    for (const bool over : { false, true, false, true })
    {
        pointer (over);
        EXPECT_EQ (editor->hasTooltipWindow(), over) << (over ? "over the window" : "elsewhere");
    }

    // Over a control, and from one control to another: they stay.
    pointAt (centreOf (themeButton()));
    EXPECT_TRUE (editor->hasTooltipWindow()) << "over the theme button";
    pointAt (centreOf (dial()));
    live (200);
    EXPECT_TRUE (editor->hasTooltipWindow()) << "from the theme button to the dial";
}

// Under the editor, the framework's own window: minimised or covered, its display refreshes (which
// drive every animation and paint what waits to be painted) stop; shown again, they go on. So they
// do inside a host's window that another window covers.
TEST_F (InHand, ABareWindowTakesNoRefreshesWhileUnseen)
{
    struct Counted : juce::Component
    {
        int refreshes = 0;
        juce::VBlankAttachment vBlank { this, [this] { ++refreshes; } };
    };

    std::unique_ptr<OtherProgramsWindow> cover;
    OtherProgramsWindow host (640, 640);
    ASSERT_TRUE (host.isShown());
    struct Way { const char* name; bool inHost; std::function<void (juce::Component&, bool)> hide; };
    const Way ways[] {
        { "minimised", false,
          [] (juce::Component& c, bool hidden) { ASSERT_TRUE (setMinimisedAsAWindowManagerDoes (c.getWindowHandle(), hidden)); } },
        { "covered", false, [&cover] (juce::Component&, bool hidden) { cover = hidden ? OtherProgramsWindow::coveringTheScreen() : nullptr; } },
        { "in a covered host", true, [&cover] (juce::Component&, bool hidden) { cover = hidden ? OtherProgramsWindow::coveringTheScreen() : nullptr; } },
    };
    for (const auto& way : ways)
    {
        Counted bare;
        bare.setBounds (0, 0, 300, 200);
        bare.addToDesktop (0, way.inHost ? host.getHandle() : nullptr);
        bare.setVisible (true);

        auto before = bare.refreshes;
        live (200);
        ASSERT_GT (bare.refreshes, before) << way.name << ": the window should take refreshes";

        way.hide (bare, true);
        for (int i = 0; i < 40; ++i)
        {
            before = bare.refreshes;
            live (50);
            if (bare.refreshes == before)
                break;
        }
        before = bare.refreshes;
        live (500);
        EXPECT_EQ (bare.refreshes, before) << way.name;

        // Unseen, a window looks for the news that it is seen again four times a second.
        way.hide (bare, false);
        before = bare.refreshes;
        for (int i = 0; i < 60 && bare.refreshes == before; ++i)
            live (50);
        EXPECT_GT (bare.refreshes, before) << way.name << ": did not come back";
        bare.removeFromDesktop();
    }
}
