// Counts every heap allocation and mutex lock on a host's audio thread while it runs the built
// VST3, LV2 and CLAP bundles. glibc's allocation functions and pthread_mutex_lock are replaced
// for this whole program (the bundles it loads find them first); only the thread that armed the
// count is counted. The VST3 and the CLAP are driven through their own interfaces by the small
// hosts in this folder, which neither allocate nor lock while processing, so what is counted is
// the plug-in's. The LV2 runs in JUCE's LV2 host, whose processing path counted clean here once
// the plug-in has sent the values of a restored state (see Lv2Driver::prepare).
#include "ClapPlugin.h"
#include "HostedPlugin.h"
#include "Vst3Plugin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>

extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
}

namespace
{
thread_local bool armed = false;
thread_local bool inside = false;
std::atomic<int> allocations { 0 }, loaderAllocations { 0 }, locks { 0 }, bundleCalls { 0 };

// glibc's dynamic loader allocates a thread's block of a library's thread-local variables the
// first time the thread touches one: once per thread and library, whatever the library does.
// Every other allocation counts. Calls from the bundle itself are tallied to show the
// replacement reaches into it.
void note (std::atomic<int>& counter, void* caller) noexcept
{
    if (! armed || inside)
        return;

    inside = true;
    Dl_info info {};
    const auto* library = dladdr (caller, &info) != 0 && info.dli_fname != nullptr ? info.dli_fname : "";

    if (&counter == &allocations && std::strstr (library, "/ld-linux") != nullptr)
        loaderAllocations.fetch_add (1);
    else
        counter.fetch_add (1);

    if (std::strstr (library, "Effervo") != nullptr)
        bundleCalls.fetch_add (1);

    // EFFERVO_COUNT_BACKTRACES=1 prints where each counted call comes from.
    static const bool printBacktraces = std::getenv ("EFFERVO_COUNT_BACKTRACES") != nullptr;
    if (printBacktraces)
    {
        void* frames[24];
        const auto depth = backtrace (frames, 24);
        backtrace_symbols_fd (frames, depth, 2);
        ::write (2, "--\n", 3);
    }

    inside = false;
}
} // namespace

extern "C"
{
void* malloc (size_t size)
{
    note (allocations, __builtin_return_address (0));
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    note (allocations, __builtin_return_address (0));
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, size_t size)
{
    note (allocations, __builtin_return_address (0));
    return __libc_realloc (pointer, size);
}

void* memalign (size_t alignment, size_t size)
{
    note (allocations, __builtin_return_address (0));
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    note (allocations, __builtin_return_address (0));
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, size_t alignment, size_t size)
{
    note (allocations, __builtin_return_address (0));
    *result = __libc_memalign (alignment, size);
    return *result != nullptr ? 0 : 12;
}

int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    using Lock = int (*) (pthread_mutex_t*);
    static const auto realLock = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
    note (locks, __builtin_return_address (0));
    return realLock (mutex);
}

int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    using TryLock = int (*) (pthread_mutex_t*);
    static const auto realTryLock = reinterpret_cast<TryLock> (dlsym (RTLD_NEXT, "pthread_mutex_trylock"));
    note (locks, __builtin_return_address (0));
    return realTryLock (mutex);
}
}

namespace
{
enum class Format
{
    vst3,
    lv2,
    clap
};

struct Counts
{
    int allocations = 0, loaderAllocations = 0, locks = 0, bundleCalls = 0;
};

void resetCounts()
{
    allocations = 0;
    loaderAllocations = 0;
    locks = 0;
    bundleCalls = 0;
}

Counts currentCounts()
{
    return { allocations.load(), loaderAllocations.load(), locks.load(), bundleCalls.load() };
}

// One loaded plug-in as its host runs it: parameters in host order, values normalised.
class Driver
{
public:
    virtual ~Driver() = default;
    // Prepared for blocks of up to `maxBlockSize`; allocates as it likes.
    virtual bool prepare (double sampleRate, int maxBlockSize) = 0;
    virtual void setParameter (size_t index, float normalized) = 0;
    virtual void process (juce::AudioBuffer<float>&) = 0;
    // What the host's main thread does while audio runs.
    virtual void serviceMainThread() {}
};

class Vst3Driver final : public Driver
{
public:
    explicit Vst3Driver (std::unique_ptr<Vst3Plugin> p) : plugin (std::move (p))
    {
        for (const auto* title : { "Fizz", "Carbonated", "Flavor", "Output Gain", "Bypass", "HQ Mode" })
            if (const auto parameter = plugin->findParameter (title))
                ids.push_back (parameter->id);
    }

    bool prepare (double sampleRate, int maxBlockSize) override
    {
        return ids.size() == 6 && plugin->activate (sampleRate, maxBlockSize);
    }

    void setParameter (size_t index, float normalized) override { plugin->setValue (ids[index], normalized); }
    void process (juce::AudioBuffer<float>& buffer) override
    {
        plugin->process (buffer.getArrayOfWritePointers(), buffer.getNumSamples());
    }

private:
    std::unique_ptr<Vst3Plugin> plugin;
    std::vector<Steinberg::Vst::ParamID> ids;
};

class Lv2Driver final : public Driver
{
public:
    bool prepare (double sampleRate, int maxBlockSize) override
    {
        juce::String error;
        instance = HostedPlugin::load (HostedPlugin::Format::lv2, sampleRate, maxBlockSize, 2, error);
        if (instance == nullptr)
            return false;

        for (const auto& id : HostedPlugin::parameterIDs)
            parameters.push_back (HostedPlugin::findParameter (*instance, id));

        // JUCE's host restores the instance's state as it prepares it, and the plug-in answers
        // the next block with every value; the host passes those on to its own parameters'
        // listeners, under their lock. That block is part of getting ready, and its lock the host's.
        juce::AudioBuffer<float> silence (2, maxBlockSize);
        silence.clear();
        instance->processBlock (silence, midi);

        return std::count (parameters.begin(), parameters.end(), nullptr) == 0;
    }

    void setParameter (size_t index, float normalized) override { parameters[index]->setValue (normalized); }
    void process (juce::AudioBuffer<float>& buffer) override { instance->processBlock (buffer, midi); }
    void serviceMainThread() override { HostedPlugin::pumpMessages (5); }

private:
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::vector<juce::AudioProcessorParameter*> parameters;
    juce::MidiBuffer midi;
};

// The test's CLAP host runs everything on one thread: the main thread's work (timers, a restart)
// waits until the audio has run.
class ClapDriver final : public Driver
{
public:
    explicit ClapDriver (std::unique_ptr<ClapPlugin> p) : plugin (std::move (p))
    {
        for (const auto* name : { "Fizz", "Carbonated", "Flavor", "Output Gain", "Bypass", "HQ Mode" })
            if (const auto parameter = plugin->findParameter (name))
                parameters.push_back (*parameter);
    }

    bool prepare (double sampleRate, int maxBlockSize) override
    {
        return parameters.size() == 6 && plugin->activate (sampleRate, (uint32_t) maxBlockSize);
    }

    void setParameter (size_t index, float normalized) override
    {
        const auto& parameter = parameters[index];
        plugin->setValue (parameter.id, parameter.minimum + normalized * (parameter.maximum - parameter.minimum));
    }

    void process (juce::AudioBuffer<float>& buffer) override
    {
        plugin->process (buffer.getArrayOfWritePointers(), 2, (uint32_t) buffer.getNumSamples());
    }

private:
    std::unique_ptr<ClapPlugin> plugin;
    std::vector<ClapPlugin::Parameter> parameters;
};

std::unique_ptr<Driver> load (Format format, juce::String& error)
{
    if (format == Format::vst3)
        if (auto plugin = Vst3Plugin::load (juce::File (EFFERVO_VST3_BUNDLE), error))
            return std::make_unique<Vst3Driver> (std::move (plugin));

    if (format == Format::clap)
        if (auto plugin = ClapPlugin::load (juce::File (EFFERVO_CLAP_BUNDLE), error))
            return std::make_unique<ClapDriver> (std::move (plugin));

    if (format == Format::lv2)
        return std::make_unique<Lv2Driver>();

    return {};
}

juce::String formatName (Format format)
{
    return format == Format::vst3 ? "VST3" : format == Format::lv2 ? "LV2" : "CLAP";
}

struct Run
{
    int blockSize;
    Counts counts;
};

// A host's audio thread, new to the bundle, runs 150 blocks at each size while the main thread
// does its work beside it; before each block the host's automation moves one parameter to a new
// value, each in turn, HQ and the flavour included, so changes arrive inside every counted call.
std::vector<Run> runWhileEveryParameterMoves (Format format)
{
    constexpr double sampleRate = 48000.0;
    constexpr int preparedSize = 1024;
    constexpr int blocksPerSize = 150;

    juce::String error;
    auto driver = load (format, error);
    EXPECT_NE (driver, nullptr) << error;
    if (driver == nullptr || ! driver->prepare (sampleRate, preparedSize))
    {
        ADD_FAILURE() << formatName (format) << " could not be prepared";
        return {};
    }

    std::vector<Run> runs;
    for (const auto size : { 1024, 512, 480, 64, 7, 1 })
    {
        std::atomic<bool> done { false };
        Run run { size, {} };

        std::thread audio ([&] {
            juce::AudioBuffer<float> buffer (2, size);
            juce::Random random (size);
            resetCounts();

            for (int block = 0; block < blocksPerSize; ++block)
            {
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < size; ++i)
                        buffer.setSample (channel, i, 0.5f * random.nextFloat() - 0.25f);

                armed = true;
                driver->setParameter ((size_t) block % 6, random.nextFloat());
                driver->process (buffer);
                armed = false;
            }

            run.counts = currentCounts();
            done = true;
        });

        while (! done)
            driver->serviceMainThread();
        audio.join();

        // The main thread's work that had to wait (a CLAP host's restart after a latency change).
        driver->serviceMainThread();

        std::cout << formatName (format) << ", blocks of " << size << ": " << blocksPerSize << " blocks, "
                  << run.counts.allocations << " allocations, " << run.counts.locks << " locks, "
                  << run.counts.loaderAllocations << " by the loader (thread-local blocks), " << run.counts.bundleCalls
                  << " of these called from inside the bundle\n";
        runs.push_back (run);
    }

    return runs;
}

class HostedRealtime : public ::testing::TestWithParam<Format>
{
};
} // namespace

// The replacements must reach into the bundle, or a zero below would prove nothing: preparing an
// instance allocates and locks there.
TEST_P (HostedRealtime, TheCountersSeeTheBundlesOwnAllocationsAndLocks)
{
    juce::String error;
    auto driver = load (GetParam(), error);
    ASSERT_NE (driver, nullptr) << error;

    resetCounts();
    armed = true;
    const auto prepared = driver->prepare (48000.0, 512);
    armed = false;

    ASSERT_TRUE (prepared);
    EXPECT_GT (allocations.load(), 0);
    EXPECT_GT (locks.load(), 0);
    EXPECT_GT (bundleCalls.load(), 0);
}

TEST_P (HostedRealtime, ProcessingNeverAllocatesWhileEveryParameterMoves)
{
    const auto runs = runWhileEveryParameterMoves (GetParam());
    ASSERT_FALSE (runs.empty());
    for (const auto& run : runs)
        EXPECT_EQ (run.counts.allocations, 0) << "blocks of " << run.blockSize;
}

TEST_P (HostedRealtime, ProcessingNeverLocksWhileEveryParameterMoves)
{
    const auto runs = runWhileEveryParameterMoves (GetParam());
    ASSERT_FALSE (runs.empty());
    for (const auto& run : runs)
        EXPECT_EQ (run.counts.locks, 0) << "blocks of " << run.blockSize;
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedRealtime, ::testing::Values (Format::vst3, Format::lv2, Format::clap),
                          [] (const auto& testCase) { return formatName (testCase.param).toStdString(); });
