// A counter the test sets by hand.
#pragma once

#include "platform/clock/PerformanceCounter.h"

class FakeCounter final : public PerformanceCounter {
public:
    bool highResolution = true;
    std::int64_t countsPerSecond = 1'000'000'000;
    mutable std::int64_t count = 0;
    bool readFails = false;
    std::uint32_t ms = 0;
    mutable int reads = 0;
    // Added to the count after every read of the high-resolution counter.
    mutable std::int64_t advance = 0;

    bool frequency(std::int64_t& value) const override
    {
        value = countsPerSecond;
        return highResolution;
    }
    bool read(std::int64_t& value) const override
    {
        ++reads;
        if (readFails)
            return false;
        value = count;
        count += advance;
        return true;
    }
    std::uint32_t milliseconds() const override
    {
        ++reads;
        return ms;
    }
};
