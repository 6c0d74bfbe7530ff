#pragma once

// Generation 3's alarm notice dialog: the sixteen camera panels lie in
// Panel8 and the sixteen DI panels in Panel9, each at a place of its own,
// so the page hides single panels and the others stay where they are.
// GUI thread only.

#include "qenodvr-client/RemoteSetup3/AlarmNoticeDialog.h"

class TFORM_K7RSUI3Alarm : public AlarmNoticeDialog {
    Q_OBJECT

public:
    explicit TFORM_K7RSUI3Alarm(QWidget* owner);

    QWidget* Panel8 = nullptr;
    QWidget* Panel9 = nullptr;
};

// The dialog while a page runs it; null otherwise.
extern TFORM_K7RSUI3Alarm* FORM_K7RSUI3Alarm;
