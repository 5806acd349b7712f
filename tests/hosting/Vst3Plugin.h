#pragma once

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

// A small VST3 host written on the VST3 interfaces alone, as a DAW's would be: it loads the built
// bundle's module, creates the component and its edit controller, connects them, and runs audio
// with parameter changes. Nothing on the processing path allocates or locks on the host's side,
// so what a count sees there is the plug-in's.
class Vst3Plugin
{
public:
    struct Parameter
    {
        Steinberg::Vst::ParamID id {};
        juce::String title;
        Steinberg::int32 stepCount {}, flags {};
        double defaultNormalized {};
    };

    static std::unique_ptr<Vst3Plugin> load (const juce::File& bundle, juce::String& error);
    ~Vst3Plugin();

    std::vector<Parameter> parameters() const;
    std::optional<Parameter> findParameter (const juce::String& title) const;

    // What the controller shows for a normalised value of the parameter.
    juce::String valueText (Steinberg::Vst::ParamID, double normalized) const;

    // Stereo in and out, real-time processing; then setActive and setProcessing.
    bool activate (double sampleRate, int maxBlockSize);
    void deactivate();

    // Sent with the next process call, at its first sample (at most a few per block).
    void setValue (Steinberg::Vst::ParamID, double normalized) noexcept;

    // In place on two channels of `numSamples` (at most the activated block size).
    bool process (float* const* channels, int numSamples) noexcept;

    // The component's state, as a host saves it in a project; loading gives it to the component
    // and then the controller, as a host loads a project.
    std::optional<juce::MemoryBlock> saveState() const;
    bool loadState (const juce::MemoryBlock&);

    // The controller's normalised value of a parameter.
    double value (Steinberg::Vst::ParamID) const;

private:
    Vst3Plugin() = default;

    juce::DynamicLibrary library;
    using ModuleExit = bool (*)();
    ModuleExit moduleExit = nullptr;
    Steinberg::IPluginFactory* factory = nullptr;
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    Steinberg::Vst::IConnectionPoint *componentConnection = nullptr, *controllerConnection = nullptr;

    struct Host;
    std::unique_ptr<Host> host;

    std::vector<float> scratch;
    int activeBlockSize = 0;
    bool active = false;
};
