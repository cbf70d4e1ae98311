/*
 * Supplies the process-wide counter, whose high-resolution count and millisecond timer both read
 * std::chrono::steady_clock, so neither steps back when the wall clock is changed.
 */
#include "platform/clock/PerformanceCounter.h"

#include <chrono>

namespace {

class SteadyCounter final : public PerformanceCounter {
public:
    bool frequency(std::int64_t& countsPerSecond) const override
    {
        // Matches read, which counts nanoseconds.
        countsPerSecond = 1'000'000'000;
        return true;
    }
    bool read(std::int64_t& count) const override
    {
        count = std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::steady_clock::now().time_since_epoch())
                    .count();
        return true;
    }
    std::uint32_t milliseconds() const override
    {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
        // The cast keeps the low 32 bits, so the value wraps about every 49.7 days.
        return static_cast<std::uint32_t>(ms);
    }
};

} // namespace

const PerformanceCounter& systemCounter()
{
    // Built once, on first use.
    static const SteadyCounter counter;
    return counter;
}
