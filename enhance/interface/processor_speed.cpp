// Processor clock measured from the time-stamp counter over half a second of the monotonic clock.
#include <ctime>
#include <cstdint>

#include "enhance/ovdll.h"

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#define OV_HAVE_TSC 1
#endif

namespace {

// The monotonic clock in nanoseconds stands for the high-resolution counter; its frequency is
// 1e9 counts a second. Returns false when the clock is missing.
bool ReadCounter(std::int64_t* counts) {
    timespec ts{};
    if (clock_gettime(CLOCK_MONOTONIC_RAW, &ts) != 0 && clock_gettime(CLOCK_MONOTONIC, &ts) != 0) return false;
    *counts = std::int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec;
    return true;
}

}  // namespace

extern "C" double GetProcessorSpeed(void) {
#ifdef OV_HAVE_TSC
    constexpr std::int64_t kFrequency = 1000000000;
    std::int64_t now = 0;
    if (!ReadCounter(&now)) return 0.0;
    // Half a second of settling, then the counted half second.
    std::int64_t target = now + kFrequency / 2;
    while (ReadCounter(&now) && now < target) {
    }
    target += kFrequency / 2;
    const unsigned long long start = __rdtsc();
    while (ReadCounter(&now) && now < target) {
    }
    const unsigned long long end = __rdtsc();
    // Ticks of half a second over 500000: the clock rate in MHz.
    return static_cast<double>(end - start) / 500000.0;
#else
    return 0.0;
#endif
}
