/*
 * Runs one fuzz input through a processor built once and kept across calls: the constructor
 * prepares it at 48 kHz with 32-sample blocks, and `run` loads the bytes as saved state, then
 * applies three checks in turn and returns the first failure. The checks are that every parameter
 * holds a finite value inside its range, that two blocks of a sine come out finite, and that the
 * next save is under 400 bytes and reloads without moving any value. The processor, the buffer and
 * the sine's phase all persist between inputs, so each load starts from whatever the previous
 * input left behind.
 */
#include "StateFuzzHarness.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 32;
constexpr int blocksPerInput = 2;

// A -20 dBFS sine, the level a mix bus feeds a colour effect.
constexpr float inputAmplitude = 0.1f;
constexpr double inputHz = 997.0;
} // namespace

StateFuzzHarness::StateFuzzHarness() : buffer (2, blockSize)
{
    // Preparing once here, rather than per input, means every input is loaded into an already
    // running processor.
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
}

std::string StateFuzzHarness::run (const uint8_t* data, size_t size)
{
    // A size beyond `int`'s range is clamped to `INT_MAX` bytes, because `setStateInformation`
    // takes an `int`.
    processor.setStateInformation (data, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()));

    // Each check runs only when the ones before it passed, so processing is only attempted once
    // the loaded values are known to be in range.
    auto failure = checkParameters();
    if (failure.empty())
        failure = checkProcessing();
    if (failure.empty())
        failure = checkSaveReloads();
    return failure;
}

std::string StateFuzzHarness::checkParameters()
{
    for (auto* parameter : processor.getParameters())
    {
        auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
        // The check reads the raw value from the state tree as well as the parameter's normalised
        // value, so a loaded value that bypassed the parameter's clamping is still caught.
        const auto plain = processor.apvts.getRawParameterValue (ranged.getParameterID())->load();
        const auto& range = ranged.getNormalisableRange();
        const auto normalised = ranged.getValue();

        if (! std::isfinite (plain) || plain < range.start || plain > range.end || ! std::isfinite (normalised)
            || normalised < 0.0f || normalised > 1.0f)
            return (ranged.getParameterID() + " holds " + juce::String (plain)).toStdString();
    }

    return {};
}

std::string StateFuzzHarness::checkProcessing()
{
    // Each input gets 2 × 32 = 64 samples.
    for (int block = 0; block < blocksPerInput; ++block)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            // `phase` is a member, so the sine carries on across inputs without a jump at the
            // start of each.
            const auto sample = inputAmplitude * (float) std::sin (phase);
            // The step per sample is 2π·997/48000, about 0.1305 rad. `fmod` keeps the phase within
            // [0, 2π), so it never grows large enough to lose precision.
            phase = std::fmod (phase + juce::MathConstants<double>::twoPi * inputHz / sampleRate,
                               juce::MathConstants<double>::twoPi);
            buffer.setSample (0, i, sample);
            buffer.setSample (1, i, sample);
        }

        processor.processBlock (buffer, midi);

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < blockSize; ++i)
                if (! std::isfinite (buffer.getSample (channel, i)))
                    return "output sample " + std::to_string (i) + " of block " + std::to_string (block) + " is not finite";
    }

    return {};
}

// Whatever was loaded, the next save is a small canonical state that loads back to the same values.
std::string StateFuzzHarness::checkSaveReloads()
{
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    // Any save of 400 bytes or more is reported as a failure, whatever state was loaded.
    if (saved.getSize() >= 400)
        return "a save of " + std::to_string (saved.getSize()) + " bytes";

    // The values kept here are the normalised ones that each parameter reports.
    std::vector<float> before;
    for (auto* parameter : processor.getParameters())
        before.push_back (parameter->getValue());

    processor.setStateInformation (saved.getData(), (int) saved.getSize());

    // Bit for bit: reloading a save must not move any value at all.
    for (size_t index = 0; index < before.size(); ++index)
    {
        const auto after = processor.getParameters()[(int) index]->getValue();
        // Comparing bytes rather than with `==` also catches a change from 0.0 to -0.0, and lets
        // an unchanged NaN compare equal to itself.
        if (std::memcmp (&after, &before[index], sizeof (float)) != 0)
            return "parameter " + std::to_string (index) + " changed on reloading its own save";
    }

    return {};
}
