#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Undo and redo in the window, through the processor's undo manager: Ctrl+Z undoes the last
// gesture, Ctrl+Shift+Z and Ctrl+Y redo it. Each gesture on a parameter (a drag, a key step, a
// click, a choice) starts a step of its own, so one undo takes back one gesture whole.
//
// The keys reach it from whichever control has the focus, and from the window around the editor
// when nothing in it has: it listens on the top-level component it is shown in.
class GestureHistory : private juce::AudioProcessorParameter::Listener,
                       private juce::KeyListener
{
public:
    GestureHistory (juce::AudioProcessorValueTreeState&, juce::UndoManager&);
    ~GestureHistory() override;

    // Where the editor now sits; call again whenever its parents change.
    void listenOn (juce::Component* topLevel);

    // Ctrl+Z, Ctrl+Shift+Z or Ctrl+Y: the step is taken and true returned; anything else false.
    bool handleKey (const juce::KeyPress&);

private:
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool gestureIsStarting) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;

    // The tree takes parameter values on a timer of its own: what is still pending is written now.
    void recordPendingChanges();

    juce::AudioProcessorValueTreeState& apvts;
    juce::UndoManager& undoManager;
    juce::Component::SafePointer<juce::Component> listenedOn;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GestureHistory)
};
