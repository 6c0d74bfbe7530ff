/*
 * Lets the user add and delete monitors and assign each a screen, working on a private copy of the
 * configuration's monitor list. Adding, deleting and picking a screen change monitors_ at once,
 * and the table is rebuilt from it after an add or delete. Table row i stands for monitors_[i],
 * which the handlers rely on. OK and Cancel merely close the dialog: the caller takes the result
 * with GetConfigData, and discards the edits by not calling it.
 */
#include "cmsmain/TFORM_MultiScreenSetup.h"

#include <algorithm>
#include <cassert>

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "cmsmain/Dialogs.h"
#include "cmsmain/TFORM_EnterName.h"

namespace {

// IDS_0 accompanies each message shown here, while IDS_3 is no message but the name stored in a
// new monitor's first view.
const platform::TextTableRegistration kMultiScreenSetupTexts("TFORM_MultiScreenSetup", {
    {"IDS_0", "Velmora"},
    {"IDS_1", "Tag name empty"},
    {"IDS_2", "Tag name duplicated!"},
    {"IDS_3", "[Last]"},
    {"IDS_4", "Main Monitor can't delete!"},
    {"IDS_5", "Exceed the limit of 16 monitors."},
});

constexpr int kNewViewSplit = 12;

}  // namespace

TFORM_MultiScreenSetup::TFORM_MultiScreenSetup(QWidget* owner, const std::vector<std::string>& screenNames,
                                               const CMS_CONFIG_DATA* configData)
    : QDialog(owner) {
    // A precondition rather than a runtime check: assert disappears in NDEBUG builds and
    // configData is dereferenced right after.
    assert(configData && screenNames.size() > 0 && "ConfigData && UserScreenName.size() > 0");
    monitors_ = configData->MONITOR_LIST;
    screenCount_ = configData->SCREEN_COUNT;
    screenNames_ = screenNames;
    setObjectName("FORM_MultiScreenSetup");
    setWindowTitle("Multi-Screen Setup");

    VALUELISTEDIT_ScreenSetupList = new QTableWidget(0, 2, this);
    VALUELISTEDIT_ScreenSetupList->setObjectName("VALUELISTEDIT_ScreenSetupList");
    VALUELISTEDIT_ScreenSetupList->setHorizontalHeaderLabels({"AP Name", "Screen ID"});
    VALUELISTEDIT_ScreenSetupList->verticalHeader()->hide();
    VALUELISTEDIT_ScreenSetupList->horizontalHeader()->setStretchLastSection(true);
    VALUELISTEDIT_ScreenSetupList->setSelectionBehavior(QAbstractItemView::SelectRows);
    VALUELISTEDIT_ScreenSetupList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Names can't be typed into the table, so a new one enters only through BUTTON_AddClick and
    // its CheckNewName test.
    VALUELISTEDIT_ScreenSetupList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VALUELISTEDIT_ScreenSetupList->setColumnWidth(0, 160);

    BUTTON_Add = new QPushButton("Add monitor", this);
    BUTTON_Add->setObjectName("BUTTON_Add");
    BUTTON_Delete = new QPushButton("Delete monitor", this);
    BUTTON_Delete->setObjectName("BUTTON_Delete");
    BUTTON_OK = new QPushButton("OK", this);
    BUTTON_OK->setObjectName("BUTTON_OK");
    BUTTON_Cancel = new QPushButton("Cancel", this);
    BUTTON_Cancel->setObjectName("BUTTON_Cancel");
    auto* edit = new QHBoxLayout;
    edit->addWidget(BUTTON_Add);
    edit->addWidget(BUTTON_Delete);
    edit->addStretch(1);
    auto* close = new QHBoxLayout;
    close->addStretch(1);
    close->addWidget(BUTTON_OK);
    close->addWidget(BUTTON_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(edit);
    layout->addWidget(VALUELISTEDIT_ScreenSetupList, 1);
    layout->addLayout(close);
    resize(420, 360);

    connect(BUTTON_Add, &QPushButton::clicked, this, &TFORM_MultiScreenSetup::BUTTON_AddClick);
    connect(BUTTON_Delete, &QPushButton::clicked, this, &TFORM_MultiScreenSetup::BUTTON_DeleteClick);
    connect(BUTTON_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BUTTON_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Needs the table and the copied members, so it comes after both are set up.
    FillScreenList();
}

// Overwrites just these two fields and leaves the rest of configData as the caller had it. The
// screen count goes back as it came in, since none of the dialog's handlers changes it.
void TFORM_MultiScreenSetup::GetConfigData(CMS_CONFIG_DATA* configData, std::vector<std::string>& screenNames) const {
    assert(configData && screenNames.size() > 0 && "ConfigData && UserScreenName.size() > 0");
    configData->MONITOR_LIST = monitors_;
    configData->SCREEN_COUNT = screenCount_;
}

// Rebuilds all rows from monitors_. Emptying the table also deletes the old pick lists and drops
// the current row.
void TFORM_MultiScreenSetup::FillScreenList() {
    QTableWidget* list = VALUELISTEDIT_ScreenSetupList;
    // Keeps the table from emitting its own signals while it is half filled; the pick lists are
    // separate objects and aren't blocked.
    QSignalBlocker quiet(list);
    list->setRowCount(0);
    // The pick lists reach screen n at most, and no further than the names.
    const int last = std::min<int>(screenCount_, int(screenNames_.size()) - 1);
    for (std::size_t i = 0; i < monitors_.size(); ++i) {
        const USER_MONITOR_DATA& m = monitors_[i];
        const int row = list->rowCount();
        list->insertRow(row);
        list->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(m.NAME)));
        const bool main = m.TYPE == cms::kScreenMain;
        // A stored screen number outside the names gives an empty text instead of an access past
        // the vector's end.
        const QString shown = m.SCREEN_ID >= 0 && m.SCREEN_ID < int(screenNames_.size())
                                  ? QString::fromStdString(screenNames_[std::size_t(m.SCREEN_ID)])
                                  : QString();
        if (main) {
            // The main window's screen is not chosen here.
            list->setItem(row, 1, new QTableWidgetItem(shown));
            continue;
        }
        auto* pick = new QComboBox;
        pick->setObjectName("PickList");
        pick->setEditable(false);
        // The bound is inclusive: a screen count of 2 with four names gives last = 2 and three
        // entries, while with two names last is 1 and both are listed.
        for (int k = 0; k <= last; ++k) pick->addItem(QString::fromStdString(screenNames_[std::size_t(k)]));
        // findText gives -1 for a screen that isn't in the list, which leaves the box with no
        // choice; the stored SCREEN_ID stays until the user picks one.
        pick->setCurrentIndex(pick->findText(shown, Qt::MatchExactly));
        list->setCellWidget(row, 1, pick);
        // activated fires only on a user's choice, so the setCurrentIndex above writes nothing
        // back. The row captured by value stays right because each add or delete recreates the
        // pick lists.
        connect(pick, &QComboBox::activated, this, [this, row](int position) {
            VALUELISTEDIT_ScreenSetupListStringsChange(row, position);
        });
    }
}

// Pick lists start at screen 0, so position 2 on an added monitor stores SCREEN_ID 2. No refill is
// needed, as the box already shows the choice.
void TFORM_MultiScreenSetup::VALUELISTEDIT_ScreenSetupListStringsChange(int row, int position) {
    if (row < 0 || row >= int(monitors_.size()) || position < 0) return;
    USER_MONITOR_DATA& m = monitors_[std::size_t(row)];
    m.SCREEN_ID = m.TYPE == cms::kScreenMain ? position + 1 : position;
}

// Compares exactly and case-sensitively, the main monitor's entry included: "Left" and "left" may
// both exist, and a name made of spaces isn't empty.
TFORM_MultiScreenSetup::NameCheck TFORM_MultiScreenSetup::CheckNewName(const std::string& name) const {
    if (name.empty()) return NameCheck::kEmpty;
    for (const USER_MONITOR_DATA& m : monitors_) {
        if (m.NAME == name) return NameCheck::kDuplicated;
    }
    return NameCheck::kOk;
}

void TFORM_MultiScreenSetup::BUTTON_AddClick() {
    // Tested before the name is asked for, so a full list never opens the name dialog. The main
    // entry counts towards the limit too.
    if (monitors_.size() >= kMaxMonitors) {
        cmsmain::ShowMessage(this, siLang1("IDS_5"), siLang1("IDS_0"));
        return;
    }
    TFORM_EnterName enter(this);
    enter.SetLanguage(siLang1.language());
    if (cmsmain::CurrentDialogs().Exec(enter) != QDialog::Accepted) return;
    const std::string name = enter.EDIT_Name->text().toStdString();
    // A refused name ends the whole add with monitors_ unchanged; the user has to press the button
    // again.
    switch (CheckNewName(name)) {
        case NameCheck::kEmpty:
            cmsmain::ShowMessage(this, siLang1("IDS_1"), siLang1("IDS_0"));
            return;
        case NameCheck::kDuplicated:
            cmsmain::ShowMessage(this, siLang1("IDS_2"), siLang1("IDS_0"));
            return;
        case NameCheck::kOk:
            break;
    }
    USER_MONITOR_DATA m;
    m.NAME = name;
    m.SCREEN_ID = 0;
    m.TYPE = cms::kScreenMonitor;
    POS_SET_DATA view;
    // The text is copied in the language current at this moment and stays so in the configuration,
    // whatever language is set later.
    view.NAME = siLang1("IDS_3");
    view.SPLIT_MODE = kNewViewSplit;
    view.SEQ_MODE = 0;
    view.SEQ_SPLIT = 0;
    // The POS_SET_DATA defaults are the empty windows (no DVR, camera -1)
    // and empty tour steps (no DVR, camera 0).
    m.POS_SET_LIST.push_back(std::move(view));
    // Appended at the end, so existing entries keep their row numbers.
    monitors_.push_back(std::move(m));
    FillScreenList();
}

void TFORM_MultiScreenSetup::BUTTON_DeleteClick() {
    const int row = VALUELISTEDIT_ScreenSetupList->currentRow();
    // currentRow is -1 when no row is current, as after a rebuild.
    if (row < 0 || row >= int(monitors_.size())) return;
    if (monitors_[std::size_t(row)].TYPE == cms::kScreenMain) {
        // The answer is ignored: whichever button is pressed, the main entry stays.
        cmsmain::AskAbortRetryIgnore(this, siLang1("IDS_4"), siLang1("IDS_0"));
        return;
    }
    // Later entries move up by one: deleting row 1 of four turns rows 2 and 3 into 1 and 2. The
    // refill must follow, or the old pick lists would write to the wrong monitor.
    monitors_.erase(monitors_.begin() + row);
    FillScreenList();
}
