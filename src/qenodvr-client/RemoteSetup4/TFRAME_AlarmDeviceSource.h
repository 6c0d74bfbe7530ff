#pragma once

// The DVR's cameras, one row each under their names, as the source panel of
// the "Camera Motion -> Camera PTZ" rule: the camera the operator picks is
// reported through OnCameraChange (its index from 0), on every click and
// every change of the selection. The first camera is selected from the
// start. GUI thread only.

#include <QFrame>

#include <functional>

#include "platform/TextTable.h"

class QTreeWidget;
struct IRemoteSetup4;

class TFRAME_AlarmDeviceSource : public QFrame {
    Q_OBJECT

public:
    TFRAME_AlarmDeviceSource(QWidget* owner, IRemoteSetup4* setup);

    platform::FormTexts siLang1{"TFRAME_AlarmDeviceSource"};
    void SetLanguage(int language) { siLang1.SetLanguage(language); }

    QTreeWidget* LISTVIEW_Device = nullptr;
    std::function<void(QObject* sender, int camera)> OnCameraChange;

    void LISTVIEW_DeviceClick();
    void LISTVIEW_DeviceChange();

private:
    IRemoteSetup4* m_setup;
};
