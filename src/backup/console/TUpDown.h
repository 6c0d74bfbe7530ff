#pragma once

#include <QSpinBox>

namespace fennick {

// The arrows of an up-down control beside the edit it drives: a spin box
// whose own text cannot be typed into, so the operator changes the number
// only with the arrows (mouse or arrow keys) and the range holds. The
// position is `value()`; `valueChanged` is the click. GUI thread only.
class TUpDown : public QSpinBox {
    Q_OBJECT

public:
    TUpDown(QWidget* parent, int minimum, int maximum, int step);
};

}  // namespace fennick
