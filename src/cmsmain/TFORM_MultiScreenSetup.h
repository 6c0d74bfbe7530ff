#pragma once

#include <string>
#include <vector>

#include <QDialog>

#include "libcms/config/CmsConfigSet.h"
#include "platform/TextTable.h"

class QPushButton;
class QTableWidget;

// The multi-screen setup ("Multi-Screen Setup"): the list of monitors (the
// main window and the monitor windows), each with the screen it is shown
// on. It edits a copy; the caller takes the result with GetConfigData after
// OK. GUI thread only.
class TFORM_MultiScreenSetup : public QDialog {
    Q_OBJECT

public:
    static constexpr int kMaxMonitors = 16;

    // `screenNames`: "None" first, then one name per screen.
    TFORM_MultiScreenSetup(QWidget* owner, const std::vector<std::string>& screenNames,
                           const CMS_CONFIG_DATA* configData);

    void SetLanguage(int language) { siLang1.SetLanguage(language); }
    // Writes the edited monitor list and the screen count into `configData`.
    void GetConfigData(CMS_CONFIG_DATA* configData, std::vector<std::string>& screenNames) const;

    // Empty, or the refusal text of a name.
    enum class NameCheck { kOk, kEmpty, kDuplicated };
    NameCheck CheckNewName(const std::string& name) const;
    void FillScreenList();

    const std::vector<USER_MONITOR_DATA>& Monitors() const { return monitors_; }

    platform::FormTexts siLang1{"TFORM_MultiScreenSetup"};

    QTableWidget* VALUELISTEDIT_ScreenSetupList = nullptr;
    QPushButton* BUTTON_Add = nullptr;
    QPushButton* BUTTON_Delete = nullptr;
    QPushButton* BUTTON_OK = nullptr;
    QPushButton* BUTTON_Cancel = nullptr;

public slots:
    void BUTTON_AddClick();
    void BUTTON_DeleteClick();
    // The pick list of monitor `row` (from 0) changed to its entry `position`.
    void VALUELISTEDIT_ScreenSetupListStringsChange(int row, int position);

private:
    std::vector<USER_MONITOR_DATA> monitors_;
    int32_t screenCount_ = 0;
    std::vector<std::string> screenNames_;
};
