/*
 * Makes the empty widget on request and watches it through a QPointer, which turns null when a
 * container deletes the widget, so a later Widget call makes a new one.
 */
#include "tovik/remote/ControlWidget.h"

#include <QApplication>
#include <QThread>
#include <QWidget>

namespace tovik {

ControlWidget::ControlWidget(std::function<void()> onDestroyed) : onDestroyed_(std::move(onDestroyed)) {}

ControlWidget::~ControlWidget() {
    // Disconnected before the delete, so the control's own teardown does not run onDestroyed_.
    QObject::disconnect(destroyed_);
    delete widget_.data();
}

QWidget* ControlWidget::Widget() {
    if (widget_) return widget_;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) return nullptr;
    widget_ = new QWidget;
    widget_->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (onDestroyed_) destroyed_ = QObject::connect(widget_, &QObject::destroyed, [this] { onDestroyed_(); });
    return widget_;
}

long ControlWidget::Hwnd() const { return widget_ ? static_cast<long>(widget_->winId()) : 0; }

}  // namespace tovik
