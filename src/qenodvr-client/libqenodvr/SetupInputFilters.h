#pragma once

// The character rules of the remote setup forms' edit boxes: each removes
// what its box does not take. Plain functions over a text; the forms bind
// them to the boxes the operator types into (BindFilter).
//
// Texts are Unicode. A character outside ASCII is never a letter or digit:
// the forward rules (name, camera name) keep it, the backward ones remove
// it. Control characters are kept by the forward rules (escape excepted)
// and removed by every backward rule.

#include <QString>

#include <functional>
#include <optional>

class QLineEdit;

namespace qenodvr::setupfilters {

enum class Rule {
    kName,           // removes escape, space and every ASCII punctuation mark
    kCameraName,     // as kName, but space and ']' stay
    kPassword,       // letters, digits and _ ! # $ % & ( ) * + - . / ? ^ @ ~
    kLowerPassword,  // as kPassword without upper-case letters
    kLowerName,      // lower-case letters and digits
    kMail,           // letters, digits and _ - . / + @
    kHost,           // letters, digits, - and .
    kMemo,           // letters, digits, space and _ - . / + @
    kNumber,         // digits, and + where the box allows it
};

struct NumberOptions {
    bool keepPlus = false;
    // Generation 4 writes a non-empty result as its decimal value (007
    // becomes 7).
    bool rewriteValue = false;
    // The password-expiry days: empty or 0 and below become 1, above 365
    // becomes 365.
    bool dayRange = false;
};

struct Filtered {
    QString text;
    // Something was taken out or rewritten: the caret goes to the end.
    bool caretToEnd = false;
};

Filtered Apply(Rule rule, const QString& text, const NumberOptions& number = {});

// Whether `rule` keeps the character `c` (before any rewrite).
bool Keeps(Rule rule, QChar c, bool keepPlus = false);

// The value of a text of decimal digits; nullopt when there are none or it
// is beyond 32 bits, which every limit counts as above it.
std::optional<long long> DigitsValue(const QString& digits);

// The rule of a bounded number box (the recycle days, the network port):
// everything but digits goes, the rest is written as its value, brought
// below `max`; a text the operator emptied stays empty, one that only lost
// characters becomes `whenEmptied` when nothing is left.
struct BoundedNumber {
    long long max = 0;
    std::optional<long long> min;  // none: no lower bound while typing
    QString whenEmptied;
};
Filtered ApplyBounded(const BoundedNumber& rule, const QString& text);

// Runs `filter` on each edit the operator makes in `edit` (not on texts set
// by the program: a value read from the DVR is written back as it came),
// then `after` when given.
void BindFilter(QLineEdit* edit, std::function<Filtered(const QString&)> filter,
                std::function<void()> after = {});
void BindFilter(QLineEdit* edit, Rule rule, const NumberOptions& number = {}, std::function<void()> after = {});

}  // namespace qenodvr::setupfilters
