// The flavours on music-like material, as a mixing engineer would try them: panned drum hits,
// fizz jumps on a held note, Grape flat's noise after music and at every rate, Grape against
// the dry signal in a compensating host and in a switch.
#include "ChainHost.h"
#include "dsp/SaturationEngine.h"
#include "dsp/SvfCrossover.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <vector>

namespace
{
using namespace ChainHost;

constexpr juce::int64 seed = 1812;

// Silence before the first hit: a stage glides to its fizz value from the half-way point in
// the first 20 ms after preparation.
constexpr double leadIn = 0.05;

// A drum loop at 120 BPM after the lead-in: bursts of seeded noise that decay in about 60 ms,
// each hit a little louder or softer than the last, from a source panned `panDb` to the left.
juce::AudioBuffer<float> pannedDrumLoop (int hits, float peak, float panDb, double rate)
{
    const auto hitLength = static_cast<int> (0.5 * rate), lead = static_cast<int> (leadIn * rate);
    juce::AudioBuffer<float> buffer (2, lead + hits * hitLength);
    buffer.clear();
    const auto right = juce::Decibels::decibelsToGain (-panDb);
    juce::Random random (seed);

    for (int hit = 0; hit < hits; ++hit)
    {
        const auto level = peak * juce::Decibels::decibelsToGain (-3.0f * static_cast<float> (hit % 3));
        for (int i = 0; i < hitLength; ++i)
        {
            const auto x = level * std::exp (-static_cast<float> (i) / static_cast<float> (0.06 * rate))
                           * (2.0f * random.nextFloat() - 1.0f);
            buffer.setSample (0, lead + hit * hitLength + i, x);
            buffer.setSample (1, lead + hit * hitLength + i, right * x);
        }
    }
    return buffer;
}

double channelRms (const juce::AudioBuffer<float>& buffer, int channel, int start, int end)
{
    double sum = 0.0;
    for (int i = start; i < end; ++i)
        sum += static_cast<double> (buffer.getSample (channel, i)) * buffer.getSample (channel, i);
    return std::sqrt (sum / juce::jmax (1, end - start));
}

// Left over right in dB, over the body of each hit (its first 100 ms).
std::vector<double> differencePerHit (const juce::AudioBuffer<float>& buffer, int hitLength, int offset, double rate)
{
    std::vector<double> result;
    const auto body = static_cast<int> (0.1 * rate);
    for (int start = offset; start + body <= buffer.getNumSamples(); start += hitLength)
        result.push_back (toDb (channelRms (buffer, 0, start, start + body) / channelRms (buffer, 1, start, start + body)));
    return result;
}
} // namespace

// A source panned 12 dB to one side: whatever the compressors do on a hit, they do to both
// channels alike, so the interchannel difference is what the saturation leaves (the louder side
// is shaped a little harder), never pulled to the centre. The reference runs the flavour's own
// saturation (and, for Lemon-Lime, its band split) alone; 1 dB is the promise.
TEST (LinkedDynamics, APannedSourceKeepsItsPlaceOnEveryHit)
{
    struct Case
    {
        int flavor;
        float fizz;
        SaturationParams saturation;   // the flavour's own at this fizz
        float crossoverHz;             // Lemon-Lime's split; 0 where the whole signal is shaped
    };
    const auto cola = [] (float f) -> SaturationParams
    {
        return { .curve = SaturationCurve::rationalAlias, .drive = 1.0f + 3.0f * std::pow (f, 2.5f), .bias = 0.1f, .centred = true };
    };
    const auto lemonLime = [] (float f) -> SaturationParams
    {
        const auto drive = 1.3f + 2.2f * std::pow (f, 2.5f);
        return { .curve = SaturationCurve::hyperbolicTangent, .drive = drive, .postGain = 1.0f / drive };
    };
    const Case cases[] = {
        { 0, 100.0f, cola (1.0f), 0.0f },
        { 0, 50.0f, cola (0.5f), 0.0f },
        { 3, 100.0f, lemonLime (1.0f), 1500.0f },
        { 3, 50.0f, lemonLime (0.5f), 2125.0f },
    };
    const auto rate = 48000.0;
    const auto hits = 8, hitLength = static_cast<int> (0.5 * rate);

    for (const auto& c : cases)
    {
        const Settings settings { c.flavor, true, true, c.fizz };
        SCOPED_TRACE (describe (settings));
        const auto input = pannedDrumLoop (hits, 0.5f, 12.0f, rate);

        auto output = input;
        Host host (settings, rate, 512);
        host.run (output);
        const auto latency = host.processor.getLatencySamples();

        auto reference = input;
        SaturationEngine saturation;
        saturation.prepare ({ rate, static_cast<juce::uint32> (reference.getNumSamples()), 2 });
        juce::dsp::AudioBlock<float> block (reference);
        if (c.crossoverHz > 0.0f)
        {
            SvfCrossover crossover;
            crossover.prepare (rate);
            crossover.setCutoffFrequency (c.crossoverHz);
            juce::AudioBuffer<float> lowBand (2, reference.getNumSamples());
            juce::dsp::AudioBlock<float> low (lowBand);
            crossover.process (block, low);
            saturation.process (block, low, c.saturation);
            block.add (low);
        }
        else
        {
            saturation.process (block, c.saturation);
        }

        const auto lead = static_cast<int> (leadIn * rate);
        const auto heard = differencePerHit (output, hitLength, lead + latency, rate);
        const auto expected = differencePerHit (reference, hitLength, lead + static_cast<int> (saturation.getLatencyInSamples()), rate);
        ASSERT_EQ (heard.size(), expected.size());

        double worst = 0.0;
        for (size_t hit = 0; hit < heard.size(); ++hit)
        {
            EXPECT_NEAR (heard[hit], expected[hit], 1.0) << "hit " << hit;
            worst = juce::jmax (worst, std::abs (heard[hit] - expected[hit]));
        }
        std::cout << describe (settings) << ": interchannel difference " << expected.front() << " dB after the saturation, "
                  << "heard within " << worst << " dB of it on every hit\n";
    }
}

namespace
{
// The loudest each frequency gets over a run: Blackman-Harris frames of 8192 samples (sidelobes
// below -92 dB, main lobe +-4 bins), hop 2048, in dBFS of a sine.
std::vector<double> loudestPerBin (const juce::AudioBuffer<float>& buffer, int start, int end)
{
    constexpr int order = 13, size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> window (size), frame (2 * size);
    double windowSum = 0.0;
    for (int i = 0; i < size; ++i)
    {
        const auto x = 2.0 * pi * i / size;
        window[static_cast<size_t> (i)] = static_cast<float> (0.35875 - 0.48829 * std::cos (x) + 0.14128 * std::cos (2.0 * x) - 0.01168 * std::cos (3.0 * x));
        windowSum += window[static_cast<size_t> (i)];
    }

    std::vector<double> loudest (size / 2, -300.0);
    for (int at = start; at + size <= end; at += size / 4)
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        {
            std::fill (frame.begin(), frame.end(), 0.0f);
            for (int i = 0; i < size; ++i)
                frame[static_cast<size_t> (i)] = window[static_cast<size_t> (i)] * buffer.getSample (ch, at + i);
            fft.performFrequencyOnlyForwardTransform (frame.data());
            for (int k = 0; k < size / 2; ++k)
                loudest[static_cast<size_t> (k)] = juce::jmax (loudest[static_cast<size_t> (k)],
                                                               toDb (2.0 * frame[static_cast<size_t> (k)] / windowSum + 1.0e-15));
        }
    return loudest;
}

// A held 150 Hz tone at -20 dBFS through one flavour stage, fizz 0 until `changeAt`, then to
// fizz 1 either at once or along a 200 ms ramp that the host moves every block.
juce::AudioBuffer<float> fizzChange (const Settings& s, bool jump, double rate, int blockSize)
{
    FlavorProcessor stage;
    stage.prepare ({ rate, static_cast<juce::uint32> (blockSize), 2 });
    stage.setFlavor (s.flavor);
    stage.setCarbonated (s.carbonated);
    stage.setHighQuality (s.hq);
    stage.setRandomSeed (seed);
    stage.setCurrentFizz (0.0f);

    const auto length = static_cast<int> (1.2 * rate), changeAt = static_cast<int> (0.5 * rate);
    const auto rampLength = 0.2 * rate;
    auto buffer = sine (150.0, 0.1f, length, rate);
    juce::dsp::AudioBlock<float> whole (buffer);
    for (int start = 0; start < length; start += blockSize)
    {
        if (start >= changeAt)
            stage.setFizzTarget (jump ? 1.0f : static_cast<float> (juce::jmin (1.0, (start - changeAt + blockSize) / rampLength)));
        auto block = whole.getSubBlock (static_cast<size_t> (start), static_cast<size_t> (juce::jmin (blockSize, length - start)));
        stage.process (block);
    }
    return buffer;
}
} // namespace

// A jump of the knob glides, and the glide must not buzz: the settings follow the fizz so
// smoothly that the jump puts nothing above -80 dBFS where a slow ramp (what a careful host's
// automation does) puts nothing either. A settings step every N samples buzzes at rate / N and
// its multiples, spread over the glide. Measured from 1 kHz up and 40 Hz clear of the tone's
// harmonics: nearer, the 20 ms glide moves the harmonics (and Grape's vibrato swings them) faster
// than the ramp does, which is the glide itself and no zipper.
TEST (FizzGlide, AJumpAddsNoZipperToAHeldTone)
{
    const auto rate = 48000.0;
    const auto floorDb = -80.0;
    for (int flavor = 0; flavor < 5; ++flavor)
        for (const bool carbonated : { true, false })
        {
            const Settings settings { flavor, carbonated, true, 0.0f };
            SCOPED_TRACE (describe (settings));
            const auto from = static_cast<int> (0.4 * rate), to = static_cast<int> (1.2 * rate);
            const auto jumped = loudestPerBin (fizzChange (settings, true, rate, 512), from, to);
            const auto ramped = loudestPerBin (fizzChange (settings, false, rate, 512), from, to);

            double worstExcess = -300.0, worstHz = 0.0, worstLevel = -300.0;
            const auto binHz = rate / 8192.0;
            for (size_t k = static_cast<size_t> (1000.0 / binHz); k < jumped.size(); ++k)
            {
                const auto hz = static_cast<double> (k) * binHz;
                if (std::abs (hz - 150.0 * std::round (hz / 150.0)) < 40.0)
                    continue;

                const auto excess = jumped[k] - juce::jmax (ramped[k], floorDb);
                if (excess > worstExcess)
                {
                    worstExcess = excess;
                    worstHz = static_cast<double> (k) * binHz;
                    worstLevel = jumped[k];
                }
            }
            std::cout << describe (settings) << ": worst " << worstLevel << " dBFS at " << worstHz << " Hz, "
                      << worstExcess << " dB over max(ramp, " << floorDb << " dBFS)\n";
            EXPECT_LE (worstExcess, 0.0) << worstLevel << " dBFS at " << worstHz << " Hz";
        }
}

namespace
{
// Grape flat at full fizz, through the plug-in as a host runs it: `musicSeconds` of pink noise
// at `musicRms`, then `silenceSeconds` of silence; returns the output.
juce::AudioBuffer<float> grapeFlatAfterMusic (float musicRms, double musicSeconds, double silenceSeconds, double rate)
{
    const auto music = static_cast<int> (musicSeconds * rate), length = music + static_cast<int> (silenceSeconds * rate);
    juce::AudioBuffer<float> buffer (2, length);
    buffer.clear();
    if (music > 0)
    {
        const auto noise = pinkNoise (musicRms, music, static_cast<int> (seed), rate);
        for (int ch = 0; ch < 2; ++ch)
            buffer.copyFrom (ch, 0, noise, ch, 0, music);
    }
    Host host ({ 2, false, true, 100.0f }, rate, 512);
    host.run (buffer);
    return buffer;
}
} // namespace

// The hiss is part of the sound the fizz asks for, not of the music: whatever played before, it
// comes out at the same level. Measured over the last half second of silence after loud music,
// after quiet music and from a cold start. Half a second of this noise pins its level to a few
// hundredths of a dB, so 1 dB is the promise and not the noise's own spread.
TEST (GrapeNoise, HissLevelDoesNotDependOnTheMusicBeforeIt)
{
    const auto rate = 48000.0;
    const auto level = [&] (float musicRms, double musicSeconds)
    {
        const auto out = grapeFlatAfterMusic (musicRms, musicSeconds, 2.0, rate);
        return toDb (rms (out, out.getNumSamples() - static_cast<int> (0.5 * rate), out.getNumSamples()));
    };

    const auto cold = level (0.0f, 0.0);
    const auto afterLoud = level (0.3f, 3.0), afterQuiet = level (0.01f, 3.0);
    std::cout << "Grape flat fizz 100, hiss and crackle: " << cold << " dBFS from a cold start, " << afterLoud
              << " after loud music, " << afterQuiet << " after quiet music\n";
    EXPECT_NEAR (afterLoud, cold, 1.0);
    EXPECT_NEAR (afterQuiet, cold, 1.0);
}

// A crackle is an event in time: as many per second at 192 kHz as at 44.1 kHz. Counted as the
// samples of silence that come out beyond the hiss's own peak (0.015 at full fizz), over 8 s and
// both channels: about 4600 at 44.1 kHz, so the count's own spread is about 1.5 % and 10 % is
// the promise.
TEST (GrapeNoise, CracklesPerSecondDoNotDependOnTheSampleRate)
{
    const auto seconds = 8.0;
    const auto perSecond = [&] (double rate)
    {
        const auto out = grapeFlatAfterMusic (0.0f, 0.0, seconds, rate);
        int crackles = 0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = static_cast<int> (0.05 * rate); i < out.getNumSamples(); ++i)
                crackles += std::abs (out.getSample (ch, i)) > 0.02f ? 1 : 0;
        return crackles / (seconds - 0.05);
    };

    const auto reference = perSecond (44100.0);
    for (const auto rate : { 48000.0, 96000.0, 192000.0 })
    {
        const auto counted = perSecond (rate);
        std::cout << "crackles per second over 0.02: " << reference << " at 44100 Hz, " << counted << " at " << rate << " Hz\n";
        EXPECT_NEAR (counted, reference, 0.1 * reference) << rate << " Hz";
    }
}

namespace
{
// out[n] against in[n - lag] over [start, end), both channels, for every lag in [minLag, maxLag].
std::vector<double> crossCorrelation (const juce::AudioBuffer<float>& out, const juce::AudioBuffer<float>& in,
                                      int start, int end, int minLag, int maxLag)
{
    std::vector<double> result;
    for (int lag = minLag; lag <= maxLag; ++lag)
    {
        double sum = 0.0;
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto* o = out.getReadPointer (ch);
            const auto* x = in.getReadPointer (ch);
            const auto last = juce::jmin (end, out.getNumSamples(), in.getNumSamples() + lag);
            for (int n = juce::jmax (start, lag); n < last; ++n)
                sum += static_cast<double> (o[n]) * x[n - lag];
        }
        result.push_back (sum);
    }
    return result;
}

// The delay of `out` behind `in` (samples) as the centre of gravity of the squared cross-
// correlation: a vibrato swings its delay both ways, and its centre is what a listener aligns.
double centreDelay (const juce::AudioBuffer<float>& out, const juce::AudioBuffer<float>& in, int start, int end, int range)
{
    const auto c = crossCorrelation (out, in, start, end, -range, range);
    double weight = 0.0, moment = 0.0;
    for (size_t k = 0; k < c.size(); ++k)
    {
        weight += c[k] * c[k];
        moment += c[k] * c[k] * (static_cast<double> (k) - range);
    }
    return weight > 0.0 ? moment / weight : 0.0;
}
} // namespace

// A host that compensates the reported latency hears Grape in time with the dry signal, with its
// vibrato still and swinging, and toggling Bypass moves nothing. White noise (seeded), so the
// correlation has one sharp peak per delay; five seconds hold two turns of the slow vibrato.
TEST (GrapeInTime, ACompensatingHostHearsItAlignedProcessedAndBypassed)
{
    const auto rate = 48000.0;
    const auto tolerance = 0.00025 * rate;                  // 0.25 ms
    const auto range = static_cast<int> (0.006 * rate);     // wide enough to see the 5 ms centre
    for (const bool carbonated : { true, false })
        for (const bool hq : { true, false })
            for (const float fizz : { 0.0f, 50.0f })
            {
                const Settings settings { 2, carbonated, hq, fizz };
                SCOPED_TRACE (describe (settings));
                const auto processedEnd = static_cast<int> (5.2 * rate), toggleAt = static_cast<int> (5.5 * rate) / 512 * 512;
                const auto input = noise (0.2f, static_cast<int> (6.6 * rate), static_cast<int> (seed));
                auto output = input;

                Host host (settings, rate, 512);
                const auto latency = host.processor.getLatencySamples();
                host.run (output, 0, toggleAt);
                host.set (ParameterIDs::Global::bypass, 1.0f);
                host.run (output, toggleAt);

                // What the host plays: the output moved back by the reported latency.
                juce::AudioBuffer<float> heard (2, output.getNumSamples() - latency);
                for (int ch = 0; ch < 2; ++ch)
                    heard.copyFrom (ch, 0, output, ch, latency, heard.getNumSamples());

                const auto processed = centreDelay (heard, input, static_cast<int> (0.2 * rate), processedEnd, range);
                const auto bypassed = centreDelay (heard, input, static_cast<int> (6.0 * rate), heard.getNumSamples(), range);
                std::cout << describe (settings) << ": latency " << latency << ", heard " << processed << " samples off processed, "
                          << bypassed << " bypassed\n";
                EXPECT_NEAR (processed, 0.0, tolerance);
                EXPECT_NEAR (bypassed, processed, tolerance);
            }
}

// A flavour change into Grape and back out fades each stage against the input: both must be in
// time with it, or the fade sounds the music twice, 5 ms apart. In each fade, the correlation of
// the output with the input has one peak: anything more than 0.25 ms from it stays below a third
// of it (two signals mixed out of time give two peaks of about the same height). Into Grape, the
// latency itself moves while Cola fades out, as any change of latency moves the sound, so that
// fade is not one of them.
TEST (GrapeInTime, ASwitchIntoAndOutOfGrapeFadesSignalsInTime)
{
    const auto rate = 48000.0;
    for (const bool hq : { true, false })
    {
        // Fizz 0 holds the vibrato still, so Grape's delay is its centre and nothing else.
        const Settings cola { 0, true, hq, 0.0f };
        SCOPED_TRACE (describe (cola));
        const auto input = noise (0.2f, static_cast<int> (1.5 * rate), static_cast<int> (seed));
        auto output = input;
        const int switches[] = { 512 * 40, 512 * 100 };

        Host host (cola, rate, 512);
        host.run (output, 0, switches[0]);
        host.set (ParameterIDs::Flavor::type, 2.0f);
        host.run (output, switches[0], switches[1]);
        host.set (ParameterIDs::Flavor::type, 0.0f);
        host.run (output, switches[1]);

        const auto fade = static_cast<int> (EffectsChain::fadeSeconds * rate);
        const auto fadeIn = static_cast<int> ((EffectsChain::fadeSeconds + EffectsChain::warmUpSeconds) * rate);
        const struct { const char* name; int start; } fades[] = {
            { "into Grape, Grape fading in", switches[0] + fadeIn },
            { "out of Grape, Grape fading out", switches[1] },
            { "out of Grape, Cola fading in", switches[1] + fadeIn },
        };

        for (const auto& [name, fadeStart] : fades)
        {
            const auto c = crossCorrelation (output, input, fadeStart, fadeStart + fade, 0, static_cast<int> (0.008 * rate));
            size_t peak = 0;
            for (size_t k = 0; k < c.size(); ++k)
                peak = std::abs (c[k]) > std::abs (c[peak]) ? k : peak;
            double elsewhere = 0.0;
            size_t where = 0;
            for (size_t k = 0; k < c.size(); ++k)
                if (std::abs (static_cast<double> (k) - static_cast<double> (peak)) > 0.00025 * rate && std::abs (c[k]) > elsewhere)
                {
                    elsewhere = std::abs (c[k]);
                    where = k;
                }
            std::cout << describe (cola) << ", " << name << ": peak at " << peak << " samples, the largest elsewhere (at "
                      << where << ") " << toDb (elsewhere / std::abs (c[peak])) << " dB under it\n";
            EXPECT_LT (elsewhere, std::abs (c[peak]) / 3.0) << name;
        }
    }
}
