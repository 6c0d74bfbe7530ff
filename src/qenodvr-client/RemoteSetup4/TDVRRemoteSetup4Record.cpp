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
#include <QTabWidget>

#include <algorithm>

#include <memory>
#include <mutex>

#include "controls/Dialogs.h"
#include "qenodvr-client/RemoteSetup4/RecordRules.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4Motion.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4Schedule.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4ScheduleDialog.h"
#include "qenodvr-client/libqenodvr/SetupInputFilters.h"
#include "qenodvr-client/libqenodvr/TFRAME_DvrSnapshot.h"
#include "tovik/setup/RemoteSetup4.h"

Q_DECLARE_LOGGING_CATEGORY(lcRemoteSetup4)

namespace {

namespace rec = remotesetup4::record;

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

QLabel* RecordLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w = 150) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (name) label->setObjectName(name);
    label->setGeometry(x, y, w, 20);
    return label;
}

QComboBox* RecordList(QWidget* parent, const char* name, const QStringList& items, int x, int y, int w = 190) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    box->setGeometry(x, y, w, 24);
    return box;
}

// Selects the item at a decimal list position; anything that names no item
// (a value not read, a number outside the list) leaves the list without a
// selection, so the page writes nothing back for it.
void SelectRecordPosition(QComboBox* box, const std::string& value) {
    const std::optional<int> n = rec::StrictNumber(value);
    box->setCurrentIndex(n && *n >= 0 && *n < box->count() ? *n : -1);
}

int RecordCameraType(const std::vector<int>& types, int camera) {
    return camera >= 0 && camera < int(types.size()) ? types[std::size_t(camera)] : remotesetup4::kNoCamera;
}

std::string RecordCam(RemoteSetup4& setup, int camera, const char* attr) {
    std::string value;
    setup.GetCam(camera, attr, &value);
    return value;
}

// The quiet refill of a list: the operator's change handlers stay out.
class RecordFill {
public:
    explicit RecordFill(QComboBox* box) : box_(box), blocked_(box->blockSignals(true)) {}
    ~RecordFill() { box_->blockSignals(blocked_); }

private:
    QComboBox* box_;
    bool blocked_;
};

}  // namespace

// ---- the sheet ----

void TDVRRemoteSetup4::BuildRecordSheet() {
    RegisterRecordPageTexts();
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName("TabSheet1");
    TabSheet1->setFocusPolicy(Qt::StrongFocus);
    Panel3 = new QWidget(TabSheet1);
    Panel3->setObjectName("Panel3");
    Panel3->setGeometry(0, 0, 400, 510);
    Panel2 = new QWidget(TabSheet1);
    Panel2->setObjectName("Panel2");
    Panel2->setGeometry(400, 0, 380, 510);

    const int x = 170;
    RecordLabel(Panel3, "LABEL_Camno", "Select Camera", 12, 14);
    COMBOBOX_Camno = RecordList(Panel3, "COMBOBOX_Camno", {}, x, 12, 90);
    connect(COMBOBOX_Camno, &QComboBox::currentIndexChanged, this, [this] { COMBOBOX_CamnoChange(); });
    RecordLabel(Panel3, "LABEL_Cameraname", "Camera Name", 12, 46);
    EDIT_Cameraname = new QLineEdit(Panel3);
    EDIT_Cameraname->setObjectName("EDIT_Cameraname");
    EDIT_Cameraname->setGeometry(x, 44, 190, 24);
    EDIT_Cameraname->setMaxLength(30);
    // OnCheckTypeH: the camera-name rule.
    qenodvr::setupfilters::BindFilter(EDIT_Cameraname, qenodvr::setupfilters::Rule::kCameraName);
    RecordLabel(Panel3, "LABEL_CamStatus", "Camera Status", 12, 78);
    COMBOBOX_CamStatus = RecordList(Panel3, "COMBOBOX_CamStatus", {"Disable", "Enable", "Hide"}, x, 76);
    LABEL_Camres = RecordLabel(Panel3, "LABEL_Camres", "Resolution", 12, 110);
    COMBOBOX_Camres = RecordList(Panel3, "COMBOBOX_Camres", {"320 X 240", "640 X 240", "640 X 480"}, x, 108);
    connect(COMBOBOX_Camres, &QComboBox::activated, this, [this] { COMBOBOX_CamresChange(); });
    LABEL_Codec = RecordLabel(Panel3, "LABEL_Codec", "Codec", 12, 142);
    COMBOBOX_Codec = RecordList(Panel3, "COMBOBOX_Codec", {}, x, 140);
    connect(COMBOBOX_Codec, &QComboBox::activated, this, [this] { COMBOBOX_CodecChange(); });
    LABEL_Codec->hide();
    COMBOBOX_Codec->hide();
    LABEL_Signal = RecordLabel(Panel3, "LABEL_Signal", "Camera Signal", 12, 174);
    COMBOBOX_Format = RecordList(Panel3, "COMBOBOX_Format", {"PAL", "NTSC", "SECAM"}, x, 172);
    COMBOBOX_Format->hide();
    LABEL_Format = RecordLabel(Panel3, "LABEL_Format", "", x, 174, 190);
    Label6 = RecordLabel(Panel3, "Label6", "Quality", 12, 206);
    COMBOBOX_Quality_new =
        RecordList(Panel3, "COMBOBOX_Quality_new", {"Poor", "Low", "Middle", "High", "Best"}, x, 204);
    RecordLabel(Panel3, "LABEL_DS", "Digital Signature", 12, 238);
    COMBOBOX_DS = RecordList(Panel3, "COMBOBOX_DS", {"Disable", "Enable"}, x, 236);
    LABEL_SDS = RecordLabel(Panel3, "LABEL_SDS", "Recording Enhancement", 12, 270);
    COMBOBOX_SDS = RecordList(Panel3, "COMBOBOX_SDS", {"Enhance Frame Rate", "Enhance Quality"}, x, 268);
    LABEL_Audio = RecordLabel(Panel3, "LABEL_Audio", "Audio", 12, 302);
    COMBOBOX_Audio = RecordList(Panel3, "COMBOBOX_Audio", {}, x, 300);
    connect(COMBOBOX_Audio, &QComboBox::activated, this, [this] { COMBOBOX_AudioChange(); });

    auto* osd = new QGroupBox("OSD Position", Panel3);
    osd->setObjectName("GROUPBOX_OSD");
    osd->setGeometry(12, 340, 360, 96);
    const QStringList corners = {"Top Left", "Top Right", "Bottom Left", "Bottom Right"};
    RecordLabel(osd, "LABEL_TimePos", "Time", 12, 28);
    COMBOBOX_TimePos = RecordList(osd, "COMBOBOX_TimePos", corners, x - 12, 26);
    RecordLabel(osd, "LABEL_CamnamePos", "Camera Name", 12, 60);
    COMBOBOX_CamnamePos = RecordList(osd, "COMBOBOX_CamnamePos", corners, x - 12, 58);
    for (QComboBox* box : {COMBOBOX_TimePos, COMBOBOX_CamnamePos}) {
        connect(box, &QComboBox::currentIndexChanged, this, [this] { COMBOBOX_TimePosChange(); });
    }

    TFRAME_DvrSnapshot1 = new TFRAME_DvrSnapshot(Panel2);
    TFRAME_DvrSnapshot1->setObjectName("TFRAME_DvrSnapshot1");
    TFRAME_DvrSnapshot1->setGeometry(20, 12, 320, 240);

    // A miniature of the picture: four rows of a left and a right label.
    Panel4 = new QFrame(Panel2);
    Panel4->setObjectName("Panel4");
    static_cast<QFrame*>(Panel4)->setFrameShape(QFrame::Box);
    Panel4->setGeometry(20, 262, 320, 120);
    static const char* const kPreviewNames[] = {"LABEL_LT1", "LABEL_RT1", "LABEL_LT2", "LABEL_RT2",
                                                "LABEL_LB1", "LABEL_RB1", "LABEL_LB2", "LABEL_RB2"};
    static const int kPreviewRows[] = {4, 4, 30, 30, 66, 66, 92, 92};
    for (std::size_t i = 0; i < LABEL_Preview.size(); ++i) {
        const bool right = i % 2 == 1;
        QLabel* label = RecordLabel(Panel4, kPreviewNames[i], "", right ? 160 : 6, kPreviewRows[i], 154);
        label->setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        LABEL_Preview[i] = label;
    }

    BITBTN_Detect = new QPushButton("Detection", Panel2);
    BITBTN_Detect->setObjectName("BITBTN_Detect");
    BITBTN_Detect->setGeometry(20, 394, 150, 30);
    connect(BITBTN_Detect, &QPushButton::clicked, this, &TDVRRemoteSetup4::BITBTN_DetectClick);
    Schedule = new QPushButton("Schedule", Panel2);
    Schedule->setObjectName("Schedule");
    Schedule->setGeometry(190, 394, 150, 30);
    connect(Schedule, &QPushButton::clicked, this, &TDVRRemoteSetup4::ScheduleClick);
    BUTTON_CopyCam = new QPushButton("Copy Camera Setting", Panel2);
    BUTTON_CopyCam->setObjectName("BUTTON_CopyCam");
    BUTTON_CopyCam->setGeometry(20, 436, 320, 30);
    BUTTON_CopyCam->setEnabled(false);
    connect(BUTTON_CopyCam, &QPushButton::clicked, this, &TDVRRemoteSetup4::BUTTON_CopyCamClick);

    auto* noCamera = new QLabel("No valid cameras. Please add Cameras frist with DVR.", TabSheet1);
    noCamera->setObjectName("PANEL_NoCam");
    noCamera->setTextFormat(Qt::PlainText);
    noCamera->setAlignment(Qt::AlignCenter);
    noCamera->setFrameShape(QFrame::Panel);
    PANEL_NoCam = noCamera;
    PANEL_NoCam->hide();
}

void TDVRRemoteSetup4::TranslateRecordSheet() {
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
    COMBOBOX_TimePosChange();
    EndPageShow();
    if (m_closing) return;
    if (isVisible()) TabSheet1->setFocus();
    if (m_loadState == 4 && m_selCamera < 0) ShowNoCamera();
}

void TDVRRemoteSetup4::ShowCamera(int camera) {
    if (camera < 0 || camera >= remotesetup4::kMaxCameras) return;
    m_pageCamera = camera;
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
        RecordFill codecs(COMBOBOX_Codec), resolutions(COMBOBOX_Camres);
        if (m_apiVersion >= 630) {
            auto config = std::make_unique<CAMERA_RECORD_CONFIG>();
            setup.GetCamRecordConfig(camera, config.get());
            COMBOBOX_Codec->clear();
            const int codecs = std::clamp(config->CamCodecCount, 0, 20);
            for (int i = 0; i < codecs; ++i) COMBOBOX_Codec->addItem(QString::fromUtf8(config->CamCodecData[i].CodecName));
            COMBOBOX_Codec->setCurrentIndex(COMBOBOX_Codec->findText(QString::fromUtf8(config->Codec), Qt::MatchExactly));
            COMBOBOX_Camres->clear();
            // A codec the configuration does not list has no resolutions to
            // offer: both lists stay unselected and are not written back.
            const int at = COMBOBOX_Codec->currentIndex();
            if (at >= 0) {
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
            COMBOBOX_Camres->setCurrentIndex(COMBOBOX_Camres->findText(
                QString::fromStdString(RecordCam(setup, camera, "resxy")), Qt::MatchExactly));
        }
    }
    ShowCameraCommon(camera);
    if (m_selCamera >= 0) TFRAME_DvrSnapshot1->SetChannel(m_selCamera);
    TFRAME_DvrSnapshot1->SetInterval(1000);
    TFRAME_DvrSnapshot1->SelfPaint = true;
}

void TDVRRemoteSetup4::ShowEnhancement(int camera) {
    RemoteSetup4& setup = *RemoteSetup1;
    const bool mpeg4 = COMBOBOX_Codec->currentText() == "mpeg4";
    COMBOBOX_SDS->setVisible(mpeg4);
    LABEL_SDS->setVisible(mpeg4);
    if (RecordCam(setup, camera, "model") == "HX59") setup.SetCam(camera, "save_disk_space", "enable");
    if (RecordCameraType(m_CameraType, camera) == remotesetup4::kAnalog) {
        COMBOBOX_SDS->setCurrentIndex(RecordCam(setup, camera, "save_disk_space") == "enable" ? 1 : 0);
    }
}

void TDVRRemoteSetup4::ShowCameraControls(int camera) {
    COMBOBOX_Format->hide();
    LABEL_Format->setText(COMBOBOX_Format->currentText());
    LABEL_Format->show();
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
    COMBOBOX_TimePosChange();
}

void TDVRRemoteSetup4::AudioSetup() {
    RemoteSetup4& setup = *RemoteSetup1;
    auto info = [&](long no, const char* attr) {
        std::string value;
        setup.GetDeviceInfo("audio", no, attr, &value);
        return value;
    };
    const int camera = m_selCamera + 1;
    const std::string type = info(camera, "audio_type");
    std::vector<std::string> assigned;
    for (int k = 1; k <= ListedCameraCount(); ++k) assigned.push_back(info(k, "audio_no"));
    rec::AudioWords words;
    words.disable = siLang1.q("IDS_562");
    words.enable = siLang1.q("IDS_563");
    words.onBoard = siLang1.q("IDS_568");
    words.card = siLang1.q("IDS_569");
    const rec::AudioList list = rec::BuildAudioList(type, info(0, "onboard_audio_count"), info(0, "card_audio_count"),
                                                    assigned, camera, words);
    RecordFill quiet(COMBOBOX_Audio);
    COMBOBOX_Audio->clear();
    if (list.hidden) {
        COMBOBOX_Audio->hide();
        LABEL_Audio->hide();
        return;
    }
    COMBOBOX_Audio->addItems(list.items);
    COMBOBOX_Audio->setCurrentIndex(list.selected);
}

void TDVRRemoteSetup4::ShowNoCamera() {
    Panel2->hide();
    Panel3->hide();
    PANEL_NoCam->setGeometry(TabSheet1->rect());
    PANEL_NoCam->raise();
    PANEL_NoCam->show();
}

// ---- writing back ----

void TDVRRemoteSetup4::SaveCamera(int camera) {
    if (m_loadState != 4 || camera < 0 || camera >= ListedCameraCount()) return;
    RemoteSetup4& setup = *RemoteSetup1;
    const QString name = EDIT_Cameraname->text();
    setup.SetCam(camera, "name", name.isEmpty() ? std::to_string(camera + 1) : name.toStdString());
    // A list without a selection holds a value the page could not read:
    // the DVR's own value stays.
    auto position = [&](const char* attr, QComboBox* box) {
        if (box->currentIndex() >= 0) setup.SetCam(camera, attr, std::to_string(box->currentIndex()));
    };
    auto text = [&](const char* attr, QComboBox* box) {
        if (box->currentIndex() >= 0) setup.SetCam(camera, attr, box->currentText().toStdString());
    };
    position("enable", COMBOBOX_CamStatus);
    text("resxy", COMBOBOX_Camres);
    text("codec", COMBOBOX_Codec);
    position("quality", COMBOBOX_Quality_new);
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

void TDVRRemoteSetup4::COMBOBOX_CamnoChange() {
    if (COMBOBOX_Camno->currentIndex() < 0) return;
    m_selCamera = COMBOBOX_Camno->currentText().toInt() - 1;
    SaveCamera(m_pageCamera);
    ShowCamera(m_selCamera);
    m_pageCamera = m_selCamera;
    UpdateCopyCamButton();
}

void TDVRRemoteSetup4::UpdateCopyCamButton() {
    const bool analog = RecordCameraType(m_CameraType, m_selCamera) == remotesetup4::kAnalog;
    BUTTON_CopyCam->setEnabled(analog);
}

void TDVRRemoteSetup4::COMBOBOX_TimePosChange() {
    std::string date, time;
    if (RemoteSetup1 && m_loadState == 4) {
        RemoteSetup1->GetTimeInfo("datetime", "date", &date);
        RemoteSetup1->GetTimeInfo("datetime", "time", &time);
    }
    const QString name = rec::PreviewName(m_selCamera, EDIT_Cameraname->text());
    const auto texts = rec::PreviewTexts(COMBOBOX_TimePos->currentIndex(), COMBOBOX_CamnamePos->currentIndex(),
                                         QString::fromStdString(date + " " + time), name);
    for (std::size_t i = 0; i < texts.size(); ++i) LABEL_Preview[i]->setText(texts[i]);
}

void TDVRRemoteSetup4::COMBOBOX_CamresChange() {
    if (m_selCamera < 0 || COMBOBOX_Camres->currentIndex() < 0) return;
    RemoteSetup4& setup = *RemoteSetup1;
    if (RecordCam(setup, m_selCamera, "model") != "HX55") return;
    const std::string resolution = COMBOBOX_Camres->currentText().toStdString();
    for (int c : rec::ResolutionGroup(m_selCamera)) setup.SetCam(c, "resxy", resolution);
    const std::string text =
        siLang1.Format("IDS_557", {platform::TextArg(rec::ResolutionGroupText(m_selCamera).toStdString())});
    cmsmain::ShowMessage(this, text, siLang1("IDS_558"));
}

void TDVRRemoteSetup4::COMBOBOX_CodecChange() {
    if (m_selCamera < 0) return;
    auto config = std::make_unique<CAMERA_RECORD_CONFIG>();
    RemoteSetup1->GetCamRecordConfig(m_selCamera, config.get());
    const int at = COMBOBOX_Codec->currentIndex();
    if (at < 0 || at >= std::clamp(config->CamCodecCount, 0, 20)) return;
    const CAM_CODEC& codec = config->CamCodecData[at];
    RecordFill quiet(COMBOBOX_Camres);
    COMBOBOX_Camres->clear();
    for (int j = 0; j < std::clamp(codec.ResDescCount, 0, 20); ++j) {
        COMBOBOX_Camres->addItem(QString::fromUtf8(codec.ResDesc[j]));
    }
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
    const long camera = m_selCamera + 1;
    std::string type;
    RemoteSetup1->GetDeviceInfo("audio", camera, "audio_type", &type);
    const std::optional<std::string> value = rec::AudioChoice(type, COMBOBOX_Audio->currentIndex());
    if (!value) return;
    RemoteSetup1->SetDeviceInfo("audio", camera, "audio_no", *value);
    AudioSetup();
}

// ---- the detection and schedule dialogs ----

void TDVRRemoteSetup4::BITBTN_DetectClick() {
    if (m_selCamera < 0 || m_loadState != 4) return;
    const int camera = m_selCamera;
    remotesetup4::MotionDialogRun run;
    run.owner = this;
    run.language = siLang1.language();
    run.server = {m_host, int(remotesetup4::LeadingNumber(m_port)), m_userName, m_password};
    run.camera = camera;
    run.cameraMode = m_apiVersion >= 640;
    run.note = m_apiVersion >= 640;
    platform::ComPtr<RemoteSetup4> setup = RemoteSetup1;
    run.get = [setup, camera](const char* attr) { return RecordCam(*setup, camera, attr); };
    run.set = [setup, camera](const char* attr, const std::string& value) { setup->SetCam(camera, attr, value); };
    QPointer<TDVRRemoteSetup4> self(this);
    run.maskCheck = [self](const std::string& mask) { return self && self->CheckMotionMaskChange(mask); };
    remotesetup4::RunMotionDialog(run);
}

void TDVRRemoteSetup4::ScheduleClick() {
    if (m_selCamera < 0 || m_loadState != 4) return;
    QPointer<TDVRRemoteSetup4> self(this);
    const int camera = m_selCamera;
    platform::ComPtr<RemoteSetup4> setup = RemoteSetup1;
    const ScheduleRules rules = remotesetup4::ReadScheduleRules(*setup, camera);
    const std::optional<int> top = remotesetup4::ScheduleTopRate(this, COMBOBOX_Format->currentText());
    if (!top) return;
    const int api = m_apiVersion;
    auto wizard = [camera, api, setup](QWidget* owner, int language, const ScheduleRules& edited, int index,
                                       int mode) -> std::optional<ScheduleRules> {
        auto* list = static_cast<TFORM_K7RSUI4Schedule*>(owner);
        auto* dialog = new TFORM_K7RSUI4ScheduleDialog(owner, edited, index, mode, list->m_MaxFrameRate, camera, api,
                                                       setup.get());
        QPointer<TFORM_K7RSUI4ScheduleDialog> guard(dialog);
        if (!dialog->InitError().empty()) {
            const std::string error = dialog->InitError();
            delete dialog;
            cmsmain::ShowMessage(owner, error, "Error", cmsmain::Dialogs::Icon::kError);
            return std::nullopt;
        }
        FORM_K7RSUI4ScheduleDialog = dialog;
        dialog->SetLanguage(language);
        const int result = cmsmain::CurrentDialogs().Exec(*dialog);
        FORM_K7RSUI4ScheduleDialog = nullptr;
        if (!guard) return std::nullopt;
        std::optional<ScheduleRules> out;
        if (result == QDialog::Accepted) out = dialog->GetScheduleData();
        delete dialog;
        return out;
    };
    auto* list = new TFORM_K7RSUI4Schedule(this, rules, *top, wizard);
    QPointer<TFORM_K7RSUI4Schedule> guard(list);
    FORM_K7RSUI4Schedule = list;
    list->SetLanguage(siLang1.language());
    const int result = cmsmain::CurrentDialogs().Exec(*list);
    FORM_K7RSUI4Schedule = nullptr;
    if (!self || !guard) return;
    const ScheduleRules edited = list->GetScheduleData();
    delete list;
    if (result == QDialog::Accepted) remotesetup4::WriteScheduleRules(*setup, camera, edited);
}
