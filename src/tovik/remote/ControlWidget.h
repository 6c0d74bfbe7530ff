#pragma once

#include <QMetaObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace tovik {

// The window of a control that shows nothing of its own: an empty widget,
// made only when a container asks for one to place. A control that is never
// placed has no window, and a container may delete the widget with its own
// windows.
//
// GUI thread only; without a QApplication there is no widget.
class ControlWidget {
public:
    // onDestroyed runs when the widget goes while the control lives.
    explicit ControlWidget(std::function<void()> onDestroyed = {});
    ~ControlWidget();
    ControlWidget(const ControlWidget&) = delete;
    ControlWidget& operator=(const ControlWidget&) = delete;

    // The widget, made at the first call; null where none can exist.
    QWidget* Widget();
    // Its native window id; 0 while there is no widget.
    long Hwnd() const;

private:
    QPointer<QWidget> widget_;
    QMetaObject::Connection destroyed_;
    std::function<void()> onDestroyed_;
};

}  // namespace tovik
