#include "viewer/measure/JChrono.h"

#include "platform/clock/PerformanceCounter.h"

#include <limits>

JChrono::JChrono(const PerformanceCounter& counter)
    : counter_(counter)
{
    std::int64_t frequency = 0;
    if (counter_.frequency(frequency) && frequency > 0) {
        highResolution_ = 1;
        microsecondsPerTick_ = 1'000'000.0 / static_cast<double>(frequency);
    }
}

std::int64_t JChrono::reading(std::int64_t previous) const
{
    if (!highResolution_)
        return counter_.milliseconds();
    std::int64_t now = 0;
    // A failed query leaves the stored count as it was.
    return counter_.read(now) ? now : previous;
}

int JChrono::start()
{
    startCount_ = reading(startCount_);
    if (highResolution_)
        stopCount_ = 0;
    return 0;
}

std::int32_t JChrono::elapsed()
{
    stopCount_ = reading(stopCount_);
    double ticks = 0.0;
    if (highResolution_) {
        // Whole 64-bit difference: a nanosecond counter wraps its low word every 4.3 s.
        const std::int64_t d = stopCount_ - startCount_;
        ticks = d > 0 ? static_cast<double>(d) : 0.0;
    } else {
        // The millisecond timer is 32 bits wide; modulo 2^32 survives its wrap.
        ticks = static_cast<double>(static_cast<std::uint32_t>(stopCount_) - static_cast<std::uint32_t>(startCount_));
    }
    const double us = ticks * microsecondsPerTick_;
    if (us >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(us);
}
