/*
 * Packs rows of four-byte pixels into three-byte rows, choosing the packing routine once per
 * process.
 */
#include "platform/mediaplayer/bgrx_rows.h"

#include "include/ov/cpu_features.h"

namespace platform {

void PackBgrxRowPlain(const std::uint8_t* src, std::uint8_t* dst, int n) {
    for (int x = 0; x < n; ++x, src += 4, dst += 3) {
        // All three bytes are read before any is written, so a row packed in place never loses an
        // unread byte.
        const std::uint8_t blue = src[0];
        const std::uint8_t green = src[1];
        const std::uint8_t red = src[2];
        dst[0] = blue;
        dst[1] = green;
        dst[2] = red;
    }
}

namespace {

PackBgrxRowFn choose() {
#if OV_VECTOR_SSSE3
    if (ov::vectorPathUsable(ov::CpuFeature::Ssse3)) return PackBgrxRowSsse3;
#endif
    return PackBgrxRowPlain;
}

}  // namespace

PackBgrxRowFn ActivePackBgrxRow() {
    // Chosen on the first call only; every later call returns the same routine.
    static const PackBgrxRowFn active = choose();
    return active;
}

}  // namespace platform
