#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Draws the editor's standard controls: the bottle-cap dial, the vertical switch, the combo box
// and borderless labels. Each window owns one and tells it the window's flavour; the theme and
// every colour are read from the palette at each paint.
class ZuvoLookAndFeel : public juce::LookAndFeel_V4
{
public:
    ZuvoLookAndFeel();
    ~ZuvoLookAndFeel() override;

    // The flavour of the window this look-and-feel draws.
    void setFlavor (int flavorIndex) noexcept { flavor = flavorIndex; }
    int getFlavor() const noexcept { return flavor; }

    // The flavour a component is drawn in: its look-and-feel's, or Cola under any other.
    static int flavorOf (juce::Component&);

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    // Where the dial's layers go for a slider area. The cap keeps a margin of a fifth of the half
    // size, at most 25 pixels, but never less than a sixth of it, so that the teeth (1.17 r from
    // the centre) end inside the area at every size; r is 0 for an area under 20 pixels.
    struct DialGeometry
    {
        juce::Rectangle<float> area, body, groove, centreDisc, pointer;
        juce::Point<float> centre;
        float radius = 0.0f, angle = 0.0f;
        float toothInnerRadius = 0.0f, toothOuterRadius = 0.0f, arcRadius = 0.0f;
    };

    static DialGeometry dialGeometry (juce::Rectangle<int> bounds, float sliderPos, float startAngle,
                                      float endAngle);

    struct SwitchGeometry
    {
        juce::Rectangle<float> frame, well, strip, stripGlow, thumb;
    };

    static SwitchGeometry switchGeometry (float width, float height, bool isOn);

    // The combo box's down-pointing arrow: left, right and bottom corners.
    static juce::Path comboArrow (int width, int height);

private:
    static void drawCrimpTeeth (juce::Graphics&, const DialGeometry&, juce::Colour accent, juce::Colour shade);
    static void drawCapBody (juce::Graphics&, const DialGeometry&, juce::Colour accent);
    static void drawPointer (juce::Graphics&, const DialGeometry&);

    int flavor = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZuvoLookAndFeel)
};
