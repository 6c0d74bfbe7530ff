/*
 * Shows one DVR's marks at a time in a grid and turns them into the rule's events. ShowEvents
 * fills the DVR list, loads the rule into selection_ and draws the first DVR. A press changes the
 * cell's text only; StoreGrid copies the texts into selection_ when another DVR is chosen or Next
 * is pressed, so it must run before the grid is laid out again. The rule itself is written in
 * BITBTN_NextClick alone, which is why Back and Cancel leave it as it was.
 */
#include "cmsmain/TFORM_AlarmEventMotionToZoom.h"

#include <algorithm>
#include <cassert>

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "cmsmain/NumberBox.h"

namespace {

const platform::TextTableRegistration kAlarmEventMotionToZoomTexts("TFORM_AlarmEventMotionToZoom", {
    {"IDS_0", "Camera Motion -> Camera Zoom In"},
    {"IDS_1", "DI -> Camera Zoom In"},
    {"IDS_2", "Camera"},
    {"IDS_3", "DI / Camera"},
    {"IDS_4", "Status"},
});

// The text of a cell is its state: a cell counts as marked exactly when its text equals this
// string. ShowSlot writes it, and the press handler and StoreGrid compare with it.
const QString kMark = "Y";

}  // namespace

TFORM_AlarmEventMotionToZoom::TFORM_AlarmEventMotionToZoom(QWidget* owner, int index, const DVR_LIST* dvrs,
                                                           CMS_ALARM_RULE* rule)
    : QDialog(owner), index_(index), dvrs_(dvrs), rule_(rule) {
    // Both pointers are kept without ownership, so the DVR list and the rule have to outlive the
    // page.
    assert(dvrs_ && rule_);
    setObjectName("FORM_AlarmEventMotionToZoom");

    COMBOBOX_DvrList = new QComboBox(this);
    COMBOBOX_DvrList->setObjectName("COMBOBOX_DvrList");
    COMBOBOX_DvrList->setEditable(false);
    STRINGGRID_Event = new QTableWidget(this);
    STRINGGRID_Event->setObjectName("STRINGGRID_Event");
    STRINGGRID_Event->horizontalHeader()->hide();
    STRINGGRID_Event->verticalHeader()->hide();
    // Typed text would not equal kMark and would be stored as unmarked, so editing is off and
    // marks change by pressing.
    STRINGGRID_Event->setEditTriggers(QAbstractItemView::NoEditTriggers);
    STRINGGRID_Event->setSelectionMode(QAbstractItemView::NoSelection);
    STRINGGRID_Event->horizontalHeader()->setDefaultSectionSize(40);
    STRINGGRID_Event->verticalHeader()->setDefaultSectionSize(22);
    CSPINEDIT_Duration = new NumberBox(cmsmain::kDurationMin, cmsmain::kDurationMax, this);
    CSPINEDIT_Duration->setObjectName("CSPINEDIT_Duration");

    BITBTN_Back = new QPushButton("Back", this);
    BITBTN_Back->setObjectName("BITBTN_Back");
    BITBTN_Next = new QPushButton("Next", this);
    BITBTN_Next->setObjectName("BITBTN_Next");
    BITBTN_Next->setDefault(true);
    BITBTN_Cancel = new QPushButton("Cancel", this);
    BITBTN_Cancel->setObjectName("BITBTN_Cancel");

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("DVR List", this));
    top->addWidget(COMBOBOX_DvrList, 1);
    auto* duration = new QHBoxLayout;
    duration->addWidget(new QLabel("Duration(sec)", this));
    duration->addWidget(CSPINEDIT_Duration);
    duration->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BITBTN_Back);
    buttons->addWidget(BITBTN_Next);
    buttons->addWidget(BITBTN_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(STRINGGRID_Event, 1);
    layout->addLayout(duration);
    layout->addLayout(buttons);
    resize(560, 420);

    // Qt reports the row first, while the handler and the cell helpers take the column first, so
    // the two are swapped here.
    connect(STRINGGRID_Event, &QTableWidget::cellPressed, this,
            [this](int row, int column) { STRINGGRID_EventSelectCell(column, row); });
    // QComboBox::activated comes from the operator's choice and not from setCurrentIndex, so
    // filling the list in ShowEvents does not store a half-built grid.
    connect(COMBOBOX_DvrList, &QComboBox::activated, this, &TFORM_AlarmEventMotionToZoom::COMBOBOX_DvrListChange);
    connect(BITBTN_Next, &QPushButton::clicked, this, &TFORM_AlarmEventMotionToZoom::BITBTN_NextClick);
    connect(BITBTN_Back, &QPushButton::clicked, this, [this] { done(cmsmain::kWizardBack); });
    connect(BITBTN_Cancel, &QPushButton::clicked, this, [this] { done(cmsmain::kWizardCancel); });
}

void TFORM_AlarmEventMotionToZoom::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Loading a second time would replace the marks the operator has set with those of the rule,
    // so only the first show loads.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void TFORM_AlarmEventMotionToZoom::FormShow() { ShowEvents(); }

// A cell without an item reads as empty. StoreGrid relies on this when it asks for cells outside
// the current grid.
QString TFORM_AlarmEventMotionToZoom::Cell(int column, int row) const {
    const QTableWidgetItem* item = STRINGGRID_Event->item(row, column);
    return item ? item->text() : QString();
}

// Creates the item on first use and hands it to the table, which owns it. Alignment and header
// colour are set just then; later calls change the text alone.
void TFORM_AlarmEventMotionToZoom::SetCell(int column, int row, const QString& text) {
    QTableWidgetItem* item = STRINGGRID_Event->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignCenter);
        if (row == 0 || column == 0) item->setBackground(palette().button());
        STRINGGRID_Event->setItem(row, column, item);
    }
    item->setText(text);
}

void TFORM_AlarmEventMotionToZoom::ShowEvents() {
    COMBOBOX_DvrList->clear();
    const int listed = cmsmain::ListedRuleDvrs(*dvrs_);
    for (int d = 0; d < listed; ++d) COMBOBOX_DvrList->addItem(QString::fromStdString((*dvrs_)[d].NAME));
    // List positions are also slots in *dvrs_, and -1 stands for no DVR at all, in which case only
    // the headers are laid out.
    current_ = listed > 0 ? 0 : -1;
    COMBOBOX_DvrList->setCurrentIndex(current_);

    const int32_t type = rule_->RULE_INFO.TYPE;
    assert(type == 0 || type == 1);
    setWindowTitle(siLang1.q(type == 1 ? "IDS_1" : "IDS_0"));
    LayOutGrid(current_);
    // The selection has to be loaded before ShowSlot reads it, and the grid laid out before
    // ShowSlot fills it.
    selection_.Load(*rule_, *dvrs_, listed);
    if (current_ >= 0) ShowSlot(current_);
    CSPINEDIT_Duration->SetValue(cmsmain::InitialZoomDuration(*rule_));
}

// Sizes the grid for one DVR and writes its headers, leaving the marks to ShowSlot. With 16
// cameras and 4 inputs, type 1 gives 5 rows by 17 columns, and type 0 gives 17 rows by 2 columns.
void TFORM_AlarmEventMotionToZoom::LayOutGrid(int slot) {
    // This deletes the items with their marks, so the marks of the DVR being left must already be
    // in selection_.
    STRINGGRID_Event->clear();
    const DVR_CONFIG* dvr = slot >= 0 ? &(*dvrs_)[slot] : nullptr;
    // A count outside 0 to 64 is brought to the nearer end, so the grid has at most 65 rows or
    // columns with its header.
    const int cameras = dvr ? std::clamp(dvr->CAM_COUNT, 0, 64) : 0;
    const int inputs = dvr ? std::clamp(dvr->DI_COUNT, 0, 64) : 0;
    const bool byInput = rule_->RULE_INFO.TYPE == 1;
    const int rows = (byInput ? inputs : cameras) + 1;
    const int columns = byInput ? cameras + 1 : 2;
    STRINGGRID_Event->setRowCount(rows);
    STRINGGRID_Event->setColumnCount(columns);
    STRINGGRID_Event->setColumnWidth(0, 100);
    SetCell(0, 0, siLang1.q(byInput ? "IDS_3" : "IDS_2"));
    for (int r = 1; r < rows; ++r) SetCell(0, r, QString::number(r));
    if (byInput) {
        for (int c = 1; c < columns; ++c) SetCell(c, 0, QString::number(c));
    } else {
        SetCell(1, 0, siLang1.q("IDS_4"));
        // The column is as wide as its header, the marks being narrower.
        const int header = STRINGGRID_Event->fontMetrics().horizontalAdvance(siLang1.q("IDS_4")) + 12;
        STRINGGRID_Event->setColumnWidth(1, std::max(STRINGGRID_Event->horizontalHeader()->defaultSectionSize(), header));
    }
}

void TFORM_AlarmEventMotionToZoom::ShowSlot(int slot) {
    for (int r = 1; r < STRINGGRID_Event->rowCount(); ++r) {
        for (int c = 1; c < STRINGGRID_Event->columnCount(); ++c) {
            // Grid row and column 0 are headers, so cell (c, r) belongs to selection entry (c - 1,
            // r - 1). For type 0 the camera is the row and the first index stays 0.
            SetCell(c, r, selection_.Get(slot, c - 1, r - 1) ? kMark : QString());
        }
    }
}

// Walks the full square of the selection, not just the visible grid. With 4 inputs, rows from 5 on
// have no items, read as empty and are stored as unmarked.
void TFORM_AlarmEventMotionToZoom::StoreGrid(int slot) {
    for (int r = 1; r <= cmsmain::RuleSelection::kSize; ++r) {
        for (int c = 1; c <= cmsmain::RuleSelection::kSize; ++c) {
            selection_.Set(slot, c - 1, r - 1, Cell(c, r) == kMark);
        }
    }
}

void TFORM_AlarmEventMotionToZoom::STRINGGRID_EventSelectCell(int column, int row) {
    if (column < 1 || row < 1 || column >= STRINGGRID_Event->columnCount() || row >= STRINGGRID_Event->rowCount()) {
        return;
    }
    const int32_t type = rule_->RULE_INFO.TYPE;
    assert(type == 0 || type == 1);
    // Pressing a marked cell clears it, so an input can also be left without a camera.
    if (Cell(column, row) == kMark) {
        SetCell(column, row, QString());
        return;
    }
    // An input calls up one camera: choosing one clears the rest of its row.
    if (type == 1) {
        for (int c = 1; c < STRINGGRID_Event->columnCount(); ++c) SetCell(c, row, QString());
    }
    SetCell(column, row, kMark);
}

void TFORM_AlarmEventMotionToZoom::COMBOBOX_DvrListChange() {
    const int next = COMBOBOX_DvrList->currentIndex();
    // The combo box already stands on the new DVR, while the grid still shows the one in current_.
    // Its marks are saved under the old slot before LayOutGrid clears them.
    if (current_ >= 0) StoreGrid(current_);
    LayOutGrid(next);
    if (next >= 0 && !(*dvrs_)[next].NAME.empty()) ShowSlot(next);
    current_ = next;
}

void TFORM_AlarmEventMotionToZoom::BITBTN_NextClick() {
    // The marks of the DVR on screen are still only in the grid, so they are stored before Rebuild
    // reads the selection.
    if (COMBOBOX_DvrList->currentIndex() >= 0) StoreGrid(COMBOBOX_DvrList->currentIndex());
    selection_.Rebuild(*rule_, *dvrs_, CSPINEDIT_Duration->Value());
    done(cmsmain::kWizardNext);
}
