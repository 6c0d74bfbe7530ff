#pragma once

// The playback stream's values, records and interfaces: IRemotePlaybackStream,
// through which a container plays back the recordings of up to 64 cameras of
// one DVR, and _IRemotePlaybackStreamEvents, which its sinks implement.
// Texts are UTF-8; an array that the type library hands out as a VARIANT is a
// vector here (empty where the VARIANT would be VT_EMPTY). Members are listed
// in their slot order.

#include "platform/ComBase.h"
#include "platform/ComDate.h"
#include "tovik/typelib/TovikTypeLib.h"

#include <cstdint>
#include <string>
#include <vector>

class QImage;

// Declared here, defined in StreamTypes.h (the type library's headers include
// each other in any order).
struct DEVICE_IMAGE;
enum CAMERA_DEINTERLACE_TYPE : int32_t;

enum RMPB_STATE : int32_t {
    RMPB_STATE_INIT = 0,
    RMPB_STATE_CONNECTING = 1,
    RMPB_STATE_RUNNING = 2,
    RMPB_STATE_PAUSE = 3,
    RMPB_STATE_FAILED = 4,
    RMPB_STATE_BUFFERING = 5,
    RMPB_STATE_AV_RUNNING = 6,
};

enum RMPB_PLAY_SPEED : int32_t {
    RMPB_PLAY_SPEED_RATE_0_100 = 0,
    RMPB_PLAY_SPEED_RATE_0_200 = 1,
    RMPB_PLAY_SPEED_RATE_0_500 = 2,
    RMPB_PLAY_SPEED_RATE_1_000 = 3,
    RMPB_PLAY_SPEED_RATE_1_500 = 4,
    RMPB_PLAY_SPEED_RATE_2_000 = 5,
    RMPB_PLAY_SPEED_RATE_4_000 = 6,
    RMPB_PLAY_SPEED_RATE_8_000 = 7,
    RMPB_PLAY_SPEED_RATE_UNLIMTED = 8,
};

enum RMPB_STATUS_UPDATED : int32_t {
    RMPB_STATUS_DATELIST = 0,
};

enum RMPB_CAMERA_STATE : int32_t {
    RMPB_CAMERA_STATE_DISABLED = 0,
};

// Which copy of an hour a daylight-saving change recorded twice.
enum _DST_TYPE : int32_t {
    DST_TYPE_UNKNOWN = 0,
    DST_TYPE_IN = 1,
    DST_TYPE_OUT = 2,
    DST_TYPE_AT = 3,
};

// A camera handler's state as OnErrorInfo reports it.
enum ORRIN_STATUS : int32_t {
    ORRIN_STATUS_DVR_ERROR = 0,
    ORRIN_STATUS_NETWORK_ERROR = 1,
    ORRIN_STATUS_EOD = 2,
    ORRIN_OK = 3,
};

// How the last time-range capture (StartDownloadVq5) ended.
enum VQ5_CAPTURE_RESULT : int32_t {
    VQ5_CAPTURE_NONE = 0,             // none has ended since the stream was made, or one runs undecided
    VQ5_CAPTURE_SAVED = 1,            // the file holds the range, finished and signed
    VQ5_CAPTURE_SAVED_UNSIGNED = 2,   // finished, but no signing key could be used
    VQ5_CAPTURE_NO_FRAMES = 3,        // no frame of the range followed a key frame: no file
    VQ5_CAPTURE_NOT_MPEG4 = 4,        // the camera records another codec, which the file cannot hold: no file
    VQ5_CAPTURE_CANNOT_CREATE = 5,    // the file could not be made: no file
    VQ5_CAPTURE_WRITE_FAILED = 6,     // a write failed: what was written is kept under an incomplete name
    VQ5_CAPTURE_ABORTED = 7,          // AbortDownloadVq5: nothing kept
};

// The moment a seek goes to, laid out as the C library's broken-down time:
// the DVR's wall clock, year counted from 2000, month 1..12. DstIn asks for
// the daylight-saving copy of a doubled hour.
struct SEEK_TIME {
    int32_t Second = 0;
    int32_t Minute = 0;
    int32_t Hour = 0;
    int32_t Day = 0;
    int32_t Month = 0;
    int32_t Year = 0;
    int32_t Unused1 = 0;
    int32_t Unused2 = 0;
    int32_t DstIn = 0;
    bool operator==(const SEEK_TIME&) const = default;
};
static_assert(sizeof(SEEK_TIME) == 36);

struct IRemotePlaybackStream : IUnknown {
    static constexpr IID kIid = IID_IRemotePlaybackStream;

    // Port as a number; the outcome arrives as OnStateChanged.
    virtual HRESULT Connect(const std::string& HostName, int Port, const std::string& UserName,
                            const std::string& Password) = 0;
    virtual HRESULT Play() = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT Pause() = 0;
    // Day's date and time of day on the DVR's clock.
    virtual HRESULT Seek(DATE Day, _DST_TYPE DstType) = 0;
    // Hands out the next due picture; Camera 64 and an empty image when
    // none is due. The image shares the stream's picture: a container that
    // keeps it keeps those pixels, and the next picture goes elsewhere.
    virtual HRESULT NextFrame(long* Camera, DEVICE_IMAGE* DeviceImage) = 0;
    virtual HRESULT get_PlaySpeed(RMPB_PLAY_SPEED* pVal) = 0;
    virtual HRESULT put_PlaySpeed(RMPB_PLAY_SPEED newVal) = 0;
    virtual HRESULT get_State(RMPB_STATE* pVal) = 0;
    // Every recorded day, at 00:00, ascending.
    virtual HRESULT DateList(std::vector<DATE>* pvar) = 0;
    virtual HRESULT get_DateCurrent(DATE* pVal) = 0;
    virtual HRESULT get_CameraCount(long* pVal) = 0;
    virtual HRESULT get_CameraState(long Camera, RMPB_CAMERA_STATE* pVal) = 0;
    virtual HRESULT CameraConfig(long Camera, long Enabled) = 0;
    // phDC receives the picture in place of a device context.
    virtual HRESULT VB6NextFrame(long* Cam, long* pImgHeight, long* pImgWidth, QImage* phDC) = 0;
    // Both outputs stay untouched while the day's hours are being fetched.
    virtual HRESULT RecordHourList(long Camera, DATE Day, std::vector<long>* pHourList,
                                   std::vector<long>* pDaylight) = 0;
    virtual HRESULT RecordMinutes(long Camera, DATE Day, long TimeIndex, std::string* pMinutes) = 0;
    // The window is not used: sound goes to the default output.
    virtual HRESULT SoundDeviceInit(std::intptr_t hwnd) = 0;
    virtual HRESULT AudioConfig(long Camera) = 0;
    virtual HRESULT CameraPermission(std::vector<long>* pPermissionList) = 0;
    // StratTime on the DVR's clock. The file appears under Vq5SavePath only
    // once the capture is stopped and finished.
    virtual HRESULT StartDownloadVq5(const std::string& Vq5SavePath, double StratTime, int EndMinute) = 0;
    // Ends the capture and finishes its file: S_OK when the range was saved
    // (VQ5_CAPTURE_SAVED or _SAVED_UNSIGNED), S_FALSE when it was not
    // (get_DownloadVq5Result tells why).
    virtual HRESULT StopDownloadVq5() = 0;
    virtual HRESULT put_CameraDeinterlace(long Camera, CAMERA_DEINTERLACE_TYPE newVal) = 0;
    // Ends the capture and removes what it wrote.
    virtual HRESULT AbortDownloadVq5() = 0;
    // How the last capture ended, and the file it left: the recording, the
    // incomplete part kept after a failed write, or empty. While one runs:
    // NONE, or NOT_MPEG4 / WRITE_FAILED once either has stopped it taking
    // frames (StopDownloadVq5 will then tell the same).
    virtual HRESULT get_DownloadVq5Result(VQ5_CAPTURE_RESULT* pResult, std::string* pFile) = 0;
};

struct _IRemotePlaybackStreamEvents : IUnknown {
    static constexpr IID kIid = DIID__IRemotePlaybackStreamEvents;

    // PlayTime is the frame's time in milliseconds since 1970 on the DVR's
    // clock, not a day count.
    virtual HRESULT OnPlayTimeInfo(DATE PlayTime) = 0;
    virtual HRESULT OnStatusUpdate(RMPB_STATUS_UPDATED Status) = 0;
    virtual HRESULT OnStateChanged(RMPB_STATE OldState, RMPB_STATE NewState) = 0;
    virtual HRESULT OnFrameReady() = 0;
    virtual HRESULT OnErrorInfo(long Camera, ORRIN_STATUS ErrorStatus) = 0;
};
