// The level matching as a listener hears it: music leaves as loud as it came in, and a change
// of level settles without a swell of the matching's own. Loudness is measured by libebur128,
// independently of the plug-in's own K-weighting.
#include "ChainHost.h"
#include "../LoudnessMeasure.h"
#include "../SpeechSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace
{
using namespace ChainHost;

juce::AudioBuffer<float> processed (const Settings& s, const juce::AudioBuffer<float>& input, double sampleRate)
{
    Host host (s, sampleRate, 512);
    auto buffer = input;
    host.run (buffer);
    return buffer;
}

struct Music
{
    const char* name;
    juce::AudioBuffer<float> audio;
};

// At -18 LUFS, as a mix is often levelled before it meets an effect. Drums and speech come and
// go, so only the steady pair suits the level steps.
std::vector<Music> musicAt (double sampleRate, int length, bool withGaps = false)
{
    std::vector<Music> music;
    music.push_back ({ "pink noise", TestSignals::pinkNoise (0.1f, length, 11, sampleRate) });
    music.push_back ({ "chord", TestSignals::chord (length, sampleRate) });
    if (withGaps)
    {
        music.push_back ({ "drums", TestSignals::drumLoop (length, sampleRate) });
        auto words = TestSignals::speech (length, sampleRate);
        if (words.getNumSamples() > 0)
            music.push_back ({ "speech", std::move (words) });
        else
            ADD_FAILURE() << "espeak-ng is not installed: speech is not measured";
    }
    for (auto& m : music)
        LoudnessMeasure::scaleTo (m.audio, -18.0, sampleRate);
    return music;
}
} // namespace

TEST (LevelMatching, MusicLeavesAsLoudAsItCameIn)
{
    // Integrated loudness from 1.5 s on, once the matching has followed the music in; 1 LU is
    // about the smallest change of level a listener notices on music. The drum loop and speech
    // are mostly gaps, which the matching must not learn from; Lemon-Lime flat leaves the drum
    // loop without its kick, and Orange Cream flat with little but the kick.
    for (const double sampleRate : { 44100.0, 96000.0 })
    {
        const auto length = juce::roundToInt (5.0 * sampleRate), from = juce::roundToInt (1.5 * sampleRate);
        for (const auto& m : musicAt (sampleRate, length, true))
        {
            const auto in = LoudnessMeasure::integrated (m.audio, from, length, sampleRate);
            for (int flavor = 0; flavor < 5; ++flavor)
                for (const bool carbonated : { true, false })
                    for (const float fizz : { 50.0f, 100.0f })
                    {
                        const Settings s { flavor, carbonated, true, fizz };
                        const auto out = LoudnessMeasure::integrated (processed (s, m.audio, sampleRate), from, length, sampleRate);
                        EXPECT_NEAR (out - in, 0.0, 1.0) << m.name << ", " << describe (s) << " at " << sampleRate << " Hz";
                    }
        }
    }
}

TEST (LevelMatching, ALevelStepSettlesWithoutASwellOfItsOwnAndADropWithinHalfASecond)
{
    // Steady material, 3 s at -18 LUFS, then moved by the step for 3 s. The momentary loudness
    // (400 ms) of the new level may not rise more than 3 LU above where it settles (the last
    // second), and is within 1 LU of it 500 ms after the step: 1 LU is about the smallest change
    // a listener notices on music. That window is taken as output over input, against the settled output
    // over input, since the chord's own momentary loudness beats by a few tenths of a LU. The flavours' own delays and ringing carry the loud passage
    // on for a few milliseconds (Orange Cream's resonance, Grape's vibrato), so the new level is
    // measured from 50 ms after the step on.
    for (const double sampleRate : { 44100.0, 96000.0 })
    {
        const auto half = juce::roundToInt (3.0 * sampleRate), length = 2 * half, from = half + juce::roundToInt (0.05 * sampleRate);
        for (const auto& m : musicAt (sampleRate, length))
            for (const double stepDb : { -24.0, -12.0, 12.0, 24.0 })
            {
                auto input = m.audio;
                input.applyGain (half, half, (float) juce::Decibels::decibelsToGain (stepDb));
                const auto inputAfter = LoudnessMeasure::of (input, from, length, sampleRate).momentary;
                for (int flavor = 0; flavor < 5; ++flavor)
                    for (const bool carbonated : { true, false })
                        for (const float fizz : { 50.0f, 100.0f })
                        {
                            const Settings s { flavor, carbonated, true, fizz };
                            const auto out = processed (s, input, sampleRate);
                            const auto settled = LoudnessMeasure::integrated (out, length - juce::roundToInt (sampleRate), length, sampleRate);
                            const auto settledChange = settled - LoudnessMeasure::integrated (input, length - juce::roundToInt (sampleRate), length, sampleRate);
                            const auto after = LoudnessMeasure::of (out, from, length, sampleRate).momentary;
                            const auto highest = *std::max_element (after.begin(), after.end());
                            const auto settledBy = (size_t) juce::roundToInt (0.45 / LoudnessMeasure::hop) - 1;
                            const auto changeThen = after[settledBy] - inputAfter[settledBy];
                            const auto where = std::string (m.name) + ", step " + std::to_string ((int) stepDb) + " dB, "
                                               + describe (s).toStdString() + " at " + std::to_string ((int) sampleRate) + " Hz";
                            EXPECT_LE (highest - settled, 3.0) << where;
                            EXPECT_NEAR (changeThen - settledChange, 0.0, 1.0) << where;
                        }
            }
    }
}

// The matching hears the same music the same at any rate: a drum loop, whose gaps and decays
// keep the matching's gates busy, and pink noise, which at 192 kHz reaches far above hearing.
// The signals are made afresh at each rate; 0.3 LU is well below what a listener tells apart.
TEST (LevelMatching, TheSameMusicLeavesAsLoudAt192AsAt48Kilohertz)
{
    std::map<double, std::vector<Music>> music;
    for (const double sampleRate : { 48000.0, 192000.0 })
    {
        const auto length = juce::roundToInt (6.0 * sampleRate);
        music[sampleRate].push_back ({ "drums", TestSignals::drumLoop (length, sampleRate) });
        music[sampleRate].push_back ({ "pink noise", TestSignals::pinkNoise (0.1f, length, 11, sampleRate) });
        for (auto& m : music[sampleRate])
            LoudnessMeasure::scaleTo (m.audio, -18.0, sampleRate);
    }

    for (size_t k = 0; k < music[48000.0].size(); ++k)
        for (int flavor = 0; flavor < 5; ++flavor)
            for (const bool carbonated : { true, false })
            {
                const Settings s { flavor, carbonated, true, 100.0f };
                double lufs[2] {};
                int r = 0;
                for (const double sampleRate : { 48000.0, 192000.0 })
                {
                    const auto& input = music[sampleRate][k].audio;
                    const auto length = input.getNumSamples();
                    lufs[r++] = LoudnessMeasure::integrated (processed (s, input, sampleRate), length / 3, length, sampleRate);
                }
                EXPECT_NEAR (lufs[1], lufs[0], 0.3) << music[48000.0][k].name << ", " << describe (s);
            }
}
