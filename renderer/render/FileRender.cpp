/*
 * Renders one job. prepare checks the output path, opens the input and matches the formats. run
 * then builds a fresh processor, opens a writer sized for the input plus the tail, and streams the
 * input through OfflineRenderer between two taps that can feed loudness meters. Every failure
 * message starts with INPUT or OUTPUT and the quoted path, so the user can tell which file was at
 * fault. run reads the reader's rate, channels and type, so prepare must have succeeded before it
 * is called.
 */
#include "render/FileRender.h"

#include "processor/PluginProcessor.h"

#include <sys/stat.h>

namespace
{
// The same file under another name (a symbolic or hard link) counts as the same file.
bool isSameFile (const juce::File& a, const juce::File& b)
{
    // Equal paths match at once. Otherwise both paths are stat'ed, and an output that does not
    // exist yet fails stat and so counts as a different file.
    if (a == b)
        return true;

    struct stat statA {}, statB {};
    return stat (a.getFullPathName().toRawUTF8(), &statA) == 0 && stat (b.getFullPathName().toRawUTF8(), &statB) == 0
           && statA.st_dev == statB.st_dev && statA.st_ino == statB.st_ino;
}

// Passes the input through, measures it on the way when asked, and remembers whether a failure
// was the input's.
class InputTap : public OfflineRenderer::Source
{
public:
    InputTap (OfflineRenderer::Source& sourceToRead, LoudnessMeter* meterToFeed) : source (sourceToRead), meter (meterToFeed) {}

    int getNumChannels() const override { return source.getNumChannels(); }
    juce::int64 getLengthHint() const override { return source.getLengthHint(); }

    juce::Result read (juce::AudioBuffer<float>& destination, int numSamples, int& numRead) override
    {
        auto result = source.read (destination, numSamples, numRead);
        // This holds only the latest read's outcome, which is enough because the render stops at
        // the first failed read.
        failed = result.failed();

        // Only the numRead samples actually delivered are measured, so the zeroes that later pad a
        // short last read stay out of the input figures.
        if (meter != nullptr && result.wasOk())
            meter->add (destination, 0, numRead);

        return result;
    }

    bool failed = false;

private:
    OfflineRenderer::Source& source;
    LoudnessMeter* meter;
};

// Measures exactly what reaches the sink, after the latency has been dropped from the start, then
// passes it on.
class OutputTap : public OfflineRenderer::Sink
{
public:
    OutputTap (OfflineRenderer::Sink& sinkToFill, LoudnessMeter* meterToFeed) : sink (sinkToFill), meter (meterToFeed) {}

    juce::Result write (const juce::AudioBuffer<float>& samples, int startSample, int numSamples) override
    {
        if (meter != nullptr)
            meter->add (samples, startSample, numSamples);

        return sink.write (samples, startSample, numSamples);
    }

private:
    OfflineRenderer::Sink& sink;
    LoudnessMeter* meter;
};
} // namespace

FileRender::FileRender (Job jobToDo, const RenderOptions& optionsToUse) : job (std::move (jobToDo)), options (optionsToUse) {}

juce::String FileRender::quoted (const juce::File& file)
{
    return "\"" + file.getFullPathName() + "\"";
}

juce::Result FileRender::checkOutput() const
{
    const auto& output = job.output;
    AudioFileIO::Type type;

    // The same-file check comes first, so that case gets its own message before any existence
    // check could report it as an existing output.
    if (isSameFile (job.input, output))
        return juce::Result::fail ("OUTPUT " + quoted (output) + " is the input file; choose another name");

    if (! job.createOutputFolder && ! output.getParentDirectory().isDirectory())
        return juce::Result::fail ("OUTPUT folder " + quoted (output.getParentDirectory()) + " does not exist");

    if (output.isDirectory())
        return juce::Result::fail ("OUTPUT " + quoted (output) + " is a folder");

    if (! AudioFileIO::typeForExtension (output, type))
        return juce::Result::fail ("OUTPUT " + quoted (output) + " needs a .wav, .aiff or .flac extension");

    // Without force, an existing output stops the job before the input is even opened.
    if (output.exists() && ! options.force)
        return juce::Result::fail ("OUTPUT " + quoted (output) + " exists; add --force to replace it");

    return juce::Result::ok();
}

juce::Result FileRender::prepare()
{
    auto result = checkOutput();

    if (result.failed())
        return result;

    result = reader.open (job.input);

    if (result.failed())
        return juce::Result::fail ("INPUT " + quoted (job.input) + " " + result.getErrorMessage());

    AudioFileIO::Type outputType;
    // The result is ignored because checkOutput has already proved that the extension maps to a
    // type.
    AudioFileIO::typeForExtension (job.output, outputType);

    if (outputType != reader.getType())
        return juce::Result::fail ("INPUT is " + AudioFileIO::nameOf (reader.getType()) + " but OUTPUT " + quoted (job.output)
                                   + " names " + AudioFileIO::nameOf (outputType) + "; the output keeps the input's format");

    // The bit depth is checked last, against the input's format, and its result is returned as it
    // is.
    return AudioFileIO::checkCanWrite (reader.getType(), options.bitDepth);
}

double FileRender::getInputSeconds() const
{
    // Gives 0 when the rate is unknown, which avoids dividing by zero. For example, 441000 samples
    // at 44100 Hz gives 10 seconds.
    return reader.getSampleRate() > 0.0 ? (double) reader.getLengthHint() / reader.getSampleRate() : 0.0;
}

juce::Result FileRender::openOutput (int tailSamples)
{
    const auto folder = job.output.getParentDirectory();

    // Another worker may make the folder at the same moment.
    if (job.createOutputFolder && folder.createDirectory().failed() && ! folder.isDirectory())
        return juce::Result::fail ("cannot create the output folder " + quoted (folder));

    writer = std::make_unique<AudioFileWriter> (job.output);
    // The header estimate is the input's length hint plus the tail: a 48000-sample hint with a
    // 4800-sample tail gives 52800.
    auto result = writer->open (reader.getType(), reader.getSampleRate(), reader.getNumChannels(), options.bitDepth,
                                reader.getLengthHint() + tailSamples);
    return result.wasOk() ? result : juce::Result::fail ("OUTPUT " + quoted (job.output) + ": " + result.getErrorMessage());
}

juce::Result FileRender::run (const OfflineRenderer::Progress& progress)
{
    ZuvoFilterAudioProcessor processor;
    // Uses the same formula as OfflineRenderer::render's tail, but here the processor has not been
    // prepared yet.
    const auto tail = options.compensateLatency ? juce::roundToInt (processor.getTailLengthSeconds() * reader.getSampleRate()) : 0;
    auto result = openOutput (tail);

    if (result.failed())
        return result;

    OfflineRenderer renderer (processor, { options.blockSize, options.compensateLatency, options.parameters });
    const auto measured = options.report != RenderOptions::Report::none;
    // The meters exist only when a report is asked for; otherwise the taps get null and measure
    // nothing.
    std::optional<LoudnessMeter> inputMeter, outputMeter;

    if (measured)
    {
        inputMeter.emplace (reader.getNumChannels(), reader.getSampleRate(), reader.getLengthHint());
        outputMeter.emplace (reader.getNumChannels(), reader.getSampleRate(), reader.getLengthHint());
    }

    InputTap source (reader, measured ? &*inputMeter : nullptr);
    OutputTap sink (*writer, measured ? &*outputMeter : nullptr);
    result = renderer.render (source, reader.getSampleRate(), sink, progress);

    if (result.failed())
        return juce::Result::fail ((source.failed ? "INPUT " + quoted (job.input) + " " : "OUTPUT " + quoted (job.output) + ": ")
                                   + result.getErrorMessage());

    // Loudness is stored before the commit, so it is present even when the commit then fails.
    if (measured)
        loudness = Loudness { inputMeter->getFigures(), outputMeter->getFigures() };

    // The writer is committed only after the whole render has succeeded.
    result = writer->commit();
    return result.wasOk() ? result : juce::Result::fail ("OUTPUT " + quoted (job.output) + ": " + result.getErrorMessage());
}
