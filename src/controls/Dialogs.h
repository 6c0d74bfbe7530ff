#pragma once

#include <string>

class QDialog;
class QWidget;

// How velmora's forms and the device layer's dialogs show message boxes and
// run modal dialogs. Production code uses the Qt boxes; tests install a
// recorder that answers without a nested event loop. GUI thread only. The
// namespace is the program's: velmora installs the hook, every dialog of the
// process follows it.
namespace cmsmain {

class Dialogs {
public:
    enum class Icon { kNone, kInformation, kWarning, kError };

    virtual ~Dialogs() = default;
    // A box with one OK button; returns when it is closed.
    virtual void Message(QWidget* owner, const std::string& text, const std::string& caption,
                         Icon icon) = 0;
    // Runs the dialog modally; its result (QDialog::Accepted or Rejected).
    virtual int Exec(QDialog& dialog) = 0;
};

// The dialogs in force: the Qt ones unless a test installed its own.
Dialogs& CurrentDialogs();
// Installs `dialogs` (null: back to the Qt ones); the caller keeps it alive.
void InstallDialogs(Dialogs* dialogs);

// Shorthand for CurrentDialogs().Message.
void ShowMessage(QWidget* owner, const std::string& text, const std::string& caption,
                 Dialogs::Icon icon = Dialogs::Icon::kNone);

// The program asks to end: the message loop quits, and a loop that has not
// started yet is not entered (a constructor may ask before it runs).
void RequestTerminate();
bool TerminateRequested();
// Lets the application handle the events that are waiting.
void ProcessPendingMessages();

}  // namespace cmsmain
