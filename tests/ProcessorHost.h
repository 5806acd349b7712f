#pragma once

#include "TestSignals.h"
#include "processor/ParameterIDs.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include <functional>

// A processor driven as a host drives it, and the signals and measurements that the chain's
// tests and the listening report share.
namespace ChainHost
{
constexpr double pi = 3.14159265358979323846;

using TestSignals::pinkNoise;

struct Settings
{
    int flavor = 0;
    bool carbonated = true;
    bool hq = true;
    float fizz = 50.0f;
    float outputGainDb = 0.0f;
};

inline const char* const flavorNames[] = { "Cola", "Cherry", "Grape", "Lemon-Lime", "Orange Cream" };

inline juce::String describe (const Settings& s)
{
    return juce::String (flavorNames[s.flavor]) + (s.carbonated ? " carbonated" : " flat") + (s.hq ? " HQ" : "")
           + " fizz " + juce::String (s.fizz);
}

struct Host
{
    explicit Host (const Settings& settings, double rate = 48000.0, int block = 512, int prepared = -1)
        : sampleRate (rate), blockSize (block)
    {
        apply (settings);
        processor.prepareToPlay (sampleRate, prepared > 0 ? prepared : blockSize);
    }

    void set (const juce::ParameterID& id, float plainValue)
    {
        auto* parameter = processor.apvts.getParameter (id.getParamID());
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    void apply (const Settings& s)
    {
        set (ParameterIDs::Flavor::type, static_cast<float> (s.flavor));
        set (ParameterIDs::Filter::carbonated, s.carbonated ? 1.0f : 0.0f);
        set (ParameterIDs::Global::qualityMode, s.hq ? 1.0f : 0.0f);
        set (ParameterIDs::Filter::fizzAmount, s.fizz);
        set (ParameterIDs::Global::outputGain, s.outputGainDb);
    }

    // Feeds [start, end) of the buffer in host blocks; `hostBypassed` uses the host's bypass call.
    void run (juce::AudioBuffer<float>& buffer, int start = 0, int end = -1, bool hostBypassed = false)
    {
        end = end < 0 ? buffer.getNumSamples() : end;
        for (int at = start; at < end; at += blockSize)
        {
            const auto count = juce::jmin (blockSize, end - at);
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), at, count);
            if (hostBypassed)
                processor.processBlockBypassed (view, midi);
            else
                processor.processBlock (view, midi);
        }
    }

    // As run(), while a host's automation moves `id`: `value (sample)` is sent at every point
    // (every `pointEvery` samples from `from`, and at `until`), and a block is cut where a point
    // falls inside it, as hosts with sample-accurate automation cut it.
    void runAutomated (juce::AudioBuffer<float>& buffer, const juce::ParameterID& id, int from, int until, int pointEvery,
                       const std::function<float (int)>& value)
    {
        const auto end = buffer.getNumSamples();
        for (int at = 0; at < end;)
        {
            if (at >= from && at <= until && ((at - from) % pointEvery == 0 || at == until))
                set (id, value (at));
            auto next = juce::jmin (end, at + blockSize - at % blockSize);
            if (at < from)
                next = juce::jmin (next, from);
            else if (at < until)
                next = juce::jmin (next, juce::jmin (until, from + ((at - from) / pointEvery + 1) * pointEvery));
            run (buffer, at, next);
            at = next;
        }
    }

    double sampleRate;
    int blockSize;
    ZuvoFilterAudioProcessor processor;
    juce::MidiBuffer midi;
};

inline juce::AudioBuffer<float> sine (double hz, float amplitude, int length, double sampleRate = 48000.0)
{
    juce::AudioBuffer<float> buffer (2, length);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            buffer.setSample (ch, i, amplitude * static_cast<float> (std::sin (2.0 * pi * hz * i / sampleRate)));
    return buffer;
}

inline juce::AudioBuffer<float> noise (float amplitude, int length, int seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (2, length);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            buffer.setSample (ch, i, amplitude * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

inline double rms (const juce::AudioBuffer<float>& buffer, int start, int end)
{
    double sum = 0.0;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = start; i < end; ++i)
            sum += buffer.getSample (ch, i) * buffer.getSample (ch, i);
    return std::sqrt (sum / (buffer.getNumChannels() * (end - start)));
}

inline double toDb (double gain) { return 20.0 * std::log10 (gain); }

// The largest difference between neighbouring samples in [start, end), any channel: a click
// shows as a step far larger than the music's own.
inline float largestStep (const juce::AudioBuffer<float>& buffer, int start, int end)
{
    auto largest = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = juce::jmax (1, start); i < end; ++i)
            largest = juce::jmax (largest, std::abs (buffer.getSample (ch, i) - buffer.getSample (ch, i - 1)));
    return largest;
}

// The largest second difference |x[n+1] - 2x[n] + x[n-1]| in [start, end), any channel: a kink or
// a step in the waveform stands out against a steady tone's own curvature.
inline float largestCurvature (const juce::AudioBuffer<float>& buffer, int start, int end)
{
    auto largest = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        const auto* x = buffer.getReadPointer (ch);
        for (int i = juce::jmax (1, start); i + 1 < end; ++i)
            largest = juce::jmax (largest, std::abs (x[i + 1] - 2.0f * x[i] + x[i - 1]));
    }
    return largest;
}

inline bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;
    return true;
}
} // namespace ChainHost
