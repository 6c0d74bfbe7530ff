#pragma once

// Answers the device dialogs' boxes and modal dialogs from inside their modal
// loops: each modal run takes the next step of a script, which may work the
// dialog (it is shown meanwhile) and says how it ends.

#include <QDialog>
#include <QMessageBox>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "support/ModalDialogs.h"

namespace dialog_test {

class DialogScript final : public velmora::test::ModalDialogs {
public:
    using Step = std::function<int(QDialog&)>;

    void OnMessage(const std::string& text, const std::string& caption) override {
        boxes.push_back(caption + ": " + text);
        if (onMessage) onMessage(text, caption);
    }
    int Answer(QDialog& dialog) override {
        runs.push_back(dialog.objectName().toStdString());
        if (steps.empty()) {
            unexpected.push_back(dialog.objectName().toStdString());
            return QDialog::Rejected;
        }
        Step step = std::move(steps.front());
        steps.pop_front();
        return step(dialog);
    }

    void Then(Step step) { steps.push_back(std::move(step)); }
    // A step that only answers.
    void ThenAnswer(int result) {
        Then([result](QDialog&) { return result; });
    }

    std::vector<std::string> boxes;
    // The object names of the dialogs run, in order.
    std::vector<std::string> runs;
    // Dialogs run when the script had no step left.
    std::vector<std::string> unexpected;
    std::deque<Step> steps;
    std::function<void(const std::string& text, const std::string& caption)> onMessage;
};

}  // namespace dialog_test
