/*
 * Orange Cream's tone path: a saturation set by the fizz, then two state-variable low-passes in
 * series whose cutoff falls and resonance rises with the fizz, then a 200 Hz low shelf. CreamSet
 * holds the numbers that differ between carbonated and flat, and each call picks one. While the
 * fizz glides, the low-passes' constants are designed at the step's two ends, kept in
 * creamLowPassEnds, and blended sample by sample. At rest the filters are set again only when
 * decideDesign has flagged a new fizz or setting.
 */
#pragma once

// Orange Cream: a clipper into two resonant low-passes and a low shelf.
#include "dsp/FlavorProcessorCommon.h"

namespace FlavorDetail
{
struct CreamSet
{
    SaturationCurve curve;
    float driveBase, driveSpan, cutoffSpan, resonanceSpan;
    // When true, the second low-pass takes half the first's resonance; otherwise it stays at
    // 0.707.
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
    const auto f = span.middle();
    const auto& set = carbonated ? FlavorDetail::creamCarbonated : FlavorDetail::creamFlat;

    saturate (block, [&set] (float fizz) { return SaturationParams { .curve = set.curve, .drive = set.driveBase + set.driveSpan * fizz * fizz }; });

    const auto lowPasses = [&] (float fizz)
    {
        // At fizz 1 the cutoff is 20000 - cutoffSpan, so 200 Hz carbonated and 100 Hz flat. At
        // flat fizz 0.5 it is 20000 - 19900 × (1 - 0.5^2.5), about 3620 Hz; hz() keeps it below
        // Nyquist.
        const auto cutoff = hz (20000.0f - set.cutoffSpan * (1.0f - std::pow (1.0f - fizz, 2.5f)));
        // Q goes from 0.707 to 2.5 carbonated or 4.0 flat.
        const auto q1 = 0.707f + set.resonanceSpan * FlavorMath::smoothstep (fizz);
        return std::pair { cutoff, std::pair { q1, set.secondFollowsFirst ? q1 / 2.0f : 0.707f } };
    };

    if (span.moving)
    {
        // The resonant corners sweep sample by sample: stepped, they buzzed at rate / 32.
        const auto ends = [&] (float fizz)
        {
            const auto [cutoff, q] = lowPasses (fizz);
            const auto first = SVF::design (cutoff, q.first, sampleRate);
            return SvfPair { first, StereoSvf::withResonance (first, q.second) };
        };
        // Each step's start is the previous step's end, so the cache usually designs only the new
        // end.
        const auto& from = creamLowPassEnds.at (span.start, ends);
        const auto& to = creamLowPassEnds.at (span.end, ends);
        FlavorDetail::runInSeriesAlong (creamLowPass1, creamLowPass2, block, from, to,
                                        [this] (int i) { return span.along (0.0f, 1.0f, i); }, Parts::flushEachBlock);
    }
    else
    {
        if (designNow)
        {
            const auto [cutoff, q] = lowPasses (f);
            creamLowPass1.setCutoffFrequency (cutoff);
            creamLowPass1.setResonance (q.first);
            creamLowPass2.setCutoffFrequency (cutoff);
            creamLowPass2.setResonance (q.second);
        }
        FlavorDetail::runInSeries (creamLowPass1, creamLowPass2, block, Parts::flushEachBlock);
    }

    runFilters (creamLowShelf, creamShelfEnds, [this, &set] (float fizz)
    {
        // riseSteep(0) is 0, so at fizz 0 the shelf is 0 dB and passes the signal unchanged.
        const auto gain = FlavorDetail::dB (set.shelfDb * FlavorMath::riseSteep (fizz));
        return Sections<1> { StereoBiquad::normalise (FlavorDetail::Coefficients::makeLowShelf (sampleRate, hz (200.0f), 0.707f, gain)) };
    }, block);
}
