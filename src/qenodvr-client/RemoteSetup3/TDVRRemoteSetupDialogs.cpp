// The generation-3 record page's dialogs: generation 4's detection dialog
// and schedule rule list, with this generation's switches and wizard.
#include "qenodvr-client/RemoteSetup3/TDVRRemoteSetup.h"

#include <QComboBox>

#include "qenodvr-client/RemoteSetup3/TFORM_ScheduleDialog.h"
#include "qenodvr-client/RemoteSetup4/RecordPage.h"
#include "tovik/setup/RemoteSetup.h"

void TDVRRemoteSetup::BITBTN_DetectClick() {
    if (m_selCamera < 0 || m_loadState != 4) return;
    remotesetup4::MotionDialogRun run = remotesetup4::CameraMotionRun(*this, RemoteSetup1, m_selCamera);
    // Motion and mask in group boxes, no note, the plain snapshot, centred
    // on the desktop and on top; a new area is stored without a rule check.
    run.tabs = false;
    run.desktopCentred = true;
    remotesetup4::RunMotionDialog(run);
}

void TDVRRemoteSetup::ScheduleClick() {
    if (m_selCamera < 0 || m_loadState != 4) return;
    auto wizard = [](QWidget* owner, int language, const ScheduleRules& edited, int index,
                     int mode) -> std::optional<ScheduleRules> {
        auto* list = static_cast<TFORM_K7RSUI4Schedule*>(owner);
        return remotesetup4::RunScheduleWizard(
            new TFORM_ScheduleDialog(owner, edited, index, mode, list->m_MaxFrameRate), FORM_ScheduleDialog, language);
    };
    // Below 1.41 the DVR keeps no rules: the list opens empty and what it
    // writes is refused by the setup object.
    remotesetup4::EditCameraSchedule(this, RemoteSetup1, m_selCamera, COMBOBOX_Format->currentText(),
                                     siLang1.language(), wizard, [](TFORM_K7RSUI4Schedule& list) {
                                         list.setObjectName("FORM_Schedule");
                                         list.DesignedPosition = QPoint(112, 103);
                                     });
}
