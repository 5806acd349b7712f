/*
 * Hosts one CLAP plug-in from a bundle on the calling thread. `load` opens the library,
 * initialises its entry and creates the factory's first plug-in with a `clap_host` whose
 * `host_data` points back at this object. The static host extension tables reach the right
 * instance through `from`. Parameter changes from `setValue` collect in `pendingEvents`: while the
 * plug-in is inactive they are flushed at once, otherwise they go out with the next `process`
 * call. `runMainThread` stands in for a message loop, serving the callback, timer and restart
 * requests that the host callbacks record as flags and lists.
 */
#include "ClapPlugin.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <iostream>

namespace
{
// Adapts `pendingEvents` to CLAP's input event list: `ctx` points at the vector, and each event is
// handed out through its header.
struct EventList
{
    // Returns the vector's size as a `uint32_t`. The count is bounded by the events queued between
    // two calls.
    static uint32_t size (const clap_input_events* list)
    {
        return (uint32_t) static_cast<std::vector<clap_event_param_value>*> (list->ctx)->size();
    }

    static const clap_event_header* get (const clap_input_events* list, uint32_t index)
    {
        return &(*static_cast<std::vector<clap_event_param_value>*> (list->ctx))[index].header;
    }

    // What the plug-in tells the host (gestures, values it changed itself) is not needed here.
    static bool drop (const clap_output_events*, const clap_event_header*) { return true; }
};

// Stream adapters whose `ctx` is a `juce::MemoryBlock` when saving and a `juce::MemoryInputStream`
// when loading.
struct MemoryStreams
{
    static int64_t write (const clap_ostream* stream, const void* buffer, uint64_t size)
    {
        static_cast<juce::MemoryBlock*> (stream->ctx)->append (buffer, (size_t) size);
        // Every write reports the full size as written, because appending to a `MemoryBlock`
        // cannot come up short.
        return (int64_t) size;
    }

    static int64_t read (const clap_istream* stream, void* buffer, uint64_t size)
    {
        // Reads at most 1 MiB per call and returns the count actually read, 0 at the end of the
        // data. A plug-in asking for more gets its data over repeated calls.
        return static_cast<juce::MemoryInputStream*> (stream->ctx)->read (buffer, (int) juce::jmin<uint64_t> (size, 1 << 20));
    }
};
} // namespace

// The extension tables are function-local statics shared by every instance. Callbacks that need
// state find their own instance through `from(h)`, which reads `host_data`.
const void* ClapPlugin::hostExtension (const clap_host*, const char* id)
{
    // Each latency-changed notice is only counted. The new value is read with `latency()` after
    // the restart in `runMainThread` reactivates the plug-in.
    static const clap_host_latency latency { [] (const clap_host* h) { ++from (h).latencyChanges; } };
    static const clap_host_params params { [] (const clap_host*, clap_param_rescan_flags) {},
                                           [] (const clap_host*, clap_id, clap_param_clear_flags) {},
                                           [] (const clap_host*) {} };
    static const clap_host_state state { [] (const clap_host*) {} };
    static const clap_host_timer_support timerSupport {
        [] (const clap_host* h, uint32_t periodMs, clap_id* timerId)
        {
            auto& timers = from (h).timers;
            *timerId = timers.empty() ? 1 : timers.back().id + 1;
            timers.push_back ({ *timerId, periodMs });
            return true;
        },
        [] (const clap_host* h, clap_id timerId)
        {
            auto& timers = from (h).timers;
            const auto before = timers.size();
            // Unregistering removes every timer with that id and reports success only if at least
            // one was removed.
            timers.erase (std::remove_if (timers.begin(), timers.end(), [timerId] (const Timer& t) { return t.id == timerId; }),
                          timers.end());
            return timers.size() < before;
        }
    };
    static const clap_host_log log { [] (const clap_host*, clap_log_severity severity, const char* message)
                                     {
                                         // Messages below warning severity are ignored.
                                         if (severity >= CLAP_LOG_WARNING)
                                             std::cerr << "CLAP plug-in: " << message << "\n";
                                     } };

    if (std::strcmp (id, CLAP_EXT_LATENCY) == 0) return &latency;
    if (std::strcmp (id, CLAP_EXT_PARAMS) == 0) return &params;
    if (std::strcmp (id, CLAP_EXT_STATE) == 0) return &state;
    if (std::strcmp (id, CLAP_EXT_TIMER_SUPPORT) == 0) return &timerSupport;
    if (std::strcmp (id, CLAP_EXT_LOG) == 0) return &log;
    return nullptr;
}

std::unique_ptr<ClapPlugin> ClapPlugin::load (const juce::File& bundle, juce::String& error)
{
    // On any early return below, the `unique_ptr` destroys the half-built object. The destructor
    // undoes only what was actually set up, checking `plugin` and `entry` for null.
    std::unique_ptr<ClapPlugin> result (new ClapPlugin());
    auto& self = *result;

    if (! self.library.open (bundle.getFullPathName()))
        return error = "cannot open " + bundle.getFullPathName(), nullptr;

    self.entry = static_cast<const clap_plugin_entry*> (self.library.getFunction ("clap_entry"));
    if (self.entry == nullptr || ! clap_version_is_compatible (self.entry->clap_version))
        return error = "no compatible clap_entry", nullptr;

    if (! self.entry->init (bundle.getFullPathName().toRawUTF8()))
        return error = "clap_entry.init failed", nullptr;

    const auto* factory = static_cast<const clap_plugin_factory*> (self.entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
    if (factory == nullptr || factory->get_plugin_count (factory) == 0)
    {
        // `entry` is cleared after `deinit` so that the destructor does not deinitialise it a
        // second time.
        self.entry->deinit();
        self.entry = nullptr;
        return error = "no plug-in factory, or no plug-in in it", nullptr;
    }

    // `host_data` is this object, which is what `from` relies on. A restart request and a callback
    // request only set flags, which `runMainThread` acts on later, while a process request is
    // ignored.
    self.host = { CLAP_VERSION_INIT, &self, "Effervo test host", "Effervo", "", "1.0",
                  &ClapPlugin::hostExtension,
                  [] (const clap_host* h) { from (h).restartRequested = true; },
                  [] (const clap_host*) {},
                  [] (const clap_host* h) { from (h).callbackRequested = true; } };

    // Room for a block's parameter events, so that queueing them does not allocate.
    self.pendingEvents.reserve (64);

    const auto* description = factory->get_plugin_descriptor (factory, 0);
    // Index 0 is used because the factory was shown above to hold at least one plug-in.
    self.plugin = factory->create_plugin (factory, &self.host, description->id);

    if (self.plugin == nullptr || ! self.plugin->init (self.plugin))
        return error = "the plug-in could not be created", nullptr;

    return result;
}

ClapPlugin::~ClapPlugin()
{
    if (plugin != nullptr)
    {
        deactivate();
        plugin->destroy (plugin);
    }

    if (entry != nullptr)
        entry->deinit();
}

std::vector<ClapPlugin::Parameter> ClapPlugin::parameters() const
{
    std::vector<Parameter> result;
    const auto* params = static_cast<const clap_plugin_params*> (extension (CLAP_EXT_PARAMS));

    for (uint32_t i = 0; params != nullptr && i < params->count (plugin); ++i)
    {
        clap_param_info info {};
        if (params->get_info (plugin, i, &info))
            result.push_back ({ info.id, juce::String::fromUTF8 (info.name), info.min_value, info.max_value,
                                info.default_value, info.flags });
    }

    return result;
}

std::optional<ClapPlugin::Parameter> ClapPlugin::findParameter (const juce::String& name) const
{
    for (const auto& parameter : parameters())
        if (parameter.name == name)
            return parameter;

    return {};
}

std::optional<double> ClapPlugin::value (clap_id id) const
{
    const auto* params = static_cast<const clap_plugin_params*> (extension (CLAP_EXT_PARAMS));
    double result = 0.0;

    if (params != nullptr && params->get_value (plugin, id, &result))
        return result;

    return {};
}

bool ClapPlugin::activate (double sampleRate, uint32_t maxBlockSize)
{
    // Deactivating first gives a restart a clean stop-then-deactivate sequence before
    // reactivation.
    deactivate();
    // Room for two output channels of the largest block. `process` writes the plug-in's output
    // here before copying it back to the caller's buffers.
    scratch.assign (2 * (size_t) maxBlockSize, 0.0f);
    active = plugin->activate (plugin, sampleRate, 1, maxBlockSize);
    activeRate = sampleRate;
    activeBlockSize = maxBlockSize;
    return active;
}

void ClapPlugin::deactivate()
{
    // CLAP requires processing to stop before the plug-in is deactivated, hence this order.
    if (processing)
        plugin->stop_processing (plugin);

    if (active)
        plugin->deactivate (plugin);

    processing = active = false;
}

void ClapPlugin::setValue (clap_id id, double plainValue)
{
    clap_event_param_value event {};
    // Time 0 puts the change at the block's first sample. The -1 fields below make the event apply
    // to every note, port, channel and key.
    event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
    event.param_id = id;
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = plainValue;
    pendingEvents.push_back (event);

    // Not processing: the plug-in takes the value now, as a host's parameter flush does.
    if (! active)
    {
        const auto* params = static_cast<const clap_plugin_params*> (extension (CLAP_EXT_PARAMS));
        const clap_input_events in { &pendingEvents, &EventList::size, &EventList::get };
        const clap_output_events out { nullptr, &EventList::drop };
        // With no audio running, a flush is how the plug-in receives the value. Clearing
        // afterwards keeps the same event from also going out with the next block.
        params->flush (plugin, &in, &out);
        pendingEvents.clear();
    }
}

bool ClapPlugin::process (float* const* channels, int numChannels, uint32_t numSamples)
{
    // `processing` is started lazily on the first block after activation, and `deactivate` resets
    // it.
    jassert (active && numSamples <= activeBlockSize && numChannels <= 2);

    if (! processing)
        processing = plugin->start_processing (plugin);

    // The plug-in gets separate output buffers, so it never sees its input and output in the same
    // memory, even though the caller's buffers are processed in place.
    float* outputs[2] { scratch.data(), scratch.data() + activeBlockSize };
    clap_audio_buffer input {}, output {};
    input.data32 = const_cast<float**> (channels);
    input.channel_count = (uint32_t) numChannels;
    output.data32 = outputs;
    output.channel_count = (uint32_t) numChannels;

    const clap_input_events in { &pendingEvents, &EventList::size, &EventList::get };
    const clap_output_events out { nullptr, &EventList::drop };

    clap_process context {};
    context.steady_time = steadyTime;
    context.frames_count = numSamples;
    context.audio_inputs = &input;
    context.audio_outputs = &output;
    context.audio_inputs_count = 1;
    context.audio_outputs_count = 1;
    context.in_events = &in;
    context.out_events = &out;

    const auto status = plugin->process (plugin, &context);
    // Queued events apply to this block only.
    pendingEvents.clear();
    // `steady_time` advances by the samples processed, so each block's time follows on from the
    // last.
    steadyTime += numSamples;

    for (int channel = 0; channel < numChannels; ++channel)
        std::memcpy (channels[channel], outputs[channel], numSamples * sizeof (float));

    // Both `CLAP_PROCESS_CONTINUE` and the sleep statuses count as success; only an error returns
    // false.
    return status != CLAP_PROCESS_ERROR;
}

uint32_t ClapPlugin::latency() const
{
    const auto* ext = static_cast<const clap_plugin_latency*> (extension (CLAP_EXT_LATENCY));
    return ext != nullptr ? ext->get (plugin) : 0;
}

std::optional<juce::MemoryBlock> ClapPlugin::saveState() const
{
    const auto* ext = static_cast<const clap_plugin_state*> (extension (CLAP_EXT_STATE));
    juce::MemoryBlock data;
    const clap_ostream stream { &data, &MemoryStreams::write };

    if (ext != nullptr && ext->save (plugin, &stream))
        return data;

    return {};
}

bool ClapPlugin::loadState (const juce::MemoryBlock& data)
{
    const auto* ext = static_cast<const clap_plugin_state*> (extension (CLAP_EXT_STATE));
    // The stream reads `data` without copying it, so `data` must outlive the `load` call below,
    // which it does.
    juce::MemoryInputStream source (data, false);
    const clap_istream stream { &source, &MemoryStreams::read };
    return ext != nullptr && ext->load (plugin, &stream);
}

void ClapPlugin::runMainThread (int milliseconds)
{
    const auto* timerExtension = static_cast<const clap_plugin_timer_support*> (extension (CLAP_EXT_TIMER_SUPPORT));
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    // The do-while serves pending requests at least once, even for 0 ms.
    do
    {
        if (std::exchange (callbackRequested, false))
            plugin->on_main_thread (plugin);

        if (timerExtension != nullptr)
            for (const auto& timer : std::vector<Timer> (timers))
                timerExtension->on_timer (plugin, timer.id);

        // A restart is how a plug-in asks to be re-activated, e.g. to report a new latency.
        if (std::exchange (restartRequested, false) && active)
            activate (activeRate, activeBlockSize);

        // The loop wakes every 5 ms, so timers fire at that rate whatever period they asked for.
        juce::Thread::sleep (5);
    } while (juce::Time::getMillisecondCounter() < end);
}
