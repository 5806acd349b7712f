#include "EditorTestSupport.h"

#include "editor/PluginEditor.h"
#include "processor/ParameterIDs.h"

namespace
{
using EditorTestSupport::ThemeStateTest;

// The palette as the window shows it: the glass's background in a corner (outside the rounded
// border and the gloss) and the border on the left edge.
struct FlavorColours
{
    const char* flavor;
    juce::uint32 lightBorder, darkBorder, darkBackground;
};

const FlavorColours flavorColours[] {
    { "Cola", 0xFFC67C4E, 0xFFE8944A, 0xFF1E0F08 },       { "Cherry", 0xFFFF3B30, 0xFFFF0055, 0xFF1A0A2E },
    { "Grape", 0xFF9B59B6, 0xFFBB00FF, 0xFF120A2E },      { "Lemon-Lime", 0xFF7EC850, 0xFF39FF14, 0xFF0A1E08 },
    { "Orange Cream", 0xFFFF8C42, 0xFFFF6B1A, 0xFF1E1208 },
};
constexpr juce::uint32 lightBackground = 0xFFFFF8F0;

class ColorScheme : public ThemeStateTest
{
protected:
    struct Shown
    {
        juce::Colour background, border;
    };

    // A window of this instance in a flavour and theme, as it shows after a frame.
    Shown show (int flavor, juce::int32 theme)
    {
        auto* parameter = processor.apvts.getParameter (ParameterIDs::Flavor::type.getParamID());
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (static_cast<float> (flavor)));
        ZuvoColors::Theme::currentTheme = theme;
        EditorTestSupport::tickAll (*editor);
        const auto image = EditorTestSupport::render (*editor);
        return { image.getPixelAt (2, 2), image.getPixelAt (2, 282) };
    }

    ZuvoFilterAudioProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor { processor.createEditor() };
};
} // namespace

// With no theme chosen before, a new window is dark, in Cola.
TEST_F (ColorScheme, ANewWindowOpensDarkInCola)
{
    const auto image = EditorTestSupport::render (*editor);
    EXPECT_EQ (image.getPixelAt (2, 2).getARGB(), flavorColours[0].darkBackground);
    EXPECT_EQ (image.getPixelAt (2, 282).getARGB(), flavorColours[0].darkBorder);
}

TEST_F (ColorScheme, EveryFlavorShowsItsColoursInBothThemes)
{
    for (int flavor = 0; flavor < ZuvoColors::numFlavors; ++flavor)
    {
        const auto& expected = flavorColours[flavor];

        auto shown = show (flavor, ZuvoColors::Theme::light);
        EXPECT_EQ (shown.background.getARGB(), lightBackground) << expected.flavor;
        EXPECT_EQ (shown.border.getARGB(), expected.lightBorder) << expected.flavor;

        shown = show (flavor, ZuvoColors::Theme::dark);
        EXPECT_EQ (shown.background.getARGB(), expected.darkBackground) << expected.flavor;
        EXPECT_EQ (shown.border.getARGB(), expected.darkBorder) << expected.flavor;
    }
}

// The flavour is told by its colour at a glance: in each theme no two flavours' borders are near.
TEST_F (ColorScheme, NoTwoFlavorsLookAlike)
{
    for (const auto theme : { ZuvoColors::Theme::light, ZuvoColors::Theme::dark })
    {
        std::vector<juce::Colour> borders;
        for (int flavor = 0; flavor < ZuvoColors::numFlavors; ++flavor)
            borders.push_back (show (flavor, theme).border);

        for (size_t a = 0; a < borders.size(); ++a)
            for (size_t b = a + 1; b < borders.size(); ++b)
                // Cola and Orange Cream are the nearest pair: 48 steps apart in the dark theme.
                EXPECT_GE (EditorTestSupport::channelDistance (borders[a], borders[b]), 40)
                    << flavorColours[a].flavor << " and " << flavorColours[b].flavor << " in theme " << theme;
    }
}

// An index past either end of the table draws in the nearest flavour's colours, never outside it.
TEST_F (ColorScheme, FlavorOutsideTheTableStaysInside)
{
    for (const auto theme : { ZuvoColors::Theme::light, ZuvoColors::Theme::dark })
    {
        ZuvoColors::Theme::currentTheme = theme;
        EXPECT_EQ (ZuvoColors::getAccent (7), ZuvoColors::getAccent (ZuvoColors::numFlavors - 1)) << theme;
        EXPECT_EQ (ZuvoColors::getAccent (-3), ZuvoColors::getAccent (0)) << theme;
        EXPECT_EQ (ZuvoColors::getBackground (7), ZuvoColors::getBackground (ZuvoColors::numFlavors - 1)) << theme;
        EXPECT_EQ (ZuvoColors::getBackground (-3), ZuvoColors::getBackground (0)) << theme;
    }
}

// Host automation or a loaded state may bring any float; the window must still find a row.
TEST (ColorSchemeIndex, FlavorIndexOfAnyRawValueIsInsideTheTable)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    struct Case { float raw; int index; };
    for (const auto& c : { Case { 0.0f, 0 }, Case { 2.9f, 2 }, Case { 4.0f, 4 }, Case { 7.5f, 4 }, Case { -3.0f, 0 },
                           Case { std::numeric_limits<float>::quiet_NaN(), 0 }, Case { inf, 0 }, Case { -inf, 0 },
                           Case { 3.0e9f, 4 } })
        EXPECT_EQ (ZuvoColors::flavorIndex (c.raw), c.index) << c.raw;
}
