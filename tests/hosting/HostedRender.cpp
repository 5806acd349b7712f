/*
 * Renders a WAV file through the built plug-in as a host would and writes the result as a 32-bit
 * float WAV. run parses the arguments into a Request and reads the input. It then loads either the
 * CLAP bundle or a VST3 or LV2 instance and wraps it in a Session of three callbacks, so priming,
 * the latency query and block processing work the same way for every format. Silent blocks prime
 * the plug-in while messages are pumped so it can report its latency. The input and a tail are
 * then processed in place in a buffer lengthened by that latency, and the first latency samples
 * are dropped on writing.
 */
#include "HostedRender.h"

#include "ClapPlugin.h"
#include "HostedPlugin.h"


#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <iostream>

namespace HostedRender
{
namespace
{
// Filled by parse. A block size of 0 and priming or tail counts of -1 mean "not given", and parse
// rejects them.
struct Request
{
    HostedPlugin::Format format = HostedPlugin::Format::vst3;
    // Decides the loading path; for "clap" the format field is left at lv2 and is not read.
    bool clap = false;
    juce::File input, output;
    int blockSize = 0, primingSamples = -1, tailSamples = -1;
    std::map<juce::String, float> parameters;
};

// Reads args as run builds them: args[0] is "--render", then come format, input, output and
// option/value pairs. On false, error holds the usage or option message.
bool parse (const juce::StringArray& args, Request& request, juce::String& error)
{
    if (args.size() < 4 || (args[1] != "vst3" && args[1] != "lv2" && args[1] != "clap"))
    {
        error = "usage: --render vst3|lv2|clap INPUT OUTPUT --block-size N --priming-samples N --tail-samples N [--id value]...";
        return false;
    }

    request.format = args[1] == "vst3" ? HostedPlugin::Format::vst3 : HostedPlugin::Format::lv2;
    request.clap = args[1] == "clap";
    request.input = juce::File::getCurrentWorkingDirectory().getChildFile (args[2]);
    request.output = juce::File::getCurrentWorkingDirectory().getChildFile (args[3]);

    // A trailing option without a value is skipped here and rejected by the size check below,
    // since a complete command has 4 fixed items plus 2 per option, which is always an even count.
    for (int i = 4; i + 1 < args.size(); i += 2)
    {
        const auto name = args[i].fromFirstOccurrenceOf ("--", false, false);

        if (name == "block-size")
            request.blockSize = args[i + 1].getIntValue();
        else if (name == "priming-samples")
            request.primingSamples = args[i + 1].getIntValue();
        else if (name == "tail-samples")
            request.tailSamples = args[i + 1].getIntValue();
        else if (HostedPlugin::parameterIDs.contains (name))
            request.parameters[name] = args[i + 1].getFloatValue();
        else
        {
            error = "unknown option " + args[i];
            return false;
        }
    }

    // Zero priming or tail samples are accepted, but the block size must be positive because the
    // block loops step by it.
    if (request.blockSize <= 0 || request.primingSamples < 0 || request.tailSamples < 0 || args.size() % 2 != 0)
    {
        error = "--block-size, --priming-samples and --tail-samples are needed, each option with a value";
        return false;
    }

    return true;
}

bool readWav (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate)
{
    juce::WavAudioFormat format;
    // The reader owns the stream and deletes it even when opening fails.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (file), true));

    if (reader == nullptr)
        return false;

    sampleRate = reader->sampleRate;
    audio.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    return reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
}

bool writeFloatWav (const juce::File& file, const juce::AudioBuffer<float>& audio, int start, int length, double sampleRate)
{
    // A FileOutputStream on an existing file writes after its end, so the old file is removed
    // first.
    file.deleteFile();
    juce::WavAudioFormat format;
    std::unique_ptr<juce::OutputStream> stream = std::make_unique<juce::FileOutputStream> (file);
    auto writer = format.createWriterFor (stream, juce::AudioFormatWriterOptions {}
                                                      .withSampleRate (sampleRate)
                                                      .withNumChannels (audio.getNumChannels())
                                                      .withBitsPerSample (32)
                                                      .withSampleFormat (juce::AudioFormatWriterOptions::SampleFormat::floatingPoint));
    // Writes length samples from start, which run uses to drop the latency at the front.
    return writer != nullptr && writer->writeFromAudioSampleBuffer (audio, start, length);
}

// What a render needs of a hosted plug-in, whichever format carries it.
struct Session
{
    // Each callback captures run's locals by reference, so a Session is only used while those
    // locals live.
    std::function<void (juce::AudioBuffer<float>&)> processBlock;
    std::function<void (int milliseconds)> pumpMessages;
    std::function<int()> latency;
};

// Processes in place, since each block is a view on audio's own channels at an offset. Example:
// 1000 samples at 256 give blocks of 256, 256, 256 and 232.
void processInBlocks (Session& session, juce::AudioBuffer<float>& audio, int blockSize)
{
    for (int start = 0; start < audio.getNumSamples(); start += blockSize)
    {
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start,
                                        juce::jmin (blockSize, audio.getNumSamples() - start));
        session.processBlock (block);
    }
}

// Reports on stderr and returns 1, the exit code run passes on.
int fail (const juce::String& message)
{
    std::cerr << "effervo_host_tests --render: " << message << "\n";
    return 1;
}
} // namespace

bool isRequested (int argc, char** argv)
{
    return argc > 1 && juce::String (argv[1]) == "--render";
}

int run (int argc, char** argv)
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    Request request;
    juce::String error;
    juce::AudioBuffer<float> input;
    double sampleRate = 0.0;

    if (! parse (args, request, error))
        return fail (error);

    if (! readWav (request.input, input, sampleRate))
        return fail ("cannot read " + request.input.getFullPathName());

    Session session;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<ClapPlugin> clap;
    juce::MidiBuffer midi;

    if (request.clap)
    {
        clap = ClapPlugin::load (juce::File (EFFERVO_CLAP_BUNDLE), error);
        if (clap == nullptr || ! clap->activate (sampleRate, (uint32_t) request.blockSize))
            return fail (clap == nullptr ? error : "the CLAP plug-in did not activate");

        // As automation: events that reach the plug-in with the first block.
        for (const auto& [id, value] : request.parameters)
            clap->setValue ((clap_id) id.hashCode(), value);

        // The plug-in asks for a restart whenever its latency changes (its first preparation, HQ
        // mode, Grape), and a restart prepares it afresh. A host answers at once: one block takes
        // the settings, the restart follows, and the priming after it settles the sound.
        juce::AudioBuffer<float> first (input.getNumChannels(), request.blockSize);
        first.clear();
        // This block also carries the queued values, each sent under the hashCode of its string
        // ID.
        clap->process (first.getArrayOfWritePointers(), first.getNumChannels(), (uint32_t) request.blockSize);
        clap->runMainThread (200);

        session = { [&] (auto& block) { clap->process (block.getArrayOfWritePointers(), block.getNumChannels(), (uint32_t) block.getNumSamples()); },
                    [&] (int milliseconds) { clap->runMainThread (milliseconds); },
                    [&] { return (int) clap->latency(); } };
    }
    else
    {
        instance = HostedPlugin::load (request.format, sampleRate, request.blockSize, input.getNumChannels(), error);
        if (instance == nullptr)
            return fail (error);

        for (const auto& [id, value] : request.parameters)
            if (! HostedPlugin::setPlainValue (*instance, id, value))
                return fail ("cannot set " + id);

        // The MIDI buffer is emptied after each block so nothing left in it is fed back on the
        // next one.
        session = { [&] (auto& block) { instance->processBlock (block, midi); midi.clear(); },
                    [] (int milliseconds) { HostedPlugin::pumpMessages (milliseconds); },
                    [&] { return instance->getLatencySamples(); } };
    }

    // Parameter changes reach the plug-in with the blocks. The plug-in reports a latency change
    // from its message thread; a VST3 host hears of it there, an LV2 host through the latency
    // port of the next block, a CLAP host by re-activating it, so the last priming block runs
    // after the messages.
    for (int done = 0; done < request.primingSamples; done += request.blockSize)
    {
        // Example: 1000 priming samples at 256 give chunks of 256, 256, 256 and 232, and the
        // messages are pumped just before the 232.
        const auto count = juce::jmin (request.blockSize, request.primingSamples - done);
        if (done + count == request.primingSamples)
            session.pumpMessages (200);
        juce::AudioBuffer<float> silence (input.getNumChannels(), count);
        silence.clear();
        processInBlocks (session, silence, request.blockSize);
    }
    // A further 100 ms so that a report arriving after the last block is seen by latency().
    session.pumpMessages (100);

    const auto latency = session.latency();
    const auto tail = request.tailSamples;
    // Example: latency 64, 48000 input samples and a tail of 4800 make 52864 samples; the write
    // keeps 52800 of them from sample 64.
    juce::AudioBuffer<float> audio (input.getNumChannels(), latency + input.getNumSamples() + tail);
    audio.clear();

    for (int channel = 0; channel < input.getNumChannels(); ++channel)
        audio.copyFrom (channel, 0, input, channel, 0, input.getNumSamples());

    processInBlocks (session, audio, request.blockSize);
    // Only the VST3/LV2 path holds an AudioPluginInstance to release.
    if (instance != nullptr)
        instance->releaseResources();

    if (! writeFloatWav (request.output, audio, latency, input.getNumSamples() + tail, sampleRate))
        return fail ("cannot write " + request.output.getFullPathName());

    std::cout << (request.clap ? juce::String ("CLAP") : HostedPlugin::formatName (request.format)) << " latency " << latency << " samples\n";
    return 0;
}
} // namespace HostedRender
