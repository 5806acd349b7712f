/*
 * Synthesises the demo's stereo phrase. Drums, bass and chords are added into one buffer, which is
 * then scaled so its peak equals peakGain. Everything is computed from the sample rate alone, and
 * the noise comes from a fixed seed, so the same rate always gives the same samples. Each voice
 * writes through addSample, which drops samples outside the buffer, so a hit or note near the end
 * is cut off rather than written out of range.
 */
#include "demo/DemoPhrase.h"

#include <cmath>

namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;
// Seconds per beat, derived from bpm.
constexpr double beatSeconds = 60.0 / DemoPhrase::bpm;

// A minor, F, C, G: MIDI notes of each two-beat chord, root first.
const int chords[4][4] = { { 57, 60, 64, 69 }, { 53, 57, 60, 65 }, { 48, 55, 60, 64 }, { 55, 59, 62, 67 } };

double noteToHz (int note)
{
    // Equal temperament around MIDI note 69 at 440 Hz. For example, note 57 gives 220 Hz.
    return 440.0 * std::pow (2.0, (note - 69) / 12.0);
}

// Naive sawtooth in [-1, 1]; the aliasing is harmless for a demo and keeps it deterministic.
double saw (double phase)
{
    // phase keeps growing without being wrapped, and only its fraction counts. For example, 1.25
    // gives 2 × 0.25 − 1 = −0.5.
    return 2.0 * (phase - std::floor (phase)) - 1.0;
}

void addSample (juce::AudioBuffer<float>& buffer, int index, double left, double right)
{
    if (index < 0 || index >= buffer.getNumSamples())
        return;

    // Writes to channels 0 and 1, so the buffer needs at least two channels.
    buffer.addSample (0, index, (float) left);
    buffer.addSample (1, index, (float) right);
}

void addKick (juce::AudioBuffer<float>& buffer, double sampleRate, double startSeconds)
{
    const auto start = (int) (startSeconds * sampleRate);
    double phase = 0.0;

    for (int i = 0; i < (int) (0.4 * sampleRate); ++i)
    {
        const auto t = i / sampleRate;
        // The pitch falls from 120 Hz at the hit toward 45 Hz with a 30 ms time constant. The 0.4
        // s body decays with a 120 ms time constant.
        phase += (45.0 + 75.0 * std::exp (-t / 0.03)) / sampleRate;
        const auto value = 0.9 * std::sin (twoPi * phase) * std::exp (-t / 0.12);
        addSample (buffer, start + i, value, value);
    }
}

void addSnare (juce::AudioBuffer<float>& buffer, double sampleRate, double startSeconds, juce::Random& random)
{
    const auto start = (int) (startSeconds * sampleRate);

    for (int i = 0; i < (int) (0.25 * sampleRate); ++i)
    {
        const auto t = i / sampleRate;
        const auto noise = random.nextDouble() * 2.0 - 1.0;
        const auto value = (0.35 * noise + 0.3 * std::sin (twoPi * 190.0 * t)) * std::exp (-t / 0.06);
        // The left channel is 10 % quieter than the right.
        addSample (buffer, start + i, 0.9 * value, value);
    }
}

void addHat (juce::AudioBuffer<float>& buffer, double sampleRate, double startSeconds, juce::Random& random)
{
    const auto start = (int) (startSeconds * sampleRate);
    double previous = 0.0;

    for (int i = 0; i < (int) (0.08 * sampleRate); ++i)
    {
        const auto t = i / sampleRate;
        const auto noise = random.nextDouble() * 2.0 - 1.0;
        const auto bright = noise - previous; // first difference: keeps the top end only
        previous = noise;
        // Each hat is a short burst with a 20 ms decay, with the left channel at 60 % of the
        // right.
        const auto value = 0.12 * bright * std::exp (-t / 0.02);
        addSample (buffer, start + i, 0.6 * value, value);
    }
}
} // namespace

juce::AudioBuffer<float> DemoPhrase::synthesise (double sampleRate)
{
    // The length is lengthSeconds rounded to whole samples at this rate.
    juce::AudioBuffer<float> buffer (2, (int) std::round (lengthSeconds * sampleRate));
    buffer.clear();

    addDrums (buffer, sampleRate);
    addBass (buffer, sampleRate);
    addChords (buffer, sampleRate);

    const auto peak = buffer.getMagnitude (0, buffer.getNumSamples());

    // A silent buffer is left as it is rather than divided by zero.
    if (peak > 0.0f)
        buffer.applyGain (peakGain / peak);

    return buffer;
}

void DemoPhrase::addDrums (juce::AudioBuffer<float>& buffer, double sampleRate)
{
    // One generator feeds every snare and hat in call order, so reordering the calls below changes
    // the noise.
    juce::Random random (20260512);
    const auto beats = bars * 4;

    for (int beat = 0; beat < beats; ++beat)
    {
        const auto beatStart = beat * beatSeconds;

        // Beats are counted from 0 within each bar. Beats 0 and 2 get a kick and beats 1 and 3 a
        // snare. Beat 2 also gets a second kick three quarters of a beat after its first.
        if (beat % 2 == 0)
            addKick (buffer, sampleRate, beatStart);
        else
            addSnare (buffer, sampleRate, beatStart, random);

        if (beat % 4 == 2)
            addKick (buffer, sampleRate, beatStart + 0.75 * beatSeconds);

        // Two hats per beat: one on the beat and one on the off-beat.
        addHat (buffer, sampleRate, beatStart, random);
        addHat (buffer, sampleRate, beatStart + 0.5 * beatSeconds, random);
    }
}

// Eighth notes on the chord roots, an octave and a half down, through a one-pole low-pass.
void DemoPhrase::addBass (juce::AudioBuffer<float>& buffer, double sampleRate)
{
    const auto noteLength = (int) (0.5 * beatSeconds * sampleRate);
    // One-pole low-pass coefficient for a 600 Hz cutoff. At 48 kHz it is 1 − e^(−2π·600/48000) ≈
    // 0.075.
    const auto lowPass = 1.0 - std::exp (-twoPi * 600.0 / sampleRate);
    // phase and smoothed carry on from note to note, so neither the wave nor the filter jumps at a
    // note start.
    double phase = 0.0, smoothed = 0.0;

    for (int note = 0; note < bars * 8; ++note)
    {
        // There are four eighth notes per chord, so notes 0 to 3 follow the first chord. The bass
        // plays two octaves under the chord's root, and every fourth eighth jumps up an octave:
        // note 3 plays 57 − 24 + 12 = 45.
        const auto root = chords[(note / 4) % 4][0] - 24;
        const auto hz = noteToHz (note % 4 == 3 ? root + 12 : root);
        const auto start = note * noteLength;

        for (int i = 0; i < noteLength; ++i)
        {
            phase += hz / sampleRate;
            // Each note restarts its 180 ms decay.
            const auto envelope = std::exp (-(i / sampleRate) / 0.18);
            smoothed += lowPass * (saw (phase) * envelope - smoothed);
            addSample (buffer, start + i, 0.45 * smoothed, 0.45 * smoothed);
        }
    }
}

// Soft saw chords, two beats each, detuned a little between the channels for width.
void DemoPhrase::addChords (juce::AudioBuffer<float>& buffer, double sampleRate)
{
    const auto chordLength = (int) (2.0 * beatSeconds * sampleRate);
    const auto lowPass = 1.0 - std::exp (-twoPi * 2500.0 / sampleRate);

    for (int chord = 0; chord < bars * 2; ++chord)
    {
        const auto start = chord * chordLength;
        // The phases and filter state restart with every chord.
        double phases[4][2] {};
        double smoothed[2] {};

        for (int i = 0; i < chordLength; ++i)
        {
            const auto t = i / sampleRate;
            // A 20 ms linear attack, multiplied by a 0.9 s exponential decay.
            const auto envelope = std::min (1.0, t / 0.02) * std::exp (-t / 0.9);
            double sums[2] {};

            for (int voice = 0; voice < 4; ++voice)
                for (int side = 0; side < 2; ++side)
                {
                    // The left channel runs 0.2 % flat and the right 0.2 % sharp.
                    phases[voice][side] += noteToHz (chords[chord % 4][voice]) * (side == 0 ? 0.998 : 1.002) / sampleRate;
                    sums[side] += saw (phases[voice][side]);
                }

            for (int side = 0; side < 2; ++side)
                smoothed[side] += lowPass * (0.06 * envelope * sums[side] - smoothed[side]);

            addSample (buffer, start + i, smoothed[0], smoothed[1]);
        }
    }
}
