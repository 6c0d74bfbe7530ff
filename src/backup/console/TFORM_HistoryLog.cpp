/*
 * Shows one of two log tables for a chosen period in a grid that is walked by buttons or wheel.
 * Query turns the four pickers into two moments and has the data module reload its log view; the
 * reset of that model passes through LogGridColumns to the grid, after which the first row becomes
 * current and the total is rewritten. The picker handlers pull back an edit that puts From after
 * To and beep, sharing one flag so that their own corrections do not set them off again. SetMode
 * picks the table for the next query and does not reload rows already shown.
 */
#include "backup/console/TFORM_HistoryLog.h"

#include <algorithm>
#include <cstdint>

#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "backup/console/PanelPlacement.h"
#include "backup/data/TFORM_ADODataSetCenter.h"
#include "platform/ComDate.h"

namespace fennick {

namespace {

// The first number is the current row counted from 1, the second the row count; UpdateTotal passes
// them in this order, so a translated text must keep it.
const platform::TextTableRegistration kHistoryLogTexts("TFORM_HistoryLog", {
    {"IDS_1", "Total count: (%d/%d)"},
});

// The position in these arrays is the grid's column number. SetMode hides columns 1 and 2 by
// number and data() centres those below 3, so a change of order must be carried through there too.
const char* const kFields[] = {"cmstime", "dvrno", "camerano", "message"};
const char* const kTitles[] = {"Date Time", "DVR", "Camera No", "Message", ""};
const int kWidths[] = {124, 82, 92, 522, 0};
constexpr int kHiddenColumn = 4;
const QDate kHistoryFirstDate(1980, 1, 1);
const QDate kHistoryLastDate(2099, 12, 31);

// Joins a date and a time picker into one moment of whole seconds. A combination that cannot be
// converted becomes 0, the zero point of the DATE type.
DATE Moment(const QDate& date, const QTime& time) {
    return platform::PartsToDate({date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(), 0})
        .value_or(0);
}

}  // namespace

// Resolves the source column of each field once, so data() only has to look it up. Only resets are
// passed on: row inserts or single changes in the source would not reach the grid.
LogGridColumns::LogGridColumns(QAbstractItemModel* source, QObject* parent)
    : QAbstractTableModel(parent), source_(source) {
    for (int i = 0; i < 4; ++i) columns_[i] = backup::LogviewerModel::ColumnOf(kFields[i]);
    // The data module's view is reloaded whole by every query.
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
}

int LogGridColumns::rowCount(const QModelIndex& parent) const {
    // source_ clears itself when the source model is destroyed, and the grid then simply has no
    // rows.
    return parent.isValid() || !source_ ? 0 : source_->rowCount();
}

int LogGridColumns::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 5; }

QVariant LogGridColumns::data(const QModelIndex& index, int role) const {
    // Column 4 must be turned away here, as columns_ has only four entries.
    if (!source_ || !index.isValid() || index.column() >= 4) return {};
    if (role == Qt::TextAlignmentRole) {
        return index.column() < 3 ? QVariant(int(Qt::AlignCenter)) : QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    }
    // Every role except alignment is answered by the source, under the same row number but its own
    // column number.
    return source_->data(source_->index(index.row(), columns_[index.column()]), role);
}

QVariant LogGridColumns::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 4) return {};
    return QString(kTitles[section]);
}

// Builds the window, presets the period, and connects the signals last. data is used at once for
// the grid's model, so it must not be null; now supplies the clock for the preset period.
TFORM_HistoryLog::TFORM_HistoryLog(QWidget* owner, backup::TFORM_ADODataSetCenter* data,
                                   std::function<QDateTime()> now)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint),
      Beep([] { QApplication::beep(); }),
      data_(data) {
    setObjectName("FORM_HistoryLog");
    setWindowTitle("Log Viewer");

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName("DBGrid1");
    columns_ = new LogGridColumns(data_->DATASOURCE_Logviewr(), this);
    DBGrid1->setModel(columns_);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Without a minimum of 0 the header could not keep the fifth column fully closed.
    DBGrid1->horizontalHeader()->setMinimumSectionSize(0);
    for (int c = 0; c < 5; ++c) DBGrid1->setColumnWidth(c, kWidths[c]);
    // Tracking delivers mouse moves with no button held. The filter sits on the viewport because
    // that is the widget which receives the grid's mouse and wheel events.
    DBGrid1->setMouseTracking(true);
    DBGrid1->viewport()->installEventFilter(this);

    // This text also marks that no total has been written yet; SetLanguage compares against it, so
    // both places must be changed together.
    LABEL_Total = new QLabel("[0/0]", this);
    LABEL_Total->setObjectName("LABEL_Total");
    DBNavigator1 = new QWidget(this);
    DBNavigator1->setObjectName("DBNavigator1");
    auto* navigator = new QHBoxLayout(DBNavigator1);
    navigator->setContentsMargins(0, 0, 0, 0);
    auto navButton = [&](const char* name, const char* text) {
        auto* b = new QPushButton(text, DBNavigator1);
        b->setObjectName(name);
        navigator->addWidget(b);
        return b;
    };
    NavigatorFirst = navButton("First", "|<");
    NavigatorPrior = navButton("Prior", "<");
    NavigatorNext = navButton("Next", ">");
    NavigatorLast = navButton("Last", ">|");

    auto* lookup = new QGroupBox("Lookup", this);
    DATETIMEPICKER_FromDate = new QDateEdit(lookup);
    DATETIMEPICKER_FromDate->setObjectName("DATETIMEPICKER_FromDate");
    DATETIMEPICKER_FromTime = new QTimeEdit(lookup);
    DATETIMEPICKER_FromTime->setObjectName("DATETIMEPICKER_FromTime");
    DATETIMEPICKER_ToDate = new QDateEdit(lookup);
    DATETIMEPICKER_ToDate->setObjectName("DATETIMEPICKER_ToDate");
    DATETIMEPICKER_ToTime = new QTimeEdit(lookup);
    DATETIMEPICKER_ToTime->setObjectName("DATETIMEPICKER_ToTime");
    for (QDateEdit* d : {DATETIMEPICKER_FromDate, DATETIMEPICKER_ToDate}) {
        d->setDisplayFormat("yyyy/MM/dd");
        d->setDateRange(kHistoryFirstDate, kHistoryLastDate);
    }
    for (QTimeEdit* t : {DATETIMEPICKER_FromTime, DATETIMEPICKER_ToTime}) t->setDisplayFormat("HH:mm:ss");
    BUTTON_Query = new QPushButton("Query", lookup);
    BUTTON_Query->setObjectName("BUTTON_Query");
    auto* lookupGrid = new QGridLayout(lookup);
    lookupGrid->addWidget(new QLabel("From", lookup), 0, 0);
    lookupGrid->addWidget(DATETIMEPICKER_FromDate, 0, 1);
    lookupGrid->addWidget(DATETIMEPICKER_FromTime, 0, 2);
    lookupGrid->addWidget(new QLabel("To", lookup), 1, 0);
    lookupGrid->addWidget(DATETIMEPICKER_ToDate, 1, 1);
    lookupGrid->addWidget(DATETIMEPICKER_ToTime, 1, 2);
    lookupGrid->addWidget(BUTTON_Query, 0, 3, 2, 1);
    BUTTON_Close = new QPushButton("OK", this);
    BUTTON_Close->setObjectName("BUTTON_Close");

    auto* bottom = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* totalRow = new QHBoxLayout;
    totalRow->addWidget(LABEL_Total);
    totalRow->addStretch(1);
    totalRow->addWidget(DBNavigator1);
    left->addLayout(totalRow);
    left->addWidget(lookup);
    bottom->addLayout(left, 1);
    bottom->addWidget(BUTTON_Close, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(bottom);

    setMinimumSize(800, 600);
    resize(800, 600);

    // The period starts as today from midnight to now, cut to whole seconds: opened at
    // 14:05:09.300 it reads 00:00:00 to 14:05:09. This must precede the connections below, since a
    // new date editor starts at 2000/01/01 and From, set first, would be pulled back to that To
    // date with a beep.
    const QDateTime current = now();
    DATETIMEPICKER_FromDate->setDate(current.date());
    DATETIMEPICKER_FromTime->setTime(QTime(0, 0, 0));
    DATETIMEPICKER_ToDate->setDate(current.date());
    DATETIMEPICKER_ToTime->setTime(QTime(current.time().hour(), current.time().minute(), current.time().second()));

    connect(BUTTON_Query, &QPushButton::clicked, this, &TFORM_HistoryLog::BUTTON_QueryClick);
    connect(BUTTON_Close, &QPushButton::clicked, this, &TFORM_HistoryLog::BUTTON_CloseClick);
    connect(DATETIMEPICKER_FromDate, &QDateEdit::dateChanged, this, &TFORM_HistoryLog::DATETIMEPICKER_FromDateChange);
    connect(DATETIMEPICKER_FromTime, &QTimeEdit::timeChanged, this, &TFORM_HistoryLog::DATETIMEPICKER_FromTimeChange);
    connect(DATETIMEPICKER_ToDate, &QDateEdit::dateChanged, this, &TFORM_HistoryLog::DATETIMEPICKER_ToDateChange);
    connect(DATETIMEPICKER_ToTime, &QTimeEdit::timeChanged, this, &TFORM_HistoryLog::DATETIMEPICKER_ToTimeChange);
    connect(NavigatorFirst, &QPushButton::clicked, this, [this] { MoveTo(0); });
    // With no current row, row() is -1: Prior asks for -2 and Next for 0, and MoveTo turns both
    // into the first row.
    connect(NavigatorPrior, &QPushButton::clicked, this, [this] { MoveTo(DBGrid1->currentIndex().row() - 1); });
    connect(NavigatorNext, &QPushButton::clicked, this, [this] { MoveTo(DBGrid1->currentIndex().row() + 1); });
    connect(NavigatorLast, &QPushButton::clicked, this, [this] { MoveTo(columns_->rowCount() - 1); });
    // After scroll and after refresh.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TFORM_HistoryLog::UpdateTotal);
    // Connected after setModel, so the grid has already dropped its old current row when this
    // runs. That drop emits no currentRowChanged, hence the explicit UpdateTotal, which an empty
    // result relies on: 37 rows give 1 of 37, none give 0 of 0.
    connect(columns_, &QAbstractItemModel::modelReset, this, [this] {
        if (columns_->rowCount() > 0) DBGrid1->setCurrentIndex(columns_->index(0, 0));
        UpdateTotal();
    });
}

// Mode 1 shows the DVR and camera columns; any other value hides them and makes the next query
// read the lobby table.
void TFORM_HistoryLog::SetMode(int mode) {
    mode_ = mode;
    DBGrid1->setColumnHidden(1, mode != 1);
    DBGrid1->setColumnHidden(2, mode != 1);
}

void TFORM_HistoryLog::SetLanguage(int language) {
    siLang1.SetLanguage(language);
    // The total is composed text, so it has to be built again in the new language; before the
    // first total the placeholder stays.
    if (LABEL_Total->text() != "[0/0]") UpdateTotal();
}

void TFORM_HistoryLog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore after minimizing;
    // centring then would undo the operator's own placement.
    if (!event->spontaneous()) CentreOnOwner(this);
}

void TFORM_HistoryLog::BUTTON_QueryClick() {
    if (!data_) return;
    const DATE from = Moment(DATETIMEPICKER_FromDate->date(), DATETIMEPICKER_FromTime->time());
    const DATE to = Moment(DATETIMEPICKER_ToDate->date(), DATETIMEPICKER_ToTime->time());
    // A reload resets the model and so already updates the total through the handler in the
    // constructor; the call after it also covers a query that brings no reset.
    data_->OpenLogviewer(mode_ == 1 ? backup::LogTable::kBackupEvent : backup::LogTable::kLobby, from, to);
    UpdateTotal();
}

void TFORM_HistoryLog::UpdateTotal() {
    const int count = columns_->rowCount();
    // Counted from 1 for display, with 0 standing for no current row.
    const int current = count > 0 && DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() + 1 : 0;
    LABEL_Total->setText(QString::fromStdString(siLang1.Format("IDS_1", {current, count})));
}

// Takes any row number and limits it to the rows present: Next on the last of 10 rows asks for 10
// and stays on 9. The current column is kept.
void TFORM_HistoryLog::MoveTo(int row) {
    const int count = columns_->rowCount();
    // Must come before the clamp, whose upper limit would be -1, below its lower limit.
    if (count == 0) return;
    row = std::clamp(row, 0, count - 1);
    DBGrid1->setCurrentIndex(columns_->index(row, DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().column() : 0));
}

// The edited side gives way: with To at 2024/05/10, choosing 2024/05/12 in From sets From back to
// 2024/05/10. Equal dates are allowed.
void TFORM_HistoryLog::DATETIMEPICKER_FromDateChange() {
    if (correcting_) return;
    if (DATETIMEPICKER_FromDate->date() > DATETIMEPICKER_ToDate->date()) {
        // setDate emits dateChanged at once and so re-enters this handler; the flag makes that
        // inner call return immediately.
        correcting_ = true;
        DATETIMEPICKER_FromDate->setDate(DATETIMEPICKER_ToDate->date());
        correcting_ = false;
        Beep();
    }
}

// Mirror of the From handler: here To is moved up to the From date, and From stays untouched.
void TFORM_HistoryLog::DATETIMEPICKER_ToDateChange() {
    if (correcting_) return;
    if (DATETIMEPICKER_ToDate->date() < DATETIMEPICKER_FromDate->date()) {
        correcting_ = true;
        DATETIMEPICKER_ToDate->setDate(DATETIMEPICKER_FromDate->date());
        correcting_ = false;
        Beep();
    }
}

void TFORM_HistoryLog::DATETIMEPICKER_FromTimeChange() {
    // Times are compared only within a single day; from 22:00 on one day to 06:00 on the next is a
    // valid period.
    if (correcting_ || DATETIMEPICKER_FromDate->date() != DATETIMEPICKER_ToDate->date()) return;
    if (DATETIMEPICKER_FromTime->time() > DATETIMEPICKER_ToTime->time()) {
        correcting_ = true;
        DATETIMEPICKER_FromTime->setTime(DATETIMEPICKER_ToTime->time());
        correcting_ = false;
        Beep();
    }
}

// As for the From time, but To is the side that is moved.
void TFORM_HistoryLog::DATETIMEPICKER_ToTimeChange() {
    if (correcting_ || DATETIMEPICKER_FromDate->date() != DATETIMEPICKER_ToDate->date()) return;
    if (DATETIMEPICKER_ToTime->time() < DATETIMEPICKER_FromTime->time()) {
        correcting_ = true;
        DATETIMEPICKER_ToTime->setTime(DATETIMEPICKER_FromTime->time());
        correcting_ = false;
        Beep();
    }
}

// Runs on mouse moves over the rows, so a fifth column dragged open in the header closes again at
// the next move.
void TFORM_HistoryLog::DBGrid1MouseMove() {
    // The fifth column has no field; it stays closed.
    if (DBGrid1->columnWidth(kHiddenColumn) != 0) DBGrid1->setColumnWidth(kHiddenColumn, 0);
}

// Events that break out of the switch go on to the base class; those answered with true never
// reach the grid.
bool TFORM_HistoryLog::eventFilter(QObject* watched, QEvent* event) {
    if (watched != DBGrid1->viewport()) return QDialog::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // The middle button alone, nothing else held.
            if (mouse->button() == Qt::MiddleButton && mouse->buttons() == Qt::MiddleButton &&
                mouse->modifiers() == Qt::NoModifier) {
                // Swallowed, so a plain middle click does not change the current row.
                return true;
            }
            break;
        }
        case QEvent::Wheel: {
            // Read as the unsigned 16-bit delta: above 120 is a turn towards
            // the operator, which moves down a row.
            const auto delta = static_cast<std::uint16_t>(static_cast<QWheelEvent*>(event)->angleDelta().y());
            MoveTo(DBGrid1->currentIndex().row() + (delta > 120 ? 1 : -1));
            // Keeps the grid from scrolling by itself as well; the wheel moves the current row
            // instead.
            return true;
        }
        case QEvent::MouseMove: DBGrid1MouseMove(); break;
        default: break;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace fennick
