/*
 * Builds the fizz control out of a Slider subclass, Dial, which handles keys, Shift-slowed drags
 * and wheel moves itself. Next to it sit a percentage label and animated decorations: a title,
 * three pulsing rings, a glow while dragging and a wheel of rays. handleValueChange keeps the
 * label in step with the value and restarts the animation when the value jumps. tick advances
 * animationPhase; posePhase follows it unless setPoseHeld freezes it, and the title and rays use
 * posePhase. paint draws the moving parts only when paintsMovingParts is set. drawRings takes an
 * origin and a clip, and getStillArea reports the part of the dial that the rings leave untouched.
 */
#include "drawing/FizzKnob.h"

#include "JuceCompat.h"
#include "drawing/FizzTitle.h"
#include "drawing/PixelShapes.h"
#include "drawing/SparsePicture.h"
#include "drawing/ZuvoLookAndFeel.h"
#include "editor/ColorScheme.h"
#include "editor/ParameterReading.h"
#include "processor/ParameterIDs.h"

namespace
{
constexpr auto twoPi = juce::MathConstants<float>::twoPi;
constexpr float defaultFizz = 50.0f;
constexpr int titleHeight = 40;
constexpr int readoutHeight = 40;
// Rays run from 55 to 65 pixels beyond the dial's edge.
constexpr float rayInner = 55.0f, rayOuter = 65.0f;
// A ring is a band of this half width around its radius, plus a pixel of anti-aliasing.
constexpr float ringHalfWidth = 1.5f;
// 1.5 + 1 = 2.5 pixels. ringReach exposes this value and getStillArea keeps that distance clear.
constexpr float ringBandReach = ringHalfWidth + 1.0f;
} // namespace

bool FizzKnob::Dial::keyPressed (const juce::KeyPress& key)
{
    // Returning false with any modifier held lets modified keys pass on to other handlers.
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    const auto code = key.getKeyCode();
    // Steps are in the slider's own units: one per arrow key and ten per page key. The clamp below
    // stops a step at either end of the range.
    double target = getValue();
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        target += 1.0;
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        target -= 1.0;
    else if (code == juce::KeyPress::pageUpKey)
        target += 10.0;
    else if (code == juce::KeyPress::pageDownKey)
        target -= 10.0;
    else if (code == juce::KeyPress::homeKey)
        target = getMinimum();
    else if (code == juce::KeyPress::endKey)
        target = getMaximum();
    else
        return false;

    // One gesture per key, as a drag would be, so the host records it as one change.
    const ScopedDragNotification gesture (*this);
    // The synchronous notification makes the change happen inside the gesture's scope, before the
    // gesture ends.
    setValue (juce::jlimit (getMinimum(), getMaximum(), target), juce::sendNotificationSync);
    return true;
}

void FizzKnob::Dial::mouseDown (const juce::MouseEvent& e)
{
    // Both points start at the press, so the slowed drag starts from where the mouse went down.
    lastPosition = slowedPosition = e.position;
    juce::Slider::mouseDown (e);
}

void FizzKnob::Dial::mouseDrag (const juce::MouseEvent& e)
{
    // With Shift held, each movement adds only fineRate of its distance, so the Slider sees a
    // point that moves less than the pointer. Releasing Shift mid-drag carries on from that point
    // without a jump.
    slowedPosition += (e.position - lastPosition) * (e.mods.isShiftDown() ? fineRate : 1.0f);
    lastPosition = e.position;
    juce::Slider::mouseDrag (e.withNewPosition (slowedPosition));
}

void FizzKnob::Dial::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    auto turned = wheel;
    if (e.mods.isShiftDown())
    {
        turned.deltaX *= fineRate;
        turned.deltaY *= fineRate;
    }
    juce::Slider::mouseWheelMove (e, turned);
}

juce::String FizzKnob::Dial::getTooltip()
{
    // The tooltip starts with the current value, for example "Fizz 50%: drag, or use…".
    return "Fizz " + percentText (getValue()) + ": " + juce::Slider::getTooltip();
}

// Halves go up, as a person reads them: 2.5 shows as 3%.
juce::String FizzKnob::percentText (double value)
{
    // floor (value + 0.5) rounds halves up: 49.5 gives "50%" and -2.5 gives "-2%".
    return juce::String (static_cast<juce::int64> (std::floor (value + 0.5))) + "%";
}

FizzKnob::FizzKnob (juce::AudioProcessorValueTreeState& state) : apvts (state)
{
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The rotation runs from pi to 3 pi, one full turn; stopAtEnd keeps a drag from wrapping past
    // either end.
    slider.setRotaryParameters (juce::MathConstants<float>::pi, 3.0f * juce::MathConstants<float>::pi, true);
    slider.setWantsKeyboardFocus (true);
    slider.setTitle ("Fizz");
    slider.setDescription ("How much fizz the flavour adds to the sound, in percent.");
    slider.setTooltip ("drag, or use the arrow keys (Page Up/Down for 10 %); hold Shift for fine steps");
    // The cap does not change between frames: blitted, not redrawn, while the rings move past it.
    SparsePicture::keep (slider, true);
    addAndMakeVisible (slider);

    // The attachment is made only when the parameter exists; otherwise the slider keeps its own
    // value.
    if (apvts.getParameter (ParameterIDs::Filter::fizzAmount.getParamID()) != nullptr)
        sliderAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            apvts, ParameterIDs::Filter::fizzAmount.getParamID(), slider);

    // What a screen reader says for the value is what the read-out shows, e.g. "50%".
    slider.textFromValueFunction = [] (double v) { return percentText (v); };

    valueLabel.setFont (JuceCompat::makeFont (32.0f, true));
    valueLabel.setJustificationType (juce::Justification::centred);
    valueLabel.setColour (juce::Label::textColourId, ZuvoColors::getInk());
    // The dial already announces its value.
    valueLabel.setAccessible (false);
    SparsePicture::keep (valueLabel, true);
    addAndMakeVisible (valueLabel);

    slider.onDragStart = [this] { isDragging = true; };
    slider.onDragEnd = [this] {
        isDragging = false;
        repaint(); // the drag glow goes
    };
    slider.onValueChange = [this] { handleValueChange(); };
    // This first call fills the label and lastValue from the starting value.
    handleValueChange();
}

FizzKnob::~FizzKnob() = default;

void FizzKnob::handleValueChange()
{
    // A non-finite value is replaced by the parameter's stored value, or 50 if it cannot be read.
    // dontSendNotification keeps the replacement from calling this method again.
    if (! std::isfinite (slider.getValue()))
        slider.setValue (ParameterReading::read (apvts, ParameterIDs::Filter::fizzAmount, defaultFizz),
                         juce::dontSendNotification);

    const auto value = slider.getValue();
    valueLabel.setText (percentText (value), juce::dontSendNotification);

    const auto v = static_cast<float> (value);
    // A change of more than half a point restarts the animation at phase 0, and also restarts the
    // pose unless it is held.
    if (std::abs (v - lastValue) > 0.5f)
    {
        animationPhase = 0.0f;
        if (! poseHeld)
            posePhase = animationPhase;
    }

    lastValue = v;
}

void FizzKnob::tick()
{
    // At 0.02 per tick, one full cycle takes 50 ticks.
    animationPhase += 0.02f;
    if (animationPhase > 1.0f)
        animationPhase -= 1.0f;
    if (! poseHeld)
        posePhase = animationPhase;

    // Without the flavour parameter, lastFlavor keeps its previous value.
    if (apvts.getParameter (ParameterIDs::Flavor::type.getParamID()) != nullptr)
        lastFlavor = ParameterReading::flavor (apvts);

    // Unchanged colours do not repaint the label.
    valueLabel.setColour (juce::Label::textColourId, ZuvoColors::getInk());

    // glowLeaving is true for exactly one tick after a drag ends. That keeps getStillArea empty
    // for the frame in which the glow is erased.
    glowLeaving = glowShown && ! isDragging;
    glowShown = isDragging;

    // The drag glow pulses over the dial, which the window's frame leaves alone.
    if (isDragging)
        repaint();
}

void FizzKnob::setPoseHeld (bool shouldHold) noexcept
{
    // Releasing the hold snaps the pose back to the live phase.
    poseHeld = shouldHold;
    if (! poseHeld)
        posePhase = animationPhase;
}

juce::Point<float> FizzKnob::getRingCentre() const
{
    return slider.getBounds().toFloat().getCentre();
}

std::array<float, 3> FizzKnob::getRingRadii() const
{
    const auto half = static_cast<float> (slider.getWidth()) / 2.0f;
    return { ringRadius (half, animationPhase, 0), ringRadius (half, animationPhase, 1), ringRadius (half, animationPhase, 2) };
}

float FizzKnob::ringReach() noexcept
{
    return ringBandReach;
}

float FizzKnob::ringRadius (float h, float phase, int k)
{
    // Each ring swings between the dial's edge and 40, 65 or 90 pixels beyond it, and each is 0.3
    // of a cycle behind the one before. At phase 0, ring 0 has p = 0.5 and sits 20 pixels out.
    const float reach[] { 40.0f, 65.0f, 90.0f };
    const auto p = 0.5f + 0.5f * std::sin (twoPi * (phase + 0.3f * static_cast<float> (k)));
    return h + reach[k] * p;
}

// The rings' inner edge, anti-aliasing included, stays outside a circle a few pixels inside the
// dial's bounds: the square inscribed in that circle is left as it was.
juce::Rectangle<int> FizzKnob::getStillArea() const
{
    // While the glow is drawn, or has just been drawn, over the dial, nothing is left unchanged.
    if (isDragging || glowLeaving)
        return {};

    const auto bounds = slider.getBounds();
    const auto clear = static_cast<float> (bounds.getWidth()) / 2.0f - ringBandReach;
    // For a dial 200 pixels wide, clear is 100 - 2.5 = 97.5, and 97.5 / √2 = 68.9 floors to 68;
    // minus one gives 67, so the still area is a 134-pixel square.
    const auto half = static_cast<int> (std::floor (clear / juce::MathConstants<float>::sqrt2)) - 1;
    if (half <= 0)
        return {};

    return juce::Rectangle<int> (2 * half, 2 * half).withCentre (bounds.getCentre());
}

// The title, dial and read-out keep together, centred in the knob's height; the dial takes the
// smaller of the width and the height left for it.
void FizzKnob::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // Heights are given out in order, title then read-out then dial, so a short knob loses the
    // dial first. With h = 100 the dial gets 20 pixels; with h = 60 it gets none.
    const auto title = juce::jmin (titleHeight, h);
    const auto readout = juce::jmin (readoutHeight, h - title);
    const auto size = juce::jmax (0, juce::jmin (w, h - title - readout));
    const auto top = (h - title - size - readout) / 2;

    titleArea = { 0, top, w, title };
    slider.setBounds ((w - size) / 2, top + title, size, size);
    valueLabel.setBounds (0, top + title + size, w, readout);
}

void FizzKnob::paint (juce::Graphics& g)
{
    if (paintsMovingParts)
        paintMovingParts (g);
}

void FizzKnob::paintMovingParts (juce::Graphics& g)
{
    paintMovingTitle (g);

    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (scale <= 0.0f)
        return;
    // The image is sized in physical pixels, at least 1 by 1, so the rings are drawn at full
    // resolution and then scaled down by 1 / scale.
    juce::Image rings (juce::Image::ARGB, juce::jmax (1, juce::roundToInt (static_cast<float> (getWidth()) * scale)),
                       juce::jmax (1, juce::roundToInt (static_cast<float> (getHeight()) * scale)), true,
                       juce::SoftwareImageType());
    {
        // BitmapData is scoped so that it is released before the image is drawn.
        juce::Image::BitmapData pixels (rings, juce::Image::BitmapData::readWrite);
        // The image shares the knob's coordinates, so the origin is zero and the clip is the whole
        // image.
        drawRings (pixels, {}, scale, rings.getBounds());
    }
    g.drawImageTransformed (rings, juce::AffineTransform::scale (1.0f / scale));

    paintGlowAndRays (g);
}

void FizzKnob::paintMovingTitle (juce::Graphics& g)
{
    if (titleArea.isEmpty())
        return;

    // The slider's percentage is passed as a fraction, so 50 becomes 0.5.
    const FizzTitle::Frame frame { titleArea.toFloat(), posePhase, static_cast<float> (slider.getValue() / 100.0),
                             ZuvoColors::getLegibleAccent (ZuvoLookAndFeel::flavorOf (*this)),
                             JuceCompat::makeFont (26.0f, true), ZuvoColors::getHighlight() };
    FizzTitle::paint (g, lastFlavor, frame);
}


juce::Colour FizzKnob::getAccent() const
{
    // const_cast is needed because flavorOf takes a non-const reference.
    return ZuvoColors::getAccent (ZuvoLookAndFeel::flavorOf (const_cast<FizzKnob&> (*this)));
}

// Faint when large, stronger when small; brighter while dragged.
void FizzKnob::drawRings (juce::Image::BitmapData& pixels, juce::Point<float> origin, float scale,
                          juce::Rectangle<int> clip) const
{
    const auto accent = getAccent();
    const auto bounds = slider.getBounds().toFloat();
    const auto centre = (origin + bounds.getCentre()) * scale;
    const auto half = bounds.getWidth() / 2.0f;
    // Rings are drawn at full strength while dragging and at 0.4 of it otherwise.
    const auto dragAlpha = isDragging ? 1.0f : 0.4f;

    for (int k = 0; k < 3; ++k)
    {
        // The alpha (1 - p) × 0.3 is highest, 0.3, at a ring's smallest radius (p = 0) and falls
        // to zero at its largest.
        const auto p = 0.5f + 0.5f * std::sin (twoPi * (animationPhase + 0.3f * static_cast<float> (k)));
        // The radius and half width are scaled into the bitmap's pixels, as the centre was.
        PixelShapes::fillRing (pixels, clip, centre, ringRadius (half, animationPhase, k) * scale, ringHalfWidth * scale,
                               accent.withAlpha ((1.0f - p) * 0.3f * dragAlpha));
    }
}

void FizzKnob::paintGlowAndRays (juce::Graphics& g) const
{
    const auto accent = getAccent();
    const auto bounds = slider.getBounds().toFloat();
    const auto centre = bounds.getCentre();
    const auto half = bounds.getWidth() / 2.0f;

    if (isDragging)
    {
        // v runs from 0.4 to 1.0 twice per cycle, so the glow pulses between 1.16 and 1.4 times
        // the dial's radius.
        const auto v = 0.7f + 0.3f * std::sin (2.0f * twoPi * animationPhase);
        const auto radius = half * (1.0f + 0.4f * v);
        g.setColour (accent.withAlpha (0.2f * v));
        g.fillEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
    }

    // Half a turn per cycle, so the wrap of the phase moves the wheel by whole ray spacings.
    juce::Path rays;
    for (int k = 0; k < 12; ++k)
    {
        const auto a = twoPi * (posePhase / 2.0f + static_cast<float> (k) / 12.0f);
        const juce::Point<float> direction { std::cos (a), std::sin (a) };
        rays.addLineSegment ({ centre + direction * (half + rayInner), centre + direction * (half + rayOuter) }, 2.0f);
    }
    g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x26)));
    g.fillPath (rays);
}
