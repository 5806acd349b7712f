#pragma once

#include "dsp/FastParts.h"
#include "dsp/SaturationCurves.h"

#include <juce_dsp/juce_dsp.h>

// How the saturation engine shapes a block.
struct SaturationParams
{
    SaturationCurve curve = SaturationCurve::hyperbolicTangent;
    float drive = 1.0f;     // applied before the curve
    float bias = 0.0f;      // added after the drive
    float postGain = 1.0f;  // applied after the curve
    float mix = 1.0f;       // share of the shaped signal; from 0.999 up the dry path is skipped
    bool centred = false;   // subtract the curve's value at rest, so silence stays silent
};

// Memoryless waveshaper with an optional 4x oversampled path and a dry/wet blend, mono or
// stereo. prepare() on the preparing thread; process() on the audio thread, allocation-free.
// Parts supplies the oversampler: FastParts in the plug-in; the tests also build it on the
// framework's parts as a reference.
template <typename Parts>
class BasicSaturationEngine
{
public:
    using Params = SaturationParams;

    BasicSaturationEngine() = default;

    void prepare (const juce::dsp::ProcessSpec& spec);
    // See the oversampler's.
    void setFlushAfterEachBlock (bool shouldFlush) noexcept { oversampler.setFlushAfterEachBlock (shouldFlush); }
    void reset() noexcept;
    void setOversamplingEnabled (bool shouldOversample) noexcept;
    bool isOversampling() const noexcept;

    // Shapes the block in place; blocks longer than prepared are shaped in slices. The dry half
    // of a blend takes the same path as the shaped half, so with oversampling on both carry the
    // same delay and phase.
    void process (juce::dsp::AudioBlock<float>& block, const Params& params) noexcept;

    // As above, and `companion` (same size as `block`) goes unshaped through the same
    // resampling filters, so a signal summed with the shaped one later stays aligned with it.
    void process (juce::dsp::AudioBlock<float>& block, juce::dsp::AudioBlock<float>& companion,
                  const Params& params) noexcept;

    // As above while the settings move: sample i of the block, the `offset`-th of a step of
    // `stepSamples`, is shaped with the settings a straight line from `from` at the step's first
    // sample to `to` at the next step's gives (the curve and the bias are `to`'s).
    void process (juce::dsp::AudioBlock<float>& block, const Params& from, const Params& to, int offset, int stepSamples) noexcept;
    void process (juce::dsp::AudioBlock<float>& block, juce::dsp::AudioBlock<float>& companion,
                  const Params& from, const Params& to, int offset, int stepSamples) noexcept;

    // Base-rate samples of delay that the oversampled path adds (fractional); 0 when it is off.
    float getLatencyInSamples() const noexcept;

    // Where a moving setting stands: `from` and `to` at a step's ends, and the first sample's
    // place in the step, in samples of the rate the shaping runs at.
    struct Ramp
    {
        const Params& from;
        const Params& to;
        int first;
        float perSample;   // the share of the step one sample takes
    };

private:
    void processSlice (juce::dsp::AudioBlock<float>& block, juce::dsp::AudioBlock<float>* companion,
                       const Params& params, const Ramp* ramp = nullptr) noexcept;
    void processOversampled (juce::dsp::AudioBlock<float>& block, juce::dsp::AudioBlock<float>* companion,
                             const Params& params, const Ramp* ramp) noexcept;

    typename Parts::Oversampler oversampler;
    bool prepared = false;
    bool oversamplingEnabled = true;
    int numChannels = 2;
    size_t maxBlockSize = 0;

    JUCE_DECLARE_NON_COPYABLE (BasicSaturationEngine)
};

using SaturationEngine = BasicSaturationEngine<FastParts>;
