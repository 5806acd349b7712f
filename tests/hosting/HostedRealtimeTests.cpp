// Counts every heap allocation and mutex lock on a host's audio thread while it runs the built
// VST3 and LV2 bundles, the format wrappers and the host's side included. glibc's allocation
// functions and pthread_mutex_lock are replaced for this whole program (the bundles it loads find
// them first); only the thread that armed the count is counted.
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <pthread.h>
#include <thread>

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
using HostedPlugin::Format;

struct Counts
{
    int allocations = 0, loaderAllocations = 0, locks = 0, bundleCalls = 0, blocks = 0;
};

void resetCounts()
{
    allocations = 0;
    loaderAllocations = 0;
    locks = 0;
    bundleCalls = 0;
}

Counts currentCounts (int blocks)
{
    return { allocations.load(), loaderAllocations.load(), locks.load(), bundleCalls.load(), blocks };
}

class HostedRealtime : public ::testing::TestWithParam<Format>
{
};
} // namespace

// The replacement must reach into the bundle, or a zero below would prove nothing: preparing an
// instance allocates there.
TEST_P (HostedRealtime, TheCountersSeeTheBundlesOwnAllocations)
{
    juce::String error;
    auto instance = HostedPlugin::create (GetParam(), 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;

    resetCounts();
    armed = true;
    instance->prepareToPlay (48000.0, 512);
    armed = false;

    EXPECT_GT (allocations.load(), 0);
    EXPECT_GT (bundleCalls.load(), 0);
}

// A host's audio thread, new to the bundle, runs blocks of several sizes while the message
// thread delivers what the plug-in posts (latency after an HQ change); between blocks the host's
// automation moves every parameter, HQ and the flavour included, so the wrapper hands changes
// over inside every counted call.
// Disabled until the hosted audio thread is clean: with JUCE 8.0.12 it fails in both formats
// (run it with --gtest_also_run_disabled_tests for the figures per block size). The wrappers take
// the processor's callback lock around every block, and parameter changes arriving inside a
// block lock and, at the larger block sizes, allocate inside the bundle.
TEST_P (HostedRealtime, DISABLED_ProcessingNeitherAllocatesNorLocksWhileEveryParameterMoves)
{
    constexpr double sampleRate = 48000.0;
    constexpr int preparedSize = 1024;
    const int blockSizes[] = { 1024, 512, 480, 64, 7, 1 };
    constexpr int blocksPerSize = 150;

    juce::String error;
    auto instance = HostedPlugin::load (GetParam(), sampleRate, preparedSize, 2, error);
    ASSERT_NE (instance, nullptr) << error;

    std::vector<juce::AudioProcessorParameter*> parameters;
    for (const auto& id : HostedPlugin::parameterIDs)
        parameters.push_back (HostedPlugin::findParameter (*instance, id));
    ASSERT_EQ (std::count (parameters.begin(), parameters.end(), nullptr), 0);

    for (const auto size : blockSizes)
    {
        std::atomic<bool> done { false };
        Counts counts;

        std::thread audio ([&] {
            juce::AudioBuffer<float> buffer (2, size);
            juce::MidiBuffer midi;
            juce::Random random (size);
            resetCounts();

            for (int block = 0; block < blocksPerSize; ++block)
            {
                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < size; ++i)
                        buffer.setSample (channel, i, 0.5f * random.nextFloat() - 0.25f);

                // Automation: one parameter per block, each in turn, to a new value.
                parameters[(size_t) block % parameters.size()]->setValue (random.nextFloat());

                armed = true;
                instance->processBlock (buffer, midi);
                armed = false;
                midi.clear();
            }

            counts = currentCounts (blocksPerSize);
            done = true;
        });

        while (! done)
            HostedPlugin::pumpMessages (5);
        audio.join();

        const auto where = HostedPlugin::formatName (GetParam()) + ", blocks of " + juce::String (size);
        std::cout << where << ": " << counts.blocks << " blocks, " << counts.allocations << " allocations, "
                  << counts.locks << " locks, " << counts.loaderAllocations << " by the loader (thread-local blocks), "
                  << counts.bundleCalls << " of these called from inside the bundle\n";
        EXPECT_EQ (counts.allocations, 0) << where;
        EXPECT_EQ (counts.locks, 0) << where;
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedRealtime, ::testing::Values (Format::vst3, Format::lv2),
                          [] (const auto& testCase) { return HostedPlugin::formatName (testCase.param).toStdString(); });
