#pragma once

// Lemon-Lime: a crossover with a compressed low band; flat, a narrowed band.
#include "dsp/FlavorProcessorCommon.h"

template <typename Parts>
void BasicFlavorProcessor<Parts>::processLemonLime (juce::dsp::AudioBlock<float>& block)
{
    const auto f = span.middle();
    const auto crossoverHz = 4000.0f - 2500.0f * (1.0f - (1.0f - f) * (1.0f - f));

    // A view of the prepared buffer, so a block of another size never reallocates it.
    auto low = juce::dsp::AudioBlock<float> (lowBand)
                   .getSubsetChannelBlock (0, block.getNumChannels())
                   .getSubBlock (0, block.getNumSamples());
    if (designNow)
        crossover.setCutoffFrequency (hz (crossoverHz));
    crossover.process (block, low);

    // The low band rides through the oversampler's filters beside the high band, so the two
    // still add up to the input with HQ on.
    saturate (block, low, [] (float fizz)
    {
        const auto drive = 1.3f + 2.2f * std::pow (fizz, 2.5f);
        return SaturationParams { .curve = SaturationCurve::hyperbolicTangent, .drive = drive, .postGain = 1.0f / drive };
    });

    if (designNow)
    {
        lemonCompressor.setRatio (4.0f);
        lemonCompressor.setThreshold (-20.0f);
        lemonCompressor.setAttack (10.0f - 9.5f * f * f);
        lemonCompressor.setRelease (50.0f);
    }
    lemonCompressor.process (block);

    runFilters (lemonFilters, lemonFilterEnds, [this] (float fizz)
    {
        const auto w = FlavorMath::riseSteep (fizz);
        return Sections<2> { StereoBiquad::normalise (FlavorDetail::Coefficients::makePeakFilter (sampleRate, hz (5000.0f), 1.5f, FlavorDetail::dB (0.5f + 5.5f * w))),
                             StereoBiquad::normalise (FlavorDetail::Coefficients::makeHighShelf (sampleRate, hz (10000.0f), 0.707f, FlavorDetail::dB (0.5f + 4.5f * w))) };
    }, block);

    block.add (low);
}

template <typename Parts>
void BasicFlavorProcessor<Parts>::applyFlatLemonLime (juce::dsp::AudioBlock<float>& block)
{
    runFilters (lemonFlatBand, lemonFlatBandEnds, [this] (float fizz)
    {
        const auto q = 0.707f + 2.293f * fizz * fizz;
        return Sections<2> { StereoBiquad::normalise (FlavorDetail::Coefficients::makeHighPass (sampleRate, hz (300.0f), q)),
                             StereoBiquad::normalise (FlavorDetail::Coefficients::makeLowPass (sampleRate, hz (3500.0f), q)) };
    }, block);
}
