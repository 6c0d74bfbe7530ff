#pragma once

// The generation-3 "Add User" dialog: the shared design with the local
// columns and "Export Log", whose account type sets the grid and options
// as the users page does on a type change, by each camera's type and the
// DVR's security switches. GUI thread only.

#include "qenodvr-client/RemoteSetup3/RemoteSetup3UserDialog.h"

class TFORM_K7RSUI3User : public RemoteSetup3UserDialog {
    Q_OBJECT

public:
    TFORM_K7RSUI3User(QWidget* owner, RemoteSetup* setup);
    ~TFORM_K7RSUI3User() override;

    // The channels' camera types (m_CameraType codes), set by the opener.
    std::array<int, kCameras> m_CameraType{};

    void COMBOBOX_UserTypeChange();

protected:
    void FormShow() override { COMBOBOX_UserTypeChange(); }
};

// The dialog while the users page runs it; null otherwise.
extern TFORM_K7RSUI3User* FORM_K7RSUI3User;
