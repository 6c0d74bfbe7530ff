/*
 * Lists the rows one query finds in FORM_Event's database and lets the operator step through them.
 * RunQuery remembers its query so that RefreshList can repeat it, and both fill the model, then
 * pick the row through Navigate. A change of the current row, whether by click, key or navigator
 * button, ends in one signal handler that rewrites the counter and the extra message. Playback
 * works on the server list and the window maker handed in from outside, and starts from the
 * current row.
 */
#include "cmsmain/TFORM_QueryLog.h"

#include <algorithm>

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include "cmsmain/Dialogs.h"
#include "cmsmain/EventGridFilter.h"
#include "cmsmain/EventRowModel.h"
#include "cmsmain/PlaybackHolder.h"
#include "cmsmain/TFORM_Event.h"

TFORM_QueryLog* FORM_QueryLog = nullptr;

namespace {

// Registered under the name siLang1 is built with, so siLang1("IDS_1") finds its text here.
const platform::TextTableRegistration kQueryLogTexts("TFORM_QueryLog", {
    {"IDS_0", "Velmora"},
    {"IDS_1", "No Record"},
    {"IDS_4", "No available server"},
});

}  // namespace

// Qt::Window keeps this a top-level window even when it has an owner. Naming the hints one by one
// leaves out the minimise and maximise buttons.
TFORM_QueryLog::TFORM_QueryLog(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName("FORM_QueryLog");
    setWindowTitle("Query Log");
    resize(860, 480);

    model_ = new cmsmain::EventRowModel(this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->setModel(model_);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    cmsmain::SizeEventColumns(DBGrid1);
    // The filter reports a step, which is added to the current row. From row 9 of 10 a step of 1
    // gives 10, which Navigate ignores; with no current row, -1 + 1 gives the first row.
    auto* gridFilter = new cmsmain::EventGridFilter(this, false, [this](int step) { Navigate(CurrentRow() + step); });
    DBGrid1->installEventFilter(gridFilter);
    // A table view takes keys itself but receives mouse and wheel events on its viewport, so the
    // filter watches both.
    DBGrid1->viewport()->installEventFilter(gridFilter);

    Panel3 = new QFrame(this);
    Panel3->setObjectName("Panel3");
    // The extra message is a few lines of notes: a narrow column beside the
    // list, which keeps the width for the messages.
    Panel3->setFixedWidth(200);
    auto* panelLayout = new QVBoxLayout(Panel3);
    panelLayout->addWidget(new QLabel("Ext Message", Panel3));
    DBMemo1 = new QPlainTextEdit(Panel3);
    DBMemo1->setObjectName("DBMemo1");
    DBMemo1->setReadOnly(true);
    panelLayout->addWidget(DBMemo1);
    Button3 = new QPushButton("Playback", Panel3);
    Button3->setObjectName("Button3");
    panelLayout->addWidget(Button3);

    auto* top = new QHBoxLayout;
    top->addWidget(DBGrid1, 1);
    top->addWidget(Panel3);

    LABEL_Total = new QLabel(this);
    LABEL_Total->setObjectName("LABEL_Total");
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel("TOTAL COUNT: ", this));
    bottom->addWidget(LABEL_Total);
    // Each button computes its target at the moment of the click. The results may lie outside the
    // list, since Navigate drops them: "<" on row 0 gives -1, and so does ">|" on an empty list.
    const struct {
        const char* text;
        int (*target)(int current, int count);
    } navigator[] = {
        {"|<", [](int, int) { return 0; }},
        {"<", [](int current, int) { return current - 1; }},
        {">", [](int current, int) { return current + 1; }},
        {">|", [](int, int count) { return count - 1; }},
    };
    auto* DBNavigator1 = new QWidget(this);
    DBNavigator1->setObjectName("DBNavigator1");
    auto* navLayout = new QHBoxLayout(DBNavigator1);
    navLayout->setContentsMargins(0, 0, 0, 0);
    for (const auto& n : navigator) {
        auto* b = new QPushButton(n.text, DBNavigator1);
        // Copied out for the lambda, because the navigator array is gone once the constructor
        // returns.
        auto target = n.target;
        connect(b, &QPushButton::clicked, this, [this, target] { Navigate(target(CurrentRow(), RowCount())); });
        navLayout->addWidget(b);
    }
    bottom->addWidget(DBNavigator1);
    bottom->addStretch(1);
    Refresh = new QPushButton("Refresh", this);
    Refresh->setObjectName("Refresh");
    Button1 = new QPushButton("OK", this);
    Button1->setObjectName("Button1");
    bottom->addWidget(Refresh);
    bottom->addWidget(Button1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);

    connect(Button1, &QPushButton::clicked, this, &TFORM_QueryLog::Button1Click);
    connect(Refresh, &QPushButton::clicked, this, &TFORM_QueryLog::RefreshClick);
    connect(Button3, &QPushButton::clicked, this, &TFORM_QueryLog::Button3Click);
    // Connected after setModel, which gives the view a new selection model; a connection made
    // earlier would listen to the wrong one.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        UpdateCounter();
        ShowMemo();
    });
    playback_ = new cmsmain::PlaybackHolder(this);
    UpdateCounter();
}

void TFORM_QueryLog::showEvent(QShowEvent* event) {
    // The window has no owner, so the window system would put it in the
    // screen's corner over the video: the first showing centres it on the
    // screen the operator works on.
    if (!placed_) {
        // Later showings keep the place to which the operator moved the window.
        placed_ = true;
        const QWidget* active = QApplication::activeWindow();
        const QScreen* screen = active && active != this ? active->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            // Centred, yet never with its title bar off the top or left of a
            // screen smaller than the window.
            // The layout may still grow the window to its minimum.
            const QSize size = this->size().expandedTo(minimumSizeHint());
            const QRect area = screen->availableGeometry();
            // On a free area of 1920 by 1040 at the origin, a window of 860 by 480 gets 959 - 430
            // = 529 and 519 - 240 = 279. On one 800 wide, 399 - 430 = -31 is raised to the left
            // edge, 0.
            QPoint corner = area.center() - QPoint(size.width() / 2, size.height() / 2);
            corner.setX(std::max(area.left(), corner.x()));
            corner.setY(std::max(area.top(), corner.y()));
            move(corner);
        }
    }
    QWidget::showEvent(event);
}

TFORM_QueryLog::~TFORM_QueryLog() {
    // Cleared only for the instance it points at, so destroying another one leaves the global
    // usable.
    if (FORM_QueryLog == this) FORM_QueryLog = nullptr;
}

void TFORM_QueryLog::SetPlaybackWindowMaker(
    std::function<std::unique_ptr<cmsmain::PlaybackWindow>(QWidget* owner, int language)> maker) {
    playback_->SetMaker(std::move(maker));
}

cmsmain::PlaybackWindow* TFORM_QueryLog::Playback() const { return playback_->Window(); }

std::vector<cms::EventRow> TFORM_QueryLog::Fetch(const cmsmain::LogQuery& query) const {
    // Without the event form there is no database; the empty result makes RunQuery report that
    // there is no record.
    if (!FORM_Event) return {};
    cms::EventDatabase& db = FORM_Event->Database();
    return query.kind == cmsmain::LogQuery::Kind::kLobby ? db.LobbyRows() : db.SearchEvents(query.search);
}

HRESULT TFORM_QueryLog::RunQuery(const cmsmain::LogQuery& query) {
    // Kept even when nothing is found, so that RefreshList can look again later.
    query_ = query;
    const platform::FormTexts& texts = FORM_Event ? FORM_Event->siLang1 : siLang1;
    model_->SetRows(Fetch(query), texts, FORM_Event ? FORM_Event->DvrList.get() : nullptr);
    if (RowCount() == 0) {
        // Without a row there is nothing to navigate to, so the counter is set to (0/0) here
        // before the message box waits.
        UpdateCounter();
        cmsmain::ShowMessage(this, siLang1("IDS_1"), siLang1("IDS_0"));
        return E_FAIL;
    }
    Navigate(0);
    UpdateCounter();
    return S_OK;
}

void TFORM_QueryLog::RefreshList() {
    if (!query_) return;
    // Position and count are read before SetRows replaces the rows. With row 4 of 10 current, p is
    // 5; three new rows make c2 13 and target 8, so row 7, the same event, is selected.
    int p = CurrentRow() + 1;
    int c = RowCount();
    const platform::FormTexts& texts = FORM_Event ? FORM_Event->siLang1 : siLang1;
    model_->SetRows(Fetch(*query_), texts, FORM_Event ? FORM_Event->DvrList.get() : nullptr);
    int c2 = RowCount();
    int target = p + (c2 - c);
    // Rows listed newest first arrive on top: the selected row moves down
    // with them. Otherwise the list starts at the top again.
    Navigate(target >= 1 && target <= c2 ? target - 1 : (c2 > 0 ? 0 : -1));
    UpdateCounter();
}

void TFORM_QueryLog::ShowPlaybackPanel(bool show) { Panel3->setVisible(show); }

int TFORM_QueryLog::RowCount() const { return model_->rowCount(); }

int TFORM_QueryLog::CurrentRow() const {
    QModelIndex current = DBGrid1->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TFORM_QueryLog::Navigate(int row) {
    // Callers rely on this check and pass positions such as -1 or RowCount() without testing them.
    if (row < 0 || row >= RowCount()) return;
    DBGrid1->selectRow(row);
    DBGrid1->setCurrentIndex(model_->index(row, 0));
}

void TFORM_QueryLog::UpdateCounter() {
    // Row 4 of 13 shows as (5/13). With rows but none current, -1 + 1 gives 0, hence (0/13).
    LABEL_Total->setText(QString::fromStdString(platform::FormatText(
        "(%d/%d)", {RowCount() > 0 ? CurrentRow() + 1 : 0, RowCount()})));
}

void TFORM_QueryLog::ShowMemo() {
    const cmsmain::EventRowTexts* t = model_->TextsAt(CurrentRow());
    // Without texts the memo is emptied, so it does not go on showing the previous row's message.
    DBMemo1->setPlainText(t ? QString::fromStdString(t->memo) : QString());
}

void TFORM_QueryLog::Button1Click() { close(); }

void TFORM_QueryLog::RefreshClick() { RefreshList(); }

void TFORM_QueryLog::Button3Click() {
    if (!serverList_) return;
    // A playback window that is already open is brought back as it stands; the selected row and
    // the server check matter only for a new one.
    if (playback_->RestoreExisting()) return;
    if (!cmsmain::AnyNamedServer(*serverList_)) {
        cmsmain::ShowMessage(this, siLang1("IDS_4"), siLang1("IDS_0"));
        return;
    }
    // Without a selected row the window opens at its first DVR, today.
    cmsmain::PlaybackStart start;
    if (const cms::EventRow* row = model_->RowAt(CurrentRow())) start = cmsmain::QueryLogPlaybackStart(*row);
    playback_->Open(*serverList_, start, siLang1.language());
}
