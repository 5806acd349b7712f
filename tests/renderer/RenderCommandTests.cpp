/*
 * Drives the command-line renderer end to end: each test writes real audio into a scratch folder,
 * runs a command line through RenderCommand, and then checks the exit code, the text on the output
 * and error streams, and the exact set of files left behind. Outputs are read back through JUCE
 * readers or AudioFileIO to check format, rate, bit depth and length. The table-driven tests swap
 * a fresh folder into the fixture for every case, so folder(), run and open all follow that case's
 * folder until it is swapped back.
 */
#include "io/AudioFileIO.h"
#include "demo/DemoPhrase.h"
#include "cli/RenderCommand.h"
#include "TestAudio.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{
class RenderCommandTest : public ::testing::Test
{
protected:
    // Every test starts from a stereo 16-bit WAV of 9600 samples at 48 kHz, which is 0.2 s; the
    // expected lengths below build on that 9600.
    void SetUp() override
    {
        TestAudio::writeWav (folder().getChildFile ("in.wav"), TestAudio::sines (2, 9600, 48000.0), 48000.0, 16);
    }

    int run (const juce::StringArray& arguments)
    {
        // Both streams are emptied first, so text from an earlier run in the same test can neither
        // satisfy nor spoil a later check.
        out.str ({});
        err.str ({});
        // A new command is built for every call, with the current scratch folder as its working
        // folder; the last argument is false here, while the terminal test builds its own command
        // with true.
        return RenderCommand (out, err, folder(), false).run (arguments);
    }

    // Returns whatever folder the scratch member holds at the moment, so it follows the swaps made
    // by the table-driven tests.
    const juce::File& folder() const { return scratch.folder; }

    // Gives a reader for a file in the current folder, or a null pointer when JUCE cannot open the
    // file; callers that dereference the result directly depend on the render having produced it.
    std::unique_ptr<juce::AudioFormatReader> open (const juce::String& name)
    {
        formats.registerBasicFormats();
        return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (folder().getChildFile (name)));
    }

    // Declared first, so the JUCE runtime is set up before the scratch folder and format manager
    // are built and is torn down after them.
    juce::ScopedJuceInitialiser_GUI gui;
    TestAudio::ScratchFolder scratch;
    juce::AudioFormatManager formats;
    std::ostringstream out, err;
};

// One rejected command line: a label for failure output, a step that plants extra files in the
// case's folder, the arguments, and a piece of text the single error line must contain.
struct ErrorCase
{
    const char* name;
    std::function<void (const juce::File&)> setUp;
    juce::StringArray arguments;
    const char* messagePart;
};
} // namespace

TEST_F (RenderCommandTest, RendersIntoTheInputsFormatAndRateAt24BitsByDefault)
{
    // Only the flavour and fizz are set, so the format, rate and channel count must come from the
    // input and the depth from the 24-bit default.
    ASSERT_EQ (run ({ "--flavorType", "Cherry", "--fizzAmount", "80", "in.wav", "out.wav" }), 0) << err.str();
    EXPECT_EQ (err.str(), "") << "no progress bar when not on a terminal";

    auto reader = open ("out.wav");
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->getFormatName(), "WAV file");
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    // The 24000 extra samples are half a second at 48000 Hz, so the output holds 9600 + 24000 =
    // 33600 samples.
    EXPECT_EQ (reader->lengthInSamples, 9600 + 24000) << "input plus the 0.5 s tail";

    // With latency compensation off, the output keeps exactly the input's 9600 samples and gets no
    // tail.
    ASSERT_EQ (run ({ "--bit-depth", "16", "--compensate-latency", "off", "in.wav", "short.wav" }), 0) << err.str();
    EXPECT_EQ (open ("short.wav")->bitsPerSample, 16u);
    EXPECT_EQ (open ("short.wav")->lengthInSamples, 9600);
}

TEST_F (RenderCommandTest, AiffAndFlacStayAiffAndFlac)
{
    AudioFileIO::Audio wav;
    ASSERT_TRUE (AudioFileIO::read (folder().getChildFile ("in.wav"), wav).wasOk());

    // Each pass writes the WAV's samples as a 24-bit file at 44100 Hz in the given format and
    // renders it to an output with the same extension, for example in.aiff to out.aiff.
    for (auto [name, type] : { std::pair { "in.aiff", AudioFileIO::Type::aiff }, std::pair { "in.flac", AudioFileIO::Type::flac } })
    {
        ASSERT_TRUE (AudioFileIO::write (folder().getChildFile (name), wav.samples, 0, 9600, 44100.0, type, 24).wasOk());
        const auto outputName = juce::String ("out") + juce::File (name).getFileExtension();
        ASSERT_EQ (run ({ "--bypass", "on", name, outputName }), 0) << err.str();

        AudioFileIO::Audio rendered;
        ASSERT_TRUE (AudioFileIO::read (folder().getChildFile (outputName), rendered).wasOk()) << name;
        EXPECT_EQ (rendered.type, type) << name;
        EXPECT_EQ (rendered.sampleRate, 44100.0) << name;
        // Bypassed: the 16-bit source comes back exactly through 24-bit files.
        EXPECT_EQ (TestAudio::maxDifference (rendered.samples, 0, wav.samples, 0, 9600), 0.0f) << name;
    }
}

TEST_F (RenderCommandTest, EveryBadRequestFailsWithOneLineAndWritesNothing)
{
    // text builds a set-up step that writes the given content into a named file; nothing leaves
    // the folder as it is.
    const auto text = [] (const char* name, const char* content)
    { return [=] (const juce::File& f) { f.getChildFile (name).replaceWithText (content); }; };
    const auto nothing = [] (const juce::File&) {};

    // Each case must stop the command before anything is written, whether the problem lies in the
    // input, an option value, the output path or the demo folder.
    const ErrorCase cases[] = {
        { "missing input", nothing, { "absent.wav", "out.wav" }, "absent.wav\" no such file" },
        { "input is a folder", [] (const juce::File& f) { f.getChildFile ("dir.wav").createDirectory(); },
          { "dir.wav", "out.wav" }, "is a folder" },
        { "unsupported format", text ("song.wav", "ID3 pretending"), { "song.wav", "out.wav" }, "is not a WAV, AIFF or FLAC" },
        { "three channels", [] (const juce::File& f) { TestAudio::writeWav (f.getChildFile ("surround.wav"), TestAudio::sines (3, 100, 48000.0), 48000.0); },
          { "surround.wav", "out.wav" }, "only mono and stereo" },
        { "rate too low", [] (const juce::File& f) { TestAudio::writeWav (f.getChildFile ("phone.wav"), TestAudio::sines (1, 100, 16000.0), 16000.0); },
          { "phone.wav", "out.wav" }, "16000 Hz" },
        { "fizz out of range", nothing, { "--fizzAmount", "120", "in.wav", "out.wav" }, "--fizzAmount 120 is out of range" },
        { "unknown flavour", nothing, { "--flavorType", "Lime", "in.wav", "out.wav" }, "\"Lime\" is not one of" },
        { "unknown parameter", nothing, { "--sweetness", "3", "in.wav", "out.wav" }, "unknown option --sweetness" },
        { "output is the input", nothing, { "in.wav", "./in.wav" }, "is the input file" },
        { "output is the input through a link",
          [] (const juce::File& f) { f.getChildFile ("in.wav").createSymbolicLink (f.getChildFile ("link.wav"), true); },
          { "in.wav", "link.wav", "--force" }, "is the input file" },
        { "output folder missing", nothing, { "in.wav", "no/such/folder/out.wav" }, "folder" },
        { "output exists", text ("out.wav", "keep me"), { "in.wav", "out.wav" }, "exists; add --force" },
        { "output is a folder", [] (const juce::File& f) { f.getChildFile ("taken.wav").createDirectory(); },
          { "in.wav", "taken.wav", "--force" }, "is a folder" },
        { "output names another format", nothing, { "in.wav", "out.flac" }, "INPUT is WAV but OUTPUT" },
        { "output has no audio extension", nothing, { "in.wav", "out.mp3" }, "needs a .wav, .aiff or .flac extension" },
        { "float into FLAC", [] (const juce::File& f) {
              // The FLAC input is ordinary 16-bit mono audio, so the request fails only because it
              // asks for 32-bit output into a FLAC file.
              AudioFileIO::write (f.getChildFile ("in.flac"), TestAudio::sines (1, 100, 48000.0), 0, 100, 48000.0, AudioFileIO::Type::flac, 16); },
          { "--bit-depth", "32", "in.flac", "out.flac" }, "32-bit float output needs WAV" },
        { "demo folder is a file", text ("demo", "x"), { "--demo-dir", "demo" }, "is a file" },
        { "demo would overwrite", text ("input.wav", "keep me"), { "--demo-dir", "." }, "exists; add --force" },
    };

    for (const auto& c : cases)
    {
        // Each case gets its own fresh folder, swapped into the fixture so the helpers use it; the
        // swap back at the end hands the case folder to caseScratch, whose destructor deletes it,
        // and restores the fixture's folder.
        TestAudio::ScratchFolder caseScratch;
        std::swap (scratch.folder, caseScratch.folder);
        // A shorter 4800-sample in.wav is written before the case's own files, so every case that
        // names in.wav finds a valid input.
        TestAudio::writeWav (folder().getChildFile ("in.wav"), TestAudio::sines (2, 4800, 48000.0), 48000.0, 16);
        c.setUp (folder());
        // The listing, the input's bytes and any out.wav or input.wav text are recorded first, so
        // the checks below can show that the failed run changed nothing; a file that does not
        // exist reads as an empty string.
        const auto before = scratch.names();
        const auto inputBytes = folder().getChildFile ("in.wav").loadFileAsString();
        const auto keptText = folder().getChildFile ("out.wav").loadFileAsString() + folder().getChildFile ("input.wav").loadFileAsString();

        EXPECT_NE (run (c.arguments), 0) << c.name;
        const auto message = juce::String (err.str());
        EXPECT_TRUE (message.startsWith ("effervo-render: error: ")) << c.name << ": " << message;
        EXPECT_TRUE (message.contains (c.messagePart)) << c.name << ": " << message;
        // The first newline must be the last character, so the message is exactly one line that
        // ends in a newline.
        EXPECT_EQ (message.indexOfChar ('\n'), message.length() - 1) << c.name << ": one line";
        // The listing includes hidden files, so a temporary file left behind by a failed run also
        // breaks this check.
        EXPECT_EQ (scratch.names(), before) << c.name << ": no file written";
        EXPECT_EQ (folder().getChildFile ("in.wav").loadFileAsString(), inputBytes) << c.name;
        EXPECT_EQ (folder().getChildFile ("out.wav").loadFileAsString() + folder().getChildFile ("input.wav").loadFileAsString(), keptText)
            << c.name;
        std::swap (scratch.folder, caseScratch.folder);
    }
}

TEST_F (RenderCommandTest, ForceReplacesAnExistingOutput)
{
    // The existing output is only a text file; with --force it must become a real 33600-sample
    // render.
    folder().getChildFile ("out.wav").replaceWithText ("old");
    ASSERT_EQ (run ({ "--force", "in.wav", "out.wav" }), 0) << err.str();
    EXPECT_EQ (open ("out.wav")->lengthInSamples, 9600 + 24000);
    // Nothing besides the input and the output may remain, so a leftover temporary file would show
    // here.
    EXPECT_EQ (scratch.names(), juce::StringArray ({ "in.wav", "out.wav" }));
}

TEST_F (RenderCommandTest, HelpAndVersionAnswerAndExitCleanly)
{
    // The version string goes to the output stream, not the error stream.
    ASSERT_EQ (run ({ "--version" }), 0);
    EXPECT_EQ (out.str(), "effervo-render 2.2.0\n");

    ASSERT_EQ (run ({ "--help" }), 0);
    EXPECT_TRUE (juce::String (out.str()).contains ("Usage: effervo-render [options] INPUT OUTPUT"));
    // Answering help or version creates no files, so only the input from set-up remains.
    EXPECT_EQ (scratch.names(), juce::StringArray { "in.wav" });

    // An out-of-range option gives the command-line error code even though no files are named,
    // while a well-formed request for a missing input gives the separate failure code.
    EXPECT_EQ (run ({ "--fizzAmount", "120" }), RenderCommand::exitBadCommandLine);
    EXPECT_EQ (run ({ "missing.wav", "out.wav" }), RenderCommand::exitFailed);
}

TEST_F (RenderCommandTest, TheDemoWritesEveryFlavourBothWaysAndOnePicturePerFlavour)
{
    ASSERT_EQ (run ({ "--demo-dir", "demo" }), 0) << err.str();

    juce::StringArray expected { "demo", "demo/input.wav" };

    // Each of the five flavours yields a picture and two renders, carbonated and flat, so with the
    // demo folder, its input.wav and the fixture's in.wav, 18 entries are expected.
    for (auto stem : { "cola", "cherry", "grape", "lemon-lime", "orange-cream" })
        expected.addArray ({ "demo/" + juce::String (stem) + ".png", "demo/" + juce::String (stem) + "-carbonated.wav",
                             "demo/" + juce::String (stem) + "-flat.wav" });

    expected.add ("in.wav");
    // The list is sorted case-sensitively, as names() sorts its listing, so the two arrays can be
    // compared entry by entry.
    expected.sort (false);
    EXPECT_EQ (scratch.names(), expected);

    // The demo phrase is written at 48000 Hz, and each flat render adds the same 24000-sample tail
    // that file renders get.
    const auto phraseLength = (juce::int64) std::round (DemoPhrase::lengthSeconds * 48000.0);
    EXPECT_EQ (open ("demo/input.wav")->lengthInSamples, phraseLength);
    EXPECT_EQ (open ("demo/grape-flat.wav")->lengthInSamples, phraseLength + 24000);

    const auto picture = juce::ImageFileFormat::loadFrom (folder().getChildFile ("demo/orange-cream.png"));
    EXPECT_EQ (picture.getWidth(), 1200);

    // A second run would overwrite: refused without --force, done with it.
    EXPECT_NE (run ({ "--demo-dir", "demo" }), 0);
    EXPECT_EQ (run ({ "--demo-dir", "demo", "--force" }), 0) << err.str();
}

TEST_F (RenderCommandTest, TheDemoNarrowsToTheFlavourAndSwitchAskedFor)
{
    // Choosing one flavour and turning carbonated off leaves only the input, one flat render and
    // one picture in the folder.
    ASSERT_EQ (run ({ "--demo-dir", "one", "--flavorType", "Orange Cream", "--carbonated", "off" }), 0) << err.str();
    EXPECT_EQ (scratch.names(), juce::StringArray ({ "in.wav", "one", "one/input.wav", "one/orange-cream-flat.wav", "one/orange-cream.png" }));
}

namespace
{
// One batch command line, with the exit code it must end with, the file names it adds under out/,
// and pieces of text its error stream must contain.
struct BatchCase
{
    const char* name;
    juce::StringArray arguments;
    int exitCode;
    juce::StringArray outputs;       // files the batch leaves in out/
    juce::StringArray messageParts;  // each in the error stream, in that order of checking
};
} // namespace

// Several inputs, files and folders, -j, and what happens to a batch when some of its files are
// bad: the others are written, each bad one gets its line, the exit code tells. Every run starts
// from: a.wav, b.flac, bad.wav (not audio), folder/ (c.wav, d.aiff, notes.txt), other/a.wav,
// empty/, out/old.wav. No temporary file may be left anywhere.
TEST_F (RenderCommandTest, BatchesRenderEveryGoodFileAndReportEveryBadOne)
{
    // In the bad-file case the batch counts four files, namely a.wav, bad.wav and the two audio
    // files inside folder, with notes.txt ignored, which gives "1 of 4 files failed".
    const BatchCase cases[] = {
        { "two files", { "-o", "out", "a.wav", "b.flac" }, 0, { "a.wav", "b.flac" }, {} },
        { "a folder, two workers", { "-j", "2", "-o", "out", "folder" }, 0, { "c.wav", "d.aiff" }, {} },
        { "one worker, -j1", { "-j1", "--output-dir=out", "folder", "a.wav" }, 0, { "a.wav", "c.wav", "d.aiff" }, {} },
        { "made on demand", { "-o", "new/deeper", "a.wav" }, 0, {}, {} },
        { "a bad file among good ones", { "-j", "3", "-o", "out", "a.wav", "bad.wav", "folder" }, 1, { "a.wav", "c.wav", "d.aiff" },
          { "bad.wav\" is not a WAV", "1 of 4 files failed" } },
        { "a missing file", { "-o", "out", "missing.wav", "b.flac" }, 1, { "b.flac" }, { "missing.wav\" no such file" } },
        { "an existing output is kept", { "-o", "out", "old.wav", "a.wav" }, 1, { "a.wav" }, { "exists; add --force" } },
        { "two inputs of one name", { "-o", "out", "a.wav", "other/a.wav" }, 1, { "a.wav" }, { "same name as an earlier input" } },
        { "a folder without audio", { "-o", "out", "empty", "a.wav" }, 1, { "a.wav" }, { "holds no WAV, AIFF or FLAC" } },
        { "into the input's own folder", { "-o", ".", "a.wav" }, 1, {}, { "is the input file" } },
        { "OUTDIR is a file", { "-o", "a.wav", "b.flac" }, 1, {}, { "OUTDIR" } },
        { "-o without input", { "-o", "out" }, 2, {}, { "-o needs at least one INPUT" } },
        { "several inputs without -o", { "a.wav", "b.flac", "c.wav" }, 2, {}, { "several inputs take -o OUTDIR" } },
        { "no workers", { "-j", "0", "-o", "out", "a.wav" }, 2, {}, { "--jobs takes a whole number from 1" } },
        { "unknown report", { "--report=xml", "-o", "out", "a.wav" }, 2, {}, { "--report takes text or json" } },
    };

    for (const auto& c : cases)
    {
        // As in the error test, each case runs in its own fresh folder, which is swapped back and
        // deleted at the end of the pass.
        TestAudio::ScratchFolder caseScratch;
        std::swap (scratch.folder, caseScratch.folder);
        const auto sine = TestAudio::sines (2, 6000, 48000.0);

        for (auto name : { "folder", "other", "empty", "out" })
            folder().getChildFile (name).createDirectory();

        TestAudio::writeWav (folder().getChildFile ("a.wav"), sine, 48000.0, 16);
        TestAudio::writeWav (folder().getChildFile ("other/a.wav"), sine, 48000.0, 16);
        TestAudio::writeWav (folder().getChildFile ("folder/c.wav"), sine, 48000.0, 16);
        AudioFileIO::write (folder().getChildFile ("b.flac"), sine, 0, 6000, 44100.0, AudioFileIO::Type::flac, 16);
        AudioFileIO::write (folder().getChildFile ("folder/d.aiff"), sine, 0, 6000, 44100.0, AudioFileIO::Type::aiff, 16);
        AudioFileIO::write (folder().getChildFile ("old.wav"), sine, 0, 6000, 44100.0, AudioFileIO::Type::wav, 16);
        folder().getChildFile ("folder/notes.txt").replaceWithText ("not audio");
        folder().getChildFile ("bad.wav").replaceWithText ("not audio either");
        // The copy under out/ is what the existing-output case must refuse to replace; the check
        // after each run compares it with old.wav.
        folder().getChildFile ("old.wav").copyFileTo (folder().getChildFile ("out/old.wav"));
        const auto before = scratch.names();

        EXPECT_EQ (run (c.arguments), c.exitCode) << c.name << ": " << err.str();
        const auto message = juce::String (err.str());

        for (const auto& part : c.messageParts)
            EXPECT_TRUE (message.contains (part)) << c.name << ": " << message;

        // A case that expects no error text also expects the error stream to stay completely
        // empty.
        if (c.messageParts.isEmpty())
        {
            EXPECT_EQ (message, "") << c.name << ": silent off a terminal";
        }

        auto expected = before;

        // The expected listing is the starting one plus each named output under out/, without
        // duplicate entries.
        for (const auto& output : c.outputs)
            expected.addIfNotAlreadyThere ("out/" + output);

        // This is the only case that writes outside out/: the run itself must create new/deeper
        // and put a.wav inside it.
        if (juce::String (c.name) == "made on demand")
            expected.addArray ({ "new", "new/deeper", "new/deeper/a.wav" });

        expected.sort (false);
        EXPECT_EQ (scratch.names(), expected) << c.name;
        EXPECT_TRUE (folder().getChildFile ("out/old.wav").hasIdenticalContentTo (folder().getChildFile ("old.wav"))) << c.name;
        std::swap (scratch.folder, caseScratch.folder);
    }
}

// On a terminal the batch shows a line for every file, and the exit code still says all went well.
TEST_F (RenderCommandTest, OnATerminalEveryFileOfABatchShows)
{
    for (auto name : { "one.wav", "two.wav", "three.wav" })
        TestAudio::writeWav (folder().getChildFile (name), TestAudio::sines (2, 4800, 48000.0), 48000.0, 16);

    std::ostringstream terminal;
    // Passing true makes the error stream act as a terminal, so the progress lines are written
    // there.
    ASSERT_EQ (RenderCommand (out, terminal, folder(), true).run ({ "-j", "2", "-o", "out", "one.wav", "two.wav", "three.wav" }), 0);

    // Each line gives the file's place in the batch and ends with a full bar of 30 marks at 100 %.
    for (auto line : { "[1/3] one.wav [##############################] 100 %", "[2/3] two.wav [##############################] 100 %",
                       "[3/3] three.wav [##############################] 100 %" })
        EXPECT_TRUE (juce::String (terminal.str()).contains (line)) << terminal.str();
}

// Scripts read the JSON report line by line: one object per file, a failed one with its error.
TEST_F (RenderCommandTest, InJsonEveryFileOfABatchGetsOneObject)
{
    for (auto name : { "folder", "other" })
        folder().getChildFile (name).createDirectory();

    for (auto name : { "a.wav", "other/a.wav", "folder/c.wav" })
        TestAudio::writeWav (folder().getChildFile (name), TestAudio::sines (2, 4800, 48000.0), 48000.0, 16);

    folder().getChildFile ("bad.wav").replaceWithText ("not audio");

    // bad.wav is not audio and other/a.wav clashes with a.wav by name, so the run ends with the
    // failure code but still reports all four inputs.
    EXPECT_EQ (run ({ "--report", "json", "-o", "out", "a.wav", "bad.wav", "other/a.wav", "folder" }), RenderCommand::exitFailed);

    juce::StringArray lines;
    // trimEnd drops the final newline, so addLines does not add an empty last line that would fail
    // the object check.
    lines.addLines (juce::String (out.str()).trimEnd());
    std::map<juce::String, juce::var> byInput;

    for (const auto& line : lines)
    {
        const auto object = juce::JSON::parse (line);
        ASSERT_TRUE (object.isObject()) << line;
        // Objects are keyed by the input's path relative to the scratch folder, so each can be
        // found whatever order the lines come in.
        byInput[juce::File (object["input"].toString()).getRelativePathFrom (folder())] = object;
    }

    // Four lines with four distinct keys means exactly one object per input and no input reported
    // twice.
    ASSERT_EQ (lines.size(), 4) << out.str();
    ASSERT_EQ (byInput.size(), 4u) << out.str();
    // Rendered files carry measurement objects, while failed ones carry their error text.
    EXPECT_TRUE (byInput["a.wav"]["outputLoudness"].isObject());
    EXPECT_TRUE (byInput["folder/c.wav"]["difference"].isObject());
    EXPECT_TRUE (byInput["bad.wav"]["error"].toString().contains ("is not a WAV")) << out.str();
    EXPECT_TRUE (byInput["other/a.wav"]["error"].toString().contains ("same name")) << out.str();
}
