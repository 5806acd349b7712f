// One whole frame of the editor, as painted after a change of size, flavour, theme or level; idle
// ticks repaint only the knob and the bubbles (benchmarks/idle-cpu.sh measures those).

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
    if (auto* timer = dynamic_cast<juce::Timer*> (&c))
        timer->timerCallback();
    for (auto* child : c.getChildren())
        tickAll (*child);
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
} // namespace

BENCHMARK (BM_EditorFrame)->ArgsProduct ({ { 0, 1, 2, 3, 4 }, { 50, 100 } })->Unit (benchmark::kMillisecond);
