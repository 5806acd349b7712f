/*
 * Tests for AudioFileIO: every supported format and bit depth survives a write and read within one
 * quantisation step. Writing honours the requested range and clips above full scale. Reading
 * identifies the format by content and refuses unusable files with a descriptive error. A failed
 * write leaves any existing file intact. Each test works in a ScratchFolder, writes files with
 * AudioFileIO::write or TestAudio::writeWav, then checks what AudioFileIO::read returns.
 */
#include "io/AudioFileIO.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

namespace
{
// One write/read combination: the file extension to use, the type expected back from read, and the
// stored depth, channel count and rate.
struct RoundTripCase
{
    const char* extension;
    AudioFileIO::Type type;
    int bitDepth;
    int channels;
    double sampleRate;
};

// One step of the integer format: JUCE's WAV and AIFF codecs scale by 2^(n-1) - 1 when writing
// and by 2^(n-1) when reading, which adds up to most of a step on top of rounding. Float is exact.
float quantisationLimit (int bitDepth)
{
    // A depth of 32 is the float case, so it must match exactly; for 16 bits the limit is 1 /
    // 32768, about 3.05e-5, and for 24 bits 1 / 8388608.
    return bitDepth == 32 ? 0.0f : 1.0f / (float) (1 << (bitDepth - 1));
}
} // namespace

TEST (AudioFileIO, EveryFormatAndDepthRoundTripsWithinAQuantisationStep)
{
    // Both ".aiff" and ".aif" must map to the AIFF type, and rates run from 22050 to 192000 Hz.
    const RoundTripCase cases[] = {
        { ".wav", AudioFileIO::Type::wav, 16, 2, 44100.0 },
        { ".wav", AudioFileIO::Type::wav, 24, 1, 22050.0 },
        { ".wav", AudioFileIO::Type::wav, 32, 2, 192000.0 },
        { ".aiff", AudioFileIO::Type::aiff, 16, 1, 48000.0 },
        { ".aif", AudioFileIO::Type::aiff, 24, 2, 96000.0 },
        { ".flac", AudioFileIO::Type::flac, 16, 2, 44100.0 },
        { ".flac", AudioFileIO::Type::flac, 24, 1, 88200.0 },
        { ".flac", AudioFileIO::Type::flac, 24, 2, 192000.0 },
    };
    TestAudio::ScratchFolder scratch;

    for (const auto& c : cases)
    {
        const auto name = juce::String (c.bitDepth) + "-bit " + c.extension + " " + juce::String (c.channels) + " ch";
        // Amplitude 0.9 keeps every sample below full scale, so only quantisation, not clipping,
        // can account for differences.
        const auto source = TestAudio::sines (c.channels, 10007, c.sampleRate, 0.9f);
        // The name depends only on depth and extension, so the two 24-bit FLAC cases reuse one
        // file; each is written and read back before the next case overwrites it.
        const auto file = scratch.folder.getChildFile ("roundtrip" + juce::String (c.bitDepth) + c.extension);

        ASSERT_TRUE (AudioFileIO::write (file, source, 0, source.getNumSamples(), c.sampleRate, c.type, c.bitDepth).wasOk()) << name;

        AudioFileIO::Audio read;
        ASSERT_TRUE (AudioFileIO::read (file, read).wasOk()) << name;
        EXPECT_EQ (read.type, c.type) << name;
        // An exact double comparison: the stored rate must come back unchanged, not rounded.
        EXPECT_EQ (read.sampleRate, c.sampleRate) << name;
        ASSERT_EQ (read.samples.getNumChannels(), c.channels) << name;
        ASSERT_EQ (read.samples.getNumSamples(), source.getNumSamples()) << name;
        EXPECT_LE (TestAudio::maxDifference (read.samples, 0, source, 0, source.getNumSamples()), quantisationLimit (c.bitDepth)) << name;
    }
}

TEST (AudioFileIO, WritesOnlyTheRequestedRangeAndClipsBeyondFullScale)
{
    TestAudio::ScratchFolder scratch;
    auto source = TestAudio::sines (2, 1000, 48000.0);
    // Two samples past full scale, at 500 and 501, which the range written below includes.
    source.setSample (0, 500, 1.7f);
    source.setSample (1, 501, -1.7f);
    const auto file = scratch.folder.getChildFile ("range.flac");

    // Writes source samples 300 to 699, so source sample 500 lands at file index 200 and 501 at
    // 201.
    ASSERT_TRUE (AudioFileIO::write (file, source, 300, 400, 48000.0, AudioFileIO::Type::flac, 16).wasOk());

    AudioFileIO::Audio read;
    ASSERT_TRUE (AudioFileIO::read (file, read).wasOk());
    ASSERT_EQ (read.samples.getNumSamples(), 400);
    // Compares file samples 0 to 198 with source samples 300 to 498, which stops before the two
    // clipped samples.
    EXPECT_LE (TestAudio::maxDifference (read.samples, 0, source, 300, 199), quantisationLimit (16));
    // At 16 bits, +1.7 clips to the largest positive code, 32767, which reads back as 32767 /
    // 32768; -1.7 clips to -32768, which reads back as exactly -1.
    EXPECT_NEAR (read.samples.getSample (0, 200), 32767.0f / 32768.0f, 1.0e-6f);
    EXPECT_EQ (read.samples.getSample (1, 201), -1.0f);
}

TEST (AudioFileIO, KnowsTheFormatByContentAndRejectsWhatItCannotRender)
{
    TestAudio::ScratchFolder scratch;
    const auto& folder = scratch.folder;

    // A WAV under an AIFF name is still read as WAV.
    TestAudio::writeWav (folder.getChildFile ("really-wav.aiff"), TestAudio::sines (1, 100, 44100.0), 44100.0);
    AudioFileIO::Audio audio;
    ASSERT_TRUE (AudioFileIO::read (folder.getChildFile ("really-wav.aiff"), audio).wasOk());
    EXPECT_EQ (audio.type, AudioFileIO::Type::wav);

    // A text file under a WAV name and a file that starts with the FLAC marker but has no valid
    // stream behind it.
    folder.getChildFile ("notes.wav").replaceWithText ("not audio at all");
    folder.getChildFile ("broken.flac").replaceWithText ("fLaC and then nothing sensible");
    TestAudio::writeWav (folder.getChildFile ("three.wav"), TestAudio::sines (3, 100, 48000.0), 48000.0);
    TestAudio::writeWav (folder.getChildFile ("slow.wav"), TestAudio::sines (1, 100, 8000.0), 8000.0);
    TestAudio::writeWav (folder.getChildFile ("fast.wav"), TestAudio::sines (1, 100, 384000.0), 384000.0);

    // Each file is paired with a fragment its error message must contain; only the fragment is
    // checked, so the rest of the wording may change.
    const std::pair<const char*, const char*> cases[] = {
        { "missing.wav", "no such file" },
        { "notes.wav", "is not a WAV, AIFF or FLAC file" },
        { "broken.flac", "FLAC" },
        { "three.wav", "has 3 channels; only mono and stereo" },
        { "slow.wav", "sample rate of 8000 Hz" },
        { "fast.wav", "sample rate of 384000 Hz" },
    };

    for (const auto& [name, messagePart] : cases)
    {
        const auto result = AudioFileIO::read (folder.getChildFile (name), audio);
        ASSERT_TRUE (result.failed()) << name;
        EXPECT_TRUE (result.getErrorMessage().contains (messagePart)) << name << " -> " << result.getErrorMessage();
    }

    // Passing the folder itself rather than a file must also fail, with a message that mentions a
    // folder.
    EXPECT_TRUE (AudioFileIO::read (folder, audio).getErrorMessage().contains ("folder"));
}

TEST (AudioFileIO, FloatOutputIsRefusedWhereTheFormatCannotHoldIt)
{
    EXPECT_TRUE (AudioFileIO::checkCanWrite (AudioFileIO::Type::wav, 32).wasOk());
    EXPECT_TRUE (AudioFileIO::checkCanWrite (AudioFileIO::Type::aiff, 32).failed());
    EXPECT_TRUE (AudioFileIO::checkCanWrite (AudioFileIO::Type::flac, 32).failed());
    EXPECT_TRUE (AudioFileIO::checkCanWrite (AudioFileIO::Type::flac, 16).wasOk());
}

TEST (AudioFileIO, AFailedWriteLeavesTheExistingFileAndNoTemporaryFile)
{
    TestAudio::ScratchFolder scratch;
    const auto target = scratch.folder.getChildFile ("keep.flac");
    target.replaceWithText ("precious");
    const auto source = TestAudio::sines (2, 100, 48000.0);

    // The encoder refuses a zero sample rate only after its file has been created.
    EXPECT_TRUE (AudioFileIO::write (target, source, 0, 100, 0.0, AudioFileIO::Type::flac, 16).failed());
    // 32-bit FLAC is refused by checkCanWrite, as the float test shows.
    EXPECT_TRUE (AudioFileIO::write (target, source, 0, 100, 48000.0, AudioFileIO::Type::flac, 32).failed());
    // The subfolder "gone" does not exist, so the output cannot be created at all.
    EXPECT_TRUE (AudioFileIO::write (scratch.folder.getChildFile ("gone/x.wav"), source, 0, 100, 48000.0,
                                     AudioFileIO::Type::wav, 24)
                     .failed());

    EXPECT_EQ (target.loadFileAsString(), "precious");
    // The folder must hold only the original file, so a failed write may leave no temporary file
    // behind.
    EXPECT_EQ (scratch.names(), juce::StringArray { "keep.flac" });
}

// A FLAC file cut short or damaged inside must be refused, not rendered with silence or
// garbage where its audio is missing (JUCE's own FLAC reader returns such files as whole).
TEST (AudioFileIO, AFlacFileCutShortOrDamagedInsideIsRefused)
{
    TestAudio::ScratchFolder scratch;
    const auto good = scratch.folder.getChildFile ("good.flac");
    // Two seconds of stereo at 48 kHz, long enough that both the cut and the damaged region fall
    // inside audio frames.
    const auto source = TestAudio::sines (2, 96000, 48000.0, 0.5f);
    ASSERT_TRUE (AudioFileIO::write (good, source, 0, source.getNumSamples(), 48000.0, AudioFileIO::Type::flac, 24).wasOk());

    juce::MemoryBlock bytes;
    ASSERT_TRUE (good.loadFileAsData (bytes));
    auto damaged = bytes;
    // XOR-ing each byte with a fixed non-zero mask flips bits in 2000 bytes starting at the file's
    // midpoint.
    for (auto i = bytes.getSize() / 2; i < bytes.getSize() / 2 + 2000; ++i)
        damaged[i] = (char) (damaged[i] ^ 0x5a);

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "cut at 60 %", juce::MemoryBlock (bytes.getData(), bytes.getSize() * 6 / 10) },
        { "2000 bytes damaged in the middle", damaged },
    };

    for (const auto& [name, data] : cases)
    {
        // Both cases reuse one file name; replaceWithData overwrites whatever the previous case
        // left.
        const auto file = scratch.folder.getChildFile ("bad.flac");
        ASSERT_TRUE (file.replaceWithData (data.getData(), data.getSize()));
        AudioFileIO::Audio audio;
        const auto result = AudioFileIO::read (file, audio);
        EXPECT_TRUE (result.failed()) << name << ": read " << audio.samples.getNumSamples() << " samples";
        EXPECT_TRUE (result.getErrorMessage().contains ("FLAC")) << name << " -> " << result.getErrorMessage();
    }
}
