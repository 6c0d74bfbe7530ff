/*
 * Lays out the alarm notice dialog so that its source side can shrink. The base class creates the
 * labels, check boxes and toggle panels; this constructor moves the source ones out of their fixed
 * positions into nested layouts. A vertical layout gives a hidden row no space, so whatever lies
 * below it moves up. FinishCreate comes last and fills in the captions.
 */
#include "qenodvr-client/RemoteSetup2/TFORM_Alarm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "controls/TogglePanel.h"

TFORM_Alarm* FORM_Alarm = nullptr;

namespace {

// A group of four rows of four panels, packed from the top and the left.
QWidget* AlarmRowsGroup(QWidget* parent, const char* name, const char* rowPrefix, std::array<QWidget*, 4>& rows,
                        const std::array<controls::TogglePanel*, remotesetup3::alarm::kSources>& panels) {
    auto* group = new QWidget(parent);
    group->setObjectName(name);
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    for (int r = 0; r < 4; ++r) {
        auto* row = new QWidget(group);
        row->setObjectName(QString("%1%2").arg(rowPrefix).arg(r + 1));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(2);
        // Row r takes panels r * 4 to r * 4 + 3: the third row (r = 2) gets indexes 8 to 11,
        // captioned 9 to 12. Adding a panel to the layout also makes the row its parent, so the
        // row owns it from here on.
        for (int c = 0; c < 4; ++c) line->addWidget(panels[std::size_t(r * 4 + c)]);
        line->addStretch(1);
        column->addWidget(row);
        rows[std::size_t(r)] = row;
    }
    return group;
}

}  // namespace

TFORM_Alarm::TFORM_Alarm(QWidget* owner) : AlarmNoticeDialog(owner, "TFORM_Alarm") {
    setObjectName("FORM_Alarm");
    // The source column: the camera rows, the DI group (its heading with
    // it) and the system events, each right under the one before.
    auto* sources = new QWidget(this);
    sources->setObjectName("PANEL_Sources");
    sources->setGeometry(20, 104, 280, 316);
    auto* column = new QVBoxLayout(sources);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto header = [](QWidget* parent, QLabel* left, QLabel* right) {
        auto* line = new QWidget(parent);
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        left->setParent(line);
        right->setParent(line);
        // 126 pixels is four 30-pixel panels plus their three 2-pixel gaps, so the left heading
        // spans the panel row below it.
        left->setFixedWidth(126);
        layout->addWidget(left);
        layout->addWidget(right, 1);
        return line;
    };
    column->addWidget(header(sources, Label7, Label8));
    Panel496 = AlarmRowsGroup(sources, "Panel496", "PANEL_", PANEL_Row, PANEL_MOTION);
    column->addWidget(Panel496);

    PANEL_DIEVENT = new QWidget(sources);
    PANEL_DIEVENT->setObjectName("PANEL_DIEVENT");
    auto* diColumn = new QVBoxLayout(PANEL_DIEVENT);
    diColumn->setContentsMargins(0, 4, 0, 0);
    diColumn->setSpacing(4);
    diColumn->addWidget(header(PANEL_DIEVENT, Label9, Label10));
    diColumn->addWidget(AlarmRowsGroup(PANEL_DIEVENT, "Panel497", "PANEL_D", PANEL_D, PANEL_DI));
    column->addWidget(PANEL_DIEVENT);

    Label11->setParent(sources);
    column->addSpacing(4);
    column->addWidget(Label11);
    auto* system = new QWidget(sources);
    auto* systemLine = new QHBoxLayout(system);
    systemLine->setContentsMargins(0, 0, 0, 0);
    CHECKBOX_Syserr->setParent(system);
    CHECKBOX_Syswarn->setParent(system);
    systemLine->addWidget(CHECKBOX_Syserr);
    systemLine->addWidget(CHECKBOX_Syswarn);
    systemLine->addStretch(1);
    column->addWidget(system);
    // Takes up the spare height, so the groups stay packed at the top when rows are hidden.
    column->addStretch(1);
    FinishCreate();
}
