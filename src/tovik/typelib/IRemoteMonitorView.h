#pragma once

// The single-channel live view's interface, IRemoteMonitorView: one camera of
// a RemoteMonitorStream drawn into one window, with snapshots, AVI recording,
// digital zoom and PTZ. Texts are UTF-8; members are listed in their slot
// order. The view fires no events of its own.

#include "platform/ComBase.h"
#include "tovik/typelib/TovikTypeLib.h"

#include <cstdint>
#include <string>

// Declared in IMPCView2.h as well.
using VARIANT_BOOL = std::int16_t;

enum SNAPSHOT_FORMAT : int32_t {
    SNAPSHOT_FORMAT_JPEG = 0,
    SNAPSHOT_FORMAT_PNG = 1,
};

enum RECORD_FORMAT : int32_t {
    RECORD_FORMAT_AVI = 0,
};

struct IRemoteMonitorView : IUnknown {
    static constexpr IID kIid = IID_IRemoteMonitorView;

    // Stock properties, on the view's widget.
    virtual HRESULT put_Enabled(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_Enabled(VARIANT_BOOL* pVal) = 0;
    // The native window id of the widget, 0 while it has none.
    virtual HRESULT get_hwnd(long* pHwnd) = 0;
    virtual HRESULT put_TabStop(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_TabStop(VARIANT_BOOL* pVal) = 0;
    // Always null.
    virtual HRESULT get_Picture(void** pPicture) = 0;

    // Binds the view to `Camera` of the stream `m` (any interface of a
    // RemoteMonitorStream), or unbinds it when m is null.
    virtual HRESULT SetRemoteMonitor(IUnknown* m, int Camera) = 0;
    // Keeps the camera's current picture for SaveSnapshotPic.
    virtual HRESULT Snapshot() = 0;
    // E_FAIL for another format, without a snapshot, or when the file is not
    // written.
    virtual HRESULT SaveSnapshotPic(const std::string& savePath, SNAPSHOT_FORMAT format) = 0;
    virtual HRESULT ChannelOsdSet(const std::string& CameraName, long OsdFlags, long BorderColor) = 0;
    // S_FALSE for another format, before the first picture was drawn, or when
    // the file cannot be created.
    virtual HRESULT LiveRecordStart(const std::string& savePath, RECORD_FORMAT format) = 0;
    virtual HRESULT LiveRecordStop() = 0;
    // 1 while recording, else 0.
    virtual HRESULT get_LiveRecordRunning(VARIANT_BOOL* pVal) = 0;
    // The zoom switch, kept as it was put.
    virtual HRESULT get_StretchImage(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_StretchImage(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_StretchImageRate(long* percentageRate) = 0;
    virtual HRESULT put_StretchImageRate(long percentageRate) = 0;
    virtual HRESULT ZoomCenterSet(long percentageX, long percentageY) = 0;

    // PTZ of the bound camera, carried out by the stream at the view's speed;
    // S_OK whatever the stream answers, and without a stream.
    virtual HRESULT get_PtzStatus(long* pVal) = 0;
    virtual HRESULT PtzLeft() = 0;
    virtual HRESULT PtzRight() = 0;
    virtual HRESULT PtzUp() = 0;
    virtual HRESULT PtzDown() = 0;
    virtual HRESULT PtzFocusNear() = 0;
    virtual HRESULT PtzFocusFar() = 0;
    virtual HRESULT PtzAutoFocus() = 0;
    virtual HRESULT PtzZoomIn() = 0;
    virtual HRESULT PtzZoomOut() = 0;
    virtual HRESULT PtzAutoPanStart() = 0;
    virtual HRESULT PtzAutoPanStop() = 0;
    virtual HRESULT PtzPreset(long Point) = 0;
    virtual HRESULT get_PtzMaxPresetPoint(long* pVal) = 0;
    // 1..10; E_FAIL for other values.
    virtual HRESULT get_PtzSpeed(long* pVal) = 0;
    virtual HRESULT put_PtzSpeed(long newVal) = 0;
};
