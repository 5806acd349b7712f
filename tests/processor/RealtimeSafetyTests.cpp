// Counts every heap allocation and mutex lock made on the audio thread while processBlock runs.
// The C allocation functions are replaced for this whole program: JUCE's buffers allocate
// through malloc, and operator new ends there too.
#include "../MessageThreadEnvironment.h"
#include "JuceCompat.h"
#include "processor/ParameterIDs.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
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
std::atomic<int> allocations { 0 };
std::atomic<int> locks { 0 };

void noteAllocation() noexcept
{
    if (armed)
        allocations.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

extern "C"
{
void* malloc (size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, size_t size)
{
    noteAllocation();
    return __libc_realloc (pointer, size);
}

void* memalign (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, size_t alignment, size_t size)
{
    noteAllocation();
    *result = __libc_memalign (alignment, size);
    return *result != nullptr ? 0 : 12;
}

int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    using Lock = int (*) (pthread_mutex_t*);
    static const auto realLock = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));

    if (armed)
        locks.fetch_add (1, std::memory_order_relaxed);
    return realLock (mutex);
}
}

namespace
{
struct Counts
{
    int allocations, locks;
};

Counts countDuring (const std::function<void()>& work)
{
    allocations = 0;
    locks = 0;
    armed = true;
    work();
    armed = false;
    return { allocations.load(), locks.load() };
}

void setParameter (ZuvoFilterAudioProcessor& processor, const juce::ParameterID& id, float plainValue)
{
    auto* parameter = processor.apvts.getParameter (id.getParamID());
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

void fillWithNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, 0.8f * (2.0f * random.nextFloat() - 1.0f));
}
} // namespace

TEST (RealtimeSafety, TheCountersSeeAnAllocationAndALock)
{
    std::mutex mutex;
    const auto counts = countDuring ([&] {
        const std::lock_guard<std::mutex> lock (mutex);
        juce::HeapBlock<float> block (1000);
        block[0] = 1.0f;
    });
    EXPECT_GE (counts.allocations, 1);
    EXPECT_GE (counts.locks, 1);
}

// The host's audio thread runs while the message thread runs its loop, as in a real host: a
// message posted from the audio thread takes the queue's lock there, and only shows when there
// is a message manager to post to.
TEST (RealtimeSafety, ProcessBlockNeitherAllocatesNorLocksInAnyConfiguration)
{
    ASSERT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());

    // A host listens to the processor: a latency change reported from the audio thread would
    // take the listener lock there. The changes it hears must come on the message thread.
    struct HostListener : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor* p, const ChangeDetails& details) override
        {
            if (! details.latencyChanged)
                return;
            reports.push_back (p->getLatencySamples());
            onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        }
        std::vector<int> reports;
        bool onMessageThread = true;
    } listener;

    constexpr int prepared = 480;
    ZuvoFilterAudioProcessor processor;
    processor.addListener (&listener);
    processor.prepareToPlay (48000.0, prepared);
    const auto hqLatency = processor.getLatencySamples();
    ASSERT_GT (hqLatency, 0);

    std::atomic<bool> done { false };
    std::vector<std::string> faults;

    std::thread audio ([&] {
        juce::Random random (1234);
        juce::MidiBuffer midi;
        const int blockSizes[] = { 1, 7, 64, 512, prepared, 4 * prepared, 0 };

        // Each pass toggles HQ, the flavour and the switch; the last one ends with HQ off, so
        // the host must end up hearing a latency of 0.
        for (const bool hq : { true, false })
            for (int flavor = 0; flavor < 5; ++flavor)
                for (const bool carbonated : { true, false })
                {
                    setParameter (processor, ParameterIDs::Flavor::type, static_cast<float> (flavor));
                    setParameter (processor, ParameterIDs::Filter::carbonated, carbonated ? 1.0f : 0.0f);
                    setParameter (processor, ParameterIDs::Global::qualityMode, (hq != (flavor % 2 == 1)) ? 1.0f : 0.0f);

                    for (const auto size : blockSizes)
                    {
                        // Each size gets a new fizz target, so the coefficients change inside the
                        // call; both bypasses go in and out, so every crossfade runs too.
                        setParameter (processor, ParameterIDs::Filter::fizzAmount, random.nextFloat() * 100.0f);
                        setParameter (processor, ParameterIDs::Global::outputGain, random.nextFloat() * 24.0f - 12.0f);
                        setParameter (processor, ParameterIDs::Global::bypass, random.nextFloat() < 0.3f ? 1.0f : 0.0f);
                        const auto hostBypass = random.nextFloat() < 0.2f;
                        juce::AudioBuffer<float> buffer (2, size);
                        fillWithNoise (buffer, random);

                        const auto counts = countDuring ([&] {
                            if (hostBypass)
                                processor.processBlockBypassed (buffer, midi);
                            else
                                processor.processBlock (buffer, midi);
                        });

                        if (counts.allocations != 0 || counts.locks != 0)
                            faults.push_back ("flavour " + std::to_string (flavor) + ", carbonated " + std::to_string (carbonated)
                                              + ", HQ " + std::to_string (hq) + ", " + std::to_string (size) + " samples: "
                                              + std::to_string (counts.allocations) + " allocations, "
                                              + std::to_string (counts.locks) + " locks");
                    }

                    // Time for the message thread to pass a latency change on.
                    std::this_thread::sleep_for (std::chrono::milliseconds (20));
                }

        setParameter (processor, ParameterIDs::Global::qualityMode, 0.0f);
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        processor.processBlock (buffer, midi);
        done = true;
    });

    while (! done)
        if (! JuceCompat::dispatchNextMessage())
            juce::Thread::sleep (1);
    audio.join();

    // Then the last change reaches the host from the loop.
    const auto until = juce::Time::getMillisecondCounter() + 1000;
    while (processor.getLatencySamples() != 0 && juce::Time::getMillisecondCounter() < until)
        if (! JuceCompat::dispatchNextMessage())
            juce::Thread::sleep (1);

    for (const auto& fault : faults)
        ADD_FAILURE() << fault;
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_TRUE (listener.onMessageThread);
    EXPECT_NE (std::find (listener.reports.begin(), listener.reports.end(), 0), listener.reports.end())
        << "the host never heard the latency fall with HQ off";
    processor.removeListener (&listener);
}
