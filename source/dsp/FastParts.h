#pragma once

#include "dsp/FastCompressor.h"
#include "dsp/PolyphaseOversampler.h"
#include "dsp/StereoBiquad.h"
#include "dsp/StereoBiquadChain.h"
#include "dsp/StereoSvf.h"
#include "dsp/SvfCrossover.h"

// The building blocks the flavours and the saturation engine run on: our stereo parts, which
// process both channels side by side. FrameworkParts names the framework's equivalents behind
// the same interface, so the same flavour code can be run on either and compared.
struct FastParts
{
    // No flushing after each block, so the output does not depend on where blocks end; the
    // plug-in runs with denormals flushed by the processor instead.
    static constexpr bool flushEachBlock = false;

    using Oversampler = PolyphaseOversampler;
    using Svf = StereoSvf;
    using Biquad = StereoBiquad;
    template <size_t N> using BiquadChain = StereoBiquadChain<N>;
    using Compressor = FastCompressor;
    using Crossover = SvfCrossover;
};
