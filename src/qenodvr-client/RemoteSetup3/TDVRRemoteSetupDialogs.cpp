// The generation-3 record page's dialogs: the detection dialog and the
// schedule rule list with its wizard, the twins of generation 4's.
#include "qenodvr-client/RemoteSetup3/TDVRRemoteSetup.h"

#include <QComboBox>
#include <QPointer>

#include "controls/Dialogs.h"
#include "qenodvr-client/RemoteSetup3/TFORM_ScheduleDialog.h"
#include "qenodvr-client/RemoteSetup4/RecordRules.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4Motion.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4Schedule.h"
#include "qenodvr-client/libqenodvr/SetupFrameRules.h"
#include "tovik/setup/RemoteSetup.h"

void TDVRRemoteSetup::BITBTN_DetectClick() {
    if (m_selCamera < 0 || m_loadState != 4) return;
    const int camera = m_selCamera;
    remotesetup4::MotionDialogRun run;
    run.owner = this;
    run.language = siLang1.language();
    run.server = {m_host, int(qenodvr::setupframe::LeadingNumber(m_port)), m_userName, m_password};
    run.camera = camera;
    // Motion and mask in group boxes, no note, the plain snapshot, centred
    // on the desktop and on top; a new area is stored without a rule check.
    run.tabs = false;
    run.desktopCentred = true;
    platform::ComPtr<RemoteSetup> setup = RemoteSetup1;
    run.get = [setup, camera](const char* attr) {
        std::string value;
        setup->GetCam(camera, attr, &value);
        return value;
    };
    run.set = [setup, camera](const char* attr, const std::string& value) { setup->SetCam(camera, attr, value); };
    remotesetup4::RunMotionDialog(run);
}

void TDVRRemoteSetup::ScheduleClick() {
    if (m_selCamera < 0 || m_loadState != 4) return;
    QPointer<TDVRRemoteSetup> self(this);
    const int camera = m_selCamera;
    platform::ComPtr<RemoteSetup> setup = RemoteSetup1;
    // Below 1.41 the DVR keeps no rules: the list opens empty and what it
    // writes is refused by the setup object.
    const ScheduleRules rules = remotesetup4::ReadScheduleRules(*setup, camera);
    const std::optional<int> top = remotesetup4::ScheduleTopRate(this, COMBOBOX_Format->currentText());
    if (!top) return;
    auto wizard = [](QWidget* owner, int language, const ScheduleRules& edited, int index,
                     int mode) -> std::optional<ScheduleRules> {
        auto* list = static_cast<TFORM_K7RSUI4Schedule*>(owner);
        auto* dialog = new TFORM_ScheduleDialog(owner, edited, index, mode, list->m_MaxFrameRate);
        QPointer<TFORM_ScheduleDialog> guard(dialog);
        FORM_ScheduleDialog = dialog;
        dialog->SetLanguage(language);
        const int result = cmsmain::CurrentDialogs().Exec(*dialog);
        FORM_ScheduleDialog = nullptr;
        if (!guard) return std::nullopt;
        std::optional<ScheduleRules> out;
        if (result == QDialog::Accepted) out = dialog->GetScheduleData();
        delete dialog;
        return out;
    };
    auto* list = new TFORM_K7RSUI4Schedule(this, rules, *top, wizard);
    QPointer<TFORM_K7RSUI4Schedule> guard(list);
    list->setObjectName("FORM_Schedule");
    list->DesignedPosition = QPoint(112, 103);
    FORM_K7RSUI4Schedule = list;
    list->SetLanguage(siLang1.language());
    const int result = cmsmain::CurrentDialogs().Exec(*list);
    FORM_K7RSUI4Schedule = nullptr;
    if (!self || !guard) return;
    const ScheduleRules edited = list->GetScheduleData();
    delete list;
    if (result == QDialog::Accepted) remotesetup4::WriteScheduleRules(*setup, camera, edited);
}
