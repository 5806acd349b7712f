#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

// The fizz amount's glide to each new target, on a grid of steps of `stepSamples`. The value at
// every grid point is worked out from the glide's start, not added up step by step, so it lands
// on its target exactly and never passes it. A new target is taken at the next grid point, so
// where a host's blocks begin changes nothing. Audio thread only, except prepare().
class FizzGlide
{
public:
    // The glide takes `seconds`, rounded to whole steps (at least one).
    void prepare (double sampleRate, int stepSamples, double seconds) noexcept
    {
        steps = juce::jmax (1, juce::roundToInt (seconds * sampleRate / stepSamples));
        setCurrent (target);
    }

    // At once, with nothing to glide.
    void setCurrent (float value) noexcept
    {
        from = target = pending = stepStart = stepEnd = value;
        position = steps;
        moving = false;
    }

    // Where to glide next, from the next grid point.
    void setTarget (float value) noexcept { pending = value; }

    bool hasPendingTarget() const noexcept { return ! equal (pending, target); }
    float getTarget() const noexcept { return pending; }

    // At a grid point: takes a pending target, and moves on by one step.
    void beginStep() noexcept
    {
        if (hasPendingTarget())
        {
            from = stepEnd;
            target = pending;
            position = 0;
        }
        stepStart = valueAt (position);
        position = juce::jmin (position + 1, steps);
        stepEnd = valueAt (position);
        moving = ! equal (stepStart, stepEnd);
    }

    // The value at this step's first sample and at the next step's; whether they differ.
    float getStepStart() const noexcept { return stepStart; }
    float getStepEnd() const noexcept { return stepEnd; }
    bool isMoving() const noexcept { return moving; }

    // Nothing to do at the next grid point: the step's value holds until a new target comes.
    bool isResting() const noexcept { return ! moving && position == steps && ! hasPendingTarget(); }

private:
    static bool equal (float a, float b) noexcept { return ! (a < b || b < a); }

    float valueAt (int step) const noexcept
    {
        if (step >= steps)
            return target;
        const auto value = from + (target - from) * (static_cast<float> (step) / static_cast<float> (steps));
        return juce::jlimit (juce::jmin (from, target), juce::jmax (from, target), value);
    }

    int steps = 1, position = 1;
    float from = 0.5f, target = 0.5f, pending = 0.5f, stepStart = 0.5f, stepEnd = 0.5f;
    bool moving = false;
};
