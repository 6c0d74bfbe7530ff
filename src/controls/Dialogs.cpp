#include "controls/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

namespace cmsmain {

namespace {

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
        QMessageBox box(qicon, QString::fromStdString(caption), QString::fromStdString(text),
                        QMessageBox::Ok, owner);
        box.exec();
    }
    int Exec(QDialog& dialog) override { return dialog.exec(); }
};

QtDialogs g_qtDialogs;
Dialogs* g_installed = nullptr;
bool g_terminate = false;

}  // namespace

Dialogs& CurrentDialogs() { return g_installed ? *g_installed : g_qtDialogs; }

void InstallDialogs(Dialogs* dialogs) { g_installed = dialogs; }

void ShowMessage(QWidget* owner, const std::string& text, const std::string& caption,
                 Dialogs::Icon icon) {
    CurrentDialogs().Message(owner, text, caption, icon);
}

void RequestTerminate() {
    g_terminate = true;
    QCoreApplication::exit(0);
}

bool TerminateRequested() { return g_terminate; }

void ProcessPendingMessages() { QCoreApplication::processEvents(); }

}  // namespace cmsmain
