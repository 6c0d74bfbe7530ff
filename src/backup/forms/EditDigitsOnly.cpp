#include "backup/forms/EditDigitsOnly.h"

#include <QLineEdit>

namespace backup {

void EditDigitsOnly(QLineEdit* control) {
    if (!control) return;
    const QString text = control->text();
    QString digits;
    digits.reserve(text.size());
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.append(c);
    }
    // Setting the same text again would move nothing but the caret.
    if (digits != text) control->setText(digits);
    control->setCursorPosition(static_cast<int>(digits.size()));
}

}  // namespace backup
