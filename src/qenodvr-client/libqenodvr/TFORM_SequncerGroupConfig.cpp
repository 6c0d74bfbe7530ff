/*
 * Edits which cameras belong to one window's tour, and for how long each is shown, one DVR at a
 * time. The dwell table, with a row per DVR and a column per camera, holds the choice, and zero
 * means not in the tour. For the DVR on display the grid's texts are the newer state: they are
 * read back into the table before another DVR is shown and before "Next" applies the table to the
 * groups. Clicks and keys on the grid end in the same cell handler, which changes grid cells but
 * not the groups.
 */
#include "qenodvr-client/libqenodvr/TFORM_SequncerGroupConfig.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <mutex>

#include "controls/Dialogs.h"
#include "qenodvr-client/libqenodvr/CDvrDevice.h"

namespace {

namespace seq = qenodvr::sequencer;

// The cell text is itself the tick: saving and counting compare it with this string, so writer and
// readers must use the same one.
constexpr const char* kTicked = "Y";

// Runs its registration once per process, however many of these dialogs are made.
void RegisterGroupConfigTexts() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::RegisterTexts(
            "TFORM_SequncerGroupConfig",
            {{"IDS_Replace", "Repeat setting will replace the setting of the same camera in the other partition."},
             {"IDS_ReplaceCaption", "Replace"},
             {"IDS_Input", "Please Input Duration Time."},
             {"IDS_Full", "A window's tour holds at most 64 cameras."},
             {"IDS_Caption", "Velmora"}});
    });
}

}  // namespace

// The group index is clamped, so it can index the groups here and later without further checks.
// The devices and the groups stay the caller's and must outlive the dialog.
TFORM_SequncerGroupConfig::TFORM_SequncerGroupConfig(QWidget* owner, std::vector<CDvrDevice*> devices, int group,
                                                     seq::Groups* groups)
    : QDialog(owner), devices_(std::move(devices)), group_(std::clamp(group, 0, seq::kGroups - 1)), groups_(groups) {
    RegisterGroupConfigTexts();
    setObjectName("FORM_SequncerGroupConfig");
    setWindowTitle("Sequncer Group Config");

    GroupBox1 = new QGroupBox("DVR List", this);
    GroupBox1->setObjectName("GroupBox1");
    COMBOBOX_DvrList = new QComboBox(GroupBox1);
    COMBOBOX_DvrList->setObjectName("COMBOBOX_DvrList");
    (new QVBoxLayout(GroupBox1))->addWidget(COMBOBOX_DvrList);

    StringGrid1 = new QTableWidget(0, 4, this);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->setHorizontalHeaderLabels({"Camera", "Select", "Duration(sec)", "Split"});
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the grid for the buttons.
    StringGrid1->setTabKeyNavigation(false);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The filter sees key presses before the grid does, which lets eventFilter turn Space and
    // Enter into a cell choice.
    StringGrid1->installEventFilter(this);
    // The signal delivers row then column, the handler takes column then row; hence the swap.
    connect(StringGrid1, &QTableWidget::cellClicked, this,
            [this](int row, int column) { StringGrid1SelectCell(column, row); });

    BitBtn1 = new QPushButton("Next", this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton("Cancel", this);
    BitBtn2->setObjectName("BitBtn2");
    connect(BitBtn1, &QPushButton::clicked, this, &TFORM_SequncerGroupConfig::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1);
    layout->addWidget(StringGrid1, 1);
    layout->addLayout(buttons);
    resize(420, 480);

    // Only a copy of the tour as it was on opening; FormShow turns it into the dwell table, and
    // ticking never changes it.
    if (groups_) working_ = (*groups_)[static_cast<std::size_t>(group_)];
    // Skipped for an empty device list: no host would then match, and the clean-up would clear the
    // tours of every window.
    if (groups_ && !devices_.empty()) {
        std::vector<std::string> hosts;
        for (CDvrDevice* d : devices_) hosts.push_back(d ? d->host : std::string());
        seq::CleanUpGroups(*groups_, hosts);
    }
    connect(COMBOBOX_DvrList, &QComboBox::currentIndexChanged, this, [this] { COMBOBOX_DvrListChange(); });
}

// Gives one element per device, an empty one for a null device, so an index means the same DVR
// here, in devices_, in the combo box and in the dwell table. The camera count is clamped to the
// table's row width.
std::vector<seq::DeviceCameras> TFORM_SequncerGroupConfig::DeviceCameras() const {
    std::vector<seq::DeviceCameras> out;
    for (CDvrDevice* d : devices_) {
        out.push_back(d ? seq::DeviceCameras{d->host, std::clamp(d->DeviceCameraCount(), 0, seq::kCameras)}
                        : seq::DeviceCameras{});
    }
    return out;
}

std::string TFORM_SequncerGroupConfig::ShownHost() const {
    if (shown_ < 0 || static_cast<std::size_t>(shown_) >= devices_.size() || !devices_[static_cast<std::size_t>(shown_)]) {
        return {};
    }
    return devices_[static_cast<std::size_t>(shown_)]->host;
}

void TFORM_SequncerGroupConfig::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Loading again on a later show would rebuild the dwell table from working_ and lose the ticks
    // made since.
    if (!shownOnce_) FormShow();
}

void TFORM_SequncerGroupConfig::FormShow() {
    shownOnce_ = true;
    {
        // Filling the box changes its index, and the change handler would save a grid that does
        // not yet belong to the table.
        const QSignalBlocker quiet(COMBOBOX_DvrList);
        COMBOBOX_DvrList->clear();
        for (CDvrDevice* d : devices_) COMBOBOX_DvrList->addItem(QString::fromStdString(d ? d->host : std::string()));
        if (!devices_.empty()) COMBOBOX_DvrList->setCurrentIndex(0);
    }
    shown_ = 0;
    // Must come before BuildGrid, which takes the ticks and times from this table.
    dwell_ = seq::DwellFromGroup(working_, DeviceCameras());
    BuildGrid();
}

std::string TFORM_SequncerGroupConfig::Cell(int column, int row) const {
    const QTableWidgetItem* item = StringGrid1->item(row, column);
    return item ? item->text().toStdString() : std::string();
}

// Creates the cell's item on first use, since rows added by setRowCount start without items; Cell
// reads such a cell as empty text.
void TFORM_SequncerGroupConfig::SetCell(int column, int row, const std::string& text) {
    QTableWidgetItem* item = StringGrid1->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        StringGrid1->setItem(row, column, item);
    }
    item->setText(QString::fromStdString(text));
    // A text wider than its column widens the column.
    const int wanted = QFontMetrics(StringGrid1->font()).horizontalAdvance(item->text()) + 10;
    // Columns only grow here; SizeColumns sets them back to their shares on a resize or a rebuild.
    if (wanted > StringGrid1->columnWidth(column)) StringGrid1->setColumnWidth(column, wanted);
}

void TFORM_SequncerGroupConfig::SetRow(int row, const std::string& select, const std::string& duration,
                                       const std::string& split) {
    SetCell(kSelect, row, select);
    SetCell(kDuration, row, duration);
    SetCell(kSplit, row, split);
}

void TFORM_SequncerGroupConfig::SizeColumns() {
    const int width = StringGrid1->viewport()->width();
    // The shares add up to 1: a viewport 400 pixels wide gives columns of 120, 110, 110 and 60.
    const double shares[] = {0.30, 0.275, 0.275, 0.15};
    for (int c = 0; c < 4; ++c) StringGrid1->setColumnWidth(c, static_cast<int>(width * shares[c]));
}

void TFORM_SequncerGroupConfig::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    SizeColumns();
}

void TFORM_SequncerGroupConfig::BuildGrid() {
    // Dropping to zero rows deletes the old items, so no text of the DVR shown before can survive
    // in the new rows.
    StringGrid1->setRowCount(0);
    SizeColumns();
    if (shown_ < 0 || static_cast<std::size_t>(shown_) >= devices_.size() || !devices_[static_cast<std::size_t>(shown_)]) {
        return;
    }
    CDvrDevice* device = devices_[static_cast<std::size_t>(shown_)];
    const std::string host = device->host;
    const int cameras = std::clamp(device->DeviceCameraCount(), 0, seq::kCameras);
    StringGrid1->setRowCount(cameras);
    // Windows count from 0 in the code and from 1 on screen: group 4 is shown as "5".
    const std::string own = std::to_string(group_ + 1);
    for (int c = 0; c < cameras; ++c) {
        SetCell(kCamera, c, device->GetCameraAlias(c));
        const int32_t dwell = dwell_[static_cast<std::size_t>(shown_)][static_cast<std::size_t>(c)];
        // A camera of this tour is settled by the table alone; the groups are asked only about the
        // others, since they do not know of ticks made in this dialog yet.
        if (dwell != 0) {
            SetRow(c, kTicked, std::to_string(dwell), own);
            continue;
        }
        // Which other window's tour holds this camera of this DVR.
        int otherDwell = 0;
        const int other = groups_ ? seq::GroupHolding(*groups_, host, c, group_, &otherDwell) : -1;
        // A camera held elsewhere shows its time and window but no tick. Held by group 2 for 15
        // seconds, it reads "", "15", "3".
        if (other >= 0) {
            SetRow(c, "", std::to_string(otherDwell), std::to_string(other + 1));
        } else {
            SetRow(c, "", "", "");
        }
    }
}

// Rebuilds the shown DVR's table row from the grid. The row is zeroed first, so a camera whose
// tick was removed drops out of the tour.
void TFORM_SequncerGroupConfig::SaveShownRows() {
    if (shown_ < 0 || shown_ >= seq::kDvrs) return;
    auto& row = dwell_[static_cast<std::size_t>(shown_)];
    row.fill(0);
    for (int r = 0; r < StringGrid1->rowCount() && r < seq::kCameras; ++r) {
        // The tick decides, not the duration: a camera of another window's tour also shows a time
        // and must not be taken over by it.
        if (Cell(kSelect, r) != kTicked) continue;
        row[static_cast<std::size_t>(r)] = std::stoi(seq::CheckDwellInput(Cell(kDuration, r)));
    }
}

void TFORM_SequncerGroupConfig::COMBOBOX_DvrListChange() {
    const int chosen = COMBOBOX_DvrList->currentIndex();
    if (chosen < 0) return;
    // Must run while shown_ still names the old DVR, whose rows the grid holds; after the
    // assignment they would be stored under the new one.
    SaveShownRows();
    shown_ = chosen;
    BuildGrid();
}

int TFORM_SequncerGroupConfig::TickedCameras() const {
    int ticked = 0;
    for (std::size_t d = 0; d < dwell_.size(); ++d) {
        // The table row of the shown DVR may be out of date, so its cameras are counted in the
        // grid instead. If the table has 3 of them and the grid now 5, the result includes 5, not
        // 8.
        if (static_cast<int>(d) == shown_) continue;
        ticked += static_cast<int>(std::count_if(dwell_[d].begin(), dwell_[d].end(), [](int32_t s) { return s != 0; }));
    }
    for (int r = 0; r < StringGrid1->rowCount(); ++r) ticked += Cell(kSelect, r) == kTicked;
    return ticked;
}

void TFORM_SequncerGroupConfig::StringGrid1SelectCell(int column, int row) {
    // The keyboard path passes -1 when the grid has no current cell.
    if (row < 0 || row >= StringGrid1->rowCount()) return;
    // Set for a press on any cell of a valid row, even one that alters nothing; "Next" then
    // applies the table.
    changed_ = true;
    const std::string own = std::to_string(group_ + 1);
    if (column == kSelect) {
        if (Cell(kSelect, row) == kTicked) {
            SetRow(row, "", "", "");
            return;
        }
        const std::string split = Cell(kSplit, row);
        if (split == own) return;
        // Checked after the untick branch has returned, so a full tour can still lose cameras, and
        // before the question, so nobody confirms a move that is then refused.
        if (TickedCameras() >= seq::kEntries) {
            cmsmain::ShowMessage(this, siLang1("IDS_Full"), siLang1("IDS_Caption"), cmsmain::Dialogs::Icon::kWarning);
            return;
        }
        // A window number other than this one's means that another tour holds the camera.
        if (!split.empty()) {
            // Everything after the box may find the window gone, or its rows
            // changed.
            const QPointer<TFORM_SequncerGroupConfig> self(this);
            cmsmain::OwnedDialog<QMessageBox> ask(QMessageBox::Information, siLang1.q("IDS_ReplaceCaption"),
                                                  siLang1.q("IDS_Replace"), QMessageBox::Ok | QMessageBox::Cancel,
                                                  this);
            ask->setObjectName("ASK_Replace");
            if (cmsmain::CurrentDialogs().Exec(*ask) != QMessageBox::Ok || !self) return;
            if (row >= StringGrid1->rowCount()) return;
        }
        // Starts at the minimum time, even for a camera that had a longer one in the other tour.
        // Only the grid changes here, so Cancel leaves that tour as it is.
        SetRow(row, kTicked, std::to_string(seq::kMinDwell), own);
    } else if (column == kDuration) {
        const std::string current = Cell(kDuration, row);
        // An empty time belongs to a camera in no tour, so there is nothing to edit.
        if (current.empty()) return;
        const QPointer<TFORM_SequncerGroupConfig> self(this);
        cmsmain::OwnedDialog<QInputDialog> input(this);
        input->setObjectName("INPUT_Duration");
        input->setWindowTitle(siLang1.q("IDS_Caption"));
        input->setLabelText(siLang1.q("IDS_Input"));
        input->setTextValue(QString::fromStdString(current));
        const bool accepted = cmsmain::CurrentDialogs().Exec(*input) == QDialog::Accepted;
        if (!self || row >= StringGrid1->rowCount()) return;
        // A cancelled box falls back on the old text, which passes through the same check as a new
        // one. The box itself is tested too, because it may have been destroyed while it ran.
        const std::string answer = accepted && input ? input->textValue().toStdString() : current;
        SetCell(kDuration, row, seq::CheckDwellInput(answer));
    }
}

bool TFORM_SequncerGroupConfig::eventFilter(QObject* watched, QEvent* event) {
    if (watched == StringGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            StringGrid1SelectCell(StringGrid1->currentColumn(), StringGrid1->currentRow());
            // Consuming the key keeps Enter from travelling on to the dialog, where it would press
            // the default button, "Next".
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFORM_SequncerGroupConfig::BitBtn1Click() {
    if (changed_ && groups_) {
        // Brings the shown DVR's latest ticks into the table; without it they would be missing
        // from the tour that is applied next.
        SaveShownRows();
        seq::ApplyDwellTable(*groups_, group_, DeviceCameras(), dwell_);
    }
    accept();
}
