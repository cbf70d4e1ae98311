// Argument checks of the scene exports, made before any work: null pointers, then sizes, then
// row steps too small for 3 x width bytes.
#pragma once

#include <cstdint>

#include "enhance/primitives/status.h"

namespace ov {

inline int CheckSceneArguments(const unsigned char* src, int srcStep, const unsigned char* dst, int dstStep,
                               int width, int height) {
    if (src == nullptr || dst == nullptr) return kErrNull;
    if (width <= 0 || height <= 0) return kErrSize;
    const std::int64_t rowBytes = std::int64_t{width} * 3;
    if (srcStep < rowBytes || dstStep < rowBytes) return kErrStep;
    return kOk;
}

}  // namespace ov
