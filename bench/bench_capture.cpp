// The capture callback's hand-over of a 1920 x 1080 frame into the camera buffer (try-lock,
// copy, post) against one memcpy of the same frame.
#include <cstdint>
#include <cstring>
#include <vector>

#include "include/ov/frame.h"
#include "bench/ratio.h"
#include "viewer/capture/CSampleGrabberCB.h"

namespace {

// The frame's dimensions; the byte count below is derived from them.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// The frame is taken at the frame row step times the height, so the callback and the memcpy
// reference move the same number of bytes.
constexpr std::size_t kBytes = static_cast<std::size_t>(ov::frameRowStep(kWidth) * kHeight);

// The message queue's place: counts the posts.
class CountingPoster : public CaptureMessagePoster {
public:
    // Both arguments are ignored, so the cost of a post inside the timed loop is one increment.
    void post(QObject*, int) override { ++posted; }
    long posted = 0;
};

std::vector<std::uint8_t> sample()
{
    std::vector<std::uint8_t> frame(kBytes);
    // A fixed seed and a linear congruential step give the same frame on every run; each byte
    // takes bits 16 and up of the state.
    unsigned seed = 11;
    for (auto& b : frame)
        b = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
    return frame;
}

void callback(benchmark::State& state)
{
    const std::vector<std::uint8_t> frame = sample();
    CameraBuffer buffer(static_cast<std::int64_t>(kBytes));
    buffer.reserve(kWidth, kHeight);
    std::atomic<QObject*> owner{nullptr};
    CountingPoster poster;
    // The owner pointer is null here, and the counting poster stands where the message queue would
    // be.
    CSampleGrabberCB grabber(buffer, owner, poster);
    // The frame size is set once, before the first onFrame call, to the same 1920 x 1080 that the
    // buffer was reserved for.
    grabber.setFrameSize(kWidth, kHeight);
    for (auto _ : state) {
        grabber.onFrame(frame.data(), frame.size());
        benchmark::DoNotOptimize(buffer.data());
    }
    // Reading the post count after the loop keeps the increments from being optimised away.
    benchmark::DoNotOptimize(poster.posted);
}

void copyReference(benchmark::State& state)
{
    const std::vector<std::uint8_t> frame = sample();
    std::vector<std::uint8_t> destination(kBytes);
    for (auto _ : state) {
        std::memcpy(destination.data(), frame.data(), kBytes);
        benchmark::DoNotOptimize(destination.data());
    }
}

// The lambda runs during static initialisation, so the pair is registered before the benchmark
// runner starts; the bool only gives it a place to run.
const bool registered = [] {
    ovbench::RegisterPair("capture/BufferCB_1920x1080", callback, copyReference);
    return true;
}();

}  // namespace
