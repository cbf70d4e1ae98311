// Writing and taking frames in the shared frame memory "UMBufMap" (layout in
// include/ov/shared_frame.h).
//
// Hand-over: the writer holds the object's lock exclusively while it writes the header and the
// pixels; a reader holds it shared while it reads the header and copies the pixels. A reader
// that finds the lock taken treats its poll as "nothing new" and looks again at its next poll,
// so it never waits and never takes a torn frame.
//
// Writers and readers each keep their view of the object mapped from call to call (one for the
// writers of the process, one for its readers, each used by one call at a time) while the name
// still denotes the same object; a frame is then copied straight into and out of the mapping.
#pragma once

#include "include/ov/shared_frame.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

class SharedMemoryOwner;

// Every viewer process has a frame memory of its own, which nothing else shares: the video
// transform that writes it is loaded into the viewer's own process by the network player. Its
// name is "/<base>-<uid>-<pid>-<16 random hex digits>", base "UMBufMap" or the environment
// variable OV_SHARED_FRAME_NAME (tests use it to keep apart from a running viewer).

// "/<base>-<uid>-": the start of the names of this user's frame memories.
std::string SharedFramePrefix();

// Makes this process's frame memory, zero-filled and of kSharedFrameMapSize bytes: first
// removes the frame memories that this user's viewers left when they died, then creates one
// under a fresh name that no other user can guess or take (RemoveDeadObjects, CreateUnique).
// The name is published in this process's environment for the video transform; when none
// could be made (false, errno kept) the published name is cleared, so that the transform
// never writes into another process's memory.
bool CreateSharedFrame(SharedMemoryOwner& owner);

// The name of this process's frame memory as published by CreateSharedFrame; empty when none.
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
// sound: dataOffset 64, dataLength above 0, width and height above 0. The pixels taken are
// dataLength bytes, or the kSharedFramePixelCapacity bytes the mapping holds of a frame the
// writer had to cut. `out.pixels` is reused from call to call.
SharedFrameTake TakeSharedFrame(const std::string& objectName, std::int32_t lastTaken, SharedFrameCopy& out);

// The pixels of a frame being taken, in the mapping: `bytes` of them (dataLength, at most
// kSharedFramePixelCapacity). Valid only for the time of the call, while the writer is held
// off; false when they could not be used (the take then counts as Unreadable).
using SharedFramePixels = std::function<bool(const ov::SharedFrameHeader& header, const std::uint8_t* pixels,
                                             std::int64_t bytes)>;

// TakeSharedFrame that hands the pixels to `use` instead of copying them into `out.pixels`
// (left as it is), so that they can go straight to where they are needed.
SharedFrameTake TakeSharedFrameWith(const std::string& objectName, std::int32_t lastTaken, SharedFrameCopy& out,
                                    const SharedFramePixels& use);

}  // namespace platform
