// How the capture object signals the main window: an application message posted to the owner
// window, from the main thread (WM_APP+105) or the streaming thread (WM_APP+100). Tests put
// an observer in place of the toolkit's queue.
#pragma once

class QObject;

class CaptureMessagePoster {
public:
    virtual ~CaptureMessagePoster() = default;
    // Safe from any thread; `owner` may be null (the application object then receives it).
    virtual void post(QObject* owner, int message) = 0;
};

// Posts through the toolkit's event queue (platform/qt/app_messages.h).
class QtCaptureMessagePoster : public CaptureMessagePoster {
public:
    void post(QObject* owner, int message) override;
};
