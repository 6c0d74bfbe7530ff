/*
 * Shows the events of one alarm rule as a grid of marks and writes the marks back as events. The
 * rule's type text picks one entry of kEventMatrixLayouts, which decides rows, columns, source
 * name and action for loading and saving alike. On first show ShowMatrix sizes the grid and fills
 * it from the rule's event set through the setup object; OK looks the layout up again, removes the
 * source's events and adds one per marked cell. Grid positions count from 1 and event arguments
 * from 0, so loading adds 1 and saving subtracts it. The rule and setup pointers are borrowed and
 * must outlive the dialog.
 */
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4AlarmEventNormal.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QShowEvent>
#include <QTableWidget>

#include <algorithm>
#include <array>
#include <mutex>

#include "controls/Dialogs.h"
#include "qenodvr-client/RemoteSetup4/Setup4AlarmRules.h"
#include "qenodvr-client/RemoteSetup4/Setup4Rules.h"
#include "tovik/setup/RemoteSetup4.h"

Q_DECLARE_LOGGING_CATEGORY(lcRemoteSetup4)

namespace {

// Runs once per process, however many dialogs are made. The titleId of each layout below must be
// among these ids, as ShowMatrix looks the title up by it.
void RegisterEventMatrixTexts() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::RegisterTexts("TFORM_K7RSUI4AlarmEventNormal", {
            {"IDS_2", "Warn"},
            {"IDS_3", "Error"},
            {"IDS_4", "Please to set event for at least one."},
            {"IDS_5", "Message"},
            {"IDS_6", "DI -> DO"},
            {"IDS_7", "Camera Motion -> DO"},
            {"IDS_8", "Camera V-Loss -> DO"},
            {"IDS_9", "Camera Masking -> DO"},
            {"IDS_10", "Camera Scene Change -> DO"},
            {"IDS_11", "Camera Line Crossing -> DO"},
            {"IDS_12", "Flow Counting -> DO"},
            {"IDS_13", "Missing Object -> DO"},
            {"IDS_14", "Unattended Object -> DO"},
            {"IDS_15", "DI -> Camera Recording"},
            {"IDS_16", "DI -> Camera Zoom In"},
            {"IDS_17", "System Event -> DO"},
            {"Back", "Back"},
            {"OK", "OK"},
            {"Cancel", "Cancel"},
        });
    });
}

// kSystem stands for two fixed rows, Warn and Error; the size of the other kinds comes from the
// DI, DO or camera count.
enum class MatrixRows { kDi, kCamera, kSystem };
enum class MatrixColumns { kDo, kCamera };

// The grid never grows beyond the form's channel count, whatever a DVR
// reports as its DI or DO count.
int MatrixBound(int count) { return std::clamp(count, 0, remotesetup4::kMaxCameras); }

}  // namespace

// description is compared with the rule's type text, source is the name looked up in the rule's
// source list, and action goes into ActionIndex of the events that are saved.
struct TFORM_K7RSUI4AlarmEventNormal::Layout {
    const char* description;
    const char* titleId;
    MatrixRows rows;
    MatrixColumns columns;
    const char* source;
    int action;
};

// The descriptions must equal the DVR's type texts character for character, or CurrentLayout finds
// nothing and the grid stays empty. The system entry has to remain the last one, because
// SaveSystemEventGrid takes it with back().
static const std::array<TFORM_K7RSUI4AlarmEventNormal::Layout, 12> kEventMatrixLayouts = {{
    {"DI -> DO", "IDS_6", MatrixRows::kDi, MatrixColumns::kDo, "DI", ACTION_TYPE_DO},
    {"Camera Motion -> DO", "IDS_7", MatrixRows::kCamera, MatrixColumns::kDo, "Camera Motion", ACTION_TYPE_DO},
    {"Camera V-Loss -> DO", "IDS_8", MatrixRows::kCamera, MatrixColumns::kDo, "Camera V-Loss", ACTION_TYPE_DO},
    {"Camera Masking -> DO", "IDS_9", MatrixRows::kCamera, MatrixColumns::kDo, "Camera Masking", ACTION_TYPE_DO},
    {"Camera Scene Change -> DO", "IDS_10", MatrixRows::kCamera, MatrixColumns::kDo, "Camera Scene Change",
     ACTION_TYPE_DO},
    {"Camera Line Crossing -> DO", "IDS_11", MatrixRows::kCamera, MatrixColumns::kDo, "Camera Line Crossing",
     ACTION_TYPE_DO},
    {"Flow Counting -> DO", "IDS_12", MatrixRows::kCamera, MatrixColumns::kDo, "Flow Counting", ACTION_TYPE_DO},
    {"Missing Object -> DO", "IDS_13", MatrixRows::kCamera, MatrixColumns::kDo, "Missing Object", ACTION_TYPE_DO},
    {"Unattended Object -> DO", "IDS_14", MatrixRows::kCamera, MatrixColumns::kDo, "Unattended Object",
     ACTION_TYPE_DO},
    {"DI -> Camera Recording", "IDS_15", MatrixRows::kDi, MatrixColumns::kCamera, "DI",
     ACTION_TYPE_CAMERA_RECORDING},
    {"DI -> Camera Zoom In", "IDS_16", MatrixRows::kDi, MatrixColumns::kCamera, "DI", ACTION_TYPE_CAMERA_ZOOM_IN},
    {"System Event -> DO", "IDS_17", MatrixRows::kSystem, MatrixColumns::kDo, "System All", ACTION_TYPE_DO},
}};

// Deleting moves the later events down by one, so the index stays where it is after a deletion and
// only the size shrinks. With sources 2, 2, 5 and sourceIndex 2, index 0 is deleted twice, then
// the 5 is passed over and the loop ends at index 1 with size 1.
void RemoveSourceEvents(ALARM_RULE* rule, RemoteSetup4* setup, int sourceIndex) {
    if (!rule || !setup) return;
    const long handle = rule->AlarmEventSet.AlarmEventData;
    long size = 0;
    // The size starts at 0, so a call that does not fill it in leaves nothing to loop over.
    setup->GetEventSetSize(handle, &size);
    for (long i = 0; i < size;) {
        ALARM_EVENT* event = nullptr;
        if (FAILED(setup->GetEventByIndex(handle, i, &event)) || !event) break;
        if (event->SourceIndex == sourceIndex) {
            // A failed deletion has to end the loop: neither index nor size would have changed,
            // and the same event would be tried for ever.
            if (FAILED(setup->DeleteAlarmEventNotice(handle, i))) break;
            --size;
            continue;
        }
        ++i;
    }
}

// Builds the widgets only and does not read the rule. The two counts are kept as given and are
// limited by MatrixBound where they are used.
TFORM_K7RSUI4AlarmEventNormal::TFORM_K7RSUI4AlarmEventNormal(QWidget* owner, ALARM_RULE* rule, RemoteSetup4* setup,
                                                             int diCount, int doCount)
    : QDialog(owner, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      m_rule(rule),
      m_setup(setup),
      m_diCount(diCount),
      m_doCount(doCount) {
    RegisterEventMatrixTexts();
    setObjectName("K7RSUI4AlarmEventNormal");
    setWindowTitle("Rule");
    setFixedSize(861, 603);

    LABEL_Title = new QLabel(this);
    LABEL_Title->setObjectName("LABEL_Title");
    LABEL_Title->setGeometry(8, 8, 600, 22);
    auto bevel = [this](int y) {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setGeometry(4, y, 853, 2);
    };
    bevel(34);
    auto* panel = new QFrame(this);
    panel->setObjectName("PANEL_Normal");
    panel->setGeometry(8, 40, 817, 497);
    STRINGGRID_Normal = new QTableWidget(panel);
    STRINGGRID_Normal->setObjectName("STRINGGRID_Normal");
    STRINGGRID_Normal->setGeometry(0, 0, 817, 497);
    // Row 0 and column 0 are ordinary cells that hold the headers, as the
    // title sits in the corner cell; only the data cells take marks.
    STRINGGRID_Normal->horizontalHeader()->hide();
    STRINGGRID_Normal->verticalHeader()->hide();
    STRINGGRID_Normal->horizontalHeader()->setDefaultSectionSize(22);
    STRINGGRID_Normal->verticalHeader()->setDefaultSectionSize(22);
    STRINGGRID_Normal->setEditTriggers(QAbstractItemView::NoEditTriggers);
    STRINGGRID_Normal->setSelectionMode(QAbstractItemView::SingleSelection);
    bevel(545);
    // Marks follow the current cell, not the click: moving there with the arrow keys flips a cell
    // too, and clicking the cell that is already current flips nothing until another one has been
    // current.
    connect(STRINGGRID_Normal, &QTableWidget::currentCellChanged, this,
            [this](int row, int column) { STRINGGRID_NormalSelectCell(row, column); });

    auto button = [this](const char* name, const char* text, int x) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setGeometry(x, 560, 75, 28);
        return b;
    };
    BITBTN_Back = button("BITBTN_Back", "Back", 606);
    BITBTN_Ok = button("BITBTN_Ok", "OK", 691);
    BITBTN_Cancel = button("BITBTN_Cancel", "Cancel", 776);
    BITBTN_Ok->setDefault(true);
    // The opener tells the three endings apart by the result code: kBack is 4, while Qt uses 1 for
    // Accepted and 0 for Rejected.
    connect(BITBTN_Back, &QPushButton::clicked, this, [this] { done(kBack); });
    connect(BITBTN_Ok, &QPushButton::clicked, this, &TFORM_K7RSUI4AlarmEventNormal::BITBTN_OkClick);
    connect(BITBTN_Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFORM_K7RSUI4AlarmEventNormal::~TFORM_K7RSUI4AlarmEventNormal() = default;

// The texts are set here and not in the constructor, so a language the opener sets in between
// still takes effect. Spontaneous events, such as a restore from the minimized state, and later
// shows are passed over, as ShowMatrix would throw away marks not yet saved.
void TFORM_K7RSUI4AlarmEventNormal::showEvent(QShowEvent* event) {
    if (!shown_ && !event->spontaneous()) {
        shown_ = true;
        BITBTN_Back->setText(siLang1.q("Back"));
        BITBTN_Ok->setText(siLang1.q("OK"));
        BITBTN_Cancel->setText(siLang1.q("Cancel"));
        ShowMatrix();
    }
    QDialog::showEvent(event);
}

// Returns null without a rule or for a type that is not in the table. The pointer leads into the
// static table, so it stays valid; the type is read again at each call.
const TFORM_K7RSUI4AlarmEventNormal::Layout* TFORM_K7RSUI4AlarmEventNormal::CurrentLayout() const {
    if (!m_rule) return nullptr;
    const std::string type = remotesetup4::AlarmRuleType(*m_rule);
    for (const Layout& layout : kEventMatrixLayouts)
        if (type == layout.description) return &layout;
    return nullptr;
}

// The camera count is the number at the front of the DVR's model text, limited like the other
// counts.
int TFORM_K7RSUI4AlarmEventNormal::CameraCount() const {
    std::string model;
    if (m_setup) m_setup->GetCameras("model", &model);
    return MatrixBound(int(remotesetup4::LeadingNumber(model)));
}

// A negative result means the source is not available: ShowSourceGrid then marks nothing and
// BITBTN_OkClick refuses to save.
int TFORM_K7RSUI4AlarmEventNormal::GetSourceIndex(const std::string& name) const {
    return m_rule ? remotesetup4::AlarmSourceIndex(*m_rule, name) : -1;
}

void TFORM_K7RSUI4AlarmEventNormal::ShowMatrix() {
    QTableWidget* grid = STRINGGRID_Normal;
    // Held until the method returns, so that rebuilding the grid and resetting the current cell do
    // not reach STRINGGRID_NormalSelectCell and flip marks.
    const QSignalBlocker quiet(grid);
    grid->clear();
    const Layout* layout = CurrentLayout();
    const int cameras = CameraCount();
    const QString title = layout ? siLang1.q(layout->titleId) : QString();
    LABEL_Title->setText(title);
    int rows = 0, columns = 0;
    if (layout) {
        rows = layout->rows == MatrixRows::kDi ? MatrixBound(m_diCount)
               : layout->rows == MatrixRows::kCamera ? cameras
                                                      : 2;
        columns = layout->columns == MatrixColumns::kDo ? MatrixBound(m_doCount) : cameras;
    }
    // One row and one column more than the data, for the headers: 4 DIs and 2 DOs make a table of
    // 5 by 3. Without a layout only the corner cell is left.
    grid->setRowCount(rows + 1);
    grid->setColumnCount(columns + 1);
    auto header = [grid](int row, int column, const QString& text) {
        auto* item = new QTableWidgetItem(text);
        // Enabled without the selectable or editable flag, so a header cell is never highlighted
        // as a selection.
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(grid->palette().button());
        grid->setItem(row, column, item);
    };
    header(0, 0, title);
    for (int c = 1; c <= columns; ++c) header(0, c, QString::number(c));
    for (int r = 1; r <= rows; ++r) {
        const QString text = layout && layout->rows == MatrixRows::kSystem
                                 ? siLang1.q(r == 1 ? "IDS_2" : "IDS_3")
                                 : QString::number(r);
        header(r, 0, text);
    }
    // Each data cell gets an item, even an empty one, because the two loading methods use item()
    // without a null check once the position is inside the grid.
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c) grid->setItem(r, c, new QTableWidgetItem(QString()));
    grid->setColumnWidth(0, 80);
    if (layout) {
        if (layout->rows == MatrixRows::kDi && layout->columns == MatrixColumns::kCamera) ShowDiCameraGrid();
        else ShowSourceGrid(GetSourceIndex(layout->source));
    }
    // Has to come after the marks and headers are in place, as the widths are measured from the
    // cell texts.
    FitColumns();
    // With no current cell, the first cell the user picks counts as a change and is flipped,
    // whichever it is.
    grid->setCurrentCell(-1, -1);
}

// Marks the cells of the events that belong to one source. An event that can't be read is skipped
// and the rest are still shown, unlike in RemoveSourceEvents, where a failure ends the loop.
void TFORM_K7RSUI4AlarmEventNormal::ShowSourceGrid(int sourceIndex) {
    if (!m_rule || !m_setup || sourceIndex < 0) return;
    const Layout* layout = CurrentLayout();
    const bool system = layout && layout->rows == MatrixRows::kSystem;
    const long handle = m_rule->AlarmEventSet.AlarmEventData;
    long size = 0;
    m_setup->GetEventSetSize(handle, &size);
    for (long i = 0; i < size; ++i) {
        ALARM_EVENT* event = nullptr;
        if (FAILED(m_setup->GetEventByIndex(handle, i, &event)) || !event) continue;
        if (event->SourceIndex != sourceIndex) continue;
        if (system && event->SourceArg != SYSTEM_EVENT_WARN && event->SourceArg != SYSTEM_EVENT_ERROR) continue;
        // Widened before 1 is added, so an argument at the top of the 32-bit range can't overflow.
        // SourceArg 2 with ActionArg 0 becomes row 3, column 1; arguments outside the grid are
        // dropped by the test below.
        const long long row = static_cast<long long>(event->SourceArg) + 1;
        const long long column = static_cast<long long>(event->ActionArg) + 1;
        if (row < 1 || row >= STRINGGRID_Normal->rowCount() || column < 1 ||
            column >= STRINGGRID_Normal->columnCount())
            continue;
        STRINGGRID_Normal->item(int(row), int(column))->setText("Y");
    }
}

// Goes by the arguments alone: the event's source is not compared, so each event of the set that
// fits the grid is marked.
void TFORM_K7RSUI4AlarmEventNormal::ShowDiCameraGrid() {
    if (!m_rule || !m_setup) return;
    const long handle = m_rule->AlarmEventSet.AlarmEventData;
    long size = 0;
    m_setup->GetEventSetSize(handle, &size);
    for (long i = 0; i < size; ++i) {
        ALARM_EVENT* event = nullptr;
        if (FAILED(m_setup->GetEventByIndex(handle, i, &event)) || !event) continue;
        const long long row = static_cast<long long>(event->SourceArg) + 1;
        const long long column = static_cast<long long>(event->ActionArg) + 1;
        if (row < 1 || row >= STRINGGRID_Normal->rowCount() || column < 1 ||
            column >= STRINGGRID_Normal->columnCount())
            continue;
        STRINGGRID_Normal->item(int(row), int(column))->setText("Y");
    }
}

void TFORM_K7RSUI4AlarmEventNormal::FitColumns() {
    // A header wider than its column widens the column to the text and 10.
    const QFontMetrics metrics(STRINGGRID_Normal->font());
    // A column of 22 whose widest text takes 30 becomes 40, while a text of exactly 22 changes
    // nothing. Columns only grow here.
    for (int c = 0; c < STRINGGRID_Normal->columnCount(); ++c) {
        int widest = 0;
        for (int r = 0; r < STRINGGRID_Normal->rowCount(); ++r) {
            const QTableWidgetItem* item = STRINGGRID_Normal->item(r, c);
            if (item) widest = std::max(widest, metrics.horizontalAdvance(item->text()));
        }
        if (widest > STRINGGRID_Normal->columnWidth(c)) STRINGGRID_Normal->setColumnWidth(c, widest + 10);
    }
}

void TFORM_K7RSUI4AlarmEventNormal::STRINGGRID_NormalSelectCell(int row, int column) {
    // Keeps the headers in row 0 and column 0 from being marked, and also covers -1, which Qt
    // passes when there is no current cell.
    if (row < 1 || column < 1) return;
    QTableWidgetItem* item = STRINGGRID_Normal->item(row, column);
    if (!item) return;
    item->setText(item->text() == "Y" ? QString() : QStringLiteral("Y"));
}

// The caller must have checked the rule, the setup object and the source, since the old events go
// first. Events of this source that lie outside the grid are removed with the others and not
// written again.
void TFORM_K7RSUI4AlarmEventNormal::SaveGrid(const Layout& layout, int rows, int columns) {
    const int source = GetSourceIndex(layout.source);
    RemoveSourceEvents(m_rule, m_setup, source);
    const long handle = m_rule->AlarmEventSet.AlarmEventData;
    // Bounded by the table as well as by the arguments, because the camera count is asked again on
    // OK and may differ from the one the grid was built with.
    for (int r = 1; r <= rows && r < STRINGGRID_Normal->rowCount(); ++r) {
        for (int c = 1; c <= columns && c < STRINGGRID_Normal->columnCount(); ++c) {
            const QTableWidgetItem* item = STRINGGRID_Normal->item(r, c);
            if (!item || item->text() != "Y") continue;
            ALARM_EVENT* event = nullptr;
            if (FAILED(m_setup->AllocAlarmEventNotice(handle, &event)) || !event) continue;
            event->SourceIndex = source;
            // The reverse of the loading step: a mark in row 3, column 1 is stored as SourceArg 2
            // and ActionArg 0.
            event->SourceArg = r - 1;
            event->ActionIndex = layout.action;
            event->ActionArg = c - 1;
            m_setup->AddAlarmEventNotice(handle, event);
        }
    }
}

// The 2 matches the fixed rows of ShowMatrix: row 1, Warn, is saved as SourceArg 0 and row 2,
// Error, as 1.
void TFORM_K7RSUI4AlarmEventNormal::SaveSystemEventGrid(int columns) {
    static const Layout& system = kEventMatrixLayouts.back();
    SaveGrid(system, 2, columns);
}

// The checks for layout and source stand before any saving, so a rejection from here leaves the
// rule's events untouched.
void TFORM_K7RSUI4AlarmEventNormal::BITBTN_OkClick() {
    const Layout* layout = CurrentLayout();
    if (!layout || !m_rule || !m_setup) {
        reject();
        return;
    }
    const int cameras = CameraCount();
    if (GetSourceIndex(layout->source) < 0) {
        // Events without a source the DVR knows would be written as none.
        qCDebug(lcRemoteSetup4) << "TFORM_K7RSUI4AlarmEventNormal::BITBTN_OkClick: no source"
                                << layout->source << "in the rule's list";
        reject();
        return;
    }
    const int columns = layout->columns == MatrixColumns::kDo ? MatrixBound(m_doCount) : cameras;
    if (layout->rows == MatrixRows::kSystem) SaveSystemEventGrid(columns);
    else SaveGrid(*layout, layout->rows == MatrixRows::kDi ? MatrixBound(m_diCount) : cameras, columns);
    // Counts the whole set after saving, so events of other sources also satisfy the test. When
    // the set is empty the dialog stays open, and a further OK saves the grid from the start
    // again.
    long size = 0;
    m_setup->GetEventSetSize(m_rule->AlarmEventSet.AlarmEventData, &size);
    if (size > 0) {
        accept();
        return;
    }
    cmsmain::ShowMessage(this, siLang1("IDS_4"), siLang1("IDS_5"));
}
