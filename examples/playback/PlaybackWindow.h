#pragma once

#include <QImage>
#include <QWidget>

#include <array>
#include <functional>
#include <string>

#include "platform/ComBase.h"
#include "tovik/typelib/TovikTypeLib.h"

// A bare container of the playback stream: a 2 x 2 split of the cameras it
// plays, the play time, and keys for the speed (1..9) and pause (space).
class PlaybackWindow : public QWidget {
public:
    explicit PlaybackWindow(IRemotePlaybackStream* stream);
    ~PlaybackWindow() override;

    // Called by the stream's events.
    void OnFrameReady();
    void OnPlayTime(double milliseconds);
    void OnState(RMPB_STATE state);

    int Pictures() const { return pictures_; }
    // The window as it is drawn now.
    QImage Grab();

    std::function<void(RMPB_STATE)> onState;

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    platform::ComPtr<IRemotePlaybackStream> stream_;
    std::array<QImage, 4> shown_;
    QString time_ = "-";
    QString state_ = "INIT";
    RMPB_STATE current_ = RMPB_STATE_INIT;
    int pictures_ = 0;
};
