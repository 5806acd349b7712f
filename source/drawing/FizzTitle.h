#pragma once

#include <juce_graphics/juce_graphics.h>

// The word "FIZZ" above the dial, in one style for each flavour.
class FizzTitle
{
public:
    // What the styles draw from, fixed for one frame. Highlights blend the accent towards the
    // highlight colour.
    struct Frame
    {
        juce::Rectangle<float> area;
        float phase = 0.0f, intensity = 0.0f;
        juce::Colour accent;
        juce::Font font;
        juce::Colour highlight = juce::Colours::white;
    };

    // The word in the style of a flavour index; an unknown index draws it plain grey.
    static void paint (juce::Graphics&, int flavor, const Frame&);

private:
    static void paintColaTitle (juce::Graphics&, const Frame&);
    static void paintCherryTitle (juce::Graphics&, const Frame&);
    static void paintGrapeTitle (juce::Graphics&, const Frame&);
    static void paintLemonLimeTitle (juce::Graphics&, const Frame&);
    static void paintOrangeCreamTitle (juce::Graphics&, const Frame&);
};
