#pragma once

// The preset dialog of the DI-to-PTZ and motion-to-PTZ rules for one source
// (a DI, or a camera whose motion triggers): one row per camera with the
// preset point it goes to and, optionally, a return position or auto-pan
// (never both) with a duration. Which cameras can take part, their preset
// counts and auto-pan are asked of the DVR once the dialog is on screen
// (PtzQuestions: the dialog paints, input waits); once a camera's question
// gets no reply at all, the DVR counts as silent and the other cameras are
// not asked. A camera named by an event of the rule can be checked whatever
// it answered.
//
// OK rebuilds the rule's whole event set from the preset table, which holds
// the settings of every source of the rule, not only this one's; events
// with a source or camera outside the table are not shown and not written
// again. GUI thread only.

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "platform/TextTable.h"
#include "qenodvr-client/RemoteSetup4/AlarmSteps.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class RemoteSetup4;
class TCSpinEdit;
struct ALARM_RULE;

namespace remotesetup4 {
class PtzQuestions;
}

class TFORM_K7RSUI4AlarmEventDiToPtzConfig : public QDialog {
    Q_OBJECT

public:
    enum Mode { kDiMode = 0, kMotionMode = 1 };

    TFORM_K7RSUI4AlarmEventDiToPtzConfig(QWidget* owner, int mode, int sourceIndex, const std::string& host, int port,
                                         const std::string& userName, const std::string& password, int cameraCount,
                                         ALARM_RULE* rule, RemoteSetup4* setup, int language = 1);
    ~TFORM_K7RSUI4AlarmEventDiToPtzConfig() override;

    platform::FormTexts siLang1{"TFORM_K7RSUI4AlarmEventDiToPtzConfig"};

    QLabel* LABEL_Title = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QLabel* LABEL_Camera = nullptr;
    QLabel* LABEL_PresetPoint = nullptr;
    QLabel* LABEL_ReturnPosition = nullptr;
    QLabel* LABEL_Autopan = nullptr;
    QLabel* LABEL_Duration = nullptr;
    QPushButton* BITBTN_Ok = nullptr;
    QPushButton* BITBTN_Cancel = nullptr;

    std::vector<QCheckBox*> m_CheckBoxCamera;
    std::vector<TCSpinEdit*> m_SpinEditPresetPoint;
    std::vector<QCheckBox*> m_CheckBoxReturnPosition;
    std::vector<TCSpinEdit*> m_SpinEditReturnPosition;
    std::vector<QCheckBox*> m_CheckBoxAutopan;
    std::vector<TCSpinEdit*> m_SpinEditDuration;
    remotesetup4::alarm::PresetTable m_PresetTable;

    void EnableCameraRow(int camera, bool on);
    void SetCameraRowAvailable(int camera, bool available);
    void CameraCheckClick(int camera);
    void ReturnPositionCheckClick(int camera);
    void AutopanCheckClick(int camera);
    void LoadEvents();
    void BITBTN_OkClick();

    // Whether the DVR's answers are in and the events shown.
    bool Prepared() const { return prepared_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildRow(int camera);
    // Asks the DVR about every camera, then shows the events.
    void Prepare();

    int m_mode;
    int m_sourceIndex;
    int m_cameraCount;
    ALARM_RULE* m_rule;
    RemoteSetup4* m_setup;
    std::unique_ptr<remotesetup4::PtzQuestions> m_remoteControl;
    std::vector<long> autopan_;
    bool dvrSilent_ = false;
    bool started_ = false;
    bool prepared_ = false;
};
