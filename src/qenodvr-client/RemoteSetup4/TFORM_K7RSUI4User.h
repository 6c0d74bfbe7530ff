#pragma once

// The "Add User" dialog of the generation-4 users page: name, password,
// type and account options of a new account. OK refuses an empty name or
// password, a confirmation that differs and a name the DVR's configuration
// already holds; the dialog then hands back a whole record whose camera
// permissions are the chosen type's defaults (GetUserInfo). Nothing is
// written to the setup object here. GUI thread only.

#include <QDialog>

#include <array>

#include "platform/TextTable.h"
#include "qenodvr-client/RemoteSetup4/Setup4Rules.h"
#include "tovik/typelib/SetupTypes.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RemoteSetup4;
class TCSpinEdit;

class TFORM_K7RSUI4User : public QDialog {
    Q_OBJECT

public:
    TFORM_K7RSUI4User(QWidget* owner, RemoteSetup4* setup);
    ~TFORM_K7RSUI4User() override;

    platform::FormTexts siLang1{"TFORM_K7RSUI4User"};

    QLabel* LABEL_Title = nullptr;
    QLineEdit* EDIT_Username = nullptr;
    QLineEdit* EDIT_Password = nullptr;
    QLineEdit* EDIT_RePassword = nullptr;
    QComboBox* COMBOBOX_UserType = nullptr;
    QCheckBox* CHECKBOX_DialInAccess = nullptr;
    QCheckBox* CHECKBOX_Export = nullptr;
    QCheckBox* CHECKBOX_remoteevent = nullptr;
    QCheckBox* CHECKBOX_expire = nullptr;
    QLabel* LABEL_day = nullptr;
    // The expiry days; its arrows are the up-down (1 to 365, from 1).
    TCSpinEdit* EDIT_day = nullptr;
    QPushButton* BITBTN_OK = nullptr;
    QPushButton* BITBTN_Cancel = nullptr;

    // The channels' camera types, filled by the opener before the run.
    std::array<int, remotesetup4::kMaxCameras> m_CameraType{};

    void COMBOBOX_UserTypeChange();
    void CHECKBOX_expireClick();
    void BITBTN_OKClick();
    // After OK: the new account into `user`, which the caller zeroed.
    void GetUserInfo(USER_INFO_DATA& user) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    RemoteSetup4* m_setup;
    USER_INFO_DATA m_user{};
    bool shown_ = false;
};

// The add dialog while the users page runs it; null otherwise.
extern TFORM_K7RSUI4User* FORM_K7RSUI4User;
