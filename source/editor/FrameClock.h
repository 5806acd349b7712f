#pragma once

#include <algorithm>

// Turns display refreshes, whatever their rate, into animation frames of a fixed length, so the
// window moves at the same speed on a 60 Hz screen, a 144 Hz one or a virtual one at 100 Hz.
class FrameClock
{
public:
    explicit FrameClock (double frameMilliseconds) noexcept : frameMs (frameMilliseconds) {}

    // The number of frames due at a refresh at nowMs. After a stall (a hidden window, a busy
    // machine) it catches up by a few frames at most instead of racing through the gap.
    int framesDue (double nowMs) noexcept
    {
        if (lastMs >= 0.0 && nowMs > lastMs)
            owedMs = std::min (owedMs + (nowMs - lastMs), maxCatchUp * frameMs);
        lastMs = nowMs;

        int frames = 0;
        while (owedMs >= frameMs)
        {
            owedMs -= frameMs;
            ++frames;
        }
        return frames;
    }

    // Forgets the time since the last refresh: after a rest the clock starts again from the next.
    void restart() noexcept
    {
        lastMs = -1.0;
        owedMs = 0.0;
    }

private:
    static constexpr double maxCatchUp = 4.0;
    double frameMs, lastMs = -1.0, owedMs = 0.0;
};
