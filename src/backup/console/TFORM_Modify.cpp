/*
 * Runs a modal dialog that edits one DVR's backup schedule. The constructor builds the controls
 * and copies the shared schedule record into working_; the controls show one camera's setting at a
 * time, and StoreCameraSetting writes it back to working_ before another camera, a copy or a save
 * needs it. SaveSchedule carries working_ and the controls over to the shared record. shownCamera_
 * holds the entry text of the camera on screen, or "Init" for none, and loading_ is a nesting
 * counter that mutes handlers while code fills the controls. Message boxes and the DVR fetch may
 * outlive the dialog, so callers recheck a QPointer afterwards.
 */
#include "backup/console/TFORM_Modify.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "backup/console/DateTreeFetch.h"
#include "backup/console/ScheduleEditorLogic.h"
#include "backup/console/TFORM_PleaseWait.h"
#include "backup/data/BackupStatements.h"
#include "backup/data/DateTimeTexts.h"
#include "backup/data/TFORM_ADODataSetCenter.h"
#include "backup/data/UtilityFunctions.h"
#include "backup/forms/EditDigitsOnly.h"
#include "controls/Dialogs.h"
#include "libcms/config/ConfigText.h"
#include "qenodvr-client/libqenodvr/TFORM_CopyCam.h"
#include "qenodvr-client/libqenodvr/TFRAME_SelectDevice.h"

namespace fennick {

namespace {

// The ids are keys, not positions: they have gaps, with IDS_1 followed by IDS_5. The code asks for
// texts by these exact strings, so an id must not be renumbered on its own.
const platform::TextTableRegistration kModifyTexts("TFORM_Modify", {
    {"IDS_0", "Sync times: "},
    {"IDS_1", "Sync times: 0"},
    {"IDS_5", "Do you want to keep out of range backup data in database ? "},
    {"IDS_6", "Warning!! range change"},
    {"IDS_7", "Do you want to delete  out of range backupd files?"},
    {"IDS_8", "DVR backup time is invalid. \"Start time\"is later than \"End time\"."},
    {"IDS_9", "Select Directory"},
    {"IDS_10", "This device is read-only."},
    {"IDS_11", "Invalid device"},
    {"IDS_12", "Please check port number!"},
    {"IDS_13", "Please input user name!"},
    {"IDS_16", "Please check time !"},
    {"IDS_20", "Please select storage location."},
    {"IDS_21", "Please input Bandwidth."},
    {"IDS_34", "Once"},
    {"IDS_35", "Periodical"},
    {"IDS_36", "It isn't recommended that fennick files are stored in system HDD to avoid insufficiency HDD "
               "space easily resulting in CMS malfunction."},
    {"IDS_91", "Fennick"},
});

// Number of camera rows built, and the length of the BACKUP_CAM strings written here. Loops
// bounded by CameraCount() index the same row arrays, so cms::kMaxChannels must not exceed it.
constexpr int kRows = 64;
// Both limits apply to each date picker made by DatePicker, so no picker can hold a date outside
// them.
const QDate kModifyFirstDate(1980, 1, 1);
const QDate kModifyLastDate(2099, 12, 31);

QDateEdit* DatePicker(QWidget* parent, const char* name) {
    auto* p = new QDateEdit(parent);
    p->setObjectName(name);
    p->setDisplayFormat("yyyy/MM/dd");
    p->setDateRange(kModifyFirstDate, kModifyLastDate);
    return p;
}

// With a format such as "HH:mm:00" the final 00 is plain text, not a seconds section. The time
// underneath can still carry seconds: 23:59:59 is shown as 23:59:00. This is why period times go
// through PeriodStart or PeriodEnd before they are compared or stored.
QTimeEdit* TimePicker(QWidget* parent, const char* name, const char* format) {
    auto* p = new QTimeEdit(parent);
    p->setObjectName(name);
    p->setDisplayFormat(format);
    return p;
}

// The field is disabled as well as read-only, so Refuse shows its message for such a field but
// does not try to focus it.
QLineEdit* ReadOnlyEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setEnabled(false);
    e->setContextMenuPolicy(Qt::NoContextMenu);
    return e;
}

// A folder the operator cannot fill: on a read-only file system or not
// writable by this user.
bool ReadOnlyFolder(const std::string& folder) {
    // The struct keyword is required because the function statvfs hides the type of the same name.
    // If the call fails, the decision falls to access() below.
    struct statvfs fs {};
    if (::statvfs(folder.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY)) return true;
    // access() also fails for a folder that does not exist, so a missing folder counts as
    // read-only here.
    return ::access(folder.c_str(), W_OK) != 0;
}

}  // namespace

// The index is clamped, so -3 edits DVR 0 and one past the end edits the last DVR. The global,
// schedule and DVR pointers are kept raw and used until the dialog closes, so their owners must
// outlive it.
TFORM_Modify::TFORM_Modify(QWidget* owner, int language, int dvr, REMOTE_BACKUP_GLOBAL* global,
                           std::array<REMOTE_BACKUP_SCHEDULE, MAX_SERVERS>* schedules,
                           std::array<DVR_CONFIG, MAX_SERVERS>* dvrs, ScheduleServices services)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      dvr_(std::clamp(dvr, 0, MAX_SERVERS - 1)),
      global_(global),
      schedules_(schedules),
      dvrs_(dvrs),
      services_(services),
      fetch_(std::make_unique<DateTreeFetch>()) {
    siLang1.SetLanguage(language);
    setObjectName("FORM_Modify");
    setWindowTitle("Modify Task");

    // Created before the other controls because FillDateTree shows it again and hides it once the
    // DVR has answered or the fetch has ended.
    wait_ = new TFORM_PleaseWait(this);
    wait_->SetLanguage(language);
    wait_->ShowPainted();

    BuildControls();

    // The positions matter: index 0 is Once and index 1 is Periodical, and that index is stored as
    // TASK_TYPE. The handlers are already connected, so adding the first item fires
    // COMBOBOX_TaskTypeChange.
    COMBOBOX_TaskType->addItem(siLang1.q("IDS_34"));
    COMBOBOX_TaskType->addItem(siLang1.q("IDS_35"));
    COMBOBOX_TaskType->setCurrentIndex(0);

    // Reads the shared record, since working_ is not filled until LoadWorkingCopy runs below.
    const REMOTE_BACKUP_SCHEDULE& record = (*schedules_)[std::size_t(dvr_)];
    const auto sync = schedule::SyncTimesText(record.GetList, siLang1("IDS_0"), siLang1("IDS_1"));
    LABEL_Synctimes->setText(QString::fromStdString(sync.label));
    BUTTON_Resynclist->setVisible(sync.resyncVisible);
    BUTTON_Resynclist->setEnabled(sync.resyncVisible);

    const DVR_CONFIG& config = (*dvrs_)[std::size_t(dvr_)];
    for (int i = 0; i < kRows; ++i) {
        if (i < CameraCount()) {
            EDIT_Cam[std::size_t(i)]->setText(
                QString::fromStdString(schedule::CameraEntry(i, config.ALIAS_NAME[std::size_t(i)])));
        } else {
            // A row beyond the DVR's cameras cannot be clicked, yet LoadWorkingCopy still ticks it
            // if BACKUP_CAM has a '1' there, and SaveSchedule writes it back. A selection for such
            // a row therefore survives a save, while RebuildCameraList leaves it out of the list.
            CHECKBOX_Cam[std::size_t(i)]->setEnabled(false);
        }
    }

    EDIT_TaskName->setText(QString::fromStdString(backup::sValidFileName(config.NAME)));
    EDIT_DVRIP->setText(QString::fromStdString(config.IP));
    EDIT_Port->setText(QString::number(config.PORT));
    EDIT_UserName->setText(QString::fromStdString(config.USER_NAME));
    // A fixed placeholder of constant length. FillDateTree takes the real password from the DVR's
    // config, so it never enters the control.
    EDIT_Passwd->setText("########");

    // Needs the controls and both task type items in place, because it ticks the boxes and picks
    // the visible panels from the combo's index.
    LoadWorkingCopy();
    // Must come last: filling the task type combo above fires its handler, which enables Apply
    // before the user has changed anything.
    BUTTON_Apply->setEnabled(false);
}

// Defined here, where DateTreeFetch.h is included, because the unique_ptr in fetch_ needs the
// complete type to delete it.
TFORM_Modify::~TFORM_Modify() = default;

// Renames the two task type items in place, so the selected index stays as it is, and rebuilds the
// sync label from the shared record. The loading_ guard keeps the renaming from counting as a
// user's edit.
void TFORM_Modify::SetLanguage(int language) {
    siLang1.SetLanguage(language);
    ++loading_;
    COMBOBOX_TaskType->setItemText(0, siLang1.q("IDS_34"));
    COMBOBOX_TaskType->setItemText(1, siLang1.q("IDS_35"));
    --loading_;
    const auto sync =
        schedule::SyncTimesText((*schedules_)[std::size_t(dvr_)].GetList, siLang1("IDS_0"), siLang1("IDS_1"));
    LABEL_Synctimes->setText(QString::fromStdString(sync.label));
}

// Creates the controls, lays them out and connects the signals last, so that setting properties
// during construction calls no handler. Each widget ends up with a Qt parent, which deletes it.
void TFORM_Modify::BuildControls() {
    auto* basic = new QGroupBox("Basic Information", this);
    EDIT_TaskName = ReadOnlyEdit(basic, "EDIT_TaskName");
    EDIT_DVRIP = ReadOnlyEdit(basic, "EDIT_DVRIP");
    EDIT_Port = ReadOnlyEdit(basic, "EDIT_Port");
    EDIT_UserName = ReadOnlyEdit(basic, "EDIT_UserName");
    EDIT_Passwd = ReadOnlyEdit(basic, "EDIT_Passwd");
    EDIT_Passwd->setEchoMode(QLineEdit::Password);
    auto* basicGrid = new QGridLayout(basic);
    const std::pair<const char*, QLineEdit*> basics[] = {
        {"Name", EDIT_TaskName}, {"IP", EDIT_DVRIP}, {"Port", EDIT_Port},
        {"User Name", EDIT_UserName}, {"Password", EDIT_Passwd}};
    int row = 0;
    for (const auto& [label, edit] : basics) {
        basicGrid->addWidget(new QLabel(label, basic), row, 0);
        basicGrid->addWidget(edit, row++, 1);
    }

    auto* bandwidth = new QGroupBox("Bandwidth Limit", this);
    EDIT_Bandwidth = new QLineEdit(bandwidth);
    EDIT_Bandwidth->setObjectName("EDIT_Bandwidth");
    // Five digits cap the value at 99999, which matches the range printed beside the field.
    EDIT_Bandwidth->setMaxLength(5);
    EDIT_Bandwidth->setToolTip("set 0 means max. bandwidth");
    auto* bandwidthRow = new QHBoxLayout(bandwidth);
    bandwidthRow->addWidget(EDIT_Bandwidth);
    bandwidthRow->addWidget(new QLabel("KB/s", bandwidth));
    bandwidthRow->addWidget(new QLabel("(0 - 99999)", bandwidth));

    auto* dates = new QGroupBox("DVR File Date List", this);
    TREEVIEW_FileDate = new QTreeWidget(dates);
    TREEVIEW_FileDate->setObjectName("TREEVIEW_FileDate");
    TREEVIEW_FileDate->setHeaderHidden(true);
    TREEVIEW_FileDate->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TREEVIEW_FileDate->setStyleSheet("QTreeWidget { background-color: black; color: white; }");
    auto* datesBox = new QVBoxLayout(dates);
    datesBox->addWidget(TREEVIEW_FileDate);

    auto* cameras = new QGroupBox("Backup Camera", this);
    ScrollBox1 = new QScrollArea(cameras);
    ScrollBox1->setObjectName("ScrollBox1");
    // Has no parent yet; ScrollBox1 takes ownership in setWidget below.
    auto* rows = new QWidget;
    for (int i = 0; i < kRows; ++i) {
        // Two columns of 32 rows, each row 34 pixels high. For example, i = 33 gives x = 273 and y
        // = 16 + 1 * 34 = 50, the second row of the right column.
        const int x = i < 32 ? 8 : 273;
        const int y = 16 + (i % 32) * 34;
        auto* box = new QCheckBox(rows);
        box->setObjectName(QString("CHECKBOX_Cam%1").arg(i + 1));
        box->setGeometry(x, y, 57, 17);
        auto* edit = new QLineEdit(rows);
        edit->setObjectName(QString("EDIT_Cam%1").arg(i + 1));
        // The edit starts 21 pixels into the 57 pixel wide check box and is raised above it, so
        // only the box's left part, with the tick mark, stays uncovered.
        edit->setGeometry(x + 21, y - 2, 230, 21);
        edit->setReadOnly(true);
        edit->setToolTip("Camera Alias Name");
        edit->setContextMenuPolicy(Qt::NoContextMenu);
        edit->setBackgroundRole(QPalette::Button);
        edit->setStyleSheet("QLineEdit { background-color: palette(button); }");
        edit->raise();
        CHECKBOX_Cam[std::size_t(i)] = box;
        EDIT_Cam[std::size_t(i)] = edit;
        // clicked fires for the user's clicks but not for setChecked(). Code can therefore tick
        // many boxes and rebuild the camera list once afterwards, as Button1Click and
        // LoadWorkingCopy do.
        connect(box, &QCheckBox::clicked, this, &TFORM_Modify::CHECKBOX_Cam1Click);
    }
    // The rows are placed by hand without a layout, so the scroll area needs an explicit size: 532
    // pixels wide (right column plus margin) and 1104 high (32 rows).
    rows->setMinimumSize(273 + 21 + 230 + 8, 16 + 32 * 34);
    ScrollBox1->setWidget(rows);
    Button1 = new QPushButton("Select All", cameras);
    Button1->setObjectName("Button1");
    Button6 = new QPushButton("Deselect All", cameras);
    Button6->setObjectName("Button6");
    auto* camerasBox = new QVBoxLayout(cameras);
    camerasBox->addWidget(ScrollBox1, 1);
    auto* selectRow = new QHBoxLayout;
    selectRow->addWidget(Button1);
    selectRow->addWidget(Button6);
    selectRow->addStretch(1);
    camerasBox->addLayout(selectRow);

    GROUPBOX_Setting = new QGroupBox("BackUp Camera Setting", this);
    GROUPBOX_Setting->setObjectName("GROUPBOX_Setting");
    QWidget* s = GROUPBOX_Setting;
    COMBOBOX_SelectedCam = new QComboBox(s);
    COMBOBOX_SelectedCam->setObjectName("COMBOBOX_SelectedCam");
    COMBOBOX_SelectedCam->setMinimumWidth(200);
    LABEL_Synctimes = new QLabel(s);
    LABEL_Synctimes->setObjectName("LABEL_Synctimes");
    BUTTON_Resynclist = new QPushButton("Resynclist", s);
    BUTTON_Resynclist->setObjectName("BUTTON_Resynclist");
    BUTTON_CopyTo = new QPushButton("Copy To", s);
    BUTTON_CopyTo->setObjectName("BUTTON_CopyTo");
    auto* target = new QGroupBox("Target Directory", s);
    EDIT_Dir = new QLineEdit(target);
    EDIT_Dir->setObjectName("EDIT_Dir");
    EDIT_Dir->setReadOnly(true);
    EDIT_Dir->setContextMenuPolicy(Qt::NoContextMenu);
    BUTTON_Browse = new QPushButton("Browse...", target);
    BUTTON_Browse->setObjectName("BUTTON_Browse");
    auto* targetRow = new QHBoxLayout(target);
    targetRow->addWidget(EDIT_Dir, 1);
    targetRow->addWidget(BUTTON_Browse);
    CHECKBOX_Enable = new QCheckBox("Backup Enabled", s);
    CHECKBOX_Enable->setObjectName("CHECKBOX_Enable");
    // Never shown to the user, but still carries state: RebuildCameraList ticks it when at least
    // one camera is listed, and SaveSchedule turns it into BACKUP_ENABLE.
    CHECKBOX_Enable->hide();

    auto* scheduleBox = new QGroupBox("Schedule", s);
    COMBOBOX_TaskType = new QComboBox(scheduleBox);
    COMBOBOX_TaskType->setObjectName("COMBOBOX_TaskType");
    PANEL_StartTime = new QFrame(scheduleBox);
    PANEL_StartTime->setObjectName("PANEL_StartTime");
    DATETIMEPICKER_StartDate = DatePicker(PANEL_StartTime, "DATETIMEPICKER_StartDate");
    DATETIMEPICKER_StartTime = TimePicker(PANEL_StartTime, "DATETIMEPICKER_StartTime", "HH:mm:ss");
    auto* startRow = new QHBoxLayout(PANEL_StartTime);
    startRow->setContentsMargins(0, 0, 0, 0);
    startRow->addWidget(new QLabel("Start Time:", PANEL_StartTime));
    startRow->addWidget(DATETIMEPICKER_StartDate);
    startRow->addWidget(DATETIMEPICKER_StartTime);
    startRow->addStretch(1);

    PANNEL_Interval = new QFrame(scheduleBox);
    PANNEL_Interval->setObjectName("PANNEL_Interval");
    EDIT_IntervalDay = new QLineEdit(PANNEL_Interval);
    EDIT_IntervalDay->setObjectName("EDIT_IntervalDay");
    EDIT_IntervalDay->setMaxLength(3);
    EDIT_IntervalDay->setMaximumWidth(50);
    DATETIMEPICKER_IntervalTime = TimePicker(PANNEL_Interval, "DATETIMEPICKER_IntervalTime", "HH:mm:00");
    auto* intervalRow = new QHBoxLayout(PANNEL_Interval);
    intervalRow->setContentsMargins(0, 0, 0, 0);
    intervalRow->addWidget(new QLabel("Interval:", PANNEL_Interval));
    intervalRow->addWidget(EDIT_IntervalDay);
    intervalRow->addWidget(new QLabel("Day", PANNEL_Interval));
    intervalRow->addWidget(DATETIMEPICKER_IntervalTime);
    intervalRow->addWidget(new QLabel("Time", PANNEL_Interval));
    intervalRow->addStretch(1);

    PANNEL_BackupTime = new QFrame(scheduleBox);
    PANNEL_BackupTime->setObjectName("PANNEL_BackupTime");
    RADIOBUTTON_BackupFullTime = new QRadioButton("Full Time", PANNEL_BackupTime);
    RADIOBUTTON_BackupFullTime->setObjectName("RADIOBUTTON_BackupFullTime");
    RADIOBUTTON_BackupCustom = new QRadioButton("Custom", PANNEL_BackupTime);
    RADIOBUTTON_BackupCustom->setObjectName("RADIOBUTTON_BackupCustom");
    // A frame of its own inside PANNEL_BackupTime, so the From and To pickers can be disabled
    // while the Full Time and Custom radios stay usable.
    PANNEL_BackupTime2 = new QFrame(PANNEL_BackupTime);
    PANNEL_BackupTime2->setObjectName("PANNEL_BackupTime2");
    DATETIMEPICKER_FromDate = DatePicker(PANNEL_BackupTime2, "DATETIMEPICKER_FromDate");
    DATETIMEPICKER_FromTime = TimePicker(PANNEL_BackupTime2, "DATETIMEPICKER_FromTime", "HH:mm:00");
    DATETIMEPICKER_ToDate = DatePicker(PANNEL_BackupTime2, "DATETIMEPICKER_ToDate");
    DATETIMEPICKER_ToTime = TimePicker(PANNEL_BackupTime2, "DATETIMEPICKER_ToTime", "HH:mm:00");
    auto* period = new QGridLayout(PANNEL_BackupTime2);
    period->setContentsMargins(0, 0, 0, 0);
    period->addWidget(new QLabel("Date", PANNEL_BackupTime2), 0, 1);
    period->addWidget(new QLabel("Time", PANNEL_BackupTime2), 0, 2);
    period->addWidget(new QLabel("From:", PANNEL_BackupTime2), 1, 0);
    period->addWidget(DATETIMEPICKER_FromDate, 1, 1);
    period->addWidget(DATETIMEPICKER_FromTime, 1, 2);
    period->addWidget(new QLabel("To:", PANNEL_BackupTime2), 2, 0);
    period->addWidget(DATETIMEPICKER_ToDate, 2, 1);
    period->addWidget(DATETIMEPICKER_ToTime, 2, 2);
    auto* backupTime = new QVBoxLayout(PANNEL_BackupTime);
    backupTime->setContentsMargins(0, 0, 0, 0);
    auto* radios = new QHBoxLayout;
    radios->addWidget(new QLabel("DVR Backup Time:", PANNEL_BackupTime));
    radios->addWidget(RADIOBUTTON_BackupFullTime);
    radios->addWidget(RADIOBUTTON_BackupCustom);
    radios->addStretch(1);
    backupTime->addLayout(radios);
    backupTime->addWidget(PANNEL_BackupTime2);

    auto* scheduleLayout = new QVBoxLayout(scheduleBox);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(new QLabel("Type:", scheduleBox));
    typeRow->addWidget(COMBOBOX_TaskType);
    typeRow->addStretch(1);
    scheduleLayout->addLayout(typeRow);
    scheduleLayout->addWidget(PANEL_StartTime);
    scheduleLayout->addWidget(PANNEL_Interval);
    scheduleLayout->addWidget(PANNEL_BackupTime);

    auto* settingLayout = new QVBoxLayout(GROUPBOX_Setting);
    auto* cameraRow = new QHBoxLayout;
    cameraRow->addWidget(new QLabel("Camera:", s));
    cameraRow->addWidget(COMBOBOX_SelectedCam, 1);
    cameraRow->addWidget(BUTTON_CopyTo);
    settingLayout->addLayout(cameraRow);
    auto* syncRow = new QHBoxLayout;
    syncRow->addWidget(LABEL_Synctimes);
    syncRow->addWidget(BUTTON_Resynclist);
    syncRow->addStretch(1);
    settingLayout->addLayout(syncRow);
    settingLayout->addWidget(target);
    settingLayout->addWidget(scheduleBox);

    Button2 = new QPushButton("OK", this);
    Button2->setObjectName("Button2");
    Button2->setDefault(true);
    Button3 = new QPushButton("Cancel", this);
    Button3->setObjectName("Button3");
    BUTTON_Apply = new QPushButton("Apply", this);
    BUTTON_Apply->setObjectName("BUTTON_Apply");

    auto* left = new QVBoxLayout;
    left->addWidget(basic);
    left->addWidget(bandwidth);
    left->addWidget(dates, 1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addWidget(cameras, 2);
    columns->addWidget(GROUPBOX_Setting, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    buttons->addWidget(BUTTON_Apply);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);

    connect(Button2, &QPushButton::clicked, this, &TFORM_Modify::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFORM_Modify::Button3Click);
    connect(BUTTON_Apply, &QPushButton::clicked, this, &TFORM_Modify::BUTTON_ApplyClick);
    connect(BUTTON_Browse, &QPushButton::clicked, this, &TFORM_Modify::BUTTON_BrowseClick);
    connect(BUTTON_CopyTo, &QPushButton::clicked, this, &TFORM_Modify::BUTTON_CopyToClick);
    connect(BUTTON_Resynclist, &QPushButton::clicked, this, &TFORM_Modify::BUTTON_ResynclistClick);
    connect(Button1, &QPushButton::clicked, this, &TFORM_Modify::Button1Click);
    connect(Button6, &QPushButton::clicked, this, &TFORM_Modify::Button6Click);
    connect(COMBOBOX_SelectedCam, &QComboBox::currentIndexChanged, this, &TFORM_Modify::COMBOBOX_CameraChange);
    connect(COMBOBOX_TaskType, &QComboBox::currentIndexChanged, this, &TFORM_Modify::COMBOBOX_TaskTypeChange);
    // clicked, not toggled, so that ShowCameraSetting can set the radios without running these
    // handlers.
    connect(RADIOBUTTON_BackupFullTime, &QRadioButton::clicked, this,
            &TFORM_Modify::RADIOBUTTON_BackupFullTimeClick);
    connect(RADIOBUTTON_BackupCustom, &QRadioButton::clicked, this, &TFORM_Modify::RADIOBUTTON_BackupCustomClick);
    connect(DATETIMEPICKER_StartDate, &QDateEdit::dateChanged, this, &TFORM_Modify::DATETIMEPICKER_StartDateChange);
    connect(DATETIMEPICKER_StartTime, &QTimeEdit::timeChanged, this, &TFORM_Modify::DATETIMEPICKER_StartTimeChange);
    connect(DATETIMEPICKER_IntervalTime, &QTimeEdit::timeChanged, this,
            &TFORM_Modify::DATETIMEPICKER_IntervalTimeChange);
    connect(EDIT_IntervalDay, &QLineEdit::textChanged, this, &TFORM_Modify::EDIT_IntervalDayChange);
    // dateTimeChanged exists on the common base class and covers both kinds of picker. The casts
    // give the list a single element type.
    for (QDateTimeEdit* p : {static_cast<QDateTimeEdit*>(DATETIMEPICKER_FromDate),
                             static_cast<QDateTimeEdit*>(DATETIMEPICKER_FromTime),
                             static_cast<QDateTimeEdit*>(DATETIMEPICKER_ToDate),
                             static_cast<QDateTimeEdit*>(DATETIMEPICKER_ToTime)}) {
        connect(p, &QDateTimeEdit::dateTimeChanged, this, &TFORM_Modify::PeriodPickerChange);
    }
    connect(EDIT_Bandwidth, &QLineEdit::textChanged, this, &TFORM_Modify::EDIT_BandwidthChange);
    connect(EDIT_Port, &QLineEdit::textChanged, this, &TFORM_Modify::EDIT_PortChange);
}

// Clamped because the count comes from the config and is used to index the camera rows: a negative
// count becomes 0, and a large one stops at kMaxChannels.
int TFORM_Modify::CameraCount() const {
    return std::clamp((*dvrs_)[std::size_t(dvr_)].CAM_COUNT, 0, cms::kMaxChannels);
}

// Grows the list on demand: with 4 settings stored, Setting(6) appends three defaults and returns
// the seventh. The index must not be negative, as it is not checked here. Growing may move the
// elements, so don't hold a returned reference across a call for a higher camera.
Camera_Backup_Setting& TFORM_Modify::Setting(int camera) {
    // A record holding fewer settings than the DVR has cameras: the missing
    // ones are the default setting.
    auto& settings = working_.CAMERA_SETTINGS;
    while (int(settings.size()) <= camera) settings.push_back(schedule::DefaultSetting(QDateTime::currentDateTime()));
    return settings[std::size_t(camera)];
}

int TFORM_Modify::ShownCameraIndex() const { return schedule::CameraOfEntry(shownCamera_); }

// Does nothing while loading_ is above zero. It is a counter rather than a flag so that guarded
// sections can nest.
void TFORM_Modify::EnableApply() {
    if (!loading_) BUTTON_Apply->setEnabled(true);
}

// Shows a message and reports whether the dialog still exists. The box runs its own event loop, in
// which the owner may destroy this dialog; after a false result no member may be touched.
bool TFORM_Modify::Box(const std::string& text) {
    QPointer<TFORM_Modify> alive(this);
    cmsmain::ShowMessage(this, text, siLang1("IDS_91"));
    return !alive.isNull();
}

// Focus moves only to a field that can take it. The dialog may be gone on return and nothing is
// returned to say so, which is why callers leave at once with false and their own callers check a
// QPointer.
void TFORM_Modify::Refuse(QWidget* field, const std::string& text) {
    if (Box(text) && field && field->isEnabled() && field->isVisible()) field->setFocus();
}

void TFORM_Modify::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The flag makes the fetch happen once per dialog, not each time it is shown again.
    if (!treeFilled_) {
        treeFilled_ = true;
        // After the first paint, so the dialog is on screen while the DVR
        // answers.
        QMetaObject::invokeMethod(this, &TFORM_Modify::FillDateTree, Qt::QueuedConnection);
    }
}

void TFORM_Modify::closeEvent(QCloseEvent* event) {
    // A DVR that is slow to answer does not hold the dialog open.
    if (fetching_) fetch_->Abort();
    QDialog::closeEvent(event);
}

// Fetches the recorded dates from the DVR and lists them as one node per camera with its dates as
// children. Fetch can process events while it waits, so the dialog may be closed or destroyed
// before it returns.
void TFORM_Modify::FillDateTree() {
    const DVR_CONFIG& config = (*dvrs_)[std::size_t(dvr_)];
    DvrAddress address{config.IP, config.PORT, config.USER_NAME, config.USER_PASSWD};
    QPointer<TFORM_Modify> alive(this);
    // Lets closeEvent tell whether there is a fetch to abort. It is cleared only after the alive
    // check, because it is a member.
    fetching_ = true;
    // The dialog paints while the DVR answers but takes no input; each part
    // gets back the state it had.
    std::vector<std::pair<QPointer<QWidget>, bool>> parts;
    // Direct children are enough, since disabling a parent disables everything inside it. Controls
    // deeper down that were disabled on their own, such as the unused camera rows, keep that state
    // when the parent is enabled again.
    for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w == wait_) continue;
        // Holds a QPointer because a part may be destroyed during the wait, along with the state
        // to restore.
        parts.emplace_back(w, w->isEnabled());
        w->setEnabled(false);
    }
    wait_->ShowPainted();
    const std::vector<CameraDates> cameras = fetch_->Fetch(address);
    if (!alive) return;
    fetching_ = false;
    for (const auto& [w, enabled] : parts) {
        if (w) w->setEnabled(enabled);
    }
    wait_->hide();
    for (const CameraDates& c : cameras) {
        auto* node = new QTreeWidgetItem(TREEVIEW_FileDate, {QString::fromStdString(c.name)});
        for (const std::string& date : c.dates) new QTreeWidgetItem(node, {QString::fromStdString(date)});
    }
}

// Takes the copy that the dialog edits, so a cancelled dialog leaves the stored camera settings
// untouched. The check boxes must be set before RebuildCameraList, which builds its list from
// them.
void TFORM_Modify::LoadWorkingCopy() {
    working_ = (*schedules_)[std::size_t(dvr_)];
    if (!working_.DIR.empty()) EDIT_Dir->setText(QString::fromStdString(working_.DIR));
    ++loading_;
    EDIT_Bandwidth->setText(QString::number(working_.BAND_WIDTH));
    for (int i = 0; i < kRows; ++i) {
        // Only '1' counts as selected. Rows past the end of a short string are off: with "101",
        // rows 0 and 2 are ticked and rows 3 to 63 are not.
        const bool on = std::size_t(i) < working_.BACKUP_CAM.size() && working_.BACKUP_CAM[std::size_t(i)] == '1';
        CHECKBOX_Cam[std::size_t(i)]->setChecked(on);
    }
    for (int i = 0; i < CameraCount(); ++i) {
        Camera_Backup_Setting& s = Setting(i);
        // A setting without a start time is treated as never filled in and is replaced as a whole,
        // including its other fields.
        if (s.START_DATE_TIME.empty()) s = schedule::DefaultSetting(QDateTime::currentDateTime());
    }
    ShowTaskPanels(COMBOBOX_TaskType->currentIndex());
    --loading_;
    RebuildCameraList(ListMode::kChanged);
}

// Type 1 is Periodical and shows the interval; any other index shows the DVR backup period
// instead. The start time belongs to both.
void TFORM_Modify::ShowTaskPanels(int taskType) {
    const bool periodical = taskType == 1;
    PANEL_StartTime->setVisible(true);
    PANNEL_Interval->setVisible(periodical);
    PANNEL_BackupTime->setVisible(!periodical);
}

// The period pickers need both conditions: a camera is being edited and Custom is chosen. With
// Full Time chosen they stay disabled even though the rest of the setting is enabled.
void TFORM_Modify::UpdatePeriodEnabled() {
    PANNEL_BackupTime2->setEnabled(settingEnabled_ && RADIOBUTTON_BackupCustom->isChecked());
}

void TFORM_Modify::EnableSettingControls(bool on) {
    // Set before UpdatePeriodEnabled is called at the end, which reads it.
    settingEnabled_ = on;
    for (QWidget* w : std::initializer_list<QWidget*>{
             COMBOBOX_SelectedCam, BUTTON_CopyTo, EDIT_Dir, BUTTON_Browse, LABEL_Synctimes, COMBOBOX_TaskType,
             PANEL_StartTime, PANNEL_Interval, PANNEL_BackupTime, RADIOBUTTON_BackupFullTime,
             RADIOBUTTON_BackupCustom}) {
        w->setEnabled(on);
    }
    BUTTON_Resynclist->setEnabled(on && BUTTON_Resynclist->isVisible());
    UpdatePeriodEnabled();
}

// Checks the period on screen before it is stored. Periodical tasks pass at once, since they show
// no period. A false result means either a refused period or a dialog destroyed while its message
// was open.
bool TFORM_Modify::CheckCameraInput() {
    if (COMBOBOX_TaskType->currentIndex() == 1) return true;
    // As shown: a To in the From's own minute is no period.
    const QDateTime from(DATETIMEPICKER_FromDate->date(), schedule::PeriodStart(DATETIMEPICKER_FromTime->time()));
    const QDateTime to(DATETIMEPICKER_ToDate->date(), schedule::PeriodStart(DATETIMEPICKER_ToTime->time()));
    if (from < to) return true;
    // Two messages follow each other: first what is wrong with the period, then the request to
    // check the time, which also moves the focus to the From date.
    if (!Box(siLang1("IDS_8"))) return false;
    Refuse(DATETIMEPICKER_FromDate, siLang1("IDS_16"));
    return false;
}

// Writes the controls into the camera's entry in working_. The period is checked first, so a
// refused one leaves the entry entirely unchanged. An index outside the DVR's cameras returns true
// because there is nothing to store; false means refused or dialog gone, and callers tell the two
// apart with a QPointer.
bool TFORM_Modify::StoreCameraSetting(int camera) {
    if (!CheckCameraInput()) return false;
    if (camera < 0 || camera >= CameraCount()) return true;
    Camera_Backup_Setting& s = Setting(camera);
    s.TASK_TYPE = COMBOBOX_TaskType->currentIndex();
    // 0 stands for Full Time and 1 for Custom; ShowCameraSetting reads any nonzero value as
    // Custom.
    s.TIME_RANGE = RADIOBUTTON_BackupFullTime->isChecked() ? 0 : 1;
    s.START_DATE_TIME = schedule::MomentText(DATETIMEPICKER_StartDate->date(), DATETIMEPICKER_StartTime->time());
    s.FROM_DATE_TIME =
        schedule::MomentText(DATETIMEPICKER_FromDate->date(), schedule::PeriodStart(DATETIMEPICKER_FromTime->time()));
    // The end goes through PeriodEnd, whereas CheckCameraInput puts both ends through PeriodStart.
    // Comparing the stored forms instead could let a period within a single minute pass.
    s.TO_DATE_TIME =
        schedule::MomentText(DATETIMEPICKER_ToDate->date(), schedule::PeriodEnd(DATETIMEPICKER_ToTime->time()));
    s.INTERVAL = schedule::IntervalText(EDIT_IntervalDay->text().toStdString(), DATETIMEPICKER_IntervalTime->time());
    return true;
}

// Fills the controls from working_, the reverse of StoreCameraSetting. It does not touch
// shownCamera_; the caller updates that, and must have stored the previous camera first because
// the controls are overwritten.
void TFORM_Modify::ShowCameraSetting(int camera) {
    if (camera < 0 || camera >= CameraCount()) return;
    const Camera_Backup_Setting s = Setting(camera);
    ++loading_;
    // Any stored value other than 1 is shown as Once, so the combo always gets a valid index.
    const int type = s.TASK_TYPE == 1 ? 1 : 0;
    COMBOBOX_TaskType->setCurrentIndex(type);
    ShowTaskPanels(type);
    const QDateTime now = QDateTime::currentDateTime();
    // Dereferences the value without a check, so each call below has to supply a fallback for an
    // empty or unreadable text.
    auto setPair = [](QDateEdit* date, QTimeEdit* time, const std::optional<QDateTime>& value) {
        date->setDate(value->date());
        time->setTime(value->time());
    };
    auto start = schedule::ReadMoment(s.START_DATE_TIME);
    setPair(DATETIMEPICKER_StartDate, DATETIMEPICKER_StartTime, s.START_DATE_TIME.empty() || !start ? now : *start);
    auto from = schedule::ReadMoment(s.FROM_DATE_TIME);
    setPair(DATETIMEPICKER_FromDate, DATETIMEPICKER_FromTime, s.FROM_DATE_TIME.empty() || !from ? now : *from);
    auto to = schedule::ReadMoment(s.TO_DATE_TIME);
    // A missing or unreadable end falls back to the last second of today, while start and From
    // fall back to the current moment.
    setPair(DATETIMEPICKER_ToDate, DATETIMEPICKER_ToTime,
            s.TO_DATE_TIME.empty() || !to ? QDateTime(now.date(), QTime(23, 59, 59)) : *to);
    // No stored interval shows as 0 days and 10 minutes. A stored one whose time cannot be read
    // shows 00:00:00, and the lower limit in DATETIMEPICKER_IntervalTimeChange is not applied
    // while loading_ is set.
    if (s.INTERVAL.empty()) {
        EDIT_IntervalDay->setText("0");
        DATETIMEPICKER_IntervalTime->setTime(QTime(0, 10, 0));
    } else {
        const auto interval = schedule::ReadInterval(s.INTERVAL);
        EDIT_IntervalDay->setText(QString::fromStdString(interval.days));
        DATETIMEPICKER_IntervalTime->setTime(interval.time.value_or(QTime(0, 0, 0)));
    }
    RADIOBUTTON_BackupCustom->setChecked(s.TIME_RANGE != 0);
    RADIOBUTTON_BackupFullTime->setChecked(s.TIME_RANGE == 0);
    --loading_;
    // Must follow the radio changes above, because it reads the Custom button's state.
    UpdatePeriodEnabled();
}

// Gives all cameras the start moment of one of them. The text is copied first, because Setting()
// may grow the list and move the entry it came from. An index out of range copies nothing.
void TFORM_Modify::CopyStartToAll(int fromCamera) {
    if (fromCamera < 0 || fromCamera >= CameraCount()) return;
    const std::string start = Setting(fromCamera).START_DATE_TIME;
    for (int i = 0; i < CameraCount(); ++i) Setting(i).START_DATE_TIME = start;
}

// Stores the shown camera, then refills the combo with the cameras that the mode asks for: all of
// the DVR's, the ticked ones, or none. The camera selected before stays selected if it is still
// listed; otherwise the first listed one is loaded.
void TFORM_Modify::RebuildCameraList(ListMode mode) {
    QPointer<TFORM_Modify> alive(this);
    // Must be read before the selection is cleared below, which empties the current text.
    const int noted = schedule::CameraOfEntry(COMBOBOX_SelectedCam->currentText().toStdString());
    CHECKBOX_Enable->setChecked(false);
    ++loading_;
    COMBOBOX_SelectedCam->setCurrentIndex(-1);
    --loading_;
    // A refused store has shown its boxes; the list is rebuilt all the same.
    if (shownCamera_ != "Init") StoreCameraSetting(ShownCameraIndex());
    // Storing may have shown a message box, and the dialog may have been destroyed during it.
    if (!alive) return;

    const DVR_CONFIG& config = (*dvrs_)[std::size_t(dvr_)];
    std::vector<int> listed;
    if (mode == ListMode::kAll) {
        for (int i = 0; i < CameraCount(); ++i) listed.push_back(i);
    } else if (mode == ListMode::kChanged) {
        for (int i = 0; i < CameraCount(); ++i) {
            QCheckBox* box = CHECKBOX_Cam[std::size_t(i)];
            // The isEnabled test drops rows without a camera, which may still be ticked from the
            // stored record.
            if (box->isEnabled() && box->isChecked()) listed.push_back(i);
        }
    }
    ++loading_;
    COMBOBOX_SelectedCam->clear();
    for (int i : listed) {
        COMBOBOX_SelectedCam->addItem(QString::fromStdString(schedule::CameraEntry(i, config.ALIAS_NAME[std::size_t(i)])));
    }
    COMBOBOX_SelectedCam->setCurrentIndex(-1);
    --loading_;
    // With no camera listed, "Init" tells the other methods that the controls belong to no camera
    // and must not be stored. CHECKBOX_Enable stays off, so a save writes BACKUP_ENABLE as "0".
    if (listed.empty()) {
        shownCamera_ = "Init";
        EnableSettingControls(false);
        return;
    }
    CHECKBOX_Enable->setChecked(true);
    // Maps the camera to its place in the list: with cameras 1 and 4 listed and 4 noted, the combo
    // index becomes 1.
    const auto kept = std::find(listed.begin(), listed.end(), noted);
    ++loading_;
    // The controls still hold this camera's values, so they are not reloaded. After a refused
    // store this also keeps the user's input on screen to be corrected.
    if (kept != listed.end()) {
        COMBOBOX_SelectedCam->setCurrentIndex(int(kept - listed.begin()));
        --loading_;
    } else {
        COMBOBOX_SelectedCam->setCurrentIndex(0);
        --loading_;
        // Called directly because the combo's handler is muted by loading_. shownCamera_ is set
        // afterwards, so it names the camera whose values are now in the controls.
        ShowCameraSetting(listed.front());
        shownCamera_ = COMBOBOX_SelectedCam->currentText().toStdString();
    }
    EnableSettingControls(true);
}

void TFORM_Modify::CHECKBOX_Cam1Click() { RebuildCameraList(ListMode::kChanged); }

// Ticks the rows that have a camera and rebuilds the list once, since setChecked() does not fire
// clicked.
void TFORM_Modify::Button1Click() {
    for (int i = 0; i < CameraCount(); ++i) CHECKBOX_Cam[std::size_t(i)]->setChecked(true);
    RebuildCameraList(ListMode::kAll);
}

// Clears only the rows that have a camera; ticks on disabled rows stay. The empty list then
// disables the setting controls.
void TFORM_Modify::Button6Click() {
    for (int i = 0; i < CameraCount(); ++i) CHECKBOX_Cam[std::size_t(i)]->setChecked(false);
    RebuildCameraList(ListMode::kNone);
}

// Stores the camera being left, spreads its start time and then loads the chosen one. If the old
// camera's input is refused, the switch is undone.
void TFORM_Modify::COMBOBOX_CameraChange() {
    if (loading_) return;
    const int index = COMBOBOX_SelectedCam->currentIndex();
    if (index < 0) return;
    const std::string entry = COMBOBOX_SelectedCam->currentText().toStdString();
    const int next = schedule::CameraOfEntry(entry);
    const int old = ShownCameraIndex();
    // Choosing the camera already on screen must not reload it, or unsaved input in the controls
    // would be lost.
    if (next == old) return;
    if (shownCamera_ != "Init") {
        QPointer<TFORM_Modify> alive(this);
        const bool stored = StoreCameraSetting(old);
        if (!alive) return;
        if (!stored) {
            // The old camera stays shown, and so does its entry.
            ++loading_;
            COMBOBOX_SelectedCam->setCurrentIndex(COMBOBOX_SelectedCam->findText(QString::fromStdString(shownCamera_)));
            --loading_;
            return;
        }
    }
    // Runs before ShowCameraSetting so that the newly shown camera already displays the shared
    // start time. The range check in CopyStartToAll covers the case where no valid camera was
    // shown.
    CopyStartToAll(old);
    ShowCameraSetting(next);
    shownCamera_ = entry;
}

void TFORM_Modify::COMBOBOX_TaskTypeChange() {
    if (loading_) return;
    ShowTaskPanels(COMBOBOX_TaskType->currentIndex());
    EnableApply();
}

void TFORM_Modify::RADIOBUTTON_BackupFullTimeClick() {
    UpdatePeriodEnabled();
    EnableApply();
}

void TFORM_Modify::RADIOBUTTON_BackupCustomClick() {
    UpdatePeriodEnabled();
    EnableApply();
}

// The start moment is common to all cameras, so a change is stored for the shown camera and copied
// to the others at once. StoreCameraSetting saves the whole setting, so an invalid period stops
// the change here and Apply is not enabled by it.
void TFORM_Modify::DATETIMEPICKER_StartDateChange() {
    if (loading_) return;
    const int shown = ShownCameraIndex();
    if (shown >= 0) {
        QPointer<TFORM_Modify> alive(this);
        const bool stored = StoreCameraSetting(shown);
        if (!alive || !stored) return;
        CopyStartToAll(shown);
    }
    EnableApply();
}

void TFORM_Modify::DATETIMEPICKER_StartTimeChange() { DATETIMEPICKER_StartDateChange(); }

void TFORM_Modify::DATETIMEPICKER_IntervalTimeChange() {
    if (loading_) return;
    const QTime time = DATETIMEPICKER_IntervalTime->time();
    const QTime floor = schedule::IntervalFloor(EDIT_IntervalDay->text().toStdString(), time);
    // Setting the time fires timeChanged again and re-enters this handler, which ends once
    // IntervalFloor returns the time it was given.
    if (floor != time) DATETIMEPICKER_IntervalTime->setTime(floor);
    EnableApply();
}

void TFORM_Modify::EDIT_IntervalDayChange() {
    // Runs even while loading_ is set, so text filled in by ShowCameraSetting passes through it
    // too; only the enabling of Apply is held back.
    backup::EditDigitsOnly(EDIT_IntervalDay);
    EnableApply();
}

void TFORM_Modify::PeriodPickerChange() { EnableApply(); }

void TFORM_Modify::EDIT_BandwidthChange() { backup::EditDigitsOnly(EDIT_Bandwidth); }

void TFORM_Modify::EDIT_PortChange() { backup::EditDigitsOnly(EDIT_Port); }

// Checks the whole dialog before OK saves, stopping at the first problem with a message. On the
// way it updates working_.BACKUP_CAM from the check boxes, which OutOfRangeFiles relies on, so it
// has to run first. The shown camera must already be stored, because the settings are tested in
// working_, not in the controls.
bool TFORM_Modify::CheckAllInput() {
    const auto port = cms::ParseDecimal(EDIT_Port->text().toStdString());
    // 0 to 65535 is accepted: "0" passes, while "70000", an empty field or text that is not a
    // number is refused.
    if (EDIT_Port->text().isEmpty() || !port || *port < 0 || *port > 65535) {
        Refuse(EDIT_Port, siLang1("IDS_12"));
        return false;
    }
    if (EDIT_UserName->text().isEmpty()) {
        Refuse(EDIT_UserName, siLang1("IDS_13"));
        return false;
    }
    if (EDIT_Dir->text().isEmpty()) {
        Refuse(EDIT_Dir, siLang1("IDS_20"));
        return false;
    }
    if (EDIT_Bandwidth->text().isEmpty()) {
        Refuse(EDIT_Bandwidth, siLang1("IDS_21"));
        return false;
    }
    working_.BACKUP_CAM.assign(kRows, '0');
    for (int i = 0; i < kRows; ++i) {
        if (CHECKBOX_Cam[std::size_t(i)]->isChecked()) working_.BACKUP_CAM[std::size_t(i)] = '1';
    }
    for (int i = 0; i < CameraCount(); ++i) {
        // Only selected cameras need a complete setting; an incomplete one on an unselected camera
        // does not block OK.
        if (working_.BACKUP_CAM[std::size_t(i)] != '1' || schedule::IsSettingComplete(Setting(i))) continue;
        if (!Box(siLang1("IDS_16"))) return false;
        const QString entry =
            QString::fromStdString(schedule::CameraEntry(i, (*dvrs_)[std::size_t(dvr_)].ALIAS_NAME[std::size_t(i)]));
        // Brings the incomplete camera on screen. The combo's handler is muted, as it would first
        // store the controls and could refuse the switch; the setting is loaded and shownCamera_
        // updated by hand instead.
        ++loading_;
        COMBOBOX_SelectedCam->setCurrentIndex(COMBOBOX_SelectedCam->findText(entry));
        --loading_;
        ShowCameraSetting(i);
        shownCamera_ = entry.toStdString();
        COMBOBOX_SelectedCam->setFocus();
        return false;
    }
    return true;
}

long long TFORM_Modify::OutOfRangeFiles() {
    backup::TFORM_ADODataSetCenter* data = services_.data;
    // Without a data service, or when IsDvrDatabaseOpen returns anything but 0, nothing can be
    // counted and no question is asked.
    if (!data || data->IsDvrDatabaseOpen(dvr_) != 0) return 0;
    // Exactly what the next reconciliation drops for this DVR: the rows of
    // its Once cameras with a custom period that lie outside it, and every
    // row of such a camera that is not selected.
    for (int i = 0; i < CameraCount(); ++i) {
        const Camera_Backup_Setting& s = Setting(i);
        if (!schedule::HasPrunedRange(s)) continue;
        const auto from = backup::ParseDateTime(s.FROM_DATE_TIME);
        const auto to = backup::ParseDateTime(s.TO_DATE_TIME);
        // A period with an unreadable end gives no range to count against, so the camera is
        // skipped.
        if (!from || !to) continue;
        const bool selected = std::size_t(i) < working_.BACKUP_CAM.size() && working_.BACKUP_CAM[std::size_t(i)] == '1';
        // For a selected camera only files outside the period count; for an unselected one all of
        // its files do.
        const backup::DbQuery query = selected ? backup::sql::CountFilesOutside(i, *from, *to) : backup::sql::FileCount(i);
        backup::DbRow row;
        // A failed query or an empty row ends the search with 0, without trying the remaining
        // cameras.
        if (data->GetFirstRecord(dvr_, query, &row, 1) != 0 || row.empty()) break;
        const long long count = row[0].Int();
        // Returns the first camera's count above zero, not a total. The caller only needs to know
        // whether there are any.
        if (count > 0) return count;
    }
    return 0;
}

bool TFORM_Modify::AskQuestion(const std::string& text, const std::string& caption) {
    return cmsmain::AskYesNo(this, text, caption);
}

// Handles OK in a fixed order: store the shown camera, check everything, try the database in a
// changed folder, ask about files out of range, then save and close. The alive checks follow each
// step that may open a box.
void TFORM_Modify::Button2Click() {
    QPointer<TFORM_Modify> alive(this);
    if (shownCamera_ != "Init") {
        const bool stored = StoreCameraSetting(ShownCameraIndex());
        if (!alive || !stored) return;
    }
    const bool checked = CheckAllInput();
    if (!alive || !checked) return;

    const REMOTE_BACKUP_SCHEDULE& record = (*schedules_)[std::size_t(dvr_)];
    const std::string dir = EDIT_Dir->text().toStdString();
    bool moved = false;
    // Compares with the record's old DIR, so it must run before SaveSchedule overwrites it.
    if (dir != record.DIR && !record.BACKUP_ENABLE.empty() && !dir.empty() && services_.data) {
        const std::filesystem::path file = std::filesystem::path(dir) /
                                           backup::sValidFileName((*dvrs_)[std::size_t(dvr_)].NAME) / "filesta.bdb";
        // Tries at most twice and stops at the first success. Once the database in the new folder
        // is open, the range questions below are skipped.
        for (int attempt = 0; attempt < 2 && !moved; ++attempt) {
            moved = services_.data->OpenDvrDatabase(dvr_, file) == backup::kDvrDatabaseOpen;
        }
    }
    // Clears any earlier answer first, so that an OK that asks no question leaves none behind for
    // this DVR.
    global_->KEEP_DATE_RANGE.clear();
    if (services_.keepRange) services_.keepRange->erase(dvr_);
    if (!moved && OutOfRangeFiles() > 0) {
        std::string keep;
        const bool kept = AskQuestion(siLang1("IDS_5"), siLang1("IDS_6"));
        if (!alive) return;
        // Three answers are possible: "1" keeps the rows in the database, "0" drops them but keeps
        // the files, and "-1" drops the rows and deletes the files. The second question is asked
        // only after a No to the first.
        if (kept) {
            keep = "1";
        } else {
            keep = "0";
            const bool drop = AskQuestion(siLang1("IDS_7"), siLang1("IDS_6"));
            if (!alive) return;
            if (drop) keep = "-1";
        }
        global_->KEEP_DATE_RANGE = keep;
        if (services_.keepRange) (*services_.keepRange)[dvr_] = keep;
    }
    if (SaveSchedule()) accept();
}

void TFORM_Modify::Button3Click() { reject(); }

// Writes the dialog's state into the shared record field by field rather than assigning working_
// as a whole. Fields not named here, such as a GetList reset by BUTTON_ResynclistClick, keep their
// current value.
bool TFORM_Modify::SaveSchedule() {
    if (EDIT_Dir->text().isEmpty()) {
        Box(siLang1("IDS_20"));
        return false;
    }
    REMOTE_BACKUP_SCHEDULE& record = (*schedules_)[std::size_t(dvr_)];
    record.BACKUP_ENABLE = CHECKBOX_Enable->isChecked() ? "1" : "0";
    record.BACKUP_CAM.assign(kRows, '0');
    for (int i = 0; i < kRows; ++i) {
        if (CHECKBOX_Cam[std::size_t(i)]->isChecked()) record.BACKUP_CAM[std::size_t(i)] = '1';
    }
    record.DIR = EDIT_Dir->text().toStdString();
    record.BAND_WIDTH = cms::LeadingDecimal(EDIT_Bandwidth->text().toStdString());
    // Comes from working_, not from the controls, so callers must store the shown camera first or
    // its latest input is left out.
    record.CAMERA_SETTINGS = working_.CAMERA_SETTINGS;
    return true;
}

// Saves without closing. Apply stays enabled when the shown camera's period is refused or no
// folder is set.
void TFORM_Modify::BUTTON_ApplyClick() {
    QPointer<TFORM_Modify> alive(this);
    if (shownCamera_ != "Init") {
        const bool stored = StoreCameraSetting(ShownCameraIndex());
        if (!alive || !stored) return;
    }
    if (SaveSchedule()) BUTTON_Apply->setEnabled(false);
}

// Shows the advice about the system disk before each choice of folder. Cancelling, or choosing a
// folder that is refused, leaves EDIT_Dir as it was.
void TFORM_Modify::BUTTON_BrowseClick() {
    if (!Box(siLang1("IDS_36"))) return;
    QPointer<TFORM_Modify> alive(this);
    const auto folder = cmsmain::ChooseFolder(this, siLang1("IDS_9"));
    if (!alive || !folder) return;
    // A drive of its own is a folder of its own here: any absolute path.
    if (!std::filesystem::path(*folder).is_absolute()) {
        Box(siLang1("IDS_11"));
        return;
    }
    if (ReadOnlyFolder(*folder)) {
        Box(siLang1("IDS_10"));
        return;
    }
    EDIT_Dir->setText(QString::fromStdString(*folder));
}

// Copies the shown camera's setting to the cameras picked in a second dialog. The copies go to
// working_ and reach the shared record only with a save.
void TFORM_Modify::BUTTON_CopyToClick() {
    const int shown = ShownCameraIndex();
    QPointer<TFORM_Modify> alive(this);
    if (shownCamera_ == "Init" || shown < 0) {
        cmsmain::ShowMessage(this, "select cam first", "error");
        return;
    }
    // Stored first, because the copy is taken from working_ and must include what is on screen.
    const bool stored = StoreCameraSetting(shown);
    if (!alive || !stored) return;

    const DVR_CONFIG& config = (*dvrs_)[std::size_t(dvr_)];
    std::vector<TFRAME_SelectDevice::DEVICE_STATUS> entries(static_cast<std::size_t>(CameraCount()));
    for (int i = 0; i < CameraCount(); ++i) {
        auto& e = entries[std::size_t(i)];
        // The source camera appears ticked and disabled, so the user sees where the setting comes
        // from but cannot change that row.
        e.Checked = i == shown;
        e.Caption = schedule::CameraEntry(i, config.ALIAS_NAME[std::size_t(i)]);
        e.Visible = true;
        e.Tag = i;
        e.Enabled = i != shown;
    }
    if (entries.empty()) return;
    QPointer<TFORM_CopyCam> copy = new TFORM_CopyCam(this);
    copy->SetLanguage(siLang1.language());
    copy->TFRAME_SelectDevice1->SetDeviceList(entries.data(), int(entries.size()));
    const bool accepted = cmsmain::CurrentDialogs().Exec(*copy) == QDialog::Accepted;
    // Both dialogs are checked: the copy dialog is a child of this one, and either may be
    // destroyed while its event loop runs.
    if (!alive || !copy) return;
    // Stays 0 when the choice is cancelled, so the copy loop below does nothing.
    int count = 0;
    if (accepted) copy->TFRAME_SelectDevice1->GetDeviceList(entries.data(), &count);
    delete copy.data();
    // Taken by value, because Setting(i) below may grow the list and move the entry. The source
    // camera may itself be among the ticked ones, in which case it just receives its own values.
    const Camera_Backup_Setting source = Setting(shown);
    for (int i = 0; i < std::min(count, CameraCount()); ++i) {
        if (!entries[std::size_t(i)].Checked) continue;
        Camera_Backup_Setting& target = Setting(i);
        target.TASK_TYPE = source.TASK_TYPE;
        target.TIME_RANGE = source.TIME_RANGE;
        target.START_DATE_TIME = source.START_DATE_TIME;
        target.FROM_DATE_TIME = source.FROM_DATE_TIME;
        target.TO_DATE_TIME = source.TO_DATE_TIME;
        target.INTERVAL = source.INTERVAL;
    }
}

// Goes straight to the shared record, not to working_, so it takes effect without OK or Apply and
// is not undone by Cancel.
void TFORM_Modify::BUTTON_ResynclistClick() { (*schedules_)[std::size_t(dvr_)].GetList = "0"; }

}  // namespace fennick
