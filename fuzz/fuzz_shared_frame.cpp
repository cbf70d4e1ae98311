// The shared frame memory: an arbitrary 64-byte header and pixel bytes in an object of this
// process. A take gives exactly what a plain check of the header says (a frame only for a sound
// header with another number), the header as it stands, and then dataLength bytes that are the
// object's own; a frame written by the writer is taken back as written.
//
// Input: the 64 header bytes, the number last taken (4 bytes), then the pixel bytes.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "include/ov/shared_frame.h"
#include "platform/sharedmem/shared_frame_io.h"
#include "platform/sharedmem/shared_memory.h"

namespace {

using platform::SharedFrameTake;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_shared_frame: %s\n", what);
    std::abort();
}

// The object of this process, zero-filled when made; each run puts back the zeros it wrote.
struct Frame {
    std::string name;
    platform::SharedMemoryOwner owner;
    platform::SharedMemoryView view;
};

Frame& Object() {
    // Never destroyed: the removal at exit runs after the static objects are gone.
    static Frame* const frame = [] {
        auto* f = new Frame;
        f->name = platform::SharedMemoryObjectName("ov-fuzz-shared-frame-" + std::to_string(::getpid()));
        if (!f->owner.Create(f->name, ov::kSharedFrameMapSize)) Fail("the object cannot be made");
        if (f->view.Open(f->name, ov::kSharedFrameMapSize, ov::kSharedFrameMapSize) !=
            platform::SharedMemoryView::OpenResult::Opened)
            Fail("the object cannot be mapped");
        std::atexit([] { Object().owner.Close(); });
        return f;
    }();
    return *frame;
}

// What a take must give for this header: the plain reading of its fields.
SharedFrameTake Expected(const ov::SharedFrameHeader& h, std::int32_t lastTaken) {
    if (h.frameCounter == lastTaken) return SharedFrameTake::NothingNew;
    if (h.dataLength == 0) return SharedFrameTake::Unreadable;
    if (h.dataOffset != 64 || h.dataLength < 0 || h.width < 1 || h.height < 1) return SharedFrameTake::NothingNew;
    return SharedFrameTake::Taken;
}

// The frame's pixels are the input's bytes, then the object's zeros.
void CheckPixels(const std::vector<std::uint8_t>& got, std::int64_t length, const std::string& given) {
    if (static_cast<std::int64_t>(got.size()) != length) Fail("a frame of another length than its header's");
    const std::size_t same = std::min(got.size(), given.size());
    if (std::memcmp(got.data(), given.data(), same) != 0) Fail("a frame with other pixels than the object's");
    // Compared with zeros as one block: a byte loop over a 4K frame's worth is slow here.
    static const std::uint8_t* const zeros = new std::uint8_t[ov::kSharedFramePixelCapacity]();
    if (std::memcmp(got.data() + same, zeros, got.size() - same) != 0) Fail("a frame with bytes from outside the object");
}

void Take(const Frame& frame, std::int32_t lastTaken, const std::string& pixels, const char* what) {
    ov::SharedFrameHeader h;
    std::memcpy(&h, frame.view.data(), sizeof h);
    // Reused from take to take, as the viewer does.
    static platform::SharedFrameCopy& copy = *new platform::SharedFrameCopy;
    const SharedFrameTake got = platform::TakeSharedFrame(frame.name, lastTaken, copy);
    if (got != Expected(h, lastTaken)) Fail(what);
    if (!copy.headerRead || std::memcmp(&copy.header, &h, sizeof h) != 0) Fail("the header taken is not the object's");
    // A frame longer than the object is taken as far as the object holds it.
    if (got == SharedFrameTake::Taken)
        CheckPixels(copy.pixels, std::min<std::int64_t>(h.dataLength, ov::kSharedFramePixelCapacity), pixels);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    ov::SharedFrameHeader header;
    for (std::size_t i = 0; i < sizeof header; ++i) reinterpret_cast<std::uint8_t*>(&header)[i] = in.Byte();
    const auto lastTaken = in.Raw<std::int32_t>();
    std::string pixels = in.Rest();
    if (static_cast<std::int64_t>(pixels.size()) > ov::kSharedFramePixelCapacity) pixels.resize(ov::kSharedFramePixelCapacity);

    Frame& frame = Object();
    std::uint8_t* object = frame.view.data();
    std::memcpy(object, &header, sizeof header);
    std::memcpy(object + ov::kSharedFrameDataOffset, pixels.data(), pixels.size());
    Take(frame, lastTaken, pixels, "a take of a header as written otherwise than its fields say");

    // The writer's frame of these pixels: the header's fields up to the reserved bytes, which
    // stay as they were, and the pixels given.
    ov::SharedFrameHeader written = header;
    written.dataLength = static_cast<std::int32_t>(pixels.size());
    if (platform::WriteSharedFrameTo(frame.name, written, reinterpret_cast<const std::uint8_t*>(pixels.data())) != 0)
        Fail("a frame could not be written");
    if (std::memcmp(object, &written, sizeof written) != 0) Fail("the writer wrote another header");
    Take(frame, written.frameCounter ^ 1, pixels, "a written frame taken otherwise than its fields say");

    std::memset(object + ov::kSharedFrameDataOffset, 0, pixels.size());
    return 0;
}
