/*
 * Shows up to four cameras of a playback stream, driven by events passed in from outside. A frame
 * event makes the window fetch one picture and keep it in its camera's slot; painting later draws
 * whatever the slots, the state text and the time text hold. Keys go straight to the stream, and
 * the window learns the resulting state from the next state event.
 */
#include "PlaybackWindow.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QPainter>
#include <QTimeZone>

namespace {

const char* StateName(RMPB_STATE s) {
    switch (s) {
    case RMPB_STATE_INIT: return "INIT";
    case RMPB_STATE_CONNECTING: return "CONNECTING";
    case RMPB_STATE_RUNNING: return "RUNNING";
    case RMPB_STATE_PAUSE: return "PAUSE";
    case RMPB_STATE_FAILED: return "FAILED";
    case RMPB_STATE_BUFFERING: return "BUFFERING";
    case RMPB_STATE_AV_RUNNING: return "AV_RUNNING";
    }
    return "?";
}

}  // namespace

PlaybackWindow::PlaybackWindow(IRemotePlaybackStream* stream) : stream_(stream) {
    setWindowTitle("Playback");
    resize(720, 520);
    setFocusPolicy(Qt::StrongFocus);
}

PlaybackWindow::~PlaybackWindow() = default;

void PlaybackWindow::OnFrameReady() {
    DEVICE_IMAGE image;
    long camera = TOVIK_MAX_CHANNEL;
    // The range check guards the four slots of shown_; a picture refused here is not counted
    // either.
    if (stream_->NextFrame(&camera, &image) != S_OK || camera < 0 || camera >= 4) return;
    // The picture is the stream's own and changes with the next one; the
    // copy keeps it while it is shown.
    shown_[static_cast<std::size_t>(camera)] = image.Image;
    ++pictures_;
    // Qt may merge several updates into one paint, so pictures_ counts pictures stored, not
    // paints.
    update();
}

void PlaybackWindow::OnPlayTime(double milliseconds) {
    // The DVR's wall clock, counted as if it were UTC.
    time_ = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(milliseconds), QTimeZone::utc())
                .toString("yyyy-MM-dd HH:mm:ss.zzz");
}

void PlaybackWindow::OnState(RMPB_STATE state) {
    current_ = state;
    state_ = StateName(state);
    update();
    // Called last, so the callback finds the window's state already changed; the test is needed
    // because calling an empty std::function throws.
    if (onState) onState(state);
}

QImage PlaybackWindow::Grab() { return grab().toImage(); }

void PlaybackWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const int bar = 24;
    // At 720 x 520 a cell is 360 x 248, and camera 3 starts at (360, 248). Drawing one pixel less
    // each way leaves a black line between the pictures, which are stretched to fill the cell.
    const int w = width() / 2, h = (height() - bar) / 2;
    for (int i = 0; i < 4; ++i) {
        const QRect cell((i % 2) * w, (i / 2) * h, w - 1, h - 1);
        if (!shown_[static_cast<std::size_t>(i)].isNull()) p.drawImage(cell, shown_[static_cast<std::size_t>(i)]);
    }
    p.setPen(Qt::white);
    RMPB_PLAY_SPEED speed = RMPB_PLAY_SPEED_RATE_1_000;
    stream_->get_PlaySpeed(&speed);
    p.drawText(QRect(6, height() - bar, width() - 12, bar), Qt::AlignVCenter,
               QString("%1   %2   speed code %3   keys: 1-9 speed, space pause/play").arg(state_, time_).arg(int(speed)));
}

void PlaybackWindow::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key >= Qt::Key_1 && key <= Qt::Key_9) {
        // Key 1 sends speed code 0 and key 9 sends code 8.
        stream_->put_PlaySpeed(static_cast<RMPB_PLAY_SPEED>(key - Qt::Key_1));
    } else if (key == Qt::Key_Space) {
        // The choice rests on the last state event, not on the last key press.
        if (current_ == RMPB_STATE_PAUSE) {
            stream_->Play();
        } else {
            stream_->Pause();
        }
    } else {
        QWidget::keyPressEvent(event);
    }
    update();
}
