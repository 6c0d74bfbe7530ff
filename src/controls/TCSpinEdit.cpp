/*
 * Keeps the number only as the line edit's text: Value parses it on each call, and SetValue writes
 * a clamped number back. Arrows, keys and wheel all go through Step, and each change of text
 * reaches OnChange through textChanged. The limits are read when used, so changing them leaves the
 * text alone until the next step, SetValue or focus loss.
 */
#include "controls/TCSpinEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>

TCSpinEdit::TCSpinEdit(QWidget* owner) : QLineEdit(owner) {
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (OnChange) OnChange(this);
    });
    auto arrow = [this](const char* name, Qt::ArrowType type, long long steps) {
        auto* b = new QToolButton(this);
        b->setObjectName(name);
        b->setArrowType(type);
        b->setAutoRepeat(true);
        // Clicking an arrow must not take the focus, or focusOutEvent would rewrite the text
        // first.
        b->setFocusPolicy(Qt::NoFocus);
        b->setCursor(Qt::ArrowCursor);
        connect(b, &QToolButton::clicked, this, [this, steps] { Step(steps); });
        return b;
    };
    up_ = arrow("UpButton", Qt::UpArrow, 1);
    down_ = arrow("DownButton", Qt::DownArrow, -1);
}

void TCSpinEdit::Step(long long steps) { SetValue(Clamp(static_cast<long long>(Value()) + steps * Increment)); }

void TCSpinEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    // The arrows share the right edge; the text stops short of them.
    const int w = std::max(12, height() * 3 / 4);
    const int half = height() / 2;
    // At height 24 the arrows are 18 wide; the upper covers rows 1 to 11, the lower 12 to 22,
    // leaving a one-pixel border.
    up_->setGeometry(width() - w - 1, 1, w, half - 1);
    down_->setGeometry(width() - w - 1, half, w, height() - half - 1);
    setTextMargins(0, 0, w, 0);
}

int TCSpinEdit::Clamp(long long value) const {
    // std::clamp needs low <= high; with MaxValue below MinValue the result is MinValue.
    return static_cast<int>(std::clamp<long long>(value, MinValue, std::max(MinValue, MaxValue)));
}

int TCSpinEdit::Value() const {
    bool ok = false;
    const long long value = text().trimmed().toLongLong(&ok);
    if (!ok) {
        // Digits beyond a 64-bit number are still a large number.
        const QString t = text().trimmed();
        const bool digits = !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); });
        // "99999999999999999999" gives MaxValue, while "", "12a" or a negative number of that
        // length gives MinValue.
        return digits ? Clamp(MaxValue) : MinValue;
    }
    return Clamp(value);
}

void TCSpinEdit::SetValue(int value) { setText(QString::number(Clamp(value))); }

void TCSpinEdit::focusOutEvent(QFocusEvent* event) {
    // A box whose page is being turned away, or whose window went to the
    // background, was not left by the operator: its text stays for the
    // page's own check.
    const bool left = isVisible() && event->reason() != Qt::ActiveWindowFocusReason;
    const QString now = QString::number(Value());
    // Also tidies text such as "007" to "7". It runs before the base class, whose editingFinished
    // signal then finds the corrected text.
    if (left && text() != now) setText(now);
    QLineEdit::focusOutEvent(event);
}

void TCSpinEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        Step(event->key() == Qt::Key_Up ? 1 : -1);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TCSpinEdit::wheelEvent(QWheelEvent* event) {
    // One notch is 120 units: 240 makes two steps, while 60 divides to 0 and goes to the base
    // class.
    const int notches = event->angleDelta().y() / 120;
    if (notches == 0) return QLineEdit::wheelEvent(event);
    Step(notches);
    event->accept();
}
