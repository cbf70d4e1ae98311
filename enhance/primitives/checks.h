// Argument checks shared by the primitives; each returns true when the argument is bad.
#pragma once

#include <cstdint>

namespace ov {

inline bool BadSize(int width, int height) { return width <= 0 || height <= 0; }

// A row step must be positive and hold `bytesPerSample` x `samples` bytes (64-bit: no overflow).
inline bool StepTooSmall(int step, int samples, int bytesPerSample) {
    return step <= 0 || static_cast<std::int64_t>(step) < static_cast<std::int64_t>(samples) * bytesPerSample;
}

}  // namespace ov
