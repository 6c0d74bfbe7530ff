/*
 * Holds at most one playback window and ties its life to its visibility. Open makes, fills and
 * shows it; an event filter then notices when it is hidden and queues Hidden, which releases it.
 * Callers that want to keep an existing window must try RestoreExisting first, because Open
 * replaces whatever is held.
 */
#include "cmsmain/PlaybackHolder.h"

#include <QEvent>
#include <QLoggingCategory>
#include <QWidget>

#include <algorithm>

#include "controls/Dialogs.h"

Q_LOGGING_CATEGORY(lcPlaybackHolder, "velmora.cmsmain.playback")

namespace cmsmain {

PlaybackHolder::PlaybackHolder(QWidget* owner) : QObject(owner), owner_(owner) {}

PlaybackHolder::~PlaybackHolder() { Release(); }

bool PlaybackHolder::RestoreExisting() {
    if (!window_) return false;
    if (QWidget* widget = window_->Widget()) widget->showMaximized();
    return true;
}

bool PlaybackHolder::Open(const DVR_LIST& dvrs, const PlaybackStart& start, int language) {
    if (!maker_) {
        qCInfo(lcPlaybackHolder, "this program has no playback window");
        return false;
    }
    window_ = maker_(owner_, language);
    if (!window_) return false;
    if (QWidget* widget = window_->Widget()) widget->installEventFilter(this);
    ProcessPendingMessages();
    // Handlers run by the call above can release the window, so it is tested again before it is
    // filled.
    if (!window_) return false;
    FillPlaybackWindow(*window_, dvrs, start);
    if (QWidget* widget = window_->Widget()) widget->show();
    return true;
}

void PlaybackHolder::Hidden() {
    if (!window_) return;
    QWidget* widget = window_->Widget();
    // The window may have been shown again between the hide event and this queued call; it is then
    // kept.
    if (widget && widget->isVisible()) return;
    Release();
}

void PlaybackHolder::Release() {
    if (!window_) return;
    if (QWidget* widget = window_->Widget()) widget->removeEventFilter(this);
    window_.reset();
}

bool PlaybackHolder::eventFilter(QObject* watched, QEvent* event) {
    // Released once the hiding is over, not inside the window's own event.
    if (event->type() == QEvent::Hide && !event->spontaneous() && window_ && watched == window_->Widget()) {
        // With this object as context, the queued call is dropped if the holder is destroyed
        // first.
        QMetaObject::invokeMethod(this, [this] { Hidden(); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

bool AnyNamedServer(const DVR_LIST& dvrs) {
    return std::any_of(dvrs.begin(), dvrs.end(), [](const DVR_CONFIG& d) { return !d.NAME.empty(); });
}

}  // namespace cmsmain
