#pragma once

// The "Add User" dialog of the generation-4 users page: name, password,
// type and account options of a new account. OK refuses an empty name or
// password, a confirmation that differs and a name the DVR's configuration
// already holds; the dialog then hands back a whole record whose camera
// permissions are the chosen type's defaults (GetUserInfo). Nothing is
// written to the setup object here. GUI thread only.

#include <array>

#include "qenodvr-client/RemoteSetup4/Setup4Rules.h"
#include "qenodvr-client/RemoteSetup4/UserDialog.h"
#include "tovik/typelib/SetupTypes.h"

class RemoteSetup4;
class TCSpinEdit;

class TFORM_K7RSUI4User : public remotesetup4::UserDialog {
    Q_OBJECT

public:
    TFORM_K7RSUI4User(QWidget* owner, RemoteSetup4* setup);
    ~TFORM_K7RSUI4User() override;

    // The expiry days; its arrows are the up-down (1 to 365, from 1).
    TCSpinEdit* EDIT_day = nullptr;

    // The channels' camera types, filled by the opener before the run.
    std::array<int, remotesetup4::kMaxCameras> m_CameraType{};

    void COMBOBOX_UserTypeChange();
    // After OK: the new account into `user`, which the caller zeroed.
    void GetUserInfo(USER_INFO_DATA& user) const;

protected:
    void FormShow() override { COMBOBOX_UserTypeChange(); }
    int AccountsNamed(const std::string& name) override;

private:
    RemoteSetup4* m_setup;
    USER_INFO_DATA m_user{};
};

// The add dialog while the users page runs it; null otherwise.
extern TFORM_K7RSUI4User* FORM_K7RSUI4User;
