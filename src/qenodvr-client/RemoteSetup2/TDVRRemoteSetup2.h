#pragma once

// The generation-2 remote setup window (API 122 to 140): the frame over
// tovik's RemoteSetup with its six pages (RemoteSetup3Frame), whose record
// page carries the motion-area editor fed by the snapshot's pictures and the
// week-by-hour schedule. It saves without asking for the product
// information first, leaves a channel whose camera type is empty out of the
// list, and lets a refused users page keep the tabs as the new page leaves
// them. GUI thread only.

#include <array>

#include "qenodvr-client/RemoteSetup3/RemoteSetup3Frame.h"

class QLabel;
class TFMotionSetup;

class TDVRRemoteSetup2 : public RemoteSetup3Frame {
    Q_OBJECT

public:
    explicit TDVRRemoteSetup2(QWidget* owner = nullptr);
    ~TDVRRemoteSetup2() override;

    static const qenodvr::SetupFrameProfile kProfile;

    // The record page's motion-area editor and schedule grid.
    TFMotionSetup* TFMOTIONSETUP_Preview = nullptr;
    QLabel* IMAGE_ScheduleSetup = nullptr;

    // The page camera's schedule: 168 characters, day x 24 + hour, and the
    // terminating zero.
    std::array<char, 169> m_weekHour{};
    // 0 fully recording, 1 event recording, 2 no recording: what painting
    // the grid writes.
    int m_scheduleMode = 0;

    // The snapshot frame's pictures, for the area editor.
    void DVRSnapshot1ReceiveImage(const QImage& picture);

protected:
    void ConnectStarting() override;
    void Loaded() override;
};
