// A frame handler that keeps the last frame and counts them; tests wait on it with a time-out.
#pragma once

#include "platform/capture/capture_graph.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace ovtest {

class FrameCollector : public platform::capture::FrameHandler {
public:
    void onFrame(const std::uint8_t* data, std::size_t bytes) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        last_.assign(data, data + bytes);
        ++count_;
        changed_.notify_all();
    }

    // Waits until `frames` more frames than now arrived; false after the time-out.
    bool waitForMore(int frames, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::unique_lock<std::mutex> lock(mutex_);
        const int target = count_ + frames;
        return changed_.wait_for(lock, timeout, [&] { return count_ >= target; });
    }

    std::vector<std::uint8_t> last() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return last_;
    }

    int count() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return count_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::uint8_t> last_;
    int count_ = 0;
};

// Reads the numbering of the test devices from a bottom-up frame of width x height.
struct TestPixels {
    const std::uint8_t* frame;
    std::int64_t step;
    int height;
    // Row `y` counted from the top of the picture.
    const std::uint8_t* row(int y) const { return frame + step * (height - 1 - y); }
    int rowNumber(int y) const { return row(y)[0] | (row(y)[1] << 8); }
    std::uint32_t frameNumber(int y) const
    {
        return static_cast<std::uint32_t>(row(y)[3] | (row(y)[4] << 8) | (row(y)[5] << 16));
    }
    int input(int y) const { return row(y)[6]; }
};

}  // namespace ovtest
