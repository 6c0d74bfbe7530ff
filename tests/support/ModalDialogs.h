#pragma once

#include <string>

#include "controls/Dialogs.h"

class QDialog;
class QFileDialog;
class QString;
class QWidget;

namespace velmora::test {

// The base of every stand-in for the program's boxes and modal dialogs. It
// does to the program around the box what the real one does, and only the
// answer comes from the test: the dialog (a real QMessageBox for a message)
// is shown modally, becomes the active window and takes focus from the
// widget that had it, and a nested event loop runs posted calls, deferred
// deletes and whatever the focus change set going (a grid's editor closes on
// focus-out) before the answer arrives from a call queued in the dialog's
// own loop, never from inside a wait on a worker that the dialog's events
// started or the loop of a box shown over it (those end before the operator
// turns back to the dialog). A handler that
// keeps using a widget across its box fails here as it fails for operators.
//
// Installs itself for its lifetime. GUI thread only.
class ModalDialogs : public cmsmain::Dialogs {
public:
    // An answer that leaves the dialog open; the stand-in asks again after
    // another turn of the loop.
    static constexpr int kKeepOpen = -1;

    ModalDialogs();
    ~ModalDialogs() override;
    ModalDialogs(const ModalDialogs&) = delete;
    ModalDialogs& operator=(const ModalDialogs&) = delete;

    void Message(QWidget* owner, const std::string& text, const std::string& caption, Icon icon) final;
    int Exec(QDialog& dialog) final;

    // Turns of the loop a stand-in waits for the window system to activate
    // the dialog before it makes it active itself.
    static constexpr int kActivationTurns = 20;

protected:
    // A message box is up, focused, with the loop running; it is answered OK
    // when this returns.
    virtual void OnMessage(const std::string& text, const std::string& caption) = 0;
    // The dialog is up, focused, with the loop running: its result, or
    // kKeepOpen. A dialog the answer closed itself (a button it clicked)
    // ends with its own result.
    virtual int Answer(QDialog& dialog) = 0;
};

// Fills a file dialog the stand-in is running as the operator does: opens
// the folder of `path` and types its last part into the name field. The
// name field has the focus while the dialog is up, and QFileDialog's
// selectFile leaves a focused name field as it is, so a script that only
// called selectFile would choose whatever the field held before.
void ChooseInFileDialog(QFileDialog& dialog, const QString& path);

}  // namespace velmora::test
