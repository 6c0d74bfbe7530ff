// The DI/DO page of the generation-2 setup form: how many inputs and
// outputs are in use (the list of the DVR's pairs or of its product), each
// row's contact type, output state and hold time, and the link grid of one
// type at a time (inputs to recording, motion, video loss, inputs and
// system events to outputs). A value the page could not read or list is
// shown without a choice and goes back only once the operator changed it.
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>

#include <mutex>

#include "controls/TogglePanel.h"
#include "platform/TextTable.h"
#include "qenodvr-client/RemoteSetup2/TDVRRemoteSetup2.h"
#include "qenodvr-client/RemoteSetup3/DidoRules.h"
#include "tovik/remote/RemoteInfo.h"
#include "tovik/setup/RemoteSetup.h"

// Zero means not taken yet. The first LayoutDIDOGrid call fills it, and every later window of the
// same run uses that size again.
int TDVRRemoteSetup2::DIDOTitleFontSize = 0;

namespace {

namespace dido3 = remotesetup3;

// Adds this page's words to the same "TDVRRemoteSetup2" table the window's constructor fills. The
// flag is this function's own, so each group of texts is registered once, independently of the
// other.
void RegisterDido2Texts() {
    static std::once_flag once;
    std::call_once(once, [] {
        platform::RegisterTexts("TDVRRemoteSetup2", {
            {"DI", "DI"},
            {"DO", "DO"},
            {"Camera", "Camera"},
            {"Type", "Type"},
            {"System Warning", "System Warning"},
            {"System Error", "System Error"},
        });
    });
}

// Plain text is forced so that a caption containing markup characters is shown literally. An empty
// name leaves the label without an object name.
QLabel* Dido2Label(QWidget* parent, const QString& name, const QString& text, int x, int y, int w, int h = 20) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (!name.isEmpty()) label->setObjectName(name);
    label->setGeometry(x, y, w, h);
    return label;
}

QComboBox* Dido2List(QWidget* parent, const QString& name, const QStringList& items, int x, int y, int w) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    box->setGeometry(x, y, w, 24);
    return box;
}

// Selects an item, or none for -1, without sending signals. The earlier blocking state is put back
// instead of plain false, so a caller that had already blocked the box keeps it blocked.
void Dido2Select(QComboBox* box, int index) {
    const bool blocked = box->blockSignals(true);
    box->setCurrentIndex(index);
    box->blockSignals(blocked);
}

// A row title that flips its row when clicked.
class Dido2TitleClick : public QObject {
public:
    // The title is the filter's parent, so the filter lives exactly as long as the label it
    // watches and needs no delete.
    Dido2TitleClick(QLabel* title, std::function<void()> click) : QObject(title), click_(std::move(click)) {
        title->installEventFilter(this);
    }
    // Acts on the release of any mouse button. Returning false lets the label still handle the
    // event itself.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) click_();
        return false;
    }

private:
    std::function<void()> click_;
};

// Lets the window paint between the rows and the grid, without taking the
// operator's clicks and keys meanwhile.
void Dido2LetPaint() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

}  // namespace

// Builds the whole page once, with all 16 state rows and all 256 grid cells. Later loads only
// show, hide, caption and mark these widgets, which is why the rest of the page can index the
// arrays without null checks.
void TDVRRemoteSetup2::BuildDidoSheet() {
    RegisterDido2Texts();
    QWidget* sheet = TabSheet6;
    Label73 = Dido2Label(sheet, "Label73", "Number of DI/DO", 12, 14, 120);
    COMBOBOX_DIDO = Dido2List(sheet, "COMBOBOX_DIDO", {"Disable", "4 DI/DO", "8 DI/DO", "12 DI/DO", "16 DI/DO"}, 140,
                              12, 160);
    // Qt sends activated only for a choice made by the operator, so the selections ShowDIDO makes
    // in code do not run COMBOBOX_DIDOChange.
    connect(COMBOBOX_DIDO, &QComboBox::activated, this, [this] { COMBOBOX_DIDOChange(); });

    PANEL_DIDOState = new QWidget(sheet);
    PANEL_DIDOState->setObjectName("PANEL_DIDOState");
    // The title strip takes 24 pixels and each row 26. Row 16 starts at 24 + 15 * 26 = 414 and
    // ends at 440, which is the panel's height.
    PANEL_DIDOState->setGeometry(12, 48, 340, 24 + 16 * 26);
    auto* title = new QWidget(PANEL_DIDOState);
    title->setObjectName("PANEL_DIDOStateTitle");
    title->setGeometry(0, 0, 340, 22);
    Dido2Label(title, {}, "DI", 0, 0, 30);
    Dido2Label(title, {}, "Status", 34, 0, 80);
    Dido2Label(title, {}, "DO", 120, 0, 30);
    Dido2Label(title, {}, "Duration(Sec)", 234, 0, 100);
    Dido2Label(title, {}, "Status", 150, 0, 80);
    QStringList durations;
    for (const char* d : dido3::kDidoDurations) durations << d;
    for (int n = 1; n <= 16; ++n) {
        const std::size_t i = std::size_t(n - 1);
        auto* row = new QWidget(PANEL_DIDOState);
        row->setObjectName(QString("PANEL_DIDOState%1").arg(n, 2, 10, QChar('0')));
        row->setGeometry(0, 24 + (n - 1) * 26, 340, 26);
        Dido2Label(row, {}, QString::number(n), 0, 3, 30);
        COMBOBOX_DIStatus[i] = Dido2List(row, QString("COMBOBOX_DIStatus%1").arg(n), {"Disable", "NC", "NO"}, 34, 1, 80);
        auto* outputs = new QWidget(row);
        outputs->setObjectName(QString("PANEL_DOState%1").arg(n));
        outputs->setGeometry(120, 0, 220, 26);
        COMBOBOX_DOStatus[i] = Dido2List(outputs, QString("COMBOBOX_DOStatus%1").arg(n), {"Disable", "Enable"}, 30, 1, 80);
        COMBOBOX_DODuration[i] = Dido2List(outputs, QString("COMBOBOX_DODuration%1").arg(n), durations, 114, 1, 90);
        // This is the hold time a row shows until a listed one is read from the DVR, because
        // LoadDIDOState keeps the selection when it cannot place the value.
        COMBOBOX_DODuration[i]->setCurrentText("30");
        PANEL_DIDOStateRow[i] = row;
        PANEL_DOState[i] = outputs;
    }

    GROUPBOX_DIDOType = new QGroupBox("Setup Type", sheet);
    GROUPBOX_DIDOType->setObjectName("GROUPBOX_DIDOType");
    GROUPBOX_DIDOType->setGeometry(370, 8, 400, 56);
    // The type list already exists and is only moved into the group box here, so its former items
    // are cleared first.
    COMBOBOX_DIDOType->setParent(GROUPBOX_DIDOType);
    COMBOBOX_DIDOType->clear();
    // An item's position is the link type number: it becomes ShownDIDOType and is handed to
    // DidoLinkShapeOf. Reordering the items would write links under the wrong attribute.
    COMBOBOX_DIDOType->addItems(
        {"DI -> Camera Recording", "Cam Motion -> DO", "Cam V-Loss -> DO", "DI -> DO", "System Event -> DO"});
    COMBOBOX_DIDOType->setCurrentIndex(0);
    COMBOBOX_DIDOType->setGeometry(12, 22, 250, 24);
    connect(COMBOBOX_DIDOType, &QComboBox::activated, this, [this] { COMBOBOX_DIDOTypeChange(); });

    PANEL_DIDOPanel = new QWidget(sheet);
    PANEL_DIDOPanel->setObjectName("PANEL_DIDOPanel");
    PANEL_DIDOPanel->setGeometry(370, 72, 410, 33 + 16 * 25);
    auto* heading = new QWidget(PANEL_DIDOPanel);
    heading->setObjectName("PANEL_DIDOSetTitle");
    heading->setGeometry(0, 0, 410, 30);
    PANEL_F1 = Dido2Label(heading, "PANEL_F1", "DI", 0, 4, 100, 24);
    PANEL_F2 = Dido2Label(heading, "PANEL_F2", "Camera", 104, 4, 300, 24);
    PANEL_F2->setAlignment(Qt::AlignCenter);
    for (int n = 1; n <= 16; ++n) {
        const std::size_t r = std::size_t(n - 1);
        auto* row = new QWidget(PANEL_DIDOPanel);
        row->setObjectName(QString("PANEL_DIDOSet%1").arg(n, 2, 10, QChar('0')));
        row->setGeometry(0, (n - 1) * 25 + 33, 410, 23);
        QLabel* rowTitle = Dido2Label(row, QString("PANEL_TITLE%1").arg(n), QString::number(n), 0, 0, 100, 23);
        rowTitle->setFrameShape(QFrame::Panel);
        rowTitle->setAlignment(Qt::AlignCenter);
        // The row number is captured by value and counts from 1, as PANEL_TITLE1Click expects.
        new Dido2TitleClick(rowTitle, [this, n] { PANEL_TITLE1Click(n); });
        auto* cells = new QWidget(row);
        cells->setObjectName(QString("PANEL_%1").arg(n, 2, 10, QChar('0')));
        cells->setGeometry(104, 0, 16 * 25 + 2, 23);
        for (int m = 1; m <= 16; ++m) {
            auto* cell = new controls::TogglePanel(QString::number(m), cells);
            cell->setAlignment(Qt::AlignCenter);
            cell->OnClick = [this](QObject* sender) { PANEL_1_1Click(sender); };
            // The first index is the row and the second the column, both one less than the number
            // in the cell's name, so PANEL_3_5 is PANEL_Cell[2][4].
            PANEL_Cell[r][std::size_t(m - 1)] = cell;
        }
        PANEL_DIDOSet[r] = row;
        PANEL_TITLE[r] = rowTitle;
    }
    // ActiveFormCreate: no cameras yet, so every cell starts hidden.
    LayoutDIDOGrid(16, m_cameras);
}

// Brings the grid back to a blank state for the given size: numbered titles in the normal font,
// numbered cells, no marks. Only visibility depends on rows and columns; with 8 columns, cells 9
// to 16 are hidden but still exist and can hold marks. Anything a link type adds, such as other
// titles, has to be set after this call.
void TDVRRemoteSetup2::LayoutDIDOGrid(int rows, int columns) {
    // The size is taken before LoadDIDOMap has ever shrunk the title font. Restoring it on each
    // layout keeps that one-point reduction from adding up as the types are switched.
    if (DIDOTitleFontSize == 0) DIDOTitleFontSize = PANEL_TITLE[0]->font().pointSize();
    for (int n = 1; n <= 16; ++n) {
        const std::size_t r = std::size_t(n - 1);
        QLabel* title = PANEL_TITLE[r];
        title->setText(QString::number(n));
        QFont font = title->font();
        font.setPointSize(DIDOTitleFontSize);
        title->setFont(font);
        PANEL_DIDOSet[r]->setVisible(n <= rows);
        PANEL_DIDOSet[r]->move(0, (n - 1) * 25 + 33);
        for (int m = 1; m <= 16; ++m) {
            controls::TogglePanel* cell = PANEL_Cell[r][std::size_t(m - 1)];
            cell->setObjectName(QString("PANEL_%1_%2").arg(n).arg(m));
            // Clearing the marks here means an item LoadDIDOMap cannot read shows no links, not
            // those of the type shown before.
            cell->Tag = 0;
            cell->ShowMark();
            cell->setGeometry((m - 1) * 25 + 1, 0, 25, 23);
            cell->setText(QString::number(m));
            cell->setVisible(m - 1 < columns);
        }
    }
}

// Fills the page from the loaded setup. The count list comes first because both LoadDIDOState and
// LoadDIDOMap take the number of rows from its selection.
void TDVRRemoteSetup2::ShowDIDO() {
    RemoteInfo* info = RemoteInfo1.get();
    const std::vector<std::string> entries = dido3::DidoCountEntries(*info, m_newQuality, m_product);
    const bool blocked = COMBOBOX_DIDO->blockSignals(true);
    COMBOBOX_DIDO->clear();
    COMBOBOX_DIDO->addItem(siLang1.q("Disable"));
    for (const std::string& e : entries) COMBOBOX_DIDO->addItem(QString::fromStdString(e));
    long di = 0, dout = 0;
    RemoteSetup1->GetDIDO(&di, &dout);
    const int position = dido3::DidoCountPosition(di, m_cameras);
    // A stored count the list has no entry for leaves it without a choice.
    COMBOBOX_DIDO->setCurrentIndex(position < COMBOBOX_DIDO->count() ? position : -1);
    COMBOBOX_DIDO->blockSignals(blocked);
    LoadDIDOState();
    Dido2LetPaint();
    LoadDIDOMap();
    Dido2LetPaint();
    // The two paint steps also run timers and other waiting events, so the window may have begun
    // to close by now. The focus is moved only if it has not.
    if (!m_closing) TabSheet6->setFocus();
}

// Shows the rows the chosen count needs and fills all 16 of them, hidden ones included. For each
// value it records what the control shows in didoFilled_ and whether reading failed in
// didoUnread_; SaveDIDOState compares the two to decide what may be written.
void TDVRRemoteSetup2::LoadDIDOState() {
    const int index = COMBOBOX_DIDO->currentIndex();
    for (int n = 2; n <= 16; ++n) {
        PANEL_DIDOStateRow[std::size_t(n - 1)]->show();
        PANEL_DIDOSet[std::size_t(n - 1)]->show();
    }
    // Only "Disable" hides the panels. A count without a choice is -1, so it keeps them visible
    // with all 16 rows.
    const bool any = index != 0;
    GROUPBOX_DIDOType->setVisible(any);
    PANEL_DIDOPanel->setVisible(any);
    PANEL_DIDOState->setVisible(any);
    // Each step of the list stands for four rows: position 2 hides rows 9 to 16. Position 4 needs
    // all rows, so nothing is hidden.
    if (index >= 1 && index <= 3) {
        for (int n = 4 * index + 1; n <= 16; ++n) {
            PANEL_DIDOStateRow[std::size_t(n - 1)]->hide();
            PANEL_DIDOSet[std::size_t(n - 1)]->hide();
        }
    }
    for (int n = 1; n <= 16; ++n) {
        const std::size_t i = std::size_t(n - 1);
        const std::string row = std::to_string(n);
        // Marks from an earlier load are dropped first; otherwise a value that can be read now
        // would still be held back on saving.
        for (const char* prefix : {"di", "do", "duron"}) {
            didoUnread_.erase(prefix + row);
            didoFilled_.erase(prefix + row);
        }
        // Reads one contact or output state and selects it. A failed read or a value outside the
        // list selects nothing and stores "-1" as the filled value, so any item the operator picks
        // later differs from it and is written.
        auto stat = [&](QComboBox* box, bool input, const char* key) {
            std::string value;
            const HRESULT hr = input ? RemoteSetup1->GetDI(n - 1, "stat", &value) : RemoteSetup1->GetDO(n - 1, "stat", &value);
            const std::optional<int> item = SUCCEEDED(hr) ? remotesetup3::record::Position(value, box->count()) : std::nullopt;
            if (!item) didoUnread_.insert(key + row);
            Dido2Select(box, item.value_or(-1));
            didoFilled_[key + row] = std::to_string(box->currentIndex());
        };
        stat(COMBOBOX_DIStatus[i], true, "di");
        stat(COMBOBOX_DOStatus[i], false, "do");
        std::string duron;
        RemoteSetup1->GetDO(n - 1, "duron", &duron);
        // A hold time the list does not name keeps the selection and goes
        // back as it is until the operator picks one.
        if (const std::optional<int> d = dido3::DidoDurationPosition(duron)) Dido2Select(COMBOBOX_DODuration[i], *d);
        else didoUnread_.insert("duron" + row);
        didoFilled_["duron" + row] = COMBOBOX_DODuration[i]->currentText().toStdString();
        // For this product the outputs follow the list position, not the row count: position 2
        // shows eight input rows but output controls only in rows 1 and 2.
        if (m_product == "mt-5533") PANEL_DOState[i]->setVisible(n <= index);
    }
}

// Writes the count and all 16 rows, hidden ones too, into the loaded setup. Nothing is written
// unless the load state is 4, so controls that were never filled cannot overwrite stored values.
void TDVRRemoteSetup2::SaveDIDOState() {
    if (m_loadState != 4) return;
    // Position 2 is stored as 8 inputs and 8 outputs. With no choice (-1) the stored count is left
    // alone.
    const int index = COMBOBOX_DIDO->currentIndex();
    // Generation 2 keeps as many outputs as inputs, "mt-5533" too.
    if (index >= 0) RemoteSetup1->SetDIDO(4 * index, 4 * index);
    // A value that was read is always written. An unread one is written only if its control
    // differs from what the fill left: with an unlisted hold time in row 3 and "30" still showing,
    // "duron3" is skipped, and choosing another time sends it.
    auto writes = [this](const std::string& key, const std::string& now) {
        if (!didoUnread_.count(key)) return true;
        const auto it = didoFilled_.find(key);
        return it != didoFilled_.end() && it->second != now;
    };
    for (int n = 1; n <= 16; ++n) {
        const std::size_t i = std::size_t(n - 1);
        const std::string row = std::to_string(n);
        const int di = COMBOBOX_DIStatus[i]->currentIndex(), dout = COMBOBOX_DOStatus[i]->currentIndex();
        if (di >= 0 && writes("di" + row, std::to_string(di))) RemoteSetup1->SetDI(n - 1, "stat", std::to_string(di));
        if (dout >= 0 && writes("do" + row, std::to_string(dout))) RemoteSetup1->SetDO(n - 1, "stat", std::to_string(dout));
        const std::string duration = COMBOBOX_DODuration[i]->currentText().toStdString();
        if (writes("duron" + row, duration)) RemoteSetup1->SetDO(n - 1, "duron", dido3::DidoDurationText(duration));
    }
}

// Lays out the grid for the selected type and count and marks the stored links. ShownDIDOType is
// set here and nowhere else in the DI/DO code, so it names the type whose marks the cells hold
// even after the operator has picked another one in the list.
void TDVRRemoteSetup2::LoadDIDOMap() {
    COMBOBOX_DIDOType->setEnabled(false);
    ShownDIDOType = COMBOBOX_DIDOType->currentIndex();
    // A count without a choice is passed on as position 0, since the shape is worked out from a
    // position that is not negative.
    const dido3::DidoLinkShape shape =
        dido3::DidoLinkShapeOf(ShownDIDOType, std::max(0, COMBOBOX_DIDO->currentIndex()), m_product, m_cameras);
    LayoutDIDOGrid(shape.rows, shape.columns);
    PANEL_F1->setText(siLang1.q(shape.rowHeading));
    PANEL_F2->setText(siLang1.q(shape.columnHeading));
    if (ShownDIDOType == dido3::kSystemEventToDo) {
        // The two event names are longer than the row numbers they replace, so their titles get a
        // font one point smaller. The next LayoutDIDOGrid undoes both changes.
        for (int r = 0; r < 2; ++r) {
            QFont font = PANEL_TITLE[std::size_t(r)]->font();
            font.setPointSize(font.pointSize() - 1);
            PANEL_TITLE[std::size_t(r)]->setFont(font);
        }
        PANEL_TITLE[0]->setText(siLang1.q("System Warning"));
        PANEL_TITLE[1]->setText(siLang1.q("System Error"));
    }
    // All 16 items are read, not just the visible ones, because SaveDIDOMap writes all 16 and
    // takes the links of hidden rows from their cells.
    for (int n = 1; n <= 16; ++n) {
        const std::string key = "map" + std::to_string(n);
        didoUnread_.erase(key);
        std::string text;
        const HRESULT hr = shape.input ? RemoteSetup1->GetDI(n - 1, shape.attribute, &text)
                                       : RemoteSetup1->GetDO(n - 1, shape.attribute, &text);
        const auto marks = SUCCEEDED(hr) ? dido3::DidoLinkMarks(text) : std::nullopt;
        if (!marks) {
            // The item's cells stay as they are; it goes back only changed.
            didoUnread_.insert(key);
        } else {
            for (int k = 1; k <= 16; ++k) {
                // For system events the stored item is an output but the rows are the events, so
                // item n runs down column n. The second mark of DO 3 lands in PANEL_Cell[1][2],
                // the "System Error" row. In the other types item n is row n.
                controls::TogglePanel* cell = shape.transposed ? PANEL_Cell[std::size_t(k - 1)][std::size_t(n - 1)]
                                                               : PANEL_Cell[std::size_t(n - 1)][std::size_t(k - 1)];
                cell->Tag = (*marks)[std::size_t(k - 1)] ? 1 : 0;
                cell->ShowMark();
            }
        }
    }
    // Records every item as the grid now holds it. For an unread item this is the text of a blank
    // line, so SaveDIDOMap skips it until a cell has been changed.
    for (int n = 1; n <= 16; ++n) didoFilled_["map" + std::to_string(n)] = ItemLinks(n);
    COMBOBOX_DIDOType->setEnabled(true);
}

// Turns the cells of item n back into the stored text, using the same row and column swap as
// LoadDIDOMap. It goes by ShownDIDOType and not by the list, so the result stays right while the
// operator is switching types.
std::string TDVRRemoteSetup2::ItemLinks(int n) const {
    const bool transposed = ShownDIDOType == dido3::kSystemEventToDo;
    std::array<bool, dido3::kDidoGridSize> marks{};
    for (int k = 1; k <= 16; ++k) {
        const controls::TogglePanel* cell = transposed ? PANEL_Cell[std::size_t(k - 1)][std::size_t(n - 1)]
                                                       : PANEL_Cell[std::size_t(n - 1)][std::size_t(k - 1)];
        // Hidden cells too: the mark, not what the panel shows.
        marks[std::size_t(k - 1)] = cell->Tag == 1;
    }
    return dido3::DidoLinkText(marks);
}

// Writes the links of ShownDIDOType into the loaded setup, again only in load state 4. The type
// list is left disabled, and COMBOBOX_DIDOTypeChange enables it again after the new grid is
// loaded.
void TDVRRemoteSetup2::SaveDIDOMap() {
    COMBOBOX_DIDOType->setEnabled(false);
    if (m_loadState != 4) return;
    const dido3::DidoLinkShape shape =
        dido3::DidoLinkShapeOf(ShownDIDOType, std::max(0, COMBOBOX_DIDO->currentIndex()), m_product, m_cameras);
    for (int n = 1; n <= 16; ++n) {
        const std::string key = "map" + std::to_string(n);
        const std::string text = ItemLinks(n);
        // An item that could not be read and whose cells are unchanged keeps its stored text.
        // Comparing the whole text means a cell clicked twice counts as unchanged.
        if (didoUnread_.count(key) && didoFilled_[key] == text) continue;
        if (shape.input) RemoteSetup1->SetDI(n - 1, shape.attribute, text);
        else RemoteSetup1->SetDO(n - 1, shape.attribute, text);
    }
}

// The new count and the row controls are written before the reload, because LoadDIDOState reads
// all rows back from the setup and would otherwise discard what the operator had just changed in
// them.
void TDVRRemoteSetup2::COMBOBOX_DIDOChange() {
    COMBOBOX_DIDO->setEnabled(false);
    SaveDIDOState();
    LoadDIDOState();
    LoadDIDOMap();
    COMBOBOX_DIDO->setEnabled(true);
}

void TDVRRemoteSetup2::COMBOBOX_DIDOTypeChange() {
    COMBOBOX_DIDOType->setEnabled(false);
    // The choice is kept aside and selected again after the save, so that LoadDIDOMap, which reads
    // the list itself, loads the type the operator picked.
    const int chosen = COMBOBOX_DIDOType->currentIndex();
    // The grid still shows the type before: it is written under that type.
    SaveDIDOMap();
    Dido2Select(COMBOBOX_DIDOType, chosen);
    LoadDIDOMap();
    COMBOBOX_DIDOType->setEnabled(true);
}

// Changes only the cell. The link reaches the setup when SaveDIDOMap collects the marks.
void TDVRRemoteSetup2::PANEL_1_1Click(QObject* sender) {
    if (auto* cell = qobject_cast<controls::TogglePanel*>(sender)) cell->Invert();
}

// Inverts each cell of the row by itself, so a partly marked row ends up with the opposite pattern
// and not with all cells set. In the system event grid one row touches 16 different outputs, since
// each of its cells belongs to another item.
void TDVRRemoteSetup2::PANEL_TITLE1Click(int row) {
    if (row < 1 || row > 16) return;
    for (controls::TogglePanel* cell : PANEL_Cell[std::size_t(row - 1)]) cell->Invert();
}
