// Frame-rate meter, ticked once per processed frame; keeps a smoothed rate.
#pragma once

#include <cstdint>

class PerformanceCounter;

class JFrequencemetre {
public:
    explicit JFrequencemetre(const PerformanceCounter& counter);

    // Instantaneous rate in frames per second since the previous tick.
    float tick();
    float getRate() const { return rate_; }

private:
    const PerformanceCounter& counter_;
    std::uint8_t highResolution_ = 0;
    double microsecondsPerTick_ = 1000.0;
    std::int64_t lastCount_ = 0;
    float rate_ = 0.0f;
    float weight_ = 0.1f;
};
