#include "backup/console/TUpDown.h"

#include <QLineEdit>

namespace fennick {

TUpDown::TUpDown(QWidget* parent, int minimum, int maximum, int step) : QSpinBox(parent) {
    setRange(minimum, maximum);
    setSingleStep(step);
    setWrapping(false);
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // Read-only text, not a read-only box: a read-only spin box refuses its
    // arrows too.
    lineEdit()->setReadOnly(true);
    setKeyboardTracking(false);
    setAccelerated(false);
}

}  // namespace fennick
