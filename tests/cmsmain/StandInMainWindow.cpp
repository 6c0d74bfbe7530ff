/*
 * Shows a plain window with the profile name and access level behind the IMainWindow interface.
 * MakeStandInMainWindow builds it from the arguments; ShowModal runs it, and EndWithoutAsking
 * closes it from code and reports success even if the window is already gone. These calls share
 * one QPointer, which turns null if the owner deletes the window first.
 */
#include "StandInMainWindow.h"

#include <QLabel>
#include <QMainWindow>
#include <QPointer>

namespace cmsmain {

namespace {

class StandInMainWindow final : public IMainWindow {
public:
    explicit StandInMainWindow(const MainWindowArgs& args) : window_(new QMainWindow(args.owner, Qt::Window)) {
        window_->setObjectName("FORM_Main");
        // Closing merely hides the window, so widget() stays valid until the destructor or the
        // owner deletes it.
        window_->setAttribute(Qt::WA_DeleteOnClose, false);
        window_->setWindowTitle(QString("Velmora - %1").arg(QString::fromStdString(args.profileName)));
        auto* label = new QLabel(
            QString("Profile [%1] is open with %2.")
                .arg(QString::fromStdString(args.profileName),
                     args.accessLevel == 1 ? "full rights (level 1)" : "view-only rights (level 2)"),
            window_);
        label->setObjectName("LABEL_Profile");
        label->setAlignment(Qt::AlignCenter);
        window_->setCentralWidget(label);
        window_->resize(640, 360);
    }
    ~StandInMainWindow() override { delete window_.data(); }

    QWidget* widget() override { return window_; }
    void SetStartupFlag(bool) override {}
    void ShowModal() override { RunWindowModal(window_); }
    bool EndWithoutAsking() override {
        if (window_) window_->close();
        return true;
    }

private:
    QPointer<QMainWindow> window_;
};

}  // namespace

std::unique_ptr<IMainWindow> MakeStandInMainWindow(const MainWindowArgs& args) {
    return std::make_unique<StandInMainWindow>(args);
}

}  // namespace cmsmain
