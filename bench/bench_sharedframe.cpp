// One network frame's way through the shared frame memory at 1920 x 1080 and 3840 x 2160: the
// transform's WriteSharedFrame (find the object, lock, header and pixels) and the viewer's poll
// (find the object, lock, check the header, copy the rows into the source bitmap), against two
// plain copies of the same bytes.
#include "include/ov/frame.h"
#include "platform/sharedmem/shared_frame_io.h"
#include "platform/sharedmem/shared_memory.h"
#include "platform/bitmap/Bitmap24.h"
#include "bench/ratio.h"
#include "videotransform/Transform.h"
#include "viewer/network/source_frame.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The size includes each row's padding up to frameRowStep, and the bytes come from a generator
// seeded at 11, so every call for a given size yields the same frame.
std::vector<std::uint8_t> frameBytes(int width, int height) {
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(ov::frameRowStep(width) * height));
    unsigned seed = 11;
    for (auto& b : frame) b = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
    return frame;
}

void RegisterHandOver(const char* caseName, int width, int height) {
    ovbench::RegisterPair(
        caseName,
        [width, height](benchmark::State& state) {
            // The process id makes the name differ between bench processes running at the same
            // time.
            const std::string name = "OvBench-" + std::to_string(getpid());
            setenv("OV_SHARED_FRAME_NAME", name.c_str(), 1);
            platform::SharedMemoryOwner owner;
            // On failure the run is marked as an error and the body returns before entering the
            // state loop.
            if (!platform::CreateSharedFrame(owner)) {
                state.SkipWithError("cannot create the shared frame memory");
                return;
            }
            const auto frame = frameBytes(width, height);
            // Zero-initialized, so frameCounter starts at 0 and the first written frame carries 1.
            ov::SharedFrameHeader header{};
            header.dataOffset = ov::kSharedFrameDataOffset;
            header.dataLength = static_cast<std::int32_t>(frame.size());
            header.width = width;
            header.height = height;
            platform::SharedFrameCopy copy;
            TBitmap24 source;
            const std::string object = platform::SharedFrameObjectName();
            const auto intoSource = [&source](const ov::SharedFrameHeader& h, const std::uint8_t* pixels,
                                              std::int64_t bytes) {
                return CopyFrameToSourceBitmap(source, h.width, h.height, pixels, bytes);
            };
            // last starts below the first counter written.
            std::int32_t last = 0;
            for (auto _ : state) {
                // The counter rises before each write, so each poll faces a frame newer than the
                // last one taken.
                ++header.frameCounter;
                videotransform::WriteSharedFrame(frame.data(), header);
                // Only a Taken result moves last on, to the counter of the copied header.
                if (platform::TakeSharedFrameWith(object, last, copy, intoSource) == platform::SharedFrameTake::Taken)
                    last = copy.header.frameCounter;
                benchmark::DoNotOptimize(source.bits());
            }
            // After the loop last must equal the final counter, else the final poll took nothing
            // and the run reports an error.
            if (last != header.frameCounter) state.SkipWithError("a frame was not taken");
            // Closing the owner and clearing the variable lets the next size start with a fresh
            // object.
            owner.Close();
            unsetenv("OV_SHARED_FRAME_NAME");
        },
        [width, height](benchmark::State& state) {
            const auto frame = frameBytes(width, height);
            // The pixels sit 64 bytes in, as they would behind a header; the fill values 1 and 2
            // just make the buffers differ from the frame.
            std::vector<std::uint8_t> mapping(frame.size() + 64, 1);
            std::vector<std::uint8_t> block(frame.size(), 2);
            for (auto _ : state) {
                std::memcpy(mapping.data() + 64, frame.data(), frame.size());
                // ClobberMemory between the copies keeps the compiler from merging them into one
                // copy from frame to block.
                benchmark::ClobberMemory();
                std::memcpy(block.data(), mapping.data() + 64, frame.size());
                benchmark::DoNotOptimize(block.data());
            }
        });
}

// Registration runs during static initialization, before main.
const int kRegistered = [] {
    RegisterHandOver("shared_frame_1080p", 1920, 1080);
    RegisterHandOver("shared_frame_4K", 3840, 2160);
    return 0;
}();

}  // namespace
