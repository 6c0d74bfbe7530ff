#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <QDialog>

#include "libcms/config/CmsConfig.h"
#include "platform/TextTable.h"

class CXMLParser;
class QListWidget;
class QPushButton;

// quillet's profile dialog: velmora's profiles in a list, opened with one of
// the profile's passwords. profiles.xml is only read, never written; names
// that fail the profile-name check are left out. The caller reads the access
// level (999 when nothing was decided) and the profile's name after OK.
// GUI thread only.
class TFORM_Profile : public QDialog {
    Q_OBJECT

public:
    TFORM_Profile(QWidget* owner, CMS_CONFIG* config);
    ~TFORM_Profile() override;

    platform::FormTexts siLang1{"TFORM_Profile"};
    void SetLanguage(int language) { siLang1.SetLanguage(language); }

    QListWidget* LISTVIEW_Profile = nullptr;
    QPushButton* SpeedButton6 = nullptr;  // Open
    QPushButton* SpeedButton1 = nullptr;  // Close

    CMS_CONFIG* m_Config = nullptr;
    std::filesystem::path m_RootPath;
    std::string m_ProfileName;
    int m_AccessLevel = 999;

    void LoadProfileList();
    // 0 for a LIST file of another kind, anything else for none or an
    // auto-login one: the list item's image.
    int ReadListFile(const std::string& name) const;
    void OpenProfile(const std::string& name);
    void SpeedButton6Click();
    void LISTVIEW_ProfileDblClick();
    void SpeedButton1Click();
    void FormClose();

protected:
    void done(int result) override;

private:
    std::unique_ptr<CXMLParser> parser_;
};
