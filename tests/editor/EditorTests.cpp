/*
 * Tests for the plugin editor that build a real processor and its editor, change parameters in
 * their own units, step the animation one explicit tick at a time, and then inspect child
 * components, bubble state and rendered pixels. EditorTest inherits ThemeStateTest, so each test
 * starts from the process-wide theme and deletes the remembered theme file afterwards. Pixel tests
 * either paint the editor alone with renderOwnPaint or render it with its children, and they skip
 * grain pixels where exact values are not meant to match. The frame tests compare whole renders
 * across ticks to check that getLastFrameArea covers every pixel that changed, and that the
 * editor's kept picture matches a full redraw. Separate tests cover embedded font lookup and
 * FrameClock's frame pacing.
 */
#include "EditorTestSupport.h"

#include "BinaryData.h"
#include "editor/PluginEditor.h"
#include "processor/ParameterIDs.h"

namespace
{
using namespace EditorTestSupport;
using Editor = ZuvoFilterAudioProcessorEditor;

class EditorTest : public ThemeStateTest
{
protected:
    // dynamic_cast gives null if createEditor returns some other editor type;
    // ProcessorCreatesTheEditor asserts against that, because every accessor below dereferences
    // editor without checking.
    EditorTest() : editor (dynamic_cast<Editor*> (processor.createEditor())) {}

    juce::Label& title() { return *child<juce::Label> (*editor, 0); }
    juce::Label& maker() { return *child<juce::Label> (*editor, 1); }
    juce::TextButton& themeButton() { return *child<juce::TextButton> (*editor); }
    ZuvoPanel& panel() { return *child<ZuvoPanel> (*editor); }

    // Takes the value in the parameter's own range, so fizzAmount is given as 50.0f for the middle
    // rather than 0.5.
    void set (const juce::ParameterID& id, float value) { setParameter (processor.apvts, id, value); }

    // processor is declared before editor, so it is built first, which the initialiser's
    // processor.createEditor() call needs. It is also destroyed after the editor that refers to
    // it.
    ZuvoFilterAudioProcessor processor;
    std::unique_ptr<Editor> editor;
};

// The grain's specks cover x and y of 0 and 1 modulo 4; these pixels never get one.
bool grainFree (int x, int y)
{
    // For example, (5, 6) is grain-free because 6 % 4 = 2, while (4, 5) gives 0 and 1 and may
    // carry a speck.
    return x % 4 >= 2 || y % 4 >= 2;
}
} // namespace

TEST_F (EditorTest, ProcessorCreatesTheEditor)
{
    // ASSERT rather than EXPECT, so a failed cast ends the test before the lines below dereference
    // a null editor.
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 420);
    EXPECT_EQ (editor->getHeight(), 560);
    EXPECT_EQ (editor->getBubbles().size(), 20u);
    EXPECT_EQ (title().getText(), "Effervo");
    EXPECT_EQ (maker().getText(), "Velloro Audio");
    EXPECT_EQ (themeButton().getButtonText(), "D");
}

TEST_F (EditorTest, ResizesOnlyWithinItsLimits)
{
    EXPECT_TRUE (editor->isResizable());
    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);

    struct Case { int w, h, expectedW, expectedH; };
    // 300x300 is below both minimums and becomes 350x450. 900x1000 is above both maximums and
    // becomes 600x800. 500x600 lies inside the limits and is kept as given.
    for (const auto& c : { Case { 300, 300, 350, 450 }, Case { 900, 1000, 600, 800 }, Case { 500, 600, 500, 600 } })
    {
        editor->setBoundsConstrained ({ 0, 0, c.w, c.h });
        EXPECT_EQ (editor->getWidth(), c.expectedW) << c.w << "x" << c.h;
        EXPECT_EQ (editor->getHeight(), c.expectedH) << c.w << "x" << c.h;
    }
}

TEST_F (EditorTest, LaysOutHeaderAndPanelAtEverySize)
{
    struct Case { int w, h; juce::Rectangle<int> button, title, maker, panel; };
    // The rows follow simple rules: the button's x is width − 65 (420 → 355), the title and maker
    // are width − 140 wide (420 → 280), and the panel keeps 20-pixel side margins with height −
    // 140 rows (560 → 420).
    const Case cases[] {
        { 420, 560, { 355, 27, 45, 45 }, { 70, 26, 280, 48 }, { 70, 76, 280, 22 }, { 20, 120, 380, 420 } },
        { 350, 450, { 285, 27, 45, 45 }, { 70, 26, 210, 48 }, { 70, 76, 210, 22 }, { 20, 120, 310, 310 } },
        { 600, 800, { 535, 27, 45, 45 }, { 70, 26, 460, 48 }, { 70, 76, 460, 22 }, { 20, 120, 560, 660 } },
    };

    for (const auto& c : cases)
    {
        editor->setSize (c.w, c.h);
        EXPECT_EQ (themeButton().getBounds(), c.button) << c.w << "x" << c.h;
        EXPECT_EQ (title().getBounds(), c.title) << c.w << "x" << c.h;
        EXPECT_EQ (maker().getBounds(), c.maker) << c.w << "x" << c.h;
        EXPECT_EQ (panel().getBounds(), c.panel) << c.w << "x" << c.h;
    }
}

TEST_F (EditorTest, BackgroundAndBorderTakeTheFlavorsColours)
{
    struct Case { int flavor, theme; juce::uint32 background, border; };
    // Both theme-0 cases share one background, so in that theme only the border tells the flavours
    // apart.
    const Case cases[] {
        { 0, 1, 0xFF1E0F08, 0xFFE8944A },
        { 1, 1, 0xFF1A0A2E, 0xFFFF0055 },
        { 2, 0, 0xFFFFF8F0, 0xFF9B59B6 },
        { 4, 0, 0xFFFFF8F0, 0xFFFF8C42 },
    };

    for (const auto& c : cases)
    {
        ZuvoColors::Theme::currentTheme = c.theme;
        set (ParameterIDs::Flavor::type, static_cast<float> (c.flavor));
        // The editor adopts a new flavour only on a tick (see NamesTakeTheAccentFromTheFirstTick),
        // so rendering without this call would still show the previous flavour.
        editor->tick();
        const auto image = render (*editor);

        // The corner lies outside the rounded border and the gloss.
        EXPECT_EQ (image.getPixelAt (2, 2).getARGB(), c.background) << c.flavor << "/" << c.theme;
        // The left edge's 8-pixel border, left of the gloss.
        EXPECT_EQ (image.getPixelAt (2, 282).getARGB(), c.border) << c.flavor << "/" << c.theme;
        // x 417 mirrors x 2 at width 420 (420 − 1 − 2), so this checks the right-hand border.
        EXPECT_EQ (image.getPixelAt (417, 282).getARGB(), c.border) << c.flavor << "/" << c.theme;
    }
}

TEST_F (EditorTest, LiquidLevelFollowsTheFizzAmount)
{
    // With carbonation off, bubbles add no pixels, so only the liquid differs from the empty
    // baseline at column 14.
    set (ParameterIDs::Filter::carbonated, 0.0f);
    set (ParameterIDs::Filter::fizzAmount, 0.0f);
    const auto empty = renderOwnPaint (*editor);

    // Column 14 is inside the glass, left of the panel and free of grain. The inner height is 536.
    struct Case { float fizz; int rows; };
    // The expected rows are 536 × fizz / 100, so 25 gives 134. The liquid's bottom stays at y 548
    // (560 − 12), so its top is 548 − rows, which is 280 at fizz 50.
    for (const auto& c : { Case { 0.0f, 0 }, Case { 25.0f, 134 }, Case { 50.0f, 268 }, Case { 100.0f, 536 } })
    {
        set (ParameterIDs::Filter::fizzAmount, c.fizz);
        const auto image = renderOwnPaint (*editor);

        int rows = 0, top = -1;
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (14, y) != empty.getPixelAt (14, y))
            {
                ++rows;
                top = top < 0 ? y : top;
            }

        EXPECT_EQ (rows, c.rows) << c.fizz;
        if (c.rows > 0)
        {
            EXPECT_EQ (top, 548 - c.rows) << c.fizz;
        }
    }

    const auto area = BubbleField::liquidArea (420.0f, 560.0f, 0.5f);
    // This matches the 50 % case above: top 280 and height 268, with 12-pixel margins giving 420 −
    // 24 = 396 in width.
    EXPECT_EQ (area, juce::Rectangle<float> (12.0f, 280.0f, 396.0f, 268.0f));
    // A 10x10 window is smaller than two 12-pixel margins, and the liquid's height comes out as 0
    // rather than negative.
    EXPECT_EQ (BubbleField::liquidArea (10.0f, 10.0f, 1.0f).getHeight(), 0.0f);
}

TEST_F (EditorTest, GlassMatchesItsDrawingStepsAtEveryPixelScale)
{
    set (ParameterIDs::Filter::carbonated, 0.0f);
    set (ParameterIDs::Filter::fizzAmount, 50.0f);
    // Theme 1 with the cola colours gives the dark background that the reference fills with.
    ZuvoColors::Theme::currentTheme = 1;
    const auto accent = ZuvoColors::colaAccentDark;
    // The window draws the knob's rings into its own picture: without the knob, the glass alone.
    panel().getFizzKnob().setVisible (false);

    // The same glass drawn step by step, independently of the editor's own code.
    auto reference = [&] (juce::Graphics& g) {
        g.fillAll (ZuvoColors::colaDarkBg);
        g.setColour (accent);
        // An 8-wide stroke centred on a rectangle inset by 4 covers 0 to 8 from each edge, so 412
        // = 420 − 8.
        g.drawRoundedRectangle (4.0f, 4.0f, 412.0f, 552.0f, 32.0f, 8.0f);
        g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x26)));
        // The same rectangle liquidArea gives at fizz 50, filled in the accent at alpha 0x26.
        g.fillRect (12.0f, 280.0f, 396.0f, 268.0f);
        // Gloss runs from white at alpha 0x66 in the top-right corner (420, 0) to fully
        // transparent at the bottom-left (0, 560).
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x66FFFFFF), 420.0f, 0.0f, juce::Colour (0x00FFFFFF), 0.0f,
                                                 560.0f, false));
        g.fillRoundedRectangle (4.0f, 4.0f, 412.0f, 552.0f, 32.0f);
    };

    // At scale 2, device pixel (x, y) lies over logical pixel (x / 2, y / 2), which is why
    // grainFree below divides by the scale.
    for (const auto scale : { 1, 2 })
    {
        juce::Image expected (juce::Image::ARGB, 420 * scale, 560 * scale, true, juce::SoftwareImageType());
        juce::Image actual (juce::Image::ARGB, 420 * scale, 560 * scale, true, juce::SoftwareImageType());
        {
            juce::Graphics g (expected);
            g.addTransform (juce::AffineTransform::scale (static_cast<float> (scale)));
            reference (g);
        }
        {
            juce::Graphics g (actual);
            g.addTransform (juce::AffineTransform::scale (static_cast<float> (scale)));
            editor->paint (g);
        }

        // worst holds the largest single-channel difference over every grain-free pixel, so one
        // badly drawn pixel is enough to fail.
        int worst = 0;
        for (int y = 0; y < actual.getHeight(); ++y)
            for (int x = 0; x < actual.getWidth(); ++x)
                if (grainFree (x / scale, y / scale))
                    worst = juce::jmax (worst, channelDistance (actual.getPixelAt (x, y), expected.getPixelAt (x, y)));

        // The gloss is blended from a premultiplied picture of itself: one rounding more per channel.
        EXPECT_LE (worst, 2) << "scale " << scale;
    }
}

TEST_F (EditorTest, BubblesHoldStillWhileFlatAndGoOnWhenCarbonated)
{
    set (ParameterIDs::Filter::carbonated, 0.0f);
    const auto before = editor->getBubbles();
    // 200 flat ticks must leave every bubble's position and age untouched.
    tickAll (*editor, 200);

    for (size_t i = 0; i < before.size(); ++i)
    {
        EXPECT_EQ (editor->getBubbles()[i].y, before[i].y);
        EXPECT_EQ (editor->getBubbles()[i].age, before[i].age);
    }

    set (ParameterIDs::Filter::carbonated, 1.0f);
    // A single carbonated tick advances each age by 0.016, the 16 ms frame step, with no lag after
    // the flat period.
    editor->tick();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_FLOAT_EQ (editor->getBubbles()[i].age, before[i].age + 0.016f);
}

TEST_F (EditorTest, BubblesRiseFasterWithMoreFizz)
{
    // After 126 ticks (2.016 s) every bubble is past its delay of at most 2 s.
    tickAll (*editor, 126);

    // The three pairs lie on 0.5 + 0.015 × fizz, so 50 gives 1.25.
    for (auto [fizz, scale] : { std::pair { 0.0f, 0.5f }, { 50.0f, 1.25f }, { 100.0f, 2.0f } })
    {
        set (ParameterIDs::Filter::fizzAmount, fizz);
        EXPECT_FLOAT_EQ (BubbleField::speedScale (fizz), scale);

        const auto before = editor->getBubbles();
        editor->tick();
        for (size_t i = 0; i < before.size(); ++i)
        {
            const auto& b = editor->getBubbles()[i];
            // A rise lowers y, so a larger y after the tick means the bubble was respawned rather
            // than moved.
            if (b.y > before[i].y)
                continue; // respawned below the window
            // One float subtraction: a few ulps of y.
            EXPECT_NEAR (before[i].y - b.y, before[i].speed * scale, 1.0e-6f) << fizz;
        }
    }
}

TEST_F (EditorTest, BubblesStayInTheirLaneAndRespawnBelowTheWindow)
{
    set (ParameterIDs::Filter::fizzAmount, 100.0f);
    int respawns = 0;

    // 1500 ticks at full fizz give every bubble many complete rises.
    for (int tick = 0; tick < 1500; ++tick)
    {
        const auto before = editor->getBubbles();
        editor->tick();

        for (size_t i = 0; i < before.size(); ++i)
        {
            const auto& b = editor->getBubbles()[i];
            ASSERT_GE (b.y, -0.2f);
            ASSERT_LE (b.y, 1.5f);
            ASSERT_EQ (b.size, before[i].size);
            ASSERT_EQ (b.speed, before[i].speed);

            if (b.y > before[i].y)
            {
                ++respawns;
                // The bubble respawns only when one more step, its speed times the full-fizz scale
                // of 2, would take it above −0.2. After respawning it sits between 1.0 and 1.3, at
                // or below the bottom edge.
                EXPECT_LT (before[i].y - before[i].speed * 2.0f, -0.2f);
                EXPECT_GE (b.y, 1.0f);
                EXPECT_LE (b.y, 1.3f);
            }
        }
    }
    // Requires the respawn branch to have run often enough that its checks were actually made.
    EXPECT_GT (respawns, 20);
}

TEST_F (EditorTest, BubbleOpacityRisesWithHeightAndLevel)
{
    struct Case { float y, level, alpha; };
    // All six cases fit max(0.1, (0.1 + 0.5 × level) × (1 − y)). For example, y 0.25 and level 0.5
    // give 0.35 × 0.75 = 0.2625.
    const Case cases[] {
        { 0.5f, 0.0f, 0.1f },  // no fizz: every core at the floor of 0.1
        { 0.0f, 0.0f, 0.1f },  { 0.0f, 1.0f, 0.6f }, // full fizz: alphaScale 0.6 at the top
        { 0.5f, 1.0f, 0.3f },  { 1.0f, 1.0f, 0.1f }, { 0.25f, 0.5f, 0.2625f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (BubbleField::alpha (c.y, c.level), c.alpha) << c.y << ", " << c.level;
}

TEST_F (EditorTest, BubblesShowOnlyWhenRisenAndCarbonated)
{
    set (ParameterIDs::Filter::fizzAmount, 100.0f);
    panel().getFizzKnob().setVisible (false); // its rings move too
    const auto fresh = renderOwnPaint (*editor);

    auto differingPixels = [&] (const juce::Image& image) {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                n += grainFree (x, y) && image.getPixelAt (x, y) != fresh.getPixelAt (x, y) ? 1 : 0;
        return n;
    };

    // Every new bubble starts at or below the bottom edge: nothing shows yet.
    EXPECT_EQ (differingPixels (renderOwnPaint (*editor)), 0);

    tickAll (*editor, 250);
    // After 250 ticks bubbles have risen into view; more than 200 changed pixels shows they are
    // drawn.
    EXPECT_GT (differingPixels (renderOwnPaint (*editor)), 200);

    set (ParameterIDs::Filter::carbonated, 0.0f);
    // No tick comes between the switch and this paint, so the bubbles disappear on the very next
    // paint.
    EXPECT_EQ (differingPixels (renderOwnPaint (*editor)), 0);
}

TEST_F (EditorTest, ThemeButtonSwitchesBackAndForth)
{
    ASSERT_EQ (ZuvoColors::Theme::currentTheme, 1);
    // onClick is called directly, so the button's own click handling is bypassed and only its
    // handler is tested.
    themeButton().onClick();
    EXPECT_EQ (ZuvoColors::Theme::currentTheme, 0);
    EXPECT_EQ (themeButton().getButtonText(), "L");
    themeButton().onClick();
    EXPECT_EQ (ZuvoColors::Theme::currentTheme, 1);
    EXPECT_EQ (themeButton().getButtonText(), "D");

    // From a theme value other than 0 or 1, a click lands on 0.
    ZuvoColors::Theme::currentTheme = 5;
    themeButton().onClick();
    EXPECT_EQ (ZuvoColors::Theme::currentTheme, 0);
}

TEST_F (EditorTest, ThemeOutlivesTheWindow)
{
    themeButton().onClick();
    editor.reset();
    // The second editor comes from the same processor after the first has been destroyed. It must
    // pick up the light theme rather than start from its default.
    editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
    EXPECT_EQ (ZuvoColors::Theme::currentTheme, 0);
    EXPECT_EQ (themeButton().getButtonText(), "L") << "a window opened in the light theme must not claim dark";
    themeButton().onClick();
    EXPECT_EQ (ZuvoColors::Theme::currentTheme, 1);
    EXPECT_EQ (themeButton().getButtonText(), "D");
}

TEST_F (EditorTest, NamesTakeTheAccentFromTheFirstTick)
{
    EXPECT_EQ (title().findColour (juce::Label::textColourId), ZuvoColors::zuvoCream);
    set (ParameterIDs::Flavor::type, 3.0f);
    // Before any tick, the editor still reports flavour 0 even though the parameter is already 3.
    EXPECT_EQ (editor->getFlavor(), 0);

    editor->tick();
    EXPECT_EQ (editor->getFlavor(), 3);
    EXPECT_EQ (title().findColour (juce::Label::textColourId), ZuvoColors::getLegibleAccent (3));
    EXPECT_EQ (maker().findColour (juce::Label::textColourId), ZuvoColors::getLegibleAccent (3));
}

TEST_F (EditorTest, NamesUseTheEmbeddedTypefacesAndDrawThem)
{
    EXPECT_EQ (title().getFont().getTypefaceName(), "Pacifico");
    EXPECT_FLOAT_EQ (title().getFont().getHeight(), 42.0f);
    EXPECT_EQ (maker().getFont().getTypefaceName(), "Lobster");
    EXPECT_FLOAT_EQ (maker().getFont().getHeight(), 16.0f);

    editor->tick();
    const auto image = render (*editor);
    for (auto* label : { &title(), &maker() })
    {
        int accentPixels = 0;
        const auto area = label->getBounds();
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                accentPixels += channelDistance (image.getPixelAt (x, y), ZuvoColors::getLegibleAccent (0)) < 40 ? 1 : 0;
        EXPECT_GT (accentPixels, 30) << label->getText();
    }
}

TEST (BinaryResources, FindsBothTypefacesByName)
{
    struct Case { const char* name; const char* data; int size; const char* file; };
    for (const auto& c : { Case { "PacificoRegular_ttf", BinaryData::PacificoRegular_ttf, BinaryData::PacificoRegular_ttfSize,
                                  "Pacifico-Regular.ttf" },
                           Case { "LobsterRegular_ttf", BinaryData::LobsterRegular_ttf, BinaryData::LobsterRegular_ttfSize,
                                  "Lobster-Regular.ttf" } })
    {
        // size starts at −1 so the test can see that every lookup writes it.
        int size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (c.name, size), c.data);
        EXPECT_EQ (size, c.size);
        // More than 300000 bytes shows that the whole font file was embedded.
        EXPECT_GT (size, 300000);
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (c.name), c.file);
    }

    // An empty name, a name without its suffix, and the original file name all fail: lookup
    // accepts only the exact resource name.
    for (const char* unknown : { "", "PacificoRegular", "Lobster-Regular.ttf" })
    {
        int size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (unknown, size), nullptr) << unknown;
        EXPECT_EQ (size, 0) << unknown;
        EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (unknown), nullptr) << unknown;
    }

    int size = -1;
    EXPECT_EQ (BinaryData::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}

// A frame repaints only what it names: two whole renders, one before a tick and one after, may
// differ nowhere else, or the screen would keep stale pixels there.
TEST_F (EditorTest, AFrameRepaintsEverythingThatMoved)
{
    // carbonated defaults to true, so the last three cases are the only flat ones.
    struct Case { int flavor, width, height; bool carbonated = true; };
    const Case cases[] { { 0, 420, 560 }, { 1, 420, 560 }, { 2, 420, 560 }, { 3, 420, 560 },
                         { 4, 420, 560 }, { 0, 350, 450 }, { 2, 600, 800 },
                         { 0, 420, 560, false }, { 3, 350, 450, false }, { 4, 600, 800, false } };
    set (ParameterIDs::Filter::fizzAmount, 100.0f);

    for (const auto& c : cases)
    {
        set (ParameterIDs::Flavor::type, static_cast<float> (c.flavor));
        set (ParameterIDs::Filter::carbonated, c.carbonated ? 1.0f : 0.0f);
        editor->setSize (c.width, c.height);
        // Past every bubble's start delay; the rings' cycle is 50 ticks.
        tickAll (*editor, 130);

        // Each frame is compared with the render just before it, so pixels that stay outside the
        // named area must hold across all 60 frames.
        auto before = render (*editor);
        int checkedStill = 0;
        for (int frame = 0; frame < 60; ++frame)
        {
            editor->tick();
            const auto after = render (*editor);
            const auto& moved = editor->getLastFrameArea();
            int stale = 0;
            for (int y = 0; y < after.getHeight(); ++y)
                for (int x = 0; x < after.getWidth(); ++x)
                    if (! moved.containsPoint ({ x, y }))
                    {
                        // Counts every pixel checked outside the named area; the EXPECT below
                        // requires at least one, so a frame area covering the whole window would
                        // not pass.
                        ++checkedStill;
                        stale += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;
                    }
            ASSERT_EQ (stale, 0) << "flavour " << c.flavor << ", " << c.width << "x" << c.height << ", frame " << frame
                                 << (c.carbonated ? "" : ", flat");
            before = after;
        }
        // The dial's middle is left alone: a frame repaints less than the whole knob.
        EXPECT_GT (checkedStill, 0);
    }
}

// The window keeps its own picture and renews only what moved: frame after frame, it must stay
// what drawing it whole gives. A size change makes the window draw it whole. A drag of the dial
// brings its glow over the middle, which the frame after the drag must take away.
TEST_F (EditorTest, APictureRenewedFrameByFrameEqualsOneDrawnWhole)
{
    struct Case { int flavor, width, height; float scale; bool carbonated = true; };
    const Case cases[] { { 0, 420, 560, 1.0f }, { 1, 420, 560, 1.0f }, { 2, 420, 560, 1.0f }, { 3, 420, 560, 1.0f },
                         { 4, 420, 560, 1.0f }, { 2, 600, 800, 1.0f }, { 0, 420, 560, 2.0f }, { 3, 350, 450, 1.5f },
                         { 1, 420, 560, 1.0f, false }, { 0, 420, 560, 1.5f, false }, { 2, 600, 800, 2.0f, false } };
    set (ParameterIDs::Filter::fizzAmount, 100.0f);

    for (const auto& c : cases)
    {
        // The window as a screen of that pixel scale shows it.
        auto render = [&] (Editor& e) { return e.createComponentSnapshot (e.getLocalBounds(), true, c.scale); };
        set (ParameterIDs::Flavor::type, static_cast<float> (c.flavor));
        set (ParameterIDs::Filter::carbonated, c.carbonated ? 1.0f : 0.0f);
        editor->setSize (c.width, c.height);
        tickAll (*editor, 130);
        // The snapshot is thrown away; it makes the window draw its picture at this size and scale
        // before the frames begin, so the later frames only renew it.
        render (*editor);

        auto& dial = *child<juce::Slider> (panel().getFizzKnob());
        for (int frame = 0; frame < 30; ++frame)
        {
            // The drag runs from frame 10 to frame 14, so frames 10 to 13 show the glow and frame
            // 14 must show it removed.
            if (frame == 10)
                dial.onDragStart();
            if (frame == 14)
                dial.onDragEnd();
            editor->tick();
            // Taken before the size change, so it shows the picture renewed frame by frame.
            const auto renewed = render (*editor);

            // Widening by one pixel and back makes the window draw everything again, so whole is
            // the reference the renewed picture must equal.
            editor->setSize (c.width + 1, c.height);
            render (*editor);
            editor->setSize (c.width, c.height);
            const auto whole = render (*editor);

            ASSERT_EQ (countDifferent (renewed, whole, whole.getBounds()), 0)
                << "flavour " << c.flavor << ", " << c.width << "x" << c.height << " at " << c.scale << ", frame " << frame
                << (c.carbonated ? "" : ", flat");
        }
    }
}

// Flat, only the rings move: between two frames nothing changes but pixels within the bands the
// rings swept, and the title and rays hold their pose. Switched on again, everything moves.
TEST_F (EditorTest, FlatFramesRedrawOnlyTheRings)
{
    set (ParameterIDs::Filter::fizzAmount, 80.0f);
    set (ParameterIDs::Filter::carbonated, 0.0f);
    tickAll (*editor, 20);

    auto& knob = panel().getFizzKnob();
    // The ring centre in the editor's coordinates, to compare with rendered pixel positions.
    const auto centre = editor->getLocalPoint (&knob, knob.getRingCentre());
    const auto pose = knob.getPosePhase();
    auto before = render (*editor);
    int changed = 0;
    for (int frame = 0; frame < 50; ++frame)
    {
        const auto radiiBefore = knob.getRingRadii();
        editor->tick();
        const auto radiiNow = knob.getRingRadii();
        const auto after = render (*editor);
        for (int y = 0; y < after.getHeight(); ++y)
            for (int x = 0; x < after.getWidth(); ++x)
            {
                if (after.getPixelAt (x, y) == before.getPixelAt (x, y))
                    continue;
                ++changed;
                // Distance is measured from the pixel's centre, hence the 0.5 offsets.
                const auto d = centre.getDistanceFrom ({ static_cast<float> (x) + 0.5f, static_cast<float> (y) + 0.5f });
                bool inABand = false;
                for (size_t k = 0; k < 3; ++k)
                    inABand = inABand
                              || (d >= juce::jmin (radiiBefore[k], radiiNow[k]) - FizzKnob::ringReach() - 0.75f
                                  && d <= juce::jmax (radiiBefore[k], radiiNow[k]) + FizzKnob::ringReach() + 0.75f);
                ASSERT_TRUE (inABand) << "pixel " << x << ", " << y << " at " << d << " from the rings' centre, frame " << frame
                                      << " " << before.getPixelAt (x, y).toDisplayString (true) << " -> " << after.getPixelAt (x, y).toDisplayString (true)
                                      << " radii " << radiiBefore[0] << " " << radiiBefore[1] << " " << radiiBefore[2] << " / " << radiiNow[0] << " " << radiiNow[1] << " " << radiiNow[2];
            }
        // While flat, the pose phase stays where it was, which keeps the title and rays still.
        EXPECT_EQ (knob.getPosePhase(), pose);
        before = after;
    }
    EXPECT_GT (changed, 1000) << "the rings should still pulse";

    set (ParameterIDs::Filter::carbonated, 1.0f);
    editor->tick();
    EXPECT_NE (knob.getPosePhase(), pose);
    // One carbonated tick moves the pose phase on and brings it back in step with the animation
    // phase.
    EXPECT_EQ (knob.getPosePhase(), knob.getAnimationPhase());
}

// Flat frames lay the held rays from a picture of their own; they must show where the ordinary
// frames draw them. Switched on without a frame passing, only the bubbles appear.
TEST_F (EditorTest, FlatFramesShowTheRaysWhereOrdinaryFramesDrawThem)
{
    set (ParameterIDs::Filter::fizzAmount, 80.0f);
    set (ParameterIDs::Filter::carbonated, 0.0f);
    tickAll (*editor, 140);
    const auto flat = render (*editor);
    set (ParameterIDs::Filter::carbonated, 1.0f);
    // Rendered without a tick, so this is the first ordinary frame after a flat stretch.
    const auto carbonated = render (*editor);

    auto& knob = panel().getFizzKnob();
    const auto centre = editor->getLocalPoint (&knob, knob.getRingCentre());
    const auto half = static_cast<float> (child<juce::Slider> (knob)->getWidth()) / 2.0f;
    int compared = 0;
    for (int k = 0; k < 12; ++k)
    {
        // The middle of ray k, 55 to 65 points outside the dial's edge.
        const auto a = juce::MathConstants<float>::twoPi * (knob.getPosePhase() / 2.0f + static_cast<float> (k) / 12.0f);
        const auto at = (centre + juce::Point<float> (std::cos (a), std::sin (a)) * (half + 60.0f)).toInt();
        // Points outside the window are skipped, as are points inside any bubble, since bubbles
        // appear only in the carbonated render.
        if (! editor->getLocalBounds().contains (at)
            || std::any_of (editor->getBubbles().begin(), editor->getBubbles().end(),
                            [&] (const auto& b) { return editor->bubbleArea (b).contains (at); }))
            continue;
        ++compared;
        EXPECT_LE (channelDistance (flat.getPixelAt (at.x, at.y), carbonated.getPixelAt (at.x, at.y)), 1) << "ray " << k;
    }
    // At least 4 of the 12 rays must be compared, so the test cannot pass while skipping almost
    // every ray.
    EXPECT_GE (compared, 4);
}

TEST (FrameClock, GivesSixtyTwoAndAHalfFramesASecondAtAnyRefreshRate)
{
    for (const auto hz : { 50.0, 60.0, 100.0, 144.0, 240.0 })
    {
        // A 16 ms frame gives 1000 / 16 = 62.5 frames a second, or 625 frames in the ten seconds
        // simulated.
        FrameClock clock (16.0);
        int frames = 0, most = 0;
        // The loop covers t = 0 to t = 10000 ms inclusive, one call per display refresh.
        for (int refresh = 0; refresh <= static_cast<int> (10.0 * hz); ++refresh)
        {
            const auto due = clock.framesDue (1000.0 * refresh / hz);
            frames += due;
            most = std::max (most, due);
        }
        EXPECT_NEAR (frames, 625, 1) << hz << " Hz";
        // At 50 Hz a refresh comes every 20 ms, more than one 16 ms frame, so some refreshes are
        // owed two frames. At 62.5 Hz and above, no refresh is owed more than one.
        EXPECT_LE (most, hz < 62.5 ? 2 : 1) << hz << " Hz";
    }
}

TEST (FrameClock, CatchesUpAFewFramesAfterAStall)
{
    FrameClock clock (16.0);
    clock.framesDue (0.0);
    // A 5000 ms gap would cover 312 frames, but only 4 are caught up. The clock then goes on from
    // there, so 16 ms later exactly one frame is due.
    EXPECT_EQ (clock.framesDue (5000.0), 4);
    EXPECT_EQ (clock.framesDue (5016.0), 1);
    EXPECT_EQ (clock.framesDue (5016.0), 0) << "a repeated refresh is no new time";
}
