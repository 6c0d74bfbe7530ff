#pragma once

#include <QObject>

#include <functional>
#include <memory>

#include "cmsmain/PlaybackOpening.h"

class QWidget;

// The one playback window an event list (the alarm popup, the log window)
// opens: made on demand and owned by the list, brought back maximised while
// it exists, released once it has been hidden, that is closed; minimising
// keeps it. GUI thread only.
namespace cmsmain {

class PlaybackHolder : public QObject {
public:
    using Maker = std::function<std::unique_ptr<PlaybackWindow>(QWidget* owner, int language)>;

    explicit PlaybackHolder(QWidget* owner);
    ~PlaybackHolder() override;

    void SetMaker(Maker maker) { maker_ = std::move(maker); }
    PlaybackWindow* Window() const { return window_.get(); }

    // Shows the window maximised when there is one; true then.
    bool RestoreExisting();
    // Makes a window in `language`, fills it from `dvrs` to start at `start`
    // and shows it; false when there is no maker or it made none.
    bool Open(const DVR_LIST& dvrs, const PlaybackStart& start, int language);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Hidden();
    void Release();

    QWidget* owner_;
    Maker maker_;
    std::unique_ptr<PlaybackWindow> window_;
};

// True when any of the 64 slots is named.
bool AnyNamedServer(const DVR_LIST& dvrs);

}  // namespace cmsmain
