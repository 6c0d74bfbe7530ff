#pragma once

// The multi-channel live view control (ProgID "Tovik.MonitorView"): the COM
// object a container creates by class identifier. It answers for IMPCView2,
// IQtWidget and IConnectionPointContainer (source _IMPCView2Events) and
// hands every member to its widget, a MultiChannelView.
//
// The widget is made on first use, on the thread that uses the control,
// which must be the GUI thread of a QApplication; without one every member
// fails with E_FAIL. The object owns the widget and deletes it when it goes;
// a container that places the widget in its own windows may delete it with
// them, after which the members fail with E_FAIL too. Events reach every
// advised sink in turn on the GUI thread.

#include "platform/ConnectionPoint.h"
#include "platform/IQtWidget.h"
#include "tovik/module/TovikObject.h"
#include "tovik/typelib/IMPCView2.h"
#include "tovik/view/MultiChannelView.h"

#include <QPointer>

class CMPCView2 final
    : public tovik::TovikObject<CMPCView2, IMPCView2, IQtWidget, platform::ConnectionPointContainerImpl>,
      private tovik::view::MultiChannelViewEvents {
public:
    CMPCView2();
    // The widget's timers (selection time-out, motion-to-zoom call-ups) run
    // on `clock`, which must outlive the control.
    explicit CMPCView2(platform::Clock& clock);
    ~CMPCView2() override;

    // IQtWidget
    QWidget* widget() override;

    // IMPCView2
    HRESULT get_hwnd(long* pHwnd) override;
    HRESULT ChangeScreenMode(long mode) override;
    HRESULT SetPosCH(long Pos, long ch) override;
    HRESULT get_PosCH(long Pos, long* pVal) override;
    HRESULT DragMode(long mode) override;
    HRESULT GetMousePosCH(long* Pos, long* ch) override;
    HRESULT ChannelOsdSet(long ViewChannel, const std::string& CameraName, long OsdFlags, long BorderColor) override;
    HRESULT ChannelCameraSet(long ViewChannel, CAMERA_STATUS CameraStatus, long CameraMotionMark) override;
    HRESULT SwapWindow(long win1, long win2) override;
    HRESULT PosSelectCH(long ch) override;
    HRESULT SnapshotFullView(QPainter* Hdc, unsigned long Width, unsigned long Height) override;
    HRESULT SetImage(long ViewChannel, const DEVICE_IMAGE* Info) override;
    HRESULT SetCHStatus(long ch, long chdata) override;
    HRESULT SnapShotEx(long Camera, double* pos_left, double* pos_right, double* pos_top, double* pos_bottom,
                       QImage* Bitmap) override;
    HRESULT GetSplitWindows(long* SplitWindows) override;
    HRESULT SetMotion2Zoom(long serverno, long devno, long duration) override;
    HRESULT SetMotion2ZoomLock(long serverno, long devno, long Index) override;
    HRESULT SetMotion2ZoomUnlock(long serverno, long devno, long Index) override;
    HRESULT GetMotion2ZoomLockPosCH(long Index, long* LockStatus) override;
    HRESULT SetLineCrossing(long Camera, LINE_CROSSING_INFO info) override;
    HRESULT SetMissingObj(long Camera, MISSING_OBJECT_INFO info) override;
    HRESULT SetUnattendedObj(long Camera, UNATTENDED_OBJECT_INFO info) override;
    HRESULT SetFlowCounting(long Camera, FLOW_COUNTING_INFO info) override;
    HRESULT GetChannelResolution(long Channel, CAMERA_RESOLUTION* Resolution) override;
    HRESULT get_StretchImage(long Camera, VARIANT_BOOL* pVal) override;
    HRESULT SetStretchImage(long Camera, VARIANT_BOOL newVal) override;
    HRESULT get_StretchImageRate(long Camera, long* percentageRate) override;
    HRESULT SetStretchImageRate(long Camera, long percentageRate) override;
    HRESULT ZoomCenterSet(long Camera, float percentageX, float percentageY) override;
    HRESULT GetImagePos(long Camera, float* percentageX, float* percentageY) override;
    HRESULT SetIntelligentInvalid(VARIANT_BOOL IsIntelligentOpen) override;

private:
    // The widget, made on first use; null when it cannot exist here.
    tovik::view::MultiChannelView* View();
    template <typename F>
    HRESULT Forward(F&& call);

    void OnSelectChannel(long ch) override;
    void OnDeselectChannel(long ch) override;
    void OnExclusive(long ch, long mode) override;
    void OnKeyUp(long w, long l) override;
    void OnKeyDown(long w, long l) override;
    void OnMouseDown(long Pos, long ch) override;
    void OnDeselectMotion2Zoom(long serverno, long devno) override;

    QPointer<tovik::view::MultiChannelView> view_;
    bool viewMade_ = false;
    platform::ConnectionPoint* events_;
    platform::Clock& clock_;
};
