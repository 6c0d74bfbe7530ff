// "Copy Camera Setting" of the record page: the chosen groups of the shown
// camera's settings written over the ticked cameras, in the document only.
#include "qenodvr-client/RemoteSetup4/TDVRRemoteSetup4.h"

#include <QComboBox>

#include <memory>

#include "controls/Dialogs.h"
#include "qenodvr-client/RemoteSetup4/CopyCamSteps.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4CopyCam.h"
#include "tovik/setup/RemoteSetup4.h"

namespace {

constexpr const char* kCopyRecordAttributes[] = {"enable", "resxy", "quality", "sign", "bw",
                                                 "osdtime", "osdname", "codec", "save_disk_space"};
constexpr const char* kCopyMotionAttributes[] = {"sensor", "srate", "mask_status", "mask_sensitive"};

}  // namespace

void TDVRRemoteSetup4::BUTTON_CopyCamClick() {
    QPointer<TDVRRemoteSetup4> self(this);
    auto* dialog = new TFORM_K7RSUI4CopyCam(this);
    QPointer<TFORM_K7RSUI4CopyCam> guard(dialog);
    FORM_K7RSUI4CopyCam = dialog;
    dialog->SetLanguage(siLang1.language());
    SaveCamera(m_pageCamera);

    const int source = m_selCamera;
    const int count = ListedCameraCount();
    std::vector<TFRAME_SelectDevice::DEVICE_STATUS> cameras;
    for (int c = 0; c < count; ++c) {
        TFRAME_SelectDevice::DEVICE_STATUS entry;
        RemoteSetup1->GetCam(c, "name", &entry.Caption);
        entry.Tag = remotesetup4::CameraGroupOf(m_product, m_cameras, c);
        if (c == source) {
            entry.Checked = true;
            entry.Enabled = false;
        }
        cameras.push_back(entry);
    }
    if (!cameras.empty()) dialog->FRAME_SelectDevice->SetDeviceList(cameras.data(), int(cameras.size()));
    const int result = cmsmain::CurrentDialogs().Exec(*dialog);
    FORM_K7RSUI4CopyCam = nullptr;
    if (!self || !guard) return;
    const bool record = dialog->RecordChosen(), motion = dialog->MotionChosen(), schedule = dialog->ScheduleChosen();
    int read = 0;
    if (result == QDialog::Accepted && !cameras.empty()) dialog->FRAME_SelectDevice->GetDeviceList(cameras.data(), &read);
    delete dialog;
    if (result != QDialog::Accepted) return;

    RemoteSetup4& setup = *RemoteSetup1;
    // The record page's audio list: its first entry frees the camera's
    // input, its second takes one; a later entry names no state to copy.
    const int audio = COMBOBOX_Audio ? COMBOBOX_Audio->currentIndex() : -1;
    for (int d = 0; d < read; ++d) {
        if (!cameras[std::size_t(d)].Checked || d == source) continue;
        if (record) {
            remotesetup4::CopyCamAttributes(setup, source, d, kCopyRecordAttributes);
            if (audio == 0 || audio == 1) setup.SetDeviceInfo("audio", d + 1, "audio_no", audio == 0 ? "disable" : "enable");
        }
        if (motion) remotesetup4::CopyCamAttributes(setup, source, d, kCopyMotionAttributes);
        if (schedule) remotesetup4::CopyCamSchedule(setup, source, d);
    }
}
