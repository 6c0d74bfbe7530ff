#pragma once

// The dialog of "Copy Camera Setting": which of three groups of a camera's
// settings (record settings, motion detection, recording schedule) to copy,
// and to which cameras. A group is chosen while its picture button is
// pressed; OK needs at least one. The opener fills FRAME_SelectDevice
// before the run and reads it back after OK. GUI thread only.

#include <QDialog>

#include "platform/TextTable.h"
#include "qenodvr-client/libqenodvr/TFRAME_SelectDevice.h"

class QLabel;
class QPushButton;
class TImageBtn;

class TFORM_K7RSUI4CopyCam : public QDialog {
    Q_OBJECT

public:
    explicit TFORM_K7RSUI4CopyCam(QWidget* owner);
    ~TFORM_K7RSUI4CopyCam() override;

    platform::FormTexts siLang1{"TFORM_K7RSUI4CopyCam"};
    void SetLanguage(int language);

    QLabel* Label3 = nullptr;
    QLabel* Label1 = nullptr;
    TImageBtn* IMAGEBTN_1 = nullptr;
    TImageBtn* IMAGEBTN_2 = nullptr;
    TImageBtn* IMAGEBTN_3 = nullptr;
    QLabel* Label2 = nullptr;
    TFRAME_SelectDevice* FRAME_SelectDevice = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    void IMAGEBTN_1Click() { Toggle(IMAGEBTN_1); }
    void IMAGEBTN_2Click() { Toggle(IMAGEBTN_2); }
    void IMAGEBTN_3Click() { Toggle(IMAGEBTN_3); }
    void BitBtn1Click();

    bool RecordChosen() const;
    bool MotionChosen() const;
    bool ScheduleChosen() const;

private:
    void Toggle(TImageBtn* button);
};

// The program-wide handle of the dialog while it runs.
extern TFORM_K7RSUI4CopyCam* FORM_K7RSUI4CopyCam;
