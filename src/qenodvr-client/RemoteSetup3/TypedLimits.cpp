/*
 * Tells an operator's edit from a programmatic fill and limits only the former. Line edits get a
 * validator that compares lengths before and after an edit. Memos have no validator, so BindMemo
 * corrects them after the change, with the fill flag and the last accepted text kept as properties
 * on the memo itself.
 */
#include "qenodvr-client/RemoteSetup3/TypedLimits.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QValidator>

namespace remotesetup3 {
namespace {

// Validates against the box's text before the edit, which QLineEdit still
// holds while it asks.
class TypedLengthValidator final : public QValidator {
public:
    TypedLengthValidator(QLineEdit* edit, int maxChars) : QValidator(edit), edit_(edit), max_(maxChars) {}
    // With a limit of 10 and a stored text of 15, typing a 16th character is refused, while
    // deleting down to 14 is taken although still too long.
    State validate(QString& input, int&) const override {
        if (input.size() <= max_) return Acceptable;
        return edit_ && input.size() > edit_->text().size() ? Invalid : Acceptable;
    }

private:
    QPointer<QLineEdit> edit_;
    int max_;
};

constexpr const char* kMemoFillProperty = "velmoraMemoFill";
constexpr const char* kMemoLastProperty = "velmoraMemoLast";

}  // namespace

void LimitTyping(QLineEdit* edit, int maxChars) { edit->setValidator(new TypedLengthValidator(edit, maxChars)); }

void BindMemo(QPlainTextEdit* memo, qenodvr::setupfilters::Rule rule, int maxChars) {
    // Takes the present text as the first one to fall back on.
    memo->setProperty(kMemoLastProperty, memo->toPlainText());
    QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, rule, maxChars] {
        const QString text = memo->toPlainText();
        if (memo->property(kMemoFillProperty).toBool()) {
            memo->setProperty(kMemoLastProperty, text);
            return;
        }
        const QString last = memo->property(kMemoLastProperty).toString();
        const qenodvr::setupfilters::Filtered f = qenodvr::setupfilters::Apply(rule, text);
        QString kept = f.text;
        bool caretToEnd = f.caretToEnd;
        // Measured after the filter, so dropped characters don't count towards the limit.
        if (kept.size() > maxChars && kept.size() > last.size()) {
            kept = last;
            caretToEnd = true;
        }
        memo->setProperty(kMemoLastProperty, kept);
        if (kept == text && !caretToEnd) return;
        if (kept != text) {
            // Without the blocker, setPlainText would run this handler again from within itself.
            const QSignalBlocker quiet(memo);
            memo->setPlainText(kept);
        }
        memo->moveCursor(QTextCursor::End);
    });
}

void SetMemoText(QPlainTextEdit* memo, const QString& text) {
    // The flag must be up while the text is set, as the handler runs inside setPlainText and would
    // filter it.
    memo->setProperty(kMemoFillProperty, true);
    memo->setPlainText(text);
    memo->setProperty(kMemoFillProperty, false);
    memo->setProperty(kMemoLastProperty, text);
}

}  // namespace remotesetup3
