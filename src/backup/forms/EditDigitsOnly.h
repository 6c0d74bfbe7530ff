#pragma once

class QLineEdit;

namespace backup {

// Keeps only the digits 0 to 9 of the edit's text and puts the caret after
// the last one, so "12a3" becomes "123". Called from the edit's change
// handler (the recycling dialog's size field).
void EditDigitsOnly(QLineEdit* control);

}  // namespace backup
