// The generation-2 record setup page: the camera's settings of the shared
// page, and on the page itself its motion area, the motion sensitivity, the
// week's recording schedule and the event recording's rates and seconds. A
// value the DVR does not give leaves its control as the camera before left
// it, and goes back to the DVR only when the operator changes it.
#include "qenodvr-client/RemoteSetup2/TDVRRemoteSetup2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <mutex>

#include "controls/ControlEvents.h"
#include "controls/Skin.h"
#include "controls/TImageBtn.h"
#include "platform/TextTable.h"
#include "qenodvr-client/RemoteSetup2/Record2Rules.h"
#include "qenodvr-client/RemoteSetup4/RecordPage.h"
#include "qenodvr-client/RemoteSetup4/SetupSheets.h"
#include "qenodvr-client/RemoteSetup4/RecordRules.h"
#include "qenodvr-client/libqenodvr/SetupFrameRules.h"
#include "qenodvr-client/libqenodvr/TFMotionSetup.h"
#include "qenodvr-client/libqenodvr/TFRAME_DvrSnapshot.h"
#include "tovik/setup/RemoteSetup.h"

namespace {

namespace rec2 = remotesetup2::record;
namespace rec3 = remotesetup3::record;

Q_LOGGING_CATEGORY(lcRemoteSetup2Record, "velmora.remotesetup2")

void RegisterRecord2Texts() {
    // The flag is static, so building a second form in the same process does not register the
    // texts again.
    static std::once_flag once;
    std::call_once(once, [] {
        platform::RegisterTexts("TDVRRemoteSetup2", {
            {"Motion Sensor Recording", "Motion Sensor Recording"},
            {"Frame Rate", "Frame Rate"},
            {"Schedule", "Schedule"},
            {"Filter & FPS", "Filter & FPS"},
        });
    });
}

QLabel* Record2Label(QWidget* parent, const char* name, const QString& text, int x, int y, int w = 120) {
    return remotesetup4::PageLabel(parent, name, text, x, y, w);
}

QComboBox* Record2List(QWidget* parent, const char* name, const std::vector<std::string>& items, int x, int y,
                       int w = 90) {
    QStringList texts;
    for (const std::string& item : items) texts << QString::fromStdString(item);
    return remotesetup4::PageList(parent, name, texts, x, y, w);
}

QCheckBox* Record2Box(QWidget* parent, const char* name, const char* caption, int x, int y, int w = 120) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setGeometry(x, y, w, 22);
    return box;
}

// The texts come in list order, so a position in the result is also a position in the list.
// RateItem and RateValue are given this copy to turn a rate into a position and back.
std::vector<std::string> Record2Items(const QComboBox* box) {
    std::vector<std::string> items;
    for (int i = 0; i < box->count(); ++i) items.push_back(box->itemText(i).toStdString());
    return items;
}

// Selects an item without the list's change signals, so a fill does not look like a choice of the
// operator. The earlier blocking state is put back instead of plain unblocking, which keeps a
// caller's own block in force. An index of -1 leaves nothing selected.
void Record2Select(QComboBox* box, int index) {
    const bool blocked = box->blockSignals(true);
    box->setCurrentIndex(index);
    box->blockSignals(blocked);
}

// A list with nothing selected has index -1 and gives no value, so the write-back can tell
// "nothing chosen" from the first item, whose index is 0.
std::optional<int> Record2Chosen(const QComboBox* box) {
    return box->currentIndex() >= 0 ? std::optional<int>(box->currentIndex()) : std::nullopt;
}

std::optional<std::string> Record2Text(const QComboBox* box) {
    return box->currentIndex() >= 0 ? std::optional<std::string>(box->currentText().toStdString()) : std::nullopt;
}

// The grid's mouse, handed to the form's handlers in the grid's pixels.
class Record2ScheduleMouse : public QObject {
public:
    // The grid is the parent and so deletes this filter; nobody else has to keep the pointer. The
    // form is only borrowed and must live as long as the grid gets mouse events.
    Record2ScheduleMouse(QLabel* grid, TDVRRemoteSetup2* form) : QObject(grid), form_(form) {
        grid->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        // Qt delivers the second press of a quick pair as a double click in place of a press.
        // Without this case that second click would paint nothing.
        case QEvent::MouseButtonDblClick: {
            const auto* e = static_cast<QMouseEvent*>(event);
            const QPoint at = e->position().toPoint();
            form_->IMAGE_ScheduleSetupMouseDown(e->button(), at.x(), at.y());
            return true;
        }
        // A label has mouse tracking off by default, so moves arrive while a button is held. Qt
        // keeps sending them to the pressed widget, so the position can lie outside the grid; the
        // form's handler drops those.
        case QEvent::MouseMove: {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            form_->IMAGE_ScheduleSetupMouseMove(at.x(), at.y());
            return true;
        }
        // The button is not passed on, so the release of any button ends a running drag.
        case QEvent::MouseButtonRelease: form_->IMAGE_ScheduleSetupMouseUp(); return true;
        default: return false;
        }
    }

private:
    TDVRRemoteSetup2* form_;
};

}  // namespace

// Works on top of the shared page: its panels, lists and buttons must exist already, because they
// are moved and refilled here before the page's own controls are added.
void TDVRRemoteSetup2::BuildRecordPage() {
    RegisterRecord2Texts();
    // The page holds the settings, the area and the schedule at once.
    setFixedSize(800, 900);
    PAGECONTROL_Main->setGeometry(8, 8, 784, 840);
    BUTTON_Save->move(BUTTON_Save->x(), 860);
    BUTTON_Exit->move(BUTTON_Exit->x(), 860);
    Panel3->setGeometry(0, 0, 400, 530);
    Panel2->setGeometry(400, 0, 380, 530);
    // The OSD preview under the area's buttons.
    Panel4->move(20, 406);

    COMBOBOX_CamStatus->clear();
    // The order matters: the fill selects by position and CurrentWrites hands over the chosen
    // index, so Disable is 0, Enable 1 and Hidden 2. Moving an item would change what the DVR is
    // told.
    COMBOBOX_CamStatus->addItems({"Disable", "Enable", "Hidden"});
    LABEL_SDS->setText("Save Disk Space");
    COMBOBOX_SDS->clear();
    COMBOBOX_SDS->addItems({"Disable", "Enable"});
    CHECKBOX_BW = Record2Box(Panel3, "CHECKBOX_BW", "BW Camera", 12, 380);
    // Hidden, yet CurrentWrites still takes its state. As "bw" is noted as unread at each fill,
    // the unchanged state is not sent back.
    CHECKBOX_BW->hide();
    Label21 = Record2Label(Panel3, "Label21", "Is BW CAM", 140, 380);
    Label21->hide();

    // The area editor takes the snapshot's place; the frame fetches hidden.
    TFMOTIONSETUP_Preview = new TFMotionSetup(Panel2);
    TFMOTIONSETUP_Preview->setObjectName("TFMOTIONSETUP_Preview");
    TFMOTIONSETUP_Preview->setGeometry(20, 12, 320, 240);
    TFRAME_DvrSnapshot1->hide();
    RADIOGROUP_MotionMethod = new QGroupBox("Motion Sensor Setup", Panel2);
    RADIOGROUP_MotionMethod->setObjectName("RADIOGROUP_MotionMethod");
    RADIOGROUP_MotionMethod->setGeometry(20, 258, 190, 70);
    RADIOBUTTON_SetArea = new QRadioButton("Set Detection Area", RADIOGROUP_MotionMethod);
    RADIOBUTTON_SetArea->setObjectName("RADIOBUTTON_SetArea");
    RADIOBUTTON_SetArea->setGeometry(8, 20, 176, 22);
    // setChecked does not emit clicked, so this does not reach the area editor. TabSheet1Show
    // calls the handler itself to set the draw mode.
    RADIOBUTTON_SetArea->setChecked(true);
    RADIOBUTTON_ClearArea = new QRadioButton("Clear Detection Area", RADIOGROUP_MotionMethod);
    RADIOBUTTON_ClearArea->setObjectName("RADIOBUTTON_ClearArea");
    RADIOBUTTON_ClearArea->setGeometry(8, 44, 176, 22);
    for (QRadioButton* b : {RADIOBUTTON_SetArea, RADIOBUTTON_ClearArea}) {
        connect(b, &QRadioButton::clicked, this, [this] { RADIOGROUP_MotionMethodClick(); });
    }
    BUTTON_Setall = new QPushButton("Set All", Panel2);
    BUTTON_Setall->setObjectName("BUTTON_Setall");
    BUTTON_Setall->setGeometry(220, 262, 120, 28);
    connect(BUTTON_Setall, &QPushButton::clicked, this, &TDVRRemoteSetup2::BUTTON_SetallClick);
    BUTTON_ClearAll = new QPushButton("Clear All", Panel2);
    BUTTON_ClearAll->setObjectName("BUTTON_ClearAll");
    BUTTON_ClearAll->setGeometry(220, 296, 120, 28);
    connect(BUTTON_ClearAll, &QPushButton::clicked, this, &TDVRRemoteSetup2::BUTTON_ClearAllClick);
    Record2Label(Panel2, "Label8", "Sensitivity", 20, 340, 100);
    COMBOBOX_Sensitivity =
        Record2List(Panel2, "COMBOBOX_Sensitivity", rec3::PercentQualities(), 130, 338, 80);
    // The value shown until a camera gives its own "srate". If the first camera's cannot be read,
    // this one stays in the list.
    COMBOBOX_Sensitivity->setCurrentText("80");
    BUTTON_CopyCam->setGeometry(20, 372, 180, 30);

    Panel1 = new QWidget(TabSheet1);
    Panel1->setObjectName("Panel1");
    Panel1->setGeometry(0, 530, 780, 280);
    PageControl1 = new QTabWidget(Panel1);
    PageControl1->setObjectName("PageControl1");
    PageControl1->setTabPosition(QTabWidget::West);
    PageControl1->setGeometry(4, 0, 772, 276);

    // Made without a parent; addTab below hands the page to PageControl1, which then owns it.
    TabSheet9 = new QWidget;
    TabSheet9->setObjectName("TabSheet9");
    Record2Label(TabSheet9, "Label15", "Recording Schedule Setup", 12, 8, 240);
    Record2Label(TabSheet9, "Label16", "Select Recording Mode", 12, 36, 240);
    // One row per painting mode: where to store the button and its label, their names and skin,
    // and the handler both share. The rows are placed 40 pixels apart, at y 64, 104 and 144.
    const struct {
        TImageBtn** button;
        const char* name;
        const char* skin;
        QLabel** label;
        const char* labelName;
        const char* caption;
        void (TDVRRemoteSetup2::*click)();
    } modes[] = {
        {&IMAGEBTN_Full, "IMAGEBTN_Full", "remotesetup/record_full", &Label12, "Label12", "Fully Recording",
         &TDVRRemoteSetup2::IMAGEBTN_FullClick},
        {&IMAGEBTN_Motion, "IMAGEBTN_Motion", "remotesetup/record_event", &LABEL_eventrec, "LABEL_eventrec",
         "Event Recording", &TDVRRemoteSetup2::IMAGEBTN_MotionClick},
        {&IMAGEBTN_NoRec, "IMAGEBTN_NoRec", "remotesetup/record_none", &Label14, "Label14", "No Recording ",
         &TDVRRemoteSetup2::IMAGEBTN_NoRecClick},
    };
    int y = 64;
    for (const auto& m : modes) {
        TImageBtn* button = controls::NewSkinButton(TabSheet9, m.name, m.skin, m.caption);
        button->move(12, y);
        // Copied out of the row because the lambdas below live on with the button and label, while
        // the table ends with this function.
        const auto click = m.click;
        button->OnClick = [this, click](QObject*) { (this->*click)(); };
        *m.button = button;
        *m.label = Record2Label(TabSheet9, m.labelName, m.caption, 52, y + 6, 180);
        // A click on the caption does the same as a click on the button beside it.
        controls::OnMouseRelease(*m.label, [this, click] { (this->*click)(); });
        y += 40;
    }
    auto* grid = new QWidget(TabSheet9);
    grid->setObjectName("Panel16");
    grid->setGeometry(250, 30, 480, 130);
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // The labels follow the grid's own geometry: it starts at 40, 20, each day is 13 pixels high
    // and each hour 17 wide. Wed, day 3, is at y 59, and the label of hour 22 at x 414. A change
    // of kScheduleRow or kScheduleColumn needs the same change here.
    for (int d = 0; d < 7; ++d) Record2Label(grid, nullptr, kDays[d], 0, 20 + d * 13, 36)->setFixedHeight(13);
    BuildScheduleGrid(grid);
    for (int h = 0; h < 24; h += 2) {
        Record2Label(grid, nullptr, QString("%1").arg(h, 2, 10, QChar('0')), 40 + h * 17, 2, 24);
    }
    PageControl1->addTab(TabSheet9, siLang1.q("Schedule"));

    TabSheet11 = new QWidget;
    TabSheet11->setObjectName("TabSheet11");
    // Below API 130 the old lists show; PANEL_frate covers them otherwise.
    Record2Label(TabSheet11, "Label17", "Frame Rate", 12, 14, 100);
    // These three old lists are made before PANEL_frate, which therefore lies above them as a
    // later sibling. Making them after it would put them on top of the newer controls.
    COMBOBOX_FPS2 = Record2List(TabSheet11, "COMBOBOX_FPS2", rec2::OldFrameRates(), 120, 12);
    Record2Label(TabSheet11, "Label18", "pre-Record", 12, 46, 100);
    COMBOBOX_preRec2 = Record2List(TabSheet11, "COMBOBOX_preRec2", rec2::PreRecordSeconds(), 120, 44);
    Record2Label(TabSheet11, nullptr, "sec", 216, 46, 40);
    Record2Label(TabSheet11, "Label19", "post-Record", 12, 78, 100);
    COMBOBOX_postRec2 = Record2List(TabSheet11, "COMBOBOX_postRec2", rec2::PostRecordSeconds(), 120, 76);
    Record2Label(TabSheet11, nullptr, "sec", 216, 78, 40);
    PANEL_frate = new QWidget(TabSheet11);
    PANEL_frate->setObjectName("PANEL_frate");
    // Without its own background the panel would let the old lists below show through.
    PANEL_frate->setAutoFillBackground(true);
    PANEL_frate->setGeometry(0, 0, 740, 270);
    auto* full = new QGroupBox("Fully Recording Mode", PANEL_frate);
    full->setObjectName("GroupBox15");
    full->setGeometry(8, 4, 200, 70);
    Record2Label(full, nullptr, "FPS", 110, 30, 40);
    // Made empty, like the two event lists. FrameRateSetup fills all three once the camera's
    // format is known.
    COMBOBOX_FPS = Record2List(full, "COMBOBOX_FPS", {}, 12, 28);
    auto* event = new QGroupBox("Event Recording Mode", PANEL_frate);
    event->setObjectName("GroupBox16");
    event->setGeometry(8, 80, 200, 100);
    Record2Label(event, nullptr, "Occur", 12, 28, 70);
    COMBOBOX_hFPS = Record2List(event, "COMBOBOX_hFPS", {}, 84, 26, 70);
    Record2Label(event, nullptr, "Not Occur", 12, 62, 70);
    COMBOBOX_lFPS = Record2List(event, "COMBOBOX_lFPS", {}, 84, 60, 70);
    // activated fires on the operator's choice and not when code sets the index, so the two
    // handlers can correct each other's list without calling each other in turn.
    connect(COMBOBOX_hFPS, &QComboBox::activated, this, [this] { COMBOBOX_hFPSChange(); });
    connect(COMBOBOX_lFPS, &QComboBox::activated, this, [this] { COMBOBOX_lFPSChange(); });
    Record2Label(event, nullptr, "FPS", 160, 44, 36);
    auto* prePost = new QGroupBox("Pre-Recording && Post-Recording", PANEL_frate);
    prePost->setObjectName("GroupBox13");
    prePost->setGeometry(220, 4, 260, 130);
    CHECKBOX_enable = Record2Box(prePost, "CHECKBOX_enable", "Enabled", 12, 24);
    connect(CHECKBOX_enable, &QCheckBox::clicked, this, [this] { CHECKBOX_enableClick(); });
    Record2Label(prePost, nullptr, "pre-Record", 12, 56, 90);
    COMBOBOX_preRec = Record2List(prePost, "COMBOBOX_preRec", rec2::PreRecordSeconds(), 110, 54, 80);
    Record2Label(prePost, nullptr, "sec", 196, 56, 40);
    Record2Label(prePost, nullptr, "post-Record", 12, 90, 90);
    COMBOBOX_postRec = Record2List(prePost, "COMBOBOX_postRec", rec2::PostRecordSeconds(), 110, 88, 80);
    Record2Label(prePost, nullptr, "sec", 196, 90, 40);
    auto* filter = new QGroupBox("Event Filter", PANEL_frate);
    filter->setObjectName("GroupBox17");
    filter->setGeometry(490, 4, 200, 80);
    CHECKBOX_Motion = Record2Box(filter, "CHECKBOX_Motion", "Motion", 12, 24);
    CHECKBOX_DI = Record2Box(filter, "CHECKBOX_DI", "DI", 12, 50);
    // The tab shows its "&" as it is, not as a shortcut mark.
    PageControl1->addTab(TabSheet11, siLang1.q("Filter & FPS").replace("&", "&&"));
    // This only shows the button as pressed. TabSheet1Show calls IMAGEBTN_FullClick, which also
    // sets the mode that painting uses.
    IMAGEBTN_Full->SetDown(true);
}

// ---- the fill ----

std::string TDVRRemoteSetup2::Read(int camera, const char* attr, bool* read) {
    // A failed read is noted under its attribute, and SaveCamera later holds such a value back
    // unless it changed. Callers note a value themselves when it was read but fits no item of
    // their control.
    const std::string value = Cam(camera, attr, read);
    if (!*read) Unread(attr);
    return value;
}

// The shared page comes first. Then the draw mode is taken from the radio buttons, and the
// painting mode goes back to full recording each time the page is shown; the week itself is not
// changed.
void TDVRRemoteSetup2::TabSheet1Show() {
    RemoteSetup3Frame::TabSheet1Show();
    RADIOGROUP_MotionMethodClick();
    IMAGEBTN_FullClick();
}

void TDVRRemoteSetup2::ShowCamera(int camera) {
    m_pageCamera = camera;
    // The notes belong to one camera and must be cleared before the first read, or a value missing
    // for the camera before would still count as missing for this one.
    unread_.clear();
    Panel2->show();
    Panel3->show();
    PANEL_NoCam->hide();
    ShowRecording(camera);
    ShowApiSteps(camera);
    BUTTON_CopyCam->setEnabled(IsAnalog(camera));
    filled_.clear();
    // Taken after the fill, when the controls hold what the operator will see. If "srate" could
    // not be read and the list still shows 80, the write made from 80 is remembered: saving with
    // 80 sends nothing, while choosing another value sends it.
    for (const rec3::Write& w : CurrentWrites()) {
        if (unread_.count(w.attr)) filled_[w.attr] = w.value;
    }
    AudioSetup();
}

void TDVRRemoteSetup2::ShowRecording(int camera) {
    m_pageCamera = camera;
    bool read = false;
    const struct {
        QCheckBox* box;
        const char* attr;
    } switches[] = {{CHECKBOX_Motion, "motion"}, {CHECKBOX_DI, "di"}};
    // Only the two known words move the box. Anything else leaves it as it was and is noted, so
    // the camera before does not pass its setting on through a save.
    for (const auto& s : switches) {
        const std::string value = Read(camera, s.attr, &read);
        if (value == "enable") s.box->setChecked(true);
        else if (value == "disable") s.box->setChecked(false);
        else Unread(s.attr);
    }
    CHECKBOX_enableClick();
    // The quality is read with Cam, not Read, so a failure is not noted at once. From API 130 the
    // branch below notes it; under 130 that is left to ShowOldQuality.
    if (IsAnalog(camera)) {
        // Below 130 the quality is a percentage, which ShowOldQuality reads.
        const std::string quality = Cam(camera, "quality", &read);
        if (const auto n = read ? rec3::Position(quality, COMBOBOX_Quality_new->count()) : std::nullopt) {
            Record2Select(COMBOBOX_Quality_new, *n);
        } else if (m_apiVersion >= 130) {
            Unread("quality");
        }
        const std::string format = Read(camera, "format", &read);
        if (read) {
            if (const auto n = rec3::Position(format, COMBOBOX_Format->count())) Record2Select(COMBOBOX_Format, *n);
            else Unread("format");
        }
        const std::string list = Cam(camera, "resxylist", &read);
        if (read) {
            // Clearing and refilling moves the current item, and with signals on that would pass
            // for a change of resolution.
            const bool blocked = COMBOBOX_Camres->blockSignals(true);
            COMBOBOX_Camres->clear();
            for (const std::string& r : rec3::Resolutions(list)) COMBOBOX_Camres->addItem(QString::fromStdString(r));
            COMBOBOX_Camres->blockSignals(blocked);
        }
        const std::string resxy = Read(camera, "resxy", &read);
        const int at = COMBOBOX_Camres->findText(QString::fromStdString(resxy), Qt::MatchExactly);
        // After a refill Qt has made the first item current. If the camera's resolution is not in
        // the list, that first item is shown, and the note keeps it from being saved as the
        // camera's own.
        if (read && at >= 0) Record2Select(COMBOBOX_Camres, at);
        else Unread("resxy");
        // Must come after the format is selected, because the rates depend on its text, and before
        // ShowCameraCommon, which looks up the camera's rates in these lists.
        FrameRateSetup();
    }
    ShowCameraCommon(camera);
    if (camera >= 0) {
        TFRAME_DvrSnapshot1->SetChannel(camera);
        TFRAME_DvrSnapshot1->SetInterval(1000);
        TFRAME_DvrSnapshot1->SelfPaint = false;
    }
}

// The older form of the quality is matched by its text, not by position: "80" selects the item
// that reads 80. Hiding PANEL_frate then uncovers the old rate and seconds lists, and the captions
// are changed to fit what is left.
void TDVRRemoteSetup2::ShowOldQuality(int camera) {
    bool read = false;
    const std::string quality = Read(camera, "quality", &read);
    const int at = COMBOBOX_Quality->findText(QString::fromStdString(quality), Qt::MatchExactly);
    if (read && at >= 0) Record2Select(COMBOBOX_Quality, at);
    else Unread("quality");
    ShowPercentQuality();
    PANEL_frate->hide();
    LABEL_eventrec->setText(siLang1.q("Motion Sensor Recording"));
    PageControl1->setTabText(PageControl1->indexOf(TabSheet11), siLang1.q("Frame Rate"));
}

void TDVRRemoteSetup2::ShowEnhancement(int camera) {
    ShowEnhancementRow();
    // Other cameras have no value to read here, so the list stays as it is and nothing is noted
    // for them.
    if (!IsAnalog(camera)) return;
    bool read = false;
    const std::optional<int> item = rec3::EnhancementItem(Read(camera, "save_disk_space", &read));
    if (item) Record2Select(COMBOBOX_SDS, *item);
    else Unread("save_disk_space");
}

// "frate_no_event" means a separate rate while no event occurs, "pre-post_rec" means recording
// before and after the event. The one check box holds this choice; another word leaves it
// unchanged and is noted.
void TDVRRemoteSetup2::ShowEventRecording(int camera) {
    bool read = false;
    const std::string mode = Read(camera, "event_rec_mode", &read);
    if (mode == "frate_no_event") CHECKBOX_enable->setChecked(false);
    else if (mode == "pre-post_rec") CHECKBOX_enable->setChecked(true);
    else Unread("event_rec_mode");
    // setChecked emits no clicked signal, so the lists that depend on the box are switched by
    // hand.
    CHECKBOX_enableClick();
}

void TDVRRemoteSetup2::ShowCameraControls(int camera) {
    ShowSignalReadOnly();
    bool read = false;
    const std::string mode = Read(camera, "event_rec_mode", &read);
    if (read) CHECKBOX_enable->setChecked(mode != "frate_no_rec");
    CHECKBOX_enableClick();
    const bool analog = IsAnalog(camera);
    // These settings are filled for analog cameras only, so for others the controls would show the
    // values of an earlier camera.
    for (QWidget* w : std::initializer_list<QWidget*>{LABEL_SDS, COMBOBOX_SDS, LABEL_Camres, COMBOBOX_Camres,
                                                      LABEL_Signal, LABEL_Format, Label6, COMBOBOX_Quality_new}) {
        w->setVisible(analog);
    }
}

// Fills what analog and other cameras have in common. The rate lists must hold their items by now,
// since a rate is looked up among the items present.
void TDVRRemoteSetup2::ShowCameraCommon(int camera) {
    bool read = false;
    const std::string name = Read(camera, "name", &read);
    if (read) {
        // Blocked so that showing the stored name does not count as an edit.
        const bool blocked = EDIT_Cameraname->blockSignals(true);
        EDIT_Cameraname->setText(QString::fromStdString(name));
        EDIT_Cameraname->blockSignals(blocked);
    }
    auto position = [&](QComboBox* box, const char* attr) {
        const std::string value = Read(camera, attr, &read);
        if (const auto n = rec3::Position(value, box->count())) Record2Select(box, *n);
        else Unread(attr);
    };
    position(COMBOBOX_CamStatus, "enable");
    // A rate: 0 the last item of both lists, another the item with its text
    // and the same position in the old list.
    auto rate = [&](QComboBox* box, QComboBox* twin, const char* attr) {
        const std::string value = Read(camera, attr, &read);
        // Looked up among the items now in the list, which change with the API version and the
        // format. When no item fits, neither list is touched.
        const std::optional<int> n = rec2::RateItem(value, Record2Items(box));
        if (!n) {
            Unread(attr);
            return;
        }
        Record2Select(box, *n);
        if (!twin) return;
        // The lists can differ in length, so the last item is matched to the last item and not to
        // the same position. With 8 and 6 items, position 7 becomes 5 and position 3 stays 3; the
        // minimum keeps the index inside the shorter list.
        const bool last = *n == box->count() - 1;
        Record2Select(twin, last ? twin->count() - 1 : std::min(*n, twin->count() - 1));
    };
    rate(COMBOBOX_FPS, COMBOBOX_FPS2, "frate");
    rate(COMBOBOX_hFPS, nullptr, "event_high_frate");
    rate(COMBOBOX_lFPS, nullptr, "event_low_frate");
    if (const auto n = rec2::SensitivityItem(Read(camera, "srate", &read))) Record2Select(COMBOBOX_Sensitivity, *n);
    else Unread("srate");
    auto seconds = [&](QComboBox* box, QComboBox* twin, const char* attr) {
        const std::string value = Read(camera, attr, &read);
        // findText gives -1 when no item has exactly this text, so a failed read and an unlisted
        // number of seconds end the same way: both lists stay and the value is noted.
        const int at = read ? box->findText(QString::fromStdString(value), Qt::MatchExactly) : -1;
        if (at < 0) {
            Unread(attr);
            return;
        }
        Record2Select(box, at);
        // The new list and its old twin are filled from the same seconds, so the same position
        // means the same value in both.
        Record2Select(twin, std::min(at, twin->count() - 1));
    };
    seconds(COMBOBOX_preRec, COMBOBOX_preRec2, "prerec");
    seconds(COMBOBOX_postRec, COMBOBOX_postRec2, "postrec");
    position(COMBOBOX_DS, "sign");
    position(COMBOBOX_TimePos, "osdtime");
    position(COMBOBOX_CamnamePos, "osdname");
    const std::string sensor = Read(camera, "sensor", &read);
    // After a failed read the editor keeps the area it had. GetMaskText then gives that area for
    // the remembered value, so it is sent back only if the operator redraws it.
    if (read) TFMOTIONSETUP_Preview->SetMaskText(sensor);
    if (const auto week = rec2::WeekHours(Read(camera, "week_hour", &read))) {
        // The week is 7 days of 24 hours, one character each, with hour h of day d at d * 24 + h:
        // Tuesday 05 is 2 * 24 + 5 = 53. The end mark at 168 comes after the last hour, Saturday
        // 23, at 167.
        std::copy(week->begin(), week->end(), m_weekHour.begin());
        m_weekHour[168] = '\0';
    } else {
        Unread("week_hour");
    }
    // Drawn after a failed read too, so the grid shows the week that the form really holds.
    DrawSchedule();
    // "bw" is never read: the box stays as it is.
    Unread("bw");
}

// Gives the three lists the same items in the same order, which the two handlers below need
// because they compare positions and not rates. Refilling makes the first item current, so a rate
// the DVR does not give leaves the list on that item.
void TDVRRemoteSetup2::FrameRateSetup() {
    const std::vector<std::string> rates = rec2::FrameRates(m_apiVersion, COMBOBOX_Format->currentText().toStdString());
    for (QComboBox* box : {COMBOBOX_FPS, COMBOBOX_hFPS, COMBOBOX_lFPS}) {
        const bool blocked = box->blockSignals(true);
        box->clear();
        for (const std::string& r : rates) box->addItem(QString::fromStdString(r));
        box->blockSignals(blocked);
    }
}

// The rate while an event occurs is never below the rate while none does.
void TDVRRemoteSetup2::COMBOBOX_hFPSChange() {
    // The list just changed wins and the other follows: with the lower list at position 5,
    // choosing 3 here moves that list to 3 as well.
    if (COMBOBOX_lFPS->currentIndex() > COMBOBOX_hFPS->currentIndex()) {
        Record2Select(COMBOBOX_lFPS, COMBOBOX_hFPS->currentIndex());
    }
}

void TDVRRemoteSetup2::COMBOBOX_lFPSChange() {
    // The same rule from the other side: with the upper list at position 3, choosing 5 here raises
    // it to 5.
    if (COMBOBOX_hFPS->currentIndex() < COMBOBOX_lFPS->currentIndex()) {
        Record2Select(COMBOBOX_hFPS, COMBOBOX_lFPS->currentIndex());
    }
}

// A rate outside events and pre/post recording exclude each other. Disabling only keeps the
// operator out; CurrentWrites still takes the values of the disabled lists.
void TDVRRemoteSetup2::CHECKBOX_enableClick() {
    const bool prePost = CHECKBOX_enable->isChecked();
    COMBOBOX_lFPS->setEnabled(!prePost);
    COMBOBOX_preRec->setEnabled(prePost);
    COMBOBOX_postRec->setEnabled(prePost);
}

// ---- the write-back ----

std::vector<rec3::Write> TDVRRemoteSetup2::CurrentWrites() const {
    // Collects the page as it stands and changes nothing. ShowCamera uses the result as the state
    // to compare with and SaveCamera as what to send, so both must come from this one function for
    // the comparison to hold.
    rec2::Controls c;
    c.camera = m_pageCamera;
    c.apiVersion = m_apiVersion;
    c.name = EDIT_Cameraname->text().toStdString();
    c.status = Record2Chosen(COMBOBOX_CamStatus);
    c.resolution = Record2Text(COMBOBOX_Camres);
    c.format = Record2Chosen(COMBOBOX_Format);
    c.newQuality = m_newQuality;
    c.quality = Record2Chosen(COMBOBOX_Quality_new);
    c.percentQuality = Record2Text(COMBOBOX_Quality);
    auto rate = [](const QComboBox* box) -> std::optional<std::string> {
        // Without a selection there is no position to turn into a rate, so the value is left out.
        if (box->currentIndex() < 0) return std::nullopt;
        return rec2::RateValue(box->currentIndex(), Record2Items(box));
    };
    // Two sets of controls exist for the same attributes, and m_newQuality picks the one to take.
    // The seconds below follow the same switch.
    c.rate = rate(m_newQuality ? COMBOBOX_FPS : COMBOBOX_FPS2);
    c.occurRate = rate(COMBOBOX_hFPS);
    c.notOccurRate = rate(COMBOBOX_lFPS);
    c.motion = CHECKBOX_Motion->isChecked();
    c.di = CHECKBOX_DI->isChecked();
    c.prePost = CHECKBOX_enable->isChecked();
    c.enhancement = Record2Chosen(COMBOBOX_SDS);
    c.sensitivity = Record2Text(COMBOBOX_Sensitivity);
    c.preRecord = Record2Text(m_newQuality ? COMBOBOX_preRec : COMBOBOX_preRec2);
    c.postRecord = Record2Text(m_newQuality ? COMBOBOX_postRec : COMBOBOX_postRec2);
    c.signature = Record2Chosen(COMBOBOX_DS);
    c.bw = CHECKBOX_BW->isChecked();
    c.timePosition = Record2Chosen(COMBOBOX_TimePos);
    c.namePosition = Record2Chosen(COMBOBOX_CamnamePos);
    c.sensor = TFMOTIONSETUP_Preview->GetMaskText();
    // A leading zero character means that the form holds no week, and the schedule is then left
    // out. The given length takes the 168 hours without the end mark.
    if (m_weekHour[0] != '\0') c.weekHours = std::string(m_weekHour.data(), 168);
    return rec2::SaveWrites(c);
}

void TDVRRemoteSetup2::SaveCamera(int camera) {
    // The controls hold the values of m_pageCamera alone. Saving them under another number would
    // write one camera's settings over another's.
    if (m_loadState != 4 || camera < 0 || camera >= m_cameras || camera != m_pageCamera) return;
    for (const rec3::Write& w : CurrentWrites()) {
        // A value the fill could not read goes back only when it changed.
        if (unread_.count(w.attr)) {
            const auto it = filled_.find(w.attr);
            if (it == filled_.end() || it->second == w.value) continue;
        }
        // A value that was read is passed on even when it is unchanged; only the unread ones are
        // compared first.
        RemoteSetup1->SetCam(w.camera, w.attr, w.value);
    }
}

// ---- audio and the resolution of a camera group ----

void TDVRRemoteSetup2::AudioSetup() {
    if (m_loadState != 4 || m_selCamera < 0) return;
    RemoteSetup& setup = *RemoteSetup1;
    auto info = [&setup](long no, const char* attr) {
        std::string value;
        setup.GetDeviceInfo("audio", no, attr, &value);
        return value;
    };
    // The audio entries of the cameras count from 1, while m_selCamera counts from 0: the fourth
    // camera has index 3 and entry 4. Entry 0 is asked for the two audio counts.
    const int camera = m_selCamera + 1;
    std::vector<std::string> assigned;
    // In camera order, so assigned[k - 1] belongs to camera k. The list is built with the choices
    // of all cameras, not just the one shown.
    for (int k = 1; k <= m_cameras; ++k) assigned.push_back(info(k, "audio_no"));
    rec2::AudioWords words;
    words.disable = siLang1("IDS_562");
    words.enable = siLang1("IDS_563");
    words.onBoard = siLang1("IDS_568");
    words.card = siLang1("IDS_569");
    const rec2::AudioList list = rec2::BuildAudioList(info(camera, "audio_type"), info(0, "onboard_audio_count"),
                                                      info(0, "card_audio_count"), assigned, camera, words);
    // The refill must not look like a new choice of audio input.
    const bool blocked = COMBOBOX_Audio->blockSignals(true);
    COMBOBOX_Audio->clear();
    for (const std::string& item : list.items) COMBOBOX_Audio->addItem(QString::fromStdString(item));
    COMBOBOX_Audio->setCurrentIndex(list.selected);
    COMBOBOX_Audio->blockSignals(blocked);
    if (list.unknownType) qCDebug(lcRemoteSetup2Record) << "TDVRRemoteSetup2::AudioSetup";
    // A DVR without sound: nothing shows the list again while the form lives.
    if (list.hidden) {
        COMBOBOX_Audio->hide();
        LABEL_Audio->hide();
    }
}

// For other products the handler does nothing: the choice stays in the list and goes out for the
// one camera in SaveCamera.
void TDVRRemoteSetup2::COMBOBOX_CamresChange() {
    // Only these DVRs record a group of four cameras at one resolution.
    if (m_product != "kp7733" && m_product != "mt7733") return;
    // The group of the camera shown: at 1.40 a camera left out of the list
    // moves the list positions off the camera numbers.
    remotesetup4::GiveResolutionGroup(this, siLang1, COMBOBOX_Camres, m_pageCamera, resolutionTextId_,
                                      Profile().captionId, remotesetup4::CamWriteOf(*RemoteSetup1));
}

// ---- the week schedule grid ----

void TDVRRemoteSetup2::BuildScheduleGrid(QWidget* parent) {
    IMAGE_ScheduleSetup = new QLabel(parent);
    IMAGE_ScheduleSetup->setObjectName("IMAGE_ScheduleSetup");
    IMAGE_ScheduleSetup->setGeometry(40, 20, rec2::kScheduleWidth, rec2::kScheduleHeight);
    // The pointer is not kept because the label is the filter's parent and deletes it.
    new Record2ScheduleMouse(IMAGE_ScheduleSetup, this);
    // The order is fixed by DrawSchedule, which takes full as 0, event as 1 and none as 2. The
    // pictures must be loaded before the first drawing.
    schedulePictures_ = {controls::SkinImage("remotesetup/schedule_full"),
                         controls::SkinImage("remotesetup/schedule_event"),
                         controls::SkinImage("remotesetup/schedule_none")};
    DrawSchedule();
}

void TDVRRemoteSetup2::DrawSchedule() {
    QPixmap grid(rec2::kScheduleWidth, rec2::kScheduleHeight);
    // The background shows wherever an hour holds none of the three known characters, so an empty
    // week gives a plain grid.
    grid.fill(palette().color(QPalette::Button));
    QPainter painter(&grid);
    for (int d = 0; d < 7; ++d) {
        for (int h = 0; h < 24; ++h) {
            const char cell = m_weekHour[std::size_t(d * 24 + h)];
            // 'O' is full recording, '*' event recording and 'X' no recording. Another character
            // gives -1 and must not be used as an index.
            const int picture = cell == 'O' ? 0 : cell == '*' ? 1 : cell == 'X' ? 2 : -1;
            if (picture >= 0) {
                painter.drawImage(QPoint(h * rec2::kScheduleColumn, d * rec2::kScheduleRow),
                                  schedulePictures_[std::size_t(picture)]);
            }
        }
    }
    // Painting has to end before the label takes the pixmap, which should not be copied while a
    // painter is still active on it.
    painter.end();
    IMAGE_ScheduleSetup->setPixmap(grid);
}

void TDVRRemoteSetup2::IMAGE_ScheduleSetupMouseDown(Qt::MouseButton button, int x, int y) {
    if (button != Qt::LeftButton) return;
    // A drag whose release was lost ends here.
    if (ScheduleDragTag) WeekHourSaved = m_weekHour;
    ScheduleDragTag = 1;
    DragStartX = DragX = x;
    DragStartY = DragY = y;
    // Saved before the pressed cell is painted, because each move starts again from this copy. A
    // plain click without a move still paints its one cell below.
    WeekHourSaved = m_weekHour;
    // A press that hits no cell paints nothing, but the drag has begun and later moves still count
    // from this point.
    if (const std::optional<int> cell = rec2::SchedulePressCell(x, y)) {
        m_weekHour[std::size_t(*cell)] = rec2::ScheduleModeCharacter(m_scheduleMode);
        DrawSchedule();
    }
}

void TDVRRemoteSetup2::IMAGE_ScheduleSetupMouseMove(int x, int y) {
    // A move outside the grid is ignored, so the last rectangle drawn inside it stays. The width
    // and height themselves are already outside.
    if (!ScheduleDragTag || x < 0 || y < 0 || x >= rec2::kScheduleWidth || y >= rec2::kScheduleHeight) return;
    // Each move paints its rectangle over the grid as the press found it.
    m_weekHour = WeekHourSaved;
    DragX = x;
    DragY = y;
    // As the saved week was put back first, a rectangle can shrink again: after dragging from Mon
    // 02 to Wed 05 and back to Tue 03, the cells beyond Tue 03 have their old characters again.
    rec2::PaintScheduleRectangle(m_weekHour.data(), DragStartX, DragStartY, x, y,
                                 rec2::ScheduleModeCharacter(m_scheduleMode));
    DrawSchedule();
}

void TDVRRemoteSetup2::IMAGE_ScheduleSetupMouseUp() {
    // Releases also arrive for presses that began no drag, such as the right button's.
    if (!ScheduleDragTag) return;
    ScheduleDragTag = 0;
    // The painted week becomes the accepted one. It stays in the form until SaveCamera passes it
    // on.
    WeekHourSaved = m_weekHour;
    DrawSchedule();
}

// ---- the area and the painting mode ----

void TDVRRemoteSetup2::BUTTON_SetallClick() { TFMOTIONSETUP_Preview->SetAll(true); }

void TDVRRemoteSetup2::BUTTON_ClearAllClick() { TFMOTIONSETUP_Preview->SetAll(false); }

void TDVRRemoteSetup2::RADIOGROUP_MotionMethodClick() {
    // One button tells both states, since the two exclude each other in their group: not setting
    // means clearing.
    TFMOTIONSETUP_Preview->SetDrawMode(RADIOBUTTON_SetArea->isChecked());
}

// The mode must be 0, 1 or 2, as it indexes the array unchecked. Just one button stays down. Hours
// already painted keep their characters; the new mode counts from the next press or move.
void TDVRRemoteSetup2::ScheduleMode(int mode) {
    const TImageBtn* chosen[] = {IMAGEBTN_Full, IMAGEBTN_Motion, IMAGEBTN_NoRec};
    for (TImageBtn* b : {IMAGEBTN_Full, IMAGEBTN_Motion, IMAGEBTN_NoRec}) b->SetDown(b == chosen[mode]);
    m_scheduleMode = mode;
}

void TDVRRemoteSetup2::IMAGEBTN_FullClick() { ScheduleMode(0); }
void TDVRRemoteSetup2::IMAGEBTN_MotionClick() { ScheduleMode(1); }
void TDVRRemoteSetup2::IMAGEBTN_NoRecClick() { ScheduleMode(2); }
