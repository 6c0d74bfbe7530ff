#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "support/ModalDialogs.h"

class QAbstractButton;
class QDialog;
class QSpinBox;
class QTableWidget;

namespace console_test {

// A script's answer that leaves the dialog open; the script is asked again
// after another turn of the loop.
inline constexpr int kKeepOpen = velmora::test::ModalDialogs::kKeepOpen;

// fennick's boxes and modal dialogs as operators meet them, through the
// shared stand-in: boxes are noted; questions and dialogs take the next
// script. Installs itself for its lifetime.
class Boxes final : public velmora::test::ModalDialogs {
public:
    using Script = std::function<int(QDialog&)>;

    // "caption: text" of every box and question, in order.
    std::vector<std::string> boxes;
    // None left: a question is answered with its escape button, a dialog
    // with Cancel.
    std::deque<Script> scripts;

protected:
    void OnMessage(const std::string& text, const std::string& caption) override;
    int Answer(QDialog& dialog) override;
};

// A question's button (QMessageBox::Yes, ...).
Boxes::Script Press(int button);
// Does `act` inside the dialog's modal loop; the dialog ends with what
// `act` closed it with, else Cancel.
Boxes::Script Act(std::function<void(QDialog&)> act);

// Runs `dialog` modally through the program's hook with `act` as its answer;
// the result it closed with.
int RunDialog(Boxes& boxes, QDialog& dialog, std::function<void(QDialog&)> act);

// A click on a check box's or radio button's indicator (a box stretched by
// its layout takes clicks only on its indicator and text).
void ClickBox(QAbstractButton* box);
// One click on a spin box's up or down arrow.
void ClickArrow(QSpinBox* box, bool up);
// Clicks a cell as the operator would.
void ClickCell(QTableWidget* table, int row, int column);

}  // namespace console_test
