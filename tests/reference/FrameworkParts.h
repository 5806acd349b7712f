#pragma once

#include "dsp/FastCompressor.h"
#include "dsp/StereoBiquad.h"
#include "dsp/StereoSvf.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

// The framework's oversampler, state-variable filter, biquad and compressor behind the
// interface of our fast parts (see FastParts.h), one channel at a time as the framework runs
// them. Slower; kept as the straightforward reference the fast flavour chain is checked against.
// Up to two channels (four through the oversampler), as the fast parts take.
struct FrameworkParts
{
    // Flushes tiny filter states after every block, as the framework's parts do.
    static constexpr bool flushEachBlock = true;

    class Oversampler
    {
    public:
        void setFlushAfterEachBlock (bool) noexcept {}   // the framework always flushes
        void prepare (int numChannels, int maxBlockSize)
        {
            oversampling = std::make_unique<juce::dsp::Oversampling<float>> (
                static_cast<size_t> (numChannels), 2, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
            oversampling->initProcessing (static_cast<size_t> (maxBlockSize));
        }

        void reset() noexcept { oversampling->reset(); }

        juce::dsp::AudioBlock<float> processUp (const float* const* input, int numChannels, int numSamples) noexcept
        {
            return oversampling->processSamplesUp (
                juce::dsp::AudioBlock<const float> (input, static_cast<size_t> (numChannels), static_cast<size_t> (numSamples)));
        }

        void processDown (float* const* output, int numChannels, int numSamples) noexcept
        {
            juce::dsp::AudioBlock<float> block (output, static_cast<size_t> (numChannels), static_cast<size_t> (numSamples));
            oversampling->processSamplesDown (block);
        }

        float getLatencyInSamples() const noexcept { return oversampling->getLatencyInSamples(); }

    private:
        std::unique_ptr<juce::dsp::Oversampling<float>> oversampling;
    };

    class Svf
    {
    public:
        void setFlushAfterEachBlock (bool) noexcept {}   // the framework always flushes
        void prepare (double sampleRate)
        {
            rate = sampleRate;
            filter.prepare ({ sampleRate, 1, 2 });
        }
        void reset() noexcept { filter.reset(); }

        void setType (StereoSvf::Type type) noexcept
        {
            using T = juce::dsp::StateVariableTPTFilterType;
            filter.setType (type == StereoSvf::Type::highpass ? T::highpass
                                                              : (type == StereoSvf::Type::bandpass ? T::bandpass : T::lowpass));
        }

        void setCutoffFrequency (float hz) noexcept { filter.setCutoffFrequency (hz); }
        void setResonance (float resonance) noexcept { filter.setResonance (resonance); }
        void process (juce::dsp::AudioBlock<float>& block) noexcept { filter.process (juce::dsp::ProcessContextReplacing<float> (block)); }
        float processSample (int channel, float x) noexcept { return filter.processSample (channel, x); }
        void snapToZero() noexcept { filter.snapToZero(); }

        static StereoSvf::Coefficients design (float cutoff, float resonance, double sampleRate) noexcept
        {
            return StereoSvf::design (cutoff, resonance, sampleRate);
        }

        // The framework's filter takes no constants: the cutoff and resonance they stand for,
        // which it turns back into constants within a rounding of the given ones.
        float processSample (int channel, float x, const StereoSvf::Coefficients& c) noexcept
        {
            const auto cutoff = std::atan (static_cast<double> (c.g)) * rate / juce::MathConstants<double>::pi;
            filter.setCutoffFrequency (static_cast<float> (cutoff));
            filter.setResonance (1.0f / c.R2);
            return filter.processSample (channel, x);
        }

    private:
        juce::dsp::StateVariableTPTFilter<float> filter;
        double rate = 44100.0;
    };

    // Low band: two low-passes in series; high band: two high-passes; one cutoff.
    class Crossover
    {
    public:
        void setFlushAfterEachBlock (bool) noexcept {}   // the framework always flushes
        void prepare (double sampleRate)
        {
            using T = juce::dsp::StateVariableTPTFilterType;
            for (auto* filter : { &low1, &low2, &high1, &high2 })
                filter->prepare ({ sampleRate, 1, 2 });
            for (auto* filter : { &low1, &low2 })
                filter->setType (T::lowpass);
            for (auto* filter : { &high1, &high2 })
                filter->setType (T::highpass);
        }

        void reset() noexcept
        {
            for (auto* filter : { &low1, &low2, &high1, &high2 })
                filter->reset();
        }

        void setCutoffFrequency (float hz) noexcept
        {
            for (auto* filter : { &low1, &low2, &high1, &high2 })
                filter->setCutoffFrequency (hz);
        }

        void process (juce::dsp::AudioBlock<float>& block, juce::dsp::AudioBlock<float>& low) noexcept
        {
            low.copyFrom (block);
            for (auto* filter : { &low1, &low2 })
                filter->process (juce::dsp::ProcessContextReplacing<float> (low));
            for (auto* filter : { &high1, &high2 })
                filter->process (juce::dsp::ProcessContextReplacing<float> (block));
        }

    private:
        juce::dsp::StateVariableTPTFilter<float> low1, low2, high1, high2;
    };

    class Biquad
    {
    public:
        void setFlushAfterEachBlock (bool) noexcept {}   // the framework always flushes
        Biquad()
        {
            setCoefficients ({ 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f });
            filters.prepare ({ 48000.0, 1, 2 });   // a biquad's arithmetic does not depend on the rate
        }

        void reset() noexcept { filters.reset(); }

        // Into the existing coefficient object: no allocation, history kept.
        void setCoefficients (const std::array<float, 6>& coefficients) noexcept { *filters.state = coefficients; }
        // Constants already divided by a0: the framework divides them by 1.
        void setSection (const StereoBiquad::Section& s) noexcept { setCoefficients ({ s.b0, s.b1, s.b2, 1.0f, s.a1, s.a2 }); }
        void process (juce::dsp::AudioBlock<float>& block) noexcept { filters.process (juce::dsp::ProcessContextReplacing<float> (block)); }

    private:
        juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<float>, juce::dsp::IIR::Coefficients<float>> filters;
    };

    // Sections in series, each run over the whole block in turn.
    template <size_t N>
    class BiquadChain
    {
    public:
        void setFlushAfterEachBlock (bool) noexcept {}   // the framework always flushes
        void reset() noexcept
        {
            for (auto& section : sections)
                section.reset();
        }

        void setCoefficients (size_t section, const std::array<float, 6>& coefficients) noexcept
        {
            sections[section].setCoefficients (coefficients);
        }

        void process (juce::dsp::AudioBlock<float>& block) noexcept
        {
            for (auto& section : sections)
                section.process (block);
        }

        using Sections = std::array<StereoBiquad::Section, N>;
        void setSections (const Sections& constants) noexcept
        {
            for (size_t n = 0; n < N; ++n)
                sections[n].setSection (constants[n]);
        }

        // The framework's filters take new constants between samples: one sample at a time, each
        // section with the constants the straight line gives there.
        void process (juce::dsp::AudioBlock<float>& block, const Sections& from, const Sections& to, int offset, int stepSamples) noexcept
        {
            for (size_t i = 0; i < block.getNumSamples(); ++i)
            {
                const auto t = static_cast<float> (offset + static_cast<int> (i)) * (1.0f / static_cast<float> (stepSamples));
                auto sample = block.getSubBlock (i, 1);
                for (size_t n = 0; n < N; ++n)
                {
                    sections[n].setSection (StereoBiquad::along (from[n], to[n], t));
                    sections[n].process (sample);
                }
            }
        }

    private:
        Biquad sections[N];
    };

    // juce::dsp::Compressor's arithmetic, linked: its ballistics filter on the louder channel
    // and its gain, as std::pow, applied to both.
    class Compressor
    {
    public:
        void prepare (double sampleRate, int maxBlockSize)
        {
            envelope.prepare ({ sampleRate, static_cast<juce::uint32> (maxBlockSize), 1 });
            envelope.setLevelCalculationType (juce::dsp::BallisticsFilterLevelCalculationType::peak);
            update();
        }
        void reset() noexcept { envelope.reset(); }
        void setThreshold (float dB) noexcept { thresholddB = dB; update(); }
        void setRatio (float newRatio) noexcept { ratio = newRatio; update(); }
        void setAttack (float ms) noexcept { attack = ms; update(); }
        void setRelease (float ms) noexcept { release = ms; update(); }

        void process (juce::dsp::AudioBlock<float>& block) noexcept
        {
            const FastCompressor::Curve curve { threshold, thresholdInverse, ratioInverse - 1.0f };
            process (block, [&] (size_t) { return curve; });
        }

        static FastCompressor::Curve curveFor (float thresholdDb, float ratio) noexcept { return FastCompressor::curveFor (thresholdDb, ratio); }

        // The curve moving along a step, as the fast compressor moves it.
        void process (juce::dsp::AudioBlock<float>& block, const FastCompressor::Curve& from, const FastCompressor::Curve& to,
                      int offset, int stepSamples) noexcept
        {
            process (block, [&] (size_t i)
            {
                const auto t = static_cast<float> (offset + static_cast<int> (i)) * (1.0f / static_cast<float> (stepSamples));
                return FastCompressor::Curve { from.threshold + (to.threshold - from.threshold) * t,
                                               from.thresholdInverse + (to.thresholdInverse - from.thresholdInverse) * t,
                                               from.exponent + (to.exponent - from.exponent) * t };
            });
        }

    private:
        template <typename CurveAt>
        void process (juce::dsp::AudioBlock<float>& block, CurveAt&& curveAt) noexcept
        {
            const auto channels = juce::jmin<size_t> (block.getNumChannels(), 2);
            for (size_t i = 0; i < block.getNumSamples(); ++i)
            {
                auto peak = 0.0f;
                for (size_t ch = 0; ch < channels; ++ch)
                    peak = juce::jmax (peak, std::abs (block.getSample (static_cast<int> (ch), static_cast<int> (i))));

                const auto env = envelope.processSample (0, peak);
                const auto c = curveAt (i);
                const auto gain = env < c.threshold ? 1.0f : std::pow (env * c.thresholdInverse, c.exponent);

                for (size_t ch = 0; ch < channels; ++ch)
                    block.getChannelPointer (ch)[i] *= gain;
            }
        }

        void update() noexcept
        {
            threshold = juce::Decibels::decibelsToGain (thresholddB, -200.0f);
            thresholdInverse = 1.0f / threshold;
            ratioInverse = 1.0f / ratio;
            envelope.setAttackTime (attack);
            envelope.setReleaseTime (release);
        }

        juce::dsp::BallisticsFilter<float> envelope;
        float thresholddB = 0.0f, ratio = 1.0f, attack = 1.0f, release = 100.0f;
        float threshold = 1.0f, thresholdInverse = 1.0f, ratioInverse = 1.0f;
    };
};
