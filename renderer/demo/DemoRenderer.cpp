/*
 * Renders the built-in demo: the phrase is synthesised once and written as input.wav, then each
 * selected flavour is rendered once per Carbonated setting through a fresh processor, with one WAV
 * per run and one PNG per flavour that shows the input and outputs with loudness captions.
 * variants() is the one list of runs, and plannedFiles(), run() and renderFlavour() all walk it,
 * so the files announced and the files written come from the same selection. It lists runs grouped
 * by flavour, so run() can hand each flavour to renderFlavour() once. The runsDone counter is
 * passed by reference to number the progress labels across all flavours.
 */
#include "demo/DemoRenderer.h"

#include "io/AudioFileIO.h"
#include "demo/DemoPhrase.h"
#include "reports/FlavourPicture.h"
#include "reports/LoudnessMeter.h"
#include "reports/LoudnessReport.h"
#include "render/OfflineRenderer.h"
#include "render/ParameterOption.h"
#include "cli/ProgressBar.h"
#include "processor/ParameterIDs.h"
#include "processor/PluginProcessor.h"

namespace
{
const juce::String flavourId = ParameterIDs::Flavor::type.getParamID();
const juce::String carbonatedId = ParameterIDs::Filter::carbonated.getParamID();

// Lower-cases the name and turns spaces into hyphens, so "Sour Lime" becomes "sour-lime".
juce::String slug (const juce::String& name)
{
    return name.toLowerCase().replaceCharacter (' ', '-');
}
} // namespace

DemoRenderer::DemoRenderer (const RenderOptions& optionsToUse, std::ostream& stream, bool progressShown)
    : options (optionsToUse), progressStream (stream), showProgress (progressShown)
{
}

// For example, "Sour Lime" with carbonated true gives "sour-lime-carbonated", and with false gives
// "sour-lime-flat".
juce::String DemoRenderer::fileStem (const juce::String& flavourName, bool carbonated)
{
    return slug (flavourName) + (carbonated ? "-carbonated" : "-flat");
}

// Builds a throwaway processor only to read the flavour parameter's choice list; a flavour's
// position in this list is the flavour number used by variants() and the renderers.
juce::StringArray DemoRenderer::flavourNames() const
{
    ZuvoFilterAudioProcessor processor;
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor.apvts.getParameter (flavourId));
    jassert (choice != nullptr);
    return choice->choices;
}

// Lists the runs flavour by flavour, carbonated before flat, so there are 2 × flavourCount runs
// when neither option is given. A flavour option is rounded, so 2.4 keeps only flavour 2, and a
// carbonated option of 0.5 or above keeps only the carbonated runs, which leaves at most two runs
// per flavour.
std::vector<DemoRenderer::Variant> DemoRenderer::variants() const
{
    std::vector<Variant> result;
    const auto flavourCount = flavourNames().size();
    const auto flavourOption = options.parameters.find (flavourId);
    const auto carbonatedOption = options.parameters.find (carbonatedId);

    for (int flavour = 0; flavour < flavourCount; ++flavour)
    {
        if (flavourOption != options.parameters.end() && juce::roundToInt (flavourOption->second) != flavour)
            continue;

        for (auto carbonated : { true, false })
            if (carbonatedOption == options.parameters.end() || (carbonatedOption->second >= 0.5f) == carbonated)
                result.push_back ({ flavour, carbonated });
    }

    return result;
}

juce::Array<juce::File> DemoRenderer::plannedFiles() const
{
    juce::Array<juce::File> files { options.demoFolder.getChildFile ("input.wav") };
    const auto names = flavourNames();
    int lastFlavour = -1;

    // The PNG is listed after the first WAV of each flavour, so it appears once per flavour
    // because variants() keeps a flavour's runs together.
    for (const auto& variant : variants())
    {
        files.add (options.demoFolder.getChildFile (fileStem (names[variant.flavour], variant.carbonated) + ".wav"));

        // lastFlavour starts at -1, so the first variant always adds its picture.
        if (variant.flavour != lastFlavour)
            files.add (options.demoFolder.getChildFile (slug (names[variant.flavour]) + ".png"));

        lastFlavour = variant.flavour;
    }

    return files;
}

// The settings every run of the demo shares, as the picture's subtitle.
juce::String DemoRenderer::settingsText() const
{
    // Applies the same parameter options to a fresh processor, then reads every ranged parameter
    // back in its own units. Flavour and Carbonated are skipped because they differ per picture
    // and per trace.
    ZuvoFilterAudioProcessor processor;
    OfflineRenderer::applyParameters (processor, options.parameters);
    juce::StringArray parts;

    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr || ranged->getParameterID() == flavourId || ranged->getParameterID() == carbonatedId)
            continue;

        // getValue() is normalised to 0..1, so convertFrom0to1 maps it back to the real range
        // before formatting; a unit label is appended only when the parameter has one.
        parts.add (ranged->getName (64) + " " + ParameterOption::format (*ranged, ranged->convertFrom0to1 (ranged->getValue()))
                   + (ranged->getLabel().isEmpty() ? "" : " " + ranged->getLabel()));
    }

    // With zero decimals, 48000 Hz and block 512 read "48 kHz, block 512".
    parts.add (juce::String (sampleRate / 1000.0, 0) + " kHz, block " + juce::String (options.blockSize));
    return parts.joinIntoString (",  ");
}

juce::Result DemoRenderer::run()
{
    // If writing input.wav fails, the loop below never starts and that failure is returned.
    const auto phrase = DemoPhrase::synthesise (sampleRate);
    auto result = AudioFileIO::write (options.demoFolder.getChildFile ("input.wav"), phrase, 0, phrase.getNumSamples(),
                                      sampleRate, AudioFileIO::Type::wav, options.bitDepth);
    const auto all = variants();
    int runsDone = 0;

    // Calls renderFlavour only at the first run of each flavour, because renderFlavour renders all
    // of that flavour's runs itself. The loop stops at the first failure.
    for (size_t i = 0; i < all.size() && result.wasOk(); ++i)
        if (i == 0 || all[i].flavour != all[i - 1].flavour)
            result = renderFlavour (all[i].flavour, phrase, runsDone, (int) all.size());

    return result;
}

juce::Result DemoRenderer::renderFlavour (int flavour, const juce::AudioBuffer<float>& phrase, int& runsDone, int runsTotal)
{
    const auto name = flavourNames()[flavour];
    std::vector<juce::AudioBuffer<float>> outputs;
    // The input is measured once; each output caption is compared against this value.
    const auto inputLoudness = LoudnessMeter::measure (phrase, sampleRate);
    std::vector<FlavourPicture::Trace> traces { { "Input", &phrase, LoudnessReport::caption (inputLoudness) } };
    // traces keeps pointers into outputs, so reserving room for the at most two runs per flavour
    // keeps push_back from moving buffers those pointers already refer to.
    outputs.reserve (2);

    for (const auto& variant : variants())
    {
        if (variant.flavour != flavour)
            continue;

        // Copies the option map and then pins flavour and Carbonated for this run, leaving
        // options.parameters unchanged for later runs.
        OfflineRenderer::Settings settings { options.blockSize, options.compensateLatency, options.parameters };
        settings.parameters[flavourId] = (float) flavour;
        settings.parameters[carbonatedId] = variant.carbonated ? 1.0f : 0.0f;

        // A new processor per run keeps filter state from carrying over from the previous run.
        ZuvoFilterAudioProcessor processor;
        OfflineRenderer renderer (processor, settings);
        // Labels read like "[3/4] sour-lime-carbonated"; progress runs to the phrase length of 2
        // bars × 4 beats × 0.5 s = 4 seconds.
        ProgressBar bar (progressStream, showProgress,
                         "[" + juce::String (++runsDone) + "/" + juce::String (runsTotal) + "] " + fileStem (name, variant.carbonated),
                         DemoPhrase::lengthSeconds);
        outputs.push_back (renderer.render (phrase, sampleRate, [&bar] (double done) { bar.update (done); }));
        bar.finish();

        const auto file = options.demoFolder.getChildFile (fileStem (name, variant.carbonated) + ".wav");
        auto result = AudioFileIO::write (file, outputs.back(), 0, outputs.back().getNumSamples(), sampleRate,
                                          AudioFileIO::Type::wav, options.bitDepth);

        // A failed WAV ends this flavour with the path in the message, and no picture is drawn.
        if (result.failed())
            return juce::Result::fail (file.getFullPathName() + ": " + result.getErrorMessage());

        traces.push_back ({ variant.carbonated ? "Carbonated on" : "Carbonated off", &outputs.back(),
                            LoudnessReport::caption (LoudnessMeter::measure (outputs.back(), sampleRate), &inputLoudness) });
    }

    // Drawn only after every run of the flavour, so all traces are present.
    const auto picture = FlavourPicture::draw ("Effervo: " + name, settingsText(), traces, sampleRate,
                                                FlavourPicture::coloursFor (flavour));
    const auto file = options.demoFolder.getChildFile (slug (name) + ".png");
    auto result = FlavourPicture::writePng (picture, file);
    // On failure, the PNG's path is put before the error message.
    return result.wasOk() ? result : juce::Result::fail (file.getFullPathName() + ": " + result.getErrorMessage());
}
