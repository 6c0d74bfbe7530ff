#pragma once

#include <cstdint>
#include <optional>
#include <string>

class QColor;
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

// The boxes and pickers below are built here and run through
// CurrentDialogs().Exec, so a test answers each one like any other dialog:
// the button of a question box as the result, a file dialog by selecting
// the file, a colour dialog by setting its current colour.

// Yes and No, Yes the default; true for Yes.
bool AskYesNo(QWidget* owner, const std::string& text, const std::string& caption);
// Abort, Retry and Ignore; the QMessageBox::StandardButton pressed (Abort
// when the box was closed otherwise).
int AskAbortRetryIgnore(QWidget* owner, const std::string& text, const std::string& caption);
// Retry and Cancel, Retry the default; true for Retry (Cancel when the box
// was closed otherwise).
bool AskRetryCancel(QWidget* owner, const std::string& text, const std::string& caption);
// OK and Cancel, OK the default; true for OK (Cancel when the box was
// closed otherwise). The setup forms' confirmations.
bool AskOkCancel(QWidget* owner, const std::string& text, const std::string& caption);
// An open-file dialog for existing files: `filter` as "WAV (*.wav)",
// `defaultSuffix` without the dot. The file chosen, nullopt on Cancel.
std::optional<std::string> ChooseOpenFile(QWidget* owner, const std::string& caption, const std::string& filter,
                                          const std::string& defaultSuffix);
// A folder chooser titled `caption`, showing folders only. The folder chosen,
// nullopt on Cancel.
std::optional<std::string> ChooseFolder(QWidget* owner, const std::string& caption);
// A colour dialog starting at `initial`; colours are Windows colour values
// (0x00BBGGRR). The colour chosen, nullopt on Cancel.
std::optional<uint32_t> ChooseColour(QWidget* owner, uint32_t initial);
uint32_t ColourValue(const QColor& colour);
QColor ColourOfValue(uint32_t value);

// The program asks to end: the message loop quits, and a loop that has not
// started yet is not entered (a constructor may ask before it runs).
void RequestTerminate();
bool TerminateRequested();
// Lets the application handle the events that are waiting.
void ProcessPendingMessages();

}  // namespace cmsmain
