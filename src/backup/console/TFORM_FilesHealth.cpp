/*
 * Compares the file rows of each open DVR database with the files on disk, then offers to fetch
 * the problem files again or delete them. CheckAll walks the DVRs and cameras, counts verdicts and
 * fills the summary and three problem grids; BUTTON_AdjustClick offers choices from those sums,
 * and RetryRows and DeleteRows work from the text in the grid cells. Accepted choices lead to a
 * new check. The check handles events while it runs, so checking_ keeps a second one from starting
 * and checkQueued_ remembers a resize that asks for one.
 */
#include "backup/console/TFORM_FilesHealth.h"

#include <filesystem>

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "backup/console/TFORM_Reschedule.h"
#include "backup/data/BackupStatements.h"
#include "backup/data/DateTimeTexts.h"
#include "backup/data/LocalPaths.h"
#include "backup/data/TFORM_ADODataSetCenter.h"
#include "controls/Dialogs.h"
#include "libcms/config/ConfigText.h"

namespace fennick {

namespace {

const platform::TextTableRegistration kFilesHealthTexts("TFORM_FilesHealth", {
    {"IDS_0", "Checking"},
    {"IDS_1", "Processing DVR [%s] %d/%d (%.2f %%)"},
    {"IDS_7", "Lost"},
    {"IDS_13", "Total"},
    {"IDS_14", "Successful."},
    {"IDS_15", "No"},
    {"IDS_16", "DVR Name"},
    {"IDS_17", "Healthy"},
    {"IDS_18", "NotFound"},
    {"IDS_19", "CRCError"},
    {"IDS_20", "Recycle"},
    {"IDS_21", "No."},
    {"IDS_22", "DVR"},
    {"IDS_23", "Camera"},
    {"IDS_24", "Index"},
    {"IDS_25", "FileName"},
    {"IDS_26", "Please click start"},
});

namespace fs = std::filesystem;
namespace sql = backup::sql;

// Starts with one row because the filling code keeps a spare row at the bottom: it inserts a new
// last row and writes into the one above.
QTableWidget* Grid(QWidget* parent, const char* name, int columns) {
    auto* grid = new QTableWidget(1, columns, parent);
    grid->setObjectName(name);
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// Creates the item on first use and afterwards only changes its text, which is how a row can be
// overwritten in place. The grid owns its items.
void SetCell(QTableWidget* grid, int row, int column, const QString& text) {
    auto* item = grid->item(row, column);
    if (!item) {
        grid->setItem(row, column, new QTableWidgetItem(text));
    } else {
        item->setText(text);
    }
}

QString CellText(QTableWidget* grid, int row, int column) {
    const auto* item = grid->item(row, column);
    return item ? item->text() : QString();
}

// Text that is not a number gives no value, and RetryRows and DeleteRows then pass over the row.
std::optional<long long> CellNumber(QTableWidget* grid, int row, int column) {
    const auto n = cms::ParseDecimal(CellText(grid, row, column).toStdString());
    if (!n) return std::nullopt;
    return *n;
}

}  // namespace

TFORM_FilesHealth::TFORM_FilesHealth(QWidget* owner, backup::TFORM_ADODataSetCenter* data)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      data_(data) {
    setObjectName("FORM_FilesHealth");
    setWindowTitle("File Health Check");
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    STRINGGRID_statistic = Grid(PageControl1, "STRINGGRID_statistic", 8);
    STRINGGRID_Lost = Grid(PageControl1, "STRINGGRID_Lost", 5);
    STRINGGRID_NotFound = Grid(PageControl1, "STRINGGRID_NotFound", 5);
    STRINGGRID_CRCError = Grid(PageControl1, "STRINGGRID_CRCError", 5);
    PageControl1->addTab(STRINGGRID_statistic, "Summary");
    PageControl1->addTab(STRINGGRID_Lost, "Lost");
    PageControl1->addTab(STRINGGRID_NotFound, "Not Found");
    PageControl1->addTab(STRINGGRID_CRCError, "CRC Error");
    BUTTON_Checkall = new QPushButton("Check All", this);
    BUTTON_Checkall->setObjectName("BUTTON_Checkall");
    BUTTON_Adjust = new QPushButton("Modify", this);
    BUTTON_Adjust->setObjectName("BUTTON_Adjust");
    Button1 = new QPushButton("Close", this);
    Button1->setObjectName("Button1");
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    status_ = new QLabel(StatusBar1);
    status_->setMinimumWidth(200);
    StatusBar1->addWidget(status_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BUTTON_Checkall);
    buttons->addWidget(BUTTON_Adjust);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);
    resize(640, 420);

    connect(BUTTON_Checkall, &QPushButton::clicked, this, &TFORM_FilesHealth::BUTTON_CheckallClick);
    connect(BUTTON_Adjust, &QPushButton::clicked, this, &TFORM_FilesHealth::BUTTON_AdjustClick);
    connect(Button1, &QPushButton::clicked, this, &TFORM_FilesHealth::Button1Click);
    // Needs the grids to exist, so it comes last.
    InitGrids();
}

void TFORM_FilesHealth::SetStatus(const QString& text) { status_->setText(text); }

// Brings the four grids back to headings and one empty row. The order of the ids is the order of
// the columns, and CheckAll, AddProblemRow and the row handlers address those columns by number.
void TFORM_FilesHealth::InitGrids() {
    const std::pair<QTableWidget*, std::vector<const char*>> grids[] = {
        {STRINGGRID_statistic, {"IDS_15", "IDS_16", "IDS_13", "IDS_17", "IDS_7", "IDS_18", "IDS_19", "IDS_20"}},
        {STRINGGRID_Lost, {"IDS_21", "IDS_22", "IDS_23", "IDS_24", "IDS_25"}},
        {STRINGGRID_NotFound, {"IDS_21", "IDS_22", "IDS_23", "IDS_24", "IDS_25"}},
        {STRINGGRID_CRCError, {"IDS_21", "IDS_22", "IDS_23", "IDS_24", "IDS_25"}},
    };
    for (const auto& [grid, ids] : grids) {
        grid->clearContents();
        grid->setRowCount(1);
        QStringList headings;
        for (const char* id : ids) headings << siLang1.q(id);
        grid->setHorizontalHeaderLabels(headings);
    }
    SetCell(STRINGGRID_statistic, 0, 0, siLang1.q("IDS_26"));
}

// Unlocking leaves the Modify button off; BUTTON_AdjustClick turns it on once it has seen the
// sums.
void TFORM_FilesHealth::LockButtons(bool locked) {
    BUTTON_Checkall->setEnabled(!locked);
    Button1->setEnabled(!locked);
    if (locked) BUTTON_Adjust->setEnabled(false);
}

// A resize starts a check. Qt also sends a resize event when the dialog is first shown, so opening
// it starts the first one.
void TFORM_FilesHealth::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FormResize();
}

void TFORM_FilesHealth::FormResize() {
    // A check already waiting covers this size too.
    if (checkQueued_) return;
    // Stays set until the queued call or BUTTON_CheckallClick clears it, so a drag that sends many
    // resize events asks for one check.
    checkQueued_ = true;
    // From the event loop, never from inside the resize: the check runs
    // events and may open the reschedule dialog.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (checking_) return;  // the running check picks it up at its end
            checkQueued_ = false;
            BUTTON_CheckallClick();
        },
        Qt::QueuedConnection);
}

void TFORM_FilesHealth::closeEvent(QCloseEvent* event) {
    // Closing from under a running check would leave it working on a
    // dialog the opener is about to delete.
    if (checking_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Entered from the button, from a queued resize and from BUTTON_AdjustClick after accepted
// choices. A call during a running check does nothing.
void TFORM_FilesHealth::BUTTON_CheckallClick() {
    if (checking_) return;
    QPointer<TFORM_FilesHealth> alive(this);
    CheckAll();
    if (!alive) return;
    // A resize during the check: one more.
    if (checkQueued_) {
        // Cleared before the repeat, so only a further resize during that check brings yet
        // another.
        checkQueued_ = false;
        BUTTON_CheckallClick();
        return;
    }
    BUTTON_AdjustClick();
}

void TFORM_FilesHealth::CheckAll() {
    QPointer<TFORM_FilesHealth> alive(this);
    // Set before events are processed below, since a click or a queued resize handled there would
    // otherwise start a second check on the same grids.
    checking_ = true;
    LockButtons(true);
    sums_ = {};
    InitGrids();
    QTableWidget* summary = STRINGGRID_statistic;
    for (int d = 0; d < backup::kDvrSlots && data_; ++d) {
        if (data_->IsDvrDatabaseOpen(d) != S_OK) continue;
        summary->insertRow(summary->rowCount());
        // The row above the new last one. The first DVR turns one row into two and takes row 0,
        // with the totals in row 1; the second makes it three, takes over row 1, and the totals
        // move to row 2.
        const int row = summary->rowCount() - 2;
        backup::DbRow count, name;
        if (data_->GetFirstRecord(d, sql::BasicInfoValue("channelNum"), &count, 1) != S_OK || count.empty() ||
            data_->GetFirstRecord(d, sql::BasicInfoValue("DvrName"), &name, 1) != S_OK || name.empty()) {
            continue;
        }
        // The count is text from the database, so it is held between 0 and the number of cameras
        // the program handles.
        const int cameras = std::clamp(int(cms::LeadingDecimal(count[0].Text())), 0, backup::kCameras);
        const QString dvrName = QString::fromStdString(name[0].Text());
        SetCell(summary, row, 0, QString::number(row + 1));
        SetCell(summary, row, 1, dvrName);
        // The six figure columns show that the DVR is in progress until its counts replace them.
        for (int c = 2; c < 8; ++c) SetCell(summary, row, c, siLang1.q("IDS_0"));
        std::vector<std::string> aliases;
        data_->GetCamAliasList(d, &aliases);
        const fs::path folder = data_->GetDatabaseDir(d);
        health::Counts counts;
        for (int i = 0; i < cameras; ++i) {
            // Counts finished cameras: with 4 cameras the second pass shows 1/4 and 25.00 %. The
            // loop does not run for 0 cameras, so the division is never by zero.
            SetStatus(QString::fromStdString(
                siLang1.Format("IDS_1", {dvrName.toStdString(), i, cameras, double(i) * 100.0 / cameras})));
            // Once per camera the window can repaint and take input. The dialog can be destroyed
            // in here, so the check is given up at once if it is gone.
            QCoreApplication::processEvents();
            if (!alive) return;
            // The alias list may be shorter than the camera count; the folder name is then made
            // from the number and an empty alias.
            const std::string alias = std::size_t(i) < aliases.size() ? aliases[std::size_t(i)] : std::string();
            // The camera's folder as LocalFilePath makes it; below it only a
            // date and a safe file name follow, so each file's path is
            // joined here without walking the whole path again.
            const fs::path cameraFolder = folder / backup::CameraFolderName(i, alias);
            // Without a database folder, or if the camera folder would lie outside it, no path is
            // built for this camera and no file is looked up.
            const bool usable = !folder.empty() && backup::Inside(folder, cameraFolder);
            const std::string cameraPrefix = cameraFolder.string() + "/";
            int rows = 0;
            if (data_->OpenQuery(d, sql::HealthRows(i), &rows) != S_OK) continue;
            backup::DbRow r;
            std::string path;
            // The columns are read by position, so they must keep the order HealthRows selects: 2
            // is the file name, 3 its index, 4 the value the size is compared with, 5 the state, 6
            // the start time, and 7 goes with that time into DownloadDate.
            while (data_->GetNextRecord(d, &r, 8) == S_OK) {
                const std::int64_t state = r[5].Int();
                const std::int64_t fInd = r[3].Int();
                // Emptied for each row, so a file without a usable start time or date does not
                // inherit the path of the one before.
                path.clear();
                if (const auto start = r[6].Time(); start && usable) {
                    if (const auto day = backup::DownloadDate(*start, r[7].Int())) {
                        path = cameraPrefix + backup::DateKey(*day) + "/" + backup::SafePathPart(r[2].Text());
                    }
                }
                // Only rows in state 2 cost a look at the disk. For other states, or without a
                // path, Classify gets no size.
                const auto size = state == 2 && !path.empty() ? backup::GetLocalFileSize(path) : std::nullopt;
                const health::Verdict verdict = health::Classify(state, size, r[4].Int());
                counts.Add(verdict);
                // These verdicts are counted above but need no row in a problem grid. Recycled
                // files are later deleted by state, not from a list.
                if (verdict == health::Verdict::kHealthy || verdict == health::Verdict::kOther ||
                    verdict == health::Verdict::kRecycled) {
                    continue;
                }
                // The full path matters beyond display: DeleteLocalFile takes the file to remove
                // from this cell. The bare name is used only when no path could be built.
                const QString shown = QString::fromStdString(path.empty() ? r[2].Text() : path);
                switch (verdict) {
                    case health::Verdict::kLost: AddProblemRow(STRINGGRID_Lost, d, shown, fInd, i); break;
                    case health::Verdict::kNotFound:
                        // Here the cell holds only the name, and RetryRows and DeleteRows leave
                        // the disk alone for this grid.
                        AddProblemRow(STRINGGRID_NotFound, d, QString::fromStdString(r[2].Text()), fInd, i);
                        break;
                    case health::Verdict::kSizeError:
                    // Files with a wrong size share the grid of the CRC errors, so the choices for
                    // CRC errors apply to them too.
                    case health::Verdict::kCrcError: AddProblemRow(STRINGGRID_CRCError, d, shown, fInd, i); break;
                    default: break;
                }
            }
        }
        // The loop's last message stops one camera short, for example at 3/4, so completion is
        // reported here.
        SetStatus(QString::fromStdString(siLang1.Format("IDS_1", {dvrName.toStdString(), cameras, cameras, 100.0})));
        // The order must match the summary headings from column 2 on: total, healthy, lost, not
        // found, CRC error, recycled.
        const std::int64_t figures[] = {counts.total, counts.healthy, counts.lost,
                                        counts.notFound, counts.crcError, counts.recycled};
        for (int c = 0; c < 6; ++c) SetCell(summary, row, c + 2, QString::number(figures[c]));
        sums_ += counts;
        // The totals are written after each DVR, so the last row shows the sum so far while later
        // DVRs are still being checked.
        const int total = summary->rowCount() - 1;
        SetCell(summary, total, 0, siLang1.q("IDS_13"));
        SetCell(summary, total, 1, QString());
        const std::int64_t sums[] = {sums_.total, sums_.healthy, sums_.lost,
                                     sums_.notFound, sums_.crcError, sums_.recycled};
        for (int c = 0; c < 6; ++c) SetCell(summary, total, c + 2, QString::number(sums[c]));
    }
    SetStatus(siLang1.q("IDS_14"));
    for (QTableWidget* grid : {STRINGGRID_Lost, STRINGGRID_NotFound, STRINGGRID_CRCError}) {
        // Takes away the spare row left by AddProblemRow. A grid without problems keeps its single
        // empty row.
        if (grid->rowCount() > 1) grid->removeRow(grid->rowCount() - 1);
    }
    checking_ = false;
    LockButtons(false);
    ++checksDone_;
}

// DVR and camera come in counted from 0 and are shown from 1: DVR 0 with camera 2 becomes 1 and 3.
// RetryRows and DeleteRows subtract the 1 again, so both sides must agree.
void TFORM_FilesHealth::AddProblemRow(QTableWidget* grid, int dvr, const QString& pathOrName, std::int64_t fInd,
                                      int camera) {
    grid->insertRow(grid->rowCount());
    const int row = grid->rowCount() - 2;
    SetCell(grid, row, 0, QString::number(row + 1));
    SetCell(grid, row, 1, QString::number(dvr + 1));
    SetCell(grid, row, 2, QString::number(camera + 1));
    SetCell(grid, row, 3, QString::number(fInd));
    SetCell(grid, row, 4, pathOrName);
}

// Works on the sums of the last finished check, both after a check and when the button is clicked;
// without problems it only switches the button off.
void TFORM_FilesHealth::BUTTON_AdjustClick() {
    if (checking_) return;
    if (!sums_.AnyProblem()) {
        BUTTON_Adjust->setEnabled(false);
        return;
    }
    BUTTON_Adjust->setEnabled(true);
    QPointer<TFORM_FilesHealth> alive(this);
    QPointer<TFORM_Reschedule> choice = new TFORM_Reschedule(this);
    // A choice can be made only where the check counted something for it to act on.
    const bool lost = sums_.lost > 0, notFound = sums_.notFound > 0, crc = sums_.crcError > 0;
    choice->CHECKBOX_Lostfile->setEnabled(lost);
    choice->CHECKBOX_DeleteLostfile->setEnabled(lost);
    choice->CHECKBOX_NotFound->setEnabled(notFound);
    choice->CHECKBOX_DeleteNotFound->setEnabled(notFound);
    choice->CHECKBOX_CRCError->setEnabled(crc);
    choice->CHECKBOX_DeleteCRCError->setEnabled(crc);
    choice->CHECKBOX_DeleteRecycle->setEnabled(sums_.recycled > 0);
    choice->SetLanguage(siLang1.language());
    const bool accepted = cmsmain::CurrentDialogs().Exec(*choice) == QDialog::Accepted;
    // The choice dialog is a child of this one, and either can be gone once its event loop ends.
    if (!alive || !choice) return;
    if (accepted) {
        // Retries run before deletions, so where both are chosen for the same grid, the rows end
        // up deleted.
        if (choice->CHECKBOX_Lostfile->isChecked()) RetryRows(STRINGGRID_Lost);
        if (choice->CHECKBOX_NotFound->isChecked()) RetryRows(STRINGGRID_NotFound);
        if (choice->CHECKBOX_CRCError->isChecked()) RetryRows(STRINGGRID_CRCError);
        if (choice->CHECKBOX_DeleteLostfile->isChecked()) DeleteRows(STRINGGRID_Lost);
        if (choice->CHECKBOX_DeleteNotFound->isChecked()) DeleteRows(STRINGGRID_NotFound);
        if (choice->CHECKBOX_DeleteCRCError->isChecked()) DeleteRows(STRINGGRID_CRCError);
        if (choice->CHECKBOX_DeleteRecycle->isChecked()) {
            // No grid lists recycled files, so they are deleted by state, for every camera slot of
            // each open database.
            for (int d = 0; d < backup::kDvrSlots && data_; ++d) {
                if (data_->IsDvrDatabaseOpen(d) != S_OK) continue;
                for (int c = 0; c < backup::kCameras; ++c) {
                    data_->ExecuteSQL(d, sql::DeleteFilesInState(c, backup::FileState::kRecycled));
                }
            }
        }
    }
    // Deleted before the new check, which can open another choice dialog if problems remain.
    delete choice.data();
    if (accepted) BUTTON_CheckallClick();
}

void TFORM_FilesHealth::DeleteLocalFile(int dvr, const QString& path) {
    const fs::path file = path.toStdString();
    // Only a copy inside this DVR's folder: the cell is the one link to it.
    if (!backup::Inside(data_->GetDatabaseDir(dvr), file)) return;
    std::error_code ec;
    // The error code form does not throw, so a file that is missing or cannot be removed does not
    // stop the remaining rows.
    fs::remove(file, ec);
}

// Sets each listed file back to waiting in its database and removes the local copy, which is lost
// or faulty. The rows stay in the grid until the check that follows rebuilds it.
void TFORM_FilesHealth::RetryRows(QTableWidget* grid) {
    for (int row = 0; row < grid->rowCount() && data_; ++row) {
        const auto dvr = CellNumber(grid, row, 1), camera = CellNumber(grid, row, 2), fInd = CellNumber(grid, row, 3);
        // Rows without readable numbers, or with a DVR outside 1 to the slot count, are skipped,
        // so the index below stays within the slots.
        if (!dvr || !camera || !fInd || *dvr < 1 || *dvr > backup::kDvrSlots) continue;
        const int d = int(*dvr - 1);
        data_->ExecuteSQL(d, sql::SetFileState(int(*camera - 1), *fInd, backup::FileState::kWaiting));
        if (grid != STRINGGRID_NotFound) DeleteLocalFile(d, CellText(grid, row, 4));
    }
}

// Differs from RetryRows in removing the database row itself, so a later check no longer finds the
// file. The path comes from the grid, so the local copy can still be located after its row is
// gone.
void TFORM_FilesHealth::DeleteRows(QTableWidget* grid) {
    for (int row = 0; row < grid->rowCount() && data_; ++row) {
        const auto dvr = CellNumber(grid, row, 1), camera = CellNumber(grid, row, 2), fInd = CellNumber(grid, row, 3);
        if (!dvr || !camera || !fInd || *dvr < 1 || *dvr > backup::kDvrSlots) continue;
        const int d = int(*dvr - 1);
        data_->ExecuteSQL(d, sql::DeleteFileRow(int(*camera - 1), *fInd));
        if (grid != STRINGGRID_NotFound) DeleteLocalFile(d, CellText(grid, row, 4));
    }
}

}  // namespace fennick
