// The window on screens of 1, 1.5 and 2 pixels per point, read back from the X server: what the
// frames leave on the screen, and how the dial's cap shades.

#include "OnScreen.h"

#include "drawing/ZuvoLookAndFeel.h"

namespace
{
using namespace EditorTestSupport;

// The window's pixels as the X server holds them, i.e. what the screen shows.
juce::Image grabScreen (void* nativeWindow)
{
    auto* library = dlopen ("libX11.so.6", RTLD_NOW);
    if (library == nullptr)
        return {};

    using Display = void;
    struct Symbols
    {
        Display* (*open) (const char*);
        int (*sync) (Display*, int);
        int (*geometry) (Display*, unsigned long, unsigned long*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*);
        void* (*getImage) (Display*, unsigned long, int, int, unsigned, unsigned, unsigned long, int);
        unsigned long (*getPixel) (void*, int, int);
        int (*destroyImage) (void*);
        int (*close) (Display*);
    } x {};
    x.open = reinterpret_cast<decltype (x.open)> (dlsym (library, "XOpenDisplay"));
    x.sync = reinterpret_cast<decltype (x.sync)> (dlsym (library, "XSync"));
    x.geometry = reinterpret_cast<decltype (x.geometry)> (dlsym (library, "XGetGeometry"));
    x.getImage = reinterpret_cast<decltype (x.getImage)> (dlsym (library, "XGetImage"));
    x.getPixel = reinterpret_cast<decltype (x.getPixel)> (dlsym (library, "XGetPixel"));
    x.destroyImage = reinterpret_cast<decltype (x.destroyImage)> (dlsym (library, "XDestroyImage"));
    x.close = reinterpret_cast<decltype (x.close)> (dlsym (library, "XCloseDisplay"));

    juce::Image result;
    Display* display = nullptr;
    if (x.open != nullptr && x.sync != nullptr && x.geometry != nullptr && x.getImage != nullptr && x.getPixel != nullptr
        && x.destroyImage != nullptr && x.close != nullptr && (display = x.open (nullptr)) != nullptr)
    {
        const auto window = static_cast<unsigned long> (reinterpret_cast<juce::pointer_sized_uint> (nativeWindow));
        unsigned long root = 0;
        int left = 0, top = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        x.sync (display, 0);
        constexpr unsigned long allPlanes = ~0UL;
        constexpr int zPixmap = 2;
        if (x.geometry (display, window, &root, &left, &top, &width, &height, &border, &depth) != 0 && depth >= 24)
            if (auto* image = x.getImage (display, window, 0, 0, width, height, allPlanes, zPixmap))
            {
                result = juce::Image (juce::Image::RGB, static_cast<int> (width), static_cast<int> (height), false,
                                      juce::SoftwareImageType());
                for (int y = 0; y < result.getHeight(); ++y)
                    for (int px = 0; px < result.getWidth(); ++px)
                        result.setPixelAt (px, y, juce::Colour (static_cast<juce::uint32> (0xFF000000 | (x.getPixel (image, px, y) & 0xFFFFFF))));
                x.destroyImage (image);
            }
        x.close (display);
    }
    dlclose (library);
    return result;
}

struct Difference
{
    int pixels = 0, largest = 0;
    juce::Rectangle<int> where;
};

Difference compare (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, juce::Rectangle<int> except = {})
{
    Difference d;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            if (except.contains (x, y))
                continue;
            const auto step = channelDistance (a.getPixelAt (x, y), b.getPixelAt (x, y));
            d.pixels += step > 0 ? 1 : 0;
            if (step > 0)
                d.where = d.where.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : d.where.getUnion ({ x, y, 1, 1 });
            d.largest = juce::jmax (d.largest, step);
        }
    return d;
}

float luminance (juce::Colour c)
{
    return 0.2126f * static_cast<float> (c.getRed()) + 0.7152f * static_cast<float> (c.getGreen())
           + 0.0722f * static_cast<float> (c.getBlue());
}

void repaintAll (juce::Component& c)
{
    c.repaint();
    for (auto* child : c.getChildren())
        repaintAll (*child);
}

class Crisp : public OnScreen
{
protected:
    ~Crisp() override
    {
        editor->removeFromDesktop();
        juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
    }

    // The window shown anew on a screen of that many pixels per point.
    void showAt (float scale)
    {
        editor->removeFromDesktop();
        juce::Desktop::getInstance().setGlobalScaleFactor (scale);
        editor->addToDesktop (0);
        editor->setVisible (true);
        live (100);
    }

    // The window paints all it asked for, without letting a frame pass.
    void paintNow() { editor->getPeer()->performAnyPendingRepaintsNow(); }

    // The window's paints go down its own connection to the X server, and the picture is read
    // back through another: the server may not have done the last paints yet (small ones may not
    // even have left the window's buffer). A round trip on the window's connection, which a
    // property read is, has the server do all of them first.
    juce::Image screen()
    {
        paintNow();
        editor->getPeer()->isMinimised();
        return grabScreen (editor->getWindowHandle());
    }

    // The same moment drawn whole: the window's own pictures are dropped (a size change does
    // that) and every control's cached picture with them.
    juce::Image drawnWhole()
    {
        const auto w = editor->getWidth(), h = editor->getHeight();
        editor->setSize (w + 1, h);
        editor->createComponentSnapshot (editor->getLocalBounds());
        editor->setSize (w, h);
        repaintAll (*editor);
        return screen();
    }

    // The dial's centre on the screen, and its layers' radii there.
    struct DialOnScreen
    {
        juce::Point<float> centre;
        ZuvoLookAndFeel::DialGeometry geometry;
    };

    DialOnScreen dialOnScreen (float scale)
    {
        auto& d = dial();
        const auto g = ZuvoLookAndFeel::dialGeometry (d.getLocalBounds(), 0.5f, 0.0f, 1.0f);
        return { editor->getLocalPoint (&d, g.centre) * scale, g };
    }

    static constexpr float scales[] { 1.0f, 1.5f, 2.0f };

    // What the window keeps as pictures over the glass: the names, the theme button, the dial
    // and its read-out.
    std::vector<juce::Component*> pictured = [this] {
        std::vector<juce::Component*> found;
        for (auto* parent : { static_cast<juce::Component*> (editor.get()), static_cast<juce::Component*> (&panel().getFizzKnob()) })
            for (auto* c : parent->getChildren())
                if (c->getCachedComponentImage() != nullptr)
                    found.push_back (c);
        return found;
    }();
};
} // namespace

// Frames renew only what moved; on the screen that must add up to what drawing the window whole
// gives, bubbles rising or flat, at every pixel scale. The controls the window keeps as pictures
// (the dial's cap, the names, the read-out, the theme button) must show as they do drawn straight
// onto the screen at that scale.
TEST_F (Crisp, FramesLeaveOnScreenWhatAWholeRedrawShowsAtEveryScale)
{
    setParameter (processor.apvts, ParameterIDs::Filter::fizzAmount, 80.0f);
    for (const auto scale : scales)
        for (const auto carbonated : { true, false })
        {
            const auto where = juce::String (scale) + "x" + (carbonated ? "" : ", flat");
            showAt (scale);
            setParameter (processor.apvts, ParameterIDs::Filter::carbonated, carbonated ? 1.0f : 0.0f);

            // Frame by frame as the display's refreshes give them, each put on the screen before the next.
            paintNow();
            for (int frame = 0; frame < 150; ++frame)
            {
                editor->tick();
                paintNow();
            }
            const auto renewed = screen();
            ASSERT_TRUE (renewed.isValid()) << where << ": cannot read the screen back";
            ASSERT_EQ (renewed.getWidth(), juce::roundToInt (420.0f * scale)) << where;
            ASSERT_EQ (renewed.getHeight(), juce::roundToInt (560.0f * scale)) << where;

            // The framework's resize grip is left out: its lines shade an edge pixel up to 10 levels
            // differently when the screen renews a part of the window that starts left of it
            // (drawn off screen into a picture at that offset, the same happens).
            const auto grip = (child<juce::ResizableCornerComponent> (*editor)->getBounds().toFloat() * scale)
                                  .getSmallestIntegerContainer()
                                  .expanded (1);
            const auto whole = drawnWhole();
            const auto difference = compare (renewed, whole, whole.getBounds(), grip);
            // The same drawing calls into the same pixels. At 1.5 pixels per point the controls'
            // edges fall mid-pixel, and the framework works out their coverage from where the
            // part being renewed starts: an edge pixel may round a level the other way.
            const auto wholePixels = juce::exactlyEqual (std::floor (scale), scale);
            EXPECT_LE (difference.largest, wholePixels ? 0 : 1) << where << ", " << difference.pixels << " pixels in "
                                                                << difference.where.toString();

            // Every control the window may keep as a picture, drawn straight onto the screen.
            std::vector<std::pair<juce::Component*, bool>> controls;
            for (auto* c : pictured)
            {
                controls.push_back ({ c, c->getCachedComponentImage() != nullptr });
                c->setBufferedToImage (false);
            }
            repaintAll (*editor);
            const auto direct = screen();
            for (auto [c, buffered] : controls)
            {
                c->setBufferedToImage (buffered);
                const auto area = (editor->getLocalArea (c, c->getLocalBounds()).toFloat() * scale).getSmallestIntegerContainer();
                // A kept picture holds translucent edges as premultiplied 8-bit colour, and laying
                // it on the glass truncates once more: up to a level each, so two where both fall
                // the same way (seen at 1x in some animation states). A picture stretched by a
                // fraction of a pixel blurs every edge by far more (5 to 20 levels).
                EXPECT_LE (compare (whole, direct, area).largest, 2) << where << ", " << c->getTitle() << " " << c->getName()
                                                                    << " at " << area.toString();
            }
            repaintAll (*editor);
        }
}

// Along a radius (to the right, clear of the pointer and the highlight), from the groove to the
// rim, the cap's shade moves one way only and in small steps: no bands.
TEST_F (Crisp, TheCapFadesTowardsItsRimWithoutStepsAtEveryScale)
{
    for (const auto scale : scales)
    {
        const auto where = juce::String (scale) + "x";
        showAt (scale);
        const auto image = drawnWhole();
        ASSERT_TRUE (image.isValid()) << where;

        const auto [centre, d] = dialOnScreen (scale);
        const auto y = static_cast<int> (std::floor (centre.y));
        // From the groove's stroke (2 points wide) and its edge pixel to the rim's edge pixel.
        const auto from = static_cast<int> (std::ceil (centre.x + (0.5f * d.groove.getWidth() + 1.0f) * scale + 1.0f));
        const auto to = static_cast<int> (std::floor (centre.x + 0.5f * d.body.getWidth() * scale - 1.0f));
        ASSERT_GE (to - from, 6) << where;

        std::vector<float> shade;
        for (int x = from; x <= to; ++x)
            shade.push_back (luminance (image.getPixelAt (x, y)));

        float largest = 0.0f, total = 0.0f, against = 0.0f;
        const auto direction = shade.back() < shade.front() ? -1.0f : 1.0f;
        juce::String profile;
        for (size_t i = 1; i < shade.size(); ++i)
        {
            const auto step = direction * (shade[i] - shade[i - 1]);
            largest = juce::jmax (largest, step);
            against = juce::jmax (against, -step);
            total += step;
            profile << juce::String (shade[i], 1) << " ";
        }
        // The fade: from the first pixel whose shade moves to the last.
        size_t first = 0, last = 0;
        for (size_t i = 1; i < shade.size(); ++i)
            if (std::abs (shade[i] - shade[i - 1]) >= 0.5f)
            {
                first = first == 0 ? i : first;
                last = i;
            }
        ASSERT_GT (last, first) << where << ": the cap does not fade: " << profile;
        // A pixel's 8-bit channels round the shade by up to a level either way.
        EXPECT_LE (against, 1.5f) << where << ": the shade turns back: " << profile;
        // A smooth fade spreads its change over the pixels it crosses; a band edge puts several
        // pixels' worth into one. Twice the mean step, and the rounding, is the most a fade takes.
        const auto mean = total / static_cast<float> (last - first + 1);
        EXPECT_LE (largest, 2.0f * mean + 2.0f) << where << ": a step of " << largest << " where the mean is " << mean << ": "
                                                << profile;
    }
}
