#pragma once

// The event sources of the "Anything -> E-Mail", "Anything -> FTP" and
// "Anything -> SMS" rules: one "Setup" button per camera event kind and for
// the DI, each opening the entry picker on the advanced step's list of that
// kind (Back hidden; the picker's OK writes its ticks into the list, Cancel
// leaves it), and two boxes for the system error and warning. The lists are
// the step's; the frame keeps no other state. GUI thread only.

#include <QFrame>

#include "platform/TextTable.h"
#include "qenodvr-client/RemoteSetup4/AlarmSteps.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

class TFRAME_AlarmEventSource : public QFrame {
    Q_OBJECT

public:
    TFRAME_AlarmEventSource(QWidget* owner, int cameraCount, int diCount, remotesetup4::alarm::Selection* lists);

    platform::FormTexts siLang1{"TFRAME_AlarmEventSource"};
    void SetLanguage(int language);

    QWidget* PANEL_Event = nullptr;
    QGroupBox* GROUPBOX_CameraEvents = nullptr;
    QLabel* LABEL_CameraMotion = nullptr;
    QPushButton* BITBTN_MotionSetup = nullptr;
    QLabel* LABEL_Vloss = nullptr;
    QPushButton* BITBTN_VlossSetup = nullptr;
    QLabel* LABEL_Masking = nullptr;
    QPushButton* BITBTN_Masking = nullptr;
    QLabel* LABEL_SceneChange = nullptr;
    QPushButton* BITBTN_SceneChange = nullptr;
    QLabel* LABEL_LineCrossing = nullptr;
    QPushButton* BITBTN_LineCrossing = nullptr;
    QLabel* LABEL_FlowCounting = nullptr;
    QPushButton* BITBTN_FlowCounting = nullptr;
    QLabel* LABEL_MissingObjectDetection = nullptr;
    QPushButton* BITBTN_MissingObjectDetection = nullptr;
    QLabel* LABEL_UnattendedObjectDetection = nullptr;
    QPushButton* BITBTN_UnattendedObjectDetection = nullptr;
    QGroupBox* GROUPBOX_OtherEvents = nullptr;
    QLabel* LABEL_SystemError = nullptr;
    QComboBox* COMBOBOX_SystemError = nullptr;
    QLabel* LABEL_SystemWarn = nullptr;
    QComboBox* COMBOBOX_SystemWarn = nullptr;
    QLabel* LABEL_DI = nullptr;
    QPushButton* BITBTN_DISetup = nullptr;

    // Shows or hides a camera event row (label and button).
    void SetRowVisible(remotesetup4::alarm::SourceList list, bool visible);

    // Opens the picker on one list.
    void SetupClick(remotesetup4::alarm::SourceList list);

private:
    int m_cameraCount;
    int m_diCount;
    remotesetup4::alarm::Selection* m_lists;
    std::array<QLabel*, remotesetup4::alarm::kSourceListCount> labels_{};
    std::array<QPushButton*, remotesetup4::alarm::kSourceListCount> buttons_{};
};
