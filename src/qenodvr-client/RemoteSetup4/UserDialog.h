#pragma once

// The "Add User" dialog every setup form opens from its users page: name,
// password and confirmation, account type, "Dial In Access", the playback or
// export option, "Remote DO Control" and the password expiry. OK refuses an
// empty name or password and a confirmation that differs (emptying both
// boxes), then asks the generation whether the DVR already holds the name.
// A generation's dialog adds its day box and, where it has one, the
// permission grid, then finishes the dialog (FinishUserDialog). Nothing is
// written to a setup object here. GUI thread only.

#include <QDialog>

#include <string>
#include <vector>

#include "platform/TextTable.h"
#include "qenodvr-client/libqenodvr/SetupInputFilters.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace remotesetup4 {

// What a generation's dialog has of the shared design.
struct UserDialogLook {
    const char* formClass;
    QSize size;
    qenodvr::setupfilters::Rule nameRule;
    qenodvr::setupfilters::Rule passwordRule;
    // "DVR Playback" and "Export Log", one above the other's place.
    bool playback;
    bool exportLog;
    bool remoteEventShown;
    // The expiry row stands in a panel (PANEL_expire) the opener moves.
    bool expiryPanel;
    const char* expiryCaption;
    // Centred on the program's main window when first shown.
    bool centred;
    // A name the DVR holds closes the dialog (Cancelled) after its message;
    // else the dialog stays for another name.
    bool takenNameCloses;
};

class UserDialog : public QDialog {
    Q_OBJECT

public:
    ~UserDialog() override;

    platform::FormTexts siLang1;
    void SetLanguage(int language);

    QLabel* LABEL_Title = nullptr;
    QLineEdit* EDIT_Username = nullptr;
    QLineEdit* EDIT_Password = nullptr;
    QLineEdit* EDIT_RePassword = nullptr;
    QComboBox* COMBOBOX_UserType = nullptr;
    QCheckBox* CHECKBOX_DialInAccess = nullptr;
    // Null where the dialog's generation lacks them.
    QCheckBox* CHECKBOX_Playback = nullptr;
    QCheckBox* CHECKBOX_Export = nullptr;
    QCheckBox* CHECKBOX_remoteevent = nullptr;
    QWidget* PANEL_expire = nullptr;
    QCheckBox* CHECKBOX_expire = nullptr;
    QLabel* LABEL_day = nullptr;
    QPushButton* BITBTN_OK = nullptr;
    QPushButton* BITBTN_Cancel = nullptr;

    void BITBTN_OKClick();
    void CHECKBOX_expireClick();

protected:
    UserDialog(QWidget* owner, const UserDialogLook& look);
    // The expiry row's parent, and where its day box goes on it.
    QWidget* ExpiryRow() const;
    QPoint DayAt() const;
    // The buttons and the handlers, once the generation's controls are
    // there; `dayControls` show with the expiry.
    void FinishUserDialog(std::vector<QWidget*> dayControls);
    void showEvent(QShowEvent* event) override;
    // Once, when first shown: the class's own defaults.
    virtual void FormShow() {}
    // Before OK's checks.
    virtual void OkPressed() {}
    // How many of the DVR's accounts hold `name`; -1 when they could not be
    // read.
    virtual int AccountsNamed(const std::string& name) = 0;

private:
    void Translate();

    UserDialogLook look_;
    std::vector<QWidget*> dayControls_;
    bool shown_ = false;
};

}  // namespace remotesetup4
