#pragma once

#include <QFrame>
#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Message.h"

namespace platform {
class HiddenWindow;
}

// Still pictures of one camera of one DVR, fetched again and again over HTTP
// as JPEG: the preview of the camera selected in a device tree, the picture
// of the single-camera window, the background of motion-area editors. It
// needs no live stream. It paints each picture once over its whole window
// and keeps nothing (a repaint shows the plain background until the next
// picture), or, with SelfPaint false, hands each picture to OnReceiveImage
// and never paints. It ignores the mouse.
//
// A fetch never blocks the window: the refresh timer's tick starts it on a
// worker thread of its own, and its result comes back to the window's
// thread, where ShowImage, the next tick's timer and OnShow follow it. Stop,
// Pause, a new tick and the destructor abort a running fetch; a result that
// arrives after that is dropped.
//
// GUI thread only; the refresh timer and the fetch's watchdog run on the
// given clock.
class TFRAME_DvrSnapshot : public QFrame {
    Q_OBJECT

public:
    explicit TFRAME_DvrSnapshot(QWidget* owner = nullptr, platform::Clock& clock = platform::SystemClock());
    ~TFRAME_DvrSnapshot() override;

    // Published events. OnLoad: from SetServer with the last result.
    // OnError: 1 the picture could not be handed over, 2 the body was too
    // large for a picture. OnShow: at the end of every tick, active or not.
    // OnReceiveImage (SelfPaint false): the 320 x 240 picture, valid during
    // the call.
    std::function<void(QObject* Sender, int ret)> OnLoad;
    std::function<void(QObject* Sender, int ret)> OnError;
    std::function<void(QObject* Sender)> OnShow;
    std::function<void(QObject* Sender, const QImage& getByte)> OnReceiveImage;

    // Paint each picture (true), or hand it to OnReceiveImage.
    bool SelfPaint = true;
    // Ask for the camera's snapshot control instead of the channel snapshot
    // (devices of API version 640 and later).
    bool CameraMode = false;

    static constexpr int kDefaultInterval = 1000;
    static constexpr int kMinInterval = 10;
    static constexpr int kMaxInterval = 300000;
    static constexpr int kFetchTimeoutMs = 1000;

    // Stores the DVR, forgets the picture under way, builds the request path,
    // marks the frame active and raises OnLoad with the last result. It does
    // not fetch: callers answer OnLoad with Start.
    void SetServer(const std::string& host, int port, const std::string& user, const std::string& password);
    // The camera (0-based) written into the request; outside 0..64 nothing
    // changes and the answer is false.
    bool SetChannel(int n);
    // 0: fetch once, keeping the interval; other values set the interval,
    // kept within 10..300000 ms.
    void SetInterval(int ms);
    // Arms the refresh timer: the first fetch comes one interval later.
    bool Start();
    // Aborts a running fetch, disarms the timer and makes the frame inactive.
    void Stop();
    // Like Stop, but the frame stays active, so Start resumes.
    void Pause();
    void BuildUrl();
    // Shows (or hands over) the picture of a fetch that ended with `result`
    // and `status`.
    void ShowImage(int result, int status);
    // The refresh timer's tick.
    void TimerTick();

    int Channel() const { return channel_; }
    int Interval() const { return interval_; }
    bool SingleShot() const { return singleShot_; }
    bool Active() const { return active_; }
    bool TimerArmed() const { return timerArmed_; }
    bool Fetching() const { return fetching_ != 0; }
    int LastResult() const { return lastResult_; }
    int LastStatus() const { return lastStatus_; }
    const std::string& RequestPath() const { return path_; }
    // Pictures drawn onto the window so far.
    int PicturesPainted() const { return painted_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Fetch;
    struct Fetched;

    LRESULT OnMessage(platform::Message& message);
    void StartFetch();
    void AbortFetch();
    void FetchDone(Fetched& fetched);
    void Reap(bool all);

    platform::Clock& clock_;
    std::unique_ptr<platform::HiddenWindow> window_;
    std::string host_;
    int port_ = 0;
    std::string user_;
    std::string password_;
    std::string path_;
    int channel_ = 0;
    int interval_ = kDefaultInterval;
    bool singleShot_ = false;
    bool active_ = false;
    bool timerArmed_ = false;
    int lastResult_ = 0;
    int lastStatus_ = 0;
    // The picture buffer: the decoded picture of the fetch being shown.
    QImage picture_;
    // The picture a paint under way draws; empty at every other time.
    QImage painting_;
    int painted_ = 0;
    // The running fetch's number (0: none); results of others are dropped.
    std::uint64_t fetching_ = 0;
    std::uint64_t nextFetch_ = 0;
    std::vector<std::unique_ptr<Fetch>> fetches_;
};
