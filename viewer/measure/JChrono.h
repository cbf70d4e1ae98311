// Stopwatch timing the processing and the painting of a frame, in microseconds.
#pragma once

#include <cstdint>

class PerformanceCounter;

class JChrono {
public:
    explicit JChrono(const PerformanceCounter& counter);

    int start();
    // Whole microseconds since the last start.
    std::int32_t elapsed();

private:
    std::int64_t reading(std::int64_t previous) const;

    const PerformanceCounter& counter_;
    std::uint8_t highResolution_ = 0;
    double microsecondsPerTick_ = 1000.0;
    std::int64_t startCount_ = 0;
    std::int64_t stopCount_ = 0;
};
