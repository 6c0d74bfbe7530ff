/*
 * Shows a modal menu whose buttons each open one modal sub-dialog over data the caller owns.
 * RunSetupMenu builds the dialog, sets language and button state, runs it and copies the screen
 * list back into the call. The click handlers share one path: create the sub-dialog, pass on the
 * menu's language, run it, check that the menu still exists, then write the outcome through the
 * borrowed pointers. The DVR and environment dialogs report through the changed flag; the
 * multi-screen dialog leaves that flag alone and saves the configuration to the view file itself.
 */
#include "cmsmain/TFORM_SetupMenu.h"

#include <cassert>

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "cmsmain/Dialogs.h"
#include "cmsmain/MainWindowHooks.h"
#include "cmsmain/TFORM_CMSSetup.h"
#include "cmsmain/TFORM_MultiScreenSetup.h"
#include "libcms/config/VelmoraXml.h"
#include "platform/SettingsStore.h"

TFORM_Setup* FORM_Setup = nullptr;

namespace {

// The button keys match the buttons' object names. "IDS_2" ends in a space because the screen
// number is appended to it directly.
const platform::TextTableRegistration kSetupMenuTexts("TFORM_SetupMenu", {
    {"Caption", "CMS System Setup Menu"},
    {"IDS_0", "< Multi-screen > Svae File Error."},
    {"IDS_1", "None"},
    {"IDS_2", "Screen "},
    {"BITBTN_DvrSetup", "DVR(S) Setup"},
    {"BITBTN_CmsSetup", "CMS Environment Setup"},
    {"BITBTN_MultiScreenSetup", "Multi-screen Setup"},
    {"BITBTN_Close", "Close"},
});

QPushButton* MenuButton(QWidget* parent, const char* name) {
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    b->setMinimumSize(220, 40);
    return b;
}

}  // namespace

TFORM_SetupMenu::TFORM_SetupMenu(QWidget* owner, std::string viewFile, CMS_CONFIG_SET* configSet, DVR_LIST* dvrs,
                                 bool* changed, int* dvrCount, Services services)
    : QDialog(owner), viewFile_(std::move(viewFile)), configSet_(configSet), dvrs_(dvrs), changed_(changed),
      dvrCount_(dvrCount), services_(std::move(services)) {
    // These pointers are borrowed and must outlive the dialog; the handlers dereference them
    // without further checks.
    assert(configSet_ && dvrs_ && changed_ && dvrCount_);
    setObjectName("FORM_SetupMenu");
    BITBTN_DvrSetup = MenuButton(this, "BITBTN_DvrSetup");
    BITBTN_CmsSetup = MenuButton(this, "BITBTN_CmsSetup");
    BITBTN_MultiScreenSetup = MenuButton(this, "BITBTN_MultiScreenSetup");
    BITBTN_Close = MenuButton(this, "BITBTN_Close");
    auto* layout = new QVBoxLayout(this);
    for (QPushButton* b : {BITBTN_DvrSetup, BITBTN_CmsSetup, BITBTN_MultiScreenSetup, BITBTN_Close}) {
        layout->addWidget(b);
    }
    connect(BITBTN_DvrSetup, &QPushButton::clicked, this, &TFORM_SetupMenu::BITBTN_DvrSetupClick);
    connect(BITBTN_CmsSetup, &QPushButton::clicked, this, &TFORM_SetupMenu::BITBTN_CmsSetupClick);
    connect(BITBTN_MultiScreenSetup, &QPushButton::clicked, this, &TFORM_SetupMenu::BITBTN_MultiScreenSetupClick);
    connect(BITBTN_Close, &QPushButton::clicked, this, &TFORM_SetupMenu::BITBTN_CloseClick);
    // The buttons are created without text, so this call gives them their first labels and has to
    // come after all four exist.
    SetLanguage(siLang1.language());
}

void TFORM_SetupMenu::SetLanguage(int language) {
    siLang1.SetLanguage(language);
    setWindowTitle(siLang1.q("Caption"));
    BITBTN_DvrSetup->setText(siLang1.q("BITBTN_DvrSetup"));
    BITBTN_CmsSetup->setText(siLang1.q("BITBTN_CmsSetup"));
    BITBTN_MultiScreenSetup->setText(siLang1.q("BITBTN_MultiScreenSetup"));
    BITBTN_Close->setText(siLang1.q("BITBTN_Close"));
}

void TFORM_SetupMenu::GetMonitorData(std::vector<USER_MONITOR_DATA>& monitors) const {
    assert(monitors.size() > 0 && "MonitorData.size() > 0");
    // The whole vector is replaced, so its size on entry does not limit the result.
    monitors = configSet_->CONFIG_DATA.MONITOR_LIST;
}

void TFORM_SetupMenu::BITBTN_DvrSetupClick() {
    const QPointer<TFORM_SetupMenu> alive(this);
    auto setup = std::make_unique<TFORM_Setup>(this, dvrs_, dvrCount_, services_.setup);
    FORM_Setup = setup.get();
    setup->SetLanguage(siLang1.language());
    setup->SetGridHeaders();
    const int result = cmsmain::CurrentDialogs().Exec(*setup);
    // The global is cleared before the check below because it has to be reset even when the menu
    // is gone.
    FORM_Setup = nullptr;
    // The flag is reached through a member, so it is off limits once the menu has been destroyed.
    // The result overwrites the flag: a cancelled DVR setup turns an earlier true back to false.
    if (!alive) return;
    *changed_ = result == QDialog::Accepted;
}

void TFORM_SetupMenu::BITBTN_CmsSetupClick() {
    const QPointer<TFORM_SetupMenu> alive(this);
    platform::SettingsStore& store = services_.settings ? *services_.settings : platform::SettingsStore::Default();
    auto setup = std::make_unique<TFORM_CMSSetup>(this, dvrs_, configSet_, store);
    setup->SetLanguage(siLang1.language());
    // The dialog's result is ignored: closing it either way sets the flag.
    cmsmain::CurrentDialogs().Exec(*setup);
    if (!alive) return;
    *changed_ = true;
}

void TFORM_SetupMenu::BITBTN_MultiScreenSetupClick() {
    std::vector<std::string> names{siLang1("IDS_1")};
    // Position equals screen number, with "None" at 0: a SCREEN_COUNT of 2 gives "None", "Screen
    // 1", "Screen 2".
    for (int k = 1; k <= configSet_->CONFIG_DATA.SCREEN_COUNT; ++k) names.push_back(siLang1("IDS_2") + std::to_string(k));
    const QPointer<TFORM_SetupMenu> alive(this);
    auto setup = std::make_unique<TFORM_MultiScreenSetup>(this, names, &configSet_->CONFIG_DATA);
    setup->SetLanguage(siLang1.language());
    const int result = cmsmain::CurrentDialogs().Exec(*setup);
    if (!alive || result != QDialog::Accepted) return;
    setup->GetConfigData(&configSet_->CONFIG_DATA, names);
    // The configuration in memory is updated first, and a failed save does not roll it back.
    if (SaveConfigSetToXml(viewFile_, configSet_) != cms::ConfigSetSave::Written) {
        cmsmain::ShowMessage(this, siLang1("IDS_0"), "Velmora");
    }
}

void TFORM_SetupMenu::BITBTN_CloseClick() { close(); }

namespace cmsmain {

void RunSetupMenu(SetupMenuCall& call, SetupMenuServices services) {
    auto menu = std::make_unique<TFORM_SetupMenu>(call.owner, call.viewFile.string(), call.set, call.dvrs,
                                                  call.changed, call.dvrCount, std::move(services));
    // Has to precede Exec, since the sub-dialogs take their language from the menu.
    menu->SetLanguage(call.language);
    menu->BITBTN_MultiScreenSetup->setEnabled(call.multiScreen);
    const QPointer<TFORM_SetupMenu> alive(menu.get());
    CurrentDialogs().Exec(*menu);
    if (!alive) {
        // Letting go without deleting matters here: Qt has already destroyed the menu, and the
        // unique_ptr would delete it a second time.
        menu.release();  // its owner went with it
        return;
    }
    // An empty list means the caller gets none back, which also keeps GetMonitorData's
    // precondition.
    if (!call.monitors.empty()) menu->GetMonitorData(call.monitors);
}

}  // namespace cmsmain
