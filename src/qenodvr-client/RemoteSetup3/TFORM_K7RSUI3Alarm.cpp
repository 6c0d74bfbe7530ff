/*
 * Lays out the alarm notice dialog by moving the source panels its base class provides into two
 * grids, cameras above and DI below.
 */
#include "qenodvr-client/RemoteSetup3/TFORM_K7RSUI3Alarm.h"

#include "controls/TogglePanel.h"

TFORM_K7RSUI3Alarm* FORM_K7RSUI3Alarm = nullptr;

TFORM_K7RSUI3Alarm::TFORM_K7RSUI3Alarm(QWidget* owner) : AlarmNoticeDialog(owner, "TFORM_K7RSUI3Alarm") {
    setObjectName("FORM_K7RSUI3Alarm");
    Panel8 = new QWidget(this);
    Panel8->setObjectName("Panel8");
    Panel8->setGeometry(20, 126, 4 * 32, 4 * 26);
    Panel9 = new QWidget(this);
    Panel9->setObjectName("Panel9");
    Panel9->setGeometry(20, 260, 4 * 32, 4 * 26);
    for (int i = 0; i < remotesetup3::alarm::kSources; ++i) {
        // Four panels to a row, each 32 wide and 26 high: source 6 lies at (64, 26).
        const QPoint at((i % 4) * 32, (i / 4) * 26);
        PANEL_MOTION[std::size_t(i)]->setParent(Panel8);
        PANEL_MOTION[std::size_t(i)]->move(at);
        PANEL_DI[std::size_t(i)]->setParent(Panel9);
        PANEL_DI[std::size_t(i)]->move(at);
    }
    FinishCreate();
}
