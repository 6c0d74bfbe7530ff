#include "cmsmain/EventGridFilter.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableView>
#include <QWheelEvent>

#include "cmsmain/EventRowModel.h"

namespace cmsmain {

void SizeEventColumns(QTableView* grid) {
    QHeaderView* header = grid->horizontalHeader();
    const QFontMetrics metrics(grid->font());
    // The widest time the list shows, with the cell's margins.
    const int time = metrics.horizontalAdvance("0000/00/00 00:00:00") + 16;
    header->setStretchLastSection(false);
    header->setSectionResizeMode(EventRowModel::kDateTime, QHeaderView::Fixed);
    grid->setColumnWidth(EventRowModel::kDateTime, time);
    header->setSectionResizeMode(EventRowModel::kEventType, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(EventRowModel::kMessage, QHeaderView::Stretch);
    grid->setColumnHidden(EventRowModel::kSpare, true);
}


namespace {
constexpr int kNotch = 120;
}

EventGridFilter::EventGridFilter(QObject* parent, bool keepFocusLook, std::function<void(int)> move)
    : QObject(parent), keepFocusLook_(keepFocusLook), move_(std::move(move)) {}

int EventGridFilter::WheelSteps(int delta, int& rest) {
    // A wheel with finer steps than a notch moves a row once its turns add
    // up to one; a turn the other way starts over.
    if ((rest > 0 && delta < 0) || (rest < 0 && delta > 0)) rest = 0;
    rest += delta;
    const int notches = rest / kNotch;
    rest -= notches * kNotch;
    return -notches;
}

bool EventGridFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::FocusOut:
            // The list stays drawn as focused, so the operator still sees
            // which alarm is selected while working elsewhere.
            return keepFocusLook_;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            return mouse->button() == Qt::MiddleButton && mouse->buttons() == Qt::MiddleButton &&
                   mouse->modifiers() == Qt::NoModifier;
        }
        case QEvent::Wheel: {
            const auto* wheel = static_cast<QWheelEvent*>(event);
            const int steps = WheelSteps(wheel->angleDelta().y(), wheelRest_);
            for (int i = 0; i < std::abs(steps); ++i) move_(steps > 0 ? 1 : -1);
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
    }
}

}  // namespace cmsmain
