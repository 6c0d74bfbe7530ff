/*
 * Lets the operator mark motion areas camera by camera on a single grid. The grid holds the shown
 * camera's mask and m_MaskText one text per camera; the shown camera's slot lags behind the grid
 * until SelectCamera, GetMaskText or Setup copies it back. The constructor fills the slots with
 * the cleared mask and then from the rule's events, while the PTZ flags stay false until
 * AskPtzCameras has run. Pictures arrive through a hidden snapshot widget and are handed on to the
 * grid.
 */
#include "qenodvr-client/RemoteSetup4/TFRAME_AlarmMotionDetection.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <mutex>

#include "controls/Dialogs.h"
#include "qenodvr-client/RemoteSetup4/AlarmWidgets.h"
#include "qenodvr-client/RemoteSetup4/PtzQuestions.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4AlarmEventDiToPtzConfig.h"
#include "qenodvr-client/libqenodvr/TFMotionSetup.h"
#include "qenodvr-client/libqenodvr/TFRAME_DvrSnapshot.h"
#include "tovik/setup/RemoteSetup4.h"

namespace {

namespace ui = remotesetup4::alarmui;
namespace steps = remotesetup4::alarm;

void RegisterMotionFrameTexts() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::RegisterTexts("TFRAME_AlarmMotionDetection", {
            {"Detection Area", "Detection Area"},
            {"Set Detection Area", "Set Detection Area"},
            {"Clear Detection Area", "Clear Detection Area"},
            {"Set All", "Set All"},
            {"Clear All", "Clear All"},
            {"Setup", "Setup"},
            {"This is a PTZ Camera", "This is a PTZ Camera"},
        });
    });
}

}  // namespace

TFRAME_AlarmMotionDetection::TFRAME_AlarmMotionDetection(QWidget* owner, ALARM_RULE* rule, const std::string& host,
                                                         int port, const std::string& userName,
                                                         const std::string& password, RemoteSetup4* setup)
    : QFrame(owner),
      m_host(host),
      m_port(port),
      m_userName(userName),
      m_password(password),
      m_rule(rule),
      m_setup(setup) {
    RegisterMotionFrameTexts();
    setObjectName("TFRAME_AlarmMotionDetection");
    setFixedSize(321, 401);
    FMOTIONSETUP_Preview = new TFMotionSetup(this);
    FMOTIONSETUP_Preview->setObjectName("FMOTIONSETUP_Preview");
    FMOTIONSETUP_Preview->setGeometry(0, 0, 321, 241);
    Label1 = ui::Label(this, "Label1", "Detection Area", 8, 254, 120);
    COMBOBOX_Setting = ui::List(this, "COMBOBOX_Setting", 130, 250, 180);
    ui::Fill(COMBOBOX_Setting, {"Set Detection Area", "Clear Detection Area"}, 0);
    // Connected after Fill, so that filling the box does not call the handler while the frame is
    // half built.
    connect(COMBOBOX_Setting, &QComboBox::currentIndexChanged, this,
            &TFRAME_AlarmMotionDetection::COMBOBOX_SettingChange);
    BITBTN_SetAll = ui::Button(this, "BITBTN_SetAll", "Set All", 8, 284);
    BITBTN_ClearAll = ui::Button(this, "BITBTN_ClearAll", "Clear All", 90, 284);
    BITBTN_Setup = ui::Button(this, "BITBTN_Setup", "Setup", 236, 284);
    connect(BITBTN_SetAll, &QPushButton::clicked, this, &TFRAME_AlarmMotionDetection::BITBTN_SetAllClick);
    connect(BITBTN_ClearAll, &QPushButton::clicked, this, &TFRAME_AlarmMotionDetection::BITBTN_ClearAllClick);
    connect(BITBTN_Setup, &QPushButton::clicked, this, &TFRAME_AlarmMotionDetection::BITBTN_SetupClick);
    TFRAME_DvrSnapshot1 = new TFRAME_DvrSnapshot(this);
    TFRAME_DvrSnapshot1->setObjectName("TFRAME_DvrSnapshot1");
    // Lies below the frame's 401 pixels and is hidden as well: this widget supplies the pictures,
    // and the grid shows them.
    TFRAME_DvrSnapshot1->setGeometry(0, 420, 320, 240);
    TFRAME_DvrSnapshot1->hide();
    PANEL_Visible = ui::Label(this, "PANEL_Visible", "This is a PTZ Camera", 0, 0, 321, 401);
    PANEL_Visible->setAlignment(Qt::AlignCenter);
    PANEL_Visible->setAutoFillBackground(true);
    PANEL_Visible->setFrameShape(QFrame::Panel);
    PANEL_Visible->hide();

    // 1. The live picture becomes the grid's background.
    TFRAME_DvrSnapshot1->OnReceiveImage = [this](QObject*, const QImage& picture) {
        FMOTIONSETUP_Preview->SetPreviewImage(picture);
    };
    // 2.
    SelectCamera(0);
    // 3.
    TFRAME_DvrSnapshot1->SelfPaint = false;
    TFRAME_DvrSnapshot1->SetServer(m_host, m_port, m_userName, m_password);
    // 4.
    FMOTIONSETUP_Preview->SetAll(false);
    FMOTIONSETUP_Preview->SetDrawMode(true);
    // 5.
    const int cameras = m_setup ? steps::CameraCount(*m_setup) : 0;
    // The text of an empty grid is taken from the grid itself, so its format is not repeated here.
    // Cameras without an event keep this text.
    const std::string cleared = FMOTIONSETUP_Preview->GetMaskText();
    for (int i = 0; i < cameras; ++i) {
        m_MaskText[std::size_t(i)] = cleared;
        m_setup->GetCam(i, "sensor", &m_SensorText[std::size_t(i)]);
    }
    // 6.
    if (m_rule && m_setup) {
        for (const ALARM_EVENT* event : steps::Events(*m_setup, *m_rule)) {
            // The camera number is the table index, so with 64 slots camera 63 is stored and 64 is
            // skipped. Two events for one camera leave the mask of the later one.
            if (event->SourceArg < 0 || event->SourceArg >= steps::kTableSize) continue;
            m_MaskText[std::size_t(event->SourceArg)] = steps::MaskOf(*event);
        }
    }
    // 7.
    FMOTIONSETUP_Preview->SetAllowedMaskText(m_SensorText[std::size_t(m_camera)]);
    // Loaded directly and not through SelectCamera, which would first save the still cleared grid
    // over the mask just read for camera 0.
    FMOTIONSETUP_Preview->SetMaskText(m_MaskText[std::size_t(m_camera)]);
    // 8. comes with AskPtzCameras, once the step is on screen.
}

// Stopped while the frame is still whole: the child widgets are deleted later, in the base class
// destructors, and OnReceiveImage reaches the grid through this frame.
TFRAME_AlarmMotionDetection::~TFRAME_AlarmMotionDetection() { TFRAME_DvrSnapshot1->Stop(); }

void TFRAME_AlarmMotionDetection::SetLanguage(int language) {
    siLang1.SetLanguage(language);
    Label1->setText(siLang1.q("Detection Area"));
    // Replacing the item text keeps the current index, so the draw mode stays as chosen and
    // COMBOBOX_SettingChange is not called.
    COMBOBOX_Setting->setItemText(0, siLang1.q("Set Detection Area"));
    COMBOBOX_Setting->setItemText(1, siLang1.q("Clear Detection Area"));
    BITBTN_SetAll->setText(siLang1.q("Set All"));
    BITBTN_ClearAll->setText(siLang1.q("Clear All"));
    BITBTN_Setup->setText(siLang1.q("Setup"));
    PANEL_Visible->setText(siLang1.q("This is a PTZ Camera"));
}

void TFRAME_AlarmMotionDetection::AskPtzCameras() {
    QPointer<TFRAME_AlarmMotionDetection> self(this);
    const int cameras = m_setup ? steps::CameraCount(*m_setup) : 0;
    remotesetup4::PtzQuestions questions(this, m_host, m_port, m_userName, m_password);
    bool silent = false;
    for (int i = 0; i < cameras; ++i) {
        remotesetup4::PtzQuestions::Answer answer;
        if (!silent) answer = questions.Ask(i);
        // The frame may be deleted while a question is waiting, so self is tested before a member
        // is written.
        if (!self) return;
        // One unanswered question ends the asking, so a silent DVR costs one wait and not one per
        // camera. With four cameras and no reply at camera 1, cameras 2 and 3 get the default
        // answer unasked.
        silent = silent || !answer.replied;
        m_IsPtzCamera[std::size_t(i)] = answer.ptz;
    }
    ptzAsked_ = true;
    ShowPtzNotice();
}

// Going from camera 0 to 3 saves the grid into slot 0, loads slot 3's detection area and mask, and
// only then moves m_camera; moving it earlier would store the old drawing under the new camera. A
// number outside the table leaves the current camera shown.
void TFRAME_AlarmMotionDetection::SelectCamera(int camera) {
    if (camera < 0 || camera >= steps::kTableSize) return;
    TFRAME_DvrSnapshot1->SetChannel(camera);
    m_MaskText[std::size_t(m_camera)] = FMOTIONSETUP_Preview->GetMaskText();
    FMOTIONSETUP_Preview->SetAllowedMaskText(m_SensorText[std::size_t(camera)]);
    FMOTIONSETUP_Preview->SetMaskText(m_MaskText[std::size_t(camera)]);
    m_camera = camera;
    ShowPtzNotice();
}

// The notice takes the frame's size at each showing and is raised over the grid and the buttons,
// so they cannot be clicked for a PTZ camera.
void TFRAME_AlarmMotionDetection::ShowPtzNotice() {
    if (m_IsPtzCamera[std::size_t(m_camera)]) {
        PANEL_Visible->setGeometry(rect());
        PANEL_Visible->show();
        PANEL_Visible->raise();
    } else {
        PANEL_Visible->hide();
    }
}

std::string TFRAME_AlarmMotionDetection::GetMaskText(int camera) {
    // A camera outside the table gives an empty text, which is not the same as the text of a
    // cleared grid.
    if (camera < 0 || camera >= steps::kTableSize) return {};
    if (camera == m_camera) m_MaskText[std::size_t(m_camera)] = FMOTIONSETUP_Preview->GetMaskText();
    return m_MaskText[std::size_t(camera)];
}

// Both buttons change just the grid; the camera's slot follows at the next copy.
void TFRAME_AlarmMotionDetection::BITBTN_SetAllClick() { FMOTIONSETUP_Preview->SetAll(true); }
void TFRAME_AlarmMotionDetection::BITBTN_ClearAllClick() { FMOTIONSETUP_Preview->SetAll(false); }

void TFRAME_AlarmMotionDetection::COMBOBOX_SettingChange() {
    if (COMBOBOX_Setting->currentIndex() == 0) FMOTIONSETUP_Preview->SetDrawMode(true);
    if (COMBOBOX_Setting->currentIndex() == 1) FMOTIONSETUP_Preview->SetDrawMode(false);
}

void TFRAME_AlarmMotionDetection::BITBTN_SetupClick() {
    m_MaskText[std::size_t(m_camera)] = FMOTIONSETUP_Preview->GetMaskText();
    const int cameras = m_setup ? steps::CameraCount(*m_setup) : 0;
    QPointer<TFORM_K7RSUI4AlarmEventDiToPtzConfig> dialog = new TFORM_K7RSUI4AlarmEventDiToPtzConfig(
        window(), TFORM_K7RSUI4AlarmEventDiToPtzConfig::kMotionMode, m_camera, m_host, m_port, m_userName,
        m_password, cameras, m_rule, m_setup, siLang1.language());
    cmsmain::CurrentDialogs().Exec(*dialog);
    // The window owns the dialog and may delete it during Exec; the QPointer is then null and the
    // delete does nothing.
    delete dialog.data();
}
