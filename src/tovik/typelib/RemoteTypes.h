#pragma once

// Values, records and interfaces of the objects that control a DVR and ask
// it about itself: RemoteControl (PTZ, outputs, recording and colour
// commands), RemoteInfo (product information and recording time map),
// CRemoteQuery (one day of the device's event log) and CRemoteSequencer
// (camera tours). Texts are UTF-8.

#include "platform/ComBase.h"
#include "tovik/typelib/TovikTypeLib.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// Outcome of RemoteInfo's operations (LastUpdateStatus, OnStatusInfo);
// RemoteControl's command statuses use the same numbers.
enum RMInfoStatusCode : int32_t {
    RMINFO_FALSE = 0,
    RMINFO_GETMIN_FALSE = 1,
    HTTP_BAD_REQUEST = 400,
    RMINFO_UPDATE_OK = 4096,
    RMINFO_UPDATE_CAMNAME_OK = 4097,
    RMINFO_UPDATE_DATE_OK = 4098,
    RMINFO_UPDATE_HOUR_OK = 4099,
    RMINFO_UPDATE_MIN_OK = 4100,
    RMINFO_UPDATE_PRODUCT_OK = 4101,
    RMINFO_UNKNOWN_ERROR = 8192,
    RMINFO_NETWORK_ERROR = 8193,
    RMINFO_AUTH_ERROR = 8194,
    RMINFO_INFO_ERROR = 8195,
    RMINFO_DVR_NOAVAIL_ERROR = 8196,
    RMINFO_AUTH_EXPIRED = 8197,
    RMINFO_POST_OK = 8704,
    RMINFO_POST_ERROR = 8705,
    RMINFO_INIT = 65535,
};

// What RemoteInfo::GetInfo fetches.
enum RMInfoGetType : int32_t {
    RMINFO_GET_SYSTEM = 0,
    RMINFO_GET_STORAGE_CAMNAME = 1,
    RMINFO_GET_STORAGE_DATE = 2,
    RMINFO_GET_STORAGE_HOUR = 3,
    RMINFO_GET_STORAGE_MIN = 4,
};

// Expiry state of the logged-in user's account.
enum RMINFO_EXPIRE_STATUS : int32_t {
    EXPIRE_API_ERROR = 0,
    EXPIRE_UPDATE = 1,
    EXPIRE_NOPE = 2,
};

enum STREAM_MODE : int32_t {
    STREAM_MODE_STANDARD = 0,
    STREAM_MODE_ENHANCE = 1,
};

// The stream-mode choices offered to the operator for a device.
struct STREAM_MODE_STATUS {
    STREAM_MODE DefaultStreamMode = STREAM_MODE_STANDARD;
    int32_t EnhanceVisible = 0;
    int32_t StandardVisible = 0;
};
static_assert(sizeof(STREAM_MODE_STATUS) == 12);

// Which part of the event log CRemoteQuery asks for.
enum QUERY_TYPE : int32_t {
    QUERY_TYPE_ALL = 0,
    QUERY_TYPE_SYS = 1,
    QUERY_TYPE_DEV = 2,
    QUERY_TYPE_POS = 3,
};

// CRemoteQuery's OnQueryResult.
enum QUERY_RESULT : int32_t {
    QUERY_START = 0,
    QUERY_UPDATE = 1,
    QUERY_FINISHED = 2,
    QUERY_ERR_NETWORK = 3,
    QUERY_ERR_UNKNOW = 4,
};

// One column of a page of the event log: nothing (an empty page), the
// record numbers, or one text per record.
using EventLogColumn = std::variant<std::monostate, std::vector<int32_t>, std::vector<std::string>>;

// ---- RemoteControl ----

struct IRemoteControl : IUnknown {
    static constexpr IID kIid = IID_IRemoteControl;

    // The native window id of the control's widget; 0 while it has none.
    virtual HRESULT get_hwnd(long* pHwnd) = 0;
    virtual HRESULT ConnectTo(const std::string& Host, long Port, const std::string& UserName,
                              const std::string& Password) = 0;
    virtual HRESULT CameraPTZStatus(long Camera, long* pEnabled) = 0;
    virtual HRESULT CameraLeft(long Camera, long Speed) = 0;
    virtual HRESULT CameraRight(long Camera, long Speed) = 0;
    virtual HRESULT CameraUp(long Camera, long Speed) = 0;
    virtual HRESULT CameraDown(long Camera, long Speed) = 0;
    virtual HRESULT CameraFocusNear(long Camera, long Speed) = 0;
    virtual HRESULT CameraFocusFar(long Camera, long Speed) = 0;
    virtual HRESULT CameraAutoFocus(long Camera, long Speed) = 0;
    virtual HRESULT CameraZoomIn(long Camera, long Speed) = 0;
    virtual HRESULT CameraZoomOut(long Camera, long Speed) = 0;
    virtual HRESULT CameraAutoPanStart(long Camera, long Speed) = 0;
    virtual HRESULT CameraAutoPanStop(long Camera, long Speed) = 0;
    virtual HRESULT CameraPreset(long Camera, long Point) = 0;
    virtual HRESULT get_LastCommandStatus(long* pStatus) = 0;
    virtual HRESULT CameraRecording(const std::string& EventType, long Camera, long Frate, long Recording_Sec) = 0;
    virtual HRESULT DOTrigger(const std::string& EventType, long Do, long Duration_Sec) = 0;
    virtual HRESULT CameraColorAdjust(long Camera, long Contrast, long Brightness, long Hue, long Saturation) = 0;
    virtual HRESULT get_MaxPresetPoint(long* pCount) = 0;
    virtual HRESULT get_CameraAutoPanIsSupp(long* pValue) = 0;
    // The request watchdog in seconds (0: none).
    virtual HRESULT get_RequestTimeout(long* pSeconds) = 0;
    virtual HRESULT put_RequestTimeout(long Seconds) = 0;
};

struct _IRemoteControlEvents : IUnknown {
    static constexpr IID kIid = DIID__IRemoteControlEvents;
    virtual HRESULT OnStatusInfo(long StatusCode, long Command, long Camera) = 0;
};

// ---- RemoteInfo ----

struct IRemoteInfo : IUnknown {
    static constexpr IID kIid = IID_IRemoteInfo;

    // The native window id of the control's widget; 0 while it has none.
    virtual HRESULT get_hwnd(long* pHwnd) = 0;
    virtual HRESULT ConnectTo(const std::string& Host, long Port, const std::string& UserName,
                              const std::string& Password) = 0;
    virtual HRESULT UpdateInfo() = 0;
    virtual HRESULT GetCameraName(long Camera, std::string* pName) = 0;
    virtual HRESULT GetAvailableDateCount(long Camera, long* pCount) = 0;
    virtual HRESULT GetAvailableDate(long Camera, long DateIndex, long* pYear, long* pMonth, long* pDay) = 0;
    virtual HRESULT GetAvailableTimeCount(long Camera, long DateIndex, long* pCount) = 0;
    virtual HRESULT GetAvailableTime(long Camera, long DateIndex, long TimeIndex, long* pHour, long* pMinute,
                                     std::string* pDaylight) = 0;
    virtual HRESULT get_DvrProduct(std::string* pProduct) = 0;
    virtual HRESULT get_DvrVersion(std::string* pVersion) = 0;
    virtual HRESULT get_DvrChannel(long* pChannel) = 0;
    virtual HRESULT get_DvrUptime(double* pUptime) = 0;
    virtual HRESULT get_UserType(long* pType) = 0;
    virtual HRESULT get_MonitorOption(long* pOption) = 0;
    virtual HRESULT get_SetupOption(long* pOption) = 0;
    virtual HRESULT get_LastUpdateStatus(long* pStatus) = 0;
    virtual HRESULT GetInfo(long type) = 0;
    virtual HRESULT GetInfoEx(long blocking, long type) = 0;
    virtual HRESULT GetInformationValue(const std::string& item, std::string* value) = 0;
    virtual HRESULT GetDIDOPairCount(long* pCount) = 0;
    virtual HRESULT GetDIDOPair(long No, unsigned long* pDI, unsigned long* pDO) = 0;
    // log_record: the 128 bytes of one event record.
    virtual HRESULT GetLog(const unsigned char* log_record, const std::string& language, std::string* log) = 0;
    virtual HRESULT GetAvailableMinute(long Camera, long DateIndex, long TimeIndex, std::string* Minutes) = 0;
    virtual HRESULT ResetInfo() = 0;
    virtual HRESULT GetRecordMin(long Year, long Month, long Day, long hour) = 0;
    virtual HRESULT GetRecordHour(long Year, long Month, long Day) = 0;
    virtual HRESULT CheckQAXILVersion(const std::string& Host, long Port, long* Result) = 0;
    virtual HRESULT GetRecordHourByCam(long CamNo, long Year, long Mouth, long Day) = 0;
    virtual HRESULT GetExpiration(RMINFO_EXPIRE_STATUS* pStatusCode) = 0;
    virtual HRESULT get_QaxilVersion(unsigned long* pVersion) = 0;
    virtual HRESULT GetStreamModeInitControl(STREAM_MODE_STATUS* StreamModeStatus, unsigned long QaxilVersion,
                                             long* ShowNetworkSavingMode) = 0;
    // The request watchdog in seconds (0: none).
    virtual HRESULT get_RequestTimeout(long* pSeconds) = 0;
    virtual HRESULT put_RequestTimeout(long Seconds) = 0;
};

struct _IRemoteInfoEvents : IUnknown {
    static constexpr IID kIid = DIID__IRemoteInfoEvents;
    virtual HRESULT OnStatusInfo(long StatusCode) = 0;
};

// ---- CRemoteQuery ----

struct IRemoteQuery : IUnknown {
    static constexpr IID kIid = IID_IRemoteQuery;

    // language: the program's language number (1 English ... 10 Dutch).
    virtual HRESULT ConnectTo(const std::string& Host, long Port, const std::string& UserName,
                              const std::string& Password, long language) = 0;
    virtual HRESULT QueryEvent(QUERY_TYPE QueryType, long RetryTimes) = 0;
    // The next page: record numbers, then event types, log types, time
    // texts, contents and camera texts. A null column is skipped.
    virtual HRESULT get_EventLogList(EventLogColumn* pLogNo, EventLogColumn* pLogEventType, EventLogColumn* pLogType,
                                     EventLogColumn* pEventTime, EventLogColumn* pContent, EventLogColumn* pCamNo) = 0;
    // The day of the log as YYMMDD.
    virtual HRESULT put_QueryDate(const std::string& Date) = 0;
    virtual HRESULT put_RefreshCount(int Count) = 0;
};

struct _IRemoteQueryEvents : IUnknown {
    static constexpr IID kIid = DIID__IRemoteQueryEvents;
    virtual HRESULT OnQueryResult(QUERY_RESULT QueryResult) = 0;
};

// ---- CRemoteSequencer ----

struct IRemoteSequencer : IUnknown {
    static constexpr IID kIid = IID_IRemoteSequencer;

    // duration in seconds.
    virtual HRESULT SetSequencerDataByGroup(long GroupIndex, long Dvr, long Camera, long duration) = 0;
    virtual HRESULT Start() = 0;
    virtual HRESULT Stop() = 0;
};

struct _IRemoteSequencerEvents : IUnknown {
    static constexpr IID kIid = DIID__IRemoteSequencerEvents;
    virtual HRESULT OnSequencerReady(long GroupIndex, long Dvr, long Camera) = 0;
};
