// "Copy Camera Setting" of the generation-2 record page: the chosen groups
// of the shown camera's settings written over the chosen cameras, in the
// document only; a value the source reads empty leaves the destination's.
#include <QComboBox>
#include <QPointer>

#include <vector>

#include "controls/Dialogs.h"
#include "qenodvr-client/RemoteSetup2/TDVRRemoteSetup2.h"
#include "qenodvr-client/RemoteSetup2/TFORM_K7RSUI2CopyCam.h"
#include "qenodvr-client/RemoteSetup4/CopyCamSteps.h"
#include "tovik/setup/RemoteSetup.h"

TFORM_K7RSUI2CopyCam* FORM_K7RSUI2CopyCam = nullptr;

TFORM_K7RSUI2CopyCam::TFORM_K7RSUI2CopyCam(QWidget* owner) : RemoteSetup3CopyCam(owner, "TFORM_K7RSUI2CopyCam") {
    setObjectName("K7RSUI2CopyCam");
}

TFORM_K7RSUI2CopyCam::~TFORM_K7RSUI2CopyCam() = default;

void TDVRRemoteSetup2::BUTTON_CopyCamClick() {
    if (m_loadState != 4 || COMBOBOX_Camno->currentIndex() < 0) return;
    QPointer<TDVRRemoteSetup2> self(this);
    auto dialog = std::make_unique<TFORM_K7RSUI2CopyCam>(this);
    FORM_K7RSUI2CopyCam = dialog.get();
    dialog->SetLanguage(siLang1.language());
    SaveCamera(m_pageCamera);
    // Cameras by their numbers: the list skips channels without one, so its
    // positions are no camera indexes.
    const int source = COMBOBOX_Camno->currentText().toInt() - 1;
    dialog->MarkSource(source + 1);
    const int cameras = std::min(m_cameras, int(kMaxCameras));
    int used = cameras;
    if (m_apiVersion >= 140) {
        used = 0;
        for (int c = 0; c < cameras; ++c) {
            if (Cam(c, "camtype") == "Analog") ++used;
        }
    }
    // Four, eight or twelve cameras show their rows only.
    if (used == 4 || used == 8 || used == 12) {
        for (int row = used / 4; row < 4; ++row) dialog->PANEL_D[std::size_t(row)]->hide();
    }
    dialog->m_product = m_product;
    dialog->m_cameras = cameras;
    const int result = cmsmain::CurrentDialogs().Exec(*dialog);
    FORM_K7RSUI2CopyCam = nullptr;
    if (!self || result != QDialog::Accepted) return;

    // The week is kept in one attribute; an empty value the source reads
    // leaves the destination's.
    remotesetup4::CopyCamGroups groups{
        .record = {"enable", "resxy"}, .motion = {"sensor"}, .schedule = {"week_hour"}, .skipEmpty = true};
    if (m_apiVersion < 132) groups.record.push_back("format");
    for (const char* attr : {"quality", "frate", "srate", "prerec", "postrec", "sign", "bw", "osdtime", "osdname"})
        groups.record.push_back(attr);
    if (m_newQuality) {
        for (const char* attr : {"motion", "di", "event_rec_mode", "event_high_frate", "event_low_frate", "save_disk_space"})
            groups.record.push_back(attr);
    }
    for (int panel = 1; panel <= std::min(used, int(kMaxCameras)); ++panel) {
        if (dialog->Chosen(panel)) remotesetup4::CopyCamTo(*RemoteSetup1, source, panel - 1, groups, dialog->Choice());
    }
}
