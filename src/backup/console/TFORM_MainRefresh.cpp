// The "Current Status" and "Network Statistic" pages: the one-second
// refresh of the task list and the download figures, the five-second
// refresh of the selection, the reset and the grids' sizing.
#include <QHeaderView>
#include <QLabel>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>

#include "backup/console/CStringGridResizing.h"
#include "backup/console/PerformanceGraph.h"
#include "backup/console/TFORM_Main.h"
#include "backup/data/BackupStatements.h"
#include "backup/data/TFORM_ADODataSetCenter.h"
#include "libcms/config/CmsConfig.h"
#include "platform/Clock.h"

namespace fennick {

namespace {

const platform::TextTableRegistration kMainRefreshTexts("fennick::TFORM_Main", {
    {"IDS_391", "Stop"},
    {"IDS_393", "Transfering"},
    {"IDS_399", "updating"},
    {"IDS_404", "Suspend"},
    {"IDS_407", "Finished"},
    {"IDS_408", "Wait"},
    {"IDS_410", "Disconnect"},
    {"IDS_413", "Download Speed: %.2f KB/s"},
    {"IDS_414", "TotalDownload: %.2f MB"},
});

}  // namespace

// Milliseconds of the clock in services_, or of the system clock if none is set, cut to 32 bits.
// The count wraps about every 49.7 days, so only an unsigned difference between two ticks stays
// right across the wrap.
std::uint32_t TFORM_Main::TickCount() const {
    const platform::Clock& clock = services_.clock ? *services_.clock : platform::SystemClock();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(clock.Now().time_since_epoch()).count();
    // 0 means "no refresh yet" to the refresh's rules.
    const auto tick = static_cast<std::uint32_t>(ms);
    return tick == 0 ? 1 : tick;
}

// Takes a snapshot of each DVR, lets statistics_.Run work out what to show, and applies the
// result. Run returns optional values, and one left unset leaves its cell or label as it was.
void TFORM_Main::Timer1Timer() {
    if (!m_TaskCenter || !m_Config) return;
    // Filled by position: IDS_399 comes seventh, after IDS_410, so sorting the ids would swap
    // captions.
    const views::RefreshTexts texts{siLang1("IDS_391"), siLang1("IDS_393"), siLang1("IDS_404"), siLang1("IDS_407"),
                                    siLang1("IDS_408"), siLang1("IDS_410"), siLang1("IDS_399"), siLang1("IDS_413"),
                                    siLang1("IDS_414")};
    const int dvrCount = std::clamp(m_Config->DVR_COUNT, 0, 64);
    std::vector<views::DvrView> dvrs(static_cast<std::size_t>(dvrCount));
    for (int i = 0; i < dvrCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        views::DvrView& d = dvrs[k];
        if (k < m_TaskInfo.size()) d.name = m_TaskInfo[k].dvrName;
        d.open = m_DvrOpen[k] != 0;
        if (d.open) {
            // One aggregate query per DVR; no camera table is walked.
            backup::DbRow row;
            // totals is set only from a successful query with at least five columns; otherwise
            // this tick has no totals for the DVR.
            if (services_.data->GetViewValues(i, backup::sql::DvrTotals(), 5, &row) == 0 && row.size() >= 5) {
                d.totals = std::array<double, 5>{row[0].Real(), row[1].Real(), row[2].Real(), row[3].Real(),
                                                 row[4].Real()};
            }
        }
        const REMOTE_BACKUP_SCHEDULE& schedule = m_Config->BACKUP_SCHEDULE[k];
        d.enabled = schedule.BACKUP_ENABLE == "1";
        d.connected = schedule.connectState == "OK";
        d.suspended = m_TaskCenter->IsSuspend(i) != 0;
        d.onceOnly = IsOnceOnly(i);
        // A DVR for which the scheduler holds no task leaves d.task unset; otherwise the task's
        // first slot stands for it.
        if (backup::TTask* task = m_TaskCenter->task(i)) {
            backup::DOWNLOADERINFO& slot = task->downloaderInfo[0];
            views::TaskView t;
            t.camera = slot.camera;
            t.fileName = slot.fileName;
            t.videoDate = slot.videoDate;
            t.percent = slot.percent;
            // Speed and received amount go in as pointers into the live slot, so the task has to
            // stay alive until Run returns.
            t.speed = &slot.speed;
            t.receivedMB = &slot.receivedMB;
            t.listing = task->listThread() != nullptr;
            d.task = t;
        }
    }
    const views::RefreshResult r = statistics_.Run(m_TaskCenter->running != 0, dvrs,
                                                   static_cast<int>(m_TaskInfo.size()),
                                                   [this] { return TickCount(); }, texts);
    // r.rows counts the header line, which is not a row of the Qt grids: 5 here means 4 rows.
    if (r.running) {
        STRINGGRID_TaskList->setRowCount(r.rows - 1);
        STRINGGRID_Download->setRowCount(r.rows - 1);
    }
    for (std::size_t i = 0; i < r.taskRows.size(); ++i) {
        const int row = static_cast<int>(i);
        // When r.running is false the row counts were not set above, so the grid grows here as
        // needed.
        if (row >= STRINGGRID_TaskList->rowCount()) STRINGGRID_TaskList->setRowCount(row + 1);
        for (int c = 0; c < 9; ++c) {
            if (r.taskRows[i][static_cast<std::size_t>(c)]) SetCell(STRINGGRID_TaskList, row, c, *r.taskRows[i][static_cast<std::size_t>(c)]);
        }
        if (r.downloadNames[i] || r.downloadMB[i]) {
            if (row >= STRINGGRID_Download->rowCount()) STRINGGRID_Download->setRowCount(row + 1);
            if (r.downloadNames[i]) SetCell(STRINGGRID_Download, row, 0, *r.downloadNames[i]);
            if (r.downloadMB[i]) SetCell(STRINGGRID_Download, row, 1, *r.downloadMB[i]);
        }
    }
    if (r.statusRate) StatusBar->findChild<QLabel*>("StatusPanel1")->setText(QString::fromStdString(*r.statusRate));
    if (r.speedLabel) LABEL_Speed->setText(QString::fromStdString(*r.speedLabel));
    if (r.totalLabel) LABEL_Totaldownload->setText(QString::fromStdString(*r.totalLabel));
    if (r.graphPoint) {
        PerformanceGraph1->DataPoint(QColor(255, 0, 0), *r.graphPoint);
        PerformanceGraph1->Update();
    }
}

// A negative m_SelectedDvr, or one past the configured count, leaves the view alone.
void TFORM_Main::Timer2Timer() {
    if (!m_TaskCenter || !m_Config) return;
    if (m_SelectedDvr >= 0 && m_SelectedDvr < std::clamp(m_Config->DVR_COUNT, 0, 64)) RefreshSelectionView();
}

// Zeroes the download column and resets the running total. Only the two format texts are filled,
// in eighth and ninth place; the seven captions before them stay empty.
void TFORM_Main::BUTTON_ResetstatisticClick() {
    const views::RefreshTexts texts{{}, {}, {}, {}, {}, {}, {}, siLang1("IDS_413"), siLang1("IDS_414")};
    for (int row = 0; row < std::min(64, STRINGGRID_Download->rowCount()); ++row) SetCell(STRINGGRID_Download, row, 1, "0");
    LABEL_Totaldownload->setText(QString::fromStdString(statistics_.Reset(texts)));
}

void TFORM_Main::FormResize() {
    for (CStringGridResizing* r : {m_ResizeTaskList.get(), m_ResizeSystemLog.get(), m_ResizeConnectLog.get(),
                                   m_ResizeHDInfo.get()}) {
        if (r) r->Resize();
    }
    // The second panel has a fixed 150 and the first takes the rest: a window 1000 wide gives 850,
    // and one under 150 gives 0 instead of a negative width.
    if (QLabel* panel0 = StatusBar->findChild<QLabel*>("StatusPanel0")) panel0->setFixedWidth(std::max(0, width() - 150));
    if (QLabel* panel1 = StatusBar->findChild<QLabel*>("StatusPanel1")) panel1->setFixedWidth(150);
    const int half = STRINGGRID_Parameter->viewport()->width() / 2;
    STRINGGRID_Download->setColumnWidth(0, half);
    STRINGGRID_Download->setColumnWidth(1, half);
    SizeFileViewColumns();
}

void TFORM_Main::SizeFileViewColumns() {
    const int w = DBGrid1->viewport()->width();
    const int columns = DBGrid1->model() ? DBGrid1->model()->columnCount() : 0;
    // The file view shows its calculated columns; the stored ones are the
    // window's own and stay out of sight.
    for (int c = 0; c < columns; ++c) DBGrid1->setColumnHidden(c, true);
    const char* shown[] = {"BeginTime", "EndTime", "Filename", "Filesize", "Status", "filestatus"};
    // The shares add up to 100 percent, less 5 pixels on the last column. A viewport of 1000 gives
    // 150 four times, then 200 and 195, which is 995 in all.
    const int widths[] = {w * 15 / 100, w * 15 / 100, w * 15 / 100, w * 15 / 100, w * 20 / 100, w * 20 / 100 - 5};
    for (int k = 0; k < 6; ++k) {
        const int column = backup::TreeviewModel::ColumnOf(shown[k]);
        // Without a model columns is 0, so nothing is shown or sized.
        if (column < 0 || column >= columns) continue;
        DBGrid1->setColumnHidden(column, false);
        // At a viewport width of 20 the last share is 4 - 5 = -1, which is raised to 0.
        DBGrid1->setColumnWidth(column, std::max(0, widths[k]));
    }
}

}  // namespace fennick
