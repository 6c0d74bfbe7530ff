#pragma once

// The "Copy Camera Setting" dialog of every generation: which of three
// groups of a camera's settings (record settings, motion detection,
// recording schedule) to copy, each chosen while its picture button is
// pressed, and, under "Copy To", the cameras to copy to. OK needs at least
// one group. The generations' dialogs differ in their window, their height
// and their cameras: generation 4 lists them in a device-selector frame,
// generations 3 and 2 show sixteen camera panels; each builds its cameras
// between the groups and the buttons. GUI thread only.

#include <QDialog>

#include "platform/TextTable.h"
#include "qenodvr-client/RemoteSetup4/CopyCamSteps.h"

class QLabel;
class QPushButton;
class TImageBtn;

class CopyCamDialog : public QDialog {
    Q_OBJECT

public:
    ~CopyCamDialog() override;

    platform::FormTexts siLang1;
    void SetLanguage(int language);

    QLabel* Label3 = nullptr;
    QLabel* Label1 = nullptr;
    TImageBtn* IMAGEBTN_1 = nullptr;
    TImageBtn* IMAGEBTN_2 = nullptr;
    TImageBtn* IMAGEBTN_3 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

    void IMAGEBTN_1Click() { Toggle(IMAGEBTN_1); }
    void IMAGEBTN_2Click() { Toggle(IMAGEBTN_2); }
    void IMAGEBTN_3Click() { Toggle(IMAGEBTN_3); }
    void BitBtn1Click();

    bool RecordChosen() const;
    bool MotionChosen() const;
    bool ScheduleChosen() const;
    remotesetup4::CopyCamChoice Choice() const;

protected:
    // A dialog 420 wide and `height` high whose texts are `formClass`'s
    // (registered once per class). The generation's constructor then adds
    // its cameras under "Copy To" and ends with AddButtons.
    CopyCamDialog(QWidget* owner, Qt::WindowFlags flags, const char* formClass, int height);
    // OK and Cancel at the foot, after the cameras in the focus chain.
    void AddButtons();

private:
    void Toggle(TImageBtn* button);
};
