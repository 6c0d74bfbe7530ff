#pragma once

// Counts, per window of a multi-channel view, whether the latest picture
// reached the screen before the next one replaced it: a window's pending
// picture counts as painted when a paint event covers its cell.

#include <QEvent>
#include <QObject>
#include <QPaintEvent>

#include <vector>

#include "tovik/view/SplitView.h"

namespace velmora::bench {

class PaintCounter : public QObject {
public:
    // Windows are the view's positions 0..windows-1 (the plain order).
    PaintCounter(tovik::view::SplitView* view, int windows) : view_(view), pending_(windows, false) {
        view->installEventFilter(this);
    }
    void Received(int window) {
        if (!counting || window < 0 || window >= static_cast<int>(pending_.size())) return;
        ++received;
        if (pending_[window]) ++lost;
        pending_[window] = true;
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (!counting || e->type() != QEvent::Paint) return false;
        const QRegion& region = static_cast<QPaintEvent*>(e)->region();
        for (std::size_t w = 0; w < pending_.size(); ++w) {
            if (pending_[w] && region.intersects(view_->CellRect(static_cast<int>(w)))) {
                pending_[w] = false;
                ++painted;
            }
        }
        return false;
    }
    void Reset() {
        received = painted = lost = 0;
        pending_.assign(pending_.size(), false);
    }

    bool counting = true;
    long received = 0;
    long painted = 0;
    long lost = 0;

private:
    tovik::view::SplitView* view_;
    std::vector<bool> pending_;
};

}  // namespace velmora::bench
