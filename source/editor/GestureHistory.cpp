#include "editor/GestureHistory.h"

GestureHistory::GestureHistory (juce::AudioProcessorValueTreeState& state, juce::UndoManager& undo)
    : apvts (state), undoManager (undo)
{
    for (auto* parameter : apvts.processor.getParameters())
        parameter->addListener (this);
}

GestureHistory::~GestureHistory()
{
    listenOn (nullptr);
    for (auto* parameter : apvts.processor.getParameters())
        parameter->removeListener (this);
}

void GestureHistory::listenOn (juce::Component* topLevel)
{
    if (listenedOn.getComponent() == topLevel)
        return;
    if (auto* old = listenedOn.getComponent())
        old->removeKeyListener (this);
    listenedOn = topLevel;
    if (topLevel != nullptr)
        topLevel->addKeyListener (this);
}

void GestureHistory::recordPendingChanges()
{
    // Copying the state writes every parameter's pending value into the tree first.
    juce::ignoreUnused (apvts.copyState());
}

// Gestures come from this window's controls, on the message thread; a gesture from anywhere else
// (a host's thread) is left to the step it falls in. A gesture's last values are written when it
// ends, into its own step: written at the next gesture's start, after the framework's attachment
// has begun a step for that one, they would make a step of their own.
void GestureHistory::parameterGestureChanged (int, bool gestureIsStarting)
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    if (gestureIsStarting)
        undoManager.beginNewTransaction();
    else
        recordPendingChanges();
}

bool GestureHistory::handleKey (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (! mods.isCommandDown() || mods.isAltDown())
        return false;

    const auto code = key.getKeyCode();
    const auto isZ = code == 'z' || code == 'Z', isY = code == 'y' || code == 'Y';
    if (! isZ && ! isY)
        return false;

    recordPendingChanges();
    if (isZ && ! mods.isShiftDown())
        undoManager.undo();
    else
        undoManager.redo();
    return true;
}

bool GestureHistory::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    return handleKey (key);
}
