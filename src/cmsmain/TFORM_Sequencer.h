#pragma once

#include <QDialog>

#include "platform/TextTable.h"

class QLabel;
class QPushButton;
class QSpinBox;

// The sequencer dwell-time dialog, created once at start-up. Nothing opens it
// or reads its value; it keeps the time the operator sets, 0 to 120 seconds.
class TFORM_Sequencer : public QDialog {
    Q_OBJECT

public:
    explicit TFORM_Sequencer(QWidget* owner = nullptr);
    ~TFORM_Sequencer() override;

    platform::FormTexts siLang1{"TFORM_Sequencer"};

    QLabel* LABEL_Sequencertime = nullptr;
    QSpinBox* UPDOWN_Time = nullptr;
    QPushButton* BitBtn1 = nullptr;

public slots:
    void BitBtn1Click();
};

extern TFORM_Sequencer* FORM_Sequencer;
