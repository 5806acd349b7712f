/*
 * Makes a speech test signal: espeak-ng writes a sentence into a temporary WAV file, which is read
 * back, resampled on its first channel only with a Lagrange interpolator, and repeated to fill two
 * identical channels; any failure along the way gives an empty buffer.
 */
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdlib>

namespace TestSignals
{
// A sentence from espeak-ng, resampled to the rate and repeated to the length, on two equal
// channels; empty when espeak-ng is not there.
inline juce::AudioBuffer<float> speech (int length, double sampleRate)
{
    const juce::TemporaryFile temporary (".wav");
    const auto file = temporary.getFile();
    const auto command = "espeak-ng -v en -s 150 -w '" + file.getFullPathName()
                         + "' 'The quick brown fox jumps over the lazy dog. A mixing engineer listens to every word.' 2>/dev/null";
    juce::AudioBuffer<float> result;
    // A nonzero exit status or a missing file means espeak-ng could not run.
    if (std::system (command.toRawUTF8()) != 0 || ! file.existsAsFile())
        return result;

    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (file), true));
    if (reader == nullptr || reader->lengthInSamples <= 0)
        return result;
    juce::AudioBuffer<float> raw ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&raw, 0, raw.getNumSamples(), 0, true, true);
    const auto ratio = reader->sampleRate / sampleRate;
    // The reader owns the file stream, so resetting it here closes the file before the temporary
    // deletes it.
    reader.reset();

    // Output length is the input length divided by the ratio, less four samples.
    const auto resampledLength = (int) (raw.getNumSamples() / ratio) - 4;
    juce::AudioBuffer<float> resampled (1, resampledLength);
    juce::LagrangeInterpolator interpolator;
    interpolator.process (ratio, raw.getReadPointer (0), resampled.getWritePointer (0), resampledLength);

    result.setSize (2, length);
    // The modulo loops the sentence back to its start once it runs out.
    for (int i = 0; i < length; ++i)
        for (int ch = 0; ch < 2; ++ch)
            result.setSample (ch, i, resampled.getSample (0, i % resampledLength));
    return result;
}
} // namespace TestSignals
