// The camera buffer handed from a capture thread to the pipeline, frame after frame. Built and
// run under ThreadSanitizer too (label "tsan").
#include "include/ov/frame.h"
#include "tests/viewer/mainwindow/pipeline_window.h"

#include "viewer/pipeline/frame_copy.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Both the buffer reservation and every uniformity check use these sizes, so the producer's frames
// and the pipeline's output must agree on them.
constexpr int width = 64;
constexpr int height = 48;

// Every pixel byte of a frame holds the frame's number; a frame mixed from two writes shows
// two values.
bool uniform(const std::uint8_t* frame, std::int64_t step, std::uint8_t& value)
{
    // The first byte sets the expected value; only the first 3 * width bytes of each row are
    // compared, so any bytes between that and step are never checked.
    value = frame[0];
    for (int y = 0; y < height; ++y)
        for (int i = 0; i < 3 * width; ++i)
            if (frame[y * step + i] != value)
                return false;
    return true;
}

class Producer {
public:
    // The thread starts in the initializer list; thread_ is declared after stop_, written_ and
    // dropped_, so those are already initialized when run begins.
    explicit Producer(CameraBuffer& buffer)
        : thread_([this, &buffer] { run(buffer); })
    {
    }
    // Stopping and joining here means the counters are final and no write is in flight once the
    // producer's scope ends.
    ~Producer()
    {
        stop_ = true;
        thread_.join();
    }
    int written() const { return written_; }
    int dropped() const { return dropped_; }

private:
    void run(CameraBuffer& buffer)
    {
        std::vector<std::uint8_t> frame(static_cast<std::size_t>(ov::frameRowStep(width) * height));
        // n wraps from 255 back to 0, so a frame of zeros can also be written; the test does not
        // count those frames.
        for (std::uint8_t n = 1; !stop_; ++n) {
            std::fill(frame.begin(), frame.end(), n);
            // A refused write is only counted in dropped_, and the next number is tried.
            if (buffer.tryWrite(frame.data(), static_cast<std::int64_t>(frame.size()), width, height))
                ++written_;
            else
                ++dropped_;
            std::this_thread::yield();
        }
    }

    // Atomic because the capture thread writes these while the test thread sets stop_ and reads
    // the counts.
    std::atomic<bool> stop_{false};
    std::atomic<int> written_{0};
    std::atomic<int> dropped_{0};
    std::thread thread_;
};

class CameraHandover : public ::testing::Test, public PipelineFixture {
};

} // namespace

TEST_F(CameraHandover, PipelineProcessesWholeFramesWhileTheCaptureWrites)
{
    PipelineWindow& w = *window;
    // The buffer is reserved before fTailleCaptureChangee so the size change sees 64 x 48.
    ASSERT_TRUE(w.frame.cameraBuffer.reserve(width, height));
    w.fTailleCaptureChangee();
    w.source.modeSource = 2;
    {
        Producer producer(w.frame.cameraBuffer);
        int frames = 0;
        for (int i = 0; i < 400; ++i) {
            w.fMessageImage();
            std::uint8_t value = 0;
            // A frame mixed from two writes would hold two numbers and fail here; 0 means no
            // written frame was seen yet.
            ASSERT_TRUE(uniform(w.frame.outputBuffer.get(), ov::frameRowStep(width), value)) << "frame " << i;
            if (value != 0)
                ++frames;

            // A raw snapshot copies the buffer under the same hold.
            TBitmap24 snapshot;
            {
                // The hold keeps the producer from writing while the raw copy is taken, so the
                // snapshot must be uniform too.
                const auto hold = w.frame.cameraBuffer.acquire();
                ASSERT_TRUE(copierBufferCamera(snapshot, w.frame.cameraBuffer.data(), w.frame.cameraBuffer.width(),
                                               w.frame.cameraBuffer.height()));
            }
            ASSERT_TRUE(uniform(snapshot.bits(), snapshot.rowStep(), value)) << "snapshot " << i;
        }
        EXPECT_GT(frames, 0);
    }
    // Checked after the producer's scope, when its thread has been joined.
    EXPECT_EQ(w.frame.frameWidth, width);
    EXPECT_EQ(w.source.statusProg, 0);
}

TEST_F(CameraHandover, TemporalFilterRunsOnTheHeldBuffer)
{
    PipelineWindow& w = *window;
    ASSERT_TRUE(w.frame.cameraBuffer.reserve(width, height));
    w.fTailleCaptureChangee();
    w.source.modeSource = 2;
    w.adjustments.filtreTemporel = 1;
    Producer producer(w.frame.cameraBuffer);
    for (int i = 0; i < 200; ++i)
        w.fMessageImage();
    EXPECT_EQ(w.adjustments.filtreTemporel, 2);
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
