/*
 * Loads a VST3 bundle's Linux module, creates its audio component and edit controller, and drives
 * them through activation, block processing, parameter changes and state. load fills the raw
 * interface pointers in a fixed order (module entry, factory, component, processor, controller,
 * connection points, handler), and the destructor releases them in roughly the reverse order. The
 * Host struct owns the host-side objects whose addresses the plug-in is given, so it must outlive
 * every interface pointer. setValue queues points into the input change list, which process hands
 * to the plug-in and then clears; activate must succeed before process is called.
 */
#include "Vst3Plugin.h"

#include <pluginterfaces/vst/ivsthostapplication.h>
#include <public.sdk/source/common/memorystream.h>

#include <algorithm>
#include <cstring>

using namespace Steinberg;

namespace
{
// Interface IDs are compared with the SDK's byte-wise equality, not by pointer.
bool same (const TUID a, const TUID b) noexcept
{
    return FUnknownPrivate::iidEqual (a, b);
}

// The host's objects live as long as the host and are never handed over: counting is not needed.
#define EFFERVO_VST3_HOST_OBJECT(Interface)                                                                     \
    tresult PLUGIN_API queryInterface (const TUID wanted, void** object) override                                 \
    {                                                                                                            \
        if (same (wanted, Interface##_iid) || same (wanted, FUnknown_iid))                                           \
            return *object = this, kResultOk;                                                                    \
        return *object = nullptr, kNoInterface;                                                                  \
    }                                                                                                            \
    uint32 PLUGIN_API addRef() override { return 1; }                                                            \
    uint32 PLUGIN_API release() override { return 1; }

// Answers the plug-in's name query; requests for host-created objects get a null pointer and
// kNotImplemented.
struct HostApplication final : public Vst::IHostApplication
{
    EFFERVO_VST3_HOST_OBJECT (Vst::IHostApplication)

    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        const char16_t text[] = u"Effervo test host";
        // std::end of the literal includes its terminating zero, so the copied name is terminated;
        // 17 characters plus the zero fit easily in String128.
        std::copy (std::begin (text), std::end (text), name);
        return kResultOk;
    }

    tresult PLUGIN_API createInstance (TUID, TUID, void** object) override
    {
        *object = nullptr;
        return kNotImplemented;
    }
};

// Every edit notification from the controller is accepted and ignored.
struct ComponentHandler final : public Vst::IComponentHandler
{
    EFFERVO_VST3_HOST_OBJECT (Vst::IComponentHandler)

    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }

    // A restart (a new latency) would re-activate the plug-in; the tests here need none.
    tresult PLUGIN_API restartComponent (int32) override { return kResultOk; }
};

// One parameter's points for a block, in fixed storage.
struct ValueQueue final : public Vst::IParamValueQueue
{
    EFFERVO_VST3_HOST_OBJECT (Vst::IParamValueQueue)

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return count; }

    tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value) override
    {
        if (index < 0 || index >= count)
            return kInvalidArgument;

        sampleOffset = points[(size_t) index].offset;
        value = points[(size_t) index].value;
        return kResultOk;
    }

    tresult PLUGIN_API addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index) override
    {
        // With all 8 slots used, a ninth point is refused with kOutOfMemory and dropped; setValue
        // ignores that result.
        if (count == (int32) points.size())
            return kOutOfMemory;

        // Points are kept in call order and are not sorted by offset.
        points[(size_t) count] = { sampleOffset, value };
        index = count++;
        return kResultOk;
    }

    struct Point
    {
        int32 offset;
        Vst::ParamValue value;
    };
    Vst::ParamID id {};
    int32 count = 0;
    // Fixed storage keeps addPoint from allocating on the processing path.
    std::array<Point, 8> points {};
};

// A block's changes of every parameter, in fixed storage: the host's input, or the plug-in's
// output (which this host reads nowhere).
struct ParameterChanges final : public Vst::IParameterChanges
{
    EFFERVO_VST3_HOST_OBJECT (Vst::IParameterChanges)

    int32 PLUGIN_API getParameterCount() override { return count; }

    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        // An out-of-range index yields null rather than a queue.
        return index >= 0 && index < count ? &queues[(size_t) index] : nullptr;
    }

    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override
    {
        // A second change to the same id reuses its queue, so several setValue calls before one
        // process become several points on one queue.
        for (index = 0; index < count; ++index)
            if (queues[(size_t) index].id == id)
                return &queues[(size_t) index];

        // After 16 distinct ids the list is full: the result is null and index is left equal to
        // count.
        if (count == (int32) queues.size())
            return nullptr;

        auto& queue = queues[(size_t) count];
        queue.id = id;
        // The slot may still hold points from an earlier block, because clear only resets the
        // list's count, so the point count is reset here on reuse.
        queue.count = 0;
        index = count++;
        return &queue;
    }

    void clear() noexcept { count = 0; }

    int32 count = 0;
    std::array<ValueQueue, 16> queues {};
};

#undef EFFERVO_VST3_HOST_OBJECT

// Reads the text up to its terminating zero as UTF-16.
juce::String fromString128 (const Vst::String128 text)
{
    return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (text)));
}

// Yields null for a null object or a refused interface; a returned pointer carries a reference
// that the destructor releases.
template <typename Interface>
Interface* query (FUnknown* object, const TUID iid)
{
    void* result = nullptr;
    return object != nullptr && object->queryInterface (iid, &result) == kResultOk ? static_cast<Interface*> (result)
                                                                                     : nullptr;
}
} // namespace

// Kept behind a unique_ptr so the addresses handed to the plug-in stay fixed for the Vst3Plugin's
// lifetime.
struct Vst3Plugin::Host
{
    HostApplication application;
    ComponentHandler handler;
    ParameterChanges input, output;
};

std::unique_ptr<Vst3Plugin> Vst3Plugin::load (const juce::File& bundle, juce::String& error)
{
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<Vst3Plugin> result (new Vst3Plugin());
    auto& self = *result;
    self.host = std::make_unique<Host>();

    // For a bundle named Fizz.vst3 this opens Contents/x86_64-linux/Fizz.so inside it.
    const auto module = bundle.getChildFile ("Contents/x86_64-linux").getChildFile (bundle.getFileNameWithoutExtension() + ".so");
    // Each failure sets error and returns null; destroying result then releases whatever had
    // already been acquired.
    if (! self.library.open (module.getFullPathName()))
        return error = "cannot open " + module.getFullPathName(), nullptr;

    // Linux hosts hand the module its own handle before anything else.
    using ModuleEntry = bool (*) (void*);
    using GetFactory = IPluginFactory* (*) ();
    const auto entry = reinterpret_cast<ModuleEntry> (self.library.getFunction ("ModuleEntry"));
    const auto getFactory = reinterpret_cast<GetFactory> (self.library.getFunction ("GetPluginFactory"));
    if (entry == nullptr || getFactory == nullptr || ! entry (self.library.getNativeHandle()))
        return error = "no ModuleEntry or GetPluginFactory", nullptr;

    // ModuleExit is optional; a null pointer is skipped in the destructor.
    self.moduleExit = reinterpret_cast<ModuleExit> (self.library.getFunction ("ModuleExit"));
    self.factory = getFactory();
    if (self.factory == nullptr)
        return error = "no plug-in factory", nullptr;

    // Takes the first class in the audio-effect category that can be created; if createInstance
    // fails, the search goes on to the next class.
    for (int32 i = 0; i < self.factory->countClasses() && self.component == nullptr; ++i)
    {
        PClassInfo info {};
        if (self.factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
            self.factory->createInstance (info.cid, Vst::IComponent_iid, reinterpret_cast<void**> (&self.component));
    }

    if (self.component == nullptr || self.component->initialize (&self.host->application) != kResultOk)
        return error = "no audio component could be created", nullptr;

    // The processor and, for single-object plug-ins, the controller are looked up on the component
    // itself.
    self.processor = query<Vst::IAudioProcessor> (self.component, Vst::IAudioProcessor_iid);
    self.controller = query<Vst::IEditController> (self.component, Vst::IEditController_iid);

    // Only a separate controller is created, initialised and connected; a controller found on the
    // component gets none of these steps.
    if (self.controller == nullptr)
    {
        TUID controllerID {};
        if (self.component->getControllerClassId (controllerID) == kResultOk)
            self.factory->createInstance (controllerID, Vst::IEditController_iid, reinterpret_cast<void**> (&self.controller));

        if (self.controller == nullptr || self.controller->initialize (&self.host->application) != kResultOk)
            return error = "no edit controller could be created", nullptr;

        self.componentConnection = query<Vst::IConnectionPoint> (self.component, Vst::IConnectionPoint_iid);
        self.controllerConnection = query<Vst::IConnectionPoint> (self.controller, Vst::IConnectionPoint_iid);
        if (self.componentConnection != nullptr && self.controllerConnection != nullptr)
        {
            // Both directions are connected, so each side can send messages to the other.
            self.componentConnection->connect (self.controllerConnection);
            self.controllerConnection->connect (self.componentConnection);
        }
    }

    // Checked after the controller is set up, so a failure here still leaves every acquired
    // pointer to the destructor.
    if (self.processor == nullptr)
        return error = "the component is no audio processor", nullptr;

    self.controller->setComponentHandler (&self.host->handler);
    return result;
}

Vst3Plugin::~Vst3Plugin()
{
    // Processing is stopped before any interface is disconnected or released.
    deactivate();

    if (componentConnection != nullptr && controllerConnection != nullptr)
    {
        componentConnection->disconnect (controllerConnection);
        controllerConnection->disconnect (componentConnection);
    }

    for (auto* connection : { componentConnection, controllerConnection })
        if (connection != nullptr)
            connection->release();

    if (controller != nullptr)
    {
        controller->setComponentHandler (nullptr);
        // A controller that is the component's own object is terminated only once, through the
        // component below.
        if (static_cast<FUnknown*> (controller) != static_cast<FUnknown*> (component))
            controller->terminate();
        // Balances the reference taken by createInstance or query.
        controller->release();
    }

    if (processor != nullptr)
        processor->release();

    if (component != nullptr)
    {
        component->terminate();
        component->release();
    }

    if (factory != nullptr)
        factory->release();

    // Runs after every plug-in object is released; the library member closes the module after this
    // body.
    if (moduleExit != nullptr)
        moduleExit();
}

std::vector<Vst3Plugin::Parameter> Vst3Plugin::parameters() const
{
    std::vector<Parameter> result;
    // Indices whose info cannot be read are skipped, so the result may be shorter than the count.
    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        if (controller->getParameterInfo (i, info) == kResultOk)
            result.push_back ({ info.id, fromString128 (info.title), info.stepCount, info.flags, info.defaultNormalizedValue });
    }
    return result;
}

std::optional<Vst3Plugin::Parameter> Vst3Plugin::findParameter (const juce::String& title) const
{
    // Rebuilds the whole list on each call and returns the first exact title match, or an empty
    // optional.
    for (const auto& parameter : parameters())
        if (parameter.title == title)
            return parameter;

    return {};
}

juce::String Vst3Plugin::valueText (Vst::ParamID id, double normalized) const
{
    Vst::String128 text {};
    // An empty string stands for a value the controller cannot describe.
    return controller->getParamStringByValue (id, normalized, text) == kResultOk ? fromString128 (text) : juce::String();
}

bool Vst3Plugin::activate (double sampleRate, int maxBlockSize)
{
    // Calling activate again first tears down the previous activation.
    deactivate();
    // Two channels share one buffer: with a maxBlockSize of 512 it holds 1024 floats, and channel
    // 1 starts at 512.
    scratch.assign (2 * (size_t) maxBlockSize, 0.0f);
    activeBlockSize = maxBlockSize;

    Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maxBlockSize, sampleRate };

    // The && chain stops at the first refusal and leaves active false; steps that already
    // succeeded are not undone.
    active = processor->setBusArrangements (&stereo, 1, &stereo, 1) == kResultOk
          && processor->setupProcessing (setup) == kResultOk
          && component->activateBus (Vst::kAudio, Vst::kInput, 0, true) == kResultOk
          && component->activateBus (Vst::kAudio, Vst::kOutput, 0, true) == kResultOk
          && component->setActive (true) == kResultOk;

    if (active)
        processor->setProcessing (true);

    return active;
}

void Vst3Plugin::deactivate()
{
    // A no-op when inactive, so the destructor and activate may call it unconditionally.
    if (! active)
        return;

    processor->setProcessing (false);
    component->setActive (false);
    active = false;
}

void Vst3Plugin::setValue (Vst::ParamID id, double normalized) noexcept
{
    int32 index = 0;
    // The point is placed at the block's first sample; a full list or a full queue drops the
    // change silently.
    if (auto* queue = host->input.addParameterData (id, index))
        queue->addPoint (0, normalized, index);
}

bool Vst3Plugin::process (float* const* channels, int numSamples) noexcept
{
    jassert (active && numSamples <= activeBlockSize);

    // The plug-in writes into scratch, so its input and output buffers are distinct even though
    // the caller sees the processing as in place.
    float* outputs[2] { scratch.data(), scratch.data() + activeBlockSize };
    Vst::AudioBusBuffers input {}, output {};
    input.numChannels = output.numChannels = 2;
    // The interface takes non-const pointers, but only the output buffers are written through.
    input.channelBuffers32 = const_cast<float**> (channels);
    output.channelBuffers32 = outputs;

    Vst::ProcessData data;
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = numSamples;
    data.numInputs = data.numOutputs = 1;
    data.inputs = &input;
    data.outputs = &output;
    data.inputParameterChanges = &host->input;
    data.outputParameterChanges = &host->output;

    const auto status = processor->process (data);
    // Both lists are cleared whatever the status, so each queued change is sent exactly once.
    host->input.clear();
    host->output.clear();

    // The output is copied back even when process reported a failure.
    for (int channel = 0; channel < 2; ++channel)
        std::memcpy (channels[channel], outputs[channel], (size_t) numSamples * sizeof (float));

    return status == kResultOk;
}

std::optional<juce::MemoryBlock> Vst3Plugin::saveState() const
{
    MemoryStream stream;
    if (component->getState (&stream) != kResultOk)
        return {};
    // Copies the stream's bytes, so the result does not depend on the stream, which dies here.
    return juce::MemoryBlock (stream.getData(), (size_t) stream.getSize());
}

bool Vst3Plugin::loadState (const juce::MemoryBlock& state)
{
    auto* data = const_cast<void*> (state.getData());
    // Two streams over the same bytes give the component and the controller each their own read
    // position from the start.
    MemoryStream forComponent (data, (TSize) state.getSize()), forController (data, (TSize) state.getSize());
    // The controller is given the state only after the component accepts it.
    return component->setState (&forComponent) == kResultOk && controller->setComponentState (&forController) == kResultOk;
}

double Vst3Plugin::value (Vst::ParamID id) const
{
    // The id is not checked; what an unknown id yields is up to the controller.
    return controller->getParamNormalized (id);
}
