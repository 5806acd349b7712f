#pragma once

#include <clap/clap.h>

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <vector>

// A small CLAP host written on the CLAP headers alone, as a DAW's would be: it loads the built
// bundle, offers the host extensions the plug-in asks for (latency, parameters, timers,
// main-thread callbacks), and runs audio with parameter events. Everything happens on the
// calling thread, which plays both the main and the audio thread.
class ClapPlugin
{
public:
    struct Parameter
    {
        clap_id id {};
        juce::String name;
        double minimum {}, maximum {}, defaultValue {};
        clap_param_info_flags flags {};
    };

    // The first plug-in in the bundle, initialised but not active; null with `error` set.
    static std::unique_ptr<ClapPlugin> load (const juce::File& bundle, juce::String& error);
    ~ClapPlugin();

    const clap_plugin_descriptor& descriptor() const noexcept { return *plugin->desc; }
    std::vector<Parameter> parameters() const;
    std::optional<Parameter> findParameter (const juce::String& name) const;
    std::optional<double> value (clap_id) const;

    bool activate (double sampleRate, uint32_t maxBlockSize);
    void deactivate();
    bool isActive() const noexcept { return active; }

    // Sent with the next process call, at its first sample.
    void setValue (clap_id, double plainValue);

    // In place, on `numChannels` channels (1 or 2) of `numSamples` (at most the activated block
    // size); false when the plug-in reports an error.
    bool process (float* const* channels, int numChannels, uint32_t numSamples);

    uint32_t latency() const;
    std::optional<juce::MemoryBlock> saveState() const;
    bool loadState (const juce::MemoryBlock&);

    // The host's message loop: fires the plug-in's timers, its main-thread callbacks and a
    // restart it asked for, for about `milliseconds`.
    void runMainThread (int milliseconds);

    int latencyChangesHeard() const noexcept { return latencyChanges; }

private:
    ClapPlugin() = default;
    const void* extension (const char* id) const { return plugin->get_extension (plugin, id); }

    static const void* hostExtension (const clap_host* host, const char* id);
    static ClapPlugin& from (const clap_host* host) { return *static_cast<ClapPlugin*> (host->host_data); }

    juce::DynamicLibrary library;
    const clap_plugin_entry* entry = nullptr;
    clap_host host {};
    const clap_plugin* plugin = nullptr;

    struct Timer
    {
        clap_id id;
        uint32_t periodMs;
    };
    std::vector<Timer> timers;
    std::vector<clap_event_param_value> pendingEvents;
    std::vector<float> scratch;

    bool active = false, processing = false;
    bool restartRequested = false, callbackRequested = false;
    double activeRate = 0.0;
    uint32_t activeBlockSize = 0;
    int latencyChanges = 0;
    int64_t steadyTime = 0;
};
