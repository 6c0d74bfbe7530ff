#pragma once

// The length limits of the generation-2 pages' boxes bind what the operator
// types, not what the DVR gave: QLineEdit::setMaxLength would cut a longer
// stored value when it is shown, and the page would then write it back cut.

#include <QLineEdit>
#include <QValidator>

namespace remotesetup2 {

class Setup2TypingLimit final : public QValidator {
public:
    Setup2TypingLimit(QLineEdit* edit, int max) : QValidator(edit), edit_(edit), max_(max) {}
    State validate(QString& input, int&) const override {
        // Growing past the limit is refused; a longer stored text may still
        // be shortened.
        return input.size() > max_ && input.size() > edit_->text().size() ? Invalid : Acceptable;
    }

private:
    QLineEdit* edit_;
    int max_;
};

inline void LimitTyping(QLineEdit* edit, int max) { edit->setValidator(new Setup2TypingLimit(edit, max)); }

}  // namespace remotesetup2
