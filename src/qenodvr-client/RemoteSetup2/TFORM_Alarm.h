#pragma once

// Generation 2's alarm notice dialog: the camera panels sit four to a row
// in PANEL_1 (cameras 1 to 4) to PANEL_4 (13 to 16) inside Panel496, the DI
// panels likewise in PANEL_D1 to PANEL_D4 inside PANEL_DIEVENT. The page
// hides whole rows; the rows left close up from the top and the groups below
// follow. GUI thread only.

#include <array>

#include "qenodvr-client/RemoteSetup3/AlarmNoticeDialog.h"

class TFORM_Alarm : public AlarmNoticeDialog {
    Q_OBJECT

public:
    explicit TFORM_Alarm(QWidget* owner);

    QWidget* Panel496 = nullptr;
    // PANEL_1 to PANEL_4.
    std::array<QWidget*, 4> PANEL_Row{};
    QWidget* PANEL_DIEVENT = nullptr;
    // PANEL_D1 to PANEL_D4.
    std::array<QWidget*, 4> PANEL_D{};
};

// The dialog while a page runs it; null otherwise.
extern TFORM_Alarm* FORM_Alarm;
