#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

// The large "fizzAmount" dial with its percentage read-out, the animated "FIZZ" title above it
// (styled by the flavour) and the pulsing rings and rays around it. It has no timer of its own:
// the window ticks it with its other moving parts, so that one wake-up paints one frame.
class FizzKnob : public juce::Component
{
public:
    explicit FizzKnob (juce::AudioProcessorValueTreeState&);
    ~FizzKnob() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // The title, rings and rays: what moves, in that order. A window that draws them into its
    // own picture of the glass tells the knob not to draw them again.
    void paintMovingParts (juce::Graphics&);
    void setPaintsMovingParts (bool shouldPaint) noexcept { paintsMovingParts = shouldPaint; }

    // The same in three steps, for a picture at a pixel scale with the knob's top left at origin
    // (in the picture's unscaled units). The rings go straight into its pixels, inside clip.
    void paintMovingTitle (juce::Graphics&);
    void drawRings (juce::Image::BitmapData&, juce::Point<float> origin, float scale, juce::Rectangle<int> clip) const;
    void paintGlowAndRays (juce::Graphics&) const;

    // One frame of the animation: the phase moves on and the title follows the flavour.
    void tick();

    // A flat drink holds its pose: the title and the rays keep the phase they had, and only the
    // rings go on pulsing. Letting go brings them back to the rings' phase at once.
    void setPoseHeld (bool shouldHold) noexcept;
    bool isPoseHeld() const noexcept { return poseHeld; }

    float getAnimationPhase() const noexcept { return animationPhase; }
    float getPosePhase() const noexcept { return posePhase; }
    float getIntensity() const noexcept { return static_cast<float> (slider.getValue() / 100.0); }
    bool isGlowShown() const noexcept { return isDragging || glowLeaving; }

    // The rings' centre in the knob and their three radii now.
    juce::Point<float> getRingCentre() const;
    std::array<float, 3> getRingRadii() const;

    // How far a ring's pixels reach either side of its radius, anti-aliasing included.
    static float ringReach() noexcept;
    bool isBeingDragged() const noexcept { return isDragging; }
    int getLastFlavor() const noexcept { return lastFlavor; }
    juce::Rectangle<int> getTitleArea() const noexcept { return titleArea; }

    // A square in the middle of the dial that no ring, ray or title reaches: what a frame need
    // not repaint. Empty while the dial is dragged, when its glow covers it, and for the frame
    // after, which takes the glow away.
    juce::Rectangle<int> getStillArea() const;

    // Radius of ring k (0 to 2) around a dial of half size h at an animation phase.
    static float ringRadius (float h, float phase, int k);

    // The dial: keyboard steps of 1 %, 10 % with Page Up / Page Down, the ends with Home / End.
    // With Shift held a drag or the wheel moves it at a tenth of the rate. Its tooltip leads with
    // the amount, as the read-out shows it.
    class Dial : public juce::Slider
    {
    public:
        bool keyPressed (const juce::KeyPress&) override;
        juce::String getTooltip() override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

        static constexpr float fineRate = 0.1f;

    private:
        // The framework measures a drag from where it began; the dial hands it a pointer that has
        // moved at the fine rate while Shift was held.
        juce::Point<float> lastPosition, slowedPosition;
    };

    // The amount as every part of the window shows it: to the nearest whole percent, "3%".
    static juce::String percentText (double value);

private:
    void handleValueChange();
    juce::Colour getAccent() const;

    juce::AudioProcessorValueTreeState& apvts;
    Dial slider;
    juce::Label valueLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> sliderAttachment;
    float animationPhase = 0.0f, posePhase = 0.0f;
    bool poseHeld = false;
    bool isDragging = false;
    bool glowShown = false, glowLeaving = false;
    bool paintsMovingParts = true;
    float lastValue = 0.0f;
    int lastFlavor = 0;
    juce::Rectangle<int> titleArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FizzKnob)
};
