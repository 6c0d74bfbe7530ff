#pragma once

#include <string>
#include <vector>

#include <QDialog>

#include "cmsmain/TFORM_Setup.h"
#include "libcms/config/CmsConfig.h"
#include "libcms/config/CmsConfigSet.h"
#include "platform/TextTable.h"

class QPushButton;

namespace platform {
class SettingsStore;
}

namespace cmsmain {

struct SetupMenuServices {
    DvrSetupServices setup;
    // The environment setup's settings; null: the user's store.
    platform::SettingsStore* settings = nullptr;
};

}  // namespace cmsmain

// The setup menu ("CMS System Setup Menu") the main window's Setup button
// opens: the DVR setup, the environment setup and the multi-screen setup,
// one at a time, each modal. It edits the main window's view record in
// place and the working copy of the DVR list the main window made for it,
// and tells through the changed flag whether that copy is to be committed:
// the last sub-window closed decides. GUI thread only.
class TFORM_SetupMenu : public QDialog {
    Q_OBJECT

public:
    using Services = cmsmain::SetupMenuServices;

    TFORM_SetupMenu(QWidget* owner, std::string viewFile, CMS_CONFIG_SET* configSet, DVR_LIST* dvrs, bool* changed,
                    int* dvrCount, Services services = {});

    void SetLanguage(int language);
    // The screen list as the menu leaves it; `monitors` must not be empty on
    // entry.
    void GetMonitorData(std::vector<USER_MONITOR_DATA>& monitors) const;

    platform::FormTexts siLang1{"TFORM_SetupMenu"};
    QPushButton* BITBTN_DvrSetup = nullptr;
    QPushButton* BITBTN_CmsSetup = nullptr;
    QPushButton* BITBTN_MultiScreenSetup = nullptr;
    QPushButton* BITBTN_Close = nullptr;

public slots:
    void BITBTN_DvrSetupClick();
    void BITBTN_CmsSetupClick();
    void BITBTN_MultiScreenSetupClick();
    void BITBTN_CloseClick();

private:
    std::string viewFile_;
    CMS_CONFIG_SET* configSet_;
    DVR_LIST* dvrs_;
    bool* changed_;
    int* dvrCount_;
    Services services_;
};

// The DVR setup window while the menu shows it.
extern TFORM_Setup* FORM_Setup;

namespace cmsmain {

struct SetupMenuCall;

// The main window's Setup entry: the menu over the call's working copy,
// shown modally; the screen list it leaves goes back into the call.
void RunSetupMenu(SetupMenuCall& call, SetupMenuServices services = {});

}  // namespace cmsmain
