// The two time sources of the measuring classes: a high-resolution counter and a millisecond
// system timer. Tests replace them with a counter of their own.
#pragma once

#include <cstdint>

class PerformanceCounter {
public:
    virtual ~PerformanceCounter() = default;
    // Counts per second of the high-resolution counter; false when there is none.
    virtual bool frequency(std::int64_t& countsPerSecond) const = 0;
    // Current count of the high-resolution counter; false when the query fails.
    virtual bool read(std::int64_t& count) const = 0;
    // Milliseconds of the system timer; wraps at 2^32.
    virtual std::uint32_t milliseconds() const = 0;
};

// The monotonic clock of the system, counting nanoseconds.
const PerformanceCounter& systemCounter();
