// The main window's upper right: what the selected node of the DVR tree
// holds (a DVR's settings and per-camera statistics with the pie, a
// camera's days with the area chart, a date's files and its statistics
// row), the DVR menus and opening a stored file or its folder.
#include <QAction>
#include <QApplication>
#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDesktopServices>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineSeries>
#include <QMenu>
#include <QPieSeries>
#include <QPieSlice>
#include <QProgressBar>
#include <QLabel>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QUrl>
#include <QValueAxis>

#include "backup/console/TFORM_Main.h"
#include "backup/data/BackupStatements.h"
#include "backup/data/DateTimeTexts.h"
#include "backup/data/LocalPaths.h"
#include "backup/data/TFORM_ADODataSetCenter.h"
#include "backup/data/ViewModels.h"
#include "controls/Dialogs.h"
#include "platform/EventLoopWait.h"
#include "libcms/config/CmsConfig.h"

namespace fennick {

namespace {

// A click on the tree drives most of this code: the depth of the current node decides which page
// is shown, and its position among its siblings becomes the DVR and camera index that the fill
// methods then read from shared members. Those members must therefore be set before a fill runs.
// Figures come row by row from the data service, are turned into texts by the view helpers and are
// written cell by cell into the grids. The menus and the task list use the same DVR numbering, so
// picking a DVR there just moves the tree's current node. Opening a file starts from the current
// row of the file grid and rebuilds its path on disk from the stored record.
const platform::TextTableRegistration kMainViewTexts("fennick::TFORM_Main", {
    {"IDS_134", "File not found"},
    {"IDS_197", "Downloaded Files"},
    {"IDS_199", "Total Size"},
    {"IDS_201", "Downloaded Size"},
    {"IDS_203", "Remain Size"},
    {"IDS_210", "No"},
    {"IDS_211", "Camera"},
    {"IDS_212", "Total"},
    {"IDS_214", "Remain Files"},
    {"IDS_218", "Files Not Found"},
    {"IDS_219", "Not Found Size"},
    {"IDS_220", "CRCErr Files"},
    {"IDS_221", "CRCErr Size"},
    {"IDS_222", "Recycle Files"},
    {"IDS_223", "Recycle Size"},
    {"IDS_224", "Finished (%)"},
    {"IDS_230", "Completed"},
    {"IDS_231", "Remain"},
    {"IDS_247", "Date"},
    {"IDS_249", "Total Size(MB)"},
    {"IDS_251", "Remain Size(MB)"},
    {"IDS_253", "Downloaded Size(MB)"},
    {"IDS_255", "Not Found Size(MB)"},
    {"IDS_257", "CRCErr Size(MB)"},
    {"IDS_259", "Recycle Size(MB)"},
    {"IDS_303", "Start time"},
    {"IDS_317", "Target directory"},
    {"IDS_319", "Limit Bandwidth"},
    {"IDS_322", "No limit"},
    {"IDS_323", "Backup Camera"},
    {"IDS_326", "Backup schedule"},
    {"IDS_328", "Enable"},
    {"IDS_329", "Disable"},
});

// These are tab positions in PAGECONTROL_BackupInfo, compared directly with the tab index when a
// page is shown, so reordering the tabs means changing them too.
constexpr int kPageDvr = 0;
constexpr int kPageCamera = 1;
constexpr int kPageDate = 2;
constexpr int kPageInformation = 3;

// The level of a node: 0 DVR, 1 camera, 2 date.
int NodeLevel(const QTreeWidgetItem* node) {
    // Counts the parents up to the top, so a date under a camera under a DVR gives 2. The node
    // must not be null.
    int level = 0;
    for (const QTreeWidgetItem* p = node->parent(); p; p = p->parent()) ++level;
    return level;
}

// Gives the position among the siblings, which serves as the DVR or camera number, or -1 for a
// null node. The casts are there because Qt's index functions take a non-const pointer, and
// nothing is modified.
int NodeIndex(const QTreeWidgetItem* node) {
    if (!node) return -1;
    if (QTreeWidgetItem* parent = node->parent()) return parent->indexOfChild(const_cast<QTreeWidgetItem*>(node));
    return node->treeWidget()->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(node));
}

}  // namespace

// A DVR's number is its position at the top level of the tree, so the tree must keep the DVRs in
// the order used everywhere else. An index outside the tree gives null, which callers take as
// nothing to select.
QTreeWidgetItem* TFORM_Main::FindDvrNode(int dvr) const {
    if (dvr < 0 || dvr >= TREEVIEW_Main->topLevelItemCount()) return nullptr;
    return TREEVIEW_Main->topLevelItem(dvr);
}

// Text for a row or column past the end is dropped silently, so the row and column counts must be
// set before filling. A missing item is created on first use and then reused. Negative indexes are
// not filtered here.
void TFORM_Main::SetCell(QTableWidget* grid, int row, int column, const std::string& text) {
    if (row >= grid->rowCount() || column >= grid->columnCount()) return;
    QTableWidgetItem* item = grid->item(row, column);
    if (!item) grid->setItem(row, column, item = new QTableWidgetItem);
    item->setText(QString::fromStdString(text));
}

// A cell that was never written has no item and reads as an empty string, the same as a cell
// written blank.
std::string TFORM_Main::CellText(QTableWidget* grid, int row, int column) const {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text().toStdString() : std::string();
}

// Sets columns and captions together for the three statistics grids. The fill methods call it
// first, because SetCell ignores columns that do not exist yet.
void TFORM_Main::SetStatHeaders() {
    auto headers = [&](QTableWidget* grid, int columns, std::initializer_list<const char*> ids) {
        grid->setColumnCount(columns);
        QStringList texts;
        // Ids are looked up on each call, so the captions follow the texts siLang1 holds at that
        // moment.
        for (const char* id : ids) texts << siLang1.q(id);
        while (texts.size() < columns) texts << QString();
        // Each list is one id short of its column count, as with 15 ids for 16 columns, so the
        // padding gives the last column a blank caption.
        grid->setHorizontalHeaderLabels(texts);
    };
    headers(STRINGGRID_Camerainfo, 16,
            {"IDS_210", "IDS_211", "IDS_212", "IDS_199", "IDS_214", "IDS_203", "IDS_197", "IDS_201", "IDS_218",
             "IDS_219", "IDS_220", "IDS_221", "IDS_222", "IDS_223", "IDS_224"});
    headers(STRINGGRID_Days, 16,
            {"IDS_210", "IDS_247", "IDS_212", "IDS_249", "IDS_214", "IDS_251", "IDS_197", "IDS_253", "IDS_218",
             "IDS_255", "IDS_220", "IDS_257", "IDS_222", "IDS_259", "IDS_224"});
    headers(STRINGGRID_datestatic, 15,
            {"IDS_247", "IDS_212", "IDS_249", "IDS_214", "IDS_251", "IDS_197", "IDS_253", "IDS_218", "IDS_255",
             "IDS_220", "IDS_257", "IDS_222", "IDS_259", "IDS_224"});
    // The last column holds values for the window's own use.
    for (QTableWidget* grid : {STRINGGRID_Camerainfo, STRINGGRID_Days, STRINGGRID_datestatic}) {
        // Stretching has to be off, or the header would hand the last column the spare width and
        // the zero width set next would not hide it.
        grid->horizontalHeader()->setStretchLastSection(false);
        grid->setColumnWidth(grid->columnCount() - 1, 0);
    }
}

// --- the selection --------------------------------------------------------------------

void TFORM_Main::TREEVIEW_MainClick() {
    // A click that arrives while an earlier one is still being handled is dropped, so the fills
    // never run nested inside each other.
    platform::ReentryGuard guard(clickRunning_);
    if (!guard.Entered()) return;
    // The window may be destroyed while the refresh runs. The guarded pointer then turns null and
    // the handler shows no box on a dead window.
    QPointer<TFORM_Main> self(this);
    try {
        RefreshSelectionView();
    } catch (const std::exception&) {
        if (self) Box("Exception TREEVIEW_MainClick", siLang1("IDS_1"));
    }
}

// Brings the page, the selection members and the grids in line with the current node. A DVR that
// is not open gets the information page instead of its data.
void TFORM_Main::RefreshSelectionView() {
    QTreeWidgetItem* s = TREEVIEW_Main->currentItem();
    if (!s) return;
    // The page is made current after the loop because hiding the tab that was current makes Qt
    // move to another one.
    auto showPage = [&](int page) {
        for (int p = 0; p < PAGECONTROL_BackupInfo->count(); ++p) PAGECONTROL_BackupInfo->setTabVisible(p, p == page);
        PAGECONTROL_BackupInfo->setCurrentIndex(page);
        Panel13->setVisible(page == kPageInformation);
    };
    // The range test comes first because NodeIndex can return -1 and the value is then used as an
    // array index.
    auto open = [&](int dvr) { return dvr >= 0 && dvr < 64 && m_DvrOpen[static_cast<std::size_t>(dvr)]; };
    bool filled = false;
    switch (NodeLevel(s)) {
    case 0:
        // Forgetting the date means that a later click on the same date node no longer matches and
        // opens the file view from scratch.
        m_SelectedDate.clear();
        m_SelectedDvr = NodeIndex(s);
        if (open(m_SelectedDvr)) {
            showPage(kPageDvr);
            FillParameterGrid();
            FillCameraGrid();
            filled = true;
        } else {
            showPage(kPageInformation);
        }
        break;
    case 1:
        m_SelectedDate.clear();
        m_SelectedDvr = NodeIndex(s->parent());
        m_SelectedCam = NodeIndex(s);
        if (open(m_SelectedDvr)) {
            showPage(kPageCamera);
            FillDayGrid();
            filled = true;
        } else {
            showPage(kPageInformation);
        }
        break;
    case 2: {
        showPage(kPageDate);
        const std::string caption = s->text(0).toStdString();
        // A repeated click on the date already on show only re-reads its files, keeping the cursor
        // near its record. All three parts must match, since different cameras can have the same
        // date caption. This path returns early, leaving the statistics row and the task list as
        // they are.
        if (NodeIndex(s->parent()->parent()) == m_SelectedDvr && NodeIndex(s->parent()) == m_SelectedCam &&
            caption == m_SelectedDate && fileViewOpen_) {
            ReadFileViewInPlace();
            return;
        }
        // The three members are set before FillDateGrid and OpenTreeview, which take the DVR,
        // camera and date from them.
        m_SelectedDvr = NodeIndex(s->parent()->parent());
        m_SelectedCam = NodeIndex(s->parent());
        m_SelectedDate = caption;
        FillDateGrid();
        // Cleared before the attempt and set again only when OpenTreeview returns 0. After a
        // failure, or for a DVR that is not open, the next click goes through the full opening
        // again.
        fileViewOpen_ = false;
        services_.data->DATASOURCE_Treeview()->Clear();
        if (open(m_SelectedDvr)) {
            // The tree view query is pointed at the DVR first, as OpenTreeview is given just the
            // camera and the date.
            services_.data->SetTreeviewDvr(m_SelectedDvr);
            fileViewOpen_ = services_.data->OpenTreeview(m_SelectedCam, m_SelectedDate) == 0;
            // The page has just been laid out: size the columns to it once
            // it has its width.
            SizeFileViewColumns();
            QMetaObject::invokeMethod(this, [this] { SizeFileViewColumns(); }, Qt::QueuedConnection);
            filled = true;
        } else {
            showPage(kPageInformation);
        }
        break;
    }
    // Deeper nodes change neither page nor selection, but the task list is still moved to the DVR
    // selected before.
    default: filled = true; break;
    }
    // The task list's row for DVR d is the view's row d (its header is the
    // view's own).
    if (filled && m_SelectedDvr >= 0 && m_SelectedDvr < STRINGGRID_TaskList->rowCount())
        STRINGGRID_TaskList->setCurrentCell(m_SelectedDvr, std::max(0, STRINGGRID_TaskList->currentColumn()));
}

// Re-reads the files of the selected date and moves the cursor by as many rows as the list grew or
// shrank, which keeps it on its record when the change happened above it.
void TFORM_Main::ReadFileViewInPlace() {
    backup::TreeviewModel* model = services_.data->DATASOURCE_Treeview();
    const QModelIndex current = DBGrid1->currentIndex();
    // Record numbers count from 1 and 0 means no current row. Position, column and old row count
    // must be taken before the query is reopened, since that changes the model.
    const int recno = current.isValid() ? current.row() + 1 : 0;
    const int column = current.isValid() ? current.column() : 0;
    const int before = model->rowCount();
    services_.data->OpenTreeview(m_SelectedCam, m_SelectedDate);
    const int after = model->rowCount();
    // With the cursor on record 3 and the list growing from 10 to 12 rows, the target is record 5,
    // which is model row 4. If it shrinks from 10 to 7, the target is -1 and no row is selected
    // here.
    const int target = recno + (after - before);
    if (target > after) {
        // A target past the end falls back to the first row, provided there was a cursor and the
        // list is not empty.
        if (recno > 0 && after > 0) DBGrid1->setCurrentIndex(model->index(0, column));
    } else if (recno > 0 && target >= 1) {
        DBGrid1->setCurrentIndex(model->index(target - 1, column));
    }
}

// Looks up one named setting of the selected DVR: in mode 0 from the basic information of the
// opened view, otherwise from the loaded configuration.
void TFORM_Main::GetParameter(const std::string& item, std::string& value) {
    if (programMode_ == 0) {
        backup::DbRow row;
        // When the query fails or finds no row, value keeps what the caller put in, unlike the
        // configuration branch, which clears it for an unknown name.
        if (services_.data->GetViewValues(m_SelectedDvr, backup::sql::BasicInfoValue(item), 1, &row) == 0 &&
            !row.empty()) {
            value = row[0].Text();
        }
        return;
    }
    if (m_SelectedDvr < 0 || m_SelectedDvr >= 64 || !m_Config) {
        value.clear();
        return;
    }
    const auto d = static_cast<std::size_t>(m_SelectedDvr);
    const REMOTE_BACKUP_SCHEDULE& schedule = m_Config->BACKUP_SCHEDULE[d];
    if (item == "UUID") {
        value = m_Config->DVR[d].UUID;
    } else if (item == "startDateTime") {
        // A DVR without a camera entry has no start to show.
        value = schedule.CAMERA_SETTINGS.empty() ? std::string() : schedule.CAMERA_SETTINGS[0].START_DATE_TIME;
    } else if (item == "dir") {
        value = schedule.DIR;
    } else if (item == "bandwidth") {
        value = std::to_string(schedule.BAND_WIDTH);
    } else if (item == "cameras") {
        value = std::to_string(m_Config->DVR[d].CAM_COUNT);
    } else if (item == "backupcam") {
        value = schedule.BACKUP_CAM;
    } else if (item == "EnableBackup") {
        value = schedule.BACKUP_ENABLE;
    } else {
        value.clear();
    }
}

void TFORM_Main::FillParameterGrid() {
    // The texts fill the members by position, so their order must follow the fields of
    // ParameterLabels.
    views::ParameterLabels labels{siLang1("IDS_303"), siLang1("IDS_317"), siLang1("IDS_319"), siLang1("IDS_322"),
                                  siLang1("IDS_323"), siLang1("IDS_326"), siLang1("IDS_328"), siLang1("IDS_329")};
    // The helper decides which rows exist and how they read; this method only supplies the values
    // and the date format. Each lookup starts from an empty string, so a failed one arrives as
    // empty text.
    const std::vector<views::ParameterRow> rows = views::ParameterRows(
        [this](const std::string& item) {
            std::string value;
            GetParameter(item, value);
            return value;
        },
        labels,
        [](const std::string& text) -> std::optional<std::string> {
            // Text that does not parse as a date is reported as no value, leaving the helper to
            // decide what to show.
            const std::optional<DATE> when = backup::ParseDateTime(text);
            if (!when) return std::nullopt;
            return backup::DateTimeText(*when);
        });
    // The first entry returned is the header, so the grid gets one row less than the list has.
    STRINGGRID_Parameter->setRowCount(static_cast<int>(rows.size()) - 1);
    // Row 1 of the grid is the view's row 0 (the header is the view's own).
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const int row = static_cast<int>(r) - 1;
        SetCell(STRINGGRID_Parameter, row, 0, rows[r].label);
        SetCell(STRINGGRID_Parameter, row, 1, rows[r].value.value_or(""));
    }
    // A value wider than its column widens the column and the grid with it.
    const QFontMetrics metrics(STRINGGRID_Parameter->font());
    for (int column = 0; column < 2; ++column) {
        int widest = 0;
        for (int row = 0; row < STRINGGRID_Parameter->rowCount(); ++row)
            widest = std::max(widest, metrics.horizontalAdvance(STRINGGRID_Parameter->item(row, column)
                                                                    ? STRINGGRID_Parameter->item(row, column)->text()
                                                                    : QString()));
        // Columns are only ever widened, with 5 pixels to spare, so a width that already fits is
        // kept when another DVR is selected.
        if (widest > STRINGGRID_Parameter->columnWidth(column))
            STRINGGRID_Parameter->setColumnWidth(column, widest + 5);
    }
}

// Fills one row per camera plus a totals row, then uses the same sums for the summary labels, the
// bars and the pie, so that all of them agree.
void TFORM_Main::FillCameraGrid() {
    const int d = m_SelectedDvr;
    if (d < 0 || d >= 64 || !m_DvrOpen[static_cast<std::size_t>(d)]) return;
    std::vector<std::string> names;
    if (programMode_ == 1) {
        const DVR_CONFIG& dvr = m_Config->DVR[static_cast<std::size_t>(d)];
        // In mode 1 names and count come from the configuration, with the count held to 0 to 64 so
        // that the name array is not read past that.
        for (int c = 0; c < std::clamp(dvr.CAM_COUNT, 0, 64); ++c) names.push_back(dvr.ALIAS_NAME[static_cast<std::size_t>(c)]);
    } else {
        services_.data->GetCamAliasList(d, &names);
        backup::DbRow row;
        if (services_.data->GetViewValues(d, backup::sql::BasicInfoValue("channelNum"), 1, &row) == 0 && !row.empty()) {
            const int n = std::clamp(static_cast<int>(row[0].Int()), 0, 64);
            // The stored channel count overrides the length of the alias list: with 2 aliases and
            // a count of 4, cameras 3 and 4 get blank names, while surplus aliases are cut. If the
            // count cannot be read, the list stays as it is.
            names.resize(static_cast<std::size_t>(n));
        }
    }
    const int n = static_cast<int>(names.size());
    SetStatHeaders();
    // The header is the view's own: the Part's row r is the view's r - 1.
    STRINGGRID_Camerainfo->setRowCount(n + 1);
    views::Stats sums;
    int rowCount = 0;
    // Opens the query that the loop below steps through, one record per camera. The records are
    // matched to cameras by order alone, so the query must deliver them in camera order.
    services_.data->OpenViewQuery(d, backup::sql::CameraTotalRows(), &rowCount);
    for (int t = 0; t < n; ++t) {
        SetCell(STRINGGRID_Camerainfo, t, 0, std::to_string(t + 1));
        SetCell(STRINGGRID_Camerainfo, t, 1, names[static_cast<std::size_t>(t)]);
        backup::DbRow row;
        // Number and name are already written, so a camera without a record still has its row. It
        // adds nothing to the totals.
        if (rowCount <= 0 || services_.data->GetNextViewRecord(d, &row, 15) != 0) continue;
        const std::optional<views::Stats> stats = views::ReadStats(row, 2);
        if (!stats) continue;
        const std::array<std::string, 13> texts = views::StatTexts(*stats);
        // The 13 figures go into columns 2 to 14, after number and name, leaving hidden column 15
        // alone.
        for (int c = 0; c < 13; ++c) SetCell(STRINGGRID_Camerainfo, t, c + 2, texts[static_cast<std::size_t>(c)]);
        sums.Add(*stats);
    }
    // Row n, just after the last camera, holds the totals. With no cameras it is the only row.
    SetCell(STRINGGRID_Camerainfo, n, 0, siLang1("IDS_212"));
    SetCell(STRINGGRID_Camerainfo, n, 1, "");
    const std::array<std::string, 13> totals = views::StatTexts(sums);
    for (int c = 0; c < 13; ++c) SetCell(STRINGGRID_Camerainfo, n, c + 2, totals[static_cast<std::size_t>(c)]);

    const views::DvrSummary summary = views::Summarize(sums);
    LABEL_BackupFiles->setText(QString::fromStdString(summary.backupFiles));
    LABEL_Backupsize->setText(QString::fromStdString(summary.backupSize));
    LABEL_Remain->setText(QString::fromStdString(summary.remain));
    LABEL_Percent->setText(QString::fromStdString(summary.percent));
    for (std::size_t b = 0; b < 4; ++b) {
        // A range of 0..0 would make the bar a busy indicator; empty is meant.
        PROGRESSBAR[b]->setRange(0, std::max(1, summary.bars[b].maximum));
        // The position is held within the bar's range, because Qt ignores a value outside it and
        // the bar would go on showing the previous DVR's figure.
        PROGRESSBAR[b]->setValue(std::clamp(summary.bars[b].position, 0, std::max(1, summary.bars[b].maximum)));
    }
    pie_->clear();
    QPieSlice* done = pie_->append(siLang1.q("IDS_230"), summary.completed);
    done->setColor(Qt::blue);
    // The second slice is optional: when the summary gives no remaining part, the pie is a single
    // slice.
    if (summary.remaining) {
        QPieSlice* rest = pie_->append(siLang1.q("IDS_231"), *summary.remaining);
        rest->setColor(Qt::gray);
    }
}

// Fills one row per recorded day with a totals row below, and gathers the chart's points in the
// same pass.
void TFORM_Main::FillDayGrid() {
    const int d = m_SelectedDvr;
    const int c = m_SelectedCam;
    SetStatHeaders();
    QChart* chart = CHART_Daysize->chart();
    // The chart is emptied before the DVR is checked, so a DVR that is not open does not keep the
    // curves of the previous one.
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) chart->removeAxis(axis);
    if (d < 0 || d >= 64 || !m_DvrOpen[static_cast<std::size_t>(d)]) return;
    std::vector<std::string> dates;
    services_.data->GetVideoDateList(d, c, &dates);
    const int n = static_cast<int>(dates.size());
    // One row more than there are days, for the totals. Without days that single row is blanked
    // further down.
    STRINGGRID_Days->setRowCount(std::max(n + 1, 1));
    auto* total = new QLineSeries;
    auto* completed = new QLineSeries;
    QStringList categories;
    views::Stats sums;
    double highest = 0;
    for (int i = 0; i < n; ++i) {
        const std::string& date = dates[static_cast<std::size_t>(i)];
        backup::DbRow row;
        if (services_.data->GetViewValues(d, backup::sql::DateFigures(c, date), 14, &row) != 0) continue;
        const std::optional<views::Stats> stats = views::ReadStats(row, 2);
        if (!stats) continue;
        SetCell(STRINGGRID_Days, i, 0, std::to_string(i + 1));
        SetCell(STRINGGRID_Days, i, 1, row[1].Text());
        const std::array<std::string, 13> texts = views::StatTexts(*stats);
        for (int k = 0; k < 13; ++k) SetCell(STRINGGRID_Days, i, k + 2, texts[static_cast<std::size_t>(k)]);
        sums.Add(*stats);
        total->append(i, stats->totalSize());
        // Completed is whatever is no longer waiting: a day of 500 with 120 waiting is plotted at
        // 380.
        completed->append(i, stats->totalSize() - stats->waitingSize());
        highest = std::max(highest, stats->totalSize());
        categories << QString::fromStdString(date);
    }
    if (n > 0) {
        SetCell(STRINGGRID_Days, n, 0, siLang1("IDS_212"));
        SetCell(STRINGGRID_Days, n, 1, "");
        const std::array<std::string, 13> texts = views::StatTexts(sums);
        for (int k = 0; k < 13; ++k) SetCell(STRINGGRID_Days, n, k + 2, texts[static_cast<std::size_t>(k)]);
    } else {
        for (int k = 0; k < 15; ++k) SetCell(STRINGGRID_Days, 0, k, "");
    }
    // An area series with one line is filled from that line down. The total is added first and the
    // completed area is painted over it, so the part of the total left visible is what is still
    // waiting.
    auto* series1 = new QAreaSeries(total);
    series1->setName("Total");
    auto* series2 = new QAreaSeries(completed);
    series2->setName("Completed");
    series1->setObjectName("Series1");
    series2->setObjectName("Series2");
    chart->addSeries(series1);
    chart->addSeries(series2);
    auto* x = new QBarCategoryAxis;
    x->append(categories);
    auto* y = new QValueAxis;
    // Leaves a tenth of headroom above the tallest day, so 500 gives an axis up to 550. When all
    // sizes are 0, the axis runs to 1 instead of having no extent.
    y->setRange(0, highest > 0 ? highest * 1.1 : 1.0);
    // Both the series and the axes must belong to the chart before they are attached to each
    // other, otherwise Qt refuses the attachment.
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (QAreaSeries* series : {series1, series2}) {
        series->attachAxis(x);
        series->attachAxis(y);
    }
}

// Shows the figures of the selected date in a single row.
void TFORM_Main::FillDateGrid() {
    SetStatHeaders();
    STRINGGRID_datestatic->setRowCount(1);
    // The row is blanked first, so each early return below leaves an empty row and not the figures
    // of the date shown before.
    for (int k = 0; k < 15; ++k) SetCell(STRINGGRID_datestatic, 0, k, "");
    const int d = m_SelectedDvr;
    if (m_SelectedCam == -1 || d < 0 || d >= 64 || !m_DvrOpen[static_cast<std::size_t>(d)]) return;
    backup::DbRow row;
    if (services_.data->GetViewValues(d, backup::sql::DateFigures(m_SelectedCam, m_SelectedDate), 14, &row) != 0) return;
    const std::optional<views::Stats> stats = views::ReadStats(row, 2);
    if (!stats) return;
    SetCell(STRINGGRID_datestatic, 0, 0, row[1].Text());
    const std::array<std::string, 13> texts = views::StatTexts(*stats);
    // This grid has no number column: the date is in column 0 and the figures start at column 1,
    // one place further left than in the other two grids.
    for (int k = 0; k < 13; ++k) SetCell(STRINGGRID_datestatic, 0, k + 1, texts[static_cast<std::size_t>(k)]);
}

// --- the DVR menus --------------------------------------------------------------------

void TFORM_Main::MENUITEM_View1Click() {
    // The submenu is rebuilt on each call, so it follows the present task list. Clearing the menu
    // also deletes the actions it owns, along with their connections.
    MENUITEM_BackupInfo->clear();
    for (std::size_t i = 0; i < m_TaskInfo.size() && i < 64; ++i) {
        QAction* item = MENUITEM_BackupInfo->addAction(QString::fromStdString(m_TaskInfo[i].dvrName));
        // The number is copied into the handler, because the loop counter is gone by the time the
        // item is triggered.
        const int dvr = static_cast<int>(i);
        connect(item, &QAction::triggered, this, [this, dvr] { BackupInfoItemClick(dvr); });
    }
    MENUITEM_BackupInfo->setEnabled(!MENUITEM_BackupInfo->isEmpty());
}

void TFORM_Main::BackupInfoItemClick(int dvr) {
    if (QTreeWidgetItem* node = FindDvrNode(dvr)) {
        TREEVIEW_Main->setCurrentItem(node);
        TREEVIEW_Main->setFocus();
    }
}

// True when none of the DVR's cameras has a task type other than 0. With types 0 and 1 the second
// camera makes it false; a DVR with no cameras gives true, while a missing configuration or a bad
// index gives false.
bool TFORM_Main::IsOnceOnly(int dvr) const {
    if (!m_Config || dvr < 0 || dvr >= 64) return false;
    const auto d = static_cast<std::size_t>(dvr);
    const std::vector<Camera_Backup_Setting>& settings = m_Config->BACKUP_SCHEDULE[d].CAMERA_SETTINGS;
    const int cameras = std::clamp(m_Config->DVR[d].CAM_COUNT, 0, 64);
    for (int c = 0; c < cameras; ++c) {
        // A camera without its entry takes the default setting, Once.
        if (static_cast<std::size_t>(c) < settings.size() && settings[static_cast<std::size_t>(c)].TASK_TYPE != 0)
            return false;
    }
    return true;
}

void TFORM_Main::MENUITEM_Action1Click() {
    const int count = m_Config ? std::clamp(m_Config->DVR_COUNT, 0, 64) : 0;
    MENUITEM_SuspendAll->setEnabled(count > 0);
    MENUITEM_ResumeAll->setEnabled(count > 0);
    MENUITEM_Suspend->clear();
    MENUITEM_Resume->clear();
    for (std::size_t i = 0; i < m_TaskInfo.size() && i < 64; ++i) {
        const int dvr = static_cast<int>(i);
        const REMOTE_BACKUP_SCHEDULE& schedule = m_Config->BACKUP_SCHEDULE[i];
        const bool enabled = schedule.BACKUP_ENABLE == "1";
        const bool hasTask = m_TaskCenter && m_TaskCenter->task(dvr) != nullptr;
        const QString name = QString::fromStdString(m_TaskInfo[i].dvrName);
        QAction* suspend = MENUITEM_Suspend->addAction(name);
        // Suspend needs a running task, Resume needs none, so at most one of the two is enabled
        // for a DVR. An enabled DVR without a task whose connection state is not OK has both
        // greyed out.
        suspend->setEnabled(enabled && hasTask);
        connect(suspend, &QAction::triggered, this, [this, dvr] { SuspendItemClick(dvr); });
        QAction* resume = MENUITEM_Resume->addAction(name);
        resume->setEnabled(enabled && !hasTask && schedule.connectState == "OK");
        connect(resume, &QAction::triggered, this, [this, dvr] { ResumeItemClick(dvr); });
    }
    MENUITEM_Suspend->setEnabled(!MENUITEM_Suspend->isEmpty());
    MENUITEM_Resume->setEnabled(!MENUITEM_Resume->isEmpty());
}

// Sets the flag in the task center first and then posts the status message, so the flag is already
// in place when the message is handled. Without a task center nothing is posted.
void TFORM_Main::SuspendItemClick(int dvr) {
    if (!m_TaskCenter) return;
    m_TaskCenter->SetSuspend(dvr, 1);
    PostToSelf(backup::kMsgStatus, 6430, dvr);
}

// The counterpart of SuspendItemClick: it clears the flag and posts its own status code.
void TFORM_Main::ResumeItemClick(int dvr) {
    if (!m_TaskCenter) return;
    m_TaskCenter->SetSuspend(dvr, 0);
    PostToSelf(backup::kMsgStatus, 6440, dvr);
}

void TFORM_Main::STRINGGRID_TaskListClick() {
    // The row number is used directly as the DVR number, so the list must stay in DVR order. A
    // click with no current row is ignored.
    const int row = STRINGGRID_TaskList->currentRow();
    if (row < 0) return;
    if (QTreeWidgetItem* node = FindDvrNode(row)) {
        TREEVIEW_Main->setCurrentItem(node);
        TREEVIEW_Main->setFocus();
    }
}

// An invalid colour makes Qt fall back to the tab's default text colour, which removes any
// highlight set on the tab at position 1.
void TFORM_Main::TabSheet1Show() { PAGECONTROL_Main->tabBar()->setTabTextColor(1, QColor()); }

// --- stored files ------------------------------------------------------------------------

void TFORM_Main::OpenStoredFile(const std::string& path) {
    std::error_code error;
    // The overload with an error code does not throw on a failed lookup, so an unreachable
    // location ends in the same message as a missing file.
    if (!path.empty() && std::filesystem::is_regular_file(path, error)) {
        services_.openWithDesktop(path);
        return;
    }
    Box(siLang1("IDS_134"), siLang1("IDS_1"));
}

std::filesystem::path TFORM_Main::FileViewFolder() const {
    // In mode 0 the recordings are looked for beside the opened view file, otherwise in the
    // database folder of the selected DVR.
    if (programMode_ == 0) return std::filesystem::path(m_ViewFile).parent_path();
    return services_.data->GetDatabaseDir(m_SelectedDvr);
}

// Rebuilds the path of the current row's file, or returns nothing when there is no valid row, the
// state is not 2, the start time is missing or no folder is known. It does not check that the file
// exists.
std::optional<std::filesystem::path> TFORM_Main::CurrentStoredFile() const {
    const backup::TreeviewModel* model = services_.data->DATASOURCE_Treeview();
    const QModelIndex current = DBGrid1->currentIndex();
    if (!current.isValid() || current.row() >= model->rowCount()) return std::nullopt;
    const backup::FileRow& row = model->row(current.row()).stored;
    if (row.fFileState != 2 || !row.fDateTime) return std::nullopt;
    const std::filesystem::path folder = FileViewFolder();
    if (folder.empty()) return std::nullopt;
    std::vector<std::string> aliases;
    // In mode 0 the aliases are asked for under index 0, whichever tree node is selected.
    services_.data->GetCamAliasList(programMode_ == 0 ? 0 : m_SelectedDvr, &aliases);
    // A camera number outside the alias list gives an empty alias, and the path is still built.
    const std::string alias =
        row.fCam >= 0 && static_cast<std::size_t>(row.fCam) < aliases.size() ? aliases[static_cast<std::size_t>(row.fCam)] : "";
    // The download's own rule names the day folder, so Open finds the file
    // where it was written even for a recording that ran past midnight.
    return backup::LocalFilePath(folder, row.fCam, alias, *row.fDateTime, row.fFileSec, row.fFileName);
}

void TFORM_Main::OpenFile1Click() {
    const std::optional<std::filesystem::path> path = CurrentStoredFile();
    if (!path) {
        const QModelIndex current = DBGrid1->currentIndex();
        // Without a path, the message appears only for a row in state 2, where a file was to be
        // expected. For other rows the click does nothing.
        if (current.isValid() && services_.data->DATASOURCE_Treeview()->row(current.row()).stored.fFileState == 2)
            Box(siLang1("IDS_134"), siLang1("IDS_1"));
        return;
    }
    OpenStoredFile(path->string());
}

void TFORM_Main::DBGrid1DblClick() { OpenFile1Click(); }

void TFORM_Main::ExploreFolder1Click() {
    const std::optional<std::filesystem::path> path = CurrentStoredFile();
    if (!path) return;
    // Only the folder part is handed to the desktop, so the file itself need not be there.
    services_.openWithDesktop(path->parent_path().string());
}

}  // namespace fennick
