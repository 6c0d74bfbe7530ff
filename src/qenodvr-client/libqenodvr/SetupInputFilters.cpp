/*
 * Filters text while the operator types it into a line edit. BindFilter hooks the box's edit
 * signal, runs a filter over the whole text and writes the result back only when it differs. The
 * filter may be Apply, which drops characters by Keeps and can then rewrite a number, or any other
 * function of the same shape, such as a wrapped ApplyBounded. Both number paths read their value
 * through DigitsValue, whose empty result means no digits as well as too large, so each has to
 * tell the two apart.
 */
#include "qenodvr-client/libqenodvr/SetupInputFilters.h"

#include <QLineEdit>

#include <limits>

namespace qenodvr::setupfilters {

namespace {

bool FilterIsLetter(QChar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool FilterIsDigit(QChar c) { return c >= '0' && c <= '9'; }
bool FilterIsLower(QChar c) { return c >= 'a' && c <= 'z'; }
// A null character is never found, because the scan stops at the set's terminator.
bool FilterIn(QChar c, const char* set) {
    if (c.unicode() >= 128) return false;
    for (const char* p = set; *p; ++p) {
        if (c == QLatin1Char(*p)) return true;
    }
    return false;
}

constexpr const char* kNamePunctuation = "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
constexpr const char* kCameraNamePunctuation = "!\"#$%&'()*+,-./:;<=>?@[\\^_`{|}~";
constexpr const char* kPasswordMarks = "_!#$%&()*+-./?^@~";

bool FilterIsForward(Rule rule) { return rule == Rule::kName || rule == Rule::kCameraName; }

}  // namespace

bool Keeps(Rule rule, QChar c, bool keepPlus) {
    const bool ascii = c.unicode() < 128;
    switch (rule) {
    case Rule::kName:
        return !ascii || (c.unicode() != 27 && c != ' ' && !FilterIn(c, kNamePunctuation));
    case Rule::kCameraName:
        return !ascii || (c.unicode() != 27 && !FilterIn(c, kCameraNamePunctuation));
    case Rule::kPassword:
        return FilterIsLetter(c) || FilterIsDigit(c) || FilterIn(c, kPasswordMarks);
    case Rule::kLowerPassword:
        return FilterIsLower(c) || FilterIsDigit(c) || FilterIn(c, kPasswordMarks);
    case Rule::kLowerName:
        return FilterIsLower(c) || FilterIsDigit(c);
    case Rule::kMail:
        return FilterIsLetter(c) || FilterIsDigit(c) || FilterIn(c, "_-./+@");
    case Rule::kHost:
        return FilterIsLetter(c) || FilterIsDigit(c) || FilterIn(c, "-.");
    case Rule::kMemo:
        return FilterIsLetter(c) || FilterIsDigit(c) || FilterIn(c, " _-./+@");
    case Rule::kNumber:
        return FilterIsDigit(c) || (keepPlus && c == '+');
    }
    return false;
}

// The limit is tested after every digit, so the running value cannot overflow however long the
// text is. 2147483647 is returned, 2147483648 gives nullopt, and leading zeros do no harm.
std::optional<long long> DigitsValue(const QString& digits) {
    if (digits.isEmpty()) return std::nullopt;
    long long value = 0;
    for (QChar c : digits) {
        if (!FilterIsDigit(c)) return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
        if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
    }
    return value;
}

Filtered Apply(Rule rule, const QString& text, const NumberOptions& number) {
    Filtered out;
    out.text.reserve(text.size());
    for (QChar c : text) {
        if (Keeps(rule, c, number.keepPlus)) out.text.append(c);
    }
    // Filtering only takes characters out, so comparing the lengths is enough to see whether
    // anything went.
    const bool removed = out.text.size() != text.size();
    out.caretToEnd = removed;
    if (FilterIsForward(rule) || rule != Rule::kNumber) return out;

    // The number rule's value rewrite. A digit string beyond 32 bits counts
    // as above every limit; without a limit it stays as typed.
    QString digits = out.text;
    // One leading plus is set aside so that the value can be read: "+12" has the value 12. A plus
    // further in, as in "1+2", makes DigitsValue fail, and allDigits tells that case from a number
    // that is too large.
    const bool plus = digits.startsWith('+');
    if (plus) digits.remove(0, 1);
    const std::optional<long long> value = DigitsValue(digits);
    const bool allDigits = !digits.isEmpty() && !digits.contains('+');
    if (number.rewriteValue && value && !out.text.isEmpty()) out.text = QString::number(*value);
    // Works on the value read before the rewrite: "400" and "99999999999" both give 365, the
    // second because it is all digits yet has no value. "1+2" or a lone "+" matches no branch and
    // stays.
    if (number.dayRange) {
        if (out.text.isEmpty()) out.text = "1";
        else if (allDigits && !value) out.text = "365";
        else if (value && *value > 365) out.text = "365";
        else if (value && *value <= 0) out.text = "1";
    }
    // Turning 007 into 7 removes nothing in the character filter, so the rewrite needs its own
    // test.
    if (out.text != text) out.caretToEnd = true;
    return out;
}

Filtered ApplyBounded(const BoundedNumber& rule, const QString& text) {
    Filtered out;
    if (text.isEmpty()) {
        out.text = text;
        return out;
    }
    QString digits;
    for (QChar c : text) {
        if (FilterIsDigit(c)) digits.append(c);
    }
    // Only removed characters count here; a value brought to a limit leaves the flag false, and
    // BindFilter then keeps the caret.
    out.caretToEnd = digits.size() != text.size();
    if (digits.isEmpty()) {
        out.text = rule.whenEmptied;
        return out;
    }
    // At least one digit is left and nothing else, so a missing value can only mean too large.
    // With min 1 and max 365, "0" gives 1 and "400" gives 365.
    const std::optional<long long> value = DigitsValue(digits);
    if (!value || *value > rule.max) out.text = QString::number(rule.max);
    else if (rule.min && *value <= *rule.min) out.text = QString::number(*rule.min);
    else out.text = QString::number(*value);
    return out;
}

// The box is also the connection's context, so the captured functions go with it. setText does not
// emit textEdited, so writing the result back does not start the filter again.
void BindFilter(QLineEdit* edit, std::function<Filtered(const QString&)> filter, std::function<void()> after) {
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, filter = std::move(filter), after = std::move(after)] {
        const Filtered f = filter(edit->text());
        if (f.text != edit->text()) {
            // Keeps the undo history and the caret when nothing moves.
            const int caret = edit->cursorPosition();
            // setText moves the cursor to the end, which is why its position is read beforehand.
            edit->setText(f.text);
            edit->setCursorPosition(f.caretToEnd ? int(f.text.size()) : std::min<int>(caret, int(f.text.size())));
        } else if (f.caretToEnd) {
            edit->setCursorPosition(int(f.text.size()));
        }
        if (after) after();
    });
}

// The options are captured by value, as the default argument is a temporary that is gone when the
// edits arrive.
void BindFilter(QLineEdit* edit, Rule rule, const NumberOptions& number, std::function<void()> after) {
    BindFilter(
        edit, [rule, number](const QString& text) { return Apply(rule, text, number); }, std::move(after));
}

}  // namespace qenodvr::setupfilters
