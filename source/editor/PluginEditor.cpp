#include "editor/PluginEditor.h"

#include "BinaryData.h"
#include "JuceCompat.h"
#include "drawing/SparsePicture.h"
#include "editor/ColorScheme.h"
#include "editor/ParameterReading.h"
#include "editor/ThemeMemory.h"
#include "editor/WindowViewable.h"
#include "processor/ParameterIDs.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr int defaultWidth = 420;
constexpr int defaultHeight = 560;

juce::Font embeddedFont (const char* data, int size, float height)
{
    return JuceCompat::makeFont (juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size)), height);
}

// The header: the names centred between side margins that keep them clear of the theme button.
constexpr int headerHeight = 100;
constexpr int buttonSize = 45;
constexpr int nameMargin = 50;
constexpr int titleTop = 26, titleHeight = 48;
constexpr int makerTop = 76, makerHeight = 22;
} // namespace

ZuvoFilterAudioProcessorEditor::ZuvoFilterAudioProcessorEditor (ZuvoFilterAudioProcessor& p)
    : juce::AudioProcessorEditor (&p),
      audioProcessor (p),
      gestureHistory (audioProcessor.apvts, audioProcessor.undoManager),
      panel (audioProcessor.apvts),
      titleFont (embeddedFont (BinaryData::PacificoRegular_ttf, BinaryData::PacificoRegular_ttfSize, 42.0f)),
      makerFont (embeddedFont (BinaryData::LobsterRegular_ttf, BinaryData::LobsterRegular_ttfSize, 16.0f))
{
    flavor = ParameterReading::flavor (audioProcessor.apvts);
    lookAndFeel.setFlavor (flavor);
    setLookAndFeel (&lookAndFeel);
    // The glass covers every pixel: nothing behind the editor needs painting.
    setOpaque (true);

    titleLabel.setText ("Effervo", juce::dontSendNotification);
    titleLabel.setFont (titleFont);
    titleLabel.setJustificationType (juce::Justification::centred);
    titleLabel.setColour (juce::Label::textColourId, ZuvoColors::zuvoCream);
    titleLabel.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    SparsePicture::keep (titleLabel, true);
    addAndMakeVisible (titleLabel);

    makerLabel.setText ("Velloro Audio", juce::dontSendNotification);
    makerLabel.setFont (makerFont);
    makerLabel.setJustificationType (juce::Justification::centred);
    makerLabel.setColour (juce::Label::textColourId, ZuvoColors::getLegibleAccent (flavor));
    SparsePicture::keep (makerLabel, true);
    addAndMakeVisible (makerLabel);

    // A new window opens in the theme this person chose last, here or in another instance.
    ZuvoColors::Theme::currentTheme = ThemeMemory::load (ZuvoColors::Theme::currentTheme);
    updateThemeButton();
    themeButton.setDescription ("Switches every Effervo window between the light and the dark look.");
    themeButton.onClick = [this] { toggleTheme(); };
    SparsePicture::keep (themeButton, true);
    addAndMakeVisible (themeButton);

    addAndMakeVisible (panel);
    panel.getFizzKnob().setPaintsMovingParts (false);

    // Tab goes from the knob through the bottom row to the theme button.
    panel.setExplicitFocusOrder (1);
    themeButton.setExplicitFocusOrder (2);

    // On top of everything, so no control's bounds clip the ring round it.
    addAndMakeVisible (focusRing);

    setSize (defaultWidth, defaultHeight);
    setResizable (true, true);
    setResizeLimits (350, 450, 600, 800);

    std::function<void (juce::Component&)> findPictured = [&] (juce::Component& c) {
        for (auto* child : c.getChildren())
        {
            if (child->getCachedComponentImage() != nullptr)
                pictured.push_back (child);
            findPictured (*child);
        }
    };
    findPictured (*this);

    gestureHistory.listenOn (this);
    // Told of the pointer over every child too.
    addMouseListener (this, true);
    wake();
}

void ZuvoFilterAudioProcessorEditor::keepPicturesOnWholePixels()
{
    auto whole = [] (float v) { return std::abs (v - std::round (v)) < 1.0e-3f; };
    for (auto* c : pictured)
    {
        const auto area = getLocalArea (c, c->getLocalBounds()).toFloat() * picturesScale;
        SparsePicture::keep (*c, whole (area.getX()) && whole (area.getY()) && whole (area.getRight()) && whole (area.getBottom()));
    }
}

// Undo keys come through the window the editor sits in, whatever has the focus there. A new
// parent may show the window, or hide it.
void ZuvoFilterAudioProcessorEditor::parentHierarchyChanged()
{
    gestureHistory.listenOn (getTopLevelComponent());
    triggerAsyncUpdate();
}

void ZuvoFilterAudioProcessorEditor::visibilityChanged()
{
    triggerAsyncUpdate();
}

void ZuvoFilterAudioProcessorEditor::mouseEnter (const juce::MouseEvent&)
{
    followPointer();
}

// Leaving one child for another is no leaving: whether the pointer left is settled afterwards.
void ZuvoFilterAudioProcessorEditor::mouseExit (const juce::MouseEvent&)
{
    triggerAsyncUpdate();
}

void ZuvoFilterAudioProcessorEditor::followPointer()
{
    if (resting || ! isMouseOverOrDragging (true))
        tooltipWindow.reset();
    else if (tooltipWindow == nullptr)
        tooltipWindow = std::make_unique<juce::TooltipWindow> (this);
}

bool ZuvoFilterAudioProcessorEditor::isSeen() const
{
    return isShowing() && WindowViewable::isViewable (*this);
}

// Nothing is left to wake the window but a sign that it shows again.
void ZuvoFilterAudioProcessorEditor::rest()
{
    resting = true;
    vBlank = {};
    tooltipWindow.reset();
}

// The animation goes on from where it stopped: the time it rested is not caught up.
void ZuvoFilterAudioProcessorEditor::wake()
{
    resting = false;
    refreshesSinceLook = 0;
    frameClock.restart();
    vBlank = juce::VBlankAttachment (this, [this] { onVBlank(); });
    followPointer();
}

// Shown or hidden, painted or moved, the pointer gone: whether to rest, and to keep tooltips, is
// settled here, out of the call that told.
void ZuvoFilterAudioProcessorEditor::handleAsyncUpdate()
{
    const auto seen = isSeen();
    if (resting && seen)
        wake();
    else if (! resting && ! seen)
        rest();
    followPointer();
}

ZuvoFilterAudioProcessorEditor::~ZuvoFilterAudioProcessorEditor()
{
    setLookAndFeel (nullptr);
}

float ZuvoFilterAudioProcessorEditor::readParameter (const juce::ParameterID& id, float whenMissing) const
{
    return ParameterReading::read (audioProcessor.apvts, id, whenMissing);
}

// A missing switch counts as on.
bool ZuvoFilterAudioProcessorEditor::isCarbonated() const
{
    return readParameter (ParameterIDs::Filter::carbonated, 1.0f) > 0.5f;
}

void ZuvoFilterAudioProcessorEditor::toggleTheme()
{
    auto& theme = ZuvoColors::Theme::currentTheme;
    theme = theme == ZuvoColors::Theme::light ? ZuvoColors::Theme::dark : ZuvoColors::Theme::light;
    ThemeMemory::save (theme);
    updateThemeButton();
    repaintWithChildren (*this);
}

// The letter shows the theme in use; a screen reader hears what a press does.
void ZuvoFilterAudioProcessorEditor::updateThemeButton()
{
    const auto light = ZuvoColors::isLightTheme();
    themeButton.setButtonText (light ? "L" : "D");
    themeButton.setTitle (light ? "Switch to dark theme" : "Switch to light theme");
    themeButton.setTooltip (light ? "Light theme: click for the dark one" : "Dark theme: click for the light one");
}

void ZuvoFilterAudioProcessorEditor::onVBlank()
{
    if (++refreshesSinceLook >= refreshesBetweenLooks)
    {
        refreshesSinceLook = 0;
        if (! isSeen())
        {
            rest();
            return;
        }
    }

    // The window system stops the refreshes while the window is covered: the animation goes on
    // from where it stopped rather than catching up, as after a rest.
    const auto now = juce::Time::getMillisecondCounterHiRes();
    if (lastRefreshMs >= 0.0 && now - lastRefreshMs > refreshesPausedAfterMs)
        frameClock.restart();
    lastRefreshMs = now;

    for (auto frames = frameClock.framesDue (now); frames > 0; --frames)
        tick();
}

void ZuvoFilterAudioProcessorEditor::tick()
{
    auto& knob = panel.getFizzKnob();
    followParameters();
    knob.setPoseHeld (! isCarbonated());
    const auto ringsBefore = knob.getRingRadii();
    knob.tick();

    std::vector<juce::Rectangle<int>> before;
    for (const auto& b : bubbles.getBubbles())
        before.push_back (bubbleArea (b));

    // Flat: the bubbles hold still where they are.
    if (isCarbonated())
        bubbles.step (tickSeconds, readParameter (ParameterIDs::Filter::fizzAmount, 50.0f));

    // Into flat frames or out of them (a drag while flat): the picture is drawn anew, all of it.
    const auto flat = flatFrames();
    if (flat != lastFlat)
    {
        lastFlat = flat;
        repaint();
    }

    repaintMovingParts (before, ringsBefore);
}

bool ZuvoFilterAudioProcessorEditor::flatFrames() const
{
    const auto& knob = panel.getFizzKnob();
    return ! isCarbonated() && knob.isVisible() && ! knob.isGlowShown();
}

// Each bubble where it was and where it is, and the knob, whose rings sweep all of it but the
// middle of the dial: the window's picture is renewed there at the next paint. Flat, nothing moves
// but the rings: the frame renews the square round the outermost band they swept, less the square
// inside the innermost one. Four rectangles at most: the framework's renderer pays for each one
// it repaints, and many strips round each band cost more than the pixels they save.
void ZuvoFilterAudioProcessorEditor::repaintMovingParts (const std::vector<juce::Rectangle<int>>& before,
                                                         const std::array<float, 3>& ringsBefore)
{
    frameArea.clear();
    const auto& moved = bubbles.getBubbles();
    for (size_t i = 0; i < moved.size() && isCarbonated(); ++i)
    {
        const auto now = bubbleArea (moved[i]);
        frameArea.add (before[i].isEmpty() ? now : (now.isEmpty() ? before[i] : before[i].getUnion (now)));
    }

    auto& knob = panel.getFizzKnob();
    juce::RectangleList<int> knobArea (getLocalArea (&knob, knob.getLocalBounds()));
    knobArea.subtract (getLocalArea (&knob, knob.getStillArea()));
    if (flatFrames())
    {
        // A pixel more than a ring's pixels reach, each way.
        const auto reach = FizzKnob::ringReach() + 1.0f;
        const auto rings = knob.getRingRadii();
        auto inner = std::numeric_limits<float>::max(), outer = 0.0f;
        for (size_t k = 0; k < rings.size(); ++k)
        {
            inner = juce::jmin (inner, ringsBefore[k], rings[k]);
            outer = juce::jmax (outer, ringsBefore[k], rings[k]);
        }
        inner = juce::jmax (0.0f, inner - reach);
        outer += reach;

        const auto centre = getLocalPoint (&knob, knob.getRingCentre());
        const auto square = [centre] (float half) { return juce::Rectangle<float> (2.0f * half, 2.0f * half).withCentre (centre); };
        knobArea.clipTo (square (outer).getSmallestIntegerContainer());
        const auto hole = square (inner / juce::MathConstants<float>::sqrt2);
        knobArea.subtract (juce::Rectangle<int>::leftTopRightBottom (static_cast<int> (std::ceil (hole.getX())), static_cast<int> (std::ceil (hole.getY())),
                                                                     static_cast<int> (std::floor (hole.getRight())),
                                                                     static_cast<int> (std::floor (hole.getBottom()))));
    }
    for (const auto& r : knobArea)
        frameArea.add (r);

    frameArea.clipTo (getLocalBounds());
    for (const auto& r : frameArea)
    {
        picture.markStale (r);
        repaint (r);
    }
}

// A new flavour, theme, level or switch state changes the whole glass: one full repaint. Another
// window's theme button changes the theme too, so it is watched here rather than only on a click.
void ZuvoFilterAudioProcessorEditor::followParameters()
{
    const auto newFlavor = ParameterReading::flavor (audioProcessor.apvts);
    const auto level = readParameter (ParameterIDs::Filter::fizzAmount, 50.0f);
    const auto carbonated = isCarbonated();

    if (newFlavor == flavor && ZuvoColors::Theme::currentTheme == shownTheme
        && std::memcmp (&level, &shownLevel, sizeof (float)) == 0 && carbonated == shownCarbonated)
        return;

    flavor = newFlavor;
    shownTheme = ZuvoColors::Theme::currentTheme;
    shownLevel = level;
    shownCarbonated = carbonated;

    lookAndFeel.setFlavor (flavor);
    const auto nameColour = ZuvoColors::getLegibleAccent (flavor);
    titleLabel.setColour (juce::Label::textColourId, nameColour);
    makerLabel.setColour (juce::Label::textColourId, nameColour);
    updateThemeButton();
    panel.getCarbonatedToggle().updateLabel();
    repaintWithChildren (*this);
}

// Buffered children keep their pictures through a parent's repaint: each is told on its own.
void ZuvoFilterAudioProcessorEditor::repaintWithChildren (juce::Component& c)
{
    c.repaint();
    for (auto* child : c.getChildren())
        repaintWithChildren (*child);
}

juce::Rectangle<int> ZuvoFilterAudioProcessorEditor::bubbleArea (const BubbleField::Bubble& b) const
{
    return BubbleField::area (b, static_cast<float> (getWidth()), static_cast<float> (getHeight()));
}

WindowPicture::GlassKey ZuvoFilterAudioProcessorEditor::currentGlassKey (float scale) const
{
    WindowPicture::GlassKey key;
    key.size = getLocalBounds().getBottomRight();
    key.scale = scale;
    key.theme = ZuvoColors::Theme::currentTheme;
    key.flavor = flavor;
    key.level = readParameter (ParameterIDs::Filter::fizzAmount, 50.0f) / 100.0f;
    return key;
}

WindowPicture::FrameKey ZuvoFilterAudioProcessorEditor::currentFrameKey (float scale) const
{
    const auto& knob = panel.getFizzKnob();
    WindowPicture::FrameKey key { currentGlassKey (scale), isCarbonated(), knob.isVisible() };
    key.flat = flatFrames();
    key.posePhase = knob.getPosePhase();
    key.intensity = knob.getIntensity();
    key.titleStyle = knob.getLastFlavor();
    return key;
}

void ZuvoFilterAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The window system asks for pixels when a window shows again: a resting window wakes.
    if (resting)
        triggerAsyncUpdate();

    const auto key = currentFrameKey (g.getInternalContext().getPhysicalPixelScaleFactor());
    if (key.glass.scale <= 0.0f)
        return;

    // The controls are painted after this, in the same pass: they take the new choice at once.
    if (std::memcmp (&key.glass.scale, &picturesScale, sizeof (float)) != 0)
    {
        picturesScale = key.glass.scale;
        keepPicturesOnWholePixels();
    }

    picture.paint (g, key);
}

void ZuvoFilterAudioProcessorEditor::resized()
{
    const auto w = juce::jmax (getWidth() - 40, 0);
    const auto h = juce::jmax (getHeight() - 40, 0);
    const auto header = juce::jmin (h, headerHeight);
    const auto nameWidth = juce::jmax (w - 2 * nameMargin, 0);

    themeButton.setBounds (20 + w - buttonSize, titleTop + (titleHeight - buttonSize) / 2, buttonSize, buttonSize);
    titleLabel.setBounds (20 + nameMargin, titleTop, nameWidth, titleHeight);
    makerLabel.setBounds (20 + nameMargin, makerTop, nameWidth, makerHeight);
    panel.setBounds (20, 20 + header, w, h - header);
    focusRing.setBounds (getLocalBounds());
    if (picturesScale > 0.0f)
        keepPicturesOnWholePixels();
}
