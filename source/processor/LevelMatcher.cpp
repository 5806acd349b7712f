#include "processor/LevelMatcher.h"

#include <cmath>

namespace
{
// The main followers weigh the last 0.2 s or so of sound, as a listener's sense of loudness does.
constexpr double steadySeconds = 0.2;

// Each follower learns only from steps whose last 30 ms stand within 6 dB of the level it has
// learnt, the input's and the output's each by their own: the gap after a drum hit, a pause
// between words, or what a flavour all but removes (Orange Cream flat leaves the kick of a drum
// loop and little else) is not what a listener hears as the loudness, and a loudness meter's
// gate leaves it out too. The output learns as well while the input is within its gate and the
// output within 10 dB of its level: where a flavour takes away the loudest part of the music
// (Lemon-Lime flat leaves a drum loop without its kick), those moments are still heard, and
// leaving them out would turn the music down. The gain is the ratio of the two gated levels.
constexpr double recentSeconds = 0.03, gateRatio = 0.2512, heardRatio = 0.1;

// A fall below that gate is a new level only once it lasts longer than the gaps in music
// (0.4 s; a drum loop's gaps at 120 BPM end sooner): the followers then start again from the
// last 30 ms. So does a rise: the last 30 ms standing 3 dB or more over the level learnt for
// 100 ms, and holding within 2 dB of their peak all the while. The main followers learn as the
// rise goes, so a step of +12 dB lifts the 30 ms level no more than about 5 dB over them; a hit
// that decays (a drum) falls from its peak sooner than that.
constexpr double dropSeconds = 0.4, riseRatio = 1.995, riseSeconds = 0.1, riseHold = 0.631;

// An output that falls below its gate while the input holds steady (within 3 dB for as long)
// is the flavour turning the sound down, as a fizz sweep on Cola does, not a gap: it is learnt,
// or the gain would stay where the louder output left it.
constexpr double steadyBand = 0.5012;

// After a restart on a fall the followers weigh only the last 30 ms for a while: a flavour's own
// gain is still settling at the new level (Cola's compressor takes a few hundred milliseconds to let
// go after a drop).
constexpr double catchUpSeconds = 0.4;

// Until then, while the input's last 15 ms lie 8 dB or more below the level learnt (a drop, or
// the gap after a hit), the gain may not exceed what those 15 ms ask for: the loud past cannot
// lift the quiet present, and a flavour whose own gain rises at the lower level (Cola's
// compressor letting go) is followed as it does.
constexpr double presentSeconds = 0.015, presentGate = 0.1585;

// How fast the applied gain moves to its target: down at once, up a little more gently.
constexpr double gainFallSeconds = 0.005, gainRiseSeconds = 0.01;

// Below a K-weighted mean square of 1e-10 (-100 LUFS or so) there is nothing to match.
constexpr double quiet = 1.0e-10;

double coefficientFor (double seconds, double samplesPerUpdate, double sampleRate)
{
    return 1.0 - std::exp (-samplesPerUpdate / (seconds * sampleRate));
}

// How far a level stands inside a gate, 0 to 1: none of it below gate / edge, all of it above
// gate * edge, and in between by its distance in decibels. The gain comes down towards what the
// present asks in the share the present stands below its gate: on a drum loop whose decays cross
// that gate step after step, a hard edge let the same loop come out a third of a decibel louder
// at 192 kHz than at 48 kHz, and not at all once 1 dB quieter.
constexpr double gateEdge = 1.413;   // 1.5 dB either side

double inside (double level, double gate) noexcept
{
    if (level >= gate * gateEdge)
        return 1.0;
    if (level <= gate / gateEdge)
        return 0.0;
    return 0.5 + 0.5 * std::log (level / gate) / std::log (gateEdge);
}
} // namespace

void LevelMatcher::prepare (double sampleRate)
{
    kWeighting.prepare (sampleRate);
    steadyCoefficient = coefficientFor (steadySeconds, stepSamples, sampleRate);
    recentCoefficient = coefficientFor (recentSeconds, stepSamples, sampleRate);
    presentCoefficient = coefficientFor (presentSeconds, stepSamples, sampleRate);
    gainRise = (float) coefficientFor (gainRiseSeconds, 1.0, sampleRate);
    gainFall = (float) coefficientFor (gainFallSeconds, 1.0, sampleRate);
    const auto stepsFor = [&] (double seconds) { return juce::jmax (1, juce::roundToInt (seconds * sampleRate / stepSamples)); };
    dropSteps = stepsFor (dropSeconds);
    riseSteps = stepsFor (riseSeconds);
    catchUpSteps = stepsFor (catchUpSeconds);
    reset();
}

void LevelMatcher::reset() noexcept
{
    kWeighting.reset();
    energy = Float4::broadcast (0.0f);
    stepFill = 0;
    droppedSteps = roseSteps = steadySteps = 0;
    catchUpLeft = 0;
    inputSteady = outputSteady = inputRecent = outputRecent = inputPresent = outputPresent = risePeak = 0.0;
    target = gain = 1.0f;
    ceiling = Float4::broadcast (1.0f);
}

void LevelMatcher::process (const juce::dsp::AudioBlock<float>& input, juce::dsp::AudioBlock<float>& output) noexcept
{
    // A mono block is measured as two equal channels: the ratio is the same.
    const auto* inL = input.getChannelPointer (0);
    const auto* inR = input.getChannelPointer (input.getNumChannels() > 1 ? 1 : 0);
    auto* outL = output.getChannelPointer (0);
    auto* outR = output.getChannelPointer (output.getNumChannels() > 1 ? 1 : 0);
    const auto numSamples = static_cast<int> (output.getNumSamples());

    // Locals, not members, in the loop: the writes to the output could otherwise alias them.
    auto weighting = kWeighting;
    auto sum = energy;
    const auto fall = gainFall, rise = gainRise;
    auto fill = stepFill;
    auto top = ceiling, bottom = Float4::broadcast (0.0f) - ceiling;
    auto g = gain, t = target;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto l = outL[i], r = outR[i];
        // A sample beyond full scale (a click, a broken upstream plug-in) counts as full scale,
        // the output's as it will leave, so one stray spike cannot move the gain for the
        // followers' whole memory.
        auto x = Float4::make (inL[i], inR[i], l, r);
        x = Float4::selectIfGreater (x, top, top, x);
        x = Float4::selectIfGreater (bottom, x, bottom, x);
        const auto weighted = weighting.process (x);
        sum = sum + weighted * weighted;

        if (++fill == stepSamples)
        {
            energy = sum;
            endStep();
            sum = energy;
            fill = 0;
            top = ceiling;
            bottom = Float4::broadcast (0.0f) - ceiling;
            t = target;
        }

        g += (t < g ? fall : rise) * (t - g);
        outL[i] = l * g;
        outR[i] = r * g;
    }

    kWeighting = weighting;
    energy = sum;
    stepFill = fill;
    gain = g;
}

void LevelMatcher::endStep() noexcept
{
    alignas (16) float lanes[4];
    energy.store (lanes);
    energy = Float4::broadcast (0.0f);
    stepFill = 0;

    const auto in = (static_cast<double> (lanes[0]) + lanes[1]) / stepSamples;
    const auto out = (static_cast<double> (lanes[2]) + lanes[3]) / stepSamples;

    inputRecent += recentCoefficient * (in - inputRecent);
    outputRecent += recentCoefficient * (out - outputRecent);
    inputPresent += presentCoefficient * (in - inputPresent);
    outputPresent += presentCoefficient * (out - outputPresent);

    const auto below = inputRecent < gateRatio * inputSteady;
    droppedSteps = below ? droppedSteps + 1 : 0;
    const auto risen = inputRecent > riseRatio * inputSteady;
    risePeak = risen && roseSteps > 0 ? std::max (risePeak, inputRecent) : inputRecent;
    roseSteps = risen && inputRecent >= riseHold * risePeak ? roseSteps + 1 : 0;
    steadySteps = inputRecent > steadyBand * inputSteady && inputRecent * steadyBand < inputSteady ? steadySteps + 1 : 0;

    if (droppedSteps >= dropSteps || roseSteps >= riseSteps)
    {
        inputSteady = inputRecent;
        outputSteady = outputRecent;
        catchUpLeft = droppedSteps >= dropSteps ? catchUpSteps : 0;
        droppedSteps = roseSteps = 0;
    }
    else
    {
        const auto c = catchUpLeft > 0 ? recentCoefficient : steadyCoefficient;
        catchUpLeft = juce::jmax (0, catchUpLeft - 1);
        if (! below)
            inputSteady += c * (in - inputSteady);
        const auto heard = ! below && outputRecent >= heardRatio * outputSteady;
        if (heard || outputRecent >= gateRatio * outputSteady || steadySteps >= dropSteps)
            outputSteady += c * (out - outputSteady);
    }

    if (inputSteady <= quiet || outputSteady <= quiet)
        return;

    auto wanted = std::sqrt (inputSteady / outputSteady);
    if (inputPresent > quiet && outputPresent > quiet)
    {
        // In decibels, the share of the way to the cap that the input's depth below the gate asks.
        const auto capped = std::min (wanted, std::sqrt (inputPresent / outputPresent));
        wanted *= std::pow (capped / wanted, 1.0 - inside (inputPresent, presentGate * inputSteady));
    }
    target = juce::jlimit (minGain, maxGain, static_cast<float> (wanted));
    ceiling = Float4::make (1.0f, 1.0f, 1.0f / target, 1.0f / target);
}

void LevelMatcher::takeOver (float factor) noexcept
{
    const auto squared = static_cast<double> (factor) * factor;
    outputSteady /= squared;
    outputRecent /= squared;
    outputPresent /= squared;
    // The weighting's memory too: left at the old scale, it would ring out as a burst of level.
    kWeighting.scaleHistory (Float4::make (1.0f, 1.0f, 1.0f / factor, 1.0f / factor));
    gain = juce::jlimit (minGain, maxGain, gain * factor);
    target = juce::jlimit (minGain, maxGain, target * factor);
    ceiling = Float4::make (1.0f, 1.0f, 1.0f / target, 1.0f / target);
}
