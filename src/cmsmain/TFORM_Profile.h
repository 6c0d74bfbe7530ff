#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QWidget>

#include "cmsmain/MainWindow.h"
#include "libcms/profiles/ProfileList.h"
#include "libcms/profiles/VersionMigration.h"
#include "platform/TextTable.h"

struct CMS_CONFIG;
class QLabel;
class QListWidget;
class QSystemTrayIcon;
class QTimer;
class QToolButton;

namespace platform {
class NamedLock;
}

namespace cmsmain {

// What the profile manager takes from its surroundings; each has a
// production default, and tests hand in their own.
struct ProfileServices {
    // Free bytes of the disk that holds a folder; 0 when unknown.
    std::function<std::int64_t(const std::string& folder)> freeBytes;
    // Width of the first display in pixels; nullopt when there is none.
    std::function<std::optional<int>()> displayWidth;
    // Builds the main window of an opened profile.
    MainWindowFactory mainWindow;
    // Where the profile list lives and how an older version is carried over.
    cms::ProfileList::Options profileList;
};

}  // namespace cmsmain

// The profile manager, velmora's main form: lists the profiles of
// profiles.xml, opens one after the free-space check and a password (or by
// itself after the auto-login countdown), shows its main window modally and
// ends the program when that closes; creates, edits, deletes, exports and
// imports profiles, and carries an older version's profiles over when it
// first loads the list. The root event database is open on FORM_Event while
// it is shown. GUI thread only; the prompt, the main window, the dialogs and
// the message boxes run nested event loops in which its timer and handlers
// go on, so every command stops the countdown before its first dialog.
class TFORM_Profile : public QWidget {
    Q_OBJECT

public:
    explicit TFORM_Profile(QWidget* owner = nullptr, cmsmain::ProfileServices services = {});
    ~TFORM_Profile() override;

    // Fills the list from profiles.xml; arms the countdown when asked and the
    // auto-login profile is listed.
    void LoadProfileList(bool arm);
    bool SaveProfileList();
    bool IsAutologinProfile(const std::string& name) const;
    void SaveAutologin(const std::string& name, bool on, int type);
    // False (after the message, with the program asked to end) for a display
    // narrower than 800 pixels.
    bool CheckDisplayResolution();
    void LogLobbyEvent(int code, int detail, const std::string& text);

    // Mode 0: with the password prompt; mode 1: auto-login at the stored level.
    void OpenProfile(const std::string& name, int mode);
    // The free-space check of opening; false when the profile must not open.
    bool CheckFreeSpace();
    // Every command stops the auto-login countdown first.
    void StopCountdown();

    // The profile lock (cms::ProfileLockName), the one fennick and the main
    // window's setup take: true when the profile is busy elsewhere (or, after
    // IDS_20 and a request to end, when no lock can be made); false when this
    // form now holds it.
    bool LockProfile(const std::string& name);
    // Releases the held lock: 0, or 1 when none was held.
    int UnlockProfile(const std::string& name);
    // The profile-name check of an imported name; shows why it refuses.
    bool ValidateProfileName(const std::string& name);
    // Settles the name an imported or carried-over profile takes, asking on a
    // clash: overwrite, another name, or cancel (false).
    bool ResolveImportName(std::string& name, bool* overwrite);

    void SetLanguage(int language);
    const std::filesystem::path& RootFolder() const { return profiles_.RootFolder(); }
    cms::ProfileList& Profiles() { return profiles_; }
    // The working configuration handed to the main window.
    CMS_CONFIG& Config() { return *config_; }
    const std::string& AutologinProfile() const { return autologinProfile_; }

    platform::FormTexts siLang1{"TFORM_Profile"};

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QListWidget* LISTVIEW_Profile = nullptr;
    QToolButton* SpeedButton1 = nullptr;  // New
    QToolButton* SpeedButton2 = nullptr;  // Delete
    QToolButton* SpeedButton3 = nullptr;  // Edit
    QToolButton* SpeedButton4 = nullptr;  // Import
    QToolButton* SpeedButton5 = nullptr;  // Export
    QToolButton* SpeedButton6 = nullptr;  // Open
    QToolButton* SpeedButton7 = nullptr;  // Log
    QWidget* Shape1 = nullptr;            // close mark
    QLabel* LABEL_Message = nullptr;
    QTimer* Timer1 = nullptr;
    int Timer1Tag = 0;  // seconds left of the countdown
    // Profiles left out: names profiles.xml holds that cannot be used, and
    // those an older version's folder could not carry over. A line rather
    // than a box, so an unattended auto-login still goes ahead.
    QLabel* LABEL_Notice = nullptr;
    QSystemTrayIcon* TrayIcon_Minimized = nullptr;

public slots:
    void SpeedButton1Click();  // New
    void SpeedButton2Click();  // Delete
    void SpeedButton3Click();  // Edit
    void SpeedButton4Click();  // Import
    void SpeedButton5Click();  // Export
    void LISTVIEW_ProfileClick();
    void LISTVIEW_ProfileDblClick();
    void SpeedButton6Click();
    void SpeedButton7Click();
    void Timer1Timer();
    void FormShow();
    void Shape1MouseUp();
    void Shape1ContextPopup();

signals:
    // The profile manager has closed: the program ends.
    void Closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static cmsmain::ProfileServices WithCarryOver(cmsmain::ProfileServices services, TFORM_Profile* form);
    bool CarryOver(const std::string& storedVersion);
    void ShowNotice(const std::vector<std::string>& refused);
    // The selected profile's name; empty, after "Please Select Profile",
    // when none is selected.
    std::string SelectedProfileOrAsk();
    // LockProfile, and "Please close backup program" when the profile is
    // busy; true when this form now holds the lock.
    bool LockOrTellBusy(const std::string& name);
    void SelectProfileItem(const std::string& name);
    // Reads the profile and asks its read/write password (three tries);
    // the password typed, or nullopt. `allowMissing`: a profile without its
    // server.xml counts as one with empty passwords.
    std::optional<std::string> AskReadWritePassword(const std::string& name, const char* captionId,
                                                     bool allowMissing);
    // The DVRs of the working configuration have passwords to seal.
    bool HasDvrPasswords() const;
    void UpdateCommandButtons();
    void SpeedButton1MouseMove(QToolButton* hovered);
    QToolButton* AddButton(const char* name, const char* text, const char* hint, int index);

    cmsmain::ProfileServices services_;
    cms::ProfileList profiles_;
    std::unique_ptr<CMS_CONFIG> config_;
    std::string autologinProfile_;
    std::unique_ptr<platform::NamedLock> profileLock_;
    cms::CarryOverReport carryOver_;
    bool shown_ = false;
};

extern TFORM_Profile* FORM_Profile;
