/*
 * Processes the Cola flavour. The full path saturates with a centred bias, removes DC, compresses,
 * and then applies two shelves whose gains rise with the fizz. The flat path is a tanh divided by
 * its drive. Both read span for the fizz at the step's start and end and for whether it is moving,
 * and they switch to per-sample interpolation while it moves.
 */
#pragma once

// Cola: a compressor, saturation and two shelves; flat, a softer tanh.
#include "dsp/FlavorProcessorCommon.h"

template <typename Parts>
void BasicFlavorProcessor<Parts>::processCola (juce::dsp::AudioBlock<float>& block)
{
    // The middle of the span is used only for the static compressor settings below.
    const auto f = span.middle();

    // Centred: the bias's constant offset never forms, so nothing thumps while the DC blocker
    // would settle on it; the blocker still removes what the asymmetry adds on sound.
    saturate (block, [] (float fizz) { return SaturationParams { .curve = SaturationCurve::rationalAlias,
                                                                .drive = 1.0f + 3.0f * std::pow (fizz, 2.5f),
                                                                .bias = 0.1f,
                                                                .centred = true }; });
    colaDcBlocker.process (block);

    // Set every block; the setters recompute a constant only when the time differs.
    colaCompressor.setAttack (10.0f);
    colaCompressor.setRelease (100.0f);
    // At fizz 0.5 the threshold is -18 dB and the ratio is 1.5 + 4.5 × 0.25 = 2.625.
    const auto threshold = [] (float fizz) { return -6.0f - 24.0f * fizz; };
    const auto ratio = [] (float fizz) { return 1.5f + 4.5f * fizz * fizz; };
    if (span.moving)
    {
        // The gain computer's curve moves sample by sample: stepped, it buzzed at rate / 32.
        colaCompressor.process (block, Compressor::curveFor (threshold (span.start), ratio (span.start)),
                                Compressor::curveFor (threshold (span.end), ratio (span.end)), span.offset, stepSamples);
    }
    else
    {
        // When the fizz rests, threshold and ratio are written only while designNow is set;
        // otherwise the compressor keeps what it had.
        if (designNow)
        {
            colaCompressor.setThreshold (threshold (f));
            colaCompressor.setRatio (ratio (f));
        }
        colaCompressor.process (block);
    }

    runFilters (colaShelves, colaShelfEnds, [this] (float fizz)
    {
        const auto w = FlavorMath::riseSteep (fizz);
        return Sections<2> { StereoBiquad::normalise (FlavorDetail::Coefficients::makeLowShelf (sampleRate, hz (200.0f), 0.707f, FlavorDetail::dB (3.5f * w))),
                             StereoBiquad::normalise (FlavorDetail::Coefficients::makeHighShelf (sampleRate, hz (8000.0f), 0.707f, FlavorDetail::dB (-3.0f * w))) };
    }, block);
}

template <typename Parts>
void BasicFlavorProcessor<Parts>::applyFlatCola (juce::dsp::AudioBlock<float>& block)
{
    // Dividing by the drive keeps the small-signal slope at 1; fizz 0.5 gives drive 1.5.
    const auto drive = [] (float fizz) { return 1.0f + 2.0f * fizz * fizz; };
    const auto k = drive (span.start);

    if (span.moving)
    {
        const auto kEnd = drive (span.end);
        for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
        {
            auto* samples = block.getChannelPointer (ch);
            for (size_t i = 0; i < block.getNumSamples(); ++i)
            {
                // The drive is interpolated per sample along the step, so it is divided rather
                // than multiplied by a precomputed reciprocal.
                const auto ki = span.along (k, kEnd, static_cast<int> (i));
                samples[i] = SaturationCurves::tanh (ki * samples[i]) / ki;
            }
        }
        return;
    }

    // With a fixed drive, the reciprocal is taken once for the whole block.
    const auto inverseK = 1.0f / k;
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        auto* samples = block.getChannelPointer (ch);

        for (size_t i = 0; i < block.getNumSamples(); ++i)
            samples[i] = SaturationCurves::tanh (k * samples[i]) * inverseK;
    }
}
