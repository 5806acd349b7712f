/*
 * Draws the rotary dial, the toggle switch, the combo box and labels in the accent colour of the
 * flavour this look-and-feel holds. Each control has a static geometry step, dialGeometry or
 * switchGeometry, that turns bounds and state into rectangles, radii and an angle, and a drawing
 * step that only paints them. The dial is painted in layers, with the teeth first and the
 * highlight arc last, each layer covering the one before. flavorOf reads the flavour back from any
 * component, and the constructor sets the framework colours the other controls pick up.
 */
#include "drawing/ZuvoLookAndFeel.h"

#include "editor/ColorScheme.h"

#include <cmath>
#include <utility>

namespace
{
// The teeth alternate between accent and shade by index, so with an odd count teeth 20 and 0 sit
// side by side, both in the accent.
constexpr int numTeeth = 21;

const juce::Colour grooveColour { 0x4C000000 };
const juce::Colour discRimColour { 0x26000000 };
const juce::Colour pointerOutlineColour { 0x66000000 };
const juce::Colour pointerFillColour { 0xF2FFFFFF };
const juce::Colour highlightArcColour { 0x4CFFFFFF };
const juce::Colour lightFrameOutline { 0xFF2D1B4E };
const juce::Colour lightWell { 0xFF1A0A2E };
const juce::Colour thumbTop { 0xFF333333 };
const juce::Colour thumbBottom { 0xFF111111 };
const juce::Colour thumbOutline { 0xFF444444 };
const juce::Colour thumbHighlight1 { 0x1AFFFFFF };
const juce::Colour thumbHighlight2 { 0x0DFFFFFF };

// The angle is in radians from the +x axis; because y grows downward, positive angles turn
// clockwise on screen.
juce::Point<float> polar (juce::Point<float> centre, float radius, float angle)
{
    return { centre.x + radius * std::cos (angle), centre.y + radius * std::sin (angle) };
}
} // namespace

ZuvoLookAndFeel::ZuvoLookAndFeel()
{
    setColour (juce::ResizableWindow::backgroundColourId, ZuvoColors::background);
    setColour (juce::Label::textColourId, ZuvoColors::textPrimary);
    setColour (juce::ComboBox::backgroundColourId, ZuvoColors::background);
    setColour (juce::ComboBox::textColourId, ZuvoColors::textPrimary);
    setColour (juce::ComboBox::outlineColourId, ZuvoColors::border);
    // The framework's white arrow vanishes on the cream box.
    setColour (juce::ComboBox::arrowColourId, ZuvoColors::textPrimary);
}

int ZuvoLookAndFeel::flavorOf (juce::Component& c)
{
    // A component with any other look-and-feel reads as flavour 0.
    if (auto* lnf = dynamic_cast<ZuvoLookAndFeel*> (&c.getLookAndFeel()))
        return lnf->getFlavor();
    return 0;
}

ZuvoLookAndFeel::~ZuvoLookAndFeel() = default;

ZuvoLookAndFeel::DialGeometry ZuvoLookAndFeel::dialGeometry (juce::Rectangle<int> bounds, float sliderPos,
                                                             float startAngle, float endAngle)
{
    DialGeometry d;
    const auto half = static_cast<float> (juce::jmin (bounds.getWidth(), bounds.getHeight())) / 2.0f;
    // The margin is a sixth of the half size, or up to 25 pixels but at most a fifth if that is
    // more. For 200 x 200 bounds, half is 100 and the margin is max (16.7, min (25, 20)) = 20,
    // leaving a 160-pixel area of radius 80. The teeth reach 1.17 r, and 0.17 r stays below the
    // margin of at least half / 6, so the teeth stay inside the bounds.
    d.area = bounds.toFloat().reduced (juce::jmax (half / 6.0f, juce::jmin (25.0f, half / 5.0f)));
    // Below 20 pixels a cap would be a smudge: nothing is drawn.
    d.radius = half < 10.0f ? 0.0f : juce::jmin (d.area.getWidth(), d.area.getHeight()) / 2.0f;
    d.centre = d.area.getCentre();
    // Position 0 gives the start angle and 1 the end angle, linearly in between.
    d.angle = startAngle + sliderPos * (endAngle - startAngle);

    const auto width = d.area.getWidth();
    const auto r = d.radius;
    // The teeth sit just outside the cap: for r = 80 they run from 81.6 to 93.6.
    d.toothInnerRadius = 1.02f * r;
    d.toothOuterRadius = 1.02f * r + 0.15f * r;
    // For a 160-pixel area the body is 140.8 across, the groove 120 and the centre disc 96.
    d.body = d.area.reduced (0.06f * width);
    d.groove = d.area.reduced (0.125f * width);
    d.centreDisc = d.area.reduced (0.2f * width);
    // The pointer stands upright above the centre, from 0.65 r to 0.4 r, and drawPointer turns it
    // to the value's angle.
    d.pointer = { d.centre.x - 0.06f * r, d.centre.y - 0.65f * r, 0.12f * r, 0.25f * r };
    // The highlight's 2-pixel stroke and its anti-aliasing end two pixels inside the cap's rim,
    // so no half-covered pixel of it lies over the glass.
    d.arcRadius = juce::jmax (0.0f, 0.5f * d.body.getWidth() - 3.0f);
    return d;
}

void ZuvoLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                        float sliderPosProportional, float rotaryStartAngle,
                                        float rotaryEndAngle, juce::Slider&)
{
    // A value that is not a number shows the cap at rest rather than spinning to nowhere.
    const auto position = std::isfinite (sliderPosProportional) ? sliderPosProportional : 0.5f;
    const auto d = dialGeometry ({ x, y, width, height }, position, rotaryStartAngle, rotaryEndAngle);

    // Too small for a cap: the teeth's angles would be 0 / 0.
    if (d.radius <= 0.0f)
        return;

    const auto accent = ZuvoColors::getAccent (flavor);
    // The odd-numbered teeth take the accent darkened.
    drawCrimpTeeth (g, d, accent, accent.darker (0.15f));
    drawCapBody (g, d, accent);

    g.setColour (grooveColour);
    g.drawEllipse (d.groove, 2.0f);

    g.setColour (accent.brighter (0.1f));
    g.fillEllipse (d.centreDisc);
    g.setColour (discRimColour);
    g.drawEllipse (d.centreDisc.reduced (1.0f), 1.5f);

    drawPointer (g, d);

    juce::Path arc;
    // addCentredArc measures angles clockwise from twelve o'clock, so -2.5 to -0.5 runs over the
    // cap's left side to near the top. These angles are fixed, so the glint does not turn with the
    // value.
    arc.addCentredArc (d.centre.x, d.centre.y, d.arcRadius, d.arcRadius, 0.0f, -2.5f, -0.5f, true);
    g.setColour (highlightArcColour);
    g.strokePath (arc, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void ZuvoLookAndFeel::drawCrimpTeeth (juce::Graphics& g, const DialGeometry& d, juce::Colour accent,
                                      juce::Colour shade)
{
    const auto r = d.radius;
    // The half-widths are 0.12 rad at the inner radius and 0.08 at the outer, so each tooth
    // narrows outward. The step of 2π / 21 ≈ 0.299 rad leaves about 0.06 rad between teeth at
    // their inner edge.
    const auto innerHalfAngle = 0.12f * r / r;
    const auto outerHalfAngle = 0.12f * r / (1.5f * r);

    for (int i = 0; i < numTeeth; ++i)
    {
        // Adding d.angle turns the whole ring of teeth with the value.
        const auto a = d.angle + juce::MathConstants<float>::twoPi * static_cast<float> (i) / numTeeth;

        juce::Path tooth;
        tooth.startNewSubPath (polar (d.centre, d.toothInnerRadius, a - innerHalfAngle));
        tooth.lineTo (polar (d.centre, d.toothInnerRadius, a + innerHalfAngle));
        tooth.lineTo (polar (d.centre, d.toothOuterRadius, a + outerHalfAngle));
        tooth.lineTo (polar (d.centre, d.toothOuterRadius, a - outerHalfAngle));
        tooth.closeSubPath();

        g.setColour (i % 2 == 0 ? accent : shade);
        g.fillPath (tooth);
    }
}

// Opaque in the middle, fading towards the rim: one radial gradient, so the fade is as smooth at
// two pixels per point as at one. The stops follow the curve a stack of translucent discs once
// gave (opaque to nine tenths of the radius, 30 % at the rim), without its steps.
void ZuvoLookAndFeel::drawCapBody (juce::Graphics& g, const DialGeometry& d, juce::Colour accent)
{
    const auto rim = 0.5f * d.body.getWidth();
    if (rim <= 0.0f)
        return;

    // A radial gradient: the second point sets the radius, proportion 0 is the centre and 1 the
    // rim, and the stops keep the fill opaque out to 0.86.
    juce::ColourGradient fade (accent, d.centre.x, d.centre.y, accent.withAlpha (0.3f), d.centre.x + rim, d.centre.y, true);
    for (const auto& [at, alpha] : { std::pair { 0.86f, 1.0f }, { 0.91f, 0.95f }, { 0.93f, 0.88f }, { 0.95f, 0.75f }, { 0.97f, 0.56f } })
        fade.addColour (at, accent.withAlpha (alpha));

    g.setGradientFill (fade);
    g.fillEllipse (d.body);
}

void ZuvoLookAndFeel::drawPointer (juce::Graphics& g, const DialGeometry& d)
{
    juce::Path pointer;
    pointer.addRoundedRectangle (d.pointer, 3.0f);
    // The fill and the outline share one rotation about the centre.
    const auto rotation = juce::AffineTransform::rotation (d.angle, d.centre.x, d.centre.y);

    g.setColour (pointerFillColour);
    g.fillPath (pointer, rotation);
    g.setColour (pointerOutlineColour);
    g.strokePath (pointer, juce::PathStrokeType (0.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt),
                  rotation);
}

ZuvoLookAndFeel::SwitchGeometry ZuvoLookAndFeel::switchGeometry (float width, float height, bool isOn)
{
    SwitchGeometry s;
    // The frame sits 2 pixels in on each side; jmax keeps a tiny button's sizes from going
    // negative.
    s.frame = { 2.0f, 2.0f, juce::jmax (0.0f, width - 4.0f), juce::jmax (0.0f, height - 4.0f) };

    auto inner = s.frame.reduced (4.0f);
    s.well = inner;

    // Example for a 40 x 80 button: the well is (6, 6, 28, 68) and the strip (8, 6, 24, 8). After
    // the 4-pixel gap, 56 pixels remain, and the thumb is 33.6 high, at y 18 when on and at y 40.4
    // when off.
    const auto stripTop = inner.removeFromTop (juce::jmin (8.0f, inner.getHeight()));
    s.strip = stripTop.reduced (2.0f, 0.0f);
    s.stripGlow = s.strip.expanded (2.0f);

    inner.removeFromTop (juce::jmin (4.0f, inner.getHeight()));
    const auto thumbHeight = 0.6f * inner.getHeight();
    const auto thumbY = isOn ? inner.getY() : inner.getBottom() - thumbHeight;
    s.thumb = { inner.getX(), thumbY, inner.getWidth(), thumbHeight };
    return s;
}

void ZuvoLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto isOn = button.getToggleState();
    const auto light = ZuvoColors::isLightTheme();
    const auto accent = ZuvoColors::getAccent (flavor);
    const auto s = switchGeometry (static_cast<float> (button.getWidth()), static_cast<float> (button.getHeight()),
                                   isOn);

    g.setColour (light ? ZuvoColors::zuvoDark : ZuvoColors::darkSurface);
    g.fillRoundedRectangle (s.frame, 2.0f);
    g.setColour (light ? lightFrameOutline : accent);
    g.drawRoundedRectangle (s.frame, 2.0f, 2.0f);
    g.setColour (light ? lightWell : ZuvoColors::darkBackground);
    g.fillRoundedRectangle (s.well, 1.0f);

    if (isOn)
    {
        g.setColour (accent);
        g.fillRoundedRectangle (s.strip, 1.0f);
        // The glow goes over the strip, 2 pixels larger and translucent.
        g.setColour (accent.withAlpha (0.4f));
        g.fillRoundedRectangle (s.stripGlow, 2.0f);
    }
    else
    {
        g.setColour (accent.withAlpha (0.2f));
        g.fillRoundedRectangle (s.strip, 1.0f);
    }

    const auto& t = s.thumb;
    g.setGradientFill (juce::ColourGradient (thumbTop, t.getX(), t.getY(), thumbBottom, t.getX(), t.getBottom(), false));
    g.fillRect (t);
    g.setColour (thumbOutline);
    g.drawRect (t, 1.0f);
    g.setColour (thumbHighlight1);
    g.fillRect (t.getX(), t.getY() + 2.0f, t.getWidth(), 1.0f);
    g.setColour (thumbHighlight2);
    g.fillRect (t.getX(), t.getY() + 4.0f, t.getWidth(), 1.0f);
}

juce::Path ZuvoLookAndFeel::comboArrow (int width, int height)
{
    // The arrow's zone is the rightmost 20 pixels, or the whole width if narrower, inset by 5. For
    // a 100 x 24 box the triangle is (85, 7), (95, 7), (90, 17).
    const auto z = juce::jmin (width, 20);
    const auto zone = juce::Rectangle<int> (width - z, 0, z, height).reduced (5).toFloat();

    juce::Path arrow;
    arrow.addTriangle (zone.getX(), zone.getY() + 2.0f, zone.getRight(), zone.getY() + 2.0f, zone.getCentreX(),
                       zone.getBottom() - 2.0f);
    return arrow;
}

void ZuvoLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int, int, int, int,
                                    juce::ComboBox& box)
{
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);

    g.setColour (ZuvoColors::background);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 4.0f);
    // A pressed box gets a brighter border.
    g.setColour (isButtonDown ? ZuvoColors::border.brighter (0.4f) : ZuvoColors::border);
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 4.0f, 2.0f);

    // The arrow drops to 30 % opacity while the box is disabled.
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 1.0f : 0.3f));
    g.fillPath (comboArrow (width, height));
}

// The text may use the box up to the arrow's zone, not the framework's wider button.
void ZuvoLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The 20 matches the width of comboArrow's zone.
    label.setBounds (1, 1, juce::jmax (0, box.getWidth() - 20), juce::jmax (0, box.getHeight() - 2));
    label.setFont (getComboBoxFont (box));
}

// As the framework draws a label, without the outline.
void ZuvoLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    // While the label is being edited only the background is drawn; the editor shows the text.
    if (label.isBeingEdited())
        return;

    const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
    const auto font = getLabelFont (label);
    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
    g.setFont (font);

    const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());
    // As many lines as whole font heights fit, at least one: a 40-pixel area with a 15-pixel font
    // allows 2.
    const auto maxLines = juce::jmax (1, static_cast<int> (static_cast<float> (textArea.getHeight()) / font.getHeight()));
    g.drawFittedText (label.getText(), textArea, label.getJustificationType(), maxLines,
                      label.getMinimumHorizontalScale());
}
