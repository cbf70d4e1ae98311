// The network player's hook for a custom video transform: for every decoded frame its video
// settings filter hands the frame to an ICustomVideoTransform object and takes back a result
// block (both blocks from the task allocator; the player frees the data, then the block).
#pragma once

#include "platform/com/com.h"

#include <cstdint>

namespace platform {

inline constexpr com::GUID IID_ICustomVideoTransform{
    0xD9192B2C, 0xE214, 0x4D8A, {0xA7, 0xF2, 0x1A, 0x32, 0x94, 0xEC, 0x5C, 0x68}};
inline constexpr com::GUID MEDIASUBTYPE_RGB24{
    0xE436EB7D, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};

// Built by the player on its stack for one call. Field order as the player lays it out; the
// data address takes 8 bytes on this platform, so the record is 56 bytes, not 48.
struct CustomFrameRecord {
    com::GUID subtype;        // always MEDIASUBTYPE_RGB24; not read by transforms
    std::int32_t width;       // pixels
    std::int32_t height;      // rows; positive for bottom-up rows
    std::int64_t startTime;   // 100-ns units
    std::int64_t stopTime;    // 100-ns units
    std::int32_t dataLength;  // bytes at data
    std::uint8_t* data;       // a frame: BGR, bottom-up, rows at ov::frameRowStep(width)
};

struct CustomFrameResult {
    std::uint32_t size;  // bytes at data
    std::uint8_t* data;  // the player copies min(size, its frame's length) over its frame
};

class ICustomVideoTransform : public com::IUnknown {
public:
    // command: the player's transformer command ("None" by default). The result block is
    // stored through result; the player frees it whatever the returned code.
    virtual com::HRESULT TransformFrame(const char16_t* command, CustomFrameRecord* frame,
                                        CustomFrameResult** result) = 0;

protected:
    ~ICustomVideoTransform() = default;
};

}  // namespace platform
