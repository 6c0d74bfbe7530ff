#pragma once

// Length limits and character rules that act on what the operator types
// only. A box filled from the DVR shows the stored text whole, however long
// or whatever it holds, and the page writes it back unchanged unless the
// operator edits it; QLineEdit::setMaxLength would cut it on the fill.
// GUI thread only.

#include "qenodvr-client/libqenodvr/SetupInputFilters.h"

class QLineEdit;
class QPlainTextEdit;
class QString;

namespace remotesetup3 {

// Refuses an edit that makes the text longer than `maxChars` characters
// (a shortening edit of a longer stored text is taken).
void LimitTyping(QLineEdit* edit, int maxChars);

// A one-line memo: on each edit the operator makes, the characters `rule`
// does not take go and the caret moves to the end; an edit that makes the
// text longer than `maxChars` is undone. Texts put with SetMemoText are left
// as they are.
void BindMemo(QPlainTextEdit* memo, qenodvr::setupfilters::Rule rule, int maxChars);
void SetMemoText(QPlainTextEdit* memo, const QString& text);

}  // namespace remotesetup3
