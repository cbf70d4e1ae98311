#include "platform/sharedmem/shared_frame_io.h"

#include "platform/sharedmem/shared_memory.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace platform {

namespace {

// The environment variable through which the network client tells the video transform in its
// process which frame memory is theirs.
constexpr const char* kPublishedName = "OV_SHARED_FRAME_OBJECT";

// Offsets 0 to 35: every header field up to the reserved bytes.
constexpr std::size_t kWrittenHeaderBytes = offsetof(ov::SharedFrameHeader, reserved);

// A view kept mapped between calls, and the lock that gives it to one call at a time. Writers
// and readers have one each: the hand-over lock only keeps apart views with open files of
// their own. Never destroyed, so a call on another thread during exit finds it intact.
struct KeptView {
    std::mutex mutex;
    SharedMemoryView view;
};

KeptView& writerView() {
    static KeptView* const kept = new KeptView;
    return *kept;
}

KeptView& readerView() {
    static KeptView* const kept = new KeptView;
    return *kept;
}

}  // namespace

std::string SharedFramePrefix() {
    const char* base = std::getenv("OV_SHARED_FRAME_NAME");
    return SharedMemoryObjectName(base != nullptr && base[0] != '\0' ? base : ov::kSharedFrameName) + "-";
}

bool CreateSharedFrame(SharedMemoryOwner& owner) {
    const std::string prefix = SharedFramePrefix();
    RemoveDeadObjects(prefix);
    const bool made = owner.CreateUnique(prefix, ov::kSharedFrameMapSize);
    const int saved = errno;
    // Set before the player runs: the transform reads it on the player's threads.
    setenv(kPublishedName, made ? owner.name().c_str() : "", 1);
    errno = saved;
    return made;
}

std::string SharedFrameObjectName() {
    const char* name = std::getenv(kPublishedName);
    return name != nullptr ? name : "";
}

int WriteSharedFrameTo(const std::string& objectName, const ov::SharedFrameHeader& header,
                       const std::uint8_t* pixels) {
    std::int64_t bytes = header.dataLength;
    if (bytes < 0 || pixels == nullptr) bytes = 0;
    if (bytes > ov::kSharedFramePixelCapacity) bytes = ov::kSharedFramePixelCapacity;
    if (objectName.empty()) return 1;

    KeptView& kept = writerView();
    const std::lock_guard<std::mutex> lock(kept.mutex);
    SharedMemoryView& view = kept.view;
    switch (view.Reopen(objectName, ov::kSharedFrameMapSize, ov::kSharedFrameMapSize)) {
    case SharedMemoryView::OpenResult::NotFound: return 1;
    case SharedMemoryView::OpenResult::MapFailed: return 2;
    case SharedMemoryView::OpenResult::Opened: break;
    }
    view.LockExclusive();
    std::memcpy(view.data(), &header, kWrittenHeaderBytes);
    if (bytes > 0) std::memcpy(view.data() + ov::kSharedFrameDataOffset, pixels, static_cast<std::size_t>(bytes));
    view.Unlock();
    return 0;
}

SharedFrameTake TakeSharedFrameWith(const std::string& objectName, std::int32_t lastTaken, SharedFrameCopy& out,
                                    const SharedFramePixels& use) {
    out.headerRead = false;
    KeptView& kept = readerView();
    const std::lock_guard<std::mutex> lock(kept.mutex);
    SharedMemoryView& view = kept.view;
    switch (view.Reopen(objectName, ov::kSharedFrameMapSize, ov::kSharedFrameMapSize)) {
    case SharedMemoryView::OpenResult::NotFound: return SharedFrameTake::NoMapping;
    case SharedMemoryView::OpenResult::MapFailed: return SharedFrameTake::Unreadable;
    case SharedMemoryView::OpenResult::Opened: break;
    }
    if (!view.TryLockShared()) return SharedFrameTake::NothingNew;  // a write is in progress
    struct Unlock {
        SharedMemoryView& view;
        ~Unlock() { view.Unlock(); }
    } unlock{view};

    ov::SharedFrameHeader& h = out.header;
    std::memcpy(&h, view.data(), sizeof h);
    out.headerRead = true;
    if (h.frameCounter == lastTaken) return SharedFrameTake::NothingNew;
    if (h.dataLength == 0) return SharedFrameTake::Unreadable;
    if (h.dataOffset != ov::kSharedFrameDataOffset || h.dataLength < 0 || h.width <= 0 || h.height <= 0)
        return SharedFrameTake::NothingNew;
    // A frame larger than the mapping was cut by the writer: what the mapping holds of it is
    // handed on, never a byte beyond.
    const std::int64_t bytes = std::min<std::int64_t>(h.dataLength, ov::kSharedFramePixelCapacity);
    if (!use(h, view.data() + ov::kSharedFrameDataOffset, bytes)) return SharedFrameTake::Unreadable;
    return SharedFrameTake::Taken;
}

SharedFrameTake TakeSharedFrame(const std::string& objectName, std::int32_t lastTaken, SharedFrameCopy& out) {
    return TakeSharedFrameWith(objectName, lastTaken, out,
                               [&out](const ov::SharedFrameHeader&, const std::uint8_t* pixels, std::int64_t bytes) {
                                   try {
                                       out.pixels.resize(static_cast<std::size_t>(bytes));
                                   } catch (const std::bad_alloc&) {
                                       return false;
                                   }
                                   std::memcpy(out.pixels.data(), pixels, static_cast<std::size_t>(bytes));
                                   return true;
                               });
}

}  // namespace platform
