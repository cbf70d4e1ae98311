#include "viewer/measure/JFrequencemetre.h"

#include "platform/clock/PerformanceCounter.h"

JFrequencemetre::JFrequencemetre(const PerformanceCounter& counter)
    : counter_(counter)
{
    std::int64_t frequency = 0;
    if (counter_.frequency(frequency) && frequency > 0) {
        highResolution_ = 1;
        microsecondsPerTick_ = 1'000'000.0 / static_cast<double>(frequency);
    }
}

float JFrequencemetre::tick()
{
    float d = 0.0f;
    if (highResolution_) {
        std::int64_t now = 0;
        // A failed query counts as no time passed: rate 0, last count kept.
        if (counter_.read(now)) {
            d = static_cast<float>(now - lastCount_);
            lastCount_ = now;
        }
    } else {
        const std::int64_t now = counter_.milliseconds();
        // The millisecond timer is 32 bits wide; modulo 2^32 survives its wrap.
        d = static_cast<float>(static_cast<std::uint32_t>(now - lastCount_));
        lastCount_ = now;
    }
    const float r = d == 0.0f ? 0.0f : static_cast<float>(1'000'000.0 / (microsecondsPerTick_ * d));
    rate_ = (1.0f - weight_) * rate_ + weight_ * r;
    return r;
}
