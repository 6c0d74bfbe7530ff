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

// The attribute names that make up the record, motion and schedule groups of one copy; the
// schedule group names none. The audio argument is the position of the page's audio list, or -1
// when the form has no such list.
remotesetup4::CopyCamGroups Copy4Groups(int audio) {
    return {.record = {"enable", "resxy", "quality", "sign", "bw", "osdtime", "osdname", "codec", "save_disk_space"},
            .motion = {"sensor", "srate", "mask_status", "mask_sensitive"},
            .schedule = {},
            .skipEmpty = false,
            .audio = audio};
}

}  // namespace

void TDVRRemoteSetup4::BUTTON_CopyCamClick() {
    QPointer<TDVRRemoteSetup4> self(this);
    auto* dialog = new TFORM_K7RSUI4CopyCam(this);
    QPointer<TFORM_K7RSUI4CopyCam> guard(dialog);
    FORM_K7RSUI4CopyCam = dialog;
    dialog->SetLanguage(siLang1.language());
    // Puts what the controls show into the setup object first, since the copy below takes its
    // source values from that object and not from the controls.
    SaveCamera(m_pageCamera);

    const int source = m_selCamera;
    const int count = ListedCameraCount();
    std::vector<TFRAME_SelectDevice::DEVICE_STATUS> cameras;
    for (int c = 0; c < count; ++c) {
        TFRAME_SelectDevice::DEVICE_STATUS entry;
        RemoteSetup1->GetCam(c, "name", &entry.Caption);
        entry.Tag = remotesetup4::CameraGroupOf(m_product, m_cameras, c);
        // The source camera is shown ticked but locked. Its tick comes back with the others, which
        // is why the copy loop at the end skips it by number.
        if (c == source) {
            entry.Checked = true;
            entry.Enabled = false;
        }
        cameras.push_back(entry);
    }
    if (!cameras.empty()) dialog->FRAME_SelectDevice->SetDeviceList(cameras.data(), int(cameras.size()));
    const int result = cmsmain::CurrentDialogs().Exec(*dialog);
    FORM_K7RSUI4CopyCam = nullptr;
    // The form or the dialog can be destroyed while the dialog's event loop runs, and past this
    // point members of both are used.
    if (!self || !guard) return;
    const remotesetup4::CopyCamChoice chosen = dialog->Choice();
    int read = 0;
    if (result == QDialog::Accepted && !cameras.empty()) dialog->FRAME_SelectDevice->GetDeviceList(cameras.data(), &read);
    delete dialog;
    if (result != QDialog::Accepted) return;

    const remotesetup4::CopyCamGroups groups = Copy4Groups(COMBOBOX_Audio ? COMBOBOX_Audio->currentIndex() : -1);
    for (int d = 0; d < read; ++d) {
        // Entries were added in camera order from 0, so the list position is also the target
        // camera number.
        if (cameras[std::size_t(d)].Checked && d != source) remotesetup4::CopyCamTo(*RemoteSetup1, source, d, groups, chosen);
    }
}
