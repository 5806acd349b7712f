// One whole frame of the editor, as painted after a change of size, flavour, theme or level, and
// one idle frame, which repaints only what moved (benchmarks/idle-cpu.sh measures the window).

#include "editor/ColorScheme.h"
#include "editor/PluginEditor.h"
#include "processor/ParameterIDs.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
void setParameter (juce::AudioProcessorValueTreeState& apvts, const juce::ParameterID& id, float value)
{
    auto* parameter = apvts.getParameter (id.getParamID());
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void tickAll (juce::Component& c)
{
    if (auto* editor = dynamic_cast<ZuvoFilterAudioProcessorEditor*> (&c))
        editor->tick();
}

// Arguments: flavour index, fizz amount in percent. Software renderer, default size, dark theme.
void BM_EditorFrame (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ZuvoFilterAudioProcessor processor;
    setParameter (processor.apvts, ParameterIDs::Flavor::type, static_cast<float> (state.range (0)));
    setParameter (processor.apvts, ParameterIDs::Filter::fizzAmount, static_cast<float> (state.range (1)));
    ZuvoColors::Theme::currentTheme = ZuvoColors::Theme::dark;

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    // Past every bubble's start delay, so all twenty are drawn.
    for (int i = 0; i < 150; ++i)
        tickAll (*editor);

    juce::Image frame (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        tickAll (*editor);
        juce::Graphics g (frame);
        editor->paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }

    static const char* const names[] { "Cola", "Cherry", "Grape", "Lemon-Lime", "Orange Cream" };
    state.SetLabel (names[state.range (0)]);
}

// One idle frame as a window on screen paints it: the rectangles the tick asked to repaint,
// cleared and then painted through a clip of just those, the way the Linux window does it.
// Arguments: width, height, carbonated (1) or flat (0). Cola, fizz 50, dark theme. "pixels" counts
// the cleared area, "rectangles" the pieces it comes in (the window copies each to the screen on
// its own).
void BM_EditorIdleFrame (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ZuvoFilterAudioProcessor processor;
    ZuvoColors::Theme::currentTheme = ZuvoColors::Theme::dark;

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    editor->setSize (static_cast<int> (state.range (0)), static_cast<int> (state.range (1)));
    setParameter (processor.apvts, ParameterIDs::Filter::carbonated, static_cast<float> (state.range (2)));
    auto& window = dynamic_cast<ZuvoFilterAudioProcessorEditor&> (*editor);
    for (int i = 0; i < 150; ++i)
        window.tick();

    juce::Image frame (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType());
    double pixels = 0.0, rectangles = 0.0;

    for (auto _ : state)
    {
        window.tick();
        // Already merged, as the window merges what it is asked to repaint.
        const auto& area = window.getLastFrameArea();
        rectangles += area.getNumRectangles();
        for (const auto& r : area)
        {
            frame.clear (r);
            pixels += r.getWidth() * r.getHeight();
        }

        juce::LowLevelGraphicsSoftwareRenderer context (frame, {}, area);
        juce::Graphics g (context);
        editor->paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = benchmark::Counter (pixels, benchmark::Counter::kAvgIterations);
    state.counters["rectangles"] = benchmark::Counter (rectangles, benchmark::Counter::kAvgIterations);
    state.SetLabel (std::to_string (state.range (0)) + "x" + std::to_string (state.range (1)) + (state.range (2) != 0 ? "" : " flat"));
}
} // namespace

BENCHMARK (BM_EditorFrame)->ArgsProduct ({ { 0, 1, 2, 3, 4 }, { 50, 100 } })->Unit (benchmark::kMillisecond);
BENCHMARK (BM_EditorIdleFrame)->Args ({ 420, 560, 1 })->Args ({ 600, 800, 1 })->Args ({ 420, 560, 0 })->Args ({ 600, 800, 0 })->Unit (benchmark::kMicrosecond);
