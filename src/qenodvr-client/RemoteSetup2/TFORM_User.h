#pragma once

// The generation-2 "Add User" dialog: the shared design with the three
// remote columns and "DVR Playback"; the account type changes nothing
// else. GUI thread only.

#include "qenodvr-client/RemoteSetup3/RemoteSetup3UserDialog.h"

class TFORM_User : public RemoteSetup3UserDialog {
    Q_OBJECT

public:
    TFORM_User(QWidget* owner, RemoteSetup* setup);
    ~TFORM_User() override;
};

// The dialog while the users page runs it; null otherwise.
extern TFORM_User* FORM_User;
