// Helper for the agreement tests between effervo-render and the hosted bundles:
//   effervo_agreement_tool generate OUTPUT.wav          the shared test file (float WAV)
//   effervo_agreement_tool timing INPUT.wav             silent samples the renderer runs first
//                                                     and its tail in samples, for the host
//   effervo_agreement_tool compare RENDERED HOSTED [--levels]
//   effervo_agreement_tool generate-noise OUTPUT.wav    steady pink noise at -20 dBFS RMS
//   effervo_agreement_tool matches-input INPUT HOSTED   a bypassed output is the input, in time
//   effervo_agreement_tool level INPUT HOSTED GAIN_DB   the settled output loudness is the input's
//                                                     plus the output gain
// compare exits non-zero when the files differ by more than 1e-6 anywhere or, with --levels
// (for random noise), when their levels or band spectra differ by more than stated below.

#include "io/AudioFileIO.h"
#include "demo/DemoPhrase.h"
#include "reports/LoudnessMeter.h"
#include "render/OfflineRenderer.h"
#include "reports/Spectrum.h"
#include "processor/PluginProcessor.h"
#include "../TestSignals.h"

#include <iostream>

namespace
{
constexpr double testRate = 44100.0; // not the demo's 48 kHz, and no whole number of blocks
constexpr float sampleTolerance = 1.0e-6f;
// Two runs of random noise of one distribution over a few seconds: the overall level agrees
// far closer than 0.5 dB, a third-octave band's power estimate (many bins, ~60 frames) within
// a dB or two; 3 dB still catches a missing or doubled noise stage or a wrong flavour.
constexpr double levelToleranceDb = 0.5;
constexpr double bandToleranceDb = 3.0;
constexpr double quietBandDb = -90.0; // bands this quiet are noise floor in both
// Steady noise through the level matching, settled after several of its 1.06 s time constants.
constexpr double settledLevelToleranceDb = 0.5;

int fail (const juce::String& message)
{
    std::cerr << "effervo_agreement_tool: " << message << "\n";
    return 1;
}

bool load (const juce::String& path, AudioFileIO::Audio& audio)
{
    return AudioFileIO::read (juce::File::getCurrentWorkingDirectory().getChildFile (path), audio).wasOk();
}

double levelDb (const juce::AudioBuffer<float>& audio)
{
    double sum = 0.0;

    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            sum += juce::square ((double) audio.getSample (channel, i));

    return 10.0 * std::log10 (sum / (audio.getNumChannels() * audio.getNumSamples()) + 1.0e-30);
}

// Power in the third-octave band around each centre from 50 Hz to 16 kHz.
std::vector<double> bandLevelsDb (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    const auto power = Spectrum::averagePower (audio);
    const auto binWidth = sampleRate / Spectrum::fftSize;
    std::vector<double> levels;

    for (double centre = 50.0; centre <= 16000.0; centre *= std::pow (2.0, 1.0 / 3.0))
    {
        double sum = 1.0e-30;

        for (auto bin = (size_t) std::ceil (centre / std::pow (2.0, 1.0 / 6.0) / binWidth);
             bin <= (size_t) (centre * std::pow (2.0, 1.0 / 6.0) / binWidth) && bin < power.size(); ++bin)
            sum += power[bin];

        levels.push_back (10.0 * std::log10 (sum));
    }

    return levels;
}

int compareLevels (const AudioFileIO::Audio& rendered, const AudioFileIO::Audio& hosted)
{
    const auto levelDifference = std::abs (levelDb (rendered.samples) - levelDb (hosted.samples));
    const auto renderedBands = bandLevelsDb (rendered.samples, rendered.sampleRate);
    const auto hostedBands = bandLevelsDb (hosted.samples, hosted.sampleRate);
    double worstBand = 0.0;

    for (size_t band = 0; band < renderedBands.size(); ++band)
        if (renderedBands[band] > quietBandDb || hostedBands[band] > quietBandDb)
            worstBand = std::max (worstBand, std::abs (renderedBands[band] - hostedBands[band]));

    std::cout << "level difference " << levelDifference << " dB, largest band difference " << worstBand << " dB\n";

    if (levelDifference > levelToleranceDb || worstBand > bandToleranceDb)
        return fail ("levels or spectra differ beyond tolerance");

    return 0;
}

int compareSamples (const AudioFileIO::Audio& rendered, const AudioFileIO::Audio& hosted)
{
    float worst = 0.0f;
    int worstIndex = 0;

    for (int channel = 0; channel < rendered.samples.getNumChannels(); ++channel)
        for (int i = 0; i < rendered.samples.getNumSamples(); ++i)
        {
            const auto difference = std::abs (rendered.samples.getSample (channel, i) - hosted.samples.getSample (channel, i));

            if (difference > worst)
            {
                worst = difference;
                worstIndex = i;
            }
        }

    std::cout << "largest difference " << worst << " at sample " << worstIndex << "\n";
    return worst <= sampleTolerance ? 0 : fail ("outputs differ by more than 1e-6");
}

// With bypass on the host must hear the input exactly, moved by nothing once it has trimmed the
// latency the plug-in reports.
int matchesInput (const AudioFileIO::Audio& input, const AudioFileIO::Audio& hosted)
{
    float worst = 0.0f;
    for (int channel = 0; channel < input.samples.getNumChannels(); ++channel)
        for (int i = 0; i < input.samples.getNumSamples(); ++i)
            worst = juce::jmax (worst, std::abs (input.samples.getSample (channel, i) - hosted.samples.getSample (channel, i)));

    std::cout << "largest difference from the input " << worst << "\n";
    return worst <= sampleTolerance ? 0 : fail ("the bypassed output is not the input in time");
}

// The level matching keeps loudness (K-weighted), not plain RMS: it is measured as loudness.
double loudnessOf (const juce::AudioBuffer<float>& audio, int start, int length, double sampleRate)
{
    juce::AudioBuffer<float> part (audio.getNumChannels(), length);
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        part.copyFrom (channel, 0, audio, channel, start, length);
    return LoudnessMeter::measure (part, sampleRate).integratedLufs;
}

int settledLevel (const AudioFileIO::Audio& input, const AudioFileIO::Audio& hosted, double gainDb)
{
    const auto length = input.samples.getNumSamples() / 4;
    const auto start = input.samples.getNumSamples() - length;
    const auto difference = loudnessOf (hosted.samples, start, length, input.sampleRate)
                            - loudnessOf (input.samples, start, length, input.sampleRate);
    std::cout << "output loudness minus input loudness " << difference << " LU\n";
    return std::abs (difference - gainDb) <= settledLevelToleranceDb ? 0 : fail ("the level matching does not hold");
}

int compareWithInput (const juce::StringArray& args)
{
    AudioFileIO::Audio input, hosted;

    if (! load (args[1], input) || ! load (args[2], hosted))
        return fail ("cannot read " + args[1] + " or " + args[2]);

    if (hosted.samples.getNumSamples() < input.samples.getNumSamples())
        return fail ("the hosted output is shorter than the input");

    return args[0] == "level" ? settledLevel (input, hosted, args[3].getDoubleValue()) : matchesInput (input, hosted);
}

int compare (const juce::StringArray& args)
{
    AudioFileIO::Audio rendered, hosted;

    if (! load (args[1], rendered) || ! load (args[2], hosted))
        return fail ("cannot read " + args[1] + " or " + args[2]);

    if (rendered.samples.getNumChannels() != hosted.samples.getNumChannels()
        || rendered.samples.getNumSamples() != hosted.samples.getNumSamples()
        || std::abs (rendered.sampleRate - hosted.sampleRate) > 0.5)
        return fail ("the files differ in shape: " + juce::String (rendered.samples.getNumSamples()) + " against "
                     + juce::String (hosted.samples.getNumSamples()) + " samples");

    if (rendered.samples.getMagnitude (0, rendered.samples.getNumSamples()) < 0.01f)
        return fail ("the rendered file is (nearly) silent: nothing to compare");

    return args.contains ("--levels") ? compareLevels (rendered, hosted) : compareSamples (rendered, hosted);
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    if (args.size() == 2 && args[0] == "generate")
    {
        const auto phrase = DemoPhrase::synthesise (testRate);
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (args[1]);
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        const auto result = AudioFileIO::write (file, phrase, 0, phrase.getNumSamples(), testRate, AudioFileIO::Type::wav, 32);
        return result.wasOk() ? 0 : fail (result.getErrorMessage());
    }

    if (args.size() == 2 && args[0] == "timing")
    {
        AudioFileIO::Audio input;

        if (! load (args[1], input))
            return fail ("cannot read " + args[1]);

        const auto tailSeconds = ZuvoFilterAudioProcessor().getTailLengthSeconds();
        std::cout << OfflineRenderer::primingSamples (input.sampleRate) << " "
                  << juce::roundToInt (tailSeconds * input.sampleRate) << "\n";
        return 0;
    }

    if (args.size() == 2 && args[0] == "generate-noise")
    {
        const auto noise = TestSignals::pinkNoise (0.1f, juce::roundToInt (8.0 * testRate), 3, testRate);
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (args[1]);
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        const auto result = AudioFileIO::write (file, noise, 0, noise.getNumSamples(), testRate, AudioFileIO::Type::wav, 32);
        return result.wasOk() ? 0 : fail (result.getErrorMessage());
    }

    if ((args.size() == 3 || args.size() == 4) && args[0] == "compare")
        return compare (args);

    if ((args.size() == 3 && args[0] == "matches-input") || (args.size() == 4 && args[0] == "level"))
        return compareWithInput (args);

    return fail ("usage: generate OUTPUT | generate-noise OUTPUT | timing INPUT"
                 " | compare RENDERED HOSTED [--levels] | matches-input INPUT HOSTED | level INPUT HOSTED GAIN_DB");
}
