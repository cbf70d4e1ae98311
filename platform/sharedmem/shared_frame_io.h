// Writing and taking frames in the shared frame memory "UMBufMap" (layout in
// include/ov/shared_frame.h).
//
// Hand-over: the writer holds the object's lock exclusively while it writes the header and the
// pixels; a reader holds it shared while it reads the header and copies the pixels. A reader
// that finds the lock taken treats its poll as "nothing new" and looks again at its next poll,
// so it never waits and never takes a torn frame.
#pragma once

#include "include/ov/shared_frame.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The POSIX object of "UMBufMap"; the environment variable OV_SHARED_FRAME_NAME replaces the
// mapping name (tests use it to keep apart from a running viewer).
std::string SharedFrameObjectName();

// Writes the header fields at offsets 0 to 35 (the reserved bytes are left alone), then the
// pixels: dataLength bytes, at most kSharedFramePixelCapacity (a larger frame is cut, its
// dataLength stays). 0 written, 1 no such object, 2 the object cannot be mapped.
int WriteSharedFrameTo(const std::string& objectName, const ov::SharedFrameHeader& header,
                       const std::uint8_t* pixels);

enum class SharedFrameTake : int {
    Taken = 0,       // a new frame is in `pixels`
    NoMapping = 1,   // no such object
    Unreadable = 2,  // cannot be mapped, the header's dataLength is 0, or no room for the copy
    NothingNew = 3   // same number as last taken, the writer is busy, or the header is not sound
};

struct SharedFrameCopy {
    ov::SharedFrameHeader header{};  // the header as read (when one was read)
    bool headerRead = false;
    std::vector<std::uint8_t> pixels;  // dataLength bytes when Taken
};

// Takes the frame in the object when its frameCounter differs from lastTaken and its header is
// sound: dataOffset 64, 0 < dataLength <= kSharedFramePixelCapacity, width and height above 0.
// `out.pixels` is reused from call to call.
SharedFrameTake TakeSharedFrame(const std::string& objectName, std::int32_t lastTaken, SharedFrameCopy& out);

}  // namespace platform
