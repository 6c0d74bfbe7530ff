#pragma once

// The record setup page's work every generation's form shares, on the
// controls it holds as RecordPageControls: building the sheet, the OSD preview, the audio list, the
// resolution given to a camera group, the motion and schedule dialogs' runs.
// What a generation does differently it passes in: a RecordSheetProfile,
// the handlers of its lists, its setup object (both generations' objects
// answer the same calls, so the setup-object parts are templates). GUI
// thread only.

#include <QComboBox>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "controls/Dialogs.h"
#include "platform/ComBase.h"
#include "platform/TextTable.h"
#include "qenodvr-client/RemoteSetup4/RecordPageControls.h"
#include "qenodvr-client/RemoteSetup4/RecordRules.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4Motion.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4Schedule.h"
#include "qenodvr-client/libqenodvr/RemoteSetupFrame.h"
#include "qenodvr-client/libqenodvr/SetupFrameRules.h"

class QLabel;
class QPushButton;
class QWidget;

namespace remotesetup4 {

// What the generations' record sheets differ in.
struct RecordSheetProfile {
    // Generation 4: the codec row under the resolution; the rows below it
    // move down one.
    bool codecRow = false;
    // Generations 3 and 2: the quality in percent (below API 130) in the
    // five-level list's place, with these items, and the enhancement row
    // hidden until a fill of API 130 or later shows it. Empty: neither.
    QStringList percentQualities;
    const char* osdBoxName = "GROUPBOX_OSD";
    bool framedNoCamera = false;
};

// The generation's own controls the sheet builds for it (null where its
// profile has none).
struct RecordSheetExtras {
    QLabel* LABEL_Codec = nullptr;
    QComboBox* COMBOBOX_Codec = nullptr;
    QComboBox* COMBOBOX_Quality = nullptr;
    QLabel* LABEL_DS = nullptr;
};

// The form's handlers of the sheet's lists; `nameEdited` runs after the
// name rule took the operator's typing.
struct RecordSheetHandlers {
    std::function<void()> camera, nameEdited, resolution, codec, audio, osd;
};

// Builds TabSheet1 with its settings, the snapshot frame, the OSD preview
// and the no-camera panel; the form adds its buttons to Panel2.
RecordSheetExtras BuildRecordSheet(RecordPageControls& c, qenodvr::RemoteSetupFrame& frame,
                                   const RecordSheetProfile& profile, const RecordSheetHandlers& on);
QPushButton* SetupPageButton(QWidget* parent, const char* name, const QString& text, const QRect& at);

// The camera list's choice: the camera the controls show written back, the
// chosen one shown.
template <class Form>
void ChooseRecordCamera(Form& form) {
    if (form.COMBOBOX_Camno->currentIndex() < 0) return;
    form.m_selCamera = form.COMBOBOX_Camno->currentText().toInt() - 1;
    form.SaveCamera(form.m_pageCamera);
    form.ShowCamera(form.m_selCamera);
    form.m_pageCamera = form.m_selCamera;
    form.UpdateCopyCamButton();
}

// The no-camera panel over the whole sheet.
void ShowNoCameraPanel(RecordPageControls& c);

// The preview's texts for the corner lists, the chosen camera's name and the
// DVR's date and time (read once the configuration is loaded).
void ShowOsdPreview(RecordPageControls& c, const qenodvr::RemoteSetupFrame& frame, const std::string& date,
                    const std::string& time);
template <class Setup>
void ShowOsdPreview(RecordPageControls& c, const qenodvr::RemoteSetupFrame& frame, Setup* setup) {
    std::string date, time;
    if (setup && frame.m_loadState == 4) {
        setup->GetTimeInfo("datetime", "date", &date);
        setup->GetTimeInfo("datetime", "time", &time);
    }
    ShowOsdPreview(c, frame, date, time);
}

// ---- audio ----

// The audio list of camera number `camera` (from 1) from the DVR's audio
// information: what `info(no, attr)` reads of device "audio" `no`. A DVR
// without audio hides the list and its label.
using AudioInfo = std::function<std::string(long no, const char* attr)>;
void FillAudioList(RecordPageControls& c, const AudioInfo& info, int camera, int cameras,
                   const platform::FormTexts& texts);
template <class Setup>
AudioInfo AudioInfoOf(Setup& setup) {
    return [&setup](long no, const char* attr) {
        std::string value;
        setup.GetDeviceInfo("audio", no, attr, &value);
        return value;
    };
}
// The operator's choice in the list written as the camera's "audio_no";
// false when the type takes no choice (nothing written).
template <class Setup>
bool ChooseAudio(RecordPageControls& c, Setup& setup, int camera) {
    const std::optional<std::string> value =
        record::AudioChoice(AudioInfoOf(setup)(camera, "audio_type"), c.COMBOBOX_Audio->currentIndex());
    if (!value) return false;
    setup.SetDeviceInfo("audio", camera, "audio_no", *value);
    return true;
}

// ---- a camera group's resolution ----

// The write of a camera's attribute.
using CamWrite = std::function<void(int camera, const char* attr, const std::string& value)>;
template <class Setup>
CamWrite CamWriteOf(Setup& setup) {
    return [&setup](int camera, const char* attr, const std::string& value) { setup.SetCam(camera, attr, value); };
}
// The resolution chosen in `resolutions` given to the four cameras of
// `camera`'s group, and the message that says so (text `textId`, caption
// `captionId`). Nothing without a choice.
void GiveResolutionGroup(QWidget* form, const platform::FormTexts& texts, const QComboBox* resolutions, int camera,
                         const char* textId, const char* captionId, const CamWrite& write);

// ---- the detection and schedule dialogs ----

// The motion dialog's run for `camera` of the frame's DVR over `setup`; the
// generation sets its switches before RunMotionDialog.
template <class Setup>
MotionDialogRun CameraMotionRun(qenodvr::RemoteSetupFrame& form, const platform::ComPtr<Setup>& setup, int camera) {
    MotionDialogRun run;
    run.owner = &form;
    run.language = form.siLang1.language();
    run.server = {form.m_host, int(qenodvr::setupframe::LeadingNumber(form.m_port)), form.m_userName, form.m_password};
    run.camera = camera;
    run.get = [setup, camera](const char* attr) {
        std::string value;
        setup->GetCam(camera, attr, &value);
        return value;
    };
    run.set = [setup, camera](const char* attr, const std::string& value) { setup->SetCam(camera, attr, value); };
    return run;
}

// The rule list over `rules` with its top rate for the signal `format`,
// modal; the edited rules after its OK, none when it was cancelled, the
// format's box stopped it or `owner` went. `prepare` sets the list up
// before it opens.
std::optional<ScheduleRules> EditScheduleRules(QWidget* owner, const ScheduleRules& rules, const QString& format,
                                               int language, TFORM_K7RSUI4Schedule::Wizard wizard,
                                               const std::function<void(TFORM_K7RSUI4Schedule&)>& prepare = {});
// The camera's rules edited in the list and written back after OK (the
// setup object held: the form may go while the list runs).
template <class Setup>
void EditCameraSchedule(QWidget* owner, platform::ComPtr<Setup> setup, int camera, const QString& format,
                        int language, TFORM_K7RSUI4Schedule::Wizard wizard,
                        const std::function<void(TFORM_K7RSUI4Schedule&)>& prepare = {}) {
    const std::optional<ScheduleRules> edited =
        EditScheduleRules(owner, ReadScheduleRules(*setup, camera), format, language, std::move(wizard), prepare);
    if (edited) WriteScheduleRules(*setup, camera, *edited);
}

// A generation's wizard dialog run modally, `handle` naming it while it
// runs; the rules after its OK. The dialog is deleted unless it went itself.
template <class Dialog>
std::optional<ScheduleRules> RunScheduleWizard(Dialog* dialog, Dialog*& handle, int language) {
    QPointer<Dialog> guard(dialog);
    handle = dialog;
    dialog->SetLanguage(language);
    const int result = cmsmain::CurrentDialogs().Exec(*dialog);
    handle = nullptr;
    if (!guard) return std::nullopt;
    std::optional<ScheduleRules> out;
    if (result == QDialog::Accepted) out = dialog->GetScheduleData();
    delete dialog;
    return out;
}

}  // namespace remotesetup4
