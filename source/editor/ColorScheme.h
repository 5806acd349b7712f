#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The editor's one palette. Every colour drawn in the window comes from here, chosen by the
// process-wide flavour and theme, so a change of either recolours everything at the next paint.
namespace ZuvoColors
{
inline const juce::Colour zuvoRed { 0xFFFF3B30 };
inline const juce::Colour zuvoCream { 0xFFFFF8F0 };
inline const juce::Colour zuvoDark { 0xFF0D0221 };
inline const juce::Colour darkBackground { 0xFF1A0A2E };
inline const juce::Colour darkSurface { 0xFF2D1B4E };
inline const juce::Colour textPrimary { 0xFF2C2C2C };
inline const juce::Colour background { zuvoCream };
inline const juce::Colour border { zuvoRed };

inline const juce::Colour colaAccentLight { 0xFFC67C4E };
inline const juce::Colour colaAccentDark { 0xFFE8944A };
inline const juce::Colour colaDarkBg { 0xFF1E0F08 };
inline const juce::Colour cherryAccentLight { 0xFFFF3B30 };
inline const juce::Colour cherryAccentDark { 0xFFFF0055 };
inline const juce::Colour cherryDarkBg { 0xFF1A0A2E };
inline const juce::Colour grapeAccentLight { 0xFF9B59B6 };
inline const juce::Colour grapeAccentDark { 0xFFBB00FF };
inline const juce::Colour grapeDarkBg { 0xFF120A2E };
inline const juce::Colour lemonLimeAccentLight { 0xFF7EC850 };
inline const juce::Colour lemonLimeAccentDark { 0xFF39FF14 };
inline const juce::Colour lemonLimeDarkBg { 0xFF0A1E08 };
inline const juce::Colour orangeCreamAccentLight { 0xFFFF8C42 };
inline const juce::Colour orangeCreamAccentDark { 0xFFFF6B1A };
inline const juce::Colour orangeCreamDarkBg { 0xFF1E1208 };

inline constexpr int numFlavors = 5;

// The theme is shared by every instance and editor in the process and not saved with the
// plug-in's state; the flavour belongs to each window (its instance's parameter).
// Touched on the message thread only.
namespace Theme
{
inline constexpr juce::int32 light = 0;
inline constexpr juce::int32 dark = 1;

inline juce::int32 currentTheme = dark;
} // namespace Theme

bool isLightTheme();

// The flavour index of a raw "flavorType" value: truncated, kept inside the table, and Cola (the
// parameter's default) for a value that is not finite.
int flavorIndex (float rawValue) noexcept;

// Accent of a flavour in the current theme: borders, bubbles, drawn controls.
juce::Colour getAccent (int flavor);

// Window background: cream in the light theme, the flavour's own dark shade otherwise.
juce::Colour getBackground (int flavor);

// The accent shaded (light theme) or tinted (dark theme) just enough to be read on the glass at
// 4.5:1: names, captions and the "FIZZ" title keep their flavour's hue.
juce::Colour getLegibleAccent (int flavor);

// Plain text: the read-out and the combo box's text and arrow.
juce::Colour getInk();

// What a highlight moves towards: white on the dark glass, the ink on the light one, so a
// highlighted letter stands out more instead of fading into the cream.
juce::Colour getHighlight();

// Text that shows a switched-off state.
juce::Colour getMutedInk();

// WCAG contrast ratio of two opaque colours, 1 to 21.
float contrastRatio (juce::Colour a, juce::Colour b) noexcept;
} // namespace ZuvoColors
