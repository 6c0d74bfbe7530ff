#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "backup/forms/EditDigitsOnly.h"

namespace {

// The recycling dialog's size field calls it on every change: what the
// operator types keeps only its digits, and typing goes on at the end.
TEST(EditDigitsOnly, KeepsTheDigitsTypedAndTheCaretAtTheEnd) {
    QLineEdit edit;
    QObject::connect(&edit, &QLineEdit::textChanged, &edit, [&edit] { backup::EditDigitsOnly(&edit); });
    edit.show();
    edit.setFocus();
    QTest::keyClicks(&edit, "12a3");
    EXPECT_EQ(edit.text(), "123");
    EXPECT_EQ(edit.cursorPosition(), 3);
    QTest::keyClicks(&edit, "x4");
    EXPECT_EQ(edit.text(), "1234");
    EXPECT_EQ(edit.cursorPosition(), 4);

    edit.setText("a-1 b.2");
    EXPECT_EQ(edit.text(), "12");
    EXPECT_EQ(edit.cursorPosition(), 2);
    backup::EditDigitsOnly(nullptr);
}

}  // namespace
