/*
 * Edits the caller's DVR list in place. Selecting a tree node loads its slot into the fields;
 * moving to another node, changing the page, Apply and the remote setup write the fields back.
 * Each slot has a Position holding the outcome of its last check, which decides the status text,
 * the Setup button and whether the health page is filled or covered. A close can be asked while a
 * handler waits on a DVR, so closeEvent only records it, and the Operation guards end the window
 * after the last handler returns.
 */
#include "cmsmain/TFORM_Setup.h"

#include <algorithm>
#include <chrono>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QUuid>
#include <QVBoxLayout>

#include "cmsmain/Dialogs.h"
#include "cmsmain/SetupGrid.h"
#include "cmsmain/TFORM_AddServer.h"
#include "cmsmain/TFORM_Wait.h"
#include "controls/Skin.h"

Q_LOGGING_CATEGORY(lcSetup, "velmora.cmsmain.setup")

namespace logic = cmsmain::dvrsetup;

namespace {

// Texts with placeholders go through siLang1.Format, whose arguments must match them in order and
// type. IDS_11 takes the slot number counted from 1 and then the name: slot 2 called Gate gives
// "DVR [3] Gate" and the rest of the text.
const platform::TextTableRegistration kSetupTexts("TFORM_Setup", {
    {"IDS_0", "DVR(s) reach limited"},
    {"IDS_2", "Name"},
    {"IDS_3", "DO NOT LEAVE ANY ITEMS BLANK"},
    {"IDS_4", "DVR Name Repeat"},
    {"IDS_5", "IP and Port Repeat"},
    {"IDS_6", "Alias Name"},
    {"IDS_7", "Connect Timeout!"},
    {"IDS_8", "DVR not available!"},
    {"IDS_9", "Invalid login name or password"},
    {"IDS_10", "DVR Version mismatch!"},
    {"IDS_11", "DVR [%d] %s   Camera Data Changed"},
    {"IDS_12", "Need Debug"},
    {"IDS_15", "System Setup"},
    {"IDS_16", "Don't use characters: \\\\ / : * ? \" < > |"},
    {"IDS_18", "DVR Remote Setup Disable"},
    {"IDS_19", "warning"},
    {"IDS_20", "DVR Connect error"},
    {"IDS_21", "DVR Remote Setup ==> DVR Name:%s  IP:%s"},
    {"IDS_22", "Do you want to quit ?"},
    {"IDS_23", "Message"},
    {"IDS_24", "DVR Health Check Error!"},
    {"IDS_25", "Invalid login name or password!"},
    {"IDS_26", "DVR Not support!"},
    {"IDS_29", "Velmora"},
    {"IDS_30", "Password out of expired time!"},
    {"IDS_95", "ERROR"},
    {"IDS_97", "START"},
    {"IDS_98", "STOP"},
    {"IDS_99", "Invalid Alias Name"},
    {"IDS_121", "CAM NO."},
    {"IDS_122", "DI NO."},
    {"IDS_123", "DO NO."},
    {"IDS_124", "HD"},
    {"IDS_125", "SIZE"},
    {"IDS_126", "USED"},
    {"IDS_127", "FREE"},
    {"IDS_128", "FREE %"},
    {"IDS_129", "GC"},
    {"IDS_130", "STATUS"},
    {"IDS_132", "NO"},
    {"IDS_133", "DATE TIME"},
    {"IDS_134", "The setting of Alarm rules may be changed after DVR removed."},
    {"IDS_135", "DI%d"},
    {"IDS_136", "DO%d"},
    {"IDS_138", "DI_%d"},
    {"IDS_139", "DO_%d"},
    {"Waiting", "Waiting ...."},
    {"PleaseAdd", "Please Add DVR"},
    {"PleaseWait", "Please Wait..."},
});

const QStringList kSavingModes{"Disable", "Enable"};

// A node carries its slot number here. Code finds nodes by this number and not by their row,
// because the two differ when the list has a gap.
constexpr int kSlotRole = Qt::UserRole + 1;
constexpr int kIconRole = Qt::UserRole + 2;
// Callers compare a check's result with 0 and not by its sign, so the test holds whatever the
// width of long.
constexpr long kFail = static_cast<long>(0x80004005u);
// The dialog's result when it ends through closeEvent; it differs from both QDialog::Accepted and
// QDialog::Rejected.
constexpr int kResultNo = 7;

QLineEdit* SetupEdit(QWidget* parent, const char* name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(maxLength);
    return e;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

std::string EditText(const QLineEdit* e) { return e->text().toStdString(); }

// Marks a handler that may wait on a DVR; a close asked meanwhile is carried
// out when the outermost one ends.
class Operation {
public:
    // The count is the form's own and is shared by nested handlers. OK calls Refresh, so it goes
    // 1, 2, 1, 0, and atEnd runs only at the last step.
    Operation(int& count, std::function<void()> atEnd) : count_(count), atEnd_(std::move(atEnd)) { ++count_; }
    ~Operation() {
        if (--count_ == 0) atEnd_();
    }
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

private:
    int& count_;
    std::function<void()> atEnd_;
};

}  // namespace

TFORM_Setup::TFORM_Setup(QWidget* owner, DVR_LIST* dvrs, int* dvrCount, Services services)
    : QDialog(owner), dvrs_(dvrs), dvrCount_(dvrCount), services_(std::move(services)),
      positions_(MAX_SERVERS) {
    setObjectName("FORM_Setup");
    setWindowTitle(siLang1.q("IDS_15"));
    // A caller that supplies no factory gets the program's own remote setup forms.
    if (!services_.remoteSetup) services_.remoteSetup = cmsmain::ProgramRemoteSetupForms();
    // LoadDvr takes a non-empty status as "no good check yet", so until a slot is checked this
    // text is shown and its health page stays covered.
    for (Position& p : positions_) p.status = Text("Waiting");

    // The DVR list on the left, "Please Wait..." behind it while a remote
    // setup is open.
    auto* listArea = new QWidget(this);
    auto* listStack = new QGridLayout(listArea);
    listStack->setContentsMargins(0, 0, 0, 0);
    PANEL_PleaseWait = new QLabel(siLang1.q("PleaseWait"), listArea);
    PANEL_PleaseWait->setObjectName("PANEL_PleaseWait");
    PANEL_PleaseWait->setAlignment(Qt::AlignCenter);
    // Both widgets share one grid cell. The panel is created later, so it lies on top, and its
    // filled background hides the text; hiding the panel is all it takes to show "Please Wait...".
    PANEL_ServerList = new QWidget(listArea);
    PANEL_ServerList->setObjectName("PANEL_ServerList");
    PANEL_ServerList->setAutoFillBackground(true);
    TREEVIEW_Server = new QTreeWidget(PANEL_ServerList);
    TREEVIEW_Server->setObjectName("TREEVIEW_Server");
    TREEVIEW_Server->setHeaderHidden(true);
    TREEVIEW_Server->setRootIsDecorated(false);
    TREEVIEW_Server->setIconSize(QSize(16, 16));
    BUTTON_Add = Button(PANEL_ServerList, "BUTTON_Add", "Add");
    BUTTON_Delete = Button(PANEL_ServerList, "BUTTON_Delete", "Delete");
    BUTTON_Refresh = Button(PANEL_ServerList, "BUTTON_Refresh", "Refresh");
    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(BUTTON_Add);
    listButtons->addWidget(BUTTON_Delete);
    listButtons->addWidget(BUTTON_Refresh);
    auto* listLayout = new QVBoxLayout(PANEL_ServerList);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(TREEVIEW_Server, 1);
    listLayout->addLayout(listButtons);
    listStack->addWidget(PANEL_PleaseWait, 0, 0);
    listStack->addWidget(PANEL_ServerList, 0, 0);
    listArea->setFixedWidth(230);

    // The pages, with "Please Add DVR" behind them.
    auto* pageArea = new QWidget(this);
    auto* pageStack = new QGridLayout(pageArea);
    pageStack->setContentsMargins(0, 0, 0, 0);
    LABEL_PleaseAdd = new QLabel(siLang1.q("PleaseAdd"), pageArea);
    LABEL_PleaseAdd->setObjectName("LABEL_PleaseAdd");
    LABEL_PleaseAdd->setAlignment(Qt::AlignCenter);
    PAGECONTROL_Setup = new QTabWidget(pageArea);
    PAGECONTROL_Setup->setObjectName("PAGECONTROL_Setup");
    // The filled background hides the "Please Add DVR" label in the same cell until the pages are
    // hidden.
    PAGECONTROL_Setup->setAutoFillBackground(true);
    pageStack->addWidget(LABEL_PleaseAdd, 0, 0);
    pageStack->addWidget(PAGECONTROL_Setup, 0, 0);
    BuildDvrPage();
    BuildAliasPage();
    BuildAlarmPage();
    BuildHealthPage();
    PAGECONTROL_Setup->setCurrentIndex(0);

    BUTTON_Apply = Button(this, "BUTTON_Apply", "Apply");
    BUTTON_Apply->setEnabled(false);
    BUTTON_OK = Button(this, "BUTTON_OK", "OK");
    BUTTON_Cancel = Button(this, "BUTTON_Cancel", "Cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BUTTON_Apply);
    buttons->addWidget(BUTTON_OK);
    buttons->addWidget(BUTTON_Cancel);

    auto* body = new QHBoxLayout;
    body->addWidget(listArea);
    body->addWidget(pageArea, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    resize(900, 560);

    connect(TREEVIEW_Server, &QTreeWidget::itemClicked, this, [this] { TREEVIEW_ServerClick(); });
    connect(TREEVIEW_Server, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* now, QTreeWidgetItem*) {
        // Keys move the selection as clicks do.
        if (now && now->data(0, kSlotRole).toInt() != current_) TREEVIEW_ServerClick();
    });
    connect(BUTTON_Add, &QPushButton::clicked, this, &TFORM_Setup::BUTTON_AddClick);
    connect(BUTTON_Delete, &QPushButton::clicked, this, &TFORM_Setup::BUTTON_DeleteClick);
    connect(BUTTON_Refresh, &QPushButton::clicked, this, &TFORM_Setup::BUTTON_RefreshClick);
    connect(BUTTON_Apply, &QPushButton::clicked, this, &TFORM_Setup::BUTTON_ApplyClick);
    connect(BUTTON_OK, &QPushButton::clicked, this, &TFORM_Setup::BUTTON_OKClick);
    connect(BUTTON_Cancel, &QPushButton::clicked, this, &TFORM_Setup::BUTTON_CancelClick);
    connect(BUTTON_RemoteSetup, &QPushButton::clicked, this, &TFORM_Setup::BUTTON_RemoteSetupClick);
    // Both stores write the fields to the current slot before the new page is used, so the alarm
    // page is filled from what was just typed. Until a DVR is loaded the fields belong to no slot,
    // and nothing is stored.
    connect(PAGECONTROL_Setup, &QTabWidget::currentChanged, this, [this](int page) {
        if (!loaded_) return;
        StoreAlarmSwitches();
        StoreDvrSettings();
        if (PAGECONTROL_Setup->widget(page) == TABSHEET_Alarm) FillAlarmPage();
    });
    ConnectEdits();
    SetLanguage(siLang1.language());
}

TFORM_Setup::~TFORM_Setup() {
    // Requests still under way are stopped before the members they use go away. healthAbort_ is
    // null while there is no health request to stop.
    info_.Abort();
    if (healthAbort_) healthAbort_->Abort();
    healthQueries_.Cancel();
}

void TFORM_Setup::BuildDvrPage() {
    TABSHEET_Dvr = new QWidget;
    TABSHEET_Dvr->setObjectName("TABSHEET_Dvr");
    PAGECONTROL_Setup->addTab(TABSHEET_Dvr, "&DVR Configuration");

    EDIT_Name = SetupEdit(TABSHEET_Dvr, "EDIT_Name", logic::kFieldMaxCharacters);
    EDIT_IP = SetupEdit(TABSHEET_Dvr, "EDIT_IP", logic::kFieldMaxCharacters);
    EDIT_Port = SetupEdit(TABSHEET_Dvr, "EDIT_Port", logic::kPortMaxDigits);
    EDIT_User = SetupEdit(TABSHEET_Dvr, "EDIT_User", logic::kFieldMaxCharacters);
    EDIT_Password = SetupEdit(TABSHEET_Dvr, "EDIT_Password", logic::kFieldMaxCharacters);
    EDIT_Password->setEchoMode(QLineEdit::Password);
    LABEL_Status = new QLabel(TABSHEET_Dvr);
    LABEL_Status->setObjectName("LABEL_Status");
    LABEL_Status->setStyleSheet("color: red;");
    BUTTON_RemoteSetup = Button(TABSHEET_Dvr, "BUTTON_RemoteSetup", "Setup");
    BUTTON_RemoteSetup->setEnabled(false);

    auto* fields = new QGridLayout;
    int row = 0;
    // Adds a label and its field on the next grid row; the status label then takes the row after
    // the last field.
    auto addRow = [&](const char* label, QWidget* field) {
        fields->addWidget(new QLabel(label, TABSHEET_Dvr), row, 0);
        fields->addWidget(field, row++, 1);
    };
    addRow("DVR Name", EDIT_Name);
    addRow("Address", EDIT_IP);
    addRow("Port", EDIT_Port);
    addRow("Username", EDIT_User);
    addRow("Password", EDIT_Password);
    fields->addWidget(LABEL_Status, row++, 1);

    auto* active = new QGroupBox("DVR Active", TABSHEET_Dvr);
    CHECKBOX_Enabled = new QCheckBox("Enabled", active);
    CHECKBOX_Enabled->setObjectName("CHECKBOX_Enabled");
    CHECKBOX_EnabledAlias = new QCheckBox("Enabled camera name alias", active);
    CHECKBOX_EnabledAlias->setObjectName("CHECKBOX_EnabledAlias");
    // Hidden, yet it still carries ENABLED_ALIAS: LoadDvr sets it and StoreDvrSettings reads it
    // back, so the stored value survives an edit of the other fields.
    CHECKBOX_EnabledAlias->hide();
    auto* activeLayout = new QVBoxLayout(active);
    activeLayout->addWidget(CHECKBOX_Enabled);
    activeLayout->addWidget(CHECKBOX_EnabledAlias);

    auto* stream = new QGroupBox("Stream", TABSHEET_Dvr);
    RADIOBUTTON_Standard = new QRadioButton("Standard Mode (Defined by network bandwidth's setting)", stream);
    RADIOBUTTON_Standard->setObjectName("RADIOBUTTON_Standard");
    RADIOBUTTON_Enhance = new QRadioButton("Enhance Mode (Defined by DVR's recording setting)", stream);
    RADIOBUTTON_Enhance->setObjectName("RADIOBUTTON_Enhance");
    // Not offered to the operator, but ShowStreamMode still checks it for a slot with STREAM_MODE
    // 1, and storing reads it back, so that mode is not lost.
    RADIOBUTTON_Enhance->hide();
    auto choice = [&](const char* name, const QStringList& items) {
        auto* box = new QComboBox(stream);
        box->setObjectName(name);
        box->addItems(items);
        return box;
    };
    COMBOBOX_Network = choice("COMBOBOX_Network", cmsmain::TextItems(logic::kNetworkNames));
    COMBOBOX_Quality = choice("COMBOBOX_Quality", cmsmain::TextItems(logic::kQualityNames));
    COMBOBOX_SavingMode = choice("COMBOBOX_SavingMode", kSavingModes);
    LABEL_Network = new QLabel("Network", stream);
    LABEL_Quality = new QLabel("Quality", stream);
    LABEL_SavingMode = new QLabel("Network Saving Mode", stream);
    auto* streamLayout = new QGridLayout(stream);
    streamLayout->addWidget(RADIOBUTTON_Standard, 0, 0, 1, 2);
    streamLayout->addWidget(RADIOBUTTON_Enhance, 1, 0, 1, 2);
    streamLayout->addWidget(LABEL_Network, 2, 0);
    streamLayout->addWidget(COMBOBOX_Network, 2, 1);
    streamLayout->addWidget(LABEL_Quality, 3, 0);
    streamLayout->addWidget(COMBOBOX_Quality, 3, 1);
    streamLayout->addWidget(LABEL_SavingMode, 4, 0);
    streamLayout->addWidget(COMBOBOX_SavingMode, 4, 1);

    auto* remote = new QHBoxLayout;
    remote->addStretch(1);
    remote->addWidget(BUTTON_RemoteSetup);
    auto* layout = new QVBoxLayout(TABSHEET_Dvr);
    layout->addLayout(fields);
    layout->addWidget(active);
    layout->addWidget(stream);
    layout->addStretch(1);
    layout->addLayout(remote);
}

// Uses textEdited, activated and clicked, which Qt raises for the operator's actions and not for
// setText, setCurrentIndex or setChecked. Loading a DVR into the fields therefore does not count
// as a change.
void TFORM_Setup::ConnectEdits() {
    connect(EDIT_Name, &QLineEdit::textEdited, this, &TFORM_Setup::EDIT_NameChange);
    connect(EDIT_Port, &QLineEdit::textEdited, this, &TFORM_Setup::EDIT_PortChange);
    for (QLineEdit* e : {EDIT_IP, EDIT_User}) {
        connect(e, &QLineEdit::textEdited, this, [this] { MarkChanged(Change::kConnection); });
    }
    connect(EDIT_Password, &QLineEdit::textEdited, this, [this] {
        // Tells StoreDvrSettings that the field holds a typed password; otherwise the stored one
        // is left as it is.
        passwordEdited_ = true;
        MarkChanged(Change::kConnection);
    });
    for (QComboBox* box : {COMBOBOX_Network, COMBOBOX_Quality, COMBOBOX_SavingMode}) {
        connect(box, qOverload<int>(&QComboBox::activated), this, [this] { MarkChanged(Change::kKeepsSetup); });
    }
    connect(CHECKBOX_Enabled, &QCheckBox::clicked, this, [this] { MarkChanged(Change::kKeepsSetup); });
    connect(RADIOBUTTON_Standard, &QRadioButton::clicked, this, [this] {
        // The combo boxes describe the standard mode, so they follow the radio buttons at once, as
        // ShowStreamMode does on loading.
        for (QComboBox* box : {COMBOBOX_Network, COMBOBOX_Quality, COMBOBOX_SavingMode}) box->setEnabled(true);
        MarkChanged(Change::kKeepsSetup);
    });
    connect(RADIOBUTTON_Enhance, &QRadioButton::clicked, this, [this] {
        for (QComboBox* box : {COMBOBOX_Network, COMBOBOX_Quality, COMBOBOX_SavingMode}) box->setEnabled(false);
        MarkChanged(Change::kKeepsSetup);
    });
}

void TFORM_Setup::SetLanguage(int language) {
    siLang1.SetLanguage(language);
    setWindowTitle(siLang1.q("IDS_15"));
    LABEL_PleaseAdd->setText(siLang1.q("PleaseAdd"));
    PANEL_PleaseWait->setText(siLang1.q("PleaseWait"));
}

DVR_CONFIG* TFORM_Setup::Slot(int index) const {
    // An index outside the list, such as the -1 of an empty selection, gives null.
    if (index < 0 || index >= MAX_SERVERS) return nullptr;
    return &(*dvrs_)[static_cast<std::size_t>(index)];
}

logic::NumberedNames TFORM_Setup::Numbered() const {
    // Builds default names from a number: 3 gives "Camera 3", "DI3" and "DO3". The last two follow
    // the form's language and capture this, so the result must not outlive the form.
    return {[](int n) { return "Camera " + std::to_string(n); },
            [this](int n) { return siLang1.Format("IDS_135", {n}); },
            [this](int n) { return siLang1.Format("IDS_136", {n}); }};
}

int32_t TFORM_Setup::Now() const {
    // A clock supplied by the caller takes the place of the system's; both count seconds.
    if (services_.now) return services_.now();
    return static_cast<int32_t>(QDateTime::currentSecsSinceEpoch());
}

// ---- opening ----

void TFORM_Setup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The first load waits on every DVR in turn. Posting it lets the window finish showing first,
    // and the flag keeps later showings from loading again.
    if (!firstLoadPosted_) {
        firstLoadPosted_ = true;
        QTimer::singleShot(0, this, [this] { FirstLoad(); });
    }
}

void TFORM_Setup::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Activating this window would put it over the wait window, so the latter is raised again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && FORM_Wait && FORM_Wait->isVisible()) {
        FORM_Wait->raise();
    }
}

void TFORM_Setup::FirstLoad() {
    if (loadedOnce_) return;
    loadedOnce_ = true;
    // Declared first and so destroyed last: a close asked during the checks is carried out only
    // after the rest of this function is done.
    const Operation op(operations_, [this] { FinishPendingClose(); });
    DisableButtons();
    ShowWait(true);
    RefreshServerList(RefreshMode::kAll);
    ShowWait(false);
    BUTTON_Apply->setEnabled(pending_);
    EnableButtons();
    // After a close has been asked, loading would only start a new health check.
    if (!closeAsked_) LoadDvr();
}

void TFORM_Setup::ShowWait(bool shown) {
    if (!FORM_Wait) return;
    if (shown) {
        FORM_Wait->show();
        FORM_Wait->raise();
    } else {
        FORM_Wait->hide();
    }
}

void TFORM_Setup::DisableButtons() {
    for (QWidget* w : std::initializer_list<QWidget*>{TREEVIEW_Server, BUTTON_Apply, BUTTON_Cancel, BUTTON_Add,
                                                      BUTTON_Delete, BUTTON_Refresh, BUTTON_OK, BUTTON_RemoteSetup}) {
        w->setEnabled(false);
    }
}

// The Setup button is left out on purpose: whether it may be used depends on the DVR's last check,
// and LoadDvr decides that. Apply follows pending_, which a check may have set meanwhile.
void TFORM_Setup::EnableButtons() {
    for (QWidget* w : std::initializer_list<QWidget*>{TREEVIEW_Server, BUTTON_Cancel, BUTTON_Add, BUTTON_Delete,
                                                      BUTTON_Refresh, BUTTON_OK}) {
        w->setEnabled(true);
    }
    BUTTON_Apply->setEnabled(pending_);
}

// ---- the list ----

QTreeWidgetItem* TFORM_Setup::Node(int index) const {
    for (int i = 0; i < TREEVIEW_Server->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = TREEVIEW_Server->topLevelItem(i);
        if (node->data(0, kSlotRole).toInt() == index) return node;
    }
    return nullptr;
}

QString TFORM_Setup::NodeLabel(int index, bool blank) const {
    // Slot 2 named Gate gives "[3] Gate" with the blank and "[3]Gate" without. The name is filled
    // in last, so a percent sign in it is not taken for a placeholder.
    return QString("[%1]%2%3").arg(index + 1).arg(blank ? " " : "").arg(QString::fromStdString(Slot(index)->NAME));
}

int TFORM_Setup::SelectedIndex() const {
    QTreeWidgetItem* node = TREEVIEW_Server->currentItem();
    return node ? node->data(0, kSlotRole).toInt() : -1;
}

void TFORM_Setup::SelectNode(int index) {
    QTreeWidgetItem* node = Node(index);
    if (!node) return;
    // With signals blocked the selection does not load the DVR; callers call LoadDvr themselves
    // once the list is in order.
    const QSignalBlocker quiet(TREEVIEW_Server);
    TREEVIEW_Server->setCurrentItem(node);
    node->setSelected(true);
    TREEVIEW_Server->setFocus();
}

void TFORM_Setup::SetNodeIcon(QTreeWidgetItem* node, int icon) {
    // The icon's number is kept beside the picture, because the number cannot be read back from a
    // QIcon.
    node->setData(0, kIconRole, icon);
    node->setIcon(0, QIcon(QPixmap::fromImage(controls::DvrTreeImage(icon))));
}

// Rebuilds and checks the whole list, appends and checks one added slot, or only rewrites the
// labels after a deletion or Apply. The index matters only for an added slot. Callers must test
// closeAsked_ afterwards, since a check may have been cut short.
void TFORM_Setup::RefreshServerList(RefreshMode mode, int index) {
    // Tree signals raised by the rebuild must not load a DVR. The old value is restored on
    // leaving, so a caller that had already set busy_, as Delete does, keeps it set.
    const QScopedValueRollback<bool> busy(busy_, true);
    const bool anyName =
        std::any_of(dvrs_->begin(), dvrs_->end(), [](const DVR_CONFIG& d) { return !d.NAME.empty(); });
    if ((*dvrs_)[0].NAME.empty()) PAGECONTROL_Setup->hide();
    if (!anyName) {
        PAGECONTROL_Setup->hide();
        // An empty list leads straight to the Add dialog, which appends its DVR through a nested
        // call of this function.
        BUTTON_AddClick();
        return;
    }

    if (mode == RefreshMode::kAll) {
        TREEVIEW_Server->clear();
        // Set by the first empty slot, so only a named slot after it counts as a hole: names in
        // slots 0 and 2 report one, names in 0 and 1 do not.
        bool gap = false;
        for (int slot = 0; slot < MAX_SERVERS; ++slot) {
            if (Slot(slot)->NAME.empty()) {
                gap = true;
                continue;
            }
            auto* node = new QTreeWidgetItem(TREEVIEW_Server, {NodeLabel(slot, true)});
            node->setData(0, kSlotRole, slot);
            SetNodeIcon(node, logic::kNodeUnchecked);
            // The list is kept packed; a hole means the file was edited by hand.
            if (gap) {
                const QPointer<TFORM_Setup> alive(this);
                cmsmain::ShowMessage(this, Text("IDS_12"), Text("IDS_29"));
                if (!alive) return;
            }
        }
        // Checked in a second pass, so that the operator sees the whole list while the DVRs are
        // asked one after another. A close ends the pass before the next DVR.
        for (int slot = 0; slot < MAX_SERVERS && !closeAsked_; ++slot) {
            if (!Slot(slot)->NAME.empty()) CheckDvr(slot);
        }
        if (closeAsked_) return;
        if (TREEVIEW_Server->topLevelItemCount() > 0) {
            // The first node's slot is read from the node, since slot 0 may be empty.
            SelectNode(TREEVIEW_Server->topLevelItem(0)->data(0, kSlotRole).toInt());
            PAGECONTROL_Setup->show();
            LoadDvr();
        }
    } else if (mode == RefreshMode::kAdded) {
        auto* node = new QTreeWidgetItem(TREEVIEW_Server, {NodeLabel(index, true)});
        node->setData(0, kSlotRole, index);
        // The node must exist before CheckDvr, which treats a named slot without one as an error.
        SetNodeIcon(node, logic::kNodeUnchecked);
        CheckDvr(index);
        if (closeAsked_) return;
        SelectNode(index);
        LoadDvr();
    } else {
        for (int i = 0; i < TREEVIEW_Server->topLevelItemCount(); ++i) {
            QTreeWidgetItem* node = TREEVIEW_Server->topLevelItem(i);
            // The slot numbers must already be corrected here, since both the number and the name
            // in the label come from them.
            node->setText(0, NodeLabel(node->data(0, kSlotRole).toInt(), true));
        }
        if (mode == RefreshMode::kDeleted) return;
    }
    if (TREEVIEW_Server->topLevelItemCount() == 0) PAGECONTROL_Setup->hide();
}

// Asks the DVR for its version, rights and cameras and records the outcome in its Position.
// Returns 0 for a good check and for an empty slot, otherwise kFail. An empty status afterwards
// means success; LoadDvr relies on that.
long TFORM_Setup::CheckDvr(int index) {
    if (index < 0 || index >= MAX_SERVERS) return kFail;
    Position& pos = positions_[static_cast<std::size_t>(index)];
    pos.status.clear();
    // Taken away before asking, so a check that fails leaves remote setup barred.
    pos.permitted = false;
    DVR_CONFIG* slot = Slot(index);
    if (slot->NAME.empty()) return 0;
    QTreeWidgetItem* node = Node(index);
    if (!node) {
        cmsmain::ShowMessage(this, "Error on CheckDvr AddCamName", Text("IDS_29"));
        return kFail;
    }
    SetNodeIcon(node, logic::kNodeUnchecked);
    TREEVIEW_Server->viewport()->update();

    const QPointer<TFORM_Setup> alive(this);
    const std::optional<cmsmain::DvrInfoReply> reply =
        info_.Ask(cmsmain::DvrInfoWorker::Question::kCheck, {slot->IP, slot->PORT, slot->USER_NAME, slot->USER_PASSWD});
    if (!alive || !reply) return kFail;  // the window is closing
    // Looked up again because the tree may have changed during the wait, which would leave the old
    // pointer dangling. Below, a missing node only means that no icon is set.
    node = Node(index);

    const bool answered = reply->status == RMINFO_UPDATE_OK || reply->status == RMINFO_UPDATE_PRODUCT_OK;
    if (answered) {
        // Kept even if the verdict goes against the DVR. Without an answer, the version and stream
        // choices of an earlier check stay.
        pos.version = reply->version;
        if (reply->streamModeKnown) {
            pos.streamMode = reply->streamMode;
            pos.showSavingMode = reply->showSavingMode;
        }
    }
    logic::CheckVerdict verdict = logic::JudgeCheck(reply->status, reply->version);
    if (verdict.good && reply->namesStatus != RMINFO_UPDATE_CAMNAME_OK) {
        // Without the names the DVR's camera count reads as 0, which would
        // drop every camera's settings: the check failed.
        verdict = logic::JudgeCheck(reply->namesStatus, reply->version);
        // The names did not arrive, so a verdict that still reads good is turned into "DVR not
        // available!" before the camera data can be touched.
        if (verdict.good) verdict = {false, logic::kNodeUnavailable, "IDS_8", true};
    }
    if (!verdict.good) {
        pos.status = Text(verdict.textId.c_str());
        pos.checked = false;
        if (node) SetNodeIcon(node, verdict.icon);
        if (verdict.inLabel) LABEL_Status->setText(QString::fromStdString(pos.status));
        return kFail;
    }

    // Remote setup needs both the DVR's option and the user's type; either one alone leaves the
    // button disabled.
    pos.permitted = reply->setupOption == 2 && reply->userType == 2;
    pos.checked = true;
    STRINGGRID_Camera->setEnabled(true);
    if (node) SetNodeIcon(node, logic::kNodeChecked);
    // Read before TakeCameraData is given the slot. A stored count of 0 means no cameras were
    // known, so taking them over for the first time shows no message.
    const int stored = slot->CAM_COUNT;
    if (logic::TakeCameraData(*slot, reply->cameras, Numbered())) {
        pending_ = true;
        // OK serves as the sign of whether the buttons are locked: during a locked operation Apply
        // stays disabled, and EnableButtons turns it on later from pending_.
        BUTTON_Apply->setEnabled(BUTTON_OK->isEnabled());
        if (stored != 0) {
            cmsmain::ShowMessage(this, siLang1.Format("IDS_11", {index + 1, slot->NAME}), Text("IDS_29"));
        }
    }
    return 0;
}

// ---- one DVR in the fields ----

void TFORM_Setup::TREEVIEW_ServerClick() {
    if (busy_) return;
    LoadDvr();
}

// Puts the fields into a neutral state, so that a slot value which LoadDvr skips as out of range
// shows a default and not the previous DVR's choice.
void TFORM_Setup::ClearFields() {
    for (QLineEdit* e : {EDIT_Name, EDIT_IP, EDIT_Port, EDIT_User, EDIT_Password}) e->clear();
    EDIT_Password->setPlaceholderText({});
    COMBOBOX_Network->setCurrentIndex(0);
    COMBOBOX_Quality->setCurrentIndex(0);
    COMBOBOX_SavingMode->setCurrentIndex(0);
    RADIOBUTTON_Standard->setChecked(true);
    CHECKBOX_Enabled->setChecked(false);
    CHECKBOX_EnabledAlias->setChecked(false);
    BUTTON_RemoteSetup->setEnabled(false);
    LABEL_Status->clear();
}

// Moves the fields to the selected slot. Loading the slot that is already current stores nothing
// first, so callers that want to keep typed text must call StoreDvrSettings beforehand.
void TFORM_Setup::LoadDvr() {
    const int index = SelectedIndex();
    if (index < 0 || !Slot(index) || Slot(index)->NAME.empty()) {
        tracking_ = true;
        return;
    }
    // The fields still belong to the previous DVR and the stores write to current_, so this must
    // come before current_ changes.
    if (loaded_ && current_ != index) {
        StoreAlarmSwitches();
        StoreDvrSettings();
    }
    // MarkChanged ignores calls until the fields are filled, so loading does not light up Apply.
    tracking_ = false;
    current_ = index;
    loaded_ = true;
    passwordEdited_ = false;
    const DVR_CONFIG& d = *Slot(index);
    const Position& pos = positions_[static_cast<std::size_t>(index)];

    ClearFields();
    EDIT_Name->setText(QString::fromStdString(d.NAME));
    EDIT_IP->setText(QString::fromStdString(d.IP));
    EDIT_User->setText(QString::fromStdString(d.USER_NAME));
    EDIT_Password->setText(QString::fromStdString(d.USER_PASSWD));
    // A password this user cannot read stays stored until one is typed.
    if (d.PasswordUnreadable()) EDIT_Password->setPlaceholderText("(stored password kept)");
    EDIT_Port->setText(QString::number(d.PORT));
    CHECKBOX_Enabled->setChecked(d.ENABLED != 0);
    // A stored number beyond the box's items is skipped, which leaves the first item that
    // ClearFields chose.
    if (d.NETWORK >= 0 && d.NETWORK < COMBOBOX_Network->count()) COMBOBOX_Network->setCurrentIndex(d.NETWORK);
    if (d.QUALITY >= 0 && d.QUALITY < COMBOBOX_Quality->count()) COMBOBOX_Quality->setCurrentIndex(d.QUALITY);

    // The stream-mode choices of this DVR's product and version; a DVR of
    // unknown version keeps the last ones, without the saving mode.
    long showSaving = 0;
    if (pos.version != 0 && pos.streamMode) {
        streamMode_ = *pos.streamMode;
        showSaving = pos.showSavingMode;
    }
    showSavingMode_ = showSaving;
    RADIOBUTTON_Enhance->hide();
    const bool standard = streamMode_.StandardVisible != 0;
    for (QWidget* w : std::initializer_list<QWidget*>{RADIOBUTTON_Standard, LABEL_Network, COMBOBOX_Network,
                                                      LABEL_Quality, COMBOBOX_Quality, LABEL_SavingMode,
                                                      COMBOBOX_SavingMode}) {
        w->setVisible(standard);
    }
    ShowStreamMode();

    CHECKBOX_EnabledAlias->setChecked(d.ENABLED_ALIAS != 0);
    PAGECONTROL_Setup->show();
    FillAliasGrids();
    // ClearFields disabled the button; only a DVR whose last check granted the right gets it back.
    BUTTON_RemoteSetup->setEnabled(pos.permitted);
    LABEL_Status->setText(QString::fromStdString(pos.status));
    FillAlarmPage();

    // Only a DVR without a status text is asked for its health; for the others the page is covered
    // with the reason.
    if (pos.status.empty()) {
        RunHealthCheck();
    } else {
        CoverHealthPage(pos.status, false);
    }
    tracking_ = true;
}

void TFORM_Setup::ShowStreamMode() {
    const DVR_CONFIG& d = *Slot(current_);
    // Any value other than 1 counts as the standard mode, and the combo boxes are usable only in
    // that mode.
    const bool enhance = d.STREAM_MODE == 1;
    (enhance ? RADIOBUTTON_Enhance : RADIOBUTTON_Standard)->setChecked(true);
    for (QComboBox* box : {COMBOBOX_Network, COMBOBOX_Quality, COMBOBOX_SavingMode}) box->setEnabled(!enhance);
    const bool saving = showSavingMode_ != 0;
    LABEL_SavingMode->setVisible(saving);
    COMBOBOX_SavingMode->setVisible(saving);
    if (saving && d.NETWORK_SAVING_MODE >= 0 && d.NETWORK_SAVING_MODE < COMBOBOX_SavingMode->count()) {
        COMBOBOX_SavingMode->setCurrentIndex(d.NETWORK_SAVING_MODE);
    }
}

// Checks the fields against the whole list and only then writes them, so a refused store leaves
// the slot as it was and returns false. It also returns false when no DVR is loaded.
bool TFORM_Setup::StoreDvrSettings() {
    if (!loaded_) return false;
    DVR_CONFIG* slot = Slot(current_);
    logic::DvrFields fields;
    fields.name = EditText(EDIT_Name);
    fields.address = EditText(EDIT_IP);
    fields.user = EditText(EDIT_User);
    fields.password = EditText(EDIT_Password);
    fields.port = EditText(EDIT_Port);
    // An untouched field for an unreadable password looks empty; this tells CheckStore that the
    // stored one stays.
    fields.passwordKept = !passwordEdited_ && slot->PasswordUnreadable();
    // Cameras count from 1 and the count is held within the channel limit: 4 cameras give rows 1
    // to 4, and a count of 0 gives no aliases.
    for (int r = 1; r <= std::clamp(slot->CAM_COUNT, 0, cms::kMaxChannels); ++r) {
        fields.cameraAliases.push_back(AliasAt(STRINGGRID_Camera, r, slot->ALIAS_NAME));
    }
    const logic::StoreRefusal refusal = logic::CheckStore(*dvrs_, current_, fields);
    if (refusal != logic::StoreRefusal::kNone) {
        cmsmain::ShowMessage(this, Text(logic::StoreRefusalText(refusal)), Text("IDS_29"));
        return false;
    }
    slot->NAME = fields.name;
    slot->IP = fields.address;
    slot->USER_NAME = fields.user;
    // A password is written only when typed, so one that cannot be read
    // here keeps its stored form.
    if (passwordEdited_) slot->SetPassword(fields.password);
    slot->STREAM_MODE = RADIOBUTTON_Enhance->isChecked() ? 1 : 0;
    slot->NETWORK = COMBOBOX_Network->currentIndex();
    slot->QUALITY = COMBOBOX_Quality->currentIndex();
    slot->NETWORK_SAVING_MODE = COMBOBOX_SavingMode->isVisibleTo(this) ? COMBOBOX_SavingMode->currentIndex() : 0;
    // Stamped on each accepted store, whether or not a value differs from before.
    slot->CHANGE_TIME = Now();
    slot->PORT = logic::PortNumber(fields.port);
    slot->ENABLED = CHECKBOX_Enabled->isChecked() ? 1 : 0;
    slot->ENABLED_ALIAS = CHECKBOX_EnabledAlias->isChecked() ? 1 : 0;
    if (QTreeWidgetItem* node = Node(current_)) node->setText(0, NodeLabel(current_, false));
    StoreAliases(*slot);
    return true;
}

// Records that something is waiting to be applied. Only kKeepsSetup leaves the Setup button
// usable, and kConnection also makes Apply reload the DVR and OK check the list again.
void TFORM_Setup::MarkChanged(Change change) {
    if (busy_ || !tracking_) return;
    // The last check was made with the old address or login, so remote setup is barred until
    // LoadDvr runs again.
    if (change != Change::kKeepsSetup) BUTTON_RemoteSetup->setEnabled(false);
    if (change == Change::kConnection) connectionEdited_ = true;
    pending_ = true;
    BUTTON_Apply->setEnabled(true);
}

void TFORM_Setup::EDIT_NameChange() {
    const logic::CleanedText cleaned = logic::RemoveForbiddenCharacters(EditText(EDIT_Name));
    if (cleaned.Changed()) {
        // The cleaned text does not come back into this handler, because setText does not raise
        // textEdited.
        EDIT_Name->setText(QString::fromStdString(cleaned.text));
        EDIT_Name->setCursorPosition(EDIT_Name->text().size());
        // After the edit's own key handling, as for the alias editor.
        PostForbiddenCharacterBoxes(int(cleaned.kinds.size()));
    }
    MarkChanged(Change::kKeepsSetup);
}

void TFORM_Setup::EDIT_PortChange() {
    // Pasted or typed "80a" becomes "80". The text is replaced only when it differs, so ordinary
    // typing keeps the cursor where it is.
    const std::string digits = logic::KeepDigits(EditText(EDIT_Port));
    if (digits != EditText(EDIT_Port)) {
        EDIT_Port->setText(QString::fromStdString(digits));
        EDIT_Port->setCursorPosition(EDIT_Port->text().size());
    }
    MarkChanged(Change::kConnection);
}

// ---- the buttons ----

void TFORM_Setup::BUTTON_ApplyClick() {
    ShowWait(true);
    DisableButtons();
    StoreAlarmSwitches();
    StoreDvrSettings();
    // Cleared before EnableButtons, which would otherwise turn Apply on again.
    pending_ = false;
    BUTTON_Apply->setEnabled(false);
    // After a change of address, port or login the labels are rewritten and the DVR is loaded
    // again before a second pass.
    if (connectionEdited_) {
        RefreshServerList(RefreshMode::kApplied);
        LoadDvr();
        connectionEdited_ = false;
        ShowWait(false);
        EnableButtons();
        // The flag was cleared above, so this second call takes the short way below and the
        // recursion ends after one step.
        BUTTON_ApplyClick();
        return;
    }
    ShowWait(false);
    EnableButtons();
    LoadDvr();
}

void TFORM_Setup::BUTTON_OKClick() {
    if (!pending_) {
        // Nothing is waiting to be stored, so no DVR is contacted.
        done(QDialog::Accepted);
        return;
    }
    const Operation op(operations_, [this] { FinishPendingClose(); });
    ShowWait(true);
    healthArmed_ = false;
    // Remembered here because Apply clears connectionEdited_ before it returns.
    const bool connection = connectionEdited_;
    BUTTON_ApplyClick();
    if (connection) {
        DisableButtons();
        // Every DVR is checked again with the new connection data. Refresh has its own Operation,
        // but the one above keeps a close from finishing inside it.
        BUTTON_RefreshClick();
        // The close asked during the checks decides the result, so the dialog must not be
        // accepted; op finishes the close on return.
        if (closeAsked_) return;
    }
    StoreDvrSettings();
    pending_ = false;
    done(QDialog::Accepted);
    EnableButtons();
    ShowWait(false);
}

void TFORM_Setup::BUTTON_CancelClick() { close(); }

// Escape reaches QDialog through reject, which would hide the window at once. Going through close
// brings the question and the orderly end of closeEvent.
void TFORM_Setup::reject() { close(); }

void TFORM_Setup::closeEvent(QCloseEvent* event) {
    // The event is refused every time; the window ends through done in FinishPendingClose, which
    // may come later.
    event->ignore();
    if (closeAsked_) return;
    // Asked before closeAsked_ is set, so answering No leaves the form working as before.
    if (pending_ && !cmsmain::AskYesNo(this, Text("IDS_22"), Text("IDS_23"))) return;
    closeAsked_ = true;
    closeResult_ = kResultNo;
    // Checks and the health request under way end now; the handlers waiting
    // on them unwind and the window closes after the last.
    info_.Abort();
    if (healthAbort_) healthAbort_->Abort();
    FinishPendingClose();
}

void TFORM_Setup::FinishPendingClose() {
    // closeEvent and each outermost Operation call this. With two handlers still active it does
    // nothing; the call that finds the count at 0 ends the dialog.
    if (!closeAsked_ || operations_ > 0) return;
    // The remote setup forms were made with this form as their owner and are released before it
    // ends.
    for (auto& form : remoteForms_) form.reset();
    done(closeResult_);
}

// Runs for the button and also when RefreshServerList finds no DVR at all. Each way out that
// leaves the form alive enables the buttons again.
void TFORM_Setup::BUTTON_AddClick() {
    DisableButtons();
    MarkChanged(Change::kKeepsSetup);
    // The new DVR takes the slot with this number. That is the first free one only while the list
    // is packed, which Delete keeps up by closing its gap.
    const int count = TREEVIEW_Server->topLevelItemCount();
    if (count + 1 > MAX_SERVERS) {
        cmsmain::ShowMessage(this, Text("IDS_0"), Text("IDS_29"));
        EnableButtons();
        return;
    }
    const Operation op(operations_, [this] { FinishPendingClose(); });
    const QPointer<TFORM_Setup> alive(this);
    auto dialog = std::make_unique<TFORM_AddServer>(this, dvrs_);
    dialog->SetLanguage(siLang1.language());
    // The first load may have the wait window up, which would lie over the dialog.
    ShowWait(false);
    const int result = cmsmain::CurrentDialogs().Exec(*dialog);
    // The form may have been destroyed while the dialog ran; no member may be touched then.
    if (!alive) return;
    if (result == QDialog::Accepted && !closeAsked_) {
        logic::NewDvr fresh;
        fresh.name = dialog->Name();
        fresh.address = dialog->Address();
        fresh.user = dialog->User();
        fresh.password = dialog->Password();
        fresh.port = logic::PortNumber(dialog->PortText());
        fresh.network = dialog->NetworkIndex();
        fresh.quality = dialog->QualityIndex();
        fresh.diCount = dialog->DiCount();
        fresh.doCount = dialog->DoCount();
        const std::string uuid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper().toStdString();
        *Slot(count) = logic::MakeNewDvr(fresh, uuid, Now(), Numbered());
        // Removes the "Waiting" text before the slot's first check, which sets its own status if
        // it fails.
        positions_[static_cast<std::size_t>(count)].status.clear();
        dialog.reset();
        RefreshServerList(RefreshMode::kAdded, count);
        PAGECONTROL_Setup->show();
        // Set by hand, because MarkChanged above does nothing while busy_ is set, as it is when an
        // empty list opened this dialog.
        pending_ = true;
        if (dvrCount_) ++*dvrCount_;
    }
    dialog.reset();
    EnableButtons();
}

// Removes the slot, its Position and its node together, so that all three keep the same numbering,
// then selects a neighbour.
void TFORM_Setup::BUTTON_DeleteClick() {
    const int index = SelectedIndex();
    if (index < 0) return;
    if (!cmsmain::AskYesNo(this, Text("IDS_134"), Text("IDS_29"))) return;
    {
        // Deleting the current node makes the tree pick another one; busy_ keeps that from loading
        // a DVR while the numbers are still wrong.
        const QScopedValueRollback<bool> busy(busy_, true);
        ShowWait(true);
        logic::RemoveSlot(*dvrs_, index);
        Position freed;
        freed.status = Text("Waiting");
        // Removed at the same index as the slot, so each remaining DVR keeps its own check result.
        logic::RemoveAt(positions_, index, freed);
        // Row and node are found by the old slot number, so both steps come before the renumbering
        // below.
        const int row = TREEVIEW_Server->indexOfTopLevelItem(Node(index));
        delete Node(index);
        for (int i = 0; i < TREEVIEW_Server->topLevelItemCount(); ++i) {
            QTreeWidgetItem* node = TREEVIEW_Server->topLevelItem(i);
            const int slot = node->data(0, kSlotRole).toInt();
            // After slot 1 is deleted, the nodes of slots 2 and 3 become 1 and 2, matching the
            // list that has closed up.
            if (slot > index) node->setData(0, kSlotRole, slot - 1);
        }
        RefreshServerList(RefreshMode::kDeleted);
        if (TREEVIEW_Server->topLevelItemCount() > 0) {
            PAGECONTROL_Setup->show();
            // The node that moved into the freed row is selected, or the last one: deleting row 3
            // of 4 leaves rows 0 to 2, so min(3, 2) gives 2.
            const int next = std::min(row, TREEVIEW_Server->topLevelItemCount() - 1);
            SelectNode(TREEVIEW_Server->topLevelItem(std::max(next, 0))->data(0, kSlotRole).toInt());
        } else {
            PAGECONTROL_Setup->hide();
        }
        // The fields still show the deleted DVR. Without this, LoadDvr could store them into the
        // slot that now holds another one.
        loaded_ = false;
        ShowWait(false);
    }
    // Comes after the block, because MarkChanged ignores calls while busy_ is set.
    MarkChanged(Change::kKeepsSetup);
    LoadDvr();
    // The caller's count is held at 0 or above.
    if (dvrCount_ && *dvrCount_ > 0) --*dvrCount_;
}

void TFORM_Setup::BUTTON_RefreshClick() {
    // A list operation already under way must not be entered again, for example from its own
    // message box.
    if (busy_) return;
    const Operation op(operations_, [this] { FinishPendingClose(); });
    ShowWait(true);
    RefreshServerList(RefreshMode::kAll);
    if (!closeAsked_) LoadDvr();
    ShowWait(false);
}

void TFORM_Setup::BUTTON_RemoteSetupClick() {
    if (busy_ || !loaded_) return;
    const Operation op(operations_, [this] { FinishPendingClose(); });
    // EnableButtons does not restore this button, so its state is put back by hand after the
    // check.
    const bool wasEnabled = BUTTON_RemoteSetup->isEnabled();
    const int index = current_;
    // The check and the remote setup reload the DVR: what was typed is kept
    // first.
    StoreAlarmSwitches();
    StoreDvrSettings();
    DisableButtons();
    // Checked afresh, so the version and the right to set up come from the DVR as it is now and
    // not from an earlier check.
    const long checked = CheckDvr(index);
    EnableButtons();
    BUTTON_RemoteSetup->setEnabled(wasEnabled);
    // The Operation above carries out the close as this function returns.
    if (closeAsked_) return;
    const Position& pos = positions_[static_cast<std::size_t>(index)];
    if (checked != 0) {
        cmsmain::ShowMessage(this, Text("IDS_20"), Text("IDS_19"));
        LoadDvr();
        return;
    }
    if (!pos.permitted) {
        cmsmain::ShowMessage(this, Text("IDS_18"), Text("IDS_19"));
        LoadDvr();
        return;
    }
    // The version read by the check chooses the kind of form; one outside the known ranges has
    // none.
    const logic::Generation generation = logic::GenerationForVersion(pos.version);
    if (generation == logic::Generation::kNone) {
        qCDebug(lcSetup) << "TFORM_Setup::BUTTON_RemoteSetupClick:Qaxil version out of range";
        cmsmain::ShowMessage(this, Text("IDS_10"), Text("IDS_29"));
        return;
    }
    // One form is held for each generation. An earlier one is closed and released before its place
    // is filled again.
    auto& held = remoteForms_[static_cast<std::size_t>(generation)];
    if (held) {
        held->Dialog()->close();
        held.reset();
    } else {
        repaint();
    }
    held = services_.remoteSetup(generation, this);
    if (!held) {
        qCInfo(lcSetup) << "no remote setup form for generation" << int(generation);
        return;
    }
    const DVR_CONFIG& d = *Slot(index);
    held->SetHideHandler([this, g = int(generation), index] {
        // The zero timer moves the closing work out of the hide handler, so its waiting check does
        // not run inside the form's own hiding.
        QTimer::singleShot(0, this, [this, g, index] { CloseRemoteSetup(g, index); });
    });
    held->InitControl(siLang1.language());
    setWindowTitle(QString::fromStdString(siLang1.Format("IDS_21", {d.NAME, d.IP})));
    // Uncovers the "Please Wait..." text and keeps the operator from choosing another DVR until
    // CloseRemoteSetup shows the list again.
    PANEL_ServerList->hide();
    held->SetServer(d.IP, d.PORT, d.USER_NAME, d.USER_PASSWD, 0, 0);
    held->Connect();
    // The Operation lives until Exec returns, so a close asked meanwhile cannot release the held
    // form while its dialog is still running.
    cmsmain::CurrentDialogs().Exec(*held->Dialog());
}

// Brings the form back after a remote setup. The generation is not needed, only the slot that was
// set up.
void TFORM_Setup::CloseRemoteSetup(int, int index) {
    if (closeAsked_) return;
    const Operation op(operations_, [this] { FinishPendingClose(); });
    DisableButtons();
    // The setup may have changed the DVR's cameras or rights, so it is checked before LoadDvr
    // shows it again.
    CheckDvr(index);
    if (closeAsked_) return;
    PANEL_ServerList->show();
    setWindowTitle(siLang1.q("IDS_15"));
    LoadDvr();
    EnableButtons();
}
