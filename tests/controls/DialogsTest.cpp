// The boxes' seam and the stand-in every form test answers boxes with: the
// stand-in does to the program around a box what the real box does (focus,
// a nested loop, deferred deletes), and the seam keeps a box that outlives
// its owner, or a box posted from a handler, from touching what is gone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/Dialogs.h"
#include "support/ModalDialogs.h"
#include "support/WaitFor.h"

namespace {

class Script final : public velmora::test::ModalDialogs {
public:
    void OnMessage(const std::string& text, const std::string&) override {
        boxes.push_back(text);
        if (whileUp) whileUp();
    }
    int Answer(QDialog& dialog) override {
        asked.push_back(dialog.objectName().toStdString());
        if (whileUp) whileUp();
        return answer(dialog);
    }

    std::vector<std::string> boxes;
    std::vector<std::string> asked;
    std::function<void()> whileUp;
    std::function<int(QDialog&)> answer = [](QDialog&) { return int(QDialog::Accepted); };
};

// An editor as a grid makes it: it goes (deleteLater) when it loses focus.
class ShortLivedEditor final : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        deleteLater();
    }
};

struct Window {
    Window() : top(std::make_unique<QWidget>()) {
        auto* layout = new QVBoxLayout(top.get());
        editor = new ShortLivedEditor(top.get());
        layout->addWidget(editor);
        top->show();
        QApplication::setActiveWindow(top.get());
        editor->setFocus();
        EXPECT_TRUE(velmora::test::WaitFor([&] { return editor && editor->hasFocus(); }));
    }
    std::unique_ptr<QWidget> top;
    QPointer<ShortLivedEditor> editor;
};

}  // namespace

TEST(Dialogs, TheStandInTakesFocusAndRunsTheLoopBeforeItAnswers) {
    Script script;
    Window w;
    bool postedRan = false;
    bool postedRanBeforeAnswer = false;
    bool editorHadFocusWhileUp = true;
    QMetaObject::invokeMethod(w.top.get(), [&] { postedRan = true; }, Qt::QueuedConnection);
    script.whileUp = [&] {
        postedRanBeforeAnswer = postedRan;
        editorHadFocusWhileUp = w.editor && w.editor->hasFocus();
    };
    cmsmain::ShowMessage(w.top.get(), "Don't use characters", "Velmora");
    EXPECT_EQ(script.boxes, std::vector<std::string>{"Don't use characters"});
    EXPECT_TRUE(postedRanBeforeAnswer) << "calls posted before the box run inside its loop";
    EXPECT_FALSE(editorHadFocusWhileUp) << "the box takes the focus";
    EXPECT_TRUE(w.editor.isNull()) << "the editor that lost the focus went while the box was up";

    // Questions are answered the same way, with the script's answer.
    script.answer = [](QDialog&) { return int(QMessageBox::No); };
    EXPECT_FALSE(cmsmain::AskYesNo(w.top.get(), "Delete?", "Velmora"));
    script.answer = [](QDialog&) { return int(QMessageBox::Yes); };
    EXPECT_TRUE(cmsmain::AskYesNo(w.top.get(), "Delete?", "Velmora"));
}

TEST(Dialogs, ABoxWhoseOwnerGoesWhileItIsUpLeavesNothingBehind) {
    Script script;
    auto* owner = new QWidget;
    owner->show();
    QPointer<QWidget> alive(owner);
    // Something the loop runs while the box is up closes the owner, as a
    // device that drops closes its window.
    script.whileUp = [&] { delete alive.data(); };
    cmsmain::ShowMessage(owner, "Network Error!", "Download Event");
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(script.boxes.size(), 1u);

    auto* asker = new QWidget;
    asker->show();
    alive = asker;
    EXPECT_FALSE(cmsmain::AskYesNo(asker, "Replace?", "Velmora")) << "a box that went answers no";
    EXPECT_TRUE(alive.isNull());
}

TEST(Dialogs, APostedBoxComesAfterTheHandlerAndIsDroppedWithItsOwner) {
    Script script;
    auto owner = std::make_unique<QWidget>();
    cmsmain::PostMessage(owner.get(), "later", "Velmora");
    EXPECT_TRUE(script.boxes.empty()) << "not inside the handler that posted it";
    ASSERT_TRUE(velmora::test::WaitFor([&] { return script.boxes.size() == 1; }));

    cmsmain::PostMessage(owner.get(), "never", "Velmora");
    owner.reset();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(script.boxes, std::vector<std::string>{"later"});
}
