// What the engine reports, as the operator reads it: the status codes in
// the system and connection logs and the program log, the disk alarm
// without recycling help, new recording dates in the tree; and the commands
// that suspend, resume or restart the scheduler's work, or stop it around
// the schedule setup and the files check.
#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include "backup/console/TFORM_DVRList.h"
#include "backup/console/TFORM_FilesHealth.h"
#include "backup/console/TFORM_HistoryLog.h"
#include "backup/console/TFORM_Main.h"
#include "backup/data/DateTimeTexts.h"
#include "backup/data/TFORM_ADODataSetCenter.h"
#include "backup/engine/EngineMessages.h"
#include "controls/Dialogs.h"
#include "platform/EventLoopWait.h"
#include "controls/Skin.h"
#include "libcms/config/CmsConfig.h"
#include "platform/ComDate.h"

namespace fennick {

namespace {

// The placeholders must match the arguments given by OnBackupStatus and OnDiskAlarm: IDS_435 takes
// the number of deleted files as %d, the other texts with a placeholder take one string as %s.
const platform::TextTableRegistration kMainStatusTexts("fennick::TFORM_Main", {
    {"IDS_416", "Downloading %s"},
    {"IDS_418", "Download %s successful."},
    {"IDS_420", "Connect error while downloading %s ."},
    {"IDS_422", "Disk error while downloading %s ."},
    {"IDS_424", "Password error while downloading %s ."},
    {"IDS_430", "Not found when downloading %s."},
    {"IDS_434", "Disk %s GC start"},
    {"IDS_435", "GC Delete %d Files"},
    {"IDS_436", "DVR %s backup start"},
    {"IDS_437", "DVR %s backup finished"},
    {"IDS_438", "DVR %s backup suspend"},
    {"IDS_439", "DVR %s backup resume"},
    {"IDS_440", "Videodata of DVR %s   sync start"},
    {"IDS_441", "Videodata of DVR %s   sync finished"},
    {"IDS_444", "DVR %s connect okay"},
    {"IDS_445", "DVR %s connect fail"},
    {"IDS_446", "Enter bandwidth setup"},
    {"IDS_447", "Enter recycle setup"},
    {"IDS_448", "Enter alarm setup"},
    {"IDS_449", "Enter auto-login setup"},
    {"IDS_451", "Disk freespace of drive %s is too small.\n\n Press OK to stop backup on the disk"},
    {"IDS_452", "Warning! GC unavaliable"},
});

// Where a status code's line goes and what it names.
enum class StatusKind { kDownload, kDvr, kSetting, kDrive, kRecycled };

struct StatusEntry {
    int code;
    const char* text;
    StatusKind kind;
};

// A code that is absent here is ignored by OnBackupStatus. 6310, 6320 and 6330 come from the setup
// commands, 6430 and 6440 from the suspend and resume commands. A new code should have four digits
// starting with 6, since WriteLog is given a constant 6 as its first part.
constexpr StatusEntry kStatusEntries[] = {
    {6110, "IDS_418", StatusKind::kDownload}, {6121, "IDS_420", StatusKind::kDownload},
    {6122, "IDS_422", StatusKind::kDownload}, {6123, "IDS_424", StatusKind::kDownload},
    {6126, "IDS_430", StatusKind::kDownload}, {6140, "IDS_416", StatusKind::kDownload},
    {6220, "IDS_434", StatusKind::kDrive},    {6221, "IDS_435", StatusKind::kRecycled},
    {6310, "IDS_446", StatusKind::kSetting},  {6320, "IDS_447", StatusKind::kSetting},
    {6330, "IDS_448", StatusKind::kSetting},  {6340, "IDS_449", StatusKind::kSetting},
    {6410, "IDS_436", StatusKind::kDvr},      {6420, "IDS_437", StatusKind::kDvr},
    {6430, "IDS_438", StatusKind::kDvr},      {6440, "IDS_439", StatusKind::kDvr},
    {6710, "IDS_440", StatusKind::kDvr},      {6720, "IDS_441", StatusKind::kDvr},
    {6910, "IDS_444", StatusKind::kDvr},      {6920, "IDS_445", StatusKind::kDvr},
};

constexpr int kSystemLogLines = 100;
constexpr int kConnectLogLines = 2000;

// The program log's digits of a four-digit code.
void CodeDigits(int code, int* p2, int* p3, int* p4) {
    *p2 = code / 100 % 10;
    *p3 = code / 10 % 10;
    *p4 = code % 10;
}

std::string NowText() {
    return backup::DateTimeText(platform::DateFromTimePoint(std::chrono::system_clock::now()));
}

}  // namespace

// Builds the file part of a download line, with a leading space: date D and file F give ' \D\F'. A
// file reported by the scheduler takes precedence, and if its name is empty the result is empty
// without trying the task's slot.
std::string TFORM_Main::StatusFile(int dvr) const {
    const backup::StatusFile* reported = m_TaskCenter ? m_TaskCenter->CurrentStatusFile() : nullptr;
    if (reported) {
        if (reported->fileName.empty()) return {};
        return " \\" + reported->videoDate + "\\" + reported->fileName;
    }
    // A code the window raised itself: the task's first slot names the file.
    backup::TTask* task = m_TaskCenter ? m_TaskCenter->task(dvr) : nullptr;
    if (!task || task->downloaderInfo[0].fileName.empty()) return {};
    return " \\" + task->downloaderInfo[0].videoDate + "\\" + task->downloaderInfo[0].fileName;
}

// Turns one status code into a program log entry and a line in one of the two log grids. The
// meaning of value depends on the kind: a DVR index, a drive number or a count of deleted files.
// Downloads go to the connection log, the rest to the system log.
void TFORM_Main::OnBackupStatus(int code, LPARAM value) {
    const StatusEntry* entry = nullptr;
    for (const StatusEntry& e : kStatusEntries) {
        if (e.code == code) entry = &e;
    }
    if (!entry) return;
    const int dvr = static_cast<int>(value);
    // Drive numbers and file counts are not indexes into m_TaskInfo, so only the other kinds are
    // range-checked before the name is looked up.
    const bool carriesDvr = entry->kind != StatusKind::kDrive && entry->kind != StatusKind::kRecycled;
    if (carriesDvr && (value < 0 || value >= static_cast<LPARAM>(m_TaskInfo.size()))) return;
    int p2 = 0, p3 = 0, p4 = 0;
    // 6121 gives 1, 2 and 1, the parts that follow the constant 6 in WriteLog.
    CodeDigits(code, &p2, &p3, &p4);
    const std::string name = carriesDvr ? m_TaskInfo[static_cast<std::size_t>(dvr)].dvrName : std::string();
    switch (entry->kind) {
    case StatusKind::kDownload: {
        backup::TTask* task = m_TaskCenter ? m_TaskCenter->task(dvr) : nullptr;
        if (!task) return;
        const backup::StatusFile* reported = m_TaskCenter->CurrentStatusFile();
        const int camera = reported ? reported->camera : task->downloaderInfo[0].camera;
        const std::string file = StatusFile(dvr);
        const std::string message = siLang1.Format(entry->text, {file});
        WriteLog(6, p2, p3, p4, 1, dvr, camera, 0, 0, file, "", "");
        AddConnectLog(message, dvr, camera);
        return;
    }
    case StatusKind::kDrive: {
        // Drives are numbered in the order the scheduler met them; the
        // message names the volume, as the storage page does.
        std::string drive = m_TaskCenter ? m_TaskCenter->DriveName(dvr) : std::string();
        if (drive.empty()) drive = std::to_string(dvr);
        const std::string message = siLang1.Format(entry->text, {drive});
        WriteLog(6, p2, p3, p4, 1, 0, 0, 0, 0, message, drive, "");
        AddSystemLog(message);
        return;
    }
    case StatusKind::kRecycled: {
        // Here dvr holds the number of deleted files: 12 reads as 'GC Delete 12 Files'.
        const std::string message = siLang1.Format(entry->text, {dvr});
        WriteLog(6, p2, p3, p4, 1, 0, 0, 0, dvr, "", "", "");
        AddSystemLog(message);
        if (m_DiskAlarmBox) {
            QPointer<TFORM_AlarmMessage> box = m_DiskAlarmBox;
            // The close is queued so that it runs from the event loop after this handler, and the
            // captured QPointer turns it into nothing if the box is deleted first. Closing ends
            // the Exec in ShowDiskAlarmBox, which then deletes the box.
            QMetaObject::invokeMethod(box, [box] { if (box) box->close(); }, Qt::QueuedConnection);
        }
        return;
    }
    case StatusKind::kSetting:
        WriteLog(6, p2, p3, p4, 1, 0, 0, 0, 0, "", "", "");
        AddSystemLog(siLang1(entry->text));
        return;
    case StatusKind::kDvr:
        // A suspended DVR gets no start or finish line; suspending and resuming have lines of
        // their own.
        if ((code == 6410 || code == 6420) && m_TaskCenter && m_TaskCenter->IsSuspend(dvr)) return;
        WriteLog(6, p2, p3, p4, 1, dvr, 0, 0, 0, name, "", "");
        AddSystemLog(siLang1.Format(entry->text, {name}));
        return;
    }
}

// Reacts once to a drive short of space: writes the log, warns the operator, then stops the tasks
// of the DVRs whose folders lie on that drive. A drive unknown to the list or no longer in the
// normal state is ignored.
void TFORM_Main::OnDiskAlarm(int drive) {
    const std::string name = m_TaskCenter ? m_TaskCenter->DriveName(drive) : std::string();
    std::string* state = name.empty() ? nullptr : m_DriveAlarm.State(name);
    if (!state || *state != kDriveNormal) return;
    QPointer<TFORM_Main> self(this);
    WriteLog(6, 6, 2, 0, 1, 0, 0, 0, 0, "0", "", "");
    *state = kDriveStopped;
    // The state is changed before this call because the message waits for the operator, and an
    // alarm arriving meanwhile must find the drive no longer normal. The state pointer is not used
    // afterwards, as RefreshDriveList may have cleared the list by then.
    cmsmain::ShowMessage(this, siLang1.Format("IDS_451", {name}), siLang1("IDS_452"), cmsmain::Dialogs::Icon::kWarning);
    if (!self || !m_TaskCenter || !m_Config) return;
    const int count = std::clamp(m_Config->DVR_COUNT, 0, 64);
    for (int i = 0; i < count; ++i) {
        const std::string& dir = m_Config->BACKUP_SCHEDULE[static_cast<std::size_t>(i)].DIR;
        if (dir.empty()) continue;
        const std::optional<DiskFigures> figures = services_.disk(dir);
        // The same naming rule as in RefreshDriveList, so a folder that does not answer is
        // compared by its own path. BACKUP_ENABLE is not consulted: each DVR with a folder on the
        // drive is stopped.
        if ((figures ? figures->drive : dir) == name) m_TaskCenter->StopTask(i);
    }
}

// Adds the recording dates that the tree lacks under the cameras of one DVR. Existing nodes are
// left in place, so selection and expansion survive; dates gone from the database are not removed
// here.
void TFORM_Main::RefreshDateNodes(int dvr) {
    QTreeWidgetItem* node = FindDvrNode(dvr);
    if (!node) return;
    std::vector<std::string> aliases;
    const int cameras = services_.data->GetCamAliasList(dvr, &aliases);
    bool added = false;
    for (int i = 0; i < cameras && i < node->childCount(); ++i) {
        QTreeWidgetItem* camera = node->child(i);
        std::vector<std::string> dates;
        services_.data->GetVideoDateList(dvr, i, &dates);
        for (const std::string& date : dates) {
            const QString caption = QString::fromStdString(date);
            bool known = false;
            // Dates are matched by caption. This also covers a date listed twice, since the node
            // added for the first is found when the second is looked up.
            for (int k = 0; k < camera->childCount() && !known; ++k) known = camera->child(k)->text(0) == caption;
            if (known) continue;
            auto* day = new QTreeWidgetItem(camera, {caption});
            QIcon icon;
            icon.addPixmap(QPixmap::fromImage(controls::BackupTreeImage(12)), QIcon::Normal);
            icon.addPixmap(QPixmap::fromImage(controls::BackupTreeImage(13)), QIcon::Selected);
            day->setIcon(0, icon);
            added = true;
        }
        if (added) camera->sortChildren(0, Qt::AscendingOrder);
    }
    if (dvr == m_SelectedDvr) RefreshSelectionView();
}

// --- the logs ----------------------------------------------------------------------------

void TFORM_Main::DeleteGridRow(QTableWidget* grid, int row) {
    grid->setUpdatesEnabled(false);
    grid->removeRow(row);
    grid->setUpdatesEnabled(true);
}

namespace {

// One line at the bottom of a log grid of at most `limit` lines, the oldest
// dropped first. The view's header is the Part's row 0, so line k is the
// view's row k - 1.
int AppendLogRow(QTableWidget* grid, int limit) {
    // At 100 lines with a limit of 100, row 0 goes, the rest move up and the new line becomes row
    // 99. One removal is enough because each call adds one line.
    if (grid->rowCount() >= limit) TFORM_Main::DeleteGridRow(grid, 0);
    grid->insertRow(grid->rowCount());
    return grid->rowCount() - 1;
}

}  // namespace

// Line numbers come from m_SystemLogCount and not from the row, so they keep rising after old
// lines are dropped: with the counter at 100 the next line is numbered 101 yet stands in row 99.
void TFORM_Main::AddSystemLog(const std::string& message) {
    const int row = AppendLogRow(STRINGGRID_SystemLog, kSystemLogLines);
    SetCell(STRINGGRID_SystemLog, row, 0, std::to_string(m_SystemLogCount + 1));
    SetCell(STRINGGRID_SystemLog, row, 1, NowText());
    SetCell(STRINGGRID_SystemLog, row, 2, message);
    ++m_SystemLogCount;
}

// Same scheme with its own counter. The camera is shown counting from 1, and a DVR index outside
// m_TaskInfo leaves the name empty.
void TFORM_Main::AddConnectLog(const std::string& message, int dvr, int camera) {
    const int row = AppendLogRow(STRINGGRID_ConnectLog, kConnectLogLines);
    SetCell(STRINGGRID_ConnectLog, row, 0, std::to_string(m_ConnectLogCount + 1));
    SetCell(STRINGGRID_ConnectLog, row, 1, NowText());
    const bool known = dvr >= 0 && static_cast<std::size_t>(dvr) < m_TaskInfo.size();
    SetCell(STRINGGRID_ConnectLog, row, 2, known ? m_TaskInfo[static_cast<std::size_t>(dvr)].dvrName : "");
    SetCell(STRINGGRID_ConnectLog, row, 3, std::to_string(camera + 1));
    SetCell(STRINGGRID_ConnectLog, row, 4, message);
    ++m_ConnectLogCount;
}

// --- the task list's menu and the Action menu ----------------------------------------------

void TFORM_Main::POPUPMENU_TaskStatePopup() {
    const int d = STRINGGRID_TaskList->currentRow();
    QList<QAction*> items = POPUPMENU_TaskState->actions();
    // currentRow() is -1 with nothing selected. The row number serves as the DVR index, and the
    // menu's first two actions have to be Suspend and Resume in that order.
    if (d < 0 || items.size() < 2 || !m_Config || d >= 64) return;
    const REMOTE_BACKUP_SCHEDULE& schedule = m_Config->BACKUP_SCHEDULE[static_cast<std::size_t>(d)];
    bool suspend = false;
    bool resume = false;
    // Suspend is offered while the scheduler holds a task for the DVR, Resume when it holds none
    // and the DVR is connected; a disabled schedule gets neither.
    if (schedule.BACKUP_ENABLE == "1") {
        if (m_TaskCenter && m_TaskCenter->task(d)) {
            suspend = true;
        } else {
            resume = schedule.connectState == "OK";
        }
    }
    items[0]->setEnabled(suspend);
    items[1]->setEnabled(resume);
}

// The selected row is taken as the DVR index. SetSuspend acts on the scheduler, and the posted
// 6430 makes OnBackupStatus write the log lines.
void TFORM_Main::MENUITEM_TaskListSuspendClick() {
    const int d = STRINGGRID_TaskList->currentRow();
    if (d < 0 || !m_TaskCenter) return;
    m_TaskCenter->SetSuspend(d, 1);
    PostToSelf(backup::kMsgStatus, 6430, d);
}

void TFORM_Main::MENUITEM_TaskListResumeClick() {
    const int d = STRINGGRID_TaskList->currentRow();
    if (d < 0 || !m_TaskCenter) return;
    m_TaskCenter->SetSuspend(d, 0);
    PostToSelf(backup::kMsgStatus, 6440, d);
}

void TFORM_Main::MENUITEM_SuspendAllClick() {
    if (!m_TaskCenter || !m_Config) return;
    for (int i = 0; i < std::clamp(m_Config->DVR_COUNT, 0, 64); ++i) {
        const REMOTE_BACKUP_SCHEDULE& s = m_Config->BACKUP_SCHEDULE[static_cast<std::size_t>(i)];
        if (s.BACKUP_ENABLE != "1" || s.connectState != "OK" || m_TaskCenter->IsSuspend(i)) continue;
        m_TaskCenter->SetSuspend(i, 1);
        PostToSelf(backup::kMsgStatus, 6430, i);
    }
}

void TFORM_Main::MENUITEM_ResumeAllClick() {
    if (!m_TaskCenter || !m_Config) return;
    for (int i = 0; i < std::clamp(m_Config->DVR_COUNT, 0, 64); ++i) {
        const REMOTE_BACKUP_SCHEDULE& s = m_Config->BACKUP_SCHEDULE[static_cast<std::size_t>(i)];
        // As in the popup menu, the absence of a task makes a connected DVR eligible; IsSuspend is
        // not asked.
        if (s.BACKUP_ENABLE != "1" || m_TaskCenter->task(i) || s.connectState != "OK") continue;
        m_TaskCenter->SetSuspend(i, 0);
        PostToSelf(backup::kMsgStatus, 6440, i);
    }
}

// Stop must return 0 before the tree and the schedule are rebuilt; otherwise the command ends here
// and touches nothing else.
void TFORM_Main::RefreshAllDVR1Click() {
    if (!m_TaskCenter || m_TaskCenter->Stop() != 0) return;
    QPointer<TFORM_Main> self(this);
    BuildDvrTree();
    if (!self || !m_TaskCenter) return;
    m_TaskCenter->LoadSchedule(m_Config);
    m_TaskCenter->Start();
}

// --- the commands that stop the scheduler around a dialog ------------------------------------

void TFORM_Main::ReReadAfterDialog() {
    // Expects the scheduler to be stopped. The database connection is renewed first and the
    // schedule is loaded before Start, so the restart works on what the dialog left behind. The
    // window is checked between steps because it may be destroyed while one of them runs.
    QPointer<TFORM_Main> self(this);
    InitDBConnection();
    if (!self) return;
    // The dialog may have changed folders, so the drive list is built anew instead of extended.
    RefreshDriveList(true);
    UpdateFileStateDatabase(-1);
    if (!self) return;
    BuildDvrTree();
    if (!self || !m_TaskCenter) return;
    std::string error;
    if (!m_TaskCenter->LoadSchedule(m_Config, &error)) {
        Box(siLang1.Format("IDS_BadSchedule", {error}), siLang1("IDS_1"));
        if (!self || !m_TaskCenter) return;
    }
    m_TaskCenter->Start();
    if (QTreeWidgetItem* first = TREEVIEW_Main->topLevelItem(0)) TREEVIEW_Main->setCurrentItem(first);
    RefreshSelectionView();
}

void TFORM_Main::MENUITEM_TaskSetup1Click() {
    QPointer<TFORM_Main> self(this);
    try {
        if (m_TaskCenter && m_TaskCenter->Stop() != 0) return;
        unsigned char changed = 0;
        // The dialog works on the profile through pointers and reports a change through the local
        // flag, which is read only after Exec has returned.
        QPointer<TFORM_DVRList> dialog = new TFORM_DVRList(this, &changed, &m_Config->BACKUP_GLOBAL,
                                                           &m_Config->BACKUP_SCHEDULE, &m_Config->DVR,
                                                           ScheduleServices{services_.data, &m_KeepRangeAnswers});
        dialog->SetLanguage(siLang1.language());
        cmsmain::CurrentDialogs().Exec(*dialog);
        if (!self) return;
        delete dialog.data();
        if (changed == 1) SaveConfig();
        // Runs whether or not anything changed, because the scheduler was stopped above and this
        // is what starts it again.
        ReReadAfterDialog();
    } catch (const std::exception& e) {
        if (self) Box(std::string(e.what()) + ", in TFORM_Main::MENUITEM_TaskSetup1Click()", "");
    }
}

// Same frame as the task setup, but the dialog is given only the data service, so no profile is
// saved afterwards.
void TFORM_Main::MENUITEM_FilesHealthCheck1Click() {
    QPointer<TFORM_Main> self(this);
    try {
        if (m_TaskCenter && m_TaskCenter->Stop() != 0) return;
        QPointer<TFORM_FilesHealth> dialog = new TFORM_FilesHealth(this, services_.data);
        dialog->SetLanguage(siLang1.language());
        cmsmain::CurrentDialogs().Exec(*dialog);
        if (!self) return;
        delete dialog.data();
        ReReadAfterDialog();
    } catch (const std::exception& e) {
        if (self) Box(std::string(e.what()) + ", in TFORM_Main::MENUITEM_FilesHealthCheck1Click()", "");
    }
}

void TFORM_Main::MENUITEM_OpenHistoryLog1Click() {
    // Refuses a second history window while one is open. The scheduler is left running, unlike
    // around the two dialogs above.
    if (historyOpen_) return;
    platform::ReentryGuard guard(historyOpen_);
    QPointer<TFORM_Main> self(this);
    QPointer<TFORM_HistoryLog> dialog = new TFORM_HistoryLog(this, services_.data);
    dialog->SetMode(1);
    dialog->SetLanguage(siLang1.language());
    cmsmain::CurrentDialogs().Exec(*dialog);
    if (!self) return;
    delete dialog.data();
}

void TFORM_Main::ShowLowerPage(int page) {
    PAGECONTROL_Main->setCurrentIndex(page);
    // The order must match the tabs of PAGECONTROL_Main; page 1, for example, focuses the system
    // log. Other page numbers set no focus.
    QTableWidget* grids[] = {STRINGGRID_TaskList, STRINGGRID_SystemLog, STRINGGRID_ConnectLog, STRINGGRID_HDInfo};
    if (page >= 0 && page < 4) grids[page]->setFocus();
}

}  // namespace fennick
