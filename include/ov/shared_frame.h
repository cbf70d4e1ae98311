// The shared frame memory "UMBufMap": a 64-byte header, then the pixels of one frame in the
// frame layout. Written by the client video transform on the streaming thread, read by the
// viewer's network client on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ov {

inline constexpr const char* kSharedFrameName = "UMBufMap";
inline constexpr std::int32_t kSharedFrameDataOffset = 64;
// Large enough for one 3840 x 2160 frame behind the header (the historical 6,000,000 bytes cut
// every full-HD frame).
inline constexpr std::int64_t kSharedFrameMapSize = 64 + std::int64_t{3840} * 2160 * 3;
inline constexpr std::int64_t kSharedFramePixelCapacity = kSharedFrameMapSize - kSharedFrameDataOffset;

#pragma pack(push, 1)
struct SharedFrameHeader {
    std::int32_t dataOffset;    // always 64
    std::int32_t dataLength;    // the frame's byte count as given, also when the pixels were cut
    std::int32_t height;        // height comes before width
    std::int32_t width;
    std::int32_t frameCounter;  // number of the frame
    std::int64_t startTime;     // 100-ns units
    std::int64_t stopTime;
    std::uint8_t reserved[28];  // never written
};
#pragma pack(pop)

static_assert(sizeof(SharedFrameHeader) == 64);
static_assert(offsetof(SharedFrameHeader, frameCounter) == 16);
static_assert(offsetof(SharedFrameHeader, startTime) == 20);
static_assert(offsetof(SharedFrameHeader, stopTime) == 28);
static_assert(offsetof(SharedFrameHeader, reserved) == 36);

}  // namespace ov
