#pragma once

class QWidget;

namespace fennick {

// Puts `window` over the middle of its owner's window (the screen's middle
// when it has none).
void CentreOnOwner(QWidget* window);

}  // namespace fennick
