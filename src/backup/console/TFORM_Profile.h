#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "platform/TextTable.h"

class CXMLParser;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;
struct CMS_CONFIG;

namespace backup {
class TFORM_ADODataSetCenter;
}
namespace platform {
class Autostart;
class NamedLock;
class SettingsStore;
}  // namespace platform

namespace fennick {

// What the profile window hands the main window it builds.
struct MainArgs {
    QWidget* owner = nullptr;
    bool debugSwitch = false;
    std::filesystem::path rootPath;  // the root data folder
    std::string profileName;         // empty in view mode
    int programMode = 1;             // 0 view mode, 1 backup mode
    std::string startFile;           // view mode: the first argument
    CMS_CONFIG* config = nullptr;    // the profile window's record
    int language = 1;
};

using MainWindowFactory = std::function<std::unique_ptr<QWidget>(const MainArgs&)>;

// What the profile window takes from its surroundings; tests hand in their
// own, the program the defaults.
struct ProfileServices {
    // Builds the main window; required.
    MainWindowFactory mainWindow;
    // Runs the history viewer modally; null: the button opens nothing.
    std::function<void(QWidget* owner, int language)> historyLog;
    // The Run entry "Fennick"; null: the user's.
    platform::Autostart* autostart = nullptr;
    // The settings of the debug switch; null: the user's store.
    platform::SettingsStore* settings = nullptr;
    // The root data folder; empty: VelmoraDataDir()/GetVersionFolderName().
    std::filesystem::path rootPath;
    // The version text LIST files must start with; empty:
    // GetVersionFolderName().
    std::string versionFolderName;
    // The command line after the program's name.
    std::vector<std::string> arguments;
};

// fennick's profile window, the program's main form: lists the profiles of
// profiles.xml, opens one with its read/write password, opens the
// auto-login profile by itself when the Run entry is there, starts view mode
// on a backup database, and shows the main window of what it opened
// modally; when that closes, the program ends. It logs to FKLog.mdb through
// the data module and one login row into the root cmslog.mdb.
//
// GUI thread only. The prompt, the boxes and the main window run nested
// event loops; every handler checks afterwards that the form still exists.
class TFORM_Profile : public QWidget {
    Q_OBJECT

public:
    TFORM_Profile(QWidget* owner, backup::TFORM_ADODataSetCenter& data, ProfileServices services);
    ~TFORM_Profile() override;

    void SetLanguage(int language);
    int language() const { return siLang1.language(); }

    void LoadProfileList();
    int ReadProfileKind(const std::string& name) const;
    void PasswordLogin(const std::string& name);
    void OpenProfile(const std::string& name, int mode);
    void StartUp();
    std::string ReadRegistry();
    void RegStartWindowRun(bool on);
    bool ReadConfig();
    void WriteLoginLog(int kind, int code, const std::string& name, const std::string& text);

    // A second start asked to see the program: the main window, maximized
    // and in front; nothing when none is open.
    void BringMainWindowToFront();

    const std::filesystem::path& rootPath() const { return m_RootPath; }
    int startMode() const { return m_StartMode; }
    QWidget* mainForm() const { return m_MainForm.get(); }
    CMS_CONFIG& config() { return *m_Config; }

    platform::FormTexts siLang1{"fennick::TFORM_Profile"};

    QLabel* Label1 = nullptr;
    QListWidget* LISTVIEW_Profile = nullptr;
    QToolButton* SpeedButton6 = nullptr;  // Open
    QToolButton* SpeedButton1 = nullptr;  // Close
    QPushButton* Button1 = nullptr;       // Log view

public slots:
    void SpeedButton6Click();
    void SpeedButton1Click();
    void LISTVIEW_ProfileDblClick();
    void Button1Click();

signals:
    // The window has closed: the program ends.
    void Closed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();
    bool FormCloseQuery();
    void FormClose();
    void PostClose();
    // Loads <root><name>/server.xml into m_Config; false, after a box that
    // says why, when the profile cannot be opened.
    bool LoadProfileConfig(const std::string& name);
    // An auto-login that opened nothing: the list is shown again.
    void ShowListAgain();
    void Box(const std::string& text, const std::string& caption);

    backup::TFORM_ADODataSetCenter& data_;
    ProfileServices services_;
    std::unique_ptr<platform::Autostart> ownAutostart_;

    std::unique_ptr<CMS_CONFIG> m_Config;
    std::filesystem::path m_RootPath;
    int m_StartMode = 0;
    std::unique_ptr<CXMLParser> m_ProfileList;
    std::unique_ptr<QWidget> m_MainForm;
    std::unique_ptr<platform::NamedLock> profileLock_;
    bool shown_ = false;
    bool closing_ = false;
    bool closed_ = false;
};

// Shows `window` and returns once it has been closed or destroyed.
void RunWindowModal(QWidget* window);

}  // namespace fennick

extern fennick::TFORM_Profile* FORM_Profile;
