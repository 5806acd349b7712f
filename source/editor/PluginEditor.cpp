#include "editor/PluginEditor.h"

#include "BinaryData.h"
#include "JuceCompat.h"
#include "drawing/PixelShapes.h"
#include "editor/ColorScheme.h"
#include "editor/ParameterReading.h"
#include "editor/ThemeMemory.h"
#include "processor/ParameterIDs.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include <cstring>

namespace
{
constexpr int defaultWidth = 420;
constexpr int defaultHeight = 560;

juce::Font embeddedFont (const char* data, int size, float height)
{
    return JuceCompat::makeFont (juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size)), height);
}

juce::Rectangle<float> glassOutline (juce::Rectangle<float> bounds)
{
    return bounds.reduced (4.0f);
}

// The header: the names centred between side margins that keep them clear of the theme button.
constexpr int headerHeight = 100;
constexpr int buttonSize = 45;
constexpr int nameMargin = 50;
constexpr int titleTop = 26, titleHeight = 48;
constexpr int makerTop = 76, makerHeight = 22;

// The grain is a fixed pattern: the same seed gives the same specks at every redraw of the layer.
constexpr juce::int64 grainSeed = 0x6772616e;
constexpr juce::uint8 glossAlpha = 0x66;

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
    titleLabel.setBufferedToImage (true);
    addAndMakeVisible (titleLabel);

    makerLabel.setText ("Velloro Audio", juce::dontSendNotification);
    makerLabel.setFont (makerFont);
    makerLabel.setJustificationType (juce::Justification::centred);
    makerLabel.setColour (juce::Label::textColourId, ZuvoColors::getLegibleAccent (flavor));
    makerLabel.setBufferedToImage (true);
    addAndMakeVisible (makerLabel);

    // A new window opens in the theme this person chose last, here or in another instance.
    ZuvoColors::Theme::currentTheme = ThemeMemory::load (ZuvoColors::Theme::currentTheme);
    updateThemeButton();
    themeButton.setDescription ("Switches every Effervo window between the light and the dark look.");
    themeButton.onClick = [this] { toggleTheme(); };
    themeButton.setBufferedToImage (true);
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

    spawnBubbles();
    gestureHistory.listenOn (this);
    wake();
}

void ZuvoFilterAudioProcessorEditor::keepPicturesOnWholePixels()
{
    auto whole = [] (float v) { return std::abs (v - std::round (v)) < 1.0e-3f; };
    for (auto* c : pictured)
    {
        const auto area = getLocalArea (c, c->getLocalBounds()).toFloat() * picturesScale;
        c->setBufferedToImage (whole (area.getX()) && whole (area.getY()) && whole (area.getRight()) && whole (area.getBottom()));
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

bool ZuvoFilterAudioProcessorEditor::isSeen() const
{
    return isShowing();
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
    if (tooltipWindow == nullptr)
        tooltipWindow = std::make_unique<juce::TooltipWindow> (this);
}

// Shown or hidden, painted or moved: whether to rest is settled here, out of the call that told.
void ZuvoFilterAudioProcessorEditor::handleAsyncUpdate()
{
    const auto seen = isSeen();
    if (resting && seen)
        wake();
    else if (! resting && ! seen)
        rest();
}

ZuvoFilterAudioProcessorEditor::~ZuvoFilterAudioProcessorEditor()
{
    setLookAndFeel (nullptr);
}

float ZuvoFilterAudioProcessorEditor::bubbleSpeedScale (float fizzPercent)
{
    return fizzPercent / 100.0f * 1.5f + 0.5f;
}

float ZuvoFilterAudioProcessorEditor::bubbleAlpha (float y, float level)
{
    return juce::jlimit (0.1f, 0.8f, (1.0f - y) * (level * 0.5f + 0.1f));
}

juce::Rectangle<float> ZuvoFilterAudioProcessorEditor::liquidArea (float width, float height, float level)
{
    const auto inner = juce::Rectangle<float> (width, height).reduced (12.0f);
    const auto filled = inner.getHeight() * level;
    return { inner.getX(), inner.getBottom() - filled, inner.getWidth(), filled };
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

void ZuvoFilterAudioProcessorEditor::spawnBubbles()
{
    bubbles.clear();
    juce::Random random;

    for (int i = 0; i < numBubbles; ++i)
    {
        Bubble b {};
        b.x = random.nextFloat();
        b.y = 1.0f + 0.5f * random.nextFloat();
        b.size = 5.0f + 15.0f * random.nextFloat();
        b.speed = 0.002f + 0.003f * random.nextFloat();
        b.delay = 2.0f * random.nextFloat();
        b.age = 0.0f;
        bubbles.push_back (b);
    }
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

    for (auto frames = frameClock.framesDue (juce::Time::getMillisecondCounterHiRes()); frames > 0; --frames)
        tick();
}

void ZuvoFilterAudioProcessorEditor::tick()
{
    auto& knob = panel.getFizzKnob();
    followParameters();
    knob.setPoseHeld (! isCarbonated());
    knob.tick();

    std::vector<juce::Rectangle<int>> before;
    for (const auto& b : bubbles)
        before.push_back (bubbleArea (b));

    // Flat: the bubbles hold still where they are.
    if (isCarbonated())
        moveBubbles();

    // Into flat frames or out of them (a drag while flat): the picture is drawn anew, all of it.
    const auto flat = flatFrames();
    if (flat != lastFlat)
    {
        lastFlat = flat;
        repaint();
    }

    repaintMovingParts (before);
}

bool ZuvoFilterAudioProcessorEditor::flatFrames() const
{
    const auto& knob = panel.getFizzKnob();
    return ! isCarbonated() && knob.isVisible() && ! knob.isGlowShown();
}

// Each bubble where it was and where it is, and the knob, whose rings sweep all of it but the
// middle of the dial: the window's picture is renewed there at the next paint.
void ZuvoFilterAudioProcessorEditor::repaintMovingParts (const std::vector<juce::Rectangle<int>>& before)
{
    frameArea.clear();
    for (size_t i = 0; i < bubbles.size() && isCarbonated(); ++i)
    {
        const auto now = bubbleArea (bubbles[i]);
        frameArea.add (before[i].isEmpty() ? now : (now.isEmpty() ? before[i] : before[i].getUnion (now)));
    }

    // Flat, the rings sweep the same area: renewing it whole from the flat picture measured cheaper
    // than many strips round the bands they swept, which the framework repaints one by one.
    auto& knob = panel.getFizzKnob();
    juce::RectangleList<int> knobArea (knob.getLocalBounds());
    knobArea.subtract (knob.getStillArea());
    for (const auto& r : knobArea)
        frameArea.add (getLocalArea (&knob, r));

    frameArea.clipTo (getLocalBounds());
    for (const auto& r : frameArea)
    {
        staleArea.add (r);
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

void ZuvoFilterAudioProcessorEditor::moveBubbles()
{
    const auto speedScale = bubbleSpeedScale (readParameter (ParameterIDs::Filter::fizzAmount, 50.0f));
    auto& random = juce::Random::getSystemRandom();

    for (auto& b : bubbles)
    {
        b.age += tickSeconds;
        if (b.age <= b.delay)
            continue;

        b.y -= b.speed * speedScale;
        if (b.y < -0.2f)
        {
            b.y = 1.0f + 0.3f * random.nextFloat();
            b.x = random.nextFloat();
        }
    }
}

juce::Rectangle<int> ZuvoFilterAudioProcessorEditor::bubbleArea (const Bubble& b) const
{
    if (b.age <= b.delay || b.y < 0.0f || b.y > 1.0f)
        return {};

    const juce::Point<float> centre { b.x * static_cast<float> (getWidth()), b.y * static_cast<float> (getHeight()) };
    // The glow's diameter, and a pixel of anti-aliasing round it.
    return juce::Rectangle<float> (3.0f * b.size, 3.0f * b.size).withCentre (centre).expanded (1.0f).getSmallestIntegerContainer();
}

bool ZuvoFilterAudioProcessorEditor::GlassKey::operator== (const GlassKey& o) const
{
    // Bit-exact comparison of the floats: any change at all redraws.
    return size == o.size && std::memcmp (&scale, &o.scale, sizeof (float)) == 0 && theme == o.theme
           && flavor == o.flavor && std::memcmp (&level, &o.level, sizeof (float)) == 0;
}

ZuvoFilterAudioProcessorEditor::GlassKey ZuvoFilterAudioProcessorEditor::currentGlassKey (float scale) const
{
    GlassKey key;
    key.size = getLocalBounds().getBottomRight();
    key.scale = scale;
    key.theme = ZuvoColors::Theme::currentTheme;
    key.flavor = flavor;
    key.level = readParameter (ParameterIDs::Filter::fizzAmount, 50.0f) / 100.0f;
    return key;
}

bool ZuvoFilterAudioProcessorEditor::FrameKey::operator== (const FrameKey& o) const
{
    if (! (glass == o.glass && carbonated == o.carbonated && knobShown == o.knobShown && flat == o.flat))
        return false;
    return ! flat
           || (std::memcmp (&posePhase, &o.posePhase, sizeof (float)) == 0
               && std::memcmp (&intensity, &o.intensity, sizeof (float)) == 0 && titleStyle == o.titleStyle);
}

ZuvoFilterAudioProcessorEditor::FrameKey ZuvoFilterAudioProcessorEditor::currentFrameKey (float scale) const
{
    const auto& knob = panel.getFizzKnob();
    FrameKey key { currentGlassKey (scale), isCarbonated(), knob.isVisible() };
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

    // The picture is renewed when the screen is: frames that came while the window was still
    // busy with the last one are drawn together.
    if (! frameImage.isValid() || ! (frameKey == key))
    {
        updateGlass (key.glass);
        frameImage = juce::Image (juce::Image::RGB, glassImage.getWidth(), glassImage.getHeight(), false,
                                  juce::SoftwareImageType());
        frameKey = key;
        staleArea = getLocalBounds();
        if (key.flat)
            updateFlatPicture();
    }
    if (frameKey.flat)
        drawFlatFrame (staleArea);
    else
        drawFrame (staleArea);

    // Piece by piece: the renderer clips an image against every rectangle being repainted that
    // lies within the image's bounds, so one image as large as the whole area costs the most.
    const auto clip = g.getClipBounds().getIntersection (getLocalBounds());
    auto pieces = staleArea;
    staleArea.clear();
    pieces.clipTo (clip);
    juce::RectangleList<int> rest (clip);
    rest.subtract (pieces);
    for (const auto& r : rest)
        pieces.addWithoutMerging (r);

    for (const auto& piece : pieces)
        if (g.clipRegionIntersects (piece))
            drawPart (g, frameImage, piece, key.glass.scale);
}

// The part of a picture of the whole window, drawn at scale, that lies under an area.
void ZuvoFilterAudioProcessorEditor::drawPart (juce::Graphics& g, const juce::Image& picture,
                                               juce::Rectangle<int> area, float scale)
{
    const auto source = (area.toFloat() * scale).getSmallestIntegerContainer().getIntersection (picture.getBounds());
    if (source.isEmpty())
        return;

    // An image is drawn at the opacity of the last colour set.
    g.setOpacity (1.0f);
    g.drawImageTransformed (picture.getClippedImage (source),
                            juce::AffineTransform::translation (source.getPosition().toFloat()).scaled (1.0f / scale));
}

void ZuvoFilterAudioProcessorEditor::updateGlass (const GlassKey& key)
{
    if (glassImage.isValid() && glassKey == key)
        return;

    glassImage = juce::Image (juce::Image::RGB, juce::jmax (1, juce::roundToInt (static_cast<float> (key.size.x) * key.scale)),
                              juce::jmax (1, juce::roundToInt (static_cast<float> (key.size.y) * key.scale)), false,
                              juce::SoftwareImageType());
    juce::Graphics g (glassImage);
    g.addTransform (juce::AffineTransform::scale (key.scale));
    drawGlass (g, getLocalBounds().toFloat(), key);
    glassKey = key;
}

namespace
{
// The pixels of a picture at a scale that an area of the window touches.
juce::Rectangle<int> physicalArea (juce::Rectangle<int> area, float scale)
{
    return (area.toFloat() * scale).getSmallestIntegerContainer();
}

// The pixels of a picture at a scale that lie wholly inside an area of the window.
juce::Rectangle<int> physicalInside (juce::Rectangle<int> area, float scale)
{
    const auto a = area.toFloat() * scale;
    return juce::Rectangle<int>::leftTopRightBottom (static_cast<int> (std::ceil (a.getX())), static_cast<int> (std::ceil (a.getY())),
                                                    static_cast<int> (std::floor (a.getRight())),
                                                    static_cast<int> (std::floor (a.getBottom())));
}
} // namespace

// Glass and bubbles piece by piece; then the knob's moving parts once, over all that was renewed
// in its bounds, as they are drawn over the bubbles. Each pixel gets the same value whichever
// pieces it is renewed in.
void ZuvoFilterAudioProcessorEditor::drawFrame (const juce::RectangleList<int>& area)
{
    if (area.isEmpty())
        return;

    const auto scale = frameKey.glass.scale;
    {
        juce::Image::BitmapData frame (frameImage, juce::Image::BitmapData::readWrite);
        const juce::Image::BitmapData glass (glassImage, juce::Image::BitmapData::readOnly);

        for (const auto& r : area)
        {
            const auto p = physicalArea (r, scale).getIntersection (frameImage.getBounds());
            for (int y = p.getY(); y < p.getBottom(); ++y)
                std::memcpy (frame.getPixelPointer (p.getX(), y), glass.getPixelPointer (p.getX(), y),
                             static_cast<size_t> (p.getWidth() * frame.pixelStride));

            if (frameKey.carbonated)
                drawBubbles (frame, p);
        }
    }

    if (! frameKey.knobShown)
        return;

    // Nothing that moves is drawn in the knob's still area, and every frame renews the rest of
    // the knob: that is the clip, rather than every piece of the area.
    auto& knob = panel.getFizzKnob();
    const auto knobBounds = getLocalArea (&knob, knob.getLocalBounds());
    const auto still = getLocalArea (&knob, knob.getStillArea());
    juce::RectangleList<int> renewed (knobBounds);
    renewed.subtract (still);

   #if JUCE_DEBUG
    for (const auto& r : renewed)
        jassert (area.containsRectangle (r.getIntersection (getLocalBounds())));
   #endif

    juce::Graphics g (frameImage);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.reduceClipRegion (renewed);
    g.setOrigin (knobBounds.getPosition());
    knob.paintMovingTitle (g);

    {
        juce::Image::BitmapData frame (frameImage, juce::Image::BitmapData::readWrite);
        juce::RectangleList<int> ringArea (physicalArea (knobBounds, scale).getIntersection (frameImage.getBounds()));
        ringArea.subtract (physicalInside (still, scale));
        for (const auto& r : ringArea)
            knob.drawRings (frame, knobBounds.getPosition().toFloat(), scale, r);
    }

    knob.paintGlowAndRays (g);
}

juce::RectangleList<int> ZuvoFilterAudioProcessorEditor::knobPixels() const
{
    const auto& knob = panel.getFizzKnob();
    const auto scale = frameKey.glass.scale;
    juce::RectangleList<int> pixels (physicalArea (getLocalArea (&knob, knob.getLocalBounds()), scale).getIntersection (frameImage.getBounds()));
    pixels.subtract (physicalInside (getLocalArea (&knob, knob.getStillArea()), scale));
    return pixels;
}

// The glass with the held title on it, and the held rays on a layer of their own, which frames
// lay over the rings pixel by pixel: the framework's renderer, drawing them anew under another
// clip, could shade an edge pixel differently. Clips are whole pixels of the picture, set before
// it is scaled.
void ZuvoFilterAudioProcessorEditor::updateFlatPicture()
{
    auto& knob = panel.getFizzKnob();
    const auto knobOrigin = getLocalArea (&knob, knob.getLocalBounds()).getPosition();
    const auto scale = frameKey.glass.scale;

    flatImage = glassImage.createCopy();
    {
        juce::Graphics g (flatImage);
        g.reduceClipRegion (knobPixels());
        g.addTransform (juce::AffineTransform::scale (scale));
        g.setOrigin (knobOrigin);
        knob.paintMovingTitle (g);
    }

    raysImage = juce::Image (juce::Image::ARGB, glassImage.getWidth(), glassImage.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (raysImage);
        g.reduceClipRegion (knobPixels());
        g.addTransform (juce::AffineTransform::scale (scale));
        g.setOrigin (knobOrigin);
        knob.paintGlowAndRays (g);
    }

    // Twelve short rays cover a few tiles of the knob: every frame would otherwise walk its whole
    // area to find them.
    raysPixels.clear();
    constexpr int tile = 16;
    const juce::Image::BitmapData rays (raysImage, juce::Image::BitmapData::readOnly);
    for (int top = 0; top < rays.height; top += tile)
        for (int left = 0; left < rays.width; left += tile)
        {
            const auto area = juce::Rectangle<int> (left, top, tile, tile).getIntersection ({ rays.width, rays.height });
            auto drawn = false;
            for (int y = area.getY(); y < area.getBottom() && ! drawn; ++y)
                for (int x = area.getX(); x < area.getRight() && ! drawn; ++x)
                    drawn = reinterpret_cast<const juce::PixelARGB*> (rays.getPixelPointer (x, y))->getAlpha() != 0;
            if (drawn)
                raysPixels.add (area);
        }
}

// The flat picture where anything was renewed, the rings over it, the held rays over them.
void ZuvoFilterAudioProcessorEditor::drawFlatFrame (const juce::RectangleList<int>& area)
{
    if (area.isEmpty())
        return;

    const auto scale = frameKey.glass.scale;
    juce::RectangleList<int> renewed;
    {
        juce::Image::BitmapData frame (frameImage, juce::Image::BitmapData::readWrite);
        const juce::Image::BitmapData flat (flatImage, juce::Image::BitmapData::readOnly);
        for (const auto& r : area)
        {
            const auto p = physicalArea (r, scale).getIntersection (frameImage.getBounds());
            for (int y = p.getY(); y < p.getBottom(); ++y)
                std::memcpy (frame.getPixelPointer (p.getX(), y), flat.getPixelPointer (p.getX(), y),
                             static_cast<size_t> (p.getWidth() * frame.pixelStride));
            renewed.add (p);
        }
    }

    if (! frameKey.knobShown)
        return;

    auto& knob = panel.getFizzKnob();
    const auto knobOrigin = getLocalArea (&knob, knob.getLocalBounds()).getPosition();
    auto moving = knobPixels();
    moving.clipTo (renewed);
    if (moving.isEmpty())
        return;

    juce::Image::BitmapData frame (frameImage, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData rays (raysImage, juce::Image::BitmapData::readOnly);
    for (const auto& r : moving)
    {
        knob.drawRings (frame, knobOrigin.toFloat(), scale, r);
        for (const auto& t : raysPixels)
            if (const auto both = r.getIntersection (t); ! both.isEmpty())
                PixelShapes::blendOver (frame, rays, both);
    }
}

// Background, border and liquid; then the grain, one draw per 4 x 4 cell with a 2 x 2 speck in
// about half; then the diagonal gloss.
void ZuvoFilterAudioProcessorEditor::drawGlass (juce::Graphics& g, juce::Rectangle<float> bounds, const GlassKey& key)
{
    const auto accent = ZuvoColors::getAccent (key.flavor);

    g.fillAll (ZuvoColors::getBackground (key.flavor));

    g.setColour (accent);
    g.drawRoundedRectangle (glassOutline (bounds), 32.0f, 8.0f);

    g.setColour (accent.withAlpha (static_cast<juce::uint8> (ZuvoColors::isLightTheme() ? 0x1A : 0x26)));
    g.fillRect (liquidArea (bounds.getWidth(), bounds.getHeight(), key.level));

    juce::Random random (grainSeed);
    const auto w = static_cast<int> (bounds.getWidth());
    const auto h = static_cast<int> (bounds.getHeight());
    g.setColour (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x05)));
    for (int y = 0; y < h; y += 4)
        for (int x = 0; x < w; x += 4)
            if (random.nextFloat() > 0.5f)
                g.fillRect (x, y, 2, 2);

    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (glossAlpha), bounds.getWidth(), 0.0f,
                                             juce::Colours::transparentWhite, 0.0f, bounds.getHeight(), false));
    g.fillRoundedRectangle (glassOutline (bounds), 32.0f);
}

float ZuvoFilterAudioProcessorEditor::glossAlphaAt (juce::Point<float> p) const
{
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    const auto lengthSquared = w * w + h * h;
    if (lengthSquared <= 0.0f || ! glassOutline (getLocalBounds().toFloat()).contains (p))
        return 0.0f;

    const auto t = juce::jlimit (0.0f, 1.0f, ((p.x - w) * -w + p.y * h) / lengthSquared);
    return static_cast<float> (glossAlpha) / 255.0f * (1.0f - t);
}

// The bubbles are drawn over the glass picture, which already holds the gloss. Mixing each
// bubble's colour with the gloss's white at its centre gives what drawing it under the gloss gave:
// (b (1 - a) + c a)(1 - g) + w g equals (b (1 - g) + w g)(1 - a) + (c (1 - g) + w g) a.
void ZuvoFilterAudioProcessorEditor::drawBubbles (juce::Image::BitmapData& frame, juce::Rectangle<int> clip) const
{
    const auto scale = frameKey.glass.scale;
    const auto level = frameKey.glass.level;
    const auto accent = ZuvoColors::getAccent (flavor);
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    for (const auto& b : bubbles)
    {
        const auto area = bubbleArea (b);
        if (area.isEmpty() || ! physicalArea (area, scale).intersects (clip))
            continue;

        const auto a = bubbleAlpha (b.y, level);
        const juce::Point<float> centre { b.x * w, b.y * h };
        const auto colour = accent.interpolatedWith (juce::Colours::white, glossAlphaAt (centre));
        PixelShapes::fillBubble (frame, clip, centre * scale, 1.5f * b.size * scale, 0.5f * b.size * scale, colour,
                                 a * 0.3f, a);
    }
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
