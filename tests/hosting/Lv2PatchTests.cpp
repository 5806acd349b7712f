// What an LV2 host learns of the plug-in's values through the LV2 patch messages alone, as a
// host that does not take its starting values from the description must: asked with patch:Get,
// and after a restored state. A small host on lilv and the LV2 headers, one block at a time.
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Loads the built LV2 bundle into a lilv world and serves as the URID map for every instance and
// forge in these tests. State saved by one instance is only readable by another that shares this
// map, since its keys and types are URIDs.
class Lv2Host
{
public:
    // The bundle URI ends in a slash, as lilv expects for a bundle directory. plugin stays null if
    // the bundle holds no plug-in with the expected URI.
    Lv2Host()
    {
        const std::unique_ptr<LilvNode, decltype (&lilv_node_free)> bundle (
            lilv_new_file_uri (world.get(), nullptr, (juce::String (EFFERVO_LV2_BUNDLE) + "/").toRawUTF8()), &lilv_node_free);
        lilv_world_load_bundle (world.get(), bundle.get());

        const std::unique_ptr<LilvNode, decltype (&lilv_node_free)> uri (lilv_new_uri (world.get(), EFFERVO_LV2_URI),
                                                                         &lilv_node_free);
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world.get()), uri.get());
    }

    const LilvPlugin* plugin = nullptr;

    // A URID is the URI's position in uris plus one, so 0 is never handed out, and a URI already
    // seen gets its old URID back. Example: the first URI mapped becomes 1, the second 2, and
    // mapping the first again returns 1.
    LV2_URID map (const char* uri)
    {
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri)
                return (LV2_URID) i + 1;

        uris.emplace_back (uri);
        return (LV2_URID) uris.size();
    }

    // Inverse of map; 0 or an unknown URID gives an empty string.
    std::string unmap (LV2_URID urid) const { return urid > 0 && urid <= uris.size() ? uris[urid - 1] : std::string(); }

    // The handle is this host, so plug-ins and forges calling through the feature reach map above.
    LV2_URID_Map mapFeature { this, [] (LV2_URID_Map_Handle h, const char* uri) { return static_cast<Lv2Host*> (h)->map (uri); } };

private:
    std::unique_ptr<LilvWorld, decltype (&lilv_world_free)> world { lilv_world_new(), &lilv_world_free };
    std::vector<std::string> uris;
};

// One instance with every port connected; run() feeds it one block of silence with the given
// messages on its control port and returns the values its patch:Set messages carry, by property.
class Lv2Instance
{
public:
    // Every run is one block of this length, which is also announced to the plug-in as its maximum
    // block length.
    static constexpr uint32_t blockSize = 256;

    explicit Lv2Instance (Lv2Host& h) : host (h)
    {
        // The option below points at this member, so the value has to live as long as the instance
        // rather than in a local.
        blockLength = (int32_t) blockSize;
        // The list ends with an all-empty entry, which terminates an LV2 options array.
        options = { LV2_Options_Option { LV2_OPTIONS_INSTANCE, 0, host.map (LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t),
                                         host.map (LV2_ATOM__Int), &blockLength },
                    LV2_Options_Option { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
        mapFeature = { LV2_URID__map, &host.mapFeature };
        optionsFeature = { LV2_OPTIONS__options, options.data() };
        // boundedBlockLength carries no data; its presence alone promises that no block exceeds
        // the maximum.
        boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        const LV2_Feature* features[] { &mapFeature, &optionsFeature, &boundedFeature, nullptr };

        // Fixed at 48 kHz. If instantiation fails, the ports stay unconnected and isValid reports
        // false.
        instance = lilv_plugin_instantiate (host.plugin, 48000.0, features);
        if (instance == nullptr)
            return;

        const auto numPorts = lilv_plugin_get_num_ports (host.plugin);
        buffers.resize (numPorts);
        for (uint32_t port = 0; port < numPorts; ++port)
        {
            const auto* symbol = lilv_node_as_string (lilv_port_get_symbol (host.plugin, lilv_plugin_get_port_by_index (host.plugin, port)));
            const juce::String name (symbol);
            // Atom ports get atomCapacity bytes, which is 4096 floats. Every other port gets
            // blockSize floats, enough for an audio port.
            buffers[port].assign (name == "in" || name == "out" ? atomCapacity / sizeof (float) : blockSize, 0.0f);
            if (name == "enabled")
                buffers[port][0] = 1.0f;
            if (name == "in")
                input = port;
            if (name == "out")
                output = port;
            lilv_instance_connect_port (instance, port, buffers[port].data());
        }

        lilv_instance_activate (instance);
    }

    ~Lv2Instance()
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
    }

    // Both port indices start at 0, so if neither atom port was found they stay equal and the
    // instance is invalid.
    bool isValid() const noexcept { return instance != nullptr && input != output; }

    enum class Message
    {
        none,
        getAll,
    };

    // Forges the messages into the input sequence at frame 0: patch:Get first, then one patch:Set
    // per entry of set in key order. It then runs one block and collects the float values of the
    // patch:Set objects the plug-in writes. Called with no arguments, it sends an empty sequence.
    std::map<std::string, float> run (Message message = Message::none, const std::map<std::string, float>& set = {})
    {
        LV2_Atom_Forge forge;
        lv2_atom_forge_init (&forge, &host.mapFeature);
        // The float buffer is reinterpreted as bytes, and its atomCapacity bytes bound what the
        // forge may write.
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (buffers[input].data()), atomCapacity);

        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);

        if (message == Message::getAll)
        {
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &object, 0, host.map (LV2_PATCH__Get));
            lv2_atom_forge_pop (&forge, &object);
        }

        for (const auto& [property, value] : set)
        {
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &object, 0, host.map (LV2_PATCH__Set));
            lv2_atom_forge_key (&forge, host.map (LV2_PATCH__property));
            // The property URI is the plug-in URI, a colon and the parameter ID, the form that
            // reading the replies reverses.
            lv2_atom_forge_urid (&forge, host.map ((EFFERVO_LV2_URI ":" + property).c_str()));
            lv2_atom_forge_key (&forge, host.map (LV2_PATCH__value));
            lv2_atom_forge_float (&forge, value);
            lv2_atom_forge_pop (&forge, &object);
        }
        lv2_atom_forge_pop (&forge, &sequence);

        // An output sequence's size is its capacity until the plug-in writes it.
        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (buffers[output].data());
        out->atom.type = host.map (LV2_ATOM__Chunk);
        out->atom.size = atomCapacity - sizeof (LV2_Atom);

        lilv_instance_run (instance, blockSize);

        std::map<std::string, float> values;
        LV2_ATOM_SEQUENCE_FOREACH (out, event)
        {
            // Only patch:Set objects with a URID property and a float value are collected;
            // anything else in the output is skipped.
            if (event->body.type != host.map (LV2_ATOM__Object))
                continue;

            const auto* object = reinterpret_cast<const LV2_Atom_Object*> (&event->body);
            if (object->body.otype != host.map (LV2_PATCH__Set))
                continue;

            const LV2_Atom* property = nullptr;
            const LV2_Atom* value = nullptr;
            lv2_atom_object_get (object, host.map (LV2_PATCH__property), &property, host.map (LV2_PATCH__value), &value, 0);
            if (property != nullptr && value != nullptr && property->type == host.map (LV2_ATOM__URID)
                && value->type == host.map (LV2_ATOM__Float))
            {
                const auto uri = host.unmap (reinterpret_cast<const LV2_Atom_URID*> (property)->body);
                // The key is the text after the last colon, so "<plugin URI>:fizzAmount" gives
                // "fizzAmount". A URI without a colon is kept whole, since npos plus one is 0. A
                // property sent twice in one block keeps its last value.
                values[uri.substr (uri.rfind (':') + 1)] = reinterpret_cast<const LV2_Atom_Float*> (value)->body;
            }
        }
        return values;
    }

    using State = std::map<LV2_URID, std::pair<std::string, LV2_URID>>;

    // Collects every key the plug-in stores as raw bytes along with its type URID, asking for POD,
    // portable values; the per-value flags are dropped.
    State save()
    {
        State state;
        const auto* interface = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
        interface->save (
            lilv_instance_get_handle (instance),
            [] (LV2_State_Handle handle, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t)
            {
                (*static_cast<State*> (handle))[key] = { std::string (static_cast<const char*> (value), size), type };
                return LV2_STATE_SUCCESS;
            },
            &state, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, nullptr);
        return state;
    }

    // Hands the saved bytes back key by key, returns null for a key not in the state and marks
    // each value as POD and portable. Returns true only if the plug-in's restore reports success.
    bool restore (const State& state)
    {
        const auto* interface = static_cast<const LV2_State_Interface*> (lilv_instance_get_extension_data (instance, LV2_STATE__interface));
        return interface->restore (
                   lilv_instance_get_handle (instance),
                   [] (LV2_State_Handle handle, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void*
                   {
                       const auto& saved = *static_cast<const State*> (handle);
                       const auto found = saved.find (key);
                       if (found == saved.end())
                           return nullptr;
                       *size = found->second.first.size();
                       *type = found->second.second;
                       *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
                       return found->second.first.data();
                   },
                   const_cast<State*> (&state), 0, nullptr)
               == LV2_STATE_SUCCESS;
    }

private:
    // Byte size of each atom port buffer, used for the messages forged in and for the plug-in's
    // replies.
    static constexpr uint32_t atomCapacity = 16384;

    Lv2Host& host;
    int32_t blockLength = 0;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature {}, optionsFeature {}, boundedFeature {};
    LilvInstance* instance = nullptr;
    std::vector<std::vector<float>> buffers;
    uint32_t input = 0, output = 0;
};

// The plain values a fresh instance is expected to report when asked, keyed by parameter ID.
const std::map<std::string, float> defaults { { "fizzAmount", 50.0f }, { "carbonated", 1.0f }, { "flavorType", 0.0f },
                                              { "outputGain", 0.0f }, { "bypass", 0.0f },     { "qualityMode", 1.0f } };
} // namespace

// A host that asks with patch:Get after inserting the plug-in learns every value, defaults
// included.
TEST (HostedLv2Patch, AnswersPatchGetWithEveryValue)
{
    Lv2Host host;
    ASSERT_NE (host.plugin, nullptr);
    Lv2Instance instance (host);
    ASSERT_TRUE (instance.isValid());

    EXPECT_EQ (instance.run (Lv2Instance::Message::getAll), defaults);

    // And again later, after values have moved.
    instance.run (Lv2Instance::Message::none, { { "fizzAmount", 80.0f } });
    auto moved = defaults;
    moved["fizzAmount"] = 80.0f;
    EXPECT_EQ (instance.run (Lv2Instance::Message::getAll), moved);
}

// After a restored state (a reopened session) the host is told every restored value, also those
// that the new instance already had, without asking.
TEST (HostedLv2Patch, TellsEveryValueAfterARestoredState)
{
    Lv2Host host;
    ASSERT_NE (host.plugin, nullptr);

    const std::map<std::string, float> saved { { "fizzAmount", 80.0f }, { "carbonated", 1.0f }, { "flavorType", 3.0f },
                                               { "outputGain", -6.0f }, { "bypass", 0.0f },    { "qualityMode", 0.0f } };
    // Filled inside its own scope, so the source instance is gone before the target exists and the
    // state is all that carries over.
    Lv2Instance::State state;
    {
        Lv2Instance source (host);
        ASSERT_TRUE (source.isValid());
        source.run (Lv2Instance::Message::none, saved);
        state = source.save();
        ASSERT_FALSE (state.empty());
    }

    Lv2Instance target (host);
    ASSERT_TRUE (target.isValid());
    // One block before restoring, so the target has already run when the state arrives.
    target.run();
    ASSERT_TRUE (target.restore (state));
    // All six saved values must come unasked in the first block after the restore.
    EXPECT_EQ (target.run(), saved);
}

// A value the host set is not sent back to it: not with the block that brought it, nor after the
// plug-in's message thread has told the parameters' listeners of it (about 30 times a second; the
// pause leaves it several turns).
TEST (HostedLv2Patch, DoesNotSendBackWhatTheHostSet)
{
    Lv2Host host;
    ASSERT_NE (host.plugin, nullptr);
    Lv2Instance instance (host);
    ASSERT_TRUE (instance.isValid());
    // A first block on its own, so the checks below see only what follows setting the values.
    instance.run();

    EXPECT_EQ (instance.run (Lv2Instance::Message::none, { { "fizzAmount", 80.0f }, { "flavorType", 2.0f } }),
               (std::map<std::string, float> {}));
    juce::Thread::sleep (200);
    EXPECT_EQ (instance.run(), (std::map<std::string, float> {}));

    // Asking still returns the values the host set, so their absence above was not a lost change.
    const auto values = instance.run (Lv2Instance::Message::getAll);
    EXPECT_EQ (values.at ("fizzAmount"), 80.0f);
    EXPECT_EQ (values.at ("flavorType"), 2.0f);
}
