// A capture object on generated test devices, with its messages and traces recorded.
#pragma once

#include "platform/capture/test_provider.h"
#include "tests/support/test_application.h"
#include "viewer/capture/JDSVideoCap.h"

#include "include/ov/app_messages.h"

#include <gtest/gtest.h>

#include <QObject>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ovtest {

// Records every posted message; safe from the streaming thread.
class RecordingPoster : public CaptureMessagePoster {
public:
    // Called on the streaming thread. The notify wakes any waitForFrames in progress so it can
    // count again.
    void post(QObject* owner, int message) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        posted_.push_back({owner, message});
        changed_.notify_all();
    }
    int count(int message) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<int>(std::count_if(posted_.begin(), posted_.end(),
                                              [message](const Posted& p) { return p.message == message; }));
    }
    // Waits until `frames` more frame messages than now were posted.
    bool waitForFrames(int frames, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        // The target is taken through count() before this function locks, because count() locks
        // the same non-recursive mutex. A frame posted between the two steps still counts towards
        // the target.
        const int target = count(ov::kMsgFrame) + frames;
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate recounts under the lock each time it wakes. The result is false when the
        // timeout passes first.
        return changed_.wait_for(lock, timeout, [&] {
            return std::count_if(posted_.begin(), posted_.end(),
                                 [](const Posted& p) { return p.message == ov::kMsgFrame; })
                   >= target;
        });
    }
    // Also true when nothing was posted, because all_of holds on an empty range.
    bool allTo(QObject* owner) const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::all_of(posted_.begin(), posted_.end(), [owner](const Posted& p) { return p.owner == owner; });
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        posted_.clear();
    }

private:
    struct Posted {
        QObject* owner;
        int message;
    };
    // Mutable so the const readers count() and allTo() can lock it.
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Posted> posted_;
};

class CaptureFixture : public ::testing::Test {
protected:
    CaptureFixture() { TestApplication(); }

    // A capture object over `devices`, with [Demarrage] "driver" = `savedDriver`.
    JDSVideoCap& make(std::vector<platform::capture::TestDeviceConfig> devices, int savedDriver = 0)
    {
        auto provider = std::make_unique<platform::capture::TestDeviceProvider>(std::move(devices));
        provider_ = provider.get();
        // The provider's ownership passes to the capture object. provider_ stays a plain pointer
        // that is valid only while capture_ lives. A second make() builds the new object before
        // the old one is destroyed.
        capture_ = std::make_unique<JDSVideoCap>(cameraBuffer, settings, savedDriver, std::move(provider), &poster);
        // Traces are hooked only after construction, so traces the constructor writes never reach
        // `traces`.
        capture_->traceOutput = [this](const std::string& text) { traces.push_back(text); };
        capture_->setOwnerWindow(&owner);
        return *capture_;
    }

    bool traced(const std::string& text) const
    {
        return std::find(traces.begin(), traces.end(), text) != traces.end();
    }

    // Waits until the capture stops running by itself.
    bool waitUntilStopped(std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        // Polls every 20 ms until isRunning() turns false or the deadline passes.
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (capture_->isRunning())
            if (std::chrono::steady_clock::now() > end)
                return false;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return true;
    }

    CameraBuffer cameraBuffer{1'440'000};
    OvExpertBlock settings;
    RecordingPoster poster;
    QObject owner;
    std::vector<std::string> traces;
    platform::capture::TestDeviceProvider* provider_ = nullptr;
    // Declared last, so it is destroyed first, before the buffer, settings, poster and owner it
    // was given.
    std::unique_ptr<JDSVideoCap> capture_;
};

inline platform::capture::TestDeviceConfig testDevice(std::string path, std::string name = "camera",
                                                      std::vector<platform::capture::StreamCapability> caps = {})
{
    platform::capture::TestDeviceConfig config;
    config.path = std::move(path);
    config.name = std::move(name);
    // With no capabilities given, the device offers one 64 x 48 format at 30.
    config.capabilities = caps.empty() ? std::vector{platform::capture::testCapability(64, 48, {30})} : caps;
    return config;
}

}  // namespace ovtest
