// The record setup page of the generation-4 form: one camera's recording
// settings in the controls at a time, written back into the setup object
// for the camera they show before any other camera is shown; its snapshot,
// the OSD preview and the detection and schedule buttons.
#include "qenodvr-client/RemoteSetup4/TDVRRemoteSetup4.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include <algorithm>

#include <memory>
#include <mutex>

#include "controls/Dialogs.h"
#include "qenodvr-client/RemoteSetup4/RecordPage.h"
#include "qenodvr-client/RemoteSetup4/RecordRules.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4Motion.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4Schedule.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4ScheduleDialog.h"
#include "qenodvr-client/libqenodvr/SetupInputFilters.h"
#include "qenodvr-client/libqenodvr/TFRAME_DvrSnapshot.h"
#include "tovik/setup/RemoteSetup4.h"

// Shows one camera's recording settings at a time and stores them in the setup object in memory.
// ShowCamera notes the camera in m_pageCamera and fills the controls step by step; SaveCamera
// reads the same controls back for the camera it is given, so it has to run before another
// camera's values replace them. m_selCamera is the camera chosen in the list and is negative when
// there is none, in which case the handlers for resolution, codec, audio, detection and schedule
// return at once. List handlers are blocked during refills, so that only the operator's choices
// reach them.
Q_DECLARE_LOGGING_CATEGORY(lcRemoteSetup4)

namespace {

namespace rec = remotesetup4::record;

// The first sheet built registers the texts, and later forms in the same process skip the work. In
// each pair the lookup key comes first and the displayed text second, and the two may differ.
void RegisterRecordPageTexts() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::RegisterTexts("TDVRRemoteSetup4", {
            {"IDS_557", "The change of resolution will be applied to camera %s."},
            {"IDS_562", "Disable"},
            {"IDS_563", "Enable"},
            {"IDS_568", "On Board "},
            {"IDS_569", "Card Audio "},
            {"The connection with DVR is broken!", "DVR connection is cut off!"},
            {"No valid cameras. Please add Cameras frist with DVR.",
             "No valid cameras. Please add Cameras frist with DVR."},
            {"Select Camera", "Select Camera"},
            {"Camera Name", "Camera Name"},
            {"Camera Status", "Camera Status"},
            {"Resolution", "Resolution"},
            {"Codec", "Codec"},
            {"Camera Signal", "Camera Signal"},
            {"Quality", "Quality"},
            {"Digital Signature", "Digital Signature"},
            {"Recording Enhancement", "Recording Enhancement"},
            {"Audio", "Audio"},
            {"OSD Position", "OSD Position"},
            {"Time", "Time"},
            {"Detection", "Detection"},
            {"Schedule", "Schedule"},
            {"UNKNOWN_CAM", "UNKNOWN_CAM"},
        });
    });
}

// Selects the item at a decimal list position; anything that names no item
// (a value not read, a number outside the list) leaves the list without a
// selection, so the page writes nothing back for it.
void SelectRecordPosition(QComboBox* box, const std::string& value) {
    const std::optional<int> n = rec::StrictNumber(value);
    // In a list of four items "2" selects the third, while "4" and "-1" fall outside and clear the
    // selection.
    box->setCurrentIndex(n && *n >= 0 && *n < box->count() ? *n : -1);
}

// A camera number outside the vector counts as no camera. UpdateCopyCamButton depends on this,
// since it passes m_selCamera even when that is negative.
int RecordCameraType(const std::vector<int>& types, int camera) {
    return camera >= 0 && camera < int(types.size()) ? types[std::size_t(camera)] : remotesetup4::kNoCamera;
}

// The result is empty when GetCam sets nothing. Callers then find no model match, and
// "save_disk_space" counts as not enabled.
std::string RecordCam(RemoteSetup4& setup, int camera, const char* attr) {
    std::string value;
    setup.GetCam(camera, attr, &value);
    return value;
}

}  // namespace

// ---- the sheet ----

void TDVRRemoteSetup4::BuildRecordSheet() {
    RegisterRecordPageTexts();
    remotesetup4::RecordSheetProfile profile;
    profile.codecRow = true;
    profile.framedNoCamera = true;
    remotesetup4::RecordSheetHandlers on;
    // The handlers call the form's own methods, so they hold a plain pointer to the form and must
    // not be called after it is gone.
    on.camera = [this] { COMBOBOX_CamnoChange(); };
    on.resolution = [this] { COMBOBOX_CamresChange(); };
    on.codec = [this] { COMBOBOX_CodecChange(); };
    on.audio = [this] { COMBOBOX_AudioChange(); };
    on.osd = [this] { COMBOBOX_TimePosChange(); };
    // The codec row is asked for through the profile, and its label and list come back in the
    // extras. They have to be stored in the members here, because the show and save methods use
    // them without a null check.
    const remotesetup4::RecordSheetExtras extras = remotesetup4::BuildRecordSheet(*this, *this, profile, on);
    LABEL_Codec = extras.LABEL_Codec;
    COMBOBOX_Codec = extras.COMBOBOX_Codec;

    BITBTN_Detect = remotesetup4::SetupPageButton(Panel2, "BITBTN_Detect", "Detection", {20, 394, 150, 30});
    connect(BITBTN_Detect, &QPushButton::clicked, this, &TDVRRemoteSetup4::BITBTN_DetectClick);
    Schedule = remotesetup4::SetupPageButton(Panel2, "Schedule", "Schedule", {190, 394, 150, 30});
    connect(Schedule, &QPushButton::clicked, this, &TDVRRemoteSetup4::ScheduleClick);
    BUTTON_CopyCam =
        remotesetup4::SetupPageButton(Panel2, "BUTTON_CopyCam", "Copy Camera Setting", {20, 436, 320, 30});
    // Disabled until a camera is shown; UpdateCopyCamButton then enables it for analog cameras.
    BUTTON_CopyCam->setEnabled(false);
    connect(BUTTON_CopyCam, &QPushButton::clicked, this, &TDVRRemoteSetup4::BUTTON_CopyCamClick);
}

void TDVRRemoteSetup4::TranslateRecordSheet() {
    // Labels are found by object name at any depth below the sheet. One whose name is not in the
    // table keeps its text, so a new label needs a row here and a registered text to be
    // translated.
    for (auto* label : TabSheet1->findChildren<QLabel*>()) {
        static const char* const kCaptions[][2] = {
            {"LABEL_Camno", "Select Camera"},   {"LABEL_Cameraname", "Camera Name"},
            {"LABEL_CamStatus", "Camera Status"}, {"LABEL_Camres", "Resolution"},
            {"LABEL_Codec", "Codec"},           {"LABEL_Signal", "Camera Signal"},
            {"Label6", "Quality"},              {"LABEL_DS", "Digital Signature"},
            {"LABEL_SDS", "Recording Enhancement"}, {"LABEL_Audio", "Audio"},
            {"LABEL_TimePos", "Time"},          {"LABEL_CamnamePos", "Camera Name"},
            {"PANEL_NoCam", "No valid cameras. Please add Cameras frist with DVR."}};
        for (const auto& caption : kCaptions) {
            if (label->objectName() == caption[0]) label->setText(siLang1.q(caption[1]));
        }
    }
    // The group box is looked up by name too and is skipped if the sheet has none.
    if (auto* osd = TabSheet1->findChild<QGroupBox*>("GROUPBOX_OSD")) osd->setTitle(siLang1.q("OSD Position"));
    BITBTN_Detect->setText(siLang1.q("Detection"));
    Schedule->setText(siLang1.q("Schedule"));
    BUTTON_CopyCam->setText(siLang1.q("Copy Camera Setting"));
}

// ---- showing ----

void TDVRRemoteSetup4::TabSheet1Show() {
    BeginPageShow(0);
    // The camera the list shows: a reload made on another page chose the
    // first camera again.
    if (m_loadState == 4 && m_pageLeft && m_selCamera >= 0) ShowCamera(m_selCamera);
    // Draws the preview again at each visit, also when the condition above left the camera
    // unshown.
    COMBOBOX_TimePosChange();
    EndPageShow();
    if (m_closing) return;
    if (isVisible()) TabSheet1->setFocus();
    // Settings are loaded but no camera is chosen, so the notice takes the place of the camera's
    // controls. In other load states it is not raised from here.
    if (m_loadState == 4 && m_selCamera < 0) ShowNoCamera();
}

void TDVRRemoteSetup4::ShowCamera(int camera) {
    // A number out of range changes nothing, so m_pageCamera goes on naming the camera whose
    // values are in the controls.
    if (camera < 0 || camera >= remotesetup4::kMaxCameras) return;
    m_pageCamera = camera;
    // The order matters. This call fills the codec and format lists, and the next two decide from
    // the codec's text whether the enhancement row is visible. ShowCameraControls comes after
    // ShowEnhancement because it also looks at the model and so has the last word on that row.
    ShowRecording(camera);
    ShowEnhancement(camera);
    ShowCameraControls(camera);
    AudioSetup();
}

void TDVRRemoteSetup4::ShowRecording(int camera) {
    m_pageCamera = camera;
    RemoteSetup4& setup = *RemoteSetup1;
    if (RecordCameraType(m_CameraType, camera) == remotesetup4::kAnalog) {
        Label6->show();
        COMBOBOX_Quality_new->show();
        SelectRecordPosition(COMBOBOX_Quality_new, RecordCam(setup, camera, "quality"));
        SelectRecordPosition(COMBOBOX_Format, RecordCam(setup, camera, "format"));
        // Clearing and refilling the lists would otherwise run COMBOBOX_CodecChange and
        // COMBOBOX_CamresChange as if the operator had chosen something. The blockers last until
        // the end of the analog branch.
        const QSignalBlocker codecs(COMBOBOX_Codec), resolutions(COMBOBOX_Camres);
        // From version 630 each codec brings its own resolutions; before that there is a single
        // comma-separated list for the camera.
        if (m_apiVersion >= 630) {
            auto config = std::make_unique<CAMERA_RECORD_CONFIG>();
            setup.GetCamRecordConfig(camera, config.get());
            COMBOBOX_Codec->clear();
            // The count comes from the configuration and is limited before it drives the loop: 25
            // lists twenty codecs, -3 lists none. COMBOBOX_CodecChange applies the same limits, so
            // a list position means the same codec in both places.
            const int codecs = std::clamp(config->CamCodecCount, 0, 20);
            for (int i = 0; i < codecs; ++i) COMBOBOX_Codec->addItem(QString::fromUtf8(config->CamCodecData[i].CodecName));
            COMBOBOX_Codec->setCurrentIndex(COMBOBOX_Codec->findText(QString::fromUtf8(config->Codec), Qt::MatchExactly));
            COMBOBOX_Camres->clear();
            // A codec the configuration does not list has no resolutions to
            // offer: both lists stay unselected and are not written back.
            const int at = COMBOBOX_Codec->currentIndex();
            if (at >= 0) {
                // The list was cleared and filled in table order, so its position is also the
                // index into CamCodecData.
                const CAM_CODEC& codec = config->CamCodecData[at];
                for (int j = 0; j < std::clamp(codec.ResDescCount, 0, 20); ++j) {
                    COMBOBOX_Camres->addItem(QString::fromUtf8(codec.ResDesc[j]));
                }
                COMBOBOX_Camres->setCurrentIndex(
                    COMBOBOX_Camres->findText(QString::fromUtf8(config->Resxy), Qt::MatchExactly));
            }
        } else {
            const QStringList listed = QString::fromStdString(RecordCam(setup, camera, "resxylist")).split(',');
            COMBOBOX_Camres->clear();
            // At most ten: the list the DVR keeps.
            COMBOBOX_Camres->addItems(listed.mid(0, 10));
            // With "720x480,360x240" as the list and "360x240" as the value, position 1 is
            // selected. A value that is not listed gives -1, and SaveCamera then leaves it alone.
            COMBOBOX_Camres->setCurrentIndex(COMBOBOX_Camres->findText(
                QString::fromStdString(RecordCam(setup, camera, "resxy")), Qt::MatchExactly));
        }
    }
    ShowCameraCommon(camera);
    // A negative selection is no channel, so the snapshot keeps the one it had.
    if (m_selCamera >= 0) TFRAME_DvrSnapshot1->SetChannel(m_selCamera);
    TFRAME_DvrSnapshot1->SetInterval(1000);
    TFRAME_DvrSnapshot1->SelfPaint = true;
}

void TDVRRemoteSetup4::ShowEnhancement(int camera) {
    RemoteSetup4& setup = *RemoteSetup1;
    // With no codec selected the text is empty and the row is hidden. The comparison is exact,
    // including case.
    const bool mpeg4 = COMBOBOX_Codec->currentText() == "mpeg4";
    COMBOBOX_SDS->setVisible(mpeg4);
    LABEL_SDS->setVisible(mpeg4);
    // For this model the setting is forced on in the setup object while the camera is merely being
    // shown. It has to happen before the value is read below, so that the list shows position 1.
    if (RecordCam(setup, camera, "model") == "HX59") setup.SetCam(camera, "save_disk_space", "enable");
    if (RecordCameraType(m_CameraType, camera) == remotesetup4::kAnalog) {
        // Position 1 stands for "enable" and position 0 for anything else, an empty value
        // included. SaveCamera translates back by the same rule.
        COMBOBOX_SDS->setCurrentIndex(RecordCam(setup, camera, "save_disk_space") == "enable" ? 1 : 0);
    }
}

void TDVRRemoteSetup4::ShowCameraControls(int camera) {
    COMBOBOX_Format->hide();
    // The format is display only. The hidden list still holds the position read from the DVR and
    // the label borrows its text, so ShowRecording must have selected it already; ScheduleClick
    // takes the text from the same list.
    LABEL_Format->setText(COMBOBOX_Format->currentText());
    LABEL_Format->show();
    // True from 621 to 699. Outside that range this method leaves the codec row's visibility as it
    // finds it.
    const bool codecShown = m_apiVersion > 620 && m_apiVersion < 700;
    if (RecordCameraType(m_CameraType, camera) != remotesetup4::kAnalog) {
        for (QWidget* w : std::initializer_list<QWidget*>{LABEL_SDS, COMBOBOX_SDS, LABEL_Camres, COMBOBOX_Camres,
                                                          LABEL_Signal, LABEL_Format, Label6, COMBOBOX_Quality_new,
                                                          LABEL_Audio, COMBOBOX_Audio}) {
            w->hide();
        }
        if (codecShown) {
            LABEL_Codec->hide();
            COMBOBOX_Codec->hide();
        }
    } else {
        const std::string model = RecordCam(*RemoteSetup1, camera, "model");
        // The models HX59 and HX54 do not offer the enhancement choice even with mpeg4; others
        // offer it with that codec only.
        const bool sds = model != "HX59" && model != "HX54" && COMBOBOX_Codec->currentText() == "mpeg4";
        COMBOBOX_SDS->setVisible(sds);
        LABEL_SDS->setVisible(sds);
        if (codecShown) {
            LABEL_Codec->show();
            COMBOBOX_Codec->show();
        }
        for (QWidget* w : std::initializer_list<QWidget*>{LABEL_Camres, COMBOBOX_Camres, LABEL_Signal, LABEL_Format,
                                                          Label6, COMBOBOX_Quality_new, LABEL_Audio, COMBOBOX_Audio}) {
            w->show();
        }
    }
    UpdateCopyCamButton();
}

void TDVRRemoteSetup4::ShowCameraCommon(int camera) {
    RemoteSetup4& setup = *RemoteSetup1;
    EDIT_Cameraname->setText(QString::fromStdString(RecordCam(setup, camera, "name")));
    SelectRecordPosition(COMBOBOX_CamStatus, RecordCam(setup, camera, "enable"));
    SelectRecordPosition(COMBOBOX_DS, RecordCam(setup, camera, "sign"));
    SelectRecordPosition(COMBOBOX_TimePos, RecordCam(setup, camera, "osdtime"));
    SelectRecordPosition(COMBOBOX_CamnamePos, RecordCam(setup, camera, "osdname"));
    // Called directly because a list set to the position it already has reports no change, and the
    // preview must still follow the new camera's name.
    COMBOBOX_TimePosChange();
}

void TDVRRemoteSetup4::AudioSetup() {
    // The audio functions count cameras from 1, so camera 0 is passed as 1. COMBOBOX_AudioChange
    // adds one in the same way.
    remotesetup4::FillAudioList(*this, remotesetup4::AudioInfoOf(*RemoteSetup1), m_selCamera + 1, ListedCameraCount(),
                                siLang1);
}

void TDVRRemoteSetup4::ShowNoCamera() { remotesetup4::ShowNoCameraPanel(*this); }

// ---- writing back ----

void TDVRRemoteSetup4::SaveCamera(int camera) {
    // Callers may pass m_pageCamera as it is: without loaded settings, or with a number outside
    // the listed cameras, nothing is written.
    if (m_loadState != 4 || camera < 0 || camera >= ListedCameraCount()) return;
    RemoteSetup4& setup = *RemoteSetup1;
    const QString name = EDIT_Cameraname->text();
    // An emptied name is replaced by the camera's number counted from 1, so camera 0 becomes "1".
    setup.SetCam(camera, "name", name.isEmpty() ? std::to_string(camera + 1) : name.toStdString());
    // A list without a selection holds a value the page could not read:
    // the DVR's own value stays.
    auto position = [&](const char* attr, QComboBox* box) {
        // Stored as a decimal position, the form SelectRecordPosition reads: the third item is
        // written as "2".
        if (box->currentIndex() >= 0) setup.SetCam(camera, attr, std::to_string(box->currentIndex()));
    };
    auto text = [&](const char* attr, QComboBox* box) {
        // Resolution and codec are stored by their text, because the lists are refilled per camera
        // and per codec and a position alone would not identify the value.
        if (box->currentIndex() >= 0) setup.SetCam(camera, attr, box->currentText().toStdString());
    };
    position("enable", COMBOBOX_CamStatus);
    text("resxy", COMBOBOX_Camres);
    text("codec", COMBOBOX_Codec);
    position("quality", COMBOBOX_Quality_new);
    // This model keeps the setting on whatever the list says. For the others any position but 1,
    // no selection included, is written as "disable".
    if (RecordCam(setup, camera, "model") == "HX59") {
        setup.SetCam(camera, "save_disk_space", "enable");
    } else {
        setup.SetCam(camera, "save_disk_space", COMBOBOX_SDS->currentIndex() == 1 ? "enable" : "disable");
    }
    position("sign", COMBOBOX_DS);
    position("osdtime", COMBOBOX_TimePos);
    position("osdname", COMBOBOX_CamnamePos);
}

// ---- the operator's changes ----

void TDVRRemoteSetup4::COMBOBOX_CamnoChange() { remotesetup4::ChooseRecordCamera(*this); }

void TDVRRemoteSetup4::UpdateCopyCamButton() {
    // With no camera chosen the type is kNoCamera, so the button is disabled in that case as well.
    const bool analog = RecordCameraType(m_CameraType, m_selCamera) == remotesetup4::kAnalog;
    BUTTON_CopyCam->setEnabled(analog);
}

void TDVRRemoteSetup4::COMBOBOX_TimePosChange() { remotesetup4::ShowOsdPreview(*this, *this, RemoteSetup1.get()); }

void TDVRRemoteSetup4::COMBOBOX_CamresChange() {
    if (m_selCamera < 0 || COMBOBOX_Camres->currentIndex() < 0) return;
    RemoteSetup4& setup = *RemoteSetup1;
    // Other models need nothing here, since their new resolution is stored by SaveCamera. For this
    // one the change extends to further cameras, which the IDS_557 text tells the operator.
    if (RecordCam(setup, m_selCamera, "model") != "HX55") return;
    remotesetup4::GiveResolutionGroup(this, siLang1, COMBOBOX_Camres, m_selCamera, "IDS_557", "IDS_558",
                                      remotesetup4::CamWriteOf(setup));
}

void TDVRRemoteSetup4::COMBOBOX_CodecChange() {
    if (m_selCamera < 0) return;
    auto config = std::make_unique<CAMERA_RECORD_CONFIG>();
    RemoteSetup1->GetCamRecordConfig(m_selCamera, config.get());
    const int at = COMBOBOX_Codec->currentIndex();
    // A cleared selection or a position beyond the configuration's codecs leaves the resolution
    // list as it is.
    if (at < 0 || at >= std::clamp(config->CamCodecCount, 0, 20)) return;
    const CAM_CODEC& codec = config->CamCodecData[at];
    // Refilling must not look like a resolution choice, which could start the group change in
    // COMBOBOX_CamresChange.
    const QSignalBlocker quiet(COMBOBOX_Camres);
    COMBOBOX_Camres->clear();
    for (int j = 0; j < std::clamp(codec.ResDescCount, 0, 20); ++j) {
        COMBOBOX_Camres->addItem(QString::fromUtf8(codec.ResDesc[j]));
    }
    // Going back to the configured codec brings back the configured resolution. Another codec
    // starts at its own default position: with three resolutions a default of 1 selects the
    // second, while 5 selects none. Nothing is stored here; SaveCamera does that from the lists.
    if (std::string(codec.CodecName) == config->Codec) {
        COMBOBOX_Camres->setCurrentIndex(COMBOBOX_Camres->findText(QString::fromUtf8(config->Resxy), Qt::MatchExactly));
    } else {
        COMBOBOX_Camres->setCurrentIndex(codec.ResDefault < COMBOBOX_Camres->count() ? codec.ResDefault : -1);
    }
    const bool mpeg4 = COMBOBOX_Codec->currentText() == "mpeg4";
    COMBOBOX_SDS->setVisible(mpeg4);
    LABEL_SDS->setVisible(mpeg4);
}

void TDVRRemoteSetup4::COMBOBOX_AudioChange() {
    if (m_selCamera < 0) return;
    // The audio list is built again only when ChooseAudio returns true.
    if (remotesetup4::ChooseAudio(*this, *RemoteSetup1, m_selCamera + 1)) AudioSetup();
}

// ---- the detection and schedule dialogs ----

void TDVRRemoteSetup4::BITBTN_DetectClick() {
    if (m_selCamera < 0 || m_loadState != 4) return;
    remotesetup4::MotionDialogRun run = remotesetup4::CameraMotionRun(*this, RemoteSetup1, m_selCamera);
    run.cameraMode = m_apiVersion >= 640;
    run.note = m_apiVersion >= 640;
    QPointer<TDVRRemoteSetup4> self(this);
    // The callback holds a guarded pointer, so a question asked after the form is gone is answered
    // with false instead of reaching a destroyed object.
    run.maskCheck = [self](const std::string& mask) { return self && self->CheckMotionMaskChange(mask); };
    remotesetup4::RunMotionDialog(run);
}

void TDVRRemoteSetup4::ScheduleClick() {
    if (m_selCamera < 0 || m_loadState != 4) return;
    const int camera = m_selCamera;
    // The wizard gets its own reference to the setup object and copies of the camera and version,
    // so it does not depend on the form's members while the dialogs are open.
    platform::ComPtr<RemoteSetup4> setup = RemoteSetup1;
    const int api = m_apiVersion;
    auto wizard = [camera, api, setup](QWidget* owner, int language, const ScheduleRules& edited, int index,
                                       int mode) -> std::optional<ScheduleRules> {
        // The cast is unchecked: the wizard may only be called with the schedule form as its
        // owner, whose m_MaxFrameRate it needs.
        auto* list = static_cast<TFORM_K7RSUI4Schedule*>(owner);
        auto* dialog = new TFORM_K7RSUI4ScheduleDialog(owner, edited, index, mode, list->m_MaxFrameRate, camera, api,
                                                       setup.get());
        if (!dialog->InitError().empty()) {
            // The text is copied before the dialog that supplied it is deleted. The empty result
            // tells the caller that there are no edited rules.
            const std::string error = dialog->InitError();
            delete dialog;
            cmsmain::ShowMessage(owner, error, "Error", cmsmain::Dialogs::Icon::kError);
            return std::nullopt;
        }
        return remotesetup4::RunScheduleWizard(dialog, FORM_K7RSUI4ScheduleDialog, language);
    };
    remotesetup4::EditCameraSchedule(this, setup, camera, COMBOBOX_Format->currentText(), siLang1.language(), wizard);
}
