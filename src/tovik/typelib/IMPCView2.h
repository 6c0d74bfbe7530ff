#pragma once

// The multi-channel live view's interfaces: IMPCView2, through which a
// container drives the control, and _IMPCView2Events, which its sinks
// implement. Texts are UTF-8; pictures and device contexts are Qt's.

#include "platform/ComBase.h"
#include "tovik/typelib/TovikTypeLib.h"

#include <cstdint>
#include <string>

class QImage;
class QPainter;

// Declared here, defined in StreamTypes.h and ViewTypes.h: the type
// library's headers include each other in any order.
struct DEVICE_IMAGE;
struct LINE_CROSSING_INFO;
struct MISSING_OBJECT_INFO;
struct UNATTENDED_OBJECT_INFO;
struct FLOW_COUNTING_INFO;
enum CAMERA_STATUS : int32_t;
enum CAMERA_RESOLUTION : int32_t;

// Automation booleans as the interfaces declare them. The view controls
// answer 1 for true, never VARIANT_TRUE.
using VARIANT_BOOL = std::int16_t;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

struct IMPCView2 : IUnknown {
    static constexpr IID kIid = IID_IMPCView2;

    // The native window id of the view's widget, 0 while it has none; a
    // container places the widget through IQtWidget.
    virtual HRESULT get_hwnd(long* pHwnd) = 0;
    virtual HRESULT ChangeScreenMode(long mode) = 0;
    virtual HRESULT SetPosCH(long Pos, long ch) = 0;
    virtual HRESULT get_PosCH(long Pos, long* pVal) = 0;
    virtual HRESULT DragMode(long mode) = 0;
    virtual HRESULT GetMousePosCH(long* Pos, long* ch) = 0;
    virtual HRESULT ChannelOsdSet(long ViewChannel, const std::string& CameraName, long OsdFlags,
                                  long BorderColor) = 0;
    virtual HRESULT ChannelCameraSet(long ViewChannel, CAMERA_STATUS CameraStatus, long CameraMotionMark) = 0;
    virtual HRESULT SwapWindow(long win1, long win2) = 0;
    virtual HRESULT PosSelectCH(long ch) = 0;
    virtual HRESULT SnapshotFullView(QPainter* Hdc, unsigned long Width, unsigned long Height) = 0;
    virtual HRESULT SetImage(long ViewChannel, const DEVICE_IMAGE* Info) = 0;
    virtual HRESULT SetCHStatus(long ch, long chdata) = 0;
    virtual HRESULT SnapShotEx(long Camera, double* pos_left, double* pos_right, double* pos_top,
                               double* pos_bottom, QImage* Bitmap) = 0;
    virtual HRESULT GetSplitWindows(long* SplitWindows) = 0;
    virtual HRESULT SetMotion2Zoom(long serverno, long devno, long duration) = 0;
    virtual HRESULT SetMotion2ZoomLock(long serverno, long devno, long Index) = 0;
    virtual HRESULT SetMotion2ZoomUnlock(long serverno, long devno, long Index) = 0;
    virtual HRESULT GetMotion2ZoomLockPosCH(long Index, long* LockStatus) = 0;
    virtual HRESULT SetLineCrossing(long Camera, LINE_CROSSING_INFO info) = 0;
    virtual HRESULT SetMissingObj(long Camera, MISSING_OBJECT_INFO info) = 0;
    virtual HRESULT SetUnattendedObj(long Camera, UNATTENDED_OBJECT_INFO info) = 0;
    virtual HRESULT SetFlowCounting(long Camera, FLOW_COUNTING_INFO info) = 0;
    virtual HRESULT GetChannelResolution(long Channel, CAMERA_RESOLUTION* Resolution) = 0;
    virtual HRESULT get_StretchImage(long Camera, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT SetStretchImage(long Camera, VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_StretchImageRate(long Camera, long* percentageRate) = 0;
    virtual HRESULT SetStretchImageRate(long Camera, long percentageRate) = 0;
    virtual HRESULT ZoomCenterSet(long Camera, float percentageX, float percentageY) = 0;
    virtual HRESULT GetImagePos(long Camera, float* percentageX, float* percentageY) = 0;
    virtual HRESULT SetIntelligentInvalid(VARIANT_BOOL IsIntelligentOpen) = 0;
};

struct _IMPCView2Events : IUnknown {
    static constexpr IID kIid = DIID__IMPCView2Events;

    virtual HRESULT OnSelectChannel(long ch) = 0;
    virtual HRESULT OnDeselectChannel(long ch) = 0;
    virtual HRESULT OnExclusive(long ch, long mode) = 0;
    virtual HRESULT OnKeyUp(long w, long l) = 0;
    virtual HRESULT OnKeyDown(long w, long l) = 0;
    virtual HRESULT OnMouseDown(long Pos, long ch) = 0;
    // Declared by the interface; the view never fires it.
    virtual HRESULT OnMouseUp(long Pos, long ch) = 0;
    virtual HRESULT OnDeselectMotion2Zoom(long serverno, long devno) = 0;
};
