// The alias, alarm and health pages of the DVR setup window.
#include <algorithm>
#include <cassert>
#include <utility>

#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "cmsmain/Dialogs.h"
#include "cmsmain/SetupGrid.h"
#include "cmsmain/TFORM_Setup.h"
#include "qenodvr-client/libqenodvr/TFORM_CopyCam.h"
#include "qenodvr-client/libqenodvr/TFRAME_SelectDevice.h"

namespace logic = cmsmain::dvrsetup;
using cmsmain::CellText;
using cmsmain::SetCellText;
using cmsmain::SetupGridDelegate;

namespace {

constexpr const char* kHealthPath = "/qaxil/info/health-check.php";
constexpr std::size_t kHealthLimit = 100000;

QCheckBox* SetupCheck(QWidget* parent, const char* name, const char* text) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    return c;
}

QPlainTextEdit* Memo(QWidget* parent, const char* name) {
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(name);
    m->setMaximumHeight(80);
    return m;
}

// The number of characters a list entry needs, in pixels, for its scroll
// extent.
void FitListWidth(QListWidget* list) {
    // Measures each entry in the list's own font and adds 10 pixels. The alarm lists are fixed at
    // 200 pixels, so a text of 195 counts as 205 and is wider than the viewport. An empty list
    // measures 0 and leaves the policy as it is.
    int widest = 0;
    for (int i = 0; i < list->count(); ++i) {
        widest = std::max(widest, list->fontMetrics().horizontalAdvance(list->item(i)->text()) + 10);
    }
    if (widest > list->viewport()->width()) list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

}  // namespace

// ---- building ----

void TFORM_Setup::BuildAliasPage() {
    // Created without a parent because addTab hands the page to the tab widget, which owns it from
    // then on. The three grids below get their parent the same way.
    TABSHEET_Alias = new QWidget;
    TABSHEET_Alias->setObjectName("TABSHEET_Alias");
    PAGECONTROL_Setup->addTab(TABSHEET_Alias, "&Alias name");
    PAGECONTROL_Alias = new QTabWidget(TABSHEET_Alias);
    PAGECONTROL_Alias->setObjectName("PAGECONTROL_Alias");
    STRINGGRID_Camera = cmsmain::MakeSetupGrid(nullptr, "STRINGGRID_Camera", 3, SetupGridDelegate::Style::kAlias, 2);
    STRINGGRID_DI = cmsmain::MakeSetupGrid(nullptr, "STRINGGRID_DI", 3, SetupGridDelegate::Style::kAlias, 2);
    STRINGGRID_DO = cmsmain::MakeSetupGrid(nullptr, "STRINGGRID_DO", 3, SetupGridDelegate::Style::kAlias, 2);
    PAGECONTROL_Alias->addTab(STRINGGRID_Camera, "Camera");
    PAGECONTROL_Alias->addTab(STRINGGRID_DI, "DI");
    PAGECONTROL_Alias->addTab(STRINGGRID_DO, "DO");
    (new QVBoxLayout(TABSHEET_Alias))->addWidget(PAGECONTROL_Alias);

    POPUPMENU_Alias = new QMenu(this);
    POPUPMENU_Alias->setObjectName("POPUPMENU_Alias");
    MENUITEM_Restore = POPUPMENU_Alias->addAction("Restore to default name");
    MENUITEM_Restore->setObjectName("MENUITEM_Restore");
    MENUITEM_Restore->setVisible(false);
    connect(MENUITEM_Restore, &QAction::triggered, this, &TFORM_Setup::MENUITEM_RestoreClick);

    // The three grids share one layout: number, default name, alias. They also share one context
    // menu and one edit handler, so each lambda captures its own grid to tell the handler where
    // the event came from.
    for (QTableWidget* grid : {STRINGGRID_Camera, STRINGGRID_DI, STRINGGRID_DO}) {
        grid->setColumnWidth(0, 70);
        grid->setColumnWidth(1, 160);
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& at) {
            // Visibility is decided anew for each request, as the action starts hidden.
            MENUITEM_Restore->setVisible(PAGECONTROL_Setup->currentWidget() == TABSHEET_Alias);
            // For a scroll area Qt reports the position in viewport coordinates. Mapping from the
            // grid itself would shift the menu by the frame.
            POPUPMENU_Alias->popup(grid->viewport()->mapToGlobal(at));
        });
        // The unchecked cast relies on MakeSetupGrid having installed a SetupGridDelegate. A grid
        // with another delegate would make the next line undefined behaviour.
        auto* delegate = static_cast<SetupGridDelegate*>(grid->itemDelegate());
        delegate->onEdited = [this, grid](QLineEdit* editor) { AliasEdited(grid, editor); };
    }
}

void TFORM_Setup::BuildAlarmPage() {
    TABSHEET_Alarm = new QWidget;
    TABSHEET_Alarm->setObjectName("TABSHEET_Alarm");
    PAGECONTROL_Setup->addTab(TABSHEET_Alarm, "&Alarm");
    PAGECONTROL_Alarm = new QTabWidget(TABSHEET_Alarm);
    PAGECONTROL_Alarm->setObjectName("PAGECONTROL_Alarm");
    (new QVBoxLayout(TABSHEET_Alarm))->addWidget(PAGECONTROL_Alarm);

    // Adds one sheet with its list on the left and returns the sheet for the caller to fill. The
    // list comes back through the reference, which is how the LISTBOX_ members get set.
    auto page = [&](const char* title, const char* listName, QListWidget*& list) {
        auto* sheet = new QWidget;
        PAGECONTROL_Alarm->addTab(sheet, title);
        list = new QListWidget(sheet);
        list->setObjectName(listName);
        list->setFixedWidth(200);
        return sheet;
    };

    // Cameras
    QWidget* cameras = page("Camera", "LISTBOX_Camera", LISTBOX_Camera);
    auto* popup = new QGroupBox("Alarm Popup Support", cameras);
    CHECKBOX_PopupMotion = SetupCheck(popup, "CHECKBOX_PopupMotion", "Motion");
    CHECKBOX_PopupNoSignal = SetupCheck(popup, "CHECKBOX_PopupNoSignal", "No Signal");
    CHECKBOX_PopupCaptureFail = SetupCheck(popup, "CHECKBOX_PopupCaptureFail", "Capture Fail");
    CHECKBOX_PopupExtMsg = SetupCheck(popup, "CHECKBOX_PopupExtMsg", "Ext Message Support");
    auto* popupRow = new QHBoxLayout(popup);
    for (QCheckBox* c : {CHECKBOX_PopupMotion, CHECKBOX_PopupNoSignal, CHECKBOX_PopupCaptureFail, CHECKBOX_PopupExtMsg}) {
        popupRow->addWidget(c);
    }
    auto* motion = new QGroupBox("Motion Detect", cameras);
    CHECKBOX_MotionEnabled = SetupCheck(motion, "CHECKBOX_MotionEnabled", "Enabled");
    (new QHBoxLayout(motion))->addWidget(CHECKBOX_MotionEnabled);
    auto* audio = new QGroupBox("Alarm Audio Support", cameras);
    CHECKBOX_AudioMotion = SetupCheck(audio, "CHECKBOX_AudioMotion", "Motion");
    CHECKBOX_AudioNoSignal = SetupCheck(audio, "CHECKBOX_AudioNoSignal", "No Signal");
    CHECKBOX_AudioCaptureFail = SetupCheck(audio, "CHECKBOX_AudioCaptureFail", "Capture Fail");
    auto* audioRow = new QHBoxLayout(audio);
    for (QCheckBox* c : {CHECKBOX_AudioMotion, CHECKBOX_AudioNoSignal, CHECKBOX_AudioCaptureFail}) audioRow->addWidget(c);
    auto* log = new QGroupBox("Save to Log", cameras);
    CHECKBOX_LogMotion = SetupCheck(log, "CHECKBOX_LogMotion", "Motion");
    CHECKBOX_LogNoSignal = SetupCheck(log, "CHECKBOX_LogNoSignal", "No Signal");
    CHECKBOX_LogCaptureFail = SetupCheck(log, "CHECKBOX_LogCaptureFail", "Capture Fail");
    auto* logRow = new QHBoxLayout(log);
    for (QCheckBox* c : {CHECKBOX_LogMotion, CHECKBOX_LogNoSignal, CHECKBOX_LogCaptureFail}) logRow->addWidget(c);
    MEMO_Camera = Memo(cameras, "MEMO_Camera");
    BUTTON_CameraCopy = new QPushButton("Copy To", cameras);
    BUTTON_CameraCopy->setObjectName("BUTTON_CameraCopy");
    auto* cameraRight = new QVBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{popup, motion, audio, log}) cameraRight->addWidget(w);
    cameraRight->addWidget(new QLabel("Ext Message", cameras));
    cameraRight->addWidget(MEMO_Camera);
    cameraRight->addWidget(BUTTON_CameraCopy, 0, Qt::AlignRight);
    auto* cameraLayout = new QHBoxLayout(cameras);
    cameraLayout->addWidget(LISTBOX_Camera);
    cameraLayout->addLayout(cameraRight, 1);

    // Inputs and outputs
    auto ioPage = [&](const char* title, const char* listName, QListWidget*& list, const char* popupName,
                      QCheckBox*& popupBox, const char* extName, QCheckBox*& extBox, const char* logName,
                      QCheckBox*& logBox, const char* memoName, QPlainTextEdit*& memo, const char* copyName,
                      QPushButton*& copy) {
        // DI and DO pages have the same shape, so one lambda builds both and sets the members
        // passed by reference. Both calls must run before the connections further down, which read
        // those members.
        QWidget* sheet = page(title, listName, list);
        auto* p = new QGroupBox("Alarm Popup Support", sheet);
        popupBox = SetupCheck(p, popupName, "Enabled");
        extBox = SetupCheck(p, extName, "Ext Message Support");
        auto* row = new QHBoxLayout(p);
        row->addWidget(popupBox);
        row->addWidget(extBox);
        auto* l = new QGroupBox("Save to Log", sheet);
        logBox = SetupCheck(l, logName, "Enabled");
        (new QHBoxLayout(l))->addWidget(logBox);
        memo = Memo(sheet, memoName);
        copy = new QPushButton("Copy To", sheet);
        copy->setObjectName(copyName);
        auto* right = new QVBoxLayout;
        right->addWidget(p);
        right->addWidget(l);
        right->addWidget(new QLabel("Ext Message", sheet));
        right->addWidget(memo);
        right->addStretch(1);
        right->addWidget(copy, 0, Qt::AlignRight);
        auto* layout = new QHBoxLayout(sheet);
        layout->addWidget(list);
        layout->addLayout(right, 1);
    };
    ioPage("DI", "LISTBOX_DI", LISTBOX_DI, "CHECKBOX_DiPopup", CHECKBOX_DiPopup, "CHECKBOX_DiExtMsg", CHECKBOX_DiExtMsg,
           "CHECKBOX_DiLog", CHECKBOX_DiLog, "MEMO_DI", MEMO_DI, "BUTTON_DiCopy", BUTTON_DiCopy);
    ioPage("DO", "LISTBOX_DO", LISTBOX_DO, "CHECKBOX_DoPopup", CHECKBOX_DoPopup, "CHECKBOX_DoExtMsg", CHECKBOX_DoExtMsg,
           "CHECKBOX_DoLog", CHECKBOX_DoLog, "MEMO_DO", MEMO_DO, "BUTTON_DoCopy", BUTTON_DoCopy);

    // Pairs each list with its kind, so that one handler serves all three and knows which set of
    // boxes to load.
    const std::array<std::pair<QListWidget*, logic::SourceKind>, 3> lists{
        {{LISTBOX_Camera, logic::kCamera}, {LISTBOX_DI, logic::kInput}, {LISTBOX_DO, logic::kOutput}}};
    for (auto [list, kind] : lists) {
        connect(list, &QListWidget::currentRowChanged, this, [this, kind](int row) {
            // Clearing and refilling a list also moves its current row. Without this test those
            // moves would store and load items while the page is half filled.
            if (!fillingAlarms_) LoadAlarmItem(kind, row);
        });
    }
    for (QCheckBox* c : {CHECKBOX_PopupMotion, CHECKBOX_PopupNoSignal, CHECKBOX_PopupCaptureFail, CHECKBOX_PopupExtMsg,
                         CHECKBOX_MotionEnabled, CHECKBOX_AudioMotion, CHECKBOX_AudioNoSignal, CHECKBOX_AudioCaptureFail,
                         CHECKBOX_LogMotion, CHECKBOX_LogNoSignal, CHECKBOX_LogCaptureFail, CHECKBOX_DiPopup,
                         CHECKBOX_DiExtMsg, CHECKBOX_DiLog, CHECKBOX_DoPopup, CHECKBOX_DoExtMsg, CHECKBOX_DoLog}) {
        // The signal is clicked, not toggled, because setChecked does not emit clicked. Loading
        // another item into the boxes therefore does not count as a change by the operator.
        connect(c, &QCheckBox::clicked, this, [this] { MarkChanged(Change::kAlarm); });
    }
    // Here toggled is wanted, as the dependent boxes have to follow the master box when code
    // changes it too. Disabling a box keeps its check mark, so the three motion settings come back
    // when detection is switched on again.
    connect(CHECKBOX_MotionEnabled, &QCheckBox::toggled, this, [this](bool on) {
        for (QCheckBox* c : {CHECKBOX_PopupMotion, CHECKBOX_AudioMotion, CHECKBOX_LogMotion}) c->setEnabled(on);
    });
    connect(CHECKBOX_DiPopup, &QCheckBox::toggled, CHECKBOX_DiExtMsg, &QWidget::setEnabled);
    connect(CHECKBOX_DoPopup, &QCheckBox::toggled, CHECKBOX_DoExtMsg, &QWidget::setEnabled);
    for (QPlainTextEdit* memo : {MEMO_Camera, MEMO_DI, MEMO_DO}) {
        connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] { MessageEdited(memo); });
        // Key events reach the memo itself, while mouse events go to its viewport. The filter
        // needs both to see typing and clicking.
        memo->installEventFilter(this);
        memo->viewport()->installEventFilter(this);
    }
    // The numbers are one above the SourceKind values: BUTTON_CopyToClick subtracts 1 to get the
    // kind, so the order camera, input, output must match the enum.
    connect(BUTTON_CameraCopy, &QPushButton::clicked, this, [this] { BUTTON_CopyToClick(1); });
    connect(BUTTON_DiCopy, &QPushButton::clicked, this, [this] { BUTTON_CopyToClick(2); });
    connect(BUTTON_DoCopy, &QPushButton::clicked, this, [this] { BUTTON_CopyToClick(3); });
}

void TFORM_Setup::BuildHealthPage() {
    TABSHEET_Health = new QWidget;
    TABSHEET_Health->setObjectName("TABSHEET_Health");
    PAGECONTROL_Setup->addTab(TABSHEET_Health, "Health Status");

    // Everything except the cover sits in this one widget, so that a single cover can be laid over
    // all of it.
    auto* content = new QWidget(TABSHEET_Health);
    STRINGGRID_Disk = cmsmain::MakeSetupGrid(content, "STRINGGRID_Disk", 7, SetupGridDelegate::Style::kHealth);
    LABEL_CameraCount = new QLabel(content);
    LABEL_CameraCount->setObjectName("LABEL_CameraCount");
    STRINGGRID_CameraStatus =
        cmsmain::MakeSetupGrid(content, "STRINGGRID_CameraStatus", 2, SetupGridDelegate::Style::kHealth);
    STRINGGRID_Boot = cmsmain::MakeSetupGrid(content, "STRINGGRID_Boot", 2, SetupGridDelegate::Style::kHealth);
    BUTTON_HealthRefresh = new QPushButton("Refresh", content);
    BUTTON_HealthRefresh->setObjectName("BUTTON_HealthRefresh");
    auto* cameraCount = new QHBoxLayout;
    cameraCount->addWidget(new QLabel("Cameras:", content));
    cameraCount->addWidget(LABEL_CameraCount, 1);
    auto* lower = new QGridLayout;
    lower->addLayout(cameraCount, 0, 0);
    lower->addWidget(STRINGGRID_CameraStatus, 1, 0);
    lower->addWidget(new QLabel("Start up", content), 0, 1);
    lower->addWidget(STRINGGRID_Boot, 1, 1);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(STRINGGRID_Disk, 2);
    contentLayout->addLayout(lower, 3);
    contentLayout->addWidget(BUTTON_HealthRefresh, 0, Qt::AlignRight);

    PANEL_HealthCover = new QLabel(TABSHEET_Health);
    PANEL_HealthCover->setObjectName("PANEL_HealthCover");
    PANEL_HealthCover->setAlignment(Qt::AlignCenter);
    // A label is transparent by default; without its own background the grids would show through
    // the waiting or error text.
    PANEL_HealthCover->setAutoFillBackground(true);
    PANEL_HealthCover->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // As a child of the cover the button disappears with it. CoverHealthPage can also hide it
    // separately while the cover stays up.
    BUTTON_Retry = new QPushButton("Retry", PANEL_HealthCover);
    BUTTON_Retry->setObjectName("BUTTON_Retry");
    auto* coverLayout = new QVBoxLayout(PANEL_HealthCover);
    // The 3 to 1 stretch puts the button in the lower part of the cover, clear of the text centred
    // in the label.
    coverLayout->addStretch(3);
    coverLayout->addWidget(BUTTON_Retry, 0, Qt::AlignHCenter);
    coverLayout->addStretch(1);

    auto* stack = new QGridLayout(TABSHEET_Health);
    // Both widgets take the same grid cell, so the cover has exactly the size of the content and
    // follows it on resize.
    stack->addWidget(content, 0, 0);
    stack->addWidget(PANEL_HealthCover, 0, 0);
    PANEL_HealthCover->hide();

    connect(BUTTON_HealthRefresh, &QPushButton::clicked, this, &TFORM_Setup::BUTTON_HealthRefreshClick);
    connect(BUTTON_Retry, &QPushButton::clicked, this, &TFORM_Setup::BUTTON_HealthRefreshClick);
    // Comes last because it writes to the three grids and the count label, which must exist by
    // now.
    ResetHealthGrids();
}

// ---- aliases ----

void TFORM_Setup::SetGridHeaders() {
    // Row 0 of each grid is an ordinary row used as the header, so data starts at row 1 and row r
    // belongs to array index r - 1. The texts depend on the language: call this again after
    // SetLanguage, as the setup menu does.
    const std::array<std::pair<QTableWidget*, const char*>, 3> grids{
        {{STRINGGRID_Camera, "IDS_121"}, {STRINGGRID_DI, "IDS_122"}, {STRINGGRID_DO, "IDS_123"}}};
    for (auto [grid, number] : grids) {
        SetCellText(grid, 0, 0, siLang1.q(number));
        SetCellText(grid, 0, 1, siLang1.q("IDS_2"));
        SetCellText(grid, 0, 2, siLang1.q("IDS_6"));
    }
}

// Shows the current slot's names and aliases, replacing what the grids held. Slot(current_) is
// dereferenced without a check, so a device must be selected before the call.
void TFORM_Setup::FillAliasGrids() {
    // Restores the former value of the flag on leaving the function, by whatever way.
    const QScopedValueRollback<bool> filling(fillingAliases_, true);
    const DVR_CONFIG& d = *Slot(current_);
    for (QTableWidget* grid : {STRINGGRID_Camera, STRINGGRID_DI, STRINGGRID_DO}) cmsmain::ClearGridRows(grid);

    // The count comes from the device record, while the arrays hold kMaxChannels entries; clamping
    // keeps a negative or oversized count from indexing outside them.
    const int cameras = std::clamp(d.CAM_COUNT, 0, cms::kMaxChannels);
    // Four cameras give five rows, the first being the header. With none, the grid keeps one blank
    // row and is disabled, while the DI and DO grids shrink to the header alone.
    cmsmain::SetGridRows(STRINGGRID_Camera, cameras == 0 ? 2 : cameras + 1);
    STRINGGRID_Camera->setEnabled(cameras != 0);
    for (int r = 1; r <= cameras; ++r) {
        SetCellText(STRINGGRID_Camera, r, 0, QString::number(r));
        SetCellText(STRINGGRID_Camera, r, 1, QString::fromStdString(d.CAM_NAME[static_cast<std::size_t>(r - 1)]));
        // The tooltip carries the full name, which may not fit the column.
        STRINGGRID_Camera->item(r, 1)->setToolTip(STRINGGRID_Camera->item(r, 1)->text());
        SetCellText(STRINGGRID_Camera, r, 2, QString::fromStdString(d.ALIAS_NAME[static_cast<std::size_t>(r - 1)]));
    }
    const std::array<std::tuple<QTableWidget*, int, const char*, const cms::PerChannel<std::string>*>, 2> io{
        {{STRINGGRID_DI, d.DI_COUNT, "IDS_138", &d.DI_ALIAS_NAME}, {STRINGGRID_DO, d.DO_COUNT, "IDS_139", &d.DO_ALIAS_NAME}}};
    // Inputs and outputs get no name of their own from the record here: the middle column is a
    // numbered text in the current language, and just the alias is stored data.
    for (auto [grid, count, numberText, aliases] : io) {
        const int n = std::clamp(count, 0, cms::kMaxChannels);
        cmsmain::SetGridRows(grid, n + 1);
        for (int r = 1; r <= n; ++r) {
            SetCellText(grid, r, 0, QString::number(r));
            SetCellText(grid, r, 1, QString::fromStdString(siLang1.Format(numberText, {r})));
            grid->item(r, 1)->setToolTip(grid->item(r, 1)->text());
            SetCellText(grid, r, 2, QString::fromStdString((*aliases)[static_cast<std::size_t>(r - 1)]));
        }
        grid->show();
    }
}

// Reads row 1 and up. When the grid has fewer rows than the record has channels, the stored alias
// is returned and so survives a save. With 5 rows and 8 channels, rows 1 to 4 come from the grid
// and rows 5 to 8 from stored[4] to stored[7].
std::string TFORM_Setup::AliasAt(const QTableWidget* grid, int row, const cms::PerChannel<std::string>& stored) const {
    if (row < grid->rowCount()) return CellText(grid, row, 2).toStdString();
    return stored[static_cast<std::size_t>(row - 1)];
}

// Moves the aliases from the grids into the given slot, whose own counts decide how many rows are
// read. Each text is cut by bytes, not characters, because the record limits bytes and a non-ASCII
// character takes several in UTF-8.
void TFORM_Setup::StoreAliases(DVR_CONFIG& slot) const {
    const std::array<std::tuple<const QTableWidget*, int, cms::PerChannel<std::string>*>, 3> grids{
        {{STRINGGRID_Camera, slot.CAM_COUNT, &slot.ALIAS_NAME},
         {STRINGGRID_DI, slot.DI_COUNT, &slot.DI_ALIAS_NAME},
         {STRINGGRID_DO, slot.DO_COUNT, &slot.DO_ALIAS_NAME}}};
    for (auto [grid, count, aliases] : grids) {
        for (int r = 1; r <= std::clamp(count, 0, cms::kMaxChannels); ++r) {
            (*aliases)[static_cast<std::size_t>(r - 1)] = logic::FirstBytes(AliasAt(grid, r, *aliases), cms::kDvrTextMax);
        }
    }
}

// Runs on an edit in the alias column. It strips forbidden characters, trims the rest to the
// longest alias, corrects the editor where needed and copies the text into the cell. The caret is
// carried through both steps so that the operator can go on typing in the same place.
void TFORM_Setup::AliasEdited(QTableWidget* grid, QLineEdit* editor) {
    MarkChanged(Change::kKeepsSetup);
    QString text = editor->text();
    if (!text.isEmpty()) {
        int caret = editor->cursorPosition();
        const logic::CleanedText cleaned = logic::RemoveForbiddenCharacters(text.toStdString());
        // The box takes focus, and the grid closes and deletes this editor
        // on focus-out: it comes once the handler is done with the editor.
        PostForbiddenCharacterBoxes(int(cleaned.kinds.size()));
        if (cleaned.Changed()) {
            // The caret moves back by the number of characters removed before it, found by
            // cleaning that part alone. If X is forbidden, "aXbX" with the caret at 3 has "aXb" in
            // front; this cleans to "ab", so the caret goes to 2.
            const QString before = text.left(caret);
            caret -= before.size() - QString::fromStdString(logic::RemoveForbiddenCharacters(before.toStdString()).text).size();
            text = QString::fromStdString(cleaned.text);
        }
        // Typing stops at the longest alias: what went beyond goes again.
        while (text.size() > logic::kAliasMaxCharacters) {
            // Takes away the character just before the caret, which is the one typed last, so
            // typing in the middle does not push out the end of the alias. With the caret at 0 the
            // last character goes instead.
            const int at = caret > 0 ? caret - 1 : text.size() - 1;
            text.remove(at, 1);
            if (caret > 0) --caret;
        }
        // The editor is touched just when the text differs, since setText moves the caret to the
        // end and clears the undo history.
        if (text != editor->text()) {
            editor->setText(text);
            editor->setCursorPosition(caret);
        }
        // Remembered after trimming, so that ReopenAliasEditor gets the final caret position.
        if (!cleaned.kinds.empty()) aliasAfterBoxes_ = {grid, grid->currentRow(), caret};
    }
    // Row 0 is the header and -1 means no current row; neither may be overwritten. An empty text
    // skips the cleaning above but is still written, which is how an alias gets cleared. Writing
    // at once lets StoreAliases find the text in the grid while the editor is still open.
    const int row = grid->currentRow();
    if (row > 0) SetCellText(grid, row, 2, text);
}

void TFORM_Setup::PostForbiddenCharacterBoxes(int count) {
    if (count <= 0) return;
    // Tested before the count is added: zero means no run is pending or showing, so one has to be
    // queued. Two boxes due from idle queue one call; a third arriving meanwhile just raises the
    // counter.
    if (forbiddenBoxesDue_ == 0) {
        QMetaObject::invokeMethod(this, &TFORM_Setup::ShowForbiddenCharacterBoxes, Qt::QueuedConnection);
    }
    forbiddenBoxesDue_ += count;
}

void TFORM_Setup::ShowForbiddenCharacterBoxes() {
    // One box after the other, not stacked: characters typed while a box is
    // up add to this run instead of posting another.
    const QPointer<TFORM_Setup> self(this);
    // The pointer is tested first because the counter is a member. A message box runs its own
    // event loop, in which the dialog can be destroyed.
    while (self && forbiddenBoxesDue_ > 0) {
        cmsmain::ShowMessage(this, Text("IDS_16"), Text("IDS_29"));
        // Counted down after the box closes, not before. While the last box is up the counter is
        // still 1, so characters typed then extend this run and do not queue a second one.
        if (self) --forbiddenBoxesDue_;
    }
    if (self) ReopenAliasEditor();
}

void TFORM_Setup::ReopenAliasEditor() {
    // Taking the place out also clears it, so one edit leads to one attempt at most, even when the
    // checks below give up.
    const AliasEditPlace place = std::exchange(aliasAfterBoxes_, {});
    QTableWidget* grid = place.grid;
    // Only where the operator still is: the same cell, current, shown.
    if (!grid || !grid->isVisible() || place.row <= 0 || grid->currentRow() != place.row || grid->currentColumn() != 2) {
        return;
    }
    QTableWidgetItem* item = grid->item(place.row, 2);
    if (!item) return;
    const QModelIndex index = grid->model()->index(place.row, 2);
    // The editor may still be open; then it is reused, as a second edit request is not needed.
    if (!grid->indexWidget(index)) grid->editItem(item);
    // A reopened editor starts with its whole text selected: the next key
    // would replace the alias.
    if (auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(index))) {
        // Setting the position drops the selection. The limit covers a text that has become
        // shorter than the remembered caret.
        editor->setCursorPosition(std::min(place.caret, int(editor->text().size())));
    }
}

// Changes the names in the slot first and then reads them back into the grids. The refill replaces
// whatever the cells held, including aliases typed but not yet stored in the slot.
void TFORM_Setup::MENUITEM_RestoreClick() {
    if (!loaded_) return;
    DVR_CONFIG& d = *Slot(current_);
    logic::RestoreDefaultNames(d, Numbered());
    FillAliasGrids();
    MarkChanged(Change::kKeepsSetup);
}

// ---- alarms ----

QListWidget* TFORM_Setup::AlarmList(logic::SourceKind kind) const {
    // Null is returned just for a value outside the enum. Callers use the result unchecked, so
    // they must pass one of the three kinds.
    switch (kind) {
        case logic::kCamera: return LISTBOX_Camera;
        case logic::kInput: return LISTBOX_DI;
        case logic::kOutput: return LISTBOX_DO;
    }
    return nullptr;
}

// Rebuilds the three lists from the current slot, then selects and loads the first item of each.
// Boxes and messages still on display are not stored here: call StoreAlarmSwitches while the
// former device is still current to keep them.
void TFORM_Setup::FillAlarmPage() {
    if (!loaded_) return;
    const DVR_CONFIG& d = *Slot(current_);
    {
        const QScopedValueRollback<bool> filling(fillingAlarms_, true);
        const std::array<std::tuple<logic::SourceKind, int, const cms::PerChannel<std::string>*>, 3> kinds{
            {{logic::kCamera, d.CAM_COUNT, &d.ALIAS_NAME},
             {logic::kInput, d.DI_COUNT, &d.DI_ALIAS_NAME},
             {logic::kOutput, d.DO_COUNT, &d.DO_ALIAS_NAME}}};
        for (auto [kind, count, aliases] : kinds) {
            QListWidget* list = AlarmList(kind);
            list->clear();
            for (int i = 0; i < std::clamp(count, 0, cms::kMaxChannels); ++i) {
                // The alias is inserted last, so a "%1" inside it stays as typed. Channel index 2
                // with alias Gate reads "[3] Gate".
                list->addItem(QString("[%1] %2").arg(i + 1).arg(QString::fromStdString((*aliases)[static_cast<std::size_t>(i)])));
            }
            FitListWidth(list);
            // Marks the boxes as belonging to no item. LoadAlarmItem first stores the item on
            // display, and without this reset it would write the former device's switches into the
            // new slot.
            alarmItem_[static_cast<std::size_t>(kind)] = -1;
        }
    }
    for (logic::SourceKind kind : {logic::kCamera, logic::kInput, logic::kOutput}) {
        QListWidget* list = AlarmList(kind);
        {
            const QScopedValueRollback<bool> filling(fillingAlarms_, true);
            // The row is set with the handler held off and the item is loaded explicitly below. It
            // is thus loaded once, whether or not the row really changed.
            list->setCurrentRow(list->count() > 0 ? 0 : -1);
        }
        LoadAlarmItem(kind, list->count() > 0 ? 0 : -1);
    }
}

// Switches the boxes of one kind to another item. The item being left is stored first, while
// alarmItem_ still names it; with the order reversed its settings would land in the new item. A
// negative item stores the old one and leaves the boxes untouched.
void TFORM_Setup::LoadAlarmItem(logic::SourceKind kind, int item) {
    if (!loaded_) return;
    StoreAlarmItem(kind);
    alarmItem_[static_cast<std::size_t>(kind)] = item;
    if (item < 0) return;
    const DVR_CONFIG& d = *Slot(current_);
    const QString message = QString::fromStdString(d.EXT_MSG[kind][static_cast<std::size_t>(item)]);
    // Setting the memo text fires textChanged, and the flag makes MessageEdited ignore it.
    const QScopedValueRollback<bool> filling(fillingAlarms_, true);
    if (kind == logic::kCamera) {
        const logic::CameraSwitches s = logic::ReadCameraSwitches(d, item);
        CHECKBOX_PopupMotion->setChecked(s.popupMotion);
        CHECKBOX_PopupNoSignal->setChecked(s.popupNoSignal);
        CHECKBOX_PopupCaptureFail->setChecked(s.popupCaptureFail);
        CHECKBOX_PopupExtMsg->setChecked(s.popupMessage);
        CHECKBOX_MotionEnabled->setChecked(s.motionEnabled);
        // The toggled handler alone is not enough, because it fires on a change of state. On a new
        // page the box is unchecked already, so loading a camera with detection off would leave
        // the three dependent boxes enabled.
        for (QCheckBox* c : {CHECKBOX_PopupMotion, CHECKBOX_AudioMotion, CHECKBOX_LogMotion}) c->setEnabled(s.motionEnabled);
        CHECKBOX_AudioMotion->setChecked(s.audioMotion);
        CHECKBOX_AudioNoSignal->setChecked(s.audioNoSignal);
        CHECKBOX_AudioCaptureFail->setChecked(s.audioCaptureFail);
        CHECKBOX_LogMotion->setChecked(s.logMotion);
        CHECKBOX_LogNoSignal->setChecked(s.logNoSignal);
        CHECKBOX_LogCaptureFail->setChecked(s.logCaptureFail);
        MEMO_Camera->setPlainText(message);
        MEMO_Camera->moveCursor(QTextCursor::Start);
        return;
    }
    const logic::IoSwitches s = logic::ReadIoSwitches(d, kind, item);
    // From here on the kind is input or output, the camera case having returned. Both use the same
    // steps on their own widgets.
    QCheckBox* popup = kind == logic::kInput ? CHECKBOX_DiPopup : CHECKBOX_DoPopup;
    QCheckBox* ext = kind == logic::kInput ? CHECKBOX_DiExtMsg : CHECKBOX_DoExtMsg;
    QCheckBox* log = kind == logic::kInput ? CHECKBOX_DiLog : CHECKBOX_DoLog;
    QPlainTextEdit* memo = kind == logic::kInput ? MEMO_DI : MEMO_DO;
    popup->setChecked(s.popup);
    ext->setChecked(s.popupMessage);
    // Set directly for the same reason as the motion boxes: an unchanged popup box sends no
    // signal.
    ext->setEnabled(s.popup);
    log->setChecked(s.log);
    memo->setPlainText(message);
}

// Writes the boxes and the message on display into the current slot. With no item shown,
// alarmItem_ is -1 and nothing happens, so it can be called for an empty list. Disabled boxes are
// read like the others, so their check marks are passed on too.
void TFORM_Setup::StoreAlarmItem(logic::SourceKind kind) {
    const int item = alarmItem_[static_cast<std::size_t>(kind)];
    if (!loaded_ || item < 0) return;
    DVR_CONFIG& d = *Slot(current_);
    if (kind == logic::kCamera) {
        logic::CameraSwitches s;
        s.popupMotion = CHECKBOX_PopupMotion->isChecked();
        s.popupNoSignal = CHECKBOX_PopupNoSignal->isChecked();
        s.popupCaptureFail = CHECKBOX_PopupCaptureFail->isChecked();
        s.popupMessage = CHECKBOX_PopupExtMsg->isChecked();
        s.motionEnabled = CHECKBOX_MotionEnabled->isChecked();
        s.audioMotion = CHECKBOX_AudioMotion->isChecked();
        s.audioNoSignal = CHECKBOX_AudioNoSignal->isChecked();
        s.audioCaptureFail = CHECKBOX_AudioCaptureFail->isChecked();
        s.logMotion = CHECKBOX_LogMotion->isChecked();
        s.logNoSignal = CHECKBOX_LogNoSignal->isChecked();
        s.logCaptureFail = CHECKBOX_LogCaptureFail->isChecked();
        logic::StoreCameraSwitches(d, item, s);
        // Camera messages are cut twice, by characters and then by bytes, since a text within the
        // character limit can still exceed the record's bytes in UTF-8. Input and output messages
        // below have the byte limit alone.
        d.EXT_MSG[logic::kCamera][static_cast<std::size_t>(item)] = logic::FirstBytes(
            logic::FirstCharacters(MEMO_Camera->toPlainText().toStdString(), logic::kCameraMessageStored), cms::kExtMsgMax);
        return;
    }
    const bool input = kind == logic::kInput;
    logic::IoSwitches s;
    s.popup = (input ? CHECKBOX_DiPopup : CHECKBOX_DoPopup)->isChecked();
    s.popupMessage = (input ? CHECKBOX_DiExtMsg : CHECKBOX_DoExtMsg)->isChecked();
    s.log = (input ? CHECKBOX_DiLog : CHECKBOX_DoLog)->isChecked();
    logic::StoreIoSwitches(d, kind, item, s);
    d.EXT_MSG[kind][static_cast<std::size_t>(item)] =
        logic::FirstBytes((input ? MEMO_DI : MEMO_DO)->toPlainText().toStdString(), cms::kExtMsgMax);
}

void TFORM_Setup::StoreAlarmSwitches() {
    // An item is otherwise stored when the selection moves on or a copy is made, so the one on
    // display for each kind has to be flushed before the slot is used.
    for (logic::SourceKind kind : {logic::kCamera, logic::kInput, logic::kOutput}) StoreAlarmItem(kind);
}

// Cleans and shortens the message after each edit and puts the result back if it differs.
// Programmatic loads are skipped through the flag.
void TFORM_Setup::MessageEdited(QPlainTextEdit* editor) {
    if (fillingAlarms_) return;
    const QString text = editor->toPlainText();
    int removed = 0;
    QString cleaned = QString::fromStdString(logic::RemoveMessageCharacters(text.toStdString(), &removed));
    if (cleaned.size() > logic::kEditorMaxCharacters) cleaned.truncate(logic::kEditorMaxCharacters);
    if (cleaned == text) return;
    // The caret moves back by the number of characters removed: at 5 with one removed it goes to
    // 4. Clamping keeps it inside the text when truncation or removal has made that shorter.
    const int caret = std::clamp(editor->textCursor().position() - removed, 0, int(cleaned.size()));
    // Without the blocker setPlainText would fire textChanged and call this method again from
    // within itself.
    const QSignalBlocker quiet(editor);
    editor->setPlainText(cleaned);
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(caret);
    editor->setTextCursor(cursor);
}

// Marks the alarm data as changed when a key or mouse button is released in a message memo.
// Releases come from the operator, unlike textChanged, which loading an item fires as well; an
// arrow key or a plain click counts too. The event is passed on, so the memos work as usual.
bool TFORM_Setup::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease || event->type() == QEvent::MouseButtonRelease) {
        for (QPlainTextEdit* memo : {MEMO_Camera, MEMO_DI, MEMO_DO}) {
            if (watched == memo || watched == memo->viewport()) MarkChanged(Change::kAlarm);
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Copies the selected item's alarm settings to the items ticked in a dialog. The tag runs from 1
// to 3 and is range-checked before it becomes a kind.
void TFORM_Setup::BUTTON_CopyToClick(int tag) {
    if (!loaded_ || tag < 1 || tag > 3) return;
    const auto kind = static_cast<logic::SourceKind>(tag - 1);
    QListWidget* list = AlarmList(kind);
    const int source = list->currentRow();
    if (source < 0 || list->count() == 0) return;

    // One entry per list row, in the same order, so that an entry's index is also the channel's
    // index when the answer is read.
    std::vector<TFRAME_SelectDevice::DEVICE_STATUS> entries;
    for (int i = 0; i < list->count(); ++i) {
        TFRAME_SelectDevice::DEVICE_STATUS e;
        e.Caption = list->item(i)->text().toStdString();
        // The source is shown ticked but disabled, so the operator sees where the settings come
        // from and cannot change it.
        e.Checked = i == source;
        e.Visible = true;
        e.Tag = i;
        e.Enabled = i != source;
        entries.push_back(std::move(e));
    }
    bool ok = false;
    {
        auto dialog = std::make_unique<TFORM_CopyCam>(this);
        dialog->SetLanguage(siLang1.language());
        dialog->TFRAME_SelectDevice1->SetDeviceList(entries.data(), static_cast<int>(entries.size()));
        const QPointer<TFORM_Setup> alive(this);
        const int result = cmsmain::CurrentDialogs().Exec(*dialog);
        // The dialog's event loop may have outlived this window; the steps after it use members.
        if (!alive) return;
        if (result == QDialog::Accepted) {
            int count = 0;
            dialog->TFRAME_SelectDevice1->GetDeviceList(entries.data(), &count);
            assert(count <= static_cast<int>(entries.size()) && "DevCount <= target->Count");
            ok = true;
        }
    }
    if (!ok) return;
    // The copy reads from the slot, not from the boxes, so changes on display must be stored first
    // or the targets would get the old settings.
    StoreAlarmItem(kind);
    DVR_CONFIG& d = *Slot(current_);
    for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
        // The source comes back ticked as well and is skipped. With source 0 and ticks on 0 and 2,
        // item 2 alone is written. The targets are not on display, so the boxes need no reload.
        if (entries[static_cast<std::size_t>(i)].Checked && i != source) logic::CopyAlarmSwitches(d, kind, source, i);
    }
}

// ---- health ----

void TFORM_Setup::ResetHealthGrids() {
    // Brings each grid back to a header and one blank row, so the results of an earlier check do
    // not remain beside a new one. The headers are written again after the clearing, in the
    // current language.
    for (QTableWidget* grid : {STRINGGRID_Disk, STRINGGRID_CameraStatus, STRINGGRID_Boot}) {
        cmsmain::SetGridRows(grid, 2);
        cmsmain::ClearGridRows(grid);
    }
    LABEL_CameraCount->clear();
    const char* disk[] = {"IDS_124", "IDS_125", "IDS_126", "IDS_127", "IDS_128", "IDS_129", "IDS_130"};
    for (int c = 0; c < 7; ++c) SetCellText(STRINGGRID_Disk, 0, c, siLang1.q(disk[c]));
    SetCellText(STRINGGRID_CameraStatus, 0, 0, "CAM");
    SetCellText(STRINGGRID_CameraStatus, 0, 1, siLang1.q("IDS_130"));
    SetCellText(STRINGGRID_Boot, 0, 0, siLang1.q("IDS_132"));
    SetCellText(STRINGGRID_Boot, 0, 1, siLang1.q("IDS_133"));
    FitHealthColumns();
}

// Widths depend on the texts, so this runs after a reset and again after new values are filled in.
// A 0 in the table sets no minimum.
void TFORM_Setup::FitHealthColumns() {
    // The designed widths are the least a column gets; a larger disk or a
    // longer word widens its column rather than losing its first digits.
    static constexpr int kDisk[] = {70, 70, 0, 0, 0, 70, 0};
    // Gives a minimum for the first column alone.
    static constexpr int kNumbered[] = {30};
    cmsmain::FitColumnsToTexts(STRINGGRID_Disk, kDisk);
    cmsmain::FitColumnsToTexts(STRINGGRID_CameraStatus, kNumbered);
    cmsmain::FitColumnsToTexts(STRINGGRID_Boot, kNumbered);
}

// Hides the grids behind a text, with or without the Retry button. The cover shares its cell with
// the content, so it is raised to lie on top.
void TFORM_Setup::CoverHealthPage(const std::string& text, bool retry) {
    PANEL_HealthCover->setText(QString::fromStdString(text));
    BUTTON_Retry->setVisible(retry);
    PANEL_HealthCover->show();
    PANEL_HealthCover->raise();
}

void TFORM_Setup::BUTTON_HealthRefreshClick() { RunHealthCheck(); }

// Starts a health request for the current device and returns at once: 0 means started or not
// armed, not that the device is well. A nonzero code is returned when no device is loaded. The
// outcome arrives later in HealthCheckDone.
long TFORM_Setup::RunHealthCheck() {
    if (!healthArmed_) return 0;
    if (!loaded_) return static_cast<long>(0x80004005u);
    ResetHealthGrids();
    BUTTON_Retry->show();
    // The former request is told to stop before a new one starts, so that pressing Refresh
    // repeatedly does not leave several running for this page.
    if (healthAbort_) healthAbort_->Abort();
    healthQueries_.Cancel();

    const DVR_CONFIG& d = *Slot(current_);
    CoverHealthPage(Text("Waiting"), false);
    // Shared between this window, which may abort, and the request, which checks it. Shared
    // ownership keeps the object alive for whichever finishes last.
    auto abort = std::make_shared<cmsmain::RequestAbort>();
    healthAbort_ = abort;
    healthRunning_ = true;
    struct Reply {
        int result = 0;
        int status = 0;
        std::string body;
    };
    platform::Clock* clock = services_.clock ? services_.clock : &platform::SystemClock();
    const long timeout = services_.healthTimeoutMs;
    // The login is copied into the task, which therefore does not touch the slot while the
    // operator edits it or selects another device. The task works on its captures alone; widgets
    // are touched in the second lambda.
    healthQueries_.Run<Reply>(
        [login = cmsmain::DvrLogin{d.IP, d.PORT, d.USER_NAME, d.USER_PASSWD}, clock, timeout, abort](std::stop_token) {
            Reply r;
            std::string headers;
            r.result = cmsmain::HttpGetWithTimeout(login.host, static_cast<int>(login.port), kHealthPath, login.user,
                                                   login.password, headers, r.body, r.status, timeout, kHealthLimit,
                                                   *clock, abort.get());
            return r;
        },
        [this](Reply r) { HealthCheckDone(r.result, r.status, r.body); });
    return 0;
}

// Ends a check: either the cover stays with the reason, or it is lifted and the grids are filled
// from the body. The transport result and HTTP status are judged before any of the body is read.
void TFORM_Setup::HealthCheckDone(int result, int status, const std::string& body) {
    healthRunning_ = false;
    const logic::HealthVerdict verdict = logic::JudgeHealth(result, status);
    if (!verdict.ok) {
        // The verdict also decides whether trying again is offered.
        CoverHealthPage(Text(verdict.textId.c_str()), verdict.retry);
        return;
    }
    PANEL_HealthCover->hide();
    const cmsmain::HealthReport report = cmsmain::ReadHealthReport(body, {Text("IDS_95"), Text("IDS_97"), Text("IDS_98")});
    if (!report.disks.empty()) {
        // One row more than there are disks, for the header: two disks give three rows. With no
        // disks the blank row from the reset stays; the camera and start-up grids below follow the
        // same rule.
        cmsmain::SetGridRows(STRINGGRID_Disk, static_cast<int>(report.disks.size()) + 1);
        for (std::size_t r = 0; r < report.disks.size(); ++r) {
            for (int c = 0; c < 7; ++c) {
                SetCellText(STRINGGRID_Disk, static_cast<int>(r) + 1, c, QString::fromStdString(report.disks[r][static_cast<std::size_t>(c)]));
            }
            // The flags may be fewer than the disks, so the index is checked first. A failing disk
            // gets its last column in red.
            if (r < report.failing.size() && report.failing[r]) {
                STRINGGRID_Disk->item(static_cast<int>(r) + 1, 6)->setForeground(QColor(Qt::red));
            }
        }
    }
    // Fitted here as well as at the end, because an incomplete report leaves on the next line. The
    // disks read so far stay visible, and the camera and start-up parts stay blank.
    FitHealthColumns();
    if (!report.complete) return;
    LABEL_CameraCount->setText(QString::fromStdString(report.cameraCount));
    if (!report.cameras.empty()) {
        cmsmain::SetGridRows(STRINGGRID_CameraStatus, static_cast<int>(report.cameras.size()) + 1);
        for (std::size_t r = 0; r < report.cameras.size(); ++r) {
            SetCellText(STRINGGRID_CameraStatus, static_cast<int>(r) + 1, 0, QString::fromStdString(report.cameras[r][0]));
            SetCellText(STRINGGRID_CameraStatus, static_cast<int>(r) + 1, 1, QString::fromStdString(report.cameras[r][1]));
        }
    }
    if (!report.startUps.empty()) {
        cmsmain::SetGridRows(STRINGGRID_Boot, static_cast<int>(report.startUps.size()) + 1);
        for (std::size_t r = 0; r < report.startUps.size(); ++r) {
            SetCellText(STRINGGRID_Boot, static_cast<int>(r) + 1, 0, QString::fromStdString(report.startUps[r][0]));
            SetCellText(STRINGGRID_Boot, static_cast<int>(r) + 1, 1, QString::fromStdString(report.startUps[r][1]));
        }
    }
    // The camera and start-up texts were added after the first fitting and need their own.
    FitHealthColumns();
}
