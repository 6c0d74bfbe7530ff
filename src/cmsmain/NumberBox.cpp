/*
 * Keeps a line edit numeric by rewriting its text after each change. The filtering_ flag marks the
 * box's own setText calls, so the textChanged they raise does not enter the filter again.
 */
#include "cmsmain/NumberBox.h"

#include <algorithm>

#include "cmsmain/AlarmRuleEditing.h"

NumberBox::NumberBox(int min, int max, QWidget* parent) : QLineEdit(parent), min_(min), max_(max) {
    setText(QString::number(min));
    connect(this, &QLineEdit::textChanged, this, [this] { Filter(); });
}

// Text that does not convert counts as 0 and is then clamped to the limits.
int NumberBox::Value() const { return std::clamp(text().toInt(), min_, max_); }

void NumberBox::SetValue(int value) {
    // With the flag set, a value set from code emits no Changed.
    filtering_ = true;
    setText(QString::number(std::clamp(value, min_, max_)));
    filtering_ = false;
}

void NumberBox::Filter() {
    if (filtering_) return;
    const cmsmain::FilteredNumber f = cmsmain::FilterNumberBox(text().toStdString(), min_, max_);
    if (f.changed) {
        filtering_ = true;
        setText(QString::fromStdString(f.text));
        setCursorPosition(int(text().size()));
        filtering_ = false;
    }
    emit Changed();
}
