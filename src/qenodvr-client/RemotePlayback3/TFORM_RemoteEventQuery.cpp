/*
 * Shows the event log of one day in a table and lets the operator query it, export it and pick an
 * event for playback. A query clears the list and starts an asynchronous request; the answers come
 * back through a COM event sink to RemoteQueryResult, which appends one page at a time. Each page
 * goes first into Logs, then into grid_, then into the table widget, and header row 0 of grid_
 * makes data row n match Logs[n - 1]. Selecting a row stores its time and cameras, which
 * GetPlayStart and GetPlayCameras later read. SetQueryInfo must supply the connection data before
 * a query, and ReleaseQuery cuts the sink off before the window goes.
 */
#include "qenodvr-client/RemotePlayback3/TFORM_RemoteEventQuery.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QSaveFile>
#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include "controls/Dialogs.h"
#include "controls/Skin.h"
#include "controls/TImageBtn.h"
#include "platform/ComRuntime.h"
#include "platform/ConnectionPoint.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4AlarmEventSetup.h"
#include "qenodvr-client/libqenodvr/StatusGrids.h"
#include "tovik/typelib/TovikTypeLib.h"

Q_LOGGING_CATEGORY(lcEventQuery, "velmora.playback.eventquery")

namespace playback {

// Hands the query object's results to the window while it is there.
class QueryEventSink final : public platform::ComObject<QueryEventSink, _IRemoteQueryEvents> {
public:
    // The pointer is borrowed, so the window has to call Detach before it is destroyed.
    explicit QueryEventSink(TFORM_RemoteEventQuery* window) : window_(window) {}
    // The sink is reference counted and may outlive the window's own reference to it; from here on
    // results are dropped instead of reaching a dead window.
    void Detach() { window_ = nullptr; }
    HRESULT OnQueryResult(QUERY_RESULT result) override {
        if (window_) window_->RemoteQueryResult(result);
        return S_OK;
    }

private:
    TFORM_RemoteEventQuery* window_;
};

}  // namespace playback

namespace {

// The static local runs the registration once per process, however many windows are made.
void RegisterEventQueryTexts() {
    static const bool done = [] {
        platform::RegisterTexts("TFORM_RemoteEventQuery", {
            {"IDS_0", "All"},
            {"IDS_1", "System"},
            {"IDS_2", "Device"},
            {"IDS_3", "POS"},
            {"IDS_5", "Query Fail"},
            {"IDS_6", "Unknow Fail"},
            {"IDS_7", "Network Error "},
            {"IDS_8", "No"},
            {"IDS_9", "Event Type"},
            {"IDS_10", "Log Type"},
            {"IDS_11", "Time"},
            {"IDS_12", "Content"},
            {"IDS_13", "No Data"},
            {"IDS_14", "Error"},
            {"IDS_15", "Please select one Log"},
            {"IDS_16", "Select an event with cameras first."},
            {"IDS_ExportFailed", "The log could not be written to %s."},
        });
        return true;
    }();
    (void)done;
}

// Distance in pixels between the left edges of neighbouring buttons. PlaceButtons and the width of
// the strip both depend on it.
constexpr int kButtonStep = 55;
// The export compares the chosen filter with these same strings to pick the format, so the dialog
// must offer them unchanged.
const char* const kTextFilter = "Text files (*.txt)";
const char* const kCsvFilter = "CSV files (*.csv)";

// Two digits each for year, month and day: 6 April 2024 becomes "240406". SetQueryInfo takes the
// text apart the same way and adds 2000 to the year.
std::string DayText(const QDate& date) { return date.toString("yyMMdd").toStdString(); }

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// The clamp keeps the camera count between 0 and 64, so the camera picker's array never gets a
// negative size.
TFORM_RemoteEventQuery::TFORM_RemoteEventQuery(QWidget* owner, int cameraCount, int maxPlayCameras)
    : QWidget(owner, Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint),
      cameraCount_(std::clamp(cameraCount, 0, 64)),
      maxPlayCameras_(maxPlayCameras) {
    // Has to come before ResetLogGrid at the end of this constructor, which already looks texts
    // up.
    RegisterEventQueryTexts();
    setObjectName("FORM_RemoteEventQuery");
    setWindowTitle("Event Query");
    resize(800, 520);

    auto* selectDate = new QLabel("Select Log Date", this);
    DATETIMEPICKER_SelectLogDate = new QDateEdit(QDate::currentDate(), this);
    DATETIMEPICKER_SelectLogDate->setObjectName("DATETIMEPICKER_SelectLogDate");
    DATETIMEPICKER_SelectLogDate->setCalendarPopup(true);
    DATETIMEPICKER_SelectLogDate->setDisplayFormat("yyyy/MM/dd");
    auto* selectType = new QLabel("Select Log Type", this);
    COMBOBOX_SelectLogType = new QComboBox(this);
    COMBOBOX_SelectLogType->setObjectName("COMBOBOX_SelectLogType");
    COMBOBOX_SelectLogType->setMinimumWidth(120);
    auto* top = new QHBoxLayout;
    top->addWidget(selectDate);
    top->addWidget(DATETIMEPICKER_SelectLogDate);
    top->addSpacing(20);
    top->addWidget(selectType);
    top->addWidget(COMBOBOX_SelectLogType);
    top->addStretch(1);

    STRINGGRID_LogList = new QTableWidget(this);
    STRINGGRID_LogList->setObjectName("STRINGGRID_LogList");
    STRINGGRID_LogList->setColumnCount(5);
    STRINGGRID_LogList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    STRINGGRID_LogList->setSelectionBehavior(QAbstractItemView::SelectRows);
    STRINGGRID_LogList->setSelectionMode(QAbstractItemView::SingleSelection);
    STRINGGRID_LogList->verticalHeader()->hide();
    STRINGGRID_LogList->verticalHeader()->setDefaultSectionSize(15);
    STRINGGRID_LogList->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    STRINGGRID_LogList->setShowGrid(true);

    LABEL_PlayPreRecord = new QLabel("Play Pre-record", this);
    COMBOBOX_PlayPreRecord = new QComboBox(this);
    COMBOBOX_PlayPreRecord->setObjectName("COMBOBOX_PlayPreRecord");
    // The position in this list is what GetPlayStart hands to PreRecordSeconds, so the order of
    // the items carries meaning.
    for (const char* item : playback::kPreRecordItems) COMBOBOX_PlayPreRecord->addItem(item);
    Label_CamNo = new QLabel("Camera NO", this);
    EDIT_CamNo = new QLineEdit(this);
    EDIT_CamNo->setObjectName("EDIT_CamNo");
    // The operator can't type here; the text changes only with a selected row or through the
    // camera picker.
    EDIT_CamNo->setEnabled(false);
    BITBTN_CamNoEdit = new QPushButton("Edit", this);
    BITBTN_CamNoEdit->setObjectName("BITBTN_CamNoEdit");
    BITBTN_CamNoEdit->setEnabled(false);
    auto* play = new QHBoxLayout;
    play->addWidget(LABEL_PlayPreRecord);
    play->addWidget(COMBOBOX_PlayPreRecord);
    play->addSpacing(20);
    play->addWidget(Label_CamNo);
    play->addWidget(EDIT_CamNo, 1);
    play->addWidget(BITBTN_CamNoEdit);

    // The picture buttons stand at fixed places on their strip, moved by
    // the play mode; each is as large as its picture, so none covers its
    // neighbour or runs past the strip.
    auto* strip = new QWidget(this);
    // Four steps of 55 plus 10 give a strip 230 pixels wide.
    strip->setFixedSize(4 * kButtonStep + 10, 52);
    auto button = [strip](const char* name, const char* skin, const char* hint) {
        return controls::NewSkinButton(strip, name, skin, hint);
    };
    IMAGEBTN_Query = button("IMAGEBTN_Query", "playback/event_query", "Query");
    IMAGEBTN_Export = button("IMAGEBTN_Export", "snapshot/save", "Export");
    IMAGEBTN_Play = button("IMAGEBTN_Play", "playback/play", "Play");
    IMAGEBTN_Exit = button("IMAGEBTN_Exit", "snapshot/close", "Exit");
    IMAGEBTN_Query->OnClick = [this](QObject*) { IMAGEBTN_QueryClick(); };
    IMAGEBTN_Export->OnClick = [this](QObject*) { IMAGEBTN_ExportClick(); };
    IMAGEBTN_Play->OnClick = [this](QObject*) { IMAGEBTN_PlayClick(); };
    IMAGEBTN_Exit->OnClick = [this](QObject*) { IMAGEBTN_ExitClick(); };
    auto* bottom = new QHBoxLayout;
    bottom->addLayout(play, 1);
    bottom->addWidget(strip);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(STRINGGRID_LogList, 1);
    layout->addLayout(bottom);

    connect(COMBOBOX_SelectLogType, &QComboBox::currentIndexChanged, this,
            [this] { COMBOBOX_SelectLogTypeChange(); });
    connect(DATETIMEPICKER_SelectLogDate, &QDateEdit::dateChanged, this,
            [this] { DATETIMEPICKER_SelectLogDateChange(); });
    // Qt counts data rows from 0 while the handler counts the header as row 0, hence the 1 added.
    // When no cell is current, Qt reports -1, which becomes 0 and is ignored by the handler.
    connect(STRINGGRID_LogList, &QTableWidget::currentCellChanged, this,
            [this](int row, int) { STRINGGRID_LogListSelectCell(row + 1); });
    connect(BITBTN_CamNoEdit, &QPushButton::clicked, this, [this] { BITBTN_CamNoEditClick(); });

    // The picker got its date before dateChanged was connected, so the first day is copied by
    // hand.
    Info.Date = DayText(DATETIMEPICKER_SelectLogDate->date());
    IRemoteQuery* query = nullptr;
    if (SUCCEEDED(platform::CoCreateInstance(CLSID_CRemoteQuery, nullptr, IID_IRemoteQuery,
                                             reinterpret_cast<void**>(&query))) &&
        query) {
        // Adopt takes over the reference that the creation call returned, without adding another
        // one.
        RemoteQuery1 = platform::ComPtr<IRemoteQuery>::Adopt(query);
        sink_ = platform::MakeComObject<playback::QueryEventSink>(this);
        // The cookie is needed to end the connection again; ReleaseQuery takes 0 to mean that
        // there is none.
        platform::AdviseSink(RemoteQuery1.get(), DIID__IRemoteQueryEvents, sink_.get(), &cookie_);
    } else {
        // The window still opens without a query object; a click on Query then only empties the
        // list.
        qCWarning(lcEventQuery, "the event-log query object could not be made");
    }
    // Playing stays hidden until SetQueryInfo says that the DVR supports it.
    SetPlayMode(false);
    ResetLogGrid();
}

TFORM_RemoteEventQuery::~TFORM_RemoteEventQuery() { ReleaseQuery(); }

// Runs on Exit and again in the destructor, so a second call must do no harm: the cookie is 0 and
// the query pointer empty by then. Detach comes first so that a result raised while the connection
// is being ended no longer reaches the window.
void TFORM_RemoteEventQuery::ReleaseQuery() {
    if (sink_) sink_->Detach();
    if (RemoteQuery1 && cookie_) platform::UnadviseSink(RemoteQuery1.get(), DIID__IRemoteQueryEvents, cookie_);
    cookie_ = 0;
    RemoteQuery1.reset();
}

void TFORM_RemoteEventQuery::SetQueryInfo(const playback::QueryInfo& info, bool playable) {
    if (info.Host.empty() || info.UserName.empty() || info.Password.empty() || info.Port == 0) return;
    SetPlayMode(playable);
    // The gaps are filled in a copy: language 0 becomes the form's language, and an empty date
    // becomes the day in the picker.
    playback::QueryInfo kept = info;
    if (kept.Language == 0) kept.Language = siLang1.language();
    if (kept.Date.empty()) kept.Date = DayText(DATETIMEPICKER_SelectLogDate->date());
    Info = kept;
    // "240406" is read as 24, 04 and 06, giving 6 April 2024. A text of another length, or a day
    // that does not exist, leaves the picker where it was.
    if (Info.Date.size() == 6) {
        const QDate day(2000 + std::stoi(Info.Date.substr(0, 2)), std::stoi(Info.Date.substr(2, 2)),
                        std::stoi(Info.Date.substr(4, 2)));
        if (day.isValid()) {
            // The picker follows without changing the day just set.
            QSignalBlocker quiet(DATETIMEPICKER_SelectLogDate);
            DATETIMEPICKER_SelectLogDate->setDate(day);
        }
    }
}

// Also puts the pre-record choice back to its first entry, and moves the buttons so that hiding
// Play leaves no gap.
void TFORM_RemoteEventQuery::SetPlayMode(bool playable) {
    // The list type is spelled out because the controls have different pointer types, from which
    // no common one would be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{LABEL_PlayPreRecord, COMBOBOX_PlayPreRecord, IMAGEBTN_Play,
                                                       Label_CamNo, EDIT_CamNo, BITBTN_CamNoEdit}) {
        w->setVisible(playable);
    }
    COMBOBOX_PlayPreRecord->setCurrentIndex(0);
    PlaceButtons(playable);
}

// Lays the buttons out from the right. With play they stand at Query 0, Export 55, Play 110 and
// Exit 165; without it at Query 55, Export 110 and Exit 165. Play then shares 110 with Export, but
// SetPlayMode has hidden it.
void TFORM_RemoteEventQuery::PlaceButtons(bool playable) {
    const int exit = 3 * kButtonStep;
    IMAGEBTN_Exit->move(exit, 0);
    IMAGEBTN_Play->move(exit - kButtonStep, 0);
    const int exportAt = playable ? exit - 2 * kButtonStep : exit - kButtonStep;
    IMAGEBTN_Export->move(exportAt, 0);
    IMAGEBTN_Query->move(exportAt - kButtonStep, 0);
}

void TFORM_RemoteEventQuery::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored; those must not reset the list and the choices.
    if (!event->spontaneous()) FormShow();
}

void TFORM_RemoteEventQuery::FormShow() {
    {
        // Clearing and refilling would raise index changes along the way, so the signal is held
        // back and the handler is called once afterwards.
        QSignalBlocker quiet(COMBOBOX_SelectLogType);
        COMBOBOX_SelectLogType->clear();
        // The position of each entry becomes QueryLogType, so the order has to match the query's
        // types 0 to 3.
        for (const char* id : {"IDS_0", "IDS_1", "IDS_2", "IDS_3"}) COMBOBOX_SelectLogType->addItem(siLang1.q(id));
        COMBOBOX_SelectLogType->setCurrentIndex(0);
    }
    COMBOBOX_SelectLogTypeChange();
    ResetLogGrid();
    COMBOBOX_PlayPreRecord->setCurrentIndex(0);
}

void TFORM_RemoteEventQuery::COMBOBOX_SelectLogTypeChange() {
    const int index = COMBOBOX_SelectLogType->currentIndex();
    // An index outside 1 to 3, including the -1 of an empty box, means all entries.
    QueryLogType = index >= 1 && index <= 3 ? index : 0;
}

// Only stores the day; the list stays as it is until the next query.
void TFORM_RemoteEventQuery::DATETIMEPICKER_SelectLogDateChange() {
    Info.Date = DayText(DATETIMEPICKER_SelectLogDate->date());
}

// Empties grid_ and the table together so that both start from the same header. Logs is left
// alone; IMAGEBTN_QueryClick clears it itself.
void TFORM_RemoteEventQuery::ResetLogGrid() {
    grid_.Reset({siLang1("IDS_8"), siLang1("IDS_9"), siLang1("IDS_10"), siLang1("IDS_11"), siLang1("IDS_12")},
                siLang1("IDS_13"));
    const int width = STRINGGRID_LogList->viewport()->width();
    // Shares of the visible width for the five columns: 800 pixels give 32, 56, 40, 100 and 600
    // before the headers are taken into account.
    static constexpr double kShares[] = {0.04, 0.07, 0.05, 0.125, 0.75};
    std::vector<int> designed;
    QStringList titles;
    for (int c = 0; c < 5; ++c) {
        designed.push_back(static_cast<int>(width * kShares[c]));
        titles << Q(grid_.Rows()[0][static_cast<std::size_t>(c)]);
    }
    // The shares leave the short columns narrower than their headers; the
    // message column gives them the room.
    const std::vector<int> widths = qenodvr::FitStatusColumns(STRINGGRID_LogList, designed, titles);
    for (int c = 0; c < 5; ++c) STRINGGRID_LogList->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
    // Dropping the rows deletes their cell items, so ShowGrid builds new ones instead of reusing
    // old ones.
    STRINGGRID_LogList->setRowCount(0);
    ShowGrid(1);
}

// Copies grid_ into the table from row `fromRow` on, counted with the header as row 0; table row r
// - 1 therefore shows grid row r. Columns only grow here and shrink again in ResetLogGrid.
void TFORM_RemoteEventQuery::ShowGrid(int fromRow) {
    const std::vector<playback::GridRow>& rows = grid_.Rows();
    QStringList header;
    for (const std::string& cell : rows[0]) header << Q(cell);
    STRINGGRID_LogList->setHorizontalHeaderLabels(header);
    const int dataRows = grid_.RowCount() - 1;
    STRINGGRID_LogList->setRowCount(dataRows);
    // A column grown to its text shows the whole text: the cell's and the
    // header's own measures count the padding the style draws around it.
    QHeaderView* headers = STRINGGRID_LogList->horizontalHeader();
    for (int c = 0; c < 5; ++c) {
        const int needed = headers->sectionSizeHint(c);
        if (needed > STRINGGRID_LogList->columnWidth(c)) STRINGGRID_LogList->setColumnWidth(c, needed);
    }
    for (int r = std::max(fromRow, 1); r <= dataRows; ++r) {
        for (int c = 0; c < 5; ++c) {
            const QString text = Q(rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
            auto* item = STRINGGRID_LogList->item(r - 1, c);
            // Rows drawn before keep their items and only get new text, which lets an append
            // redraw the last old row.
            if (!item) {
                item = new QTableWidgetItem;
                STRINGGRID_LogList->setItem(r - 1, c, item);
            }
            item->setText(text);
            // A cell wider than its column widens the column to fit.
            // The grid line takes the column's last pixel from the cell.
            const QModelIndex cell = STRINGGRID_LogList->model()->index(r - 1, c);
            const int needed =
                STRINGGRID_LogList->sizeHintForIndex(cell).width() + (STRINGGRID_LogList->showGrid() ? 1 : 0);
            if (needed > STRINGGRID_LogList->columnWidth(c)) STRINGGRID_LogList->setColumnWidth(c, needed);
        }
    }
    // Export is off exactly while the message cell of the first data row holds the "No Data" text.
    IMAGEBTN_Export->setEnabled(rows.size() < 2 || rows[1][4] != siLang1("IDS_13"));
}

void TFORM_RemoteEventQuery::IMAGEBTN_QueryClick() {
    // Cleared together with the grid, because a table row finds its entry by its position in Logs.
    Logs.clear();
    ResetLogGrid();
    if (!RemoteQuery1) return;
    RemoteQuery1->ConnectTo(Info.Host, Info.Port, Info.UserName, Info.Password, Info.Language);
    RemoteQuery1->put_QueryDate(Info.Date);
    // The same number caps what ReadLogPage takes from one update.
    RemoteQuery1->put_RefreshCount(ResultPageSize);
    // Comes last, after the connection, day and page size have been passed on. The entries arrive
    // later through RemoteQueryResult.
    RemoteQuery1->QueryEvent(static_cast<QUERY_TYPE>(QueryLogType), 3);
}

// The start notice needs no action and an update brings rows. Any other result ends in a message,
// with a text of its own for a network error and a general one for the rest.
void TFORM_RemoteEventQuery::RemoteQueryResult(QUERY_RESULT result) {
    if (result == QUERY_START) return;
    if (result == QUERY_UPDATE) {
        AppendLogRows();
        return;
    }
    // The box waits for the operator; the query object's event is let go
    // first.
    const std::string text = siLang1(result == QUERY_ERR_NETWORK ? "IDS_7" : "IDS_6");
    // Queuing runs the box from the event loop after this call has returned. With the window as
    // context, Qt drops the call if the window is destroyed first; the text is captured by value
    // because the local is gone by then.
    QMetaObject::invokeMethod(
        this, [this, text] { cmsmain::ShowMessage(this, text, siLang1("IDS_5")); }, Qt::QueuedConnection);
}

// Appends the current page to Logs and returns how many entries were added. Without a query
// object, after a failed call, or when the number column has an unexpected type, it returns 0 and
// leaves Logs unchanged.
int TFORM_RemoteEventQuery::ReadLogPage() {
    if (!RemoteQuery1) return 0;
    EventLogColumn numbers, eventTypes, logTypes, times, contents, cameras;
    if (FAILED(RemoteQuery1->get_EventLogList(&numbers, &eventTypes, &logTypes, &times, &contents, &cameras))) {
        return 0;
    }
    const auto* no = std::get_if<std::vector<int32_t>>(&numbers);
    if (!no) return 0;
    // A column that is missing, of another type or too short yields empty text, so the entry is
    // still kept.
    auto text = [](const EventLogColumn& column, std::size_t i) {
        const auto* texts = std::get_if<std::vector<std::string>>(&column);
        return texts && i < texts->size() ? (*texts)[i] : std::string();
    };
    // The number column decides the row count. With 5 numbers but only 3 camera texts, 5 entries
    // are added and the last two have no cameras.
    const std::size_t n = std::min<std::size_t>(no->size(), ResultPageSize);
    for (std::size_t i = 0; i < n; ++i) {
        Logs.push_back({(*no)[i], text(eventTypes, i), text(logTypes, i), text(times, i), text(contents, i),
                        text(cameras, i)});
    }
    return static_cast<int>(n);
}

void TFORM_RemoteEventQuery::AppendLogRows() {
    const int n = ReadLogPage();
    if (n <= 0) return;
    // The count includes the header, so before - 1 is the last row that was already there. It is
    // drawn again along with the new ones in case Append has changed it: with a header and one row
    // before, drawing starts at row 1.
    const int before = grid_.RowCount();
    grid_.Append(Logs, n);
    ShowGrid(before - 1);
}

void TFORM_RemoteEventQuery::STRINGGRID_LogListSelectCell(int row) {
    // Row 1 is Logs[0]. The header and rows without an entry behind them, such as the "No Data"
    // line, leave the earlier selection in place.
    if (row < 1 || static_cast<std::size_t>(row) > Logs.size()) return;
    const playback::LOG_DATA& log = Logs[static_cast<std::size_t>(row - 1)];
    SelectedTime = log.Time;
    BITBTN_CamNoEdit->setEnabled(true);
    // An event that names no cameras gets the default list, made from the DVR's camera count and
    // the playback limit.
    SelectedCameras = log.Cameras.empty() ? playback::DefaultCameraList(cameraCount_, maxPlayCameras_) : log.Cameras;
    EDIT_CamNo->setText(Q(SelectedCameras));
}

void TFORM_RemoteEventQuery::BITBTN_CamNoEditClick() {
    if (EDIT_CamNo->text().isEmpty()) {
        cmsmain::ShowMessage(this, siLang1("IDS_16"), siLang1("IDS_13"));
        return;
    }
    // Index and Tag count from 0 while captions and camera numbers count from 1: item 0 reads "[1]
    // Camera 1".
    std::vector<TFRAME_SelectDevice::DEVICE_STATUS> items(static_cast<std::size_t>(cameraCount_));
    for (int i = 0; i < cameraCount_; ++i) {
        TFRAME_SelectDevice::DEVICE_STATUS& item = items[static_cast<std::size_t>(i)];
        item.Caption = "[" + std::to_string(i + 1) + "] Camera " + std::to_string(i + 1);
        item.Tag = i;
    }
    // Ticks the cameras now in the field. The DVR's camera count is passed for both limits, so the
    // playback limit plays no part at this point.
    for (int number : playback::CameraNumbers(EDIT_CamNo->text().toStdString(), cameraCount_, cameraCount_)) {
        items[static_cast<std::size_t>(number - 1)].Checked = true;
    }
    // The dialog gets a pointer into items and the ticks are read back from there, so the array
    // must outlive it and must not be resized meanwhile.
    TFORM_K7RSUI4AlarmEventSetup picker(this, items.data(), cameraCount_);
    picker.siLang1.SetLanguage(siLang1.language());
    picker.TFRAME_SelectDevice1->SetLanguage(siLang1.language());
    picker.setWindowTitle("Select Camera");
    picker.LABEL_Title->hide();
    picker.BITBTN_Back->hide();
    if (cmsmain::CurrentDialogs().Exec(picker) != QDialog::Accepted) return;
    std::vector<int> checked;
    // Stops at the playback limit, so the lowest numbers win: with 20 ticked and a limit of 16,
    // the last four are left out.
    for (int i = 0; i < cameraCount_ && static_cast<int>(checked.size()) < maxPlayCameras_; ++i) {
        if (items[static_cast<std::size_t>(i)].Checked) checked.push_back(i + 1);
    }
    // Ticking nothing falls back to the default list rather than to no cameras.
    SelectedCameras =
        checked.empty() ? playback::DefaultCameraList(cameraCount_, maxPlayCameras_) : playback::JoinNumbers(checked);
    EDIT_CamNo->setText(Q(SelectedCameras));
}

// Writes what grid_ holds, header row included, rather than asking the DVR again.
void TFORM_RemoteEventQuery::IMAGEBTN_ExportClick() {
    QFileDialog save(this);
    save.setObjectName("SAVEDIALOG_Export");
    save.setAcceptMode(QFileDialog::AcceptSave);
    save.setNameFilters({kTextFilter, kCsvFilter});
    // An existing file is replaced without a question.
    save.setOption(QFileDialog::DontConfirmOverwrite);
    if (cmsmain::CurrentDialogs().Exec(save) != QDialog::Accepted || save.selectedFiles().isEmpty()) return;
    // The chosen filter decides the format, not the name that was typed.
    const bool csv = save.selectedNameFilter() == kCsvFilter;
    // The extension is always added, also to a name that already ends in it.
    const QString file = save.selectedFiles().first() + (csv ? ".csv" : ".txt");
    const std::string body = csv ? playback::ExportCsv(grid_.Rows()) : playback::ExportText(grid_.Rows());
    // QSaveFile writes to a temporary file and replaces the target only on commit. A failed open
    // or a short write skips the commit, so an existing file keeps its old content.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(body.data(), static_cast<qint64>(body.size())) !=
                                                static_cast<qint64>(body.size()) ||
        !out.commit()) {
        qCWarning(lcEventQuery) << "export not written:" << out.errorString();
        cmsmain::ShowMessage(this, siLang1.Format("IDS_ExportFailed", {file.toStdString()}), siLang1("IDS_14"),
                             cmsmain::Dialogs::Icon::kError);
    }
}

void TFORM_RemoteEventQuery::IMAGEBTN_PlayClick() {
    // This handler only reports a missing selection; with an event selected it does nothing.
    if (SelectedTime.empty()) cmsmain::ShowMessage(this, siLang1("IDS_15"), siLang1("IDS_14"));
}

void TFORM_RemoteEventQuery::IMAGEBTN_ExitClick() {
    // Closing only hides the window, since it is not set to delete itself, so its members can
    // still be released afterwards.
    close();
    ReleaseQuery();
}

// Gives the selected event's time less the chosen pre-record seconds. The outputs are written only
// on success; without a selection, or when no start can be worked out from the time, it returns
// false and leaves them untouched.
bool TFORM_RemoteEventQuery::GetPlayStart(int* yy, int* month, int* day, int* hour, int* minute, int* second) const {
    if (SelectedTime.empty()) return false;
    const std::optional<playback::PlayStart> start =
        playback::PlayStartOf(SelectedTime, playback::PreRecordSeconds(COMBOBOX_PlayPreRecord->currentIndex()));
    if (!start) return false;
    *yy = start->yy;
    *month = start->month;
    *day = start->day;
    *hour = start->hour;
    *minute = start->minute;
    *second = start->second;
    return true;
}

// The caller's array needs room for 16 numbers, the limit passed to CameraNumbers. Only the first
// *count places are filled, and nothing is written while no event has been selected.
bool TFORM_RemoteEventQuery::GetPlayCameras(int cameras[16], int* count) const {
    if (SelectedCameras.empty()) return false;
    const std::vector<int> numbers = playback::CameraNumbers(SelectedCameras, cameraCount_, 16);
    for (std::size_t i = 0; i < numbers.size(); ++i) cameras[i] = numbers[i];
    *count = static_cast<int>(numbers.size());
    return true;
}
