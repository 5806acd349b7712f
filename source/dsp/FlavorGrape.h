#pragma once

// Grape: a vibrato through a DC blocker and a low-pass; flat, crackle and hiss besides.
#include "dsp/FlavorProcessorCommon.h"

template <typename Parts>
void BasicFlavorProcessor<Parts>::processGrape (juce::dsp::AudioBlock<float>& block)
{
    const auto n = block.getNumSamples();
    const auto f = span.middle();

    saturate (block, [] (float fizz) { return SaturationParams { .curve = SaturationCurve::hyperbolicTangent,
                                                                .drive = 1.2f + 2.8f * std::pow (fizz, 2.5f),
                                                                .bias = 0.15f,
                                                                .centred = true }; });

    if (designNow)
    {
        const auto bend = 1.0f - (1.0f - f) * (1.0f - f);
        grapeLowPass.setCutoffFrequency (hz (16000.0f - 12000.0f * bend));
    }
    computeVibratoDelays (n);
    runVibrato (block);

    vibratoWritePos = (vibratoWritePos + static_cast<int> (n)) % vibratoBuffer.getNumSamples();
}

// DC blocker, vibrato delay line and low-pass, one sample at a time through all three, so the
// two filters' recursions (and both channels') overlap instead of each taking its own pass.
// Each filter sees the same samples in the same order as block by block, and on the framework's
// parts flushes its tiny states after the block as it would there.
template <typename Parts>
void BasicFlavorProcessor<Parts>::runVibrato (juce::dsp::AudioBlock<float>& block)
{
    const auto channels = static_cast<int> (juce::jmin<size_t> (block.getNumChannels(), 2));
    const auto numSamples = static_cast<int> (block.getNumSamples());
    const auto length = vibratoBuffer.getNumSamples();
    const auto* delays = modulatedDelay.data();

    float* samples[2] {};
    float* lines[2] {};
    for (int ch = 0; ch < channels; ++ch)
    {
        samples[ch] = block.getChannelPointer (static_cast<size_t> (ch));
        lines[ch] = vibratoBuffer.getWritePointer (ch);
    }

    auto p = vibratoWritePos;

    for (int i = 0; i < numSamples; ++i)
    {
        for (int ch = 0; ch < channels; ++ch)
        {
            const auto x = grapeDcBlocker.processSample (ch, samples[ch][i]);
            lines[ch][p] = x;
            const auto wet = FlavorMath::readDelayed (lines[ch], length, p, delays[i]);
            samples[ch][i] = grapeLowPass.processSample (ch, 0.0f * x + 1.0f * wet);
        }

        if (++p == length)
            p = 0;
    }

    if constexpr (Parts::flushEachBlock)
    {
        grapeDcBlocker.snapToZero();
        grapeLowPass.snapToZero();
    }
}

template <typename Parts>
void BasicFlavorProcessor<Parts>::computeVibratoDelays (size_t numSamples)
{
    const auto centre = static_cast<float> (vibratoCentreSeconds * sampleRate);
    const auto slowSpan = static_cast<float> (FlavorDetail::vibratoSlowDepth * sampleRate);
    const auto fastSpan = static_cast<float> (FlavorDetail::vibratoFastDepth * sampleRate);
    const auto slowStep = phaseStep (vibratoSlowHz), fastStep = phaseStep (vibratoFastHz);
    const auto maxDelay = static_cast<float> (vibratoBuffer.getNumSamples() - 2);

    // While the fizz moves, the part lies within one step and the depth moves along it.
    if (span.moving)
    {
        const auto from = span.start * span.start, to = span.end * span.end;
        for (int i = 0; i < static_cast<int> (numSamples); ++i)
        {
            const auto index = static_cast<float> (span.offset + i);
            const auto depth = span.along (from, to, i);
            const auto delay = centre + depth * slowSpan * FlavorMath::sine (vibratoPhaseSlow + index * slowStep)
                               + depth * fastSpan * FlavorMath::triangle (vibratoPhaseFast + index * fastStep);
            const auto atLeastOne = delay < 1.0f ? 1.0f : delay;
            modulatedDelay[static_cast<size_t> (i)] = atLeastOne > maxDelay ? maxDelay : atLeastOne;
        }
        return;
    }

    const auto fizz = span.start;
    const auto slowDepth = fizz * fizz * slowSpan;
    const auto fastDepth = fizz * fizz * fastSpan;

    // Each step's samples from the phases at its start, as the chorus does.
    auto slowPhase = vibratoPhaseSlow, fastPhase = vibratoPhaseFast;
    auto offset = stepFill;
    auto* delays = modulatedDelay.data();
    const auto count = static_cast<int> (numSamples);

    for (int start = 0; start < count;)
    {
        const auto length = juce::jmin (count - start, stepSamples - offset);
        for (int i = 0; i < length; ++i)
        {
            const auto index = static_cast<float> (offset + i);
            const auto slow = FlavorMath::sine (slowPhase + index * slowStep);
            const auto fast = FlavorMath::triangle (fastPhase + index * fastStep);
            const auto delay = centre + slowDepth * slow + fastDepth * fast;
            // By value, not std::clamp's references, so that it becomes a vector select.
            const auto atLeastOne = delay < 1.0f ? 1.0f : delay;
            delays[start + i] = atLeastOne > maxDelay ? maxDelay : atLeastOne;
        }
        start += length;
        offset = 0;
        slowPhase = nextStepPhase (slowPhase, vibratoSlowHz);
        fastPhase = nextStepPhase (fastPhase, vibratoFastHz);
    }
}

// Crackle and hiss are random by design; the generator runs on from block to block, drawn
// sample by sample and channel by channel, so the same draws land on the same samples however
// the stream is cut. Their rates are per second (those of one chance per sample at 48 kHz), so
// a crackle is as frequent at any rate; the hiss's level is the same at any rate.
template <typename Parts>
void BasicFlavorProcessor<Parts>::addNoise (juce::dsp::AudioBlock<float>& block, const float* shares) noexcept
{
    if (flavorIndex != 2 || carbonated)
        return;

    const auto perSecond = static_cast<float> (48000.0 / sampleRate);
    const auto n = block.getNumSamples();
    const auto channels = block.getNumChannels();
    const auto traced = juce::jmin (n, tracedSamples);
    const auto current = getCurrentFizz();
    tracedSamples = 0;

    for (size_t i = 0; i < n; ++i)
    {
        const auto f = i < traced ? blockFizz[i] : current;
        const auto g = f * f;
        const auto probability = (0.001f + 0.009f * g) * perSecond;
        const auto amplitude = 0.01f + 0.04f * g;
        const auto hiss = 0.015f * g;
        const auto share = shares == nullptr ? 1.0f : shares[i];

        for (size_t ch = 0; ch < channels; ++ch)
        {
            auto& sample = block.getChannelPointer (ch)[i];
            if (random.nextFloat() < probability)
                sample += share * (2.0f * random.nextFloat() - 1.0f) * amplitude;
            sample += share * hiss * (2.0f * random.nextFloat() - 1.0f);
        }
    }
}
