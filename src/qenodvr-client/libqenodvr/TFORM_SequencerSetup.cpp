/*
 * Lets the user pick a split and, by pressing a window's button, edit that window's tour. The
 * combo box drives a tab widget with a hidden tab bar, so box item, page and window count share
 * one index. Picking a split writes the caller's code at once, while a tour edit runs the camera
 * dialog and then the order dialog on a copy of the groups. That copy replaces the caller's groups
 * only when the order dialog ends with OK.
 */
#include "qenodvr-client/libqenodvr/TFORM_SequencerSetup.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "controls/Dialogs.h"
#include "qenodvr-client/libqenodvr/TFORM_SequencerOrderSet.h"
#include "qenodvr-client/libqenodvr/TFORM_SequncerGroupConfig.h"

namespace {

namespace seq = qenodvr::sequencer;

// The list item of a split code; a code the dialog does not offer shows
// the one-window split.
int ItemOfSplitCode(int32_t code) {
    // The inverse of the code written by COMBOBOX_SelSplitChange: code 7, for example, selects
    // item 2, the 16-window page.
    switch (code) {
        case 1: return 1;
        case 7: return 2;
        default: return 0;
    }
}

// Indexed by combo item, so it must keep the order of the box's texts and of the pages added in
// the constructor.
constexpr int kWindowsOfItem[] = {1, 4, 16};

}  // namespace

TFORM_SequencerSetup::TFORM_SequencerSetup(QWidget* owner, std::vector<CDvrDevice*> devices, seq::Groups* groups,
                                           int32_t* splitCode)
    : QDialog(owner), devices_(std::move(devices)), groups_(groups), splitCode_(splitCode) {
    setObjectName("FORM_SequencerSetup");
    setWindowTitle("Sequencer Setup");

    LABEL_SelSplit = new QLabel("Select Split", this);
    LABEL_SelSplit->setObjectName("LABEL_SelSplit");
    COMBOBOX_SelSplit = new QComboBox(this);
    COMBOBOX_SelSplit->setObjectName("COMBOBOX_SelSplit");
    COMBOBOX_SelSplit->addItems({"1", "4", "16"});

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    PageControl1->tabBar()->hide();
    // Builds one page of side x side buttons, numbered row by row. With side 4, w = 6 lands in row
    // 1, column 2 and reads "7"; its object name ends in 7 too, while the tag and the click
    // handler keep the zero-based 6, which indexes the groups.
    auto page = [this](const char* caption, int side, const char* prefix, std::vector<QPushButton*>& out) {
        auto* sheet = new QWidget;
        auto* grid = new QGridLayout(sheet);
        grid->setSpacing(2);
        for (int w = 0; w < side * side; ++w) {
            auto* button = new QPushButton(QString::number(w + 1), sheet);
            button->setObjectName(QString("%1%2").arg(prefix).arg(w + 1));
            button->setProperty("tag", w);
            button->setMinimumSize(48, 36);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            grid->addWidget(button, w / side, w % side);
            connect(button, &QPushButton::clicked, this, [this, w] { SplitButtonClick(w); });
            out.push_back(button);
        }
        PageControl1->addTab(sheet, caption);
    };
    std::vector<QPushButton*> one;
    page("1", 1, "BUTTON_Split1_", one);
    BUTTON_Split1_1 = one.front();
    page("4", 2, "BUTTON_Split4_", BUTTON_Split4);
    page("16", 4, "BUTTON_Split16_", BUTTON_Split16);

    BITBTN_Ok = new QPushButton("OK", this);
    BITBTN_Ok->setObjectName("BITBTN_Ok");
    BITBTN_Ok->setDefault(true);
    BITBTN_Cancel = new QPushButton("Cancel", this);
    BITBTN_Cancel->setObjectName("BITBTN_Cancel");
    connect(BITBTN_Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(BITBTN_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(LABEL_SelSplit);
    top->addWidget(COMBOBOX_SelSplit);
    top->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(BITBTN_Ok);
    bottom->addWidget(BITBTN_Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(bottom);
    resize(360, 340);

    // Connected after the items are in: adding the first item to an empty box already changes its
    // index, and the handler would then overwrite the caller's split code before FormShow has read
    // it.
    connect(COMBOBOX_SelSplit, &QComboBox::currentIndexChanged, this, [this] { COMBOBOX_SelSplitChange(); });
}

void TFORM_SequencerSetup::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TFORM_SequencerSetup::FormShow() {
    {
        // The signal is blocked because it fires only on a real index change; the direct call
        // below runs the handler exactly once, also when the item stays the same.
        const QSignalBlocker quiet(COMBOBOX_SelSplit);
        COMBOBOX_SelSplit->setCurrentIndex(ItemOfSplitCode(splitCode_ ? *splitCode_ : 0));
    }
    COMBOBOX_SelSplitChange();
}

void TFORM_SequencerSetup::COMBOBOX_SelSplitChange() {
    // A box without a selection reports -1, which must not index the array.
    const int item = std::max(0, COMBOBOX_SelSplit->currentIndex());
    PageControl1->setCurrentIndex(item);
    if (splitCode_) *splitCode_ = seq::SplitCodeForWindows(kWindowsOfItem[item]);
}

void TFORM_SequencerSetup::SplitButtonClick(int window) {
    if (!groups_ || window < 0 || window >= seq::kGroups) return;
    // The camera dialog's clean-up and its "Next" both write into this copy, so leaving either
    // dialog by Cancel discards them together.
    seq::Groups copy = *groups_;
    for (;;) {
        TFORM_SequncerGroupConfig cameras(this, devices_, window, &copy);
        cameras.siLang1.SetLanguage(siLang1.language());
        if (cmsmain::CurrentDialogs().Exec(cameras) != QDialog::Accepted) return;

        // Gets the tour as "Next" left it in the copy and reorders it there.
        TFORM_SequencerOrderSet order(this, &copy[static_cast<std::size_t>(window)]);
        order.siLang1.SetLanguage(siLang1.language());
        const int result = cmsmain::CurrentDialogs().Exec(order);
        if (result == QDialog::Accepted) {
            *groups_ = copy;
            return;
        }
        // "Back" goes round the loop with the same copy, so the camera dialog opens again with the
        // choice and order made so far.
        if (result != TFORM_SequencerOrderSet::kModalBack) return;
    }
}
