/*
 * Checks how RenderOptions::parse turns a command line into a mode, rendering settings, file paths
 * and plain parameter values, using the real processor's parameter list so that names, ranges and
 * choices come from the plugin itself. Relative paths resolve against a fixed folder that the
 * tests never create. The fixture reuses one options object across calls within a test, and the
 * checks on parameters and jobs show that a parse does not carry values over from the one before.
 * Rejected command lines must give a one-line message that names the problem, and usage must list
 * every parameter with its range or choices.
 */
#include "cli/RenderOptions.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
class RenderOptionsTest : public ::testing::Test
{
protected:
    // The processor's parameters supply the option names and ranges, and folder is the base for
    // every relative path.
    juce::Result parse (const juce::StringArray& arguments)
    {
        return RenderOptions::parse (arguments, processor.getParameters(), folder, options);
    }

    ZuvoFilterAudioProcessor processor;
    juce::File folder { "/tmp/effervo-options-test" };
    RenderOptions options;
};

// plainValue is in the parameter's own units: percent, decibels, the index of a choice, or 0 and 1
// for a switch.
struct ParameterCase
{
    juce::StringArray arguments;
    const char* id;
    float plainValue;
};

struct RejectedCase
{
    juce::StringArray arguments;
    const char* messagePart;
};
} // namespace

TEST_F (RenderOptionsTest, DefaultsRenderTheDemoWithThePluginsOwnParameterValues)
{
    // With no arguments the demo is rendered, and the empty parameter map leaves every plugin
    // parameter at its own default.
    ASSERT_TRUE (parse ({}).wasOk());
    EXPECT_EQ (options.mode, RenderOptions::Mode::demo);
    EXPECT_EQ (options.demoFolder, folder.getChildFile ("effervo-demo"));
    EXPECT_EQ (options.blockSize, 512);
    EXPECT_EQ (options.bitDepth, 24);
    EXPECT_TRUE (options.compensateLatency);
    EXPECT_FALSE (options.force);
    EXPECT_TRUE (options.parameters.empty());
}

TEST_F (RenderOptionsTest, TakesEveryParameterByIdentifierInItsOwnUnits)
{
    // Range ends such as 0, 100, -12 and 12 are accepted, choice names match regardless of case
    // ("lemon-lime" gives index 3), and switches take on, off or false in any case.
    const ParameterCase cases[] = {
        { { "--fizzAmount", "80" }, "fizzAmount", 80.0f },
        { { "--fizzAmount=0" }, "fizzAmount", 0.0f },
        { { "--fizzAmount", "100" }, "fizzAmount", 100.0f },
        { { "--carbonated", "off" }, "carbonated", 0.0f },
        { { "--carbonated", "ON" }, "carbonated", 1.0f },
        { { "--flavorType", "Cherry" }, "flavorType", 1.0f },
        { { "--flavorType", "Orange Cream" }, "flavorType", 4.0f },
        { { "--flavorType=lemon-lime" }, "flavorType", 3.0f },
        { { "--outputGain", "-3" }, "outputGain", -3.0f },
        { { "--outputGain", "-12" }, "outputGain", -12.0f },
        { { "--outputGain=12" }, "outputGain", 12.0f },
        { { "--qualityMode", "on" }, "qualityMode", 1.0f },
        { { "--bypass", "false" }, "bypass", 0.0f },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (parse (c.arguments).wasOk()) << c.arguments.joinIntoString (" ");
        // Exactly one entry after every case shows that values from the previous parse are not
        // kept.
        ASSERT_EQ (options.parameters.size(), 1u) << c.arguments.joinIntoString (" ");
        EXPECT_EQ (options.parameters.at (c.id), c.plainValue) << c.arguments.joinIntoString (" ");
    }
}

TEST_F (RenderOptionsTest, ReadsRenderingOptionsAndFilesRelativeToTheWorkingFolder)
{
    ASSERT_TRUE (parse ({ "--block-size", "64", "--bit-depth", "32", "--compensate-latency", "off", "--force",
                          "in.flac", "out/result.flac" })
                     .wasOk());
    EXPECT_EQ (options.mode, RenderOptions::Mode::renderFile);
    EXPECT_EQ (options.blockSize, 64);
    EXPECT_EQ (options.bitDepth, 32);
    EXPECT_FALSE (options.compensateLatency);
    EXPECT_TRUE (options.force);
    EXPECT_EQ (options.input, folder.getChildFile ("in.flac"));
    EXPECT_EQ (options.output, folder.getChildFile ("out/result.flac"));

    ASSERT_TRUE (parse ({ "--demo-dir", "/elsewhere/demo", "--bit-depth=16" }).wasOk());
    EXPECT_EQ (options.mode, RenderOptions::Mode::demo);
    EXPECT_EQ (options.demoFolder, juce::File ("/elsewhere/demo"));
    EXPECT_EQ (options.bitDepth, 16);

    // The later bare --compensate-latency turns compensation back on, and in.wav, not being on or
    // off, is not taken as its value but stays the input.
    ASSERT_TRUE (parse ({ "--compensate-latency", "off", "--compensate-latency", "in.wav", "out.wav" }).wasOk());
    EXPECT_TRUE (options.compensateLatency);
    EXPECT_EQ (options.input, folder.getChildFile ("in.wav"));

    // "--" ends option parsing, so a name that starts with a dash is read as a file.
    ASSERT_TRUE (parse ({ "--", "-odd name.wav", "out.wav" }).wasOk());
    EXPECT_EQ (options.input, folder.getChildFile ("-odd name.wav"));

    // A batch: every positional is an input; -j and --report, alone or with a value.
    ASSERT_TRUE (parse ({ "-o", "rendered", "a.wav", "stems", "-j4", "--report" }).wasOk());
    // Giving -o makes this a batch, so both positionals, including the folder "stems", become
    // inputs; -j4 carries its value attached, and a bare --report means text.
    EXPECT_EQ (options.mode, RenderOptions::Mode::renderBatch);
    EXPECT_EQ (options.outputFolder, folder.getChildFile ("rendered"));
    EXPECT_EQ (options.inputs, juce::Array<juce::File> ({ folder.getChildFile ("a.wav"), folder.getChildFile ("stems") }));
    EXPECT_EQ (options.jobs, 4);
    EXPECT_EQ (options.report, RenderOptions::Report::text);

    ASSERT_TRUE (parse ({ "--report", "json", "--jobs=2", "--output-dir", "/out", "a.wav" }).wasOk());
    EXPECT_EQ (options.report, RenderOptions::Report::json);
    EXPECT_EQ (options.jobs, 2);
    EXPECT_EQ (options.outputFolder, juce::File ("/out"));

    ASSERT_TRUE (parse ({ "in.wav", "out.wav" }).wasOk());
    EXPECT_EQ (options.jobs, 0) << "one per core";
    EXPECT_EQ (options.report, RenderOptions::Report::none);

    // --version and --help win over everything else on the line, even a positional before them or
    // an out-of-range value after them.
    ASSERT_TRUE (parse ({ "in.wav", "--version" }).wasOk());
    EXPECT_EQ (options.mode, RenderOptions::Mode::version);
    ASSERT_TRUE (parse ({ "--help", "--fizzAmount", "500" }).wasOk());
    EXPECT_EQ (options.mode, RenderOptions::Mode::help);
}

TEST_F (RenderOptionsTest, RejectsBadOptionsWithAMessageNamingTheProblem)
{
    // Messages print the allowed range or list; NaN counts as not a number, a choice index such as
    // "2" is refused because only names count, and option names are case-sensitive, so
    // "--fizzamount" is unknown.
    const RejectedCase cases[] = {
        { { "--fizzAmount", "120" }, "--fizzAmount 120 is out of range (0 to 100)" },
        { { "--fizzAmount", "-0.5" }, "out of range" },
        { { "--outputGain", "12.5" }, "--outputGain 12.5 is out of range (-12 to 12)" },
        { { "--fizzAmount", "loud" }, "--fizzAmount needs a number" },
        { { "--fizzAmount", "nan" }, "needs a number" },
        { { "--flavorType", "Lime" }, "--flavorType \"Lime\" is not one of: Cola, Cherry, Grape, Lemon-Lime, Orange Cream" },
        { { "--flavorType", "2" }, "is not one of" },
        { { "--carbonated", "maybe" }, "--carbonated takes on or off" },
        { { "--compensate-latency=sometimes" }, "--compensate-latency takes on or off" },
        { { "--fizz", "30" }, "unknown option --fizz" },
        { { "--fizzamount=30" }, "unknown option --fizzamount" },
        { { "-f" }, "unknown option -f" },
        { { "--fizzAmount" }, "--fizzAmount needs a value" },
        { { "--block-size", "0" }, "--block-size takes a whole number from 1 to 65536" },
        { { "--block-size", "65537" }, "--block-size" },
        { { "--block-size", "12.5" }, "--block-size" },
        { { "--bit-depth", "20" }, "--bit-depth takes 16, 24 or 32" },
        { { "--demo-dir=" }, "--demo-dir needs a folder name" },
        { { "in.wav" }, "missing OUTPUT" },
        { { "in.wav", "out.wav", "extra.wav" }, "too many arguments: \"extra.wav\"" },
    };

    for (const auto& c : cases)
    {
        const auto result = parse (c.arguments);
        ASSERT_TRUE (result.failed()) << c.arguments.joinIntoString (" ");
        EXPECT_TRUE (result.getErrorMessage().contains (c.messagePart))
            << c.arguments.joinIntoString (" ") << " -> " << result.getErrorMessage();
        // Every rejection must fit on one line, since the command prints it as a single error
        // line.
        EXPECT_FALSE (result.getErrorMessage().containsChar ('\n')) << c.arguments.joinIntoString (" ");
    }
}

TEST_F (RenderOptionsTest, UsageDescribesEveryParameterWithItsRangeOrChoices)
{
    const auto usage = RenderOptions::usage (processor.getParameters());

    for (auto* parameter : processor.getParameters())
        EXPECT_TRUE (usage.contains ("--" + dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID() + " "));

    EXPECT_TRUE (usage.contains ("0 to 100 % (default 50)"));
    EXPECT_TRUE (usage.contains ("-12 to 12 dB (default 0)"));
    EXPECT_TRUE (usage.contains ("Cola | Cherry | Grape | Lemon-Lime | Orange Cream (default Cola)"));
    EXPECT_TRUE (usage.contains ("--compensate-latency"));
    EXPECT_TRUE (usage.contains ("--force"));

    // The batch options and the batch form of the command line must appear in the usage text as
    // well.
    for (auto option : { "-o, --output-dir OUTDIR", "-j, --jobs N", "--report [text|json]", "-o OUTDIR INPUT..." })
        EXPECT_TRUE (usage.contains (option)) << option;
}
