// "Copy Camera Setting" of the generation-3 record page: the chosen groups
// of the shown camera's settings written over the chosen cameras, in the
// document only, through the steps generation 4 copies with.
#include <QComboBox>
#include <QPointer>

#include <vector>

#include "controls/Dialogs.h"
#include "qenodvr-client/RemoteSetup3/TDVRRemoteSetup.h"
#include "qenodvr-client/RemoteSetup3/TFORM_K7RSUI3CopyCam.h"
#include "qenodvr-client/RemoteSetup4/CopyCamSteps.h"
#include "qenodvr-client/libqenodvr/SetupFrameRules.h"
#include "tovik/setup/RemoteSetup.h"

// Points at the dialog while it is open, without owning it. BUTTON_CopyCamClick sets it and puts
// it back to null once Exec returns.
TFORM_K7RSUI3CopyCam* FORM_K7RSUI3CopyCam = nullptr;

TFORM_K7RSUI3CopyCam::TFORM_K7RSUI3CopyCam(QWidget* owner) : RemoteSetup3CopyCam(owner, "TFORM_K7RSUI3CopyCam") {
    setObjectName("K7RSUI3CopyCam");
}

TFORM_K7RSUI3CopyCam::~TFORM_K7RSUI3CopyCam() = default;

void TDVRRemoteSetup::BUTTON_CopyCamClick() {
    if (m_loadState != 4 || m_selCamera < 0) return;
    QPointer<TDVRRemoteSetup> self(this);
    auto dialog = std::make_unique<TFORM_K7RSUI3CopyCam>(this);
    FORM_K7RSUI3CopyCam = dialog.get();
    dialog->SetLanguage(siLang1.language());
    // The shown camera is saved before anything is copied, so edits still on the page are part of
    // what the other cameras receive.
    SaveCamera(m_pageCamera);
    const int source = m_selCamera;
    // Cameras count from 0 and panels from 1, so source camera 2 greys panel 3.
    dialog->MarkSource(source + 1);
    if (m_apiVersion >= 140) {
        for (int k = 0; k < kMaxCameras && std::size_t(k) < m_CameraType.size(); ++k) {
            if (m_CameraType[std::size_t(k)] == qenodvr::setupframe::kNoCamera) dialog->Blank(k + 1);
        }
    }
    // Both values must be set before Exec, because the dialog reads them on each panel click to
    // find the linked panels.
    dialog->m_product = m_product;
    dialog->m_cameras = std::min(m_cameras, int(kMaxCameras));
    const int result = cmsmain::CurrentDialogs().Exec(*dialog);
    FORM_K7RSUI3CopyCam = nullptr;
    if (!self || result != QDialog::Accepted) return;

    remotesetup4::CopyCamGroups groups;
    groups.record = {"enable", "resxy"};
    // The "format" attribute is copied only below API version 132.
    if (m_apiVersion < 132) groups.record.push_back("format");
    for (const char* attr : {"quality", "sign", "bw", "osdtime", "osdname"}) groups.record.push_back(attr);
    if (m_newQuality) groups.record.push_back("save_disk_space");
    groups.motion = {"sensor", "srate", "mask_status", "mask_sensitive"};
    // An index of -1 stands for no audio choice, when the combo is absent or hidden.
    groups.audio = COMBOBOX_Audio && COMBOBOX_Audio->isVisible() ? COMBOBOX_Audio->currentIndex() : -1;
    for (int d = 0; d < std::min(m_cameras, int(kMaxCameras)); ++d) {
        // Only an accepted dialog gets here, and each chosen camera receives the groups picked in
        // it.
        if (dialog->Chosen(d + 1)) remotesetup4::CopyCamTo(*RemoteSetup1, source, d, groups, dialog->Choice());
    }
}
