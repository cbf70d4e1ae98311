#include "platform/sharedmem/shared_frame_io.h"

#include "platform/sharedmem/shared_memory.h"

#include <cstdlib>
#include <new>

namespace platform {

namespace {

// Offsets 0 to 35: every header field up to the reserved bytes.
constexpr std::size_t kWrittenHeaderBytes = offsetof(ov::SharedFrameHeader, reserved);

}  // namespace

std::string SharedFrameObjectName() {
    const char* name = std::getenv("OV_SHARED_FRAME_NAME");
    return SharedMemoryObjectName(name != nullptr && name[0] != '\0' ? name : ov::kSharedFrameName);
}

int WriteSharedFrameTo(const std::string& objectName, const ov::SharedFrameHeader& header,
                       const std::uint8_t* pixels) {
    std::int64_t bytes = header.dataLength;
    if (bytes < 0 || pixels == nullptr) bytes = 0;
    if (bytes > ov::kSharedFramePixelCapacity) bytes = ov::kSharedFramePixelCapacity;

    SharedMemoryView view;
    switch (view.Open(objectName, 0, ov::kSharedFrameMapSize)) {
    case SharedMemoryView::OpenResult::NotFound: return 1;
    case SharedMemoryView::OpenResult::MapFailed: return 2;
    case SharedMemoryView::OpenResult::Opened: break;
    }
    view.LockExclusive();
    const bool written = view.Write(0, &header, kWrittenHeaderBytes) &&
                         view.Write(ov::kSharedFrameDataOffset, pixels, bytes);
    view.Unlock();
    return written ? 0 : 2;
}

SharedFrameTake TakeSharedFrame(const std::string& objectName, std::int32_t lastTaken, SharedFrameCopy& out) {
    out.headerRead = false;
    SharedMemoryView view;
    switch (view.Open(objectName, 0, ov::kSharedFrameMapSize)) {
    case SharedMemoryView::OpenResult::NotFound: return SharedFrameTake::NoMapping;
    case SharedMemoryView::OpenResult::MapFailed: return SharedFrameTake::Unreadable;
    case SharedMemoryView::OpenResult::Opened: break;
    }
    if (!view.TryLockShared()) return SharedFrameTake::NothingNew;  // a write is in progress

    ov::SharedFrameHeader& h = out.header;
    if (!view.Read(0, &h, sizeof h)) return SharedFrameTake::Unreadable;
    out.headerRead = true;
    if (h.frameCounter == lastTaken) return SharedFrameTake::NothingNew;
    if (h.dataLength == 0) return SharedFrameTake::Unreadable;
    // Every size in 64 bits; a header that does not fit the mapping is never followed.
    const std::int64_t length = h.dataLength;
    if (h.dataOffset != ov::kSharedFrameDataOffset || length < 0 || length > ov::kSharedFramePixelCapacity ||
        h.width <= 0 || h.height <= 0)
        return SharedFrameTake::NothingNew;
    try {
        out.pixels.resize(static_cast<std::size_t>(length));
    } catch (const std::bad_alloc&) {
        return SharedFrameTake::Unreadable;
    }
    if (!view.Read(ov::kSharedFrameDataOffset, out.pixels.data(), length)) return SharedFrameTake::Unreadable;
    return SharedFrameTake::Taken;  // the view's close releases the lock
}

}  // namespace platform
