// The DI/DO page of the generation-3 setup form: how many DI/DO pairs the
// DVR uses, each input's contact and each output's state and hold time, and
// the five link grids of toggle cells. Everything goes into the setup
// object's document; a value the page could not read or match goes back
// only when the operator changed it.
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "controls/TogglePanel.h"
#include "qenodvr-client/RemoteSetup3/DidoRules.h"
#include "qenodvr-client/RemoteSetup3/TDVRRemoteSetup.h"
#include "tovik/remote/RemoteInfo.h"
#include "tovik/setup/RemoteSetup.h"

namespace {

namespace r3 = remotesetup3;

// The row titles' font size, taken from the first grid built in the
// program's run.
int gDidoTitleFontSize = 0;

// Pitch of the link grid in pixels, across and down. A cell is 23 wide, so neighbours stand 2
// apart.
constexpr int kDidoCellStep = 25;
// The order is fixed: the list's index is what DidoLinkShapeOf takes as the link type, so a moved
// name would show and save another type's links under it.
constexpr const char* kDidoTypeNames[] = {"DI -> Camera Recording", "Cam Motion -> DO", "Cam V-Loss -> DO", "DI -> DO",
                                          "System Event -> DO"};

QLabel* DidoLabel(QWidget* parent, const char* name, const QString& text, QRect at) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (name) label->setObjectName(name);
    label->setGeometry(at);
    return label;
}

QComboBox* DidoList(QWidget* parent, const QString& name, const QStringList& items, QRect at) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->addItems(items);
    box->setGeometry(at);
    return box;
}

// Keys count from 0, as in "di0" or "duron15". ShowDIDO and SaveDIDO must build the same key, or a
// kept value is not recognised at write-back.
std::string DidoKey(const char* what, int n) { return std::string(what) + std::to_string(n); }

}  // namespace

// Builds all sixteen rows and all 256 cells once; later fills only hide, show and reset them.
// COMBOBOX_DIDOType must exist already, since AddPages makes it and this method only moves it into
// the group box.
void TDVRRemoteSetup::BuildDidoSheet() {
    TabSheet6->setFocusPolicy(Qt::StrongFocus);
    DidoLabel(TabSheet6, "Label73", "Number of DI/DO", QRect(12, 12, 120, 22));
    // An entry's position counts in fours, and SaveDIDO relies on that: position 2, "8 DI/DO", is
    // written as 8 and 8.
    COMBOBOX_DIDO = DidoList(TabSheet6, "COMBOBOX_DIDO", {"None", "4 DI/DO", "8 DI/DO", "12 DI/DO", "16 DI/DO"},
                             QRect(136, 10, 150, 24));
    // The activated signal comes only from the operator's choice, not from setCurrentIndex, so the
    // fills below do not start a save.
    connect(COMBOBOX_DIDO, &QComboBox::activated, this, [this] { COMBOBOX_DIDOChange(); });

    PANEL_DIDOState = new QWidget(TabSheet6);
    PANEL_DIDOState->setObjectName("PANEL_DIDOState");
    PANEL_DIDOState->setGeometry(8, 44, 318, 24 + 16 * 25);
    PANEL_DIDOStateTitle = new QWidget(PANEL_DIDOState);
    PANEL_DIDOStateTitle->setObjectName("PANEL_DIDOStateTitle");
    PANEL_DIDOStateTitle->setGeometry(0, 0, 318, 22);
    DidoLabel(PANEL_DIDOStateTitle, nullptr, "DI", QRect(2, 0, 26, 22));
    DidoLabel(PANEL_DIDOStateTitle, nullptr, "Status", QRect(30, 0, 80, 22));
    DidoLabel(PANEL_DIDOStateTitle, nullptr, "DO", QRect(116, 0, 26, 22));
    DidoLabel(PANEL_DIDOStateTitle, nullptr, "Duration(Sec)", QRect(232, 0, 86, 22));
    DidoLabel(PANEL_DIDOStateTitle, nullptr, "Status", QRect(144, 0, 80, 22));
    QStringList durations;
    for (const char* d : r3::kDidoDurations) durations << d;
    for (int n = 1; n <= kMaxCameras; ++n) {
        auto* row = new QWidget(PANEL_DIDOState);
        row->setObjectName(QString("PANEL_DIDOState%1").arg(n, 2, 10, QChar('0')));
        row->setGeometry(0, 24 + (n - 1) * 25, 318, 24);
        DidoLabel(row, nullptr, QString::number(n), QRect(2, 2, 24, 20));
        const std::size_t i = std::size_t(n - 1);
        COMBOBOX_DIStatus[i] = DidoList(row, QString("COMBOBOX_DIStatus%1").arg(n), {"Disable", "NC", "NO"},
                                        QRect(28, 0, 84, 24));
        auto* half = new QWidget(row);
        half->setObjectName(QString("PANEL_DO%1").arg(n));
        half->setGeometry(116, 0, 202, 24);
        PANEL_DOHalf[i] = half;
        COMBOBOX_DOStatus[i] = DidoList(half, QString("COMBOBOX_DOStatus%1").arg(n), {"Disable", "Enable"},
                                        QRect(28, 0, 84, 24));
        COMBOBOX_DODuration[i] = DidoList(half, QString("COMBOBOX_DODuration%1").arg(n), durations,
                                          QRect(116, 0, 84, 24));
        // The third duration is the starting choice. ShowDIDO leaves the list as it is when the
        // DVR's value matches no entry, so this is what such an output shows at first.
        COMBOBOX_DODuration[i]->setCurrentIndex(2);
        PANEL_DIDOStateRow[i] = row;
    }

    GROUPBOX_DIDOType = new QGroupBox("Setup Type", TabSheet6);
    GROUPBOX_DIDOType->setObjectName("GROUPBOX_DIDOType");
    GROUPBOX_DIDOType->setGeometry(336, 4, 430, 52);
    COMBOBOX_DIDOType->setParent(GROUPBOX_DIDOType);
    COMBOBOX_DIDOType->setGeometry(12, 20, 240, 24);
    COMBOBOX_DIDOType->clear();
    for (const char* name : kDidoTypeNames) COMBOBOX_DIDOType->addItem(name);
    COMBOBOX_DIDOType->setCurrentIndex(0);
    // Giving a widget a new parent hides it in Qt, so the list has to be shown again.
    COMBOBOX_DIDOType->show();
    connect(COMBOBOX_DIDOType, &QComboBox::activated, this, [this] { COMBOBOX_DIDOTypeChange(); });

    PANEL_DIDOPanel = new QWidget(TabSheet6);
    PANEL_DIDOPanel->setObjectName("PANEL_DIDOPanel");
    PANEL_DIDOPanel->setGeometry(336, 62, 430, 33 + 16 * kDidoCellStep);
    PANEL_DIDOSetTitle = new QWidget(PANEL_DIDOPanel);
    PANEL_DIDOSetTitle->setObjectName("PANEL_DIDOSetTitle");
    PANEL_DIDOSetTitle->setGeometry(0, 0, 430, 30);
    PANEL_F1 = DidoLabel(PANEL_DIDOSetTitle, "PANEL_F1", "DI", QRect(0, 4, 90, 22));
    PANEL_F2 = DidoLabel(PANEL_DIDOSetTitle, "PANEL_F2", "Camera", QRect(100, 4, 200, 22));
    for (int r = 1; r <= kMaxCameras; ++r) {
        const std::size_t i = std::size_t(r - 1);
        auto* row = new QWidget(PANEL_DIDOPanel);
        row->setObjectName(QString("PANEL_DIDOSet%1").arg(r, 2, 10, QChar('0')));
        row->setGeometry(0, 33 + (r - 1) * kDidoCellStep, 430, 24);
        PANEL_DIDOSet[i] = row;
        // A title is no cell: its click inverts the row, it keeps no mark.
        auto* title = new QPushButton(QString::number(r), row);
        title->setObjectName(QString("PANEL_TITLE%1").arg(r));
        title->setGeometry(0, 0, 90, 23);
        title->setFlat(true);
        title->setFocusPolicy(Qt::NoFocus);
        // The tag counts from 0 while the title's text counts from 1; PANEL_TITLE1Click adds the
        // one back.
        title->setProperty("Tag", r - 1);
        connect(title, &QPushButton::clicked, this, [this, title] { PANEL_TITLE1Click(title); });
        PANEL_TITLE[i] = title;
        auto* body = new QWidget(row);
        body->setObjectName(QString("PANEL_%1").arg(r, 2, 10, QChar('0')));
        body->setGeometry(94, 0, 16 * kDidoCellStep + 2, 24);
        PANEL_Body[i] = body;
        for (int c = 1; c <= kMaxCameras; ++c) {
            // The cell's text is its column number. BuildDIDOGrid reads it back to name and place
            // the cell, so it must stay a plain number.
            auto* cell = new controls::TogglePanel(QString::number(c), body);
            cell->setGeometry(1 + (c - 1) * kDidoCellStep, 0, 23, 23);
            cell->OnClick = [this](QObject* sender) { PANEL_1_1Click(sender); };
        }
    }
    // The cells have no object names until this call, and DidoCell finds them by name alone.
    BuildDIDOGrid(kMaxCameras, m_cameras);
}

// Fills the page from the document. The count entry must be chosen first, because both ShowDIDO
// and ShowDIDOType take the number of rows from it.
void TDVRRemoteSetup::FillDIDO() {
    COMBOBOX_DIDO->clear();
    // "None" has to be entry 0, so that each later position still stands for that many groups of
    // four.
    COMBOBOX_DIDO->addItem(siLang1.q("None"));
    for (const std::string& entry : r3::DidoCountEntries(*RemoteInfo1, m_newQuality, m_product))
        COMBOBOX_DIDO->addItem(QString::fromStdString(entry));
    long di = 0, dout = 0;
    RemoteSetup1->GetDIDO(&di, &dout);
    const int position = r3::DidoCountPosition(di, m_cameras);
    // A count the list has no entry for stays the DVR's: no entry is chosen
    // and the count is not written back.
    COMBOBOX_DIDO->setCurrentIndex(position < COMBOBOX_DIDO->count() ? position : -1);
    ShowDIDO();
    // Lets the window repaint between the two fills while clicks and keys wait, so the operator
    // cannot edit a half-filled page. Other events do run here, which is why the closing flag is
    // tested before the focus is set.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    ShowDIDOType();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (!m_closing && isVisible()) TabSheet6->setFocus();
}

// Fits the page to the chosen count, then reads each input's and output's settings from the
// document into the lists. With no entry chosen (position -1) the state rows show, but the type
// list and the link grid stay hidden.
void TDVRRemoteSetup::ShowDIDO() {
    const int p = COMBOBOX_DIDO->currentIndex();
    // An earlier, smaller count may have hidden these rows, so all come back before the surplus is
    // hidden. Row 1 needs no such step, since the smallest count shows four rows.
    for (int n = 2; n <= kMaxCameras; ++n) {
        PANEL_DIDOStateRow[std::size_t(n - 1)]->show();
        PANEL_DIDOSet[std::size_t(n - 1)]->show();
    }
    if (p == 0) {
        GROUPBOX_DIDOType->hide();
        PANEL_DIDOPanel->hide();
        PANEL_DIDOState->hide();
    } else {
        if (p >= 1 && p <= 3) {
            // Position 2 means 8 pairs, so rows 9 to 16 are hidden. Position 4 uses all sixteen
            // and skips this.
            for (int n = 4 * p + 1; n <= kMaxCameras; ++n) {
                PANEL_DIDOStateRow[std::size_t(n - 1)]->hide();
                PANEL_DIDOSet[std::size_t(n - 1)]->hide();
            }
        }
        GROUPBOX_DIDOType->setVisible(p > 0);
        PANEL_DIDOPanel->setVisible(p > 0);
        PANEL_DIDOState->show();
    }
    RemoteSetup& setup = *RemoteSetup1;
    // All sixteen are read, hidden rows included, because SaveDIDO goes through all sixteen as
    // well.
    for (int n = 0; n < kMaxCameras; ++n) {
        const std::size_t i = std::size_t(n);
        std::string value;
        bool read = SUCCEEDED(setup.GetDI(n, "stat", &value)) && !value.empty();
        long number = r3::DidoNumber(value);
        // The stored number is the list's index: 0 Disable, 1 NC, 2 NO. A failed read, an empty
        // value or a number above 2 shows "Disable", and Remember learns that this was not the
        // DVR's own value.
        COMBOBOX_DIStatus[i]->setCurrentIndex(read && number <= 2 ? int(number) : 0);
        didoKept_.Remember(DidoKey("di", n), read && number <= 2, COMBOBOX_DIStatus[i]->currentText());
        value.clear();
        read = SUCCEEDED(setup.GetDO(n, "stat", &value)) && !value.empty();
        number = r3::DidoNumber(value);
        COMBOBOX_DOStatus[i]->setCurrentIndex(read && number <= 1 ? int(number) : 0);
        didoKept_.Remember(DidoKey("do", n), read && number <= 1, COMBOBOX_DOStatus[i]->currentText());
        value.clear();
        setup.GetDO(n, "duron", &value);
        const std::optional<int> duration = r3::DidoDurationPosition(value);
        if (duration) COMBOBOX_DODuration[i]->setCurrentIndex(*duration);
        // The text is remembered after the list is set, so an unmatched duration is compared later
        // with what the operator really saw.
        didoKept_.Remember(DidoKey("duron", n), duration.has_value(), COMBOBOX_DODuration[i]->currentText());
        // For this product the position itself is the number of outputs shown: at position 2 only
        // outputs 1 and 2 keep their half of the row, although eight rows are visible.
        if (m_product == "mt-5533") PANEL_DOHalf[i]->setVisible(n < p);
    }
}

// Writes the count and the state rows into the document. Pages are filled only in load state 4, so
// in any other state the lists could hold mere starting values.
void TDVRRemoteSetup::SaveDIDO() {
    if (m_loadState != 4 || !COMBOBOX_DIDO) return;
    RemoteSetup& setup = *RemoteSetup1;
    const int p = COMBOBOX_DIDO->currentIndex();
    // Position 3 writes 12 inputs and 12 outputs. Position -1 stands for a count the list does not
    // offer, and the document keeps it.
    if (p >= 0) setup.SetDIDO(4 * p, 4 * p);
    for (int n = 0; n < kMaxCameras; ++n) {
        const std::size_t i = std::size_t(n);
        didoKept_.WriteUnlessKept(DidoKey("di", n), COMBOBOX_DIStatus[i]->currentText(), [&] {
            setup.SetDI(n, "stat", std::to_string(COMBOBOX_DIStatus[i]->currentIndex()));
        });
        didoKept_.WriteUnlessKept(DidoKey("do", n), COMBOBOX_DOStatus[i]->currentText(), [&] {
            setup.SetDO(n, "stat", std::to_string(COMBOBOX_DOStatus[i]->currentIndex()));
        });
        didoKept_.WriteUnlessKept(DidoKey("duron", n), COMBOBOX_DODuration[i]->currentText(), [&] {
            // The duration is written from the entry's text, unlike the two states, which are
            // written as list positions.
            setup.SetDO(n, "duron", r3::DidoDurationText(COMBOBOX_DODuration[i]->currentText().toStdString()));
        });
    }
}

// Row and column count from 1. The result is null when no cell bears the name, and callers test
// for that.
controls::TogglePanel* TDVRRemoteSetup::DidoCell(int row, int column) const {
    return TabSheet6->findChild<controls::TogglePanel*>(QString("PANEL_%1_%2").arg(row).arg(column));
}

// Reuses the cells for another shape and clears every mark, hidden cells included. Marks not yet
// written by SaveDIDOType are lost here, so a change handler must save first.
void TDVRRemoteSetup::BuildDIDOGrid(int rows, int columns) {
    // ShowDIDOType makes two titles a point smaller. Going back to the first size on each build
    // keeps them from shrinking further every time that type is shown.
    if (gDidoTitleFontSize == 0) gDidoTitleFontSize = PANEL_TITLE[0]->font().pointSize();
    for (int r = 1; r <= kMaxCameras; ++r) {
        const std::size_t i = std::size_t(r - 1);
        PANEL_TITLE[i]->setText(QString::number(r));
        QFont font = PANEL_TITLE[i]->font();
        font.setPointSize(gDidoTitleFontSize);
        PANEL_TITLE[i]->setFont(font);
        PANEL_DIDOSet[i]->setVisible(r <= rows);
        const QList<controls::TogglePanel*> cells =
            PANEL_Body[i]->findChildren<controls::TogglePanel*>(QString(), Qt::FindDirectChildrenOnly);
        for (int x = 0; x < cells.size(); ++x) {
            controls::TogglePanel* cell = cells[x];
            const int c = int(r3::DidoNumber(cell->text().toStdString()));
            cell->setObjectName(QString("PANEL_%1_%2").arg(r).arg(c));
            cell->Tag = 0;
            cell->ShowMark();
            cell->move(r3::DidoCellLeft(cell->text().toStdString()), cell->y());
            cell->setText(QString::number(c));
            // Visibility goes by the cell's place among the children, which is the order they were
            // built in: with 8 columns, places 0 to 7 show cells 1 to 8.
            cell->setVisible(x < columns);
        }
    }
}

void TDVRRemoteSetup::ShowDIDOType() {
    COMBOBOX_DIDOType->setEnabled(false);
    // Records which type the grid now holds. Once the operator picks another, the list already
    // names the new type, and SaveDIDOType needs the old one.
    ShownDIDOType = COMBOBOX_DIDOType->currentIndex();
    const int p = std::max(0, COMBOBOX_DIDO->currentIndex());
    const r3::DidoLinkShape shape = r3::DidoLinkShapeOf(ShownDIDOType, p, m_product, m_cameras);
    BuildDIDOGrid(shape.rows, shape.columns);
    PANEL_F1->setText(siLang1.q(shape.rowHeading));
    PANEL_F2->setText(siLang1.q(shape.columnHeading));
    // In the transposed shape the rows are the two system events and each column is one numbered
    // item. The longer titles get a font one point smaller, but never below 1.
    if (shape.transposed) {
        const char* titles[] = {"System Warning", "System Error"};
        for (int t = 0; t < 2; ++t) {
            QFont font = PANEL_TITLE[std::size_t(t)]->font();
            font.setPointSize(std::max(1, font.pointSize() - 1));
            PANEL_TITLE[std::size_t(t)]->setFont(font);
            PANEL_TITLE[std::size_t(t)]->setText(siLang1.q(titles[t]));
        }
    }
    RemoteSetup& setup = *RemoteSetup1;
    for (int n = 0; n < kMaxCameras; ++n) {
        std::string value;
        if (shape.input) setup.GetDI(n, shape.attribute, &value);
        else setup.GetDO(n, shape.attribute, &value);
        const auto marks = r3::DidoLinkMarks(value);
        didoLinkRead_[std::size_t(n)] = marks.has_value();
        // Without readable marks the row stays blank from BuildDIDOGrid, and the flag just set
        // guards it at save.
        if (!marks) continue;
        for (int k = 0; k < kMaxCameras; ++k) {
            // For item n = 2 and mark k = 1 the cell is row 3, column 2, or row 2, column 3 when
            // transposed.
            controls::TogglePanel* cell = shape.transposed ? DidoCell(k + 1, n + 1) : DidoCell(n + 1, k + 1);
            if (cell) cell->Set((*marks)[std::size_t(k)]);
        }
    }
    // Taken once all marks are set, as the state against which SaveDIDOType detects a change in
    // unread rows.
    didoLinkShown_ = DidoLinkTexts(shape.transposed);
    COMBOBOX_DIDOType->setEnabled(true);
}

// The reverse of the fill in ShowDIDOType: turns the grid back into one text per item, with the
// same row and column swap. A cell that is not found counts as off.
std::array<std::string, RemoteSetup3Frame::kMaxCameras> TDVRRemoteSetup::DidoLinkTexts(bool transposed) const {
    std::array<std::string, kMaxCameras> texts;
    for (int n = 0; n < kMaxCameras; ++n) {
        std::array<bool, r3::kDidoGridSize> marks{};
        for (int k = 0; k < kMaxCameras; ++k) {
            const controls::TogglePanel* cell = transposed ? DidoCell(k + 1, n + 1) : DidoCell(n + 1, k + 1);
            marks[std::size_t(k)] = cell && cell->Tag == 1;
        }
        texts[std::size_t(n)] = r3::DidoLinkText(marks);
    }
    return texts;
}

// Writes the grid back under the type it was filled for, not the one the list shows now. The type
// list is left disabled on return; ShowDIDOType, which both change handlers run next, enables it
// again.
void TDVRRemoteSetup::SaveDIDOType() {
    if (m_loadState != 4 || ShownDIDOType < 0) return;
    COMBOBOX_DIDOType->setEnabled(false);
    const int p = std::max(0, COMBOBOX_DIDO->currentIndex());
    const r3::DidoLinkShape shape = r3::DidoLinkShapeOf(ShownDIDOType, p, m_product, m_cameras);
    const std::array<std::string, kMaxCameras> texts = DidoLinkTexts(shape.transposed);
    RemoteSetup& setup = *RemoteSetup1;
    for (int n = 0; n < kMaxCameras; ++n) {
        // A row the DVR did not give goes back only once the operator set it.
        if (!didoLinkRead_[std::size_t(n)] && texts[std::size_t(n)] == didoLinkShown_[std::size_t(n)]) continue;
        if (shape.input) setup.SetDI(n, shape.attribute, texts[std::size_t(n)]);
        else setup.SetDO(n, shape.attribute, texts[std::size_t(n)]);
    }
}

// The list already holds the new count here, so SaveDIDO stores that together with the rows. Both
// saves must precede the fills, which read the document again and would drop unsaved edits.
void TDVRRemoteSetup::COMBOBOX_DIDOChange() {
    COMBOBOX_DIDO->setEnabled(false);
    SaveDIDO();
    // The grid's marks go into the document before the grid is refilled.
    SaveDIDOType();
    ShowDIDO();
    ShowDIDOType();
    COMBOBOX_DIDO->setEnabled(true);
}

void TDVRRemoteSetup::COMBOBOX_DIDOTypeChange() {
    COMBOBOX_DIDOType->setEnabled(false);
    SaveDIDOType();
    ShowDIDOType();
    COMBOBOX_DIDOType->setEnabled(true);
}

void TDVRRemoteSetup::PANEL_1_1Click(QObject* sender) {
    if (auto* cell = qobject_cast<controls::TogglePanel*>(sender)) cell->Invert();
}

// Turns a row's marks over rather than setting them all: with cells 1 and 3 on, a click leaves
// those two off and the others on.
void TDVRRemoteSetup::PANEL_TITLE1Click(QObject* sender) {
    if (!sender) return;
    const int r = sender->property("Tag").toInt() + 1;
    if (r < 1 || r > kMaxCameras) return;
    // Each cell of the row is inverted on its own, hidden ones too.
    for (controls::TogglePanel* cell :
         PANEL_Body[std::size_t(r - 1)]->findChildren<controls::TogglePanel*>(QString(), Qt::FindDirectChildrenOnly)) {
        const int c = int(r3::DidoNumber(cell->text().toStdString()));
        cell->setObjectName(QString("PANEL_%1_%2").arg(r).arg(c));
        cell->setText(QString::number(c));
        PANEL_1_1Click(cell);
    }
}
