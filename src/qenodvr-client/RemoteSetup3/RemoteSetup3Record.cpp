// The record setup page generations 3 and 2 share: one camera's recording
// settings in the controls at a time, written back into the setup object
// for the camera they show before any other camera is shown. What the page
// could not read it shows without a choice and does not write back.
#include "qenodvr-client/RemoteSetup3/RemoteSetup3Frame.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>


#include "platform/TextTable.h"
#include "qenodvr-client/RemoteSetup3/Record3Rules.h"
#include "qenodvr-client/RemoteSetup4/RecordPage.h"
#include "qenodvr-client/libqenodvr/SetupFrameRules.h"
#include "qenodvr-client/libqenodvr/TFRAME_DvrSnapshot.h"
#include "tovik/setup/RemoteSetup.h"

namespace {

namespace rec3 = remotesetup3::record;

QStringList Record3Items(const std::vector<std::string>& texts) {
    QStringList items;
    for (const std::string& t : texts) items << QString::fromStdString(t);
    return items;
}

// Selects the item a stored list position names; a value that names none
// leaves the list without a choice.
void Record3SelectPosition(QComboBox* box, const std::string& value) {
    // The blocker keeps the box silent while code fills the page, so no handler takes this for an
    // operator's choice.
    const QSignalBlocker quiet(box);
    // The item count goes along so that a position past the end of the list yields nothing; -1 is
    // Qt's index for no current item.
    box->setCurrentIndex(rec3::Position(value, box->count()).value_or(-1));
}

// Selects the item whose text is `value`, or none.
void Record3SelectText(QComboBox* box, const std::string& value) {
    const QSignalBlocker quiet(box);
    // Both ways of failing end at -1: an empty value is never looked up, and findText returns -1
    // when no item has that text.
    box->setCurrentIndex(value.empty() ? -1 : box->findText(QString::fromStdString(value), Qt::MatchExactly));
}

// Row 0 is a real choice, so "none chosen" is an empty optional and not a zero.
std::optional<int> Record3Chosen(const QComboBox* box) {
    return box->currentIndex() >= 0 ? std::optional<int>(box->currentIndex()) : std::nullopt;
}

}  // namespace

// Creates the controls that the Show methods and SaveCamera dereference without a check, so it has
// to run before any of them. The handlers capture `this` and call back into the frame.
void RemoteSetup3Frame::BuildRecordFrame() {
    remotesetup4::RecordSheetProfile profile;
    profile.osdBoxName = "GroupBox4";
    profile.percentQualities = Record3Items(rec3::PercentQualities());
    remotesetup4::RecordSheetHandlers on;
    on.camera = [this] { COMBOBOX_CamnoChange(); };
    // The camera-name rule, then the preview follows.
    on.nameEdited = [this] {
        // An edit by the operator makes the name known even if reading it failed, so SaveCamera
        // writes it from then on.
        nameUnread_ = false;
        COMBOBOX_TimePosChange();
    };
    on.resolution = [this] { COMBOBOX_CamresChange(); };
    on.audio = [this] { COMBOBOX_AudioChange(); };
    on.osd = [this] { COMBOBOX_TimePosChange(); };
    const remotesetup4::RecordSheetExtras extras = remotesetup4::BuildRecordSheet(*this, *this, profile, on);
    LABEL_DS = extras.LABEL_DS;
    COMBOBOX_Quality = extras.COMBOBOX_Quality;
    BUTTON_CopyCam =
        remotesetup4::SetupPageButton(Panel2, "BUTTON_CopyCam", "Copy Camera Setting", {20, 440, 180, 30});
    // Stays disabled until UpdateCopyCamButton finds an analog camera selected.
    BUTTON_CopyCam->setEnabled(false);
}

// The text alone does not tell a failed read from an empty setting; a caller that needs the
// difference passes `read`, as ShowCameraCommon does for the name.
std::string RemoteSetup3Frame::Cam(int camera, const char* attr, bool* read) const {
    std::string value;
    const HRESULT hr = RemoteSetup1->GetCam(camera, attr, &value);
    if (read) *read = SUCCEEDED(hr);
    return value;
}

// The range test comes first because the selection can be negative; such a camera, or one past the
// end of m_CameraType, counts as not analog.
bool RemoteSetup3Frame::IsAnalog(int camera) const {
    return camera >= 0 && camera < int(m_CameraType.size()) &&
           m_CameraType[std::size_t(camera)] == qenodvr::setupframe::kAnalog;
}

// The order matters: ShowRecording fills the lists, then ShowApiSteps copies the chosen format
// into a label and hides controls that ShowRecording has just shown. AudioSetup and
// UpdateCopyCamButton go by m_selCamera and not by `camera`, so the two have to agree on entry.
void RemoteSetup3Frame::ShowCamera(int camera) {
    m_pageCamera = camera;
    Panel2->show();
    Panel3->show();
    PANEL_NoCam->hide();
    ShowRecording(camera);
    ShowApiSteps(camera);
    AudioSetup();
    UpdateCopyCamButton();
}

// The API version picks exactly one set of steps, run on top of what ShowRecording showed. Event
// recording belongs to the two signal steps only.
void RemoteSetup3Frame::ShowApiSteps(int camera) {
    switch (rec3::StepOf(m_apiVersion)) {
    case rec3::Step::kOldQuality: ShowOldQuality(camera); break;
    case rec3::Step::kSignalEditable:
        ShowEnhancement(camera);
        ShowSignalEditable();
        ShowEventRecording(camera);
        break;
    case rec3::Step::kSignalReadOnly:
        ShowEnhancement(camera);
        ShowSignalReadOnly();
        ShowEventRecording(camera);
        break;
    case rec3::Step::kCameraControls:
        ShowEnhancement(camera);
        ShowCameraControls(camera);
        break;
    }
}

void RemoteSetup3Frame::ShowRecording(int camera) {
    m_pageCamera = camera;
    if (IsAnalog(camera)) {
        Label6->show();
        COMBOBOX_Quality_new->show();
        Record3SelectPosition(COMBOBOX_Quality_new, Cam(camera, "quality"));
        Record3SelectPosition(COMBOBOX_Format, Cam(camera, "format"));
        {
            // The list is the camera's own, so it is rebuilt before the stored resolution is
            // looked up in it. Adding items to an empty box makes Qt select the first one; the
            // lookup that follows replaces that with the stored value or with no choice.
            const QSignalBlocker quiet(COMBOBOX_Camres);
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

// Here "quality" is matched as the text of a percentage, while ShowRecording reads the same
// attribute as a list position. ShowPercentQuality then hides the list ShowRecording had shown.
void RemoteSetup3Frame::ShowOldQuality(int camera) {
    Record3SelectText(COMBOBOX_Quality, Cam(camera, "quality"));
    ShowPercentQuality();
}

// The counterpart of ShowEnhancementRow: each shows its own controls, hides the other's quality
// list and sets m_newQuality, which SaveCamera passes on to the save rules.
void RemoteSetup3Frame::ShowPercentQuality() {
    COMBOBOX_Quality->show();
    m_newQuality = false;
    COMBOBOX_Quality_new->hide();
    ShowSignalEditable();
    if (PANEL_expire) PANEL_expire->hide();
}

void RemoteSetup3Frame::ShowSignalEditable() {
    COMBOBOX_Format->show();
    LABEL_Format->hide();
}

void RemoteSetup3Frame::ShowSignalReadOnly() {
    COMBOBOX_Format->hide();
    // Copied once, so COMBOBOX_Format must already hold this camera's choice; without a choice the
    // label is blank.
    LABEL_Format->setText(COMBOBOX_Format->currentText());
    LABEL_Format->show();
}

void RemoteSetup3Frame::ShowEnhancementRow() {
    COMBOBOX_SDS->show();
    LABEL_SDS->show();
    if (PANEL_expire) PANEL_expire->show();
    m_newQuality = true;
    COMBOBOX_Quality->hide();
}

void RemoteSetup3Frame::ShowEnhancement(int camera) {
    ShowEnhancementRow();
    const std::string model = Cam(camera, "model");
    // A forced setting goes into the setup object before the list below reads the attribute back.
    // It is written for cameras that are not analog too, although the list is filled for analog
    // ones only.
    if (rec3::EnhancementForced(m_apiVersion, model)) RemoteSetup1->SetCam(camera, "save_disk_space", "enable");
    if (IsAnalog(camera)) {
        const QSignalBlocker quiet(COMBOBOX_SDS);
        COMBOBOX_SDS->setCurrentIndex(rec3::EnhancementItem(Cam(camera, "save_disk_space")).value_or(-1));
    }
}

// Runs after ShowEnhancement, which shows the enhancement row for any model, and takes it away
// again where the camera is not analog or the model has none. The loop likewise has the last word
// on LABEL_Format, which ShowSignalReadOnly has just shown.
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
        // Without the blocker, setting the text could run the name handler, which counts as an
        // edit by the operator and refreshes the preview before the positions below are set.
        const QSignalBlocker quiet(EDIT_Cameraname);
        EDIT_Cameraname->setText(QString::fromStdString(name));
    }
    nameUnread_ = !read;
    Record3SelectPosition(COMBOBOX_CamStatus, Cam(camera, "enable"));
    Record3SelectPosition(COMBOBOX_DS, Cam(camera, "sign"));
    Record3SelectPosition(COMBOBOX_TimePos, Cam(camera, "osdtime"));
    Record3SelectPosition(COMBOBOX_CamnamePos, Cam(camera, "osdname"));
    COMBOBOX_TimePosChange();
}

// The controls hold one camera's settings, so `camera` has to be the one they show; anything else
// would copy settings across cameras. Nothing is written before the load has reached state 4 or
// for a camera out of range.
void RemoteSetup3Frame::SaveCamera(int camera) {
    if (m_loadState != 4 || camera < 0 || camera >= m_cameras) return;
    rec3::Controls c;
    c.camera = camera;
    c.apiVersion = m_apiVersion;
    c.model = Cam(camera, "model");
    // A name that could not be read stays unset, which differs from an empty name the DVR really
    // has or the operator typed.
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
    // This method only collects the controls; which attributes are written, and in what order, is
    // decided by SaveWrites.
    for (const rec3::Write& w : rec3::SaveWrites(c)) RemoteSetup1->SetCam(w.camera, w.attr, w.value);
}

void RemoteSetup3Frame::UpdateCopyCamButton() { BUTTON_CopyCam->setEnabled(IsAnalog(m_selCamera)); }
