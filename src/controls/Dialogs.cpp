/*
 * Shows message boxes, questions and file, folder and colour choosers, and records requests to end
 * the program. Each question or chooser builds its Qt dialog and passes it to CurrentDialogs,
 * which is either the installed implementation or the built-in Qt one, so a replacement can supply
 * the answers. The built-in one runs the dialog in a nested event loop, so other handlers can run
 * before a helper returns.
 */
#include "controls/Dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

namespace cmsmain {

namespace {

// A dialog blocks the window it was opened from, with that window's own
// windows, and no other: the playback window stays usable while the main
// window's setup is open, and the main window while the playback window's
// download runs. A dialog without an owner blocks the whole program.
int RunModal(QDialog& dialog) {
    // A modality the caller has already set is kept; only a dialog without one gets a default.
    if (dialog.windowModality() == Qt::NonModal) {
        dialog.setWindowModality(dialog.parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    }
    return dialog.exec();
}

class QtDialogs final : public Dialogs {
public:
    void Message(QWidget* owner, const std::string& text, const std::string& caption,
                 Icon icon) override {
        QMessageBox::Icon qicon = QMessageBox::NoIcon;
        switch (icon) {
            case Icon::kInformation: qicon = QMessageBox::Information; break;
            case Icon::kWarning: qicon = QMessageBox::Warning; break;
            case Icon::kError: qicon = QMessageBox::Critical; break;
            case Icon::kNone: break;
        }
        OwnedDialog<QMessageBox> box(qicon, QString::fromStdString(caption), QString::fromStdString(text),
                                     QMessageBox::Ok, owner);
        RunModal(*box);
    }
    int Exec(QDialog& dialog) override { return RunModal(dialog); }
};

QtDialogs g_qtDialogs;
Dialogs* g_installed = nullptr;
bool g_terminate = false;

}  // namespace

Dialogs& CurrentDialogs() { return g_installed ? *g_installed : g_qtDialogs; }

// Only the pointer is kept, so the object must stay alive while installed. Passing null goes back
// to the Qt dialogs.
void InstallDialogs(Dialogs* dialogs) { g_installed = dialogs; }

void ShowMessage(QWidget* owner, const std::string& text, const std::string& caption,
                 Dialogs::Icon icon) {
    CurrentDialogs().Message(owner, text, caption, icon);
}

void PostMessage(QWidget* owner, const std::string& text, const std::string& caption, Dialogs::Icon icon) {
    if (!owner) {
        // Queued, so the caller carries on and the box opens later from the event loop. Without an
        // owner, the application object serves as the context the call needs.
        QMetaObject::invokeMethod(
            qApp, [text, caption, icon] { ShowMessage(nullptr, text, caption, icon); }, Qt::QueuedConnection);
        return;
    }
    // With the owner as context, Qt drops the queued call if the owner is destroyed first, so the
    // captured pointer is not used after that. The texts are captured by value because the
    // caller's strings may be gone by then.
    QMetaObject::invokeMethod(
        owner, [owner, text, caption, icon] { ShowMessage(owner, text, caption, icon); }, Qt::QueuedConnection);
}

bool AskYesNo(QWidget* owner, const std::string& text, const std::string& caption) {
    OwnedDialog<QMessageBox> box(QMessageBox::Question, QString::fromStdString(caption), QString::fromStdString(text),
                           QMessageBox::Yes | QMessageBox::No, owner);
    box->setDefaultButton(QMessageBox::Yes);
    // Any result other than Yes counts as no.
    return CurrentDialogs().Exec(*box) == QMessageBox::Yes;
}

int AskAbortRetryIgnore(QWidget* owner, const std::string& text, const std::string& caption) {
    OwnedDialog<QMessageBox> box(QMessageBox::Warning, QString::fromStdString(caption), QString::fromStdString(text),
                           QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, owner);
    const int answer = CurrentDialogs().Exec(*box);
    // Callers get one of three values: anything else, such as the 0 of QDialog::Rejected from an
    // installed implementation, becomes Abort.
    if (answer == QMessageBox::Retry || answer == QMessageBox::Ignore) return answer;
    return QMessageBox::Abort;
}

bool AskRetryCancel(QWidget* owner, const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::Warning, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Retry | QMessageBox::Cancel, owner);
    box.setDefaultButton(QMessageBox::Retry);
    return CurrentDialogs().Exec(box) == QMessageBox::Retry;
}

bool AskOkCancel(QWidget* owner, const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::Question, QString::fromStdString(caption), QString::fromStdString(text),
                    QMessageBox::Ok | QMessageBox::Cancel, owner);
    box.setDefaultButton(QMessageBox::Ok);
    return CurrentDialogs().Exec(box) == QMessageBox::Ok;
}

std::optional<std::string> ChooseOpenFile(QWidget* owner, const std::string& caption, const std::string& filter,
                                          const std::string& defaultSuffix) {
    OwnedDialog<QFileDialog> dialog(owner, QString::fromStdString(caption));
    dialog->setObjectName("OpenDialog");
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QString::fromStdString(filter));
    dialog->setDefaultSuffix(QString::fromStdString(defaultSuffix));
    // The dialog is tested again because it may no longer exist once Exec returns; the order of
    // the conditions keeps selectedFiles from being called on it then.
    if (CurrentDialogs().Exec(*dialog) != QDialog::Accepted || !dialog || dialog->selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog->selectedFiles().first().toStdString();
}

std::optional<std::string> ChooseFolder(QWidget* owner, const std::string& caption) {
    OwnedDialog<QFileDialog> dialog(owner, QString::fromStdString(caption));
    dialog->setObjectName("FolderDialog");
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    if (CurrentDialogs().Exec(*dialog) != QDialog::Accepted || !dialog || dialog->selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog->selectedFiles().first().toStdString();
}

uint32_t ColourValue(const QColor& colour) {
    // Red takes the lowest byte: red 255, green 128, blue 0 gives 0x0080FF, or 33023. Alpha is not
    // kept.
    return uint32_t(colour.red()) | uint32_t(colour.green()) << 8 | uint32_t(colour.blue()) << 16;
}

// The inverse of ColourValue; bits 24 and up are ignored and the colour comes out opaque.
QColor ColourOfValue(uint32_t value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

std::optional<uint32_t> ChooseColour(QWidget* owner, uint32_t initial) {
    OwnedDialog<QColorDialog> dialog(ColourOfValue(initial), owner);
    dialog->setObjectName("ColorDialog");
    if (CurrentDialogs().Exec(*dialog) != QDialog::Accepted || !dialog) return std::nullopt;
    // A scripted answer sets the current colour without the dialog's own
    // accept, which is what fills selectedColor().
    const QColor chosen = dialog->selectedColor().isValid() ? dialog->selectedColor() : dialog->currentColor();
    return ColourValue(chosen);
}

void RequestTerminate() {
    // QCoreApplication::exit only tells the event loop to leave and then returns here. The flag
    // outlasts it until ClearTerminateRequest, so code that resumes afterwards can still learn
    // that the end was asked for.
    g_terminate = true;
    QCoreApplication::exit(0);
}

bool TerminateRequested() { return g_terminate; }

void ClearTerminateRequest() { g_terminate = false; }

// Event handlers run inside this call, so a caller's state may have changed when it returns.
void ProcessPendingMessages() { QCoreApplication::processEvents(); }

}  // namespace cmsmain
