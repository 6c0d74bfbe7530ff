/*
 * Builds the tabbed setup dialog and moves values between its controls and two places: the
 * settings store and the configuration record it was given. The constructor creates the pages
 * first and connects signals afterwards; the first show then loads the controls, and OK copies
 * them back before closing. The widgets themselves hold the pending edits, apart from two list
 * values that are kept aside because their lists may have no entry for them. Alarm rules take
 * another path: the wizard loop works on a copy, stores it straight into the record's rule list,
 * and the list and detail trees are then rebuilt from that list.
 */
#include "cmsmain/TFORM_CMSSetup.h"

#include <cassert>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "cmsmain/AlarmRuleEditing.h"
#include "cmsmain/Dialogs.h"
#include "cmsmain/EnvironmentSettings.h"
#include "cmsmain/TFORM_AlarmEventMotionMonitor.h"
#include "cmsmain/TFORM_AlarmEventMotionToZoom.h"
#include "cmsmain/TFORM_AlarmRule.h"
#include "platform/sound/SoundDevice.h"

namespace {

// Texts that siLang1 looks up by key under the form's name. IDS_19 is more than a label: it is an
// entry of the retry list, and loading and saving compare against it to recognise the unlimited
// setting.
const platform::TextTableRegistration kCMSSetupTexts("TFORM_CMSSetup", {
    {"IDS_0", "Do you want to quit ?"},
    {"IDS_1", "Message"},
    {"IDS_2", "No Audio Output Devices"},
    {"IDS_3", "Can't Play"},
    {"IDS_4", "Camera Motion"},
    {"IDS_5", "DI"},
    {"IDS_6", "Event:"},
    {"IDS_7", "Camera Zoom In"},
    {"IDS_8", "Trigger:"},
    {"IDS_9", "Enable"},
    {"IDS_10", "Disable"},
    {"IDS_11", "Camera Motion -> Camera Zoom In"},
    {"IDS_12", "DI -> Camera Zoom In"},
    {"IDS_19", "Unlimited"},
    {"IDS_41", "Velmora"},
});

// Limit of the sound path fields, counted in QString characters. Qt applies it to setText as well
// as to typing, so a longer path is cut when it is put into the field.
constexpr int kPathMaxCharacters = 200;
// The retry list offers 1 to 20 at indexes 0 to 19, followed by the unlimited entry at index 20.
constexpr int kRetryChoices = 20;
// The position in this list is what gets translated to and from stored minutes, by
// HealthCheckIndex and HealthCheckMinutesAt. Reordering or inserting a text here without changing
// those functions would shift the meaning of a choice.
const QStringList kHealthCheckTexts{"Disabled",          "Every 1 mininute",  "Every 3 mininute",
                                    "Every 5 mininute",  "Every 10 mininute", "Every 20 mininute",
                                    "Every 30 mininute", "Every 60 mininute"};
// These entries are matched and saved as text, so a spelling here must equal the BAUDRATE string
// in the record to be found on load.
const QStringList kBaudrates{"1200",  "2400",   "4800",   "9600",   "19200", "38400",
                             "57600", "115200", "230400", "460800", "921600"};
const QStringList kSmsDurations{"5", "10", "30", "60", "120", "300"};

// The parent passed to these small factories owns the widget, so nothing in this form deletes a
// control by hand.
QCheckBox* Check(QWidget* parent, const char* name, const char* text) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    return c;
}

// A list filled here starts on its first entry, because Qt selects index 0 when items go into an
// empty, non-editable box. Without items it starts at -1.
QComboBox* Choice(QWidget* parent, const char* name, const QStringList& items = {}) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setEditable(false);
    c->addItems(items);
    return c;
}

QPushButton* Button(QWidget* parent, const char* name, const char* text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

// The entry whose text is `text`; the list keeps `fallback` when none is.
void SelectText(QComboBox* box, const QString& text, int fallback) {
    // findText gives -1 when nothing matches. With fallback 0 a duration of 45, which is not
    // offered, shows the first entry "5"; with fallback -1 the list is left without a choice.
    const int i = box->findText(text, Qt::MatchExactly);
    box->setCurrentIndex(i >= 0 ? i : fallback);
}

}  // namespace

// Keeps the pointers and the store reference without taking ownership, so all three must outlive
// the dialog. The order of the Build calls is the order of the tabs, and they must run before the
// connect calls, which use the widgets they create. Settings are not read here but on the first
// show.
TFORM_CMSSetup::TFORM_CMSSetup(QWidget* owner, const DVR_LIST* dvrs, CMS_CONFIG_SET* configSet,
                               platform::SettingsStore& store)
    : QDialog(owner), dvrs_(dvrs), configSet_(configSet), store_(store) {
    // The record is dereferenced later without another null check, and the DVR list is handed on
    // to the wizard. The assert stops a wrong caller early in debug builds only.
    assert(dvrs_ && configSet_);
    setObjectName("FORM_CMSSetup");
    setWindowTitle("Environment Setup");

    PAGECONTROL_Setup = new QTabWidget(this);
    PAGECONTROL_Setup->setObjectName("PAGECONTROL_Setup");
    BuildGeneral();
    BuildAudio();
    BuildMode();
    BuildSms();
    BuildRules();
    // Only the tab is hidden. Its controls still exist and still take part in load and save, so
    // the SMS values pass through them whenever the user presses OK.
    PAGECONTROL_Setup->setTabVisible(PAGECONTROL_Setup->indexOf(TABSHEET_SMSNotice), false);

    BUTTON_Load = Button(this, "BUTTON_Load", "Load");
    BUTTON_Load->hide();
    BUTTON_Saveini = Button(this, "BUTTON_Saveini", "OK");
    // Makes Enter in a text field act as OK.
    BUTTON_Saveini->setDefault(true);
    Button1 = Button(this, "Button1", "Cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BUTTON_Load);
    buttons->addStretch(1);
    buttons->addWidget(BUTTON_Saveini);
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PAGECONTROL_Setup, 1);
    layout->addLayout(buttons);
    resize(600, 440);

    connect(BUTTON_Load, &QPushButton::clicked, this, &TFORM_CMSSetup::BUTTON_LoadClick);
    connect(BUTTON_Saveini, &QPushButton::clicked, this, &TFORM_CMSSetup::BUTTON_SaveiniClick);
    connect(Button1, &QPushButton::clicked, this, &TFORM_CMSSetup::Button1Click);
    // The button numbers do not follow the row order. Browse is 3, 2, 8, 5 and Play is 4, 7, 9, 6
    // for motion, no signal, capture fail and disconnect.
    connect(Button3, &QPushButton::clicked, this, &TFORM_CMSSetup::Button3Click);
    connect(Button2, &QPushButton::clicked, this, &TFORM_CMSSetup::Button2Click);
    connect(Button8, &QPushButton::clicked, this, &TFORM_CMSSetup::Button8Click);
    connect(Button5, &QPushButton::clicked, this, &TFORM_CMSSetup::Button5Click);
    connect(Button4, &QPushButton::clicked, this, &TFORM_CMSSetup::Button4Click);
    connect(Button7, &QPushButton::clicked, this, &TFORM_CMSSetup::Button7Click);
    connect(Button9, &QPushButton::clicked, this, &TFORM_CMSSetup::Button9Click);
    connect(Button6, &QPushButton::clicked, this, &TFORM_CMSSetup::Button6Click);
    // One handler serves the three phone fields. textChanged does not say which field sent it, so
    // the lambda carries the pointer along.
    for (QLineEdit* phone : {EDIT_AlarmPhone1, EDIT_AlarmPhone2, EDIT_AlarmPhone3}) {
        connect(phone, &QLineEdit::textChanged, this, [this, phone] { EDIT_AlarmPhone1Change(phone); });
    }
    // The rule page is refilled whenever it comes to the front. Comparing the widget instead of a
    // fixed index keeps this right if the tabs are reordered.
    connect(PAGECONTROL_Setup, &QTabWidget::currentChanged, this, [this](int index) {
        if (PAGECONTROL_Setup->widget(index) == TABSHEET_AlarmNotice) TABSHEET_AlarmNoticeShow();
    });
    connect(LISTVIEW_AlarmRuleList, &QTreeWidget::itemSelectionChanged, this,
            &TFORM_CMSSetup::LISTVIEW_AlarmRuleListChange);
    connect(BITBTN_AlarmAdd, &QPushButton::clicked, this, &TFORM_CMSSetup::BITBTN_AlarmAddClick);
    connect(BITBTN_AlarmModify, &QPushButton::clicked, this, &TFORM_CMSSetup::BITBTN_AlarmModifyClick);
    connect(BITBTN_AlarmDel, &QPushButton::clicked, this, &TFORM_CMSSetup::BITBTN_AlarmDelClick);
}

// The sequencer, polling and health check controls are created and then hidden instead of being
// left out, because load and save read and write them like the visible ones.
void TFORM_CMSSetup::BuildGeneral() {
    TABSHEET_General = new QWidget;
    TABSHEET_General->setObjectName("TABSHEET_General");
    PAGECONTROL_Setup->addTab(TABSHEET_General, "General");

    auto* popup = new QGroupBox("Alarm Popup", TABSHEET_General);
    CHECKBOX_AlarmPopup = Check(popup, "CHECKBOX_AlarmPopup", "Enabled");
    (new QVBoxLayout(popup))->addWidget(CHECKBOX_AlarmPopup);

    auto* colours = new QGroupBox("Frame Color", TABSHEET_General);
    // A QFrame has no clicked signal, so the panel's mouse events go through this form's
    // eventFilter, which recognises the panel by its pointer.
    auto makePanel = [&](const char* name) {
        auto* p = new QFrame(colours);
        p->setObjectName(name);
        p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        p->setFixedSize(40, 20);
        // Without this the frame would not paint its own Window colour, and that palette entry is
        // where the chosen colour is shown and kept.
        p->setAutoFillBackground(true);
        p->setCursor(Qt::PointingHandCursor);
        p->installEventFilter(this);
        return p;
    };
    PANEL_MotionColor = makePanel("PANEL_MotionColor");
    PANEL_SequencerColor = makePanel("PANEL_SequencerColor");
    auto* sequencerLabel = new QLabel("Sequencer", colours);
    auto* colourGrid = new QGridLayout(colours);
    colourGrid->addWidget(new QLabel("Motion Detect", colours), 0, 0);
    colourGrid->addWidget(PANEL_MotionColor, 0, 1);
    colourGrid->addWidget(sequencerLabel, 1, 0);
    colourGrid->addWidget(PANEL_SequencerColor, 1, 1);
    sequencerLabel->hide();
    PANEL_SequencerColor->hide();
    // Colours to show until a load succeeds. They stay, and OK writes them, when the environment
    // cannot be read.
    SetPanelColour(PANEL_MotionColor, cmsmain::kDefaultColorMotion);
    SetPanelColour(PANEL_SequencerColor, cmsmain::kDefaultColorSequencer);

    COMBOBOX_RetryTimes = Choice(TABSHEET_General, "COMBOBOX_RetryTimes");
    FillRetryTimes();
    QStringList polling;
    for (int32_t s : cmsmain::kPollingChoices) polling << QString::number(s);
    COMBOBOX_PollingDuration = Choice(TABSHEET_General, "COMBOBOX_PollingDuration", polling);
    COMBOBOX_HealthCheck = Choice(TABSHEET_General, "COMBOBOX_HealthCheck", kHealthCheckTexts);
    auto* pollingLabel = new QLabel("Polling Duration", TABSHEET_General);
    auto* healthLabel = new QLabel("Health Check", TABSHEET_General);
    pollingLabel->hide();
    COMBOBOX_PollingDuration->hide();
    healthLabel->hide();
    COMBOBOX_HealthCheck->hide();

    auto* retry = new QGridLayout;
    retry->addWidget(new QLabel("Retry Times", TABSHEET_General), 0, 0);
    retry->addWidget(COMBOBOX_RetryTimes, 0, 1);
    retry->addWidget(pollingLabel, 1, 0);
    retry->addWidget(COMBOBOX_PollingDuration, 1, 1);
    retry->addWidget(healthLabel, 2, 0);
    retry->addWidget(COMBOBOX_HealthCheck, 2, 1);
    auto* layout = new QVBoxLayout(TABSHEET_General);
    layout->addWidget(popup);
    layout->addWidget(colours);
    layout->addLayout(retry);
    layout->addStretch(1);
}

// Rebuilds the list in the current language and keeps the choice by index. That works because the
// entries have a fixed order and only the last one is a translated word. The first call finds an
// empty list and therefore index -1; setting it again at the end undoes Qt's automatic selection
// of the first entry.
void TFORM_CMSSetup::FillRetryTimes() {
    const int chosen = COMBOBOX_RetryTimes->currentIndex();
    COMBOBOX_RetryTimes->clear();
    for (int i = 1; i <= kRetryChoices; ++i) COMBOBOX_RetryTimes->addItem(QString::number(i));
    COMBOBOX_RetryTimes->addItem(siLang1.q("IDS_19"));
    COMBOBOX_RetryTimes->setCurrentIndex(chosen);
}

void TFORM_CMSSetup::BuildAudio() {
    TABSHEET_AlarmAudio = new QWidget;
    TABSHEET_AlarmAudio->setObjectName("TABSHEET_AlarmAudio");
    PAGECONTROL_Setup->addTab(TABSHEET_AlarmAudio, "Alarm Audio");
    auto* grid = new QGridLayout(TABSHEET_AlarmAudio);
    int row = 0;
    // Creates one sound row. The widget pointers come in by reference, so the lambda fills the
    // form's members directly, and the captured row counter moves on by one with each call.
    auto addRow = [&](QCheckBox*& check, const char* checkName, const char* text, QLineEdit*& path,
                      const char* pathName, QPushButton*& browse, const char* browseName, QPushButton*& play,
                      const char* playName) {
        check = Check(TABSHEET_AlarmAudio, checkName, text);
        path = new QLineEdit(TABSHEET_AlarmAudio);
        path->setObjectName(pathName);
        path->setMaxLength(kPathMaxCharacters);
        browse = Button(TABSHEET_AlarmAudio, browseName, "Browse");
        play = Button(TABSHEET_AlarmAudio, playName, "Play");
        grid->addWidget(check, row, 0);
        grid->addWidget(path, row, 1);
        grid->addWidget(browse, row, 2);
        grid->addWidget(play, row, 3);
        ++row;
    };
    addRow(CHECKBOX_AlarmMotion, "CHECKBOX_AlarmMotion", "Motion Detect", EDIT_AlarmMotion, "EDIT_AlarmMotion",
           Button3, "Button3", Button4, "Button4");
    addRow(CHECKBOX_AlarmNosignal, "CHECKBOX_AlarmNosignal", " No Signal", EDIT_AlarmNosignal, "EDIT_AlarmNosignal",
           Button2, "Button2", Button7, "Button7");
    addRow(CHECKBOX_AlarmSignalfail, "CHECKBOX_AlarmSignalfail", "Capture Fail", EDIT_AlarmSignalfail,
           "EDIT_AlarmSignalfail", Button8, "Button8", Button9, "Button9");
    addRow(CHECKBOX_AlarmDisconnect, "CHECKBOX_AlarmDisconnect", "DVR Disconnect", EDIT_AlarmDisconnect,
           "EDIT_AlarmDisconnect", Button5, "Button5", Button6, "Button6");
    grid->setColumnStretch(1, 1);
    // After four rows the counter is 4, so the spare height goes to the empty row below them and
    // the controls stay at the top.
    grid->setRowStretch(row, 1);
}

void TFORM_CMSSetup::BuildMode() {
    TABSHEET_AlarmMode = new QWidget;
    TABSHEET_AlarmMode->setObjectName("TABSHEET_AlarmMode");
    PAGECONTROL_Setup->addTab(TABSHEET_AlarmMode, "Alarm Mode");
    // The index is the stored value here: 0 for the first entry and 1 for the second. The order of
    // the texts must not change.
    COMBOBOX_RangeOption =
        Choice(TABSHEET_AlarmMode, "COMBOBOX_RangeOption", {"All event from DVR", "Current monitor camera"});
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Alarm Range Setting", TABSHEET_AlarmMode));
    row->addWidget(COMBOBOX_RangeOption, 1);
    auto* layout = new QVBoxLayout(TABSHEET_AlarmMode);
    layout->addLayout(row);
    layout->addStretch(1);
}

void TFORM_CMSSetup::BuildSms() {
    TABSHEET_SMSNotice = new QWidget;
    TABSHEET_SMSNotice->setObjectName("TABSHEET_SMSNotice");
    PAGECONTROL_Setup->addTab(TABSHEET_SMSNotice, "SMS Notice");
    QWidget* t = TABSHEET_SMSNotice;
    CHECKBOX_SmsEnable = Check(t, "CHECKBOX_SmsEnable", "Enable");
    QStringList ports;
    // Gives COM1 to COM8. The whole text is compared with COM_PORT on load and saved back into it.
    for (int i = 1; i <= 8; ++i) ports << QString("COM%1").arg(i);
    COMBOBOX_ComPort = Choice(t, "COMBOBOX_ComPort", ports);
    COMBOBOX_Baudrate = Choice(t, "COMBOBOX_Baudrate", kBaudrates);
    CHECKBOX_SmsMotion = Check(t, "CHECKBOX_SmsMotion", "Motion");
    CHECKBOX_SmsNoSignal = Check(t, "CHECKBOX_SmsNoSignal", "No Signal");
    CHECKBOX_SmsWarn = Check(t, "CHECKBOX_SmsWarn", "Warn");
    CHECKBOX_SmsError = Check(t, "CHECKBOX_SmsError", "Error");
    CHECKBOX_SmsDI = Check(t, "CHECKBOX_SmsDI", "Enable");
    COMBOBOX_SmsDuration = Choice(t, "COMBOBOX_SmsDuration", kSmsDurations);
    auto phone = [&](const char* name) {
        auto* e = new QLineEdit(t);
        e->setObjectName(name);
        return e;
    };
    EDIT_AlarmPhone1 = phone("EDIT_AlarmPhone1");
    EDIT_AlarmPhone2 = phone("EDIT_AlarmPhone2");
    EDIT_AlarmPhone3 = phone("EDIT_AlarmPhone3");

    auto* camera = new QGroupBox("Camera", t);
    auto* cameraRow = new QHBoxLayout(camera);
    cameraRow->addWidget(CHECKBOX_SmsMotion);
    cameraRow->addWidget(CHECKBOX_SmsNoSignal);
    auto* system = new QGroupBox("System Event", t);
    auto* systemRow = new QHBoxLayout(system);
    systemRow->addWidget(CHECKBOX_SmsWarn);
    systemRow->addWidget(CHECKBOX_SmsError);
    auto* di = new QGroupBox("DI", t);
    (new QHBoxLayout(di))->addWidget(CHECKBOX_SmsDI);
    auto* grid = new QGridLayout(t);
    grid->addWidget(CHECKBOX_SmsEnable, 0, 0, 1, 2);
    grid->addWidget(new QLabel("COM Port", t), 1, 0);
    grid->addWidget(COMBOBOX_ComPort, 1, 1);
    grid->addWidget(new QLabel("Baudrate", t), 2, 0);
    grid->addWidget(COMBOBOX_Baudrate, 2, 1);
    grid->addWidget(camera, 3, 0, 1, 2);
    grid->addWidget(system, 4, 0, 1, 2);
    grid->addWidget(di, 5, 0, 1, 2);
    grid->addWidget(new QLabel("Duration(sec)", t), 6, 0);
    grid->addWidget(COMBOBOX_SmsDuration, 6, 1);
    grid->addWidget(new QLabel("Cell Phone 1", t), 7, 0);
    grid->addWidget(EDIT_AlarmPhone1, 7, 1);
    grid->addWidget(new QLabel("Cell Phone 2", t), 8, 0);
    grid->addWidget(EDIT_AlarmPhone2, 8, 1);
    grid->addWidget(new QLabel("Cell Phone 3", t), 9, 0);
    grid->addWidget(EDIT_AlarmPhone3, 9, 1);
}

void TFORM_CMSSetup::BuildRules() {
    TABSHEET_AlarmNotice = new QWidget;
    TABSHEET_AlarmNotice->setObjectName("TABSHEET_AlarmNotice");
    PAGECONTROL_Setup->addTab(TABSHEET_AlarmNotice, "Alarm Notice");
    QWidget* t = TABSHEET_AlarmNotice;
    LISTVIEW_AlarmRuleList = new QTreeWidget(t);
    LISTVIEW_AlarmRuleList->setObjectName("LISTVIEW_AlarmRuleList");
    LISTVIEW_AlarmRuleList->setRootIsDecorated(false);
    LISTVIEW_AlarmRuleList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // SelectedRule takes the first selected item as the rule to act on, which relies on there
    // being at most one.
    LISTVIEW_AlarmRuleList->setSelectionMode(QAbstractItemView::SingleSelection);
    LISTVIEW_AlarmRuleList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The column order must match the column numbers that TABSHEET_AlarmNoticeShow uses when it
    // fills a row.
    LISTVIEW_AlarmRuleList->setHeaderLabels({"No.", "Description", "Status", "Type", "Interval", "Monitor"});
    // Every column as wide as its texts; the description, the operator's
    // own text, takes what is left.
    QHeaderView* ruleColumns = LISTVIEW_AlarmRuleList->header();
    // A tree's header stretches its last column by default, which would override the
    // fit-to-contents mode for Monitor.
    ruleColumns->setStretchLastSection(false);
    ruleColumns->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Has to follow the call without a column number, since that one sets the mode of all columns
    // and would undo this exception.
    ruleColumns->setSectionResizeMode(1, QHeaderView::Stretch);
    TREEVIEW_AlarmDetailTree = new QTreeWidget(t);
    TREEVIEW_AlarmDetailTree->setObjectName("TREEVIEW_AlarmDetailTree");
    TREEVIEW_AlarmDetailTree->setHeaderHidden(true);
    TREEVIEW_AlarmDetailTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    BITBTN_AlarmAdd = Button(t, "BITBTN_AlarmAdd", "Add");
    BITBTN_AlarmModify = Button(t, "BITBTN_AlarmModify", "Modify");
    BITBTN_AlarmDel = Button(t, "BITBTN_AlarmDel", "Delete");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BITBTN_AlarmAdd);
    buttons->addWidget(BITBTN_AlarmModify);
    buttons->addWidget(BITBTN_AlarmDel);
    auto* layout = new QVBoxLayout(t);
    layout->addWidget(LISTVIEW_AlarmRuleList, 1);
    layout->addWidget(new QLabel("Detail", t));
    layout->addWidget(TREEVIEW_AlarmDetailTree, 1);
    layout->addLayout(buttons);
}

// The language must be set before the retry list is rebuilt, because the list takes its last entry
// from siLang1. Rule rows already on screen keep their old texts until TABSHEET_AlarmNoticeShow
// fills them again.
void TFORM_CMSSetup::SetLanguage(int language) {
    siLang1.SetLanguage(language);
    FillRetryTimes();
}

// A show event can come more than once, for example after the dialog was hidden. The flag limits
// loading to the first one, so a later show does not overwrite edits that are not saved yet.
void TFORM_CMSSetup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

// Turns the release of a mouse button over a colour panel into a click, whichever button it was.
// Returning true ends the handling of that event; everything else goes on to QDialog.
bool TFORM_CMSSetup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == PANEL_MotionColor) {
            PANEL_MotionColorClick();
            return true;
        }
        if (watched == PANEL_SequencerColor) {
            PANEL_SequencerColorClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFORM_CMSSetup::FormShow() {
    BUTTON_LoadClick();
    // currentChanged fires only on a switch, so a rule page that is already in front when the form
    // opens has to be filled here.
    if (PAGECONTROL_Setup->currentWidget() == TABSHEET_AlarmNotice) TABSHEET_AlarmNoticeShow();
}

// The palette is the only place where the form keeps a panel's colour. Saving and the colour
// dialog both read it back from here, so colours must be set through SetPanelColour.
uint32_t TFORM_CMSSetup::PanelColour(const QFrame* panel) {
    return cmsmain::ColourValue(panel->palette().color(QPalette::Window));
}

void TFORM_CMSSetup::SetPanelColour(QFrame* panel, uint32_t colour) {
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, cmsmain::ColourOfValue(colour));
    panel->setPalette(p);
}

// Fills the controls from the settings store, then from GSM_DATA in the record. It can run again
// and drops what was typed in the controls it fills.
void TFORM_CMSSetup::BUTTON_LoadClick() {
    cmsmain::EnvironmentEntries e;
    // Each list starts without a choice: a value the key lacks shows none.
    e.retryTimes = e.pollingDuration = e.rangeOption = INT32_MIN;
    // When the read reports failure, the environment controls and the remembered values stay as
    // they are, while the SMS controls below are still filled.
    if (cmsmain::ReadEnvironment(store_, e)) {
        CHECKBOX_AlarmMotion->setChecked(e.motion);
        EDIT_AlarmMotion->setText(QString::fromStdString(e.motionPath));
        CHECKBOX_AlarmNosignal->setChecked(e.noSignal);
        EDIT_AlarmNosignal->setText(QString::fromStdString(e.noSignalPath));
        CHECKBOX_AlarmSignalfail->setChecked(e.captureFail);
        EDIT_AlarmSignalfail->setText(QString::fromStdString(e.captureFailPath));
        CHECKBOX_AlarmDisconnect->setChecked(e.disconnect);
        CHECKBOX_AlarmPopup->setChecked(e.popup);
        EDIT_AlarmDisconnect->setText(QString::fromStdString(e.disconnectPath));
        SetPanelColour(PANEL_MotionColor, e.colourMotion);
        SetPanelColour(PANEL_SequencerColor, e.colourSequencer);

        // Forgets the value of an earlier load first. INT32_MIN still being there after the read
        // means the key had no such value, and the optional then stays empty.
        storedRetry_.reset();
        if (e.retryTimes != INT32_MIN) storedRetry_ = e.retryTimes;
        COMBOBOX_RetryTimes->setCurrentIndex(-1);
        if (storedRetry_) {
            const QString text = *storedRetry_ == cmsmain::kRetryUnlimited ? siLang1.q("IDS_19")
                                                                             : QString::number(*storedRetry_);
            // A stored 35 has no entry, so the list shows no choice while storedRetry_ keeps 35.
            // OK then writes 35 back unless the user picks an entry.
            SelectText(COMBOBOX_RetryTimes, text, -1);
        }
        storedPolling_.reset();
        if (e.pollingDuration != INT32_MIN) storedPolling_ = e.pollingDuration;
        SelectText(COMBOBOX_PollingDuration, storedPolling_ ? QString::number(*storedPolling_) : QString(), -1);
        // Only 0 and 1 have an entry. Anything else, including the INT32_MIN marker of a missing
        // value, leaves the list without a choice.
        COMBOBOX_RangeOption->setCurrentIndex(e.rangeOption == 0 || e.rangeOption == 1 ? e.rangeOption : -1);
        COMBOBOX_HealthCheck->setCurrentIndex(cmsmain::HealthCheckIndex(e.healthCheck));
    }

    const CMS_GSM_DATA& g = configSet_->GSM_DATA;
    CHECKBOX_SmsEnable->setChecked(g.ENABLE);
    CHECKBOX_SmsMotion->setChecked(g.MOTION);
    CHECKBOX_SmsNoSignal->setChecked(g.NO_SIGNAL);
    CHECKBOX_SmsWarn->setChecked(g.SYS_WARN);
    CHECKBOX_SmsError->setChecked(g.SYS_ERROR);
    CHECKBOX_SmsDI->setChecked(g.DI);
    // These three lists fall back to their first entry, so they have a choice after loading and
    // saving can take their current text as it is.
    SelectText(COMBOBOX_SmsDuration, QString::number(g.DURATION), 0);
    SelectText(COMBOBOX_Baudrate, QString::fromStdString(g.BAUDRATE), 0);
    SelectText(COMBOBOX_ComPort, QString::fromStdString(g.COM_PORT), 0);
    // Setting the text fires textChanged when the text differs, so a stored number goes through
    // the same filter as a typed one.
    EDIT_AlarmPhone1->setText(QString::fromStdString(g.PHONE1));
    EDIT_AlarmPhone2->setText(QString::fromStdString(g.PHONE2));
    EDIT_AlarmPhone3->setText(QString::fromStdString(g.PHONE3));
}

// Collects the controls into a fresh entries object, writes that to the store, then updates
// GSM_DATA in the record. The record is changed in memory only; whoever owns it has to save it.
void TFORM_CMSSetup::BUTTON_SaveiniClick() {
    cmsmain::EnvironmentEntries e;
    e.motion = CHECKBOX_AlarmMotion->isChecked();
    e.motionPath = EDIT_AlarmMotion->text().toStdString();
    e.noSignal = CHECKBOX_AlarmNosignal->isChecked();
    e.noSignalPath = EDIT_AlarmNosignal->text().toStdString();
    e.captureFail = CHECKBOX_AlarmSignalfail->isChecked();
    e.captureFailPath = EDIT_AlarmSignalfail->text().toStdString();
    e.disconnect = CHECKBOX_AlarmDisconnect->isChecked();
    e.popup = CHECKBOX_AlarmPopup->isChecked();
    e.disconnectPath = EDIT_AlarmDisconnect->text().toStdString();
    e.colourMotion = PanelColour(PANEL_MotionColor);
    e.colourSequencer = PanelColour(PANEL_SequencerColor);
    // A list without a choice writes back what it was shown with, or the
    // default when the key had nothing.
    if (COMBOBOX_RetryTimes->currentIndex() >= 0) {
        // The comparison works because SetLanguage rebuilds the list together with siLang1. If
        // only the language changed, the old word for unlimited would no longer match and toInt
        // would turn it into 0. A normal entry such as "7" becomes 7.
        e.retryTimes = COMBOBOX_RetryTimes->currentText() == siLang1.q("IDS_19")
                           ? cmsmain::kRetryUnlimited
                           : COMBOBOX_RetryTimes->currentText().toInt();
    } else {
        e.retryTimes = storedRetry_.value_or(cmsmain::kDefaultRetryTimes);
    }
    e.pollingDuration = COMBOBOX_PollingDuration->currentIndex() >= 0
                            ? COMBOBOX_PollingDuration->currentText().toInt()
                            : storedPolling_.value_or(cmsmain::kDefaultPollingDuration);
    e.rangeOption = COMBOBOX_RangeOption->currentIndex();
    // Moves a list without a choice to its first entry, "Disabled", so that the conversion to
    // minutes does not get -1.
    if (COMBOBOX_HealthCheck->currentIndex() < 0) COMBOBOX_HealthCheck->setCurrentIndex(0);
    e.healthCheck = cmsmain::HealthCheckMinutesAt(COMBOBOX_HealthCheck->currentIndex());
    cmsmain::WriteEnvironment(store_, e);

    CMS_GSM_DATA& g = configSet_->GSM_DATA;
    g.ENABLE = CHECKBOX_SmsEnable->isChecked();
    g.MOTION = CHECKBOX_SmsMotion->isChecked();
    g.NO_SIGNAL = CHECKBOX_SmsNoSignal->isChecked();
    g.SYS_WARN = CHECKBOX_SmsWarn->isChecked();
    g.SYS_ERROR = CHECKBOX_SmsError->isChecked();
    g.DI = CHECKBOX_SmsDI->isChecked();
    g.DURATION = COMBOBOX_SmsDuration->currentText().toInt();
    g.BAUDRATE = COMBOBOX_Baudrate->currentText().toStdString();
    g.COM_PORT = COMBOBOX_ComPort->currentText().toStdString();
    g.PHONE1 = EDIT_AlarmPhone1->text().toStdString();
    g.PHONE2 = EDIT_AlarmPhone2->text().toStdString();
    g.PHONE3 = EDIT_AlarmPhone3->text().toStdString();
    // Comes last because it ends the dialog: by the time the caller sees the accepted result, the
    // store and the record have been updated.
    accept();
}

// Answering no keeps the form open with its edits. The question belongs to this button; Escape
// goes to QDialog's own reject without it.
void TFORM_CMSSetup::Button1Click() {
    if (cmsmain::AskYesNo(this, siLang1("IDS_0"), siLang1("IDS_1"))) reject();
}

void TFORM_CMSSetup::BrowseSound(QLineEdit* path) {
    // The field is held across the file dialog, which may outlive the form.
    const QPointer<QLineEdit> field(path);
    const std::optional<std::string> chosen = cmsmain::ChooseOpenFile(this, "Open", "WAV (*.wav)", "wav");
    // An empty result means no file was chosen. The field is a child of this form, so if it is
    // gone the form is gone too, and neither siLang1 nor any other member may be touched after
    // that point.
    if (!chosen || !field) return;
    field->setText(QString::fromStdString(*chosen));
    // Plays the new sound at once as a preview. It uses the chosen path itself, since the field
    // may hold a version cut to its maximum length.
    if (platform::sound::CurrentBackend().HasOutputDevice()) {
        platform::sound::PlaySoundFile(*chosen);
    } else {
        cmsmain::ShowMessage(this, siLang1("IDS_2"), siLang1("IDS_41"));
    }
}

// Plays what the field holds now, saved or not. The device is checked first so that a missing
// output and a file that will not play give different messages.
void TFORM_CMSSetup::PlaySoundFile(QLineEdit* path) {
    if (!platform::sound::CurrentBackend().HasOutputDevice()) {
        cmsmain::ShowMessage(this, siLang1("IDS_2"), siLang1("IDS_41"));
        return;
    }
    // The namespace is required: inside the class the plain name means this method, which takes a
    // line edit.
    if (!platform::sound::PlaySoundFile(path->text().toStdString())) {
        cmsmain::ShowMessage(this, siLang1("IDS_3"), siLang1("IDS_41"));
    }
}

void TFORM_CMSSetup::Button3Click() { BrowseSound(EDIT_AlarmMotion); }
void TFORM_CMSSetup::Button2Click() { BrowseSound(EDIT_AlarmNosignal); }
void TFORM_CMSSetup::Button8Click() { BrowseSound(EDIT_AlarmSignalfail); }
void TFORM_CMSSetup::Button5Click() { BrowseSound(EDIT_AlarmDisconnect); }
void TFORM_CMSSetup::Button4Click() { PlaySoundFile(EDIT_AlarmMotion); }
void TFORM_CMSSetup::Button7Click() { PlaySoundFile(EDIT_AlarmNosignal); }
void TFORM_CMSSetup::Button9Click() { PlaySoundFile(EDIT_AlarmSignalfail); }
void TFORM_CMSSetup::Button6Click() { PlaySoundFile(EDIT_AlarmDisconnect); }

// The dialog starts from the colour shown now, and an empty result leaves the panel alone. The new
// colour reaches the store only through OK.
void TFORM_CMSSetup::PANEL_MotionColorClick() {
    if (auto c = cmsmain::ChooseColour(this, PanelColour(PANEL_MotionColor))) SetPanelColour(PANEL_MotionColor, *c);
}

void TFORM_CMSSetup::PANEL_SequencerColorClick() {
    if (auto c = cmsmain::ChooseColour(this, PanelColour(PANEL_SequencerColor))) {
        SetPanelColour(PANEL_SequencerColor, *c);
    }
}

// Runs on every text change of a phone field and replaces the text when the filter drops
// something. That setText fires textChanged again, and the flag makes the nested call return at
// once. If the filter changes nothing, the method leaves early, so the cursor stays put during
// normal typing.
void TFORM_CMSSetup::EDIT_AlarmPhone1Change(QLineEdit* field) {
    if (phoneFiltering_) return;
    const std::string typed = field->text().toStdString();
    const std::string kept = cmsmain::FilterPhoneNumber(typed);
    if (kept == typed) return;
    phoneFiltering_ = true;
    field->setText(QString::fromStdString(kept));
    field->setCursorPosition(int(field->text().size()));
    phoneFiltering_ = false;
}

// Only types 0 and 1 have a text. Another value is shown as its number, so a rule with type 7
// still gets a readable row.
QString TFORM_CMSSetup::TypeText(int32_t type) const {
    if (type == 0) return siLang1.q("IDS_11");
    if (type == 1) return siLang1.q("IDS_12");
    return QString::number(type);
}

QString TFORM_CMSSetup::SourceText(int32_t sourceType) const {
    if (sourceType == 0) return siLang1.q("IDS_4");
    if (sourceType == 1) return siLang1.q("IDS_5");
    return QString::number(sourceType);
}

// Rebuilds the list from RULE_LIST, one row per rule in the same order, which is what lets
// SelectedRule use a row as an index. It must run after a change to the rules. The selection goes
// back to the first rule, whichever one was selected before.
void TFORM_CMSSetup::TABSHEET_AlarmNoticeShow() {
    const std::vector<CMS_ALARM_RULE>& rules = configSet_->ALARM.RULE_LIST;
    {
        // Keeps clearing and refilling from calling the selection handler while the rows do not
        // yet match the rules. The block ends before the first row is selected below.
        QSignalBlocker quiet(LISTVIEW_AlarmRuleList);
        LISTVIEW_AlarmRuleList->clear();
        int position = 1;
        for (const CMS_ALARM_RULE& rule : rules) {
            auto* row = new QTreeWidgetItem(LISTVIEW_AlarmRuleList);
            row->setText(0, QString::number(position++));
            row->setText(1, QString::fromStdString(rule.RULE_INFO.NAME));
            // Any value other than 0 counts as enabled.
            row->setText(2, siLang1.q(rule.RULE_INFO.STAT != 0 ? "IDS_9" : "IDS_10"));
            row->setText(3, TypeText(rule.RULE_INFO.TYPE));
            row->setText(4, QString::number(rule.INTERVAL));
            row->setText(5, QString::fromStdString(rule.RULE_INFO.MONITOR));
        }
    }
    if (!rules.empty()) {
        LISTVIEW_AlarmRuleList->setCurrentItem(LISTVIEW_AlarmRuleList->topLevelItem(0));
        // Called directly so that the detail tree is filled without depending on the selection
        // signal.
        LISTVIEW_AlarmRuleListChange();
    } else {
        // The selection handler returns early without a selected rule and leaves the tree alone,
        // so the details of the last deleted rule have to be removed here.
        TREEVIEW_AlarmDetailTree->clear();
    }
}

// Returns the index of the selected rule in RULE_LIST, or -1 if there is none. The range check
// covers rows that no longer match the list, so callers may index with any result that is not
// negative.
int TFORM_CMSSetup::SelectedRule() const {
    const QList<QTreeWidgetItem*> chosen = LISTVIEW_AlarmRuleList->selectedItems();
    if (chosen.isEmpty()) return -1;
    const int row = LISTVIEW_AlarmRuleList->indexOfTopLevelItem(chosen.first());
    return row >= 0 && row < int(configSet_->ALARM.RULE_LIST.size()) ? row : -1;
}

void TFORM_CMSSetup::LISTVIEW_AlarmRuleListChange() {
    const int row = SelectedRule();
    if (row < 0) return;
    TREEVIEW_AlarmDetailTree->clear();
    const CMS_ALARM_RULE& rule = configSet_->ALARM.RULE_LIST[std::size_t(row)];
    for (const cmsmain::RuleTreeSource& source : cmsmain::RuleEventTree(rule)) {
        auto* top = new QTreeWidgetItem(TREEVIEW_AlarmDetailTree);
        // Arguments are stored from 0 and shown from 1. Source type 0 with argument 2 gives
        // "Event:Camera Motion: 3" with the texts above.
        top->setText(0, siLang1.q("IDS_6") + SourceText(source.sourceType) + ": " +
                            QString::number(qint64(source.sourceArg) + 1));
        for (const cmsmain::RuleTreeAction& action : source.actions) {
            QStringList cameras;
            // Widened to 64 bits before adding, because 2147483647 + 1 would overflow an int32_t.
            // Arguments 0 and 3 end up as "1,4".
            for (int32_t arg : action.actionArgs) cameras << QString::number(qint64(arg) + 1);
            auto* child = new QTreeWidgetItem(top);
            child->setText(0, siLang1.q("IDS_8") + siLang1.q("IDS_7") + ": " + cameras.join(","));
        }
    }
    // Has to follow the loop, since it expands only the items that exist at that moment.
    TREEVIEW_AlarmDetailTree->expandAll();
    if (TREEVIEW_AlarmDetailTree->topLevelItemCount() > 0) {
        TREEVIEW_AlarmDetailTree->setCurrentItem(TREEVIEW_AlarmDetailTree->topLevelItem(0));
    }
}

void TFORM_CMSSetup::BITBTN_AlarmAddClick() {
    const std::size_t count = configSet_->ALARM.RULE_LIST.size();
    // The index equals the number of rules, one past the last, so the wizard appends. If it is
    // cancelled, the list keeps its size.
    RunRuleWizard(cmsmain::NewAlarmRule(count), count);
    TABSHEET_AlarmNoticeShow();
}

void TFORM_CMSSetup::BITBTN_AlarmModifyClick() {
    const int row = SelectedRule();
    if (row < 0) return;
    // A copy, so the wizard is not handed a reference into the very list it writes to when it
    // stores.
    const CMS_ALARM_RULE copy = configSet_->ALARM.RULE_LIST[std::size_t(row)];
    RunRuleWizard(copy, std::size_t(row));
    TABSHEET_AlarmNoticeShow();
}

void TFORM_CMSSetup::BITBTN_AlarmDelClick() {
    const int row = SelectedRule();
    if (row < 0) return;
    std::vector<CMS_ALARM_RULE>& rules = configSet_->ALARM.RULE_LIST;
    // The row is the index, so the two must still match here. Later rules move up: after deleting
    // No. 2 of three, the former No. 3 is listed as No. 2. The change is made at once, without
    // waiting for OK.
    rules.erase(rules.begin() + row);
    TABSHEET_AlarmNoticeShow();
}

// Runs the pages as a small state machine. A page is built anew for each visit and edits the
// shared working copy, so going back shows what was entered before. NextWizardMove decides from
// the page, its result and the rule type what to restore, whether to store and which page follows;
// page 0 ends the loop.
void TFORM_CMSSetup::RunRuleWizard(const CMS_ALARM_RULE& rule, std::size_t index) {
    CMS_ALARM_RULE working = rule;
    // The rule as it was at the start, which the restore steps below go back to.
    const CMS_ALARM_RULE kept = rule;
    int page = 1;
    while (page != 0) {
        int result = 0;
        if (page == 1) {
            TFORM_AlarmRule form(this, &working);
            form.SetLanguage(siLang1.language());
            result = cmsmain::CurrentDialogs().Exec(form);
        } else if (page == 2) {
            TFORM_AlarmEventMotionToZoom form(this, int(index), dvrs_, &working);
            form.SetLanguage(siLang1.language());
            result = cmsmain::CurrentDialogs().Exec(form);
        } else {
            TFORM_AlarmEventMotionMonitor form(this, &configSet_->CONFIG_DATA.MONITOR_LIST, &working);
            form.SetLanguage(siLang1.language());
            result = cmsmain::CurrentDialogs().Exec(form);
        }
        // The type is read after the page has closed, so a type just changed on page 1 already
        // decides the next page.
        const cmsmain::WizardMove move = cmsmain::NextWizardMove(page, result, working.RULE_INFO.TYPE);
        assert(!move.bad && "a rule page ended with a result of no page");
        // Both restores come before the store step, so a move that asks for a restore and a store
        // would put the restored rule into the list.
        if (move.restoreHead) cmsmain::RestoreRuleHead(working, kept);
        if (move.restoreWhole) working = kept;
        if (move.store) {
            std::vector<CMS_ALARM_RULE>& rules = configSet_->ALARM.RULE_LIST;
            // With three rules, index 1 replaces the second and index 3 appends a fourth. The size
            // is checked at each store, so a second store in the same run would replace the
            // appended rule instead of adding it twice.
            if (index < rules.size()) {
                rules[index] = working;
            } else {
                rules.push_back(working);
            }
        }
        page = move.page;
    }
}
