#pragma once

#include <QDialog>

#include "platform/TextTable.h"

class QLabel;
class QPushButton;
class TFRAME_SelectDevice;

// The copy-settings dialog ("Copy  Setting"): the inputs of one kind a
// setting is copied to, ticked in its device-selector frame under
// "Copy To ==>". The caller fills the frame (SetDeviceList), runs the
// dialog modally and, after OK, reads the ticks back (GetDeviceList).
// velmora's DVR setup and fennick's camera settings share it. GUI thread
// only.
class TFORM_CopyCam : public QDialog {
    Q_OBJECT

public:
    explicit TFORM_CopyCam(QWidget* owner = nullptr);

    // The dialog's and its frame's language.
    void SetLanguage(int language);

    platform::FormTexts siLang1{"TFORM_CopyCam"};
    QLabel* LABEL_CopyTo = nullptr;
    TFRAME_SelectDevice* TFRAME_SelectDevice1 = nullptr;
    QPushButton* BITBTN_Ok = nullptr;
    QPushButton* BITBTN_Cancel = nullptr;

private:
    void ApplyTexts();
};
