#include "controls/TCSpinEdit.h"

#include <QKeyEvent>
#include <QWheelEvent>

#include <algorithm>

TCSpinEdit::TCSpinEdit(QWidget* owner) : QLineEdit(owner) {
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (OnChange) OnChange(this);
    });
}

int TCSpinEdit::Clamp(long long value) const {
    return static_cast<int>(std::clamp<long long>(value, MinValue, std::max(MinValue, MaxValue)));
}

int TCSpinEdit::Value() const {
    bool ok = false;
    const long long value = text().trimmed().toLongLong(&ok);
    if (!ok) {
        // Digits beyond a 64-bit number are still a large number.
        const QString t = text().trimmed();
        const bool digits = !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); });
        return digits ? Clamp(MaxValue) : MinValue;
    }
    return Clamp(value);
}

void TCSpinEdit::SetValue(int value) { setText(QString::number(Clamp(value))); }

void TCSpinEdit::focusOutEvent(QFocusEvent* event) {
    const QString now = QString::number(Value());
    if (text() != now) setText(now);
    QLineEdit::focusOutEvent(event);
}

void TCSpinEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        const long long step = event->key() == Qt::Key_Up ? Increment : -Increment;
        SetValue(Clamp(static_cast<long long>(Value()) + step));
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TCSpinEdit::wheelEvent(QWheelEvent* event) {
    const int notches = event->angleDelta().y() / 120;
    if (notches == 0) return QLineEdit::wheelEvent(event);
    SetValue(Clamp(static_cast<long long>(Value()) + static_cast<long long>(notches) * Increment));
    event->accept();
}
