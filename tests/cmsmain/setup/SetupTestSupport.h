#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cmsmain/Dialogs.h"
#include "support/ModalDialogs.h"

class QDialog;
class QTableWidget;

namespace setup_test {

// Boxes and modal dialogs answered by script, each from inside its own modal
// loop.
class Recorder final : public velmora::test::ModalDialogs {
public:
    using Script = std::function<int(QDialog&)>;

    void OnMessage(const std::string& text, const std::string& caption) override { boxes.push_back(caption + ": " + text); }
    int Answer(QDialog& dialog) override;

    // "caption: text" of every box, plain or question.
    std::vector<std::string> boxes;
    // Object names of the other dialogs, in order.
    std::vector<std::string> seen;
    // None left cancels.
    std::deque<Script> scripts;
};

// A question box: the button pressed.
Recorder::Script Answer(int button);
Recorder::Script ChooseFile(const std::filesystem::path& file);
Recorder::Script ChooseColour(unsigned red, unsigned green, unsigned blue);
// Shows a dialog, runs `act` on it and returns the result it closed with.
template <typename Form>
Recorder::Script Drive(std::function<void(Form&)> act);

// Clicks a cell of a table as the operator would.
void ClickCell(QTableWidget* table, int row, int column);

// A short 8 kHz mono WAV file.
std::filesystem::path WriteWav(const std::filesystem::path& dir);

}  // namespace setup_test

#include <stdexcept>

#include <QDialog>

template <typename Form>
setup_test::Recorder::Script setup_test::Drive(std::function<void(Form&)> act) {
    return [act](QDialog& dialog) {
        auto* form = qobject_cast<Form*>(&dialog);
        if (!form) throw std::runtime_error("unexpected dialog " + dialog.objectName().toStdString());
        dialog.setResult(0);
        dialog.show();
        act(*form);
        return dialog.result();
    };
}
