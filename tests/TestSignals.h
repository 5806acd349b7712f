#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// Test signals shared by the test programs.
namespace TestSignals
{
// Pink noise from 20 Hz up, as engineers measure with: Kellet's economy filter on seeded white
// noise, then a second-order Butterworth high-pass at 20 Hz, scaled to the given RMS.
inline juce::AudioBuffer<float> pinkNoise (float rmsLevel, int length, int seed, double sampleRate = 48000.0)
{
    const auto pi = juce::MathConstants<double>::pi;
    const auto k = std::tan (pi * 20.0 / sampleRate), norm = 1.0 / (1.0 + std::sqrt (2.0) * k + k * k);
    const auto a1 = 2.0 * (k * k - 1.0) * norm, a2 = (1.0 - std::sqrt (2.0) * k + k * k) * norm;

    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (2, length);
    for (int ch = 0; ch < 2; ++ch)
    {
        double b0 = 0.0, b1 = 0.0, b2 = 0.0, x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
        for (int i = 0; i < length; ++i)
        {
            const auto white = 2.0 * random.nextDouble() - 1.0;
            b0 = 0.99765 * b0 + white * 0.0990460;
            b1 = 0.96300 * b1 + white * 0.2965164;
            b2 = 0.57000 * b2 + white * 1.0526913;
            const auto x = b0 + b1 + b2 + white * 0.1848;
            const auto y = norm * (x - 2.0 * x1 + x2) - a1 * y1 - a2 * y2;
            x2 = x1; x1 = x; y2 = y1; y1 = y;
            buffer.setSample (ch, i, static_cast<float> (y));
        }
    }
    double sum = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            sum += buffer.getSample (ch, i) * buffer.getSample (ch, i);
    buffer.applyGain (rmsLevel / static_cast<float> (std::sqrt (sum / (2.0 * length))));
    return buffer;
}

// Decaying bursts at 120 BPM: a kick (a sine falling from 110 to 45 Hz) on the beats, a snare
// (noise through a band-pass, with a 190 Hz body) between, a closed hat on every eighth.
// Above 48 kHz it is the 48 kHz loop resampled, as a recording played at a higher rate: made
// sample by sample there, the snare came out 6 dB quieter against the kick at 192 kHz and the hat
// mostly ultrasonic, another mix.
inline juce::AudioBuffer<float> drumLoop (int length, double sampleRate)
{
    if (sampleRate > 48000.0)
    {
        const auto ratio = 48000.0 / sampleRate;
        const auto made = drumLoop (static_cast<int> (std::ceil (length * ratio)) + 64, 48000.0);
        juce::AudioBuffer<float> buffer (2, length);
        for (int ch = 0; ch < 2; ++ch)
        {
            juce::WindowedSincInterpolator interpolator;
            interpolator.process (ratio, made.getReadPointer (ch), buffer.getWritePointer (ch), length);
        }
        return buffer;
    }

    const auto pi = juce::MathConstants<double>::pi;
    juce::AudioBuffer<float> buffer (2, length);
    buffer.clear();
    juce::Random random (42);
    const auto eighth = juce::roundToInt (0.25 * sampleRate);
    for (int start = 0, count = 0; start < length; start += eighth, ++count)
    {
        double phase = 0.0, band = 0.0, low = 0.0, high = 0.0, last = 0.0;
        const auto w = 2.0 * std::sin (pi * 1800.0 / sampleRate);
        for (int i = 0; i < juce::jmin (eighth, length - start); ++i)
        {
            const auto t = i / sampleRate;
            double x = 0.0;
            if (count % 4 == 0)
            {
                phase += 2.0 * pi * (45.0 + 65.0 * std::exp (-t / 0.03)) / sampleRate;
                x = 0.9 * std::sin (phase) * std::exp (-t / 0.12);
            }
            else if (count % 4 == 2)
            {
                band += w * (2.0 * random.nextDouble() - 1.0 - low - 0.7 * band);
                low += w * band;
                x = 1.2 * band * std::exp (-t / 0.07) + 0.3 * std::sin (2.0 * pi * 190.0 * t) * std::exp (-t / 0.05);
            }
            const auto white = 2.0 * random.nextDouble() - 1.0;
            high = 0.9 * (high + white - last);
            last = white;
            x += 0.15 * high * std::exp (-t / 0.02);
            for (int ch = 0; ch < 2; ++ch)
                buffer.setSample (ch, start + i, static_cast<float> (x));
        }
    }
    return buffer;
}

// C major over two octaves from C3, each note six harmonics falling at 6 dB per octave.
inline juce::AudioBuffer<float> chord (int length, double sampleRate)
{
    const auto pi = juce::MathConstants<double>::pi;
    const double notes[] = { 130.81, 164.81, 196.0, 261.63 };
    juce::AudioBuffer<float> buffer (2, length);
    for (int i = 0; i < length; ++i)
    {
        double x = 0.0;
        for (const auto f : notes)
            for (int h = 1; h <= 6; ++h)
                x += std::sin (2.0 * pi * f * h * i / sampleRate + 0.7 * h) / h;
        for (int ch = 0; ch < 2; ++ch)
            buffer.setSample (ch, i, static_cast<float> (0.1 * x));
    }
    return buffer;
}

// A melody of decaying piano-like notes (eight harmonics, the higher decaying faster), a note
// every 0.3 s over a one-octave line, each ringing into the next.
inline juce::AudioBuffer<float> pianoLine (int length, double sampleRate)
{
    const auto pi = juce::MathConstants<double>::pi;
    const double notes[] = { 261.63, 329.63, 392.0, 523.25, 493.88, 392.0, 440.0, 349.23 };
    const auto spacing = juce::roundToInt (0.3 * sampleRate);
    juce::AudioBuffer<float> buffer (2, length);
    buffer.clear();
    for (int start = 0, k = 0; start < length; start += spacing, ++k)
    {
        const auto f = notes[k % 8];
        for (int i = 0; start + i < length && i < 4 * spacing; ++i)
        {
            const auto t = i / sampleRate;
            double x = 0.0;
            for (int h = 1; h <= 8 && f * h < 0.45 * sampleRate; ++h)
                x += std::sin (2.0 * pi * f * h * t) * std::exp (-t * (2.0 + 1.5 * h)) / h;
            for (int ch = 0; ch < 2; ++ch)
                buffer.addSample (ch, start + i, static_cast<float> (0.3 * x * std::min (1.0, t / 0.002)));
        }
    }
    return buffer;
}

// A bar at 110 BPM, looped: kick on 1 and 3, snare on 2 and 4, closed hats on the eighths, a bass
// line of eighths and a sustained chord that changes every half bar.
inline juce::AudioBuffer<float> bandMix (int length, double sampleRate)
{
    const auto pi = juce::MathConstants<double>::pi;
    const auto eighth = 60.0 / 110.0 / 2.0;
    const auto bar = juce::roundToInt (8 * eighth * sampleRate);
    const double bass[] = { 55.0, 55.0, 82.41, 55.0, 73.42, 73.42, 65.41, 61.74 };
    const double chords[2][3] = { { 220.0, 261.63, 329.63 }, { 196.0, 246.94, 293.66 } };

    juce::AudioBuffer<float> loop (2, bar);
    loop.clear();
    juce::Random random (7);
    double high = 0.0, last = 0.0, band = 0.0, low = 0.0;
    const auto w = 2.0 * std::sin (pi * 1800.0 / sampleRate);
    for (int i = 0; i < bar; ++i)
    {
        const auto t = i / sampleRate;
        const auto e = static_cast<int> (t / eighth);
        const auto te = t - e * eighth;                 // time since this eighth began
        const auto tb = t - (e / 2) * 2 * eighth;       // since this beat began
        const auto beat = e / 2;

        double x = 0.0;
        if (beat % 2 == 0)
            x += 0.8 * std::sin (2.0 * pi * (50.0 * tb + 60.0 * 0.03 * (1.0 - std::exp (-tb / 0.03)))) * std::exp (-tb / 0.15);
        const auto white = 2.0 * random.nextDouble() - 1.0;
        band += w * (white - low - 0.7 * band);
        low += w * band;
        if (beat % 2 == 1)
            x += (0.8 * band * std::exp (-tb / 0.08) + 0.25 * std::sin (2.0 * pi * 190.0 * tb) * std::exp (-tb / 0.05));
        high = 0.9 * (high + white - last);
        last = white;
        x += 0.12 * high * std::exp (-te / 0.02);

        const auto b = bass[e % 8];
        double saw = 0.0;
        for (int h = 1; h <= 6; ++h)
            saw += std::sin (2.0 * pi * b * h * te) / h;
        x += 0.25 * saw * std::exp (-te / 0.4) * std::min (1.0, te / 0.005);

        for (const auto f : chords[e / 4])
            for (int h = 1; h <= 4; ++h)
                x += 0.05 * std::sin (2.0 * pi * f * h * t + h) / h;

        for (int ch = 0; ch < 2; ++ch)
            loop.setSample (ch, i, static_cast<float> (x));
    }

    juce::AudioBuffer<float> buffer (2, length);
    for (int at = 0; at < length; at += bar)
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, at, loop, ch, 0, juce::jmin (bar, length - at));
    return buffer;
}

// Hits of white noise that decay in 80 ms, four a second, peaking at `peakDb`: a drum loop of
// no particular instrument.
inline juce::AudioBuffer<float> noiseHits (int length, double sampleRate, double peakDb)
{
    juce::Random random (23);
    const auto spacing = juce::roundToInt (0.25 * sampleRate);
    juce::AudioBuffer<float> buffer (2, length);
    for (int i = 0; i < length; ++i)
    {
        const auto t = (i % spacing) / sampleRate;
        for (int ch = 0; ch < 2; ++ch)
            buffer.setSample (ch, i, static_cast<float> ((2.0 * random.nextDouble() - 1.0) * std::exp (-t / 0.08)));
    }
    buffer.applyGain (static_cast<float> (juce::Decibels::decibelsToGain (peakDb)) / buffer.getMagnitude (0, length));
    return buffer;
}
} // namespace TestSignals
