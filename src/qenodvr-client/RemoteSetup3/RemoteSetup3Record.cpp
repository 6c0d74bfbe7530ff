// The record setup page generations 3 and 2 share: one camera's recording
// settings in the controls at a time, written back into the setup object
// for the camera they show before any other camera is shown. What the page
// could not read it shows without a choice and does not write back.
#include "qenodvr-client/RemoteSetup3/RemoteSetup3Frame.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <mutex>

#include "platform/TextTable.h"
#include "qenodvr-client/RemoteSetup3/Record3Rules.h"
#include "qenodvr-client/libqenodvr/SetupFrameRules.h"
#include "qenodvr-client/libqenodvr/SetupInputFilters.h"
#include "qenodvr-client/libqenodvr/TFRAME_DvrSnapshot.h"
#include "tovik/setup/RemoteSetup.h"

namespace {

namespace rec3 = remotesetup3::record;

QLabel* Record3Label(QWidget* parent, const char* name, const QString& text, int x, int y, int w = 150) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (name) label->setObjectName(name);
    label->setGeometry(x, y, w, 20);
    return label;
}

QComboBox* Record3List(QWidget* parent, const char* name, const QStringList& items, int x, int y, int w = 190) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    box->setGeometry(x, y, w, 24);
    return box;
}

QStringList Record3Items(const std::vector<std::string>& texts) {
    QStringList items;
    for (const std::string& t : texts) items << QString::fromStdString(t);
    return items;
}

// The quiet refill of a list: the operator's change handlers stay out.
class Record3Quiet {
public:
    explicit Record3Quiet(QObject* object) : object_(object), blocked_(object->blockSignals(true)) {}
    ~Record3Quiet() { object_->blockSignals(blocked_); }

private:
    QObject* object_;
    bool blocked_;
};

// Selects the item a stored list position names; a value that names none
// leaves the list without a choice.
void Record3SelectPosition(QComboBox* box, const std::string& value) {
    const Record3Quiet quiet(box);
    box->setCurrentIndex(rec3::Position(value, box->count()).value_or(-1));
}

// Selects the item whose text is `value`, or none.
void Record3SelectText(QComboBox* box, const std::string& value) {
    const Record3Quiet quiet(box);
    box->setCurrentIndex(value.empty() ? -1 : box->findText(QString::fromStdString(value), Qt::MatchExactly));
}

std::optional<int> Record3Chosen(const QComboBox* box) {
    return box->currentIndex() >= 0 ? std::optional<int>(box->currentIndex()) : std::nullopt;
}

}  // namespace

void RemoteSetup3Frame::BuildRecordFrame() {
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName("TabSheet1");
    TabSheet1->setFocusPolicy(Qt::StrongFocus);
    // Panel3 the settings, Panel2 the picture and the page's buttons.
    Panel3 = new QWidget(TabSheet1);
    Panel3->setObjectName("Panel3");
    Panel3->setGeometry(0, 0, 400, 510);
    Panel2 = new QWidget(TabSheet1);
    Panel2->setObjectName("Panel2");
    Panel2->setGeometry(400, 0, 380, 510);

    const int x = 170;
    Record3Label(Panel3, "LABEL_Camno", "Select Camera", 12, 14);
    COMBOBOX_Camno = Record3List(Panel3, "COMBOBOX_Camno", {}, x, 12, 90);
    connect(COMBOBOX_Camno, &QComboBox::currentIndexChanged, this, [this] { COMBOBOX_CamnoChange(); });
    Record3Label(Panel3, "LABEL_Cameraname", "Camera Name", 12, 46);
    EDIT_Cameraname = new QLineEdit(Panel3);
    EDIT_Cameraname->setObjectName("EDIT_Cameraname");
    EDIT_Cameraname->setGeometry(x, 44, 190, 24);
    EDIT_Cameraname->setMaxLength(30);
    // OnCheckTypeA: the camera-name rule, then the preview follows.
    qenodvr::setupfilters::BindFilter(EDIT_Cameraname, qenodvr::setupfilters::Rule::kCameraName, {}, [this] {
        nameUnread_ = false;
        COMBOBOX_TimePosChange();
    });
    Record3Label(Panel3, "LABEL_CamStatus", "Camera Status", 12, 78);
    COMBOBOX_CamStatus = Record3List(Panel3, "COMBOBOX_CamStatus", {"Disable", "Enable", "Hide"}, x, 76);
    LABEL_Camres = Record3Label(Panel3, "LABEL_Camres", "Resolution", 12, 110);
    COMBOBOX_Camres = Record3List(Panel3, "COMBOBOX_Camres", {"320 X 240", "640 X 240", "640 X 480"}, x, 108);
    LABEL_Signal = Record3Label(Panel3, "LABEL_Signal", "Camera Signal", 12, 142);
    COMBOBOX_Format = Record3List(Panel3, "COMBOBOX_Format", {"PAL", "NTSC", "SECAM"}, x, 140);
    COMBOBOX_Format->hide();
    LABEL_Format = Record3Label(Panel3, "LABEL_Format", "", x, 142, 190);
    Label6 = Record3Label(Panel3, "Label6", "Quality", 12, 174);
    COMBOBOX_Quality_new =
        Record3List(Panel3, "COMBOBOX_Quality_new", {"Poor", "Low", "Middle", "High", "Best"}, x, 172);
    COMBOBOX_Quality = Record3List(Panel3, "COMBOBOX_Quality", Record3Items(rec3::PercentQualities()), x, 172);
    COMBOBOX_Quality->setCurrentText("80");
    COMBOBOX_Quality->hide();
    LABEL_DS = Record3Label(Panel3, "LABEL_DS", "Digital Signature", 12, 206);
    COMBOBOX_DS = Record3List(Panel3, "COMBOBOX_DS", {"Disable", "Enable"}, x, 204);
    LABEL_SDS = Record3Label(Panel3, "LABEL_SDS", "Recording Enhancement", 12, 238);
    COMBOBOX_SDS = Record3List(Panel3, "COMBOBOX_SDS", {"Enhance Frame Rate", "Enhance Quality"}, x, 236);
    // DVRs below 130 keep no enhancement: the fills of 130 and later show it.
    LABEL_SDS->hide();
    COMBOBOX_SDS->hide();
    LABEL_Audio = Record3Label(Panel3, "LABEL_Audio", "Audio", 12, 270);
    COMBOBOX_Audio = Record3List(Panel3, "COMBOBOX_Audio", {}, x, 268);
    auto* osd = new QGroupBox("OSD Position", Panel3);
    osd->setObjectName("GroupBox4");
    osd->setGeometry(12, 306, 360, 96);
    const QStringList corners = {"Top Left", "Top Right", "Bottom Left", "Bottom Right"};
    Record3Label(osd, "LABEL_TimePos", "Time", 12, 28);
    COMBOBOX_TimePos = Record3List(osd, "COMBOBOX_TimePos", corners, x - 12, 26);
    Record3Label(osd, "LABEL_CamnamePos", "Camera Name", 12, 60);
    COMBOBOX_CamnamePos = Record3List(osd, "COMBOBOX_CamnamePos", corners, x - 12, 58);

    TFRAME_DvrSnapshot1 = new TFRAME_DvrSnapshot(Panel2);
    TFRAME_DvrSnapshot1->setObjectName("TFRAME_DvrSnapshot1");
    TFRAME_DvrSnapshot1->setGeometry(20, 12, 320, 240);
    BuildPreview(Panel2, 20, 262);
    BUTTON_CopyCam = new QPushButton("Copy Camera Setting", Panel2);
    BUTTON_CopyCam->setObjectName("BUTTON_CopyCam");
    BUTTON_CopyCam->setGeometry(20, 440, 180, 30);
    BUTTON_CopyCam->setEnabled(false);

    auto* noCamera = new QLabel("No valid cameras. Please add Cameras frist with DVR.", TabSheet1);
    noCamera->setObjectName("PANEL_NoCam");
    noCamera->setAlignment(Qt::AlignCenter);
    noCamera->hide();
    PANEL_NoCam = noCamera;
}

std::string RemoteSetup3Frame::Cam(int camera, const char* attr, bool* read) const {
    std::string value;
    const HRESULT hr = RemoteSetup1->GetCam(camera, attr, &value);
    if (read) *read = SUCCEEDED(hr);
    return value;
}

bool RemoteSetup3Frame::IsAnalog(int camera) const {
    return camera >= 0 && camera < int(m_CameraType.size()) &&
           m_CameraType[std::size_t(camera)] == qenodvr::setupframe::kAnalog;
}

void RemoteSetup3Frame::ShowCamera(int camera) {
    m_pageCamera = camera;
    Panel2->show();
    Panel3->show();
    PANEL_NoCam->hide();
    ShowRecording(camera);
    switch (rec3::StepOf(m_apiVersion)) {
    case rec3::Step::kOldQuality: ShowOldQuality(camera); break;
    case rec3::Step::kSignalEditable:
        ShowEnhancement(camera);
        ShowSignalEditable();
        break;
    case rec3::Step::kSignalReadOnly:
        ShowEnhancement(camera);
        ShowSignalReadOnly();
        break;
    case rec3::Step::kCameraControls:
        ShowEnhancement(camera);
        ShowCameraControls(camera);
        break;
    }
    AudioSetup();
    UpdateCopyCamButton();
}

void RemoteSetup3Frame::ShowRecording(int camera) {
    m_pageCamera = camera;
    if (IsAnalog(camera)) {
        Label6->show();
        COMBOBOX_Quality_new->show();
        Record3SelectPosition(COMBOBOX_Quality_new, Cam(camera, "quality"));
        Record3SelectPosition(COMBOBOX_Format, Cam(camera, "format"));
        {
            const Record3Quiet quiet(COMBOBOX_Camres);
            COMBOBOX_Camres->clear();
            COMBOBOX_Camres->addItems(Record3Items(rec3::Resolutions(Cam(camera, "resxylist"))));
        }
        Record3SelectText(COMBOBOX_Camres, Cam(camera, "resxy"));
    }
    ShowCameraCommon(camera);
    if (TFRAME_DvrSnapshot1 && camera >= 0) {
        TFRAME_DvrSnapshot1->SetChannel(camera);
        TFRAME_DvrSnapshot1->SetInterval(1000);
        TFRAME_DvrSnapshot1->SelfPaint = true;
    }
}

void RemoteSetup3Frame::ShowOldQuality(int camera) {
    Record3SelectText(COMBOBOX_Quality, Cam(camera, "quality"));
    COMBOBOX_Quality->show();
    m_newQuality = false;
    COMBOBOX_Quality_new->hide();
    COMBOBOX_Format->show();
    LABEL_Format->hide();
    if (PANEL_expire) PANEL_expire->hide();
}

void RemoteSetup3Frame::ShowSignalEditable() {
    COMBOBOX_Format->show();
    LABEL_Format->hide();
}

void RemoteSetup3Frame::ShowSignalReadOnly() {
    COMBOBOX_Format->hide();
    LABEL_Format->setText(COMBOBOX_Format->currentText());
    LABEL_Format->show();
}

void RemoteSetup3Frame::ShowEnhancement(int camera) {
    COMBOBOX_SDS->show();
    LABEL_SDS->show();
    if (PANEL_expire) PANEL_expire->show();
    m_newQuality = true;
    COMBOBOX_Quality->hide();
    const std::string model = Cam(camera, "model");
    if (rec3::EnhancementForced(m_apiVersion, model)) RemoteSetup1->SetCam(camera, "save_disk_space", "enable");
    if (IsAnalog(camera)) {
        const Record3Quiet quiet(COMBOBOX_SDS);
        COMBOBOX_SDS->setCurrentIndex(rec3::EnhancementItem(Cam(camera, "save_disk_space")).value_or(-1));
    }
}

void RemoteSetup3Frame::ShowCameraControls(int camera) {
    ShowSignalReadOnly();
    const bool analog = IsAnalog(camera);
    const bool enhancement = analog && rec3::EnhancementShown(Cam(camera, "model"));
    LABEL_SDS->setVisible(enhancement);
    COMBOBOX_SDS->setVisible(enhancement);
    for (QWidget* w : std::initializer_list<QWidget*>{LABEL_Camres, COMBOBOX_Camres, LABEL_Signal, LABEL_Format, Label6,
                                                      COMBOBOX_Quality_new, LABEL_Audio, COMBOBOX_Audio}) {
        w->setVisible(analog);
    }
}

void RemoteSetup3Frame::ShowCameraCommon(int camera) {
    bool read = false;
    const std::string name = Cam(camera, "name", &read);
    {
        const Record3Quiet quiet(EDIT_Cameraname);
        EDIT_Cameraname->setText(QString::fromStdString(name));
    }
    nameUnread_ = !read;
    Record3SelectPosition(COMBOBOX_CamStatus, Cam(camera, "enable"));
    Record3SelectPosition(COMBOBOX_DS, Cam(camera, "sign"));
    Record3SelectPosition(COMBOBOX_TimePos, Cam(camera, "osdtime"));
    Record3SelectPosition(COMBOBOX_CamnamePos, Cam(camera, "osdname"));
    COMBOBOX_TimePosChange();
}

void RemoteSetup3Frame::SaveCamera(int camera) {
    if (m_loadState != 4 || camera < 0 || camera >= m_cameras) return;
    rec3::Controls c;
    c.camera = camera;
    c.apiVersion = m_apiVersion;
    c.model = Cam(camera, "model");
    if (!nameUnread_) c.name = EDIT_Cameraname->text().toStdString();
    c.status = Record3Chosen(COMBOBOX_CamStatus);
    if (COMBOBOX_Camres->currentIndex() >= 0) c.resolution = COMBOBOX_Camres->currentText().toStdString();
    c.format = Record3Chosen(COMBOBOX_Format);
    c.newQuality = m_newQuality;
    c.quality = Record3Chosen(COMBOBOX_Quality_new);
    if (COMBOBOX_Quality->currentIndex() >= 0) c.percentQuality = COMBOBOX_Quality->currentText().toStdString();
    c.enhancement = Record3Chosen(COMBOBOX_SDS);
    c.signature = Record3Chosen(COMBOBOX_DS);
    c.timePosition = Record3Chosen(COMBOBOX_TimePos);
    c.namePosition = Record3Chosen(COMBOBOX_CamnamePos);
    for (const rec3::Write& w : rec3::SaveWrites(c)) RemoteSetup1->SetCam(w.camera, w.attr, w.value);
}

void RemoteSetup3Frame::UpdateCopyCamButton() { BUTTON_CopyCam->setEnabled(IsAnalog(m_selCamera)); }
