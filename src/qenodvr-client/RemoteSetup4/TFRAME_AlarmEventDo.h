#pragma once

// The sources of an "Anything -> DO" rule: one "Setup" button per source
// kind, each opening the event matrix as the rule type of its row ("Camera
// Motion -> DO", "DI -> DO", ...) with Back hidden. The matrix rewrites the
// rule's events of that kind; the rule's type name is the row's only for the
// matrix's run and is "Anything -> DO" again afterwards, whatever the matrix
// did. GUI thread only.

#include <QFrame>

#include <array>
#include <functional>

#include "platform/TextTable.h"

class QGroupBox;
class QLabel;
class QPushButton;
class RemoteSetup4;
struct ALARM_RULE;

class TFRAME_AlarmEventDo : public QFrame {
    Q_OBJECT

public:
    TFRAME_AlarmEventDo(QWidget* owner, int doCount, int diCount, RemoteSetup4* setup, ALARM_RULE* rule);

    platform::FormTexts siLang1{"TFRAME_AlarmEventDo"};
    void SetLanguage(int language);

    QWidget* PANEL_Action = nullptr;
    QGroupBox* GROUPBOX_CameraEvents = nullptr;
    QLabel* LABEL_Montion = nullptr;
    QPushButton* BUTTON_MontionSetup = nullptr;
    QLabel* LABEL_VLoss = nullptr;
    QPushButton* BUTTON_VLossSetup = nullptr;
    QLabel* LABEL_Masking = nullptr;
    QPushButton* BUTTON_MaskingSetup = nullptr;
    QLabel* LABEL_SceneChange = nullptr;
    QPushButton* BUTTON_SceneChangeSetup = nullptr;
    QLabel* LABEL_LineCrossing = nullptr;
    QPushButton* BUTTON_LineCrossingSetup = nullptr;
    QLabel* LABEL_FlowCounting = nullptr;
    QPushButton* BITBTN_FlowCounting = nullptr;
    QLabel* LABEL_MissingObjectDetection = nullptr;
    QPushButton* BITBTN_MissingObjectDetection = nullptr;
    QLabel* LABEL_UnattendedObjectDetection = nullptr;
    QPushButton* BITBTN_UnattendedObjectDetection = nullptr;
    QGroupBox* GROUPBOX_OtherEvents = nullptr;
    QLabel* LABEL_SystemEvent = nullptr;
    QPushButton* BUTTON_SystemEventSetup = nullptr;
    QLabel* LABEL_DO = nullptr;
    QPushButton* BUTTON_DISetup = nullptr;

    // Shows or hides the flow-counting, missing-object and
    // unattended-object rows.
    void SetObjectRowsVisible(bool visible);

    void ShowEventSetup(const char* ruleType);

    // Runs the event matrix for the rule as it stands (its type name set to
    // the row's). The form's own unless a test puts a stand-in here.
    using EventMatrix = std::function<void(QWidget* owner, int language, ALARM_RULE* rule, RemoteSetup4* setup,
                                           int diCount, int doCount)>;
    static EventMatrix& RunEventMatrix();

private:
    int m_doCount;
    int m_diCount;
    RemoteSetup4* m_setup;
    ALARM_RULE* m_rule;
};
