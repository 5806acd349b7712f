#pragma once

// Orange Cream: a clipper into two resonant low-passes and a low shelf.
#include "dsp/FlavorProcessorCommon.h"

namespace FlavorDetail
{
struct CreamSet
{
    SaturationCurve curve;
    float driveBase, driveSpan, cutoffSpan, resonanceSpan;
    bool secondFollowsFirst;
    float shelfDb;
};

// Carbonated: cubic clip, filter closing to 200 Hz. Flat: harder tanh, closing to 100 Hz.
constexpr CreamSet creamCarbonated { .curve = SaturationCurve::cubic,
                                     .driveBase = 1.0f, .driveSpan = 1.5f,
                                     .cutoffSpan = 19800.0f, .resonanceSpan = 1.793f,
                                     .secondFollowsFirst = false,
                                     .shelfDb = 4.0f };
constexpr CreamSet creamFlat { .curve = SaturationCurve::hyperbolicTangent,
                               .driveBase = 1.5f, .driveSpan = 2.5f,
                               .cutoffSpan = 19900.0f, .resonanceSpan = 3.293f,
                               .secondFollowsFirst = true,
                               .shelfDb = 6.0f };
} // namespace FlavorDetail

template <typename Parts>
void BasicFlavorProcessor<Parts>::processOrangeCream (juce::dsp::AudioBlock<float>& block)
{
    const auto f = takeBlockFizz (block.getNumSamples());
    const auto w = FlavorMath::riseSteep (f);
    const auto s = FlavorMath::smoothstep (f);
    const auto t = 1.0f - std::pow (1.0f - f, 2.5f);
    const auto& set = carbonated ? FlavorDetail::creamCarbonated : FlavorDetail::creamFlat;

    saturation.process (block, { .curve = set.curve, .drive = set.driveBase + set.driveSpan * f * f });

    const auto cutoff = hz (20000.0f - set.cutoffSpan * t);
    const auto q1 = 0.707f + set.resonanceSpan * s;

    creamLowPass1.setCutoffFrequency (cutoff);
    creamLowPass1.setResonance (q1);
    creamLowPass2.setCutoffFrequency (cutoff);
    creamLowPass2.setResonance (set.secondFollowsFirst ? q1 / 2.0f : 0.707f);
    FlavorDetail::runInSeries (creamLowPass1, creamLowPass2, block, Parts::flushEachBlock);

    creamLowShelf.setCoefficients (FlavorDetail::Coefficients::makeLowShelf (sampleRate, hz (200.0f), 0.707f, FlavorDetail::dB (set.shelfDb * w)));
    creamLowShelf.process (block);
}
