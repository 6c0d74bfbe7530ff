/*
 * Lists the alarms still to be acknowledged and lets the operator clear them or open playback.
 * RefreshList points the model at FORM_Event's database and restores the selection; the counter
 * and the memo then follow through the model's and the selection's signals. The window appears by
 * two routes, ShowAt and the update timer, and while it is hidden both use up SuppressNextShow and
 * give way to a modal dialog. The timer fires once per start: each run of TIMER_UpdateTimer stops
 * it, and Delete and Clear All call that step directly to reload at once.
 */
#include "cmsmain/TFORM_AlarmPopup.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

#include "cmsmain/Dialogs.h"
#include "cmsmain/EventGridFilter.h"
#include "cmsmain/EventRowModel.h"
#include "cmsmain/PlaybackHolder.h"
#include "cmsmain/TFORM_Event.h"
#include "platform/HiddenWindow.h"

TFORM_AlarmPopup* FORM_AlarmPopup = nullptr;

namespace {

const platform::TextTableRegistration kAlarmPopupTexts("TFORM_AlarmPopup", {
    {"IDS_2", "No available server"},
    {"IDS_6", "Velmora"},
});

// The popup rows of the holder's open database, a page at a time.
cmsmain::EventPageModel::Source PopupSource() {
    // The functions look FORM_Event up at each call instead of capturing it, so a source that
    // outlives the holder yields no rows once that pointer is null.
    cmsmain::EventPageModel::Source source;
    source.count = []() -> std::int64_t {
        return FORM_Event && FORM_Event->Database().IsOpen() ? FORM_Event->Database().PopupCount() : 0;
    };
    source.rows = [](std::int64_t offset, std::int64_t limit) {
        return FORM_Event ? FORM_Event->Database().PopupRows(offset, limit) : std::vector<cms::EventRow>{};
    };
    return source;
}

// Adds the navigator's first, prior, next and last buttons to `layout`.
void AddNavigator(QWidget* navigator, const std::function<void(int)>& go, const std::function<int()>& current,
                  const std::function<int()>& count) {
    auto* layout = new QHBoxLayout(navigator);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const struct {
        const char* text;
        const char* name;
        int which;
    } buttons[] = {{"|<", "First", 0}, {"<", "Prior", 1}, {">", "Next", 2}, {">|", "Last", 3}};
    for (const auto& b : buttons) {
        auto* button = new QPushButton(b.text, navigator);
        button->setObjectName(b.name);
        button->setFixedWidth(28);
        const int which = b.which;
        // Capturing by value copies the three functions into the button's handler; the parameters
        // are references and would be gone by the time of a click.
        QObject::connect(button, &QPushButton::clicked, navigator, [=] {
            // Targets are not checked here because Navigate ignores a row outside the list: Prior
            // on row 0 asks for -1, and Last on an empty list does too. With nothing selected the
            // current row is -1, so Next goes to row 0.
            switch (which) {
                case 0: go(0); break;
                case 1: go(current() - 1); break;
                case 2: go(current() + 1); break;
                default: go(count() - 1); break;
            }
        });
        layout->addWidget(button);
    }
}

// The popup keeps out of the way of a modal dialog in front of velmora's
// windows, and of one that blocks the whole program and so the popup's own
// input. Another program's window cannot be looked at here. A dialog modal
// to another window only (the playback window's download, say) stands
// aside while the operator works elsewhere.
bool ModalDialogInTheWay(const QWidget* popup) {
    const QWidget* front = QApplication::activeWindow();
    // The active window is null while another program is in front; then only a dialog modal to the
    // whole application holds the popup back.
    if (front && front != popup && front->isModal()) return true;
    const QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != popup && modal->windowModality() == Qt::ApplicationModal;
}

}  // namespace

TFORM_AlarmPopup::TFORM_AlarmPopup(QWidget* owner, AlarmPopupServices services)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint), services_(std::move(services)) {
    setObjectName("FORM_AlarmPopup");
    setWindowTitle("Alarm Popup");
    resize(560, 330);
    // Button3Click calls this function without testing it, so an empty one is replaced by the
    // system time.
    if (!services_.now) services_.now = [] { return std::time(nullptr); };

    model_ = new cmsmain::EventPageModel(this);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->setModel(model_);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->verticalHeader()->setDefaultSectionSize(18);
    cmsmain::SizeEventColumns(DBGrid1);
    // The selected alarm stays marked when the operator works elsewhere.
    QPalette palette = DBGrid1->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    }
    DBGrid1->setPalette(palette);
    // Qt sends key events to the table but mouse and wheel events to its viewport, so the same
    // filter is installed on both. Steps beyond either end of the list are dropped by Navigate.
    auto* gridFilter = new cmsmain::EventGridFilter(this, true, [this](int step) { Navigate(CurrentRow() + step); });
    DBGrid1->installEventFilter(gridFilter);
    DBGrid1->viewport()->installEventFilter(gridFilter);

    auto* memoLabel = new QLabel("Ext Message", this);
    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName("DBMemo1");
    DBMemo1->setReadOnly(true);
    DBMemo1->setFixedHeight(54);

    LABEL_Total = new QLabel(this);
    LABEL_Total->setObjectName("LABEL_Total");
    LABEL_Total->setMinimumWidth(80);
    DBNavigator1 = new QWidget(this);
    DBNavigator1->setObjectName("DBNavigator1");
    AddNavigator(
        DBNavigator1, [this](int row) { Navigate(row); }, [this] { return CurrentRow(); },
        [this] { return RowCount(); });

    auto makeButton = [this](const char* name, const char* text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        return b;
    };
    Button2 = makeButton("Button2", "Delete");
    Button5 = makeButton("Button5", "Refresh");
    Button4 = makeButton("Button4", "Clear All");
    Button3 = makeButton("Button3", "Playback");
    Button1 = makeButton("Button1", "Close");

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(LABEL_Total);
    bottom->addWidget(DBNavigator1);
    bottom->addStretch(1);
    for (QPushButton* b : {Button2, Button5, Button4, Button3, Button1}) bottom->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(memoLabel);
    layout->addWidget(DBMemo1);
    layout->addLayout(bottom);

    connect(Button1, &QPushButton::clicked, this, &TFORM_AlarmPopup::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFORM_AlarmPopup::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFORM_AlarmPopup::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TFORM_AlarmPopup::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TFORM_AlarmPopup::Button5Click);
    // The position text follows every refresh and every move of the
    // selection.
    connect(model_, &QAbstractItemModel::modelReset, this, &TFORM_AlarmPopup::UpdateCounter);
    // The selection model is created by setModel, so this connection must come after it. It stays
    // valid because RefreshList changes the model's source and never the model.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        UpdateCounter();
        ShowMemo();
    });

    platform::Clock& clock = services_.clock ? *services_.clock : platform::SystemClock();
    timerWindow_ = std::make_unique<platform::HiddenWindow>(
        [this](platform::Message& msg) -> LRESULT {
            // The flag check drops a timer message that arrives after the timer has been stopped.
            if (msg.message == WM_TIMER && msg.wParam == TIMER_Update && timerRunning_) TIMER_UpdateTimer();
            return 0;
        },
        clock);
    playback_ = new cmsmain::PlaybackHolder(this);
    playback_->SetMaker(services_.playbackWindow);
    // showEvent moves the window to this position, so a first show without ShowAt needs a sensible
    // starting value.
    showPosition_ = pos();
    UpdateCounter();
}

// Clears the global pointer only if it refers to this popup. The destructor is defined here
// because timerWindow_ needs the complete HiddenWindow type to delete it.
TFORM_AlarmPopup::~TFORM_AlarmPopup() {
    if (FORM_AlarmPopup == this) FORM_AlarmPopup = nullptr;
}

void TFORM_AlarmPopup::SetPlaybackWindowMaker(decltype(AlarmPopupServices::playbackWindow) maker) {
    playback_->SetMaker(std::move(maker));
}

cmsmain::PlaybackWindow* TFORM_AlarmPopup::Playback() const { return playback_->Window(); }

// Works out the position even when the popup stays hidden, so a later show by the timer uses it.
// For left 0 and width 801 a popup 560 wide gets x = 0 + 400 - 280 = 120.
void TFORM_AlarmPopup::ShowAt(int left, int top, int width, int height) {
    // Halves truncated toward zero, as the position is worked out in
    // integers.
    showPosition_ = QPoint(left + width / 2 - this->width() / 2, top + height / 2 - this->height() / 2);
    move(showPosition_);
    if (isVisible()) {
        // A running timer is not started afresh, so frequent calls cannot keep putting the refresh
        // off.
        if (!timerRunning_) StartUpdateTimer();
        return;
    }
    // The flag is used up by the first attempt on a hidden popup, before the dialog check, so it
    // counts even when a dialog would have held the popup back.
    if (SuppressNextShow) {
        SuppressNextShow = false;
        return;
    }
    if (ModalDialogInTheWay(this)) return;
    RefreshList();
    show();
    raise();
}

void TFORM_AlarmPopup::StartUpdateTimer() {
    timerRunning_ = true;
    timerWindow_->SetTimer(TIMER_Update, kUpdateMs);
}

bool TFORM_AlarmPopup::IsForeground() const { return isVisible() && isActiveWindow(); }

// Stops the timer first, so each start gives one run. An active popup just reloads. Otherwise the
// popup reloads, shows itself and comes to the front, unless playback, the suppress flag or a
// modal dialog prevents it.
void TFORM_AlarmPopup::TIMER_UpdateTimer() {
    timerRunning_ = false;
    timerWindow_->KillTimer(TIMER_Update);
    if (IsForeground()) {
        RefreshList();
        return;
    }
    // While a playback window exists nothing is reloaded or raised, and SuppressNextShow is left
    // set for a later attempt.
    if (playback_->Window()) return;
    if (SuppressNextShow) {
        SuppressNextShow = false;
        return;
    }
    if (ModalDialogInTheWay(this)) return;
    RefreshList();
    show();
    raise();
}

void TFORM_AlarmPopup::RefreshList() {
    // The 1-based position and the row count must be read before SetSource replaces the list; p is
    // 0 when nothing was selected.
    const int p = CurrentRow() + 1;
    const int c = RowCount();
    if (FORM_Event) {
        model_->SetSource(PopupSource(), FORM_Event->siLang1, FORM_Event->DvrList.get());
    } else {
        model_->SetSource({}, siLang1);
    }
    const int c2 = RowCount();
    // Navigate has no row to go to in an empty list, so the memo and the position text are set
    // directly.
    if (c2 == 0) {
        ShowMemo();
        LABEL_Total->setText("0/0");
        return;
    }
    // A fresh list stands on its first row. New alarms come in at the top
    // and push the selected one down by as many rows; with nothing selected
    // before, the newest stays selected.
    int target = 1;
    if (p >= 1) {
        // With row 3 of 10 selected and two new alarms, t = 3 + (12 - 10) = 5, the same alarm
        // further down. If the list shrinks to 9, t = 2; from row 1 it would be 0, which is out of
        // range, so the first row is taken.
        const int t = p + (c2 - c);
        if (t >= 1 && t <= c2) target = t;
    }
    Navigate(target - 1);
}

// Shows the position counted from 1. With 12 rows and none selected, CurrentRow is -1 and the text
// is "(0/12)".
void TFORM_AlarmPopup::UpdateCounter() {
    LABEL_Total->setText(QString::fromStdString(
        platform::FormatText("(%d/%d)", {RowCount() > 0 ? CurrentRow() + 1 : 0, RowCount()})));
}

void TFORM_AlarmPopup::ShowMemo() {
    const cmsmain::EventRowTexts* t = model_->TextsAt(CurrentRow());
    const QString memo = t ? QString::fromStdString(t->memo) : QString();
    // Laying the memo out again costs more than the rest of a refresh.
    if (memo != DBMemo1->toPlainText()) DBMemo1->setPlainText(memo);
}

int TFORM_AlarmPopup::RowCount() const { return model_->rowCount(); }

int TFORM_AlarmPopup::CurrentRow() const {
    const QModelIndex current = DBGrid1->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// Ignores a row outside the list and leaves the selection alone, which lets callers pass the
// current row plus or minus one unchecked. A change of row updates the counter and the memo
// through currentRowChanged.
void TFORM_AlarmPopup::Navigate(int row) {
    if (row < 0 || row >= RowCount()) return;
    DBGrid1->setCurrentIndex(model_->index(row, 0));
    DBGrid1->selectRow(row);
}

void TFORM_AlarmPopup::Button1Click() { close(); }

void TFORM_AlarmPopup::Button2Click() {
    UpdateCounter();
    // The row pointer comes from the model, so it is used before the reload below changes the
    // model's contents. Without a selected row nothing is marked, but the list is still reloaded.
    if (const cms::EventRow* row = model_->RowAt(CurrentRow()); row && FORM_Event) {
        FORM_Event->MarkCurrentPopped(*row);
    }
    TIMER_UpdateTimer();
    DBGrid1->setFocus();
}

void TFORM_AlarmPopup::Button4Click() {
    if (FORM_Event) FORM_Event->MarkAllPopped();
    // Running the timer step by hand also cancels a pending timer, so the list is not reloaded
    // again shortly afterwards.
    TIMER_UpdateTimer();
    DBGrid1->setFocus();
}

void TFORM_AlarmPopup::Button5Click() {
    // The reload comes when the timer fires, kUpdateMs later; further presses during the wait
    // neither add a reload nor delay it.
    if (!timerRunning_) StartUpdateTimer();
    DBGrid1->setFocus();
}

void TFORM_AlarmPopup::Button3Click() {
    if (!serverList_) {
        DBGrid1->setFocus();
        return;
    }
    // An existing playback window is brought back before the server check and before the selected
    // alarm is read, so the current selection does not affect it.
    if (playback_->RestoreExisting()) return;
    if (!cmsmain::AnyNamedServer(*serverList_)) {
        cmsmain::ShowMessage(this, siLang1("IDS_2"), siLang1("IDS_6"));
        DBGrid1->setFocus();
        return;
    }
    // Without a selected alarm the window opens at its first DVR, today.
    cmsmain::PlaybackStart start;
    if (const cms::EventRow* row = model_->RowAt(CurrentRow())) {
        start = cmsmain::PopupPlaybackStart(*row, cms::CmsTime::FromLocal(services_.now()));
    }
    playback_->Open(*serverList_, start, siLang1.language());
    DBGrid1->setFocus();
}

void TFORM_AlarmPopup::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window. Moving then would undo a position the operator has dragged the popup to.
    if (event->spontaneous()) return;
    move(showPosition_);
    DBGrid1->setFocus();
}
