#pragma once

// The listening report's figures for a session that moves: automation, entries after silence,
// and the level matching's gain on a looped band mix.
namespace SessionReport
{
void automation();
void entries();
void pumping();
} // namespace SessionReport
