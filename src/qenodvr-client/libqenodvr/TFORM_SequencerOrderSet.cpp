/*
 * Lists the used entries of a sequencer group and moves the selected one by swapping it with its
 * neighbour. The swap is made directly in the group the caller passed; then the table is filled
 * again from the group and the moved entry selected. OK, Back and Cancel differ only in the result
 * they return: the class keeps no copy of the earlier order, so restoring it is left to the
 * caller.
 */
#include "qenodvr-client/libqenodvr/TFORM_SequencerOrderSet.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "qenodvr-client/libqenodvr/SequencerGroups.h"

// The group is not owned and must outlive the dialog's use of it. It may be null: the list then
// stays empty and the move buttons do nothing.
TFORM_SequencerOrderSet::TFORM_SequencerOrderSet(QWidget* owner, SEQUENCER_GROUP* group)
    : QDialog(owner), group_(group) {
    setObjectName("FORM_SequencerOrderSet");
    setWindowTitle("Sequencer Order");

    LISTVIEW_OrderView = new QTableWidget(0, 4, this);
    LISTVIEW_OrderView->setObjectName("LISTVIEW_OrderView");
    LISTVIEW_OrderView->setHorizontalHeaderLabels({"Order", "DVR", "Camera", "Duration(sec)"});
    LISTVIEW_OrderView->verticalHeader()->hide();
    LISTVIEW_OrderView->setShowGrid(true);
    LISTVIEW_OrderView->setSelectionBehavior(QAbstractItemView::SelectRows);
    LISTVIEW_OrderView->setSelectionMode(QAbstractItemView::SingleSelection);
    LISTVIEW_OrderView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The columns as wide as their texts and the duration taking the rest,
    // so it never hides past the list's edge or under its scroll bar.
    LISTVIEW_OrderView->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    LISTVIEW_OrderView->horizontalHeader()->setStretchLastSection(true);

    auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        return b;
    };
    BITBTN_OrderUp = button("BITBTN_OrderUp", "Up");
    BITBTN_OrderDown = button("BITBTN_OrderDown", "Down");
    Back = button("Back", "Back");
    BITBTN_Ok = button("BITBTN_Ok", "OK");
    BITBTN_Ok->setDefault(true);
    BITBTN_Cancel = button("BITBTN_Cancel", "Cancel");
    connect(BITBTN_OrderUp, &QPushButton::clicked, this, &TFORM_SequencerOrderSet::BITBTN_OrderUpClick);
    connect(BITBTN_OrderDown, &QPushButton::clicked, this, &TFORM_SequencerOrderSet::BITBTN_OrderDownClick);
    // A result of its own, so the caller can tell Back from OK and Cancel.
    connect(Back, &QPushButton::clicked, this, [this] { done(kModalBack); });
    connect(BITBTN_Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(BITBTN_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* moves = new QVBoxLayout;
    moves->addWidget(BITBTN_OrderUp);
    moves->addWidget(BITBTN_OrderDown);
    moves->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(LISTVIEW_OrderView, 1);
    top->addLayout(moves);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Back);
    bottom->addStretch();
    bottom->addWidget(BITBTN_Ok);
    bottom->addWidget(BITBTN_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(bottom);
    resize(460, 360);
}

void TFORM_SequencerOrderSet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TFORM_SequencerOrderSet::FormShow() {
    // Must come before Fill, which skips entries without a DVR. With a gap at position 1, the
    // entry at position 2 would stand in row 1, and moving it would swap the wrong pair.
    if (group_) qenodvr::sequencer::PackGroup(*group_);
    Fill();
    SelectRow(0);
    LISTVIEW_OrderView->setFocus();
}

void TFORM_SequencerOrderSet::Fill() {
    // Drops the old items and with them the selection, which is why the callers select a row again
    // afterwards.
    LISTVIEW_OrderView->setRowCount(0);
    if (!group_) return;
    int row = 0;
    for (std::size_t i = 0; i < group_->size(); ++i) {
        const SEQUENCER_EVENT& e = (*group_)[i];
        if (e.DVR.empty()) continue;
        LISTVIEW_OrderView->insertRow(row);
        // Position and camera count from 0 in the group and from 1 on screen: position 0 with CAM
        // 3 reads "1" and "4".
        const QString texts[] = {QString::number(i + 1), QString::fromStdString(e.DVR), QString::number(e.CAM + 1),
                                 QString::number(e.DURATION)};
        for (int column = 0; column < 4; ++column) {
            // The table takes ownership of the item and deletes it with its row.
            LISTVIEW_OrderView->setItem(row, column, new QTableWidgetItem(texts[column]));
        }
        ++row;
    }
}

int TFORM_SequencerOrderSet::SelectedRow() const {
    const auto rows = LISTVIEW_OrderView->selectionModel()->selectedRows();
    // Single selection allows at most one row; -1 stands for none.
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TFORM_SequencerOrderSet::SelectRow(int row) {
    // Lets FormShow ask for row 0 even when the list is empty.
    if (row < 0 || row >= LISTVIEW_OrderView->rowCount()) return;
    LISTVIEW_OrderView->selectRow(row);
    // Moves the current cell along, so the arrow keys go on from the selected row.
    LISTVIEW_OrderView->setCurrentCell(row, 0);
}

// The list shows the used entries in position order and the groups are kept
// packed, so a row is its entry's position.
void TFORM_SequencerOrderSet::BITBTN_OrderUpClick() {
    const int k = SelectedRow();
    // Covers both no selection (-1) and the top row, which has no neighbour above.
    if (!group_ || k <= 0) return;
    qenodvr::sequencer::SwapEntries(*group_, k, k - 1);
    Fill();
    // The selection follows the entry, so repeated clicks carry it further: two clicks take row 3
    // to row 1.
    SelectRow(k - 1);
}

void TFORM_SequencerOrderSet::BITBTN_OrderDownClick() {
    const int k = SelectedRow();
    // The last row has no neighbour below: with five rows, k = 4 is turned away and k = 3 is the
    // last that can move.
    if (!group_ || k < 0 || k >= LISTVIEW_OrderView->rowCount() - 1) return;
    qenodvr::sequencer::SwapEntries(*group_, k, k + 1);
    Fill();
    SelectRow(k + 1);
}
