#pragma once

// Cola: a compressor, saturation and two shelves; flat, a softer tanh.
#include "dsp/FlavorProcessorCommon.h"

template <typename Parts>
void BasicFlavorProcessor<Parts>::processCola (juce::dsp::AudioBlock<float>& block)
{
    const auto f = takeBlockFizz (block.getNumSamples());
    const auto w = FlavorMath::riseSteep (f);

    // Centred: the bias's constant offset never forms, so nothing thumps while the DC blocker
    // would settle on it; the blocker still removes what the asymmetry adds on sound.
    saturation.process (block, { .curve = SaturationCurve::rationalAlias,
                                .drive = 1.0f + 3.0f * std::pow (f, 2.5f),
                                .bias = 0.1f,
                                .centred = true });
    colaDcBlocker.process (block);

    colaCompressor.setThreshold (-6.0f - 24.0f * f);
    colaCompressor.setRatio (1.5f + 4.5f * f * f);
    colaCompressor.setAttack (10.0f);
    colaCompressor.setRelease (100.0f);
    colaCompressor.process (block);

    colaShelves.setCoefficients (0, FlavorDetail::Coefficients::makeLowShelf (sampleRate, hz (200.0f), 0.707f, FlavorDetail::dB (3.5f * w)));
    colaShelves.setCoefficients (1, FlavorDetail::Coefficients::makeHighShelf (sampleRate, hz (8000.0f), 0.707f, FlavorDetail::dB (-3.0f * w)));
    colaShelves.process (block);
}

template <typename Parts>
void BasicFlavorProcessor<Parts>::applyFlatCola (juce::dsp::AudioBlock<float>& block)
{
    const auto f = currentFizz();
    const auto k = 1.0f + 2.0f * f * f;
    const auto inverseK = 1.0f / k;

    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        auto* samples = block.getChannelPointer (ch);

        for (size_t i = 0; i < block.getNumSamples(); ++i)
            samples[i] = SaturationCurves::tanh (k * samples[i]) * inverseK;
    }
}
