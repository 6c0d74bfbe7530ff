#pragma once

// The "Add User" dialog design of generations 3 and 2 (TFORM_K7RSUI3User,
// TFORM_User): the shared add dialog (remotesetup4::UserDialog) with a day
// box beside its up-down and a permission grid of 16 cameras the operator
// edits here. The caller prepares the grid rows and options before the run
// and reads the controls after OK; the dialog writes nothing to the setup
// object. A name the DVR already has is refused once per account that
// holds it, and the dialog stays open for another name. GUI thread only.

#include <array>

#include "qenodvr-client/RemoteSetup4/UserDialog.h"

class RemoteSetup;
namespace controls {
class UpDown;
}

class RemoteSetup3UserDialog : public remotesetup4::UserDialog {
    Q_OBJECT

public:
    ~RemoteSetup3UserDialog() override;

    static constexpr int kCameras = 16;

    QLineEdit* EDIT_day = nullptr;
    // The day the caller uses (1 to 365); the box beside it is only text.
    controls::UpDown* UPDOWN_day = nullptr;
    QWidget* Panel66 = nullptr;
    QLabel* LABEL_RM = nullptr;
    QLabel* LABEL_RP = nullptr;
    QLabel* LABEL_PTZ = nullptr;
    // Generation 3 only: the local columns' headers and their panels.
    QLabel* LABEL_LocalMonitor = nullptr;
    QLabel* LABEL_LocalPlayback = nullptr;
    QLabel* LABEL_LocalExport = nullptr;
    std::array<QWidget*, kCameras + 1> PANEL_LP_5{};
    std::array<QWidget*, kCameras + 1> PANEL_LE_6{};
    std::array<QWidget*, kCameras> PANEL_USER{};
    std::array<QLabel*, kCameras> LABEL_0{};
    // CHECKBOX_c_n by column (Remote Monitor, Remote Playback, Remote
    // Camera Control, Local Monitor, Local Playback, Local Export) and
    // camera; generation 2 has the first three columns only.
    std::array<std::array<QCheckBox*, kCameras>, 6> CHECKBOX{};

    void Label132Click() { ColumnClick(0); }
    void Label133Click() { ColumnClick(1); }
    void Label134Click() { ColumnClick(2); }

    // A column's boxes as the caller reads them: 16 characters "0"/"1".
    std::string ColumnText(int column) const;
    // The local playback and export columns (generation 3).
    void SetLocalColumnsVisible(bool visible);

protected:
    // `toggles`: the column toggles of the dialog's class, kept for the
    // program's run.
    RemoteSetup3UserDialog(QWidget* owner, RemoteSetup* setup, const char* formClass, bool generation3,
                           std::array<bool, 3>& toggles);
    void OkPressed() override { DayTyped(); }
    int AccountsNamed(const std::string& name) override;

    RemoteSetup* m_setup;

private:
    void ColumnClick(int column);
    // The typed day moves the arrows when it is one.
    void DayTyped();

    std::array<bool, 3>& toggles_;
};
