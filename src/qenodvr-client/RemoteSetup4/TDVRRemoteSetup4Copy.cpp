// "Copy Camera Setting" of the record page: the chosen groups of the shown
// camera's settings written over the ticked cameras, in the document only.
#include "qenodvr-client/RemoteSetup4/TDVRRemoteSetup4.h"

#include <QComboBox>

#include <memory>

#include "controls/Dialogs.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4CopyCam.h"
#include "tovik/setup/RemoteSetup4.h"

namespace {

constexpr const char* kCopyRecordAttributes[] = {"enable", "resxy", "quality", "sign", "bw",
                                                 "osdtime", "osdname", "codec", "save_disk_space"};
constexpr const char* kCopyMotionAttributes[] = {"sensor", "srate", "mask_status", "mask_sensitive"};

void CopyCamAttributes(RemoteSetup4& setup, long from, long to, const char* const* attrs, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        std::string value;
        setup.GetCam(from, attrs[i], &value);
        setup.SetCam(to, attrs[i], value);
    }
}

// The destination's rules go whatever their numbers (deleting by number
// would leave a rule numbered beyond the count), then the source's are
// written in order. A rule without a number it can be deleted by stops the
// clearing; the writes then replace rules from the first.
void CopyCamSchedule(RemoteSetup4& setup, long from, long to) {
    long left = 0;
    setup.GetScheduleRuleCount(to, &left);
    for (long guard = left; left > 0 && guard > 0; --guard) {
        auto rule = std::make_unique<ScheduleRuleData>();
        if (FAILED(setup.GetScheduleRule(to, 0, rule.get())) || FAILED(setup.DeleteScheduleRule(to, rule->RuleNo - 1))) {
            break;
        }
        setup.GetScheduleRuleCount(to, &left);
    }
    long rules = 0;
    setup.GetScheduleRuleCount(from, &rules);
    for (long k = 0; k < rules; ++k) {
        auto rule = std::make_unique<ScheduleRuleData>();
        if (FAILED(setup.GetScheduleRule(from, k, rule.get()))) continue;
        setup.SetScheduleRule(to, k, *rule);
    }
}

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
            CopyCamAttributes(setup, source, d, kCopyRecordAttributes, std::size(kCopyRecordAttributes));
            if (audio == 0 || audio == 1) setup.SetDeviceInfo("audio", d + 1, "audio_no", audio == 0 ? "disable" : "enable");
        }
        if (motion) CopyCamAttributes(setup, source, d, kCopyMotionAttributes, std::size(kCopyMotionAttributes));
        if (schedule) CopyCamSchedule(setup, source, d);
    }
}
