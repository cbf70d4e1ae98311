// The checks every plug-in makes on a processing call before touching a byte.
#pragma once

#include <cstdint>

namespace ovplugin {

// Each buffer is read or written with its own row step: the host passes the same step for both,
// and a different destination step must never send a write past the destination's rows.
inline bool ValidFrameCall(const unsigned char* src, std::int32_t srcStep, const unsigned char* dst,
                           std::int32_t dstStep, std::int32_t width, std::int32_t height) {
    if (src == nullptr || dst == nullptr || width <= 0 || height <= 0) return false;
    const std::int64_t row = std::int64_t{width} * 3;
    return srcStep >= row && dstStep >= row;
}

}  // namespace ovplugin
