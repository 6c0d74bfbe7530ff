#pragma once

// The playback views' interfaces: IMultiChannelPlaybackView (the cameras of
// one playback stream in 1, 4 or 16 windows, or one enlarged) and
// ISingleChannelPlaybackView (one camera, with its time-range downloads),
// with the event interfaces their sinks implement. Texts are UTF-8;
// pictures stand for device contexts; members are listed in slot order.

#include "platform/ComBase.h"
#include "tovik/typelib/TovikTypeLib.h"

#include <cstdint>
#include <string>

class QImage;

// Declared here, defined in StreamTypes.h, IMPCView2.h and
// IRemoteMonitorView.h: the type library's headers include each other in any
// order.
struct DEVICE_IMAGE;
using VARIANT_BOOL = std::int16_t;
enum SNAPSHOT_FORMAT : int32_t;

// Whether the enlarged camera's sound plays.
enum AUDIO_STATUS : int32_t {
    AUDIO_STATUS_OPEN = 0,
    AUDIO_STATUS_CLOSE = 1,
};

// How a time-range download of the single-channel view goes.
enum DOWNLOAD_EXECSTATE : int32_t {
    RMPV_DL_STATE_INIT = 0,
    RMPV_DL_STATE_READY = 1,
    RMPV_DL_STATE_DOWNLOADING = 2,
    RMPV_DL_STATE_FINISHED = 3,
    RMPV_DL_STATE_CANCELED = 4,
};

struct IMultiChannelPlaybackView : IUnknown {
    static constexpr IID kIid = IID_IMultiChannelPlaybackView;

    // The native window id of the view's widget, 0 while it has none; a
    // container places the widget through IQtWidget.
    virtual HRESULT get_hwnd(long* pHwnd) = 0;
    // 0 one window, 1 four, 2 sixteen; other values are ignored.
    virtual HRESULT ChangeScreenMode(long mode) = 0;
    virtual HRESULT SetPosCH(long Pos, long ch) = 0;
    virtual HRESULT get_PosCH(long Pos, long* pVal) = 0;
    virtual HRESULT GetSplitWindows(long* SplitWindows) = 0;
    // m: any interface of a RemotePlaybackStream.
    virtual HRESULT SetPlaybackStream(IUnknown* m, long Camera) = 0;
    virtual HRESULT ClearPlaybackStream(IUnknown* m) = 0;
    virtual HRESULT Snapshot() = 0;
    virtual HRESULT SaveSnapshotPic(const std::string& savePath, SNAPSHOT_FORMAT format) = 0;
    virtual HRESULT get_AudioStatus(AUDIO_STATUS* pVal) = 0;
    virtual HRESULT put_AudioStatus(AUDIO_STATUS newVal) = 0;
    // Picture null: Width and Height receive the size of the camera's
    // bitmap. Otherwise the bitmap is drawn stretched over Width x Height
    // at the picture's top left (the picture is made that size when it is
    // smaller).
    virtual HRESULT SnapShotEx(long Camera, QImage* Picture, long* Width, long* Height) = 0;
    virtual HRESULT get_StretchImage(long Camera, VARIANT_BOOL* pVal) = 0;
    virtual HRESULT SetStretchImage(long Camera, VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_StretchImageRate(long Camera, long* percentageRate) = 0;
    virtual HRESULT SetStretchImageRate(long Camera, long percentageRate) = 0;
    virtual HRESULT ZoomCenterSet(long Camera, float percentageX, float percentageY) = 0;
    virtual HRESULT GetImagePos(long Camera, float* percentageX, float* percentageY) = 0;
};

struct _IMultiChannelPlaybackViewEvents : IUnknown {
    static constexpr IID kIid = DIID__IMultiChannelPlaybackViewEvents;

    virtual HRESULT OnSelectChannel(long ch) = 0;
    virtual HRESULT OnDeselectChannel(long ch) = 0;
    virtual HRESULT OnExclusive(long ch, long mode) = 0;
    virtual HRESULT OnKeyUp(long w, long l) = 0;
    virtual HRESULT OnKeyDown(long w, long l) = 0;
    virtual HRESULT OnMouseDown(long Pos, long ch) = 0;
    // The image is the stream's; valid only during the call.
    virtual HRESULT OnReceivedImage(long Camera, const DEVICE_IMAGE* DeviceImage) = 0;
};

struct ISingleChannelPlaybackView : IUnknown {
    static constexpr IID kIid = IID_ISingleChannelPlaybackView;

    virtual HRESULT put_AutoSize(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_AutoSize(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT get_hwnd(long* pHwnd) = 0;
    // m null unbinds.
    virtual HRESULT SetPlaybackStream(IUnknown* m, long Camera) = 0;
    virtual HRESULT Snapshot() = 0;
    virtual HRESULT SaveSnapshotPic(const std::string& savePath, SNAPSHOT_FORMAT format) = 0;
    // YYMMDD: the day as six digits, year minus 2000 first; Daylight a
    // _DST_TYPE for the stream's seek.
    virtual HRESULT DownloadToAvi(const std::string& savePath, const std::string& YYMMDD, long startHour,
                                  long startMinute, long startSecond, long Daylight, long Catched_Minute) = 0;
    virtual HRESULT DownloadToVq5(const std::string& savePath, const std::string& YYMMDD, long startHour,
                                  long startMinute, long startSecond, long Daylight, long Catched_Minute) = 0;
    // Ends a download of either kind.
    virtual HRESULT StopDownloadToAvi() = 0;
    virtual HRESULT get_StretchImage(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT put_StretchImage(VARIANT_BOOL newVal) = 0;
    virtual HRESULT get_StretchImageRate(long* percentageRate) = 0;
    virtual HRESULT put_StretchImageRate(long percentageRate) = 0;
    virtual HRESULT ZoomCenterSet(long percentageX, long percentageY) = 0;
};

struct _ISingleChannelPlaybackViewEvents : IUnknown {
    static constexpr IID kIid = DIID__ISingleChannelPlaybackViewEvents;

    virtual HRESULT OnDownloadStatus(DOWNLOAD_EXECSTATE Status) = 0;
};
