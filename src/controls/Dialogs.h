#pragma once

#include <QPointer>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

class QColor;
class QDialog;
class QWidget;

// How velmora's forms and the device layer's dialogs show message boxes and
// run modal dialogs. Production code uses the Qt boxes; tests install a
// stand-in that runs the same modal loop and takes focus the same way, and
// only scripts the answer (tests/support/ModalDialogs.h). GUI thread only.
// The namespace is the program's: velmora installs the hook, every dialog of
// the process follows it.
//
// Whatever runs a box runs a nested event loop: the box takes focus (a
// grid's editor closes and is deleted), posted calls and timers run, and the
// window that asked may close. A handler of a short-lived widget posts its
// box instead (PostMessage); code after an inline box holds the form in a
// QPointer and no raw pointer to a child widget.
namespace cmsmain {

class Dialogs {
public:
    enum class Icon { kNone, kInformation, kWarning, kError };

    virtual ~Dialogs() = default;
    // A box with one OK button; returns when it is closed. The box is a
    // child of `owner` (on the heap: an owner that goes takes it along).
    virtual void Message(QWidget* owner, const std::string& text, const std::string& caption,
                         Icon icon) = 0;
    // Runs the dialog modally; its result (QDialog::Accepted or Rejected).
    virtual int Exec(QDialog& dialog) = 0;
};

// A dialog run inline, made on the heap as a child of its owner: when the
// owner closes while the dialog runs, the owner deletes it and this lets it
// be (false then); otherwise it goes with this object. A dialog on the
// stack would be deleted twice.
template <typename T>
class OwnedDialog {
public:
    template <typename... Args>
    explicit OwnedDialog(Args&&... args) : dialog_(new T(std::forward<Args>(args)...)) {}
    ~OwnedDialog() { delete dialog_.data(); }
    OwnedDialog(const OwnedDialog&) = delete;
    OwnedDialog& operator=(const OwnedDialog&) = delete;
    T* operator->() const { return dialog_.data(); }
    T& operator*() const { return *dialog_; }
    explicit operator bool() const { return !dialog_.isNull(); }

private:
    QPointer<T> dialog_;
};

// The dialogs in force: the Qt ones unless a test installed its own.
Dialogs& CurrentDialogs();
// Installs `dialogs` (null: back to the Qt ones); the caller keeps it alive.
void InstallDialogs(Dialogs* dialogs);

// Shorthand for CurrentDialogs().Message.
void ShowMessage(QWidget* owner, const std::string& text, const std::string& caption,
                 Dialogs::Icon icon = Dialogs::Icon::kNone);
// The same box from a queued call, once the caller's handler has returned:
// for handlers of widgets the box's focus change would close (an item
// editor, a menu). Dropped when `owner` is gone by then.
void PostMessage(QWidget* owner, const std::string& text, const std::string& caption,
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
// Forgets an ask to end, for a process that starts the program's windows
// again after they ended (the form tests run many starts in one process).
void ClearTerminateRequest();
// Lets the application handle the events that are waiting.
void ProcessPendingMessages();

}  // namespace cmsmain
