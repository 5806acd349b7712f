#include "EditorTestSupport.h"

namespace
{
using EditorTestSupport::ThemeStateTest;

struct FlavorColours
{
    const char* flavor;
    juce::uint32 lightAccent, darkAccent, darkBackground;
};

const FlavorColours flavorColours[] {
    { "Cola", 0xFFC67C4E, 0xFFE8944A, 0xFF1E0F08 },       { "Cherry", 0xFFFF3B30, 0xFFFF0055, 0xFF1A0A2E },
    { "Grape", 0xFF9B59B6, 0xFFBB00FF, 0xFF120A2E },      { "Lemon-Lime", 0xFF7EC850, 0xFF39FF14, 0xFF0A1E08 },
    { "Orange Cream", 0xFFFF8C42, 0xFFFF6B1A, 0xFF1E1208 },
};
} // namespace

using ColorScheme = ThemeStateTest;

TEST_F (ColorScheme, ModuleStartsInTheDarkThemeWithCola)
{
    EXPECT_EQ (ZuvoColors::Theme::currentTheme, 1);
    EXPECT_EQ (ZuvoColors::getAccent (0).getARGB(), 0xFFE8944Au);
    EXPECT_EQ (ZuvoColors::getBackground (0).getARGB(), 0xFF1E0F08u);
}

TEST_F (ColorScheme, LookupsFollowFlavorAndTheme)
{
    for (int flavor = 0; flavor < 5; ++flavor)
    {
        const auto& expected = flavorColours[flavor];

        setTheme (flavor, 0);
        EXPECT_EQ (ZuvoColors::getAccent (flavor).getARGB(), expected.lightAccent) << expected.flavor;
        EXPECT_EQ (ZuvoColors::getBackground (flavor).getARGB(), 0xFFFFF8F0u) << expected.flavor;

        setTheme (flavor, 1);
        EXPECT_EQ (ZuvoColors::getAccent (flavor).getARGB(), expected.darkAccent) << expected.flavor;
        EXPECT_EQ (ZuvoColors::getBackground (flavor).getARGB(), expected.darkBackground) << expected.flavor;
    }
}

TEST_F (ColorScheme, SharedEntriesHoldTheirSourceValues)
{
    EXPECT_EQ (ZuvoColors::background, ZuvoColors::zuvoCream);
    EXPECT_EQ (ZuvoColors::border, ZuvoColors::zuvoRed);
    EXPECT_EQ (ZuvoColors::background.getARGB(), 0xFFFFF8F0u);
    EXPECT_EQ (ZuvoColors::border.getARGB(), 0xFFFF3B30u);
    EXPECT_EQ (ZuvoColors::cherryAccentLight, ZuvoColors::zuvoRed);
    EXPECT_EQ (ZuvoColors::cherryDarkBg, ZuvoColors::darkBackground);
}

TEST_F (ColorScheme, FlavorOutsideTheTableStaysInside)
{
    setTheme (7, 1);
    EXPECT_EQ (ZuvoColors::getAccent (7).getARGB(), 0xFFFF6B1Au);
    setTheme (-3, 0);
    EXPECT_EQ (ZuvoColors::getAccent (-3).getARGB(), 0xFFC67C4Eu);
}

// Host automation or a loaded state may bring any float; the window must still find a row.
TEST_F (ColorScheme, FlavorIndexOfAnyRawValueIsInsideTheTable)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    struct Case { float raw; int index; };
    for (const auto& c : { Case { 0.0f, 0 }, Case { 2.9f, 2 }, Case { 4.0f, 4 }, Case { 7.5f, 4 }, Case { -3.0f, 0 },
                           Case { std::numeric_limits<float>::quiet_NaN(), 0 }, Case { inf, 0 }, Case { -inf, 0 },
                           Case { 3.0e9f, 4 } })
        EXPECT_EQ (ZuvoColors::flavorIndex (c.raw), c.index) << c.raw;
}
