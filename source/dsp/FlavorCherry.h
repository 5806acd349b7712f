#pragma once

// Cherry: peaks, a high shelf and a chorus; flat, without the chorus.
#include "dsp/FlavorProcessorCommon.h"

template <typename Parts>
void BasicFlavorProcessor<Parts>::processCherry (juce::dsp::AudioBlock<float>& block)
{
    saturate (block, [] (float fizz)
    {
        const auto drive = 1.5f + 3.0f * std::pow (fizz, 2.5f);
        return SaturationParams { .curve = SaturationCurve::hyperbolicTangent,
                                  .drive = drive,
                                  .postGain = 1.0f / drive,
                                  .mix = 0.1f + 0.55f * FlavorMath::smoothstep (fizz) };
    });

    runFilters (cherryFilters, cherryFilterEnds, [this] (float fizz)
    {
        const auto w = FlavorMath::riseSteep (fizz);
        return Sections<3> { StereoBiquad::normalise (FlavorDetail::Coefficients::makePeakFilter (sampleRate, hz (3500.0f), 2.0f, FlavorDetail::dB (-4.0f * w))),
                             StereoBiquad::normalise (FlavorDetail::Coefficients::makePeakFilter (sampleRate, hz (4500.0f), 1.5f, FlavorDetail::dB (6.0f * w))),
                             StereoBiquad::normalise (FlavorDetail::Coefficients::makeHighShelf (sampleRate, hz (12000.0f), 0.707f, FlavorDetail::dB (4.0f * w))) };
    }, block);
}

template <typename Parts>
void BasicFlavorProcessor<Parts>::applyFlatCherry (juce::dsp::AudioBlock<float>& block)
{
    const auto n = block.getNumSamples();

    computeChorusDelays (n);
    runDelayLine (chorusBuffer, chorusWritePos, block, 0.7f, 0.3f);

    chorusWritePos = (chorusWritePos + static_cast<int> (n)) % chorusBuffer.getNumSamples();
}

template <typename Parts>
void BasicFlavorProcessor<Parts>::computeChorusDelays (size_t numSamples)
{
    const auto centre = static_cast<float> (FlavorDetail::chorusCentre * sampleRate);
    const auto depthAt = [this] (float fizz)
    {
        return (0.5f + 0.5f * FlavorMath::smoothstep (fizz)) * static_cast<float> (FlavorDetail::chorusLongestDepth * sampleRate);
    };
    const auto step = phaseStep (chorusHz);

    // While the fizz moves, the part lies within one step and the depth moves along it.
    if (span.moving)
    {
        const auto from = depthAt (span.start), to = depthAt (span.end);
        for (int i = 0; i < static_cast<int> (numSamples); ++i)
            modulatedDelay[static_cast<size_t> (i)] = centre + span.along (from, to, i)
                                                                   * FlavorMath::sine (chorusPhase + static_cast<float> (span.offset + i) * step);
        return;
    }
    const auto depth = depthAt (span.start);

    // Each step's samples from the phase at its start, so a sample's phase does not depend on
    // where its block began. Locals, not members, in the loop: the compiler cannot otherwise
    // rule out that writing the delays changes the phase, and leaves the loop scalar.
    auto phase = chorusPhase;
    auto offset = stepFill;
    auto* delays = modulatedDelay.data();
    const auto count = static_cast<int> (numSamples);

    for (int start = 0; start < count;)
    {
        const auto length = juce::jmin (count - start, stepSamples - offset);
        // An int count: SSE2 converts 32-bit integers to floats in vectors, not 64-bit ones.
        for (int i = 0; i < length; ++i)
            delays[start + i] = centre + depth * FlavorMath::sine (phase + static_cast<float> (offset + i) * step);
        start += length;
        offset = 0;
        phase = nextStepPhase (phase, chorusHz);
    }
}
