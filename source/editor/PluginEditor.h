#pragma once

#include "drawing/ZuvoLookAndFeel.h"
#include "editor/ZuvoPanel.h"

class ZuvoFilterAudioProcessor;

// The plug-in's window, drawn as a glass of fizzy drink: flavour-coloured background and border,
// a liquid level that follows the fizz amount, rising bubbles while carbonated, grain and gloss,
// the names on top and the control panel below.
class ZuvoFilterAudioProcessorEditor : public juce::AudioProcessorEditor,
                                       public juce::Timer
{
public:
    explicit ZuvoFilterAudioProcessorEditor (ZuvoFilterAudioProcessor&);
    ~ZuvoFilterAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    // Positions are fractions of the window's size, so bubbles scale with it.
    struct Bubble
    {
        float x, y, size, speed, delay, age;
    };

    const std::vector<Bubble>& getBubbles() const noexcept { return bubbles; }

    static constexpr int numBubbles = 20;
    static constexpr float tickSeconds = 0.016f;

    // Bubbles rise at half their speed with no fizz and twice with full fizz.
    static float bubbleSpeedScale (float fizzPercent);

    // Opacity of a bubble's core: stronger as it rises and as the level grows.
    static float bubbleAlpha (float y, float level);

    // The liquid's rectangle for a window size and a level from 0 to 1.
    static juce::Rectangle<float> liquidArea (float width, float height, float level);

private:
    float readParameter (const juce::ParameterID&, float whenMissing) const;
    bool isCarbonated() const;
    void spawnBubbles();
    void moveBubbles();
    void toggleTheme();
    void updateThemeButtonText();

    void paintBubbles (juce::Graphics&, float level) const;
    void paintGrain (juce::Graphics&) const;
    void paintGloss (juce::Graphics&);
    static juce::Image renderGloss (juce::Rectangle<float> bounds, float scale);

    ZuvoFilterAudioProcessor& audioProcessor;
    ZuvoLookAndFeel lookAndFeel;
    ZuvoPanel panel;
    juce::Label titleLabel;
    juce::Label makerLabel;
    juce::Font titleFont;
    juce::Font makerFont;
    juce::TextButton themeButton;
    std::vector<Bubble> bubbles;

    juce::Image glossImage;
    juce::Point<int> glossSize;
    float glossScale = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZuvoFilterAudioProcessorEditor)
};
