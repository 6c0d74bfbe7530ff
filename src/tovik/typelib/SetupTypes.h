#pragma once

// Values, records and interfaces of the two remote-configuration objects:
// RemoteSetup (setup generations 2 and 3) and RemoteSetup4 (generation 4).
// Both load a DVR's configuration tree, let the client read and change it in
// memory and save it back whole.
//
// Texts are UTF-8 (the devices' trees hold UTF-8); a char[n] field holds at
// most n - 1 bytes and a terminator, cut on a character boundary. Records
// the client passes by value in the type library are passed as const
// references; members are listed in their slot order. Addresses that the
// generation-4 alarm model hands out (rule and event lists) travel in a
// `long`, which is as wide as an address here.

#include "platform/ComBase.h"
#include "tovik/typelib/TovikTypeLib.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The outcome of the last transfer (LastTransferStatus, OnLoadConfig,
// OnSaveConfig).
enum _RMSetupStatusCode : int32_t {
    RMSETUP_INIT = 65535,
    RMSETUP_LOAD_OK = 4096,
    RMSETUP_SAVE_OK = 4112,
    RMSETUP_UNKNOWN_ERROR = 8192,
    RMSETUP_NETWORK_ERROR = 8193,
    RMSETUP_AUTH_ERROR = 8194,
    RMSETUP_LOAD_ERROR = 8208,
    RMSETUP_LOAD_DENIED = 8209,
    RMSETUP_LOAD_DISABLED = 8210,
    RMSETUP_SAVE_ERROR = 8224,
    RMSETUP_SAVE_DENIED = 8225,
    RMSETUP_SAVE_DISABLED = 8226,
    RMSETUP_SAVE_WRONG = 8227,
    RMSETUP_SAVE_TYPEWRONG = 8228,
    RMSETUP_SAVE_INSETUP = 8229,
    RMSETUP_SAVE_WILLREBOOT = 8230,
    RMSETUP_SAVE_HASMODIFY = 8231,
    RMSETUP_SAVE_NOTMONITOR = 8232,
};
using RMSetupStatusCode = _RMSetupStatusCode;

// The status of a user operation (GetUserByName, GetUser, SetUser).
enum _ReturnStatus : int32_t {
    RMSETUP_OPT_OK_SUCCESS = 0,
    RMSETUP_OPT_OK_ATTR_DISABLE = 1,
    RMSETUP_OPT_ERR_ARG = 2,
    RMSETUP_OPT_ERR_ATTR = 3,
    RMSETUP_OPT_ERR_FAIL = 4,
};
using ReturnStatus = _ReturnStatus;

// ---- Schedule rules and security (both objects) ----

enum _ScheduleTypeEnum : int32_t {
    SCHEDULE_TYPE_WEEK = 0,
    SCHEDULE_TYPE_ROUTINE = 1,
    SCHEDULE_TYPE_RANGE = 2,
};
using ScheduleTypeEnum = _ScheduleTypeEnum;

enum _ScheduleRecordMode : int32_t {
    SCHEDULE_FULL_RECORD = 0,
    SCHEDULE_EVENT_RECORD = 1,
};
using ScheduleRecordMode = _ScheduleRecordMode;

enum _ScheduleNotOccurMode : int32_t {
    SCHEDULE_FRATE_NO_REC = 0,  // record at EventNotOccurRate without events
    SCHEDULE_PRE_POST_REC = 1,  // keep only pre- and post-recording around events
    SCHEDULE_NONE = 2,
    SCHEDULE_ALL = 3,
};
using ScheduleNotOccurMode = _ScheduleNotOccurMode;

enum _VideoFormatEnum : int32_t {
    CAM_PAL = 0,
    CAM_NTSC = 1,
    CAM_SECAM = 2,
    CAM_UNKNOWN = 3,
};
using VideoFormatEnum = _VideoFormatEnum;

struct _TOVIKSYSTEMTIME {
    uint16_t wYear;
    uint16_t wMonth;
    uint16_t wDayOfWeek;
    uint16_t wDay;
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
    uint16_t wMilliseconds;
};
static_assert(sizeof(_TOVIKSYSTEMTIME) == 16);

// One recording schedule rule of a camera. The rates are frames per second,
// 0 standing for the device's maximum.
struct _ScheduleRuleData {
    int32_t RuleNo;  // 1-based, as the DVR stores it
    ScheduleTypeEnum ScheduleType;
    int32_t Days[7];  // Sunday to Saturday, 1 = active
    _TOVIKSYSTEMTIME StartTime;
    _TOVIKSYSTEMTIME EndTime;
    ScheduleRecordMode RecordType;
    int32_t FullRecordRate;
    int32_t Motion;
    int32_t Masking;
    int32_t SceneChange;
    int32_t LineCrossing;
    int32_t MissingObject;
    int32_t UnattendedObject;
    int32_t FlowCounting;
    int32_t Di;
    int32_t EventOccurRate;
    int32_t EventNotOccurRate;
    ScheduleNotOccurMode EventNotOccurMode;
    int32_t PreRec;
    int32_t PreFrameRate;
    int32_t PostRec;
    VideoFormatEnum VideoFormat;
    int32_t PreRecList[128];
    int32_t PreFrameRateList[128];
    int32_t PostRecList[128];
    int32_t PreRecNum;
    int32_t PreFrameRateNum;
    int32_t PostRecNum;
};
using ScheduleRuleData = _ScheduleRuleData;
static_assert(sizeof(ScheduleRuleData) == 1684);
static_assert(offsetof(ScheduleRuleData, StartTime) == 36 && offsetof(ScheduleRuleData, RecordType) == 68 &&
              offsetof(ScheduleRuleData, VideoFormat) == 132 && offsetof(ScheduleRuleData, PreFrameRateList) == 648 &&
              offsetof(ScheduleRuleData, PostRecList) == 1160 && offsetof(ScheduleRuleData, PreRecNum) == 1672);

// The security switches, 1 = on.
struct _DvrSecurity {
    int32_t SecurityEnable;
    int32_t PlaybackPasswd;
    int32_t RemoteReboot;
    int32_t HideColorAdjust;
    int32_t MonitorPasswd;
};
using DvrSecurity = _DvrSecurity;
static_assert(sizeof(DvrSecurity) == 20);

// ---- Cameras and recording (generation 4) ----

// One codec a camera can record with and the resolutions it offers.
struct _CAM_CODEC {
    char CodecName[128];
    int32_t ResDefault;  // index into ResDesc
    char ResDesc[20][128];
    int32_t ResDescCount;  // 0..20
};
using CAM_CODEC = _CAM_CODEC;
static_assert(sizeof(CAM_CODEC) == 2696);

// What a camera records with and what it offers. The caller passes it
// zeroed: GetCamRecordConfig adds to the counts it finds.
struct _CAMERA_RECORD_CONFIG {
    char Codec[128];
    int32_t CodecDefault;  // not filled
    char Resxy[128];
    CAM_CODEC CamCodecData[20];
    int32_t CamCodecCount;  // 0..20
};
using CAMERA_RECORD_CONFIG = _CAMERA_RECORD_CONFIG;
static_assert(sizeof(CAMERA_RECORD_CONFIG) == 54184);

// ---- Users (generation 4); every _Attr field is 1 for "enable" ----

struct _PermOfCam {
    int32_t LocalMonitor_Attr;
    int32_t LocalMonitor_AttrDefault;
    int32_t LocalPlayback_Attr;
    int32_t LocalPlayback_AttrDefault;
    int32_t Export_Attr;
    int32_t Export_AttrDefault;
    int32_t RemoteMonitor_Attr;
    int32_t RemoteMonitor_AttrDefault;
    int32_t RemotePlayback_Attr;
    int32_t RemotePlayback_AttrDefault;
    int32_t Control_Attr;
    int32_t Control_AttrDefault;
};
static_assert(sizeof(_PermOfCam) == 48);

struct _UserExpire {
    int32_t Stat_Attr;
    int32_t Stat_AttrDefault;
    int32_t Day;
    int32_t Day_Default;
    int32_t Day_Min;
    int32_t Day_Max;
    int32_t Day_Step;
    int32_t Time;
};
static_assert(sizeof(_UserExpire) == 32);

struct _USER_INFO_DATA {
    int32_t CamCount;  // at most 64
    int32_t Admin_Attr;
    int32_t Admin_AttrDefault;
    char Name[512];
    char Password[512];
    _PermOfCam UserPerm[64];
    int32_t Exportlog_Attr;
    int32_t Exportlog_AttrDefault;
    int32_t Dial_in_Attr;
    int32_t Dial_in_AttrDefault;
    int32_t RemomteControl_Attr;
    int32_t RemomteControl_AttrDefault;
    _UserExpire Expire;
};
using USER_INFO_DATA = _USER_INFO_DATA;
static_assert(sizeof(USER_INFO_DATA) == 4164);

// ---- The alarm model (generation 4) ----
//
// A descriptor list is an array of text addresses and its count: up to 16
// slots (20 for SourceDesc), each a constant display text the library owns.
// Every array and record below belongs to the model of the object that
// handed it out.

enum RULE_TYPE : int32_t {
    ANYTHING_TO_EMAIL = 0,
    ANYTHING_TO_FTP = 1,
    ANYTHING_TO_SMS = 2,
    ANYTHING_TO_DO = 3,
    CAMERA_MOTION_TO_CAMERA_ZOOM_IN = 4,
    CAMERA_MOTION_TO_CALL_MONITOR = 5,
    DI_TO_DO = 6,
    DI_TO_CAMERA_RECORDING = 7,
    DI_TO_CAMERA_ZOOM_IN = 8,
    DI_TO_CALL_MONITOR = 9,
    CAMERA_MOTION_TO_DO = 10,
    CAMERA_VLOSS_TO_DO = 11,
    CAMERA_MASKING_TO_DO = 12,
    CAMERA_SCENE_CHANGE_TO_DO = 13,
    CAMERA_LINE_CROSSING_TO_DO = 14,
    SYSTEM_EVENT_TO_DO = 15,
    ADVANCED = 16,
    MAX_RULE_TYPE = 17,
};

enum RULE_ACTION_TYPE : int32_t {
    ACTION_TYPE_NONE = 0,
    ACTION_TYPE_DO = 1,
    ACTION_TYPE_EMAIL = 2,
    ACTION_TYPE_FTP = 3,
    ACTION_TYPE_SMS = 4,
    ACTION_TYPE_VOICEDIALER = 5,
    ACTION_TYPE_POPUPWINDOW = 6,
    ACTION_TYPE_BEEP = 7,
    ACTION_TYPE_CAMERA_PTZ = 8,
    ACTION_TYPE_CAMERA_ZOOM_IN = 9,
    ACTION_TYPE_CAMERA_RECORDING = 10,
    ACTION_TYPE_CALL_MAIN_MONITOR = 11,
    ACTION_TYPE_CALL_QUAD1_MONITOR = 12,
    ACTION_TYPE_CALL_QUAD2_MONITOR = 13,
    ACTION_TYPE_CALL_QUAD3_MONITOR = 14,
    ACTION_TYPE_CALL_QUAD4_MONITOR = 15,
};

enum SYSTEM_EVENT_TYPE : int32_t {
    SYSTEM_EVENT_WARN = 0,
    SYSTEM_EVENT_ERROR = 1,
};

enum DEV_STATUS : int32_t {
    DEV_DISABLE = 0,
    DEV_ENABLE = 1,
    MAX_DEV_STATUS = 2,
};

struct DI_SET {
    int32_t No;           // input number from 1
    int32_t StatusIndex;  // 0 disabled, 1 normally closed, 2 normally open
};

struct DI_DATA {
    const char** StatDesc;
    int32_t StatDescCount;
    DI_SET* Set;
    int32_t SetCount;
    int32_t MaxDiCount;
};

struct DO_SET {
    int32_t No;  // output number from 1
    int32_t StatusIndex;
    int32_t DurationIndex;  // position in DO_DATA::DurationDesc
};

struct DO_DATA {
    const char** StatDesc;
    int32_t StatDescCount;
    const char** DurationDesc;
    int32_t DurationDescCount;
    DO_SET* Set;
    int32_t SetCount;
    int32_t MaxDoCount;
};

struct EMAIL_DATA {
    char Ip[128];
    char User[128];
    char Passwd[128];
    char Sender[128];
    const char** EmailDesc;
    int32_t EmailDescCount;
    int32_t StatusIndex;  // SMTP authentication
};

struct FTP_DATA {
    char Ip[128];
    char User[128];
    char Passwd[128];
    const char** FtpDesc;
    int32_t FtpDescCount;
    int32_t StatusIndex;  // passive mode
};

struct SMS_DATA {
    char ComPort[128];
    const char** BaudRateDesc;
    int32_t BaudRateDescCount;
    int32_t BaudRateIndex;
};

struct VOICE_DIALER {
    int32_t ComPort;  // the dialer: 0 disabled, 1 enabled
    const char** DialDesc;
    int32_t DialDescCount;
    int32_t StatusIndex;  // 0 tone, 1 pulse
};

struct _ALARM {
    DI_DATA DiData;
    DO_DATA DoData;
    EMAIL_DATA Email;
    FTP_DATA Ftp;
    SMS_DATA Sms;
    VOICE_DIALER Dial;
    long RuleSetData;  // handle of the rule list (AlarmHandle)
};

struct RULE_INFO {
    int32_t No;  // the rule's position counted from 1
    char RuleName[128];
    const char** StatDesc;
    int32_t StatDescCount;
    int32_t StatusIndex;
    const char** TypeDesc;
    int32_t TypeDescCount;
    int32_t TypeIndex;
    const char** TypeListProperty;  // "r", "w" or "h" per type
    int32_t TypeListPropertyCount;
};

struct RULE_TRIGGER {
    const char** TriggerDesc;
    int32_t TriggerDescCount;
    int32_t StatusIndex;  // 0 level, 1 edge
    int32_t Interval;
    int32_t IntervalMaxCount;
    int32_t IntervalMin;
    int32_t IntervalMax;
    int32_t IntervalDefault;
    int32_t IntervalStep;
};

struct ACTION_CONFIG {
    char EmailMotion[3][128];
    const char** EmailDesc;
    int32_t EmailDescCount;
    int32_t EmailStatus;
    char SmsTo[3][128];
    char SmsContent[1024];
    const char** SmsDesc;
    int32_t SmsDescCount;
    int32_t SmsStatus;
    char DialerTo[3][128];
    const char** DialDesc;
    int32_t DialDescCount;
    int32_t DialStatus;
    char FtpUploadDir[128];
    const char** FtpDesc;
    int32_t FtpDescCount;
    int32_t FtpStatus;
    char PopupwindowContent[128];
    const char** PopupWindowDesc;
    int32_t PopupWindowDescCount;
    int32_t PopupWindowStatus;
    int32_t PtzCamera;
    int32_t PtzPresetId;
    const char** PtzDesc;
    int32_t PtzStatus;
    int32_t PtzDescCount;
    int32_t BeepDuration;
    int32_t BeepMin;
    int32_t BeepMax;
    int32_t BeepStep;
    const char** BeepDesc;
    int32_t BeepDescCount;
    int32_t BeepStatus;
};

struct ALARM_EVENT_SET {
    const char** SourceDesc;  // up to 20
    int32_t SourceDescCount;
    const char** ActionDesc;
    int32_t ActionDescCount;
    const char** EventDesc;
    int32_t EventDescCount;
    long AlarmEventData;  // handle of the rule's event list (AlarmEventHandle)
};

struct CALL_MONITOR {
    int32_t duration;
};

struct DI_TO_PTZ {
    int32_t DeviceId;
    int32_t PresetPoint;
    int32_t ReturnPosition;
    int32_t AutoPan;
    int32_t duration;
};

struct CAMERAMOTION_TO_PTZ {
    DI_TO_PTZ PtzInfo;
    char* MASK;  // the event's motion area, owned by the event
};

struct ALARM_EVENT {
    int32_t No;
    int32_t SourceIndex;  // position in the rule's SourceDesc
    int32_t SourceArg;
    int32_t ActionIndex;  // a RULE_ACTION_TYPE value
    int32_t ActionArg;
    CALL_MONITOR CallMonitor;
    DI_TO_PTZ DiToPtz;
    CAMERAMOTION_TO_PTZ MotionToPtz;
};

struct ALARM_RULE {
    RULE_INFO RuleInfo;
    RULE_TRIGGER Trigger;
    ACTION_CONFIG ActionConfig;
    ALARM_EVENT_SET AlarmEventSet;
};

static_assert(sizeof(long) == sizeof(void*), "the alarm model's handles are addresses in a long");

// ---- RemoteSetup (generations 2 and 3) ----

struct IRemoteSetup : IUnknown {
    static constexpr IID kIid = IID_IRemoteSetup;

    virtual HRESULT ConnectTo(const std::string& Host, long Port, const std::string& UserName,
                              const std::string& Password) = 0;
    virtual HRESULT Load() = 0;
    virtual HRESULT Save() = 0;
    virtual HRESULT GetCameras(const std::string& attr, std::string* pVal) = 0;
    virtual HRESULT GetCam(long No, const std::string& attr, std::string* pVal) = 0;
    virtual HRESULT SetCam(long No, const std::string& attr, const std::string& value) = 0;
    virtual HRESULT GetDIDO(long* pDI, long* pDO) = 0;
    virtual HRESULT SetDIDO(long Di, long Do) = 0;
    virtual HRESULT GetDI(long No, const std::string& attr, std::string* pVal) = 0;
    virtual HRESULT SetDI(long No, const std::string& attr, const std::string& value) = 0;
    virtual HRESULT GetDO(long No, const std::string& attr, std::string* pVal) = 0;
    virtual HRESULT SetDO(long No, const std::string& attr, const std::string& value) = 0;
    virtual HRESULT GetDeviceInfo(const std::string& type, long No, const std::string& attr, std::string* pVal) = 0;
    virtual HRESULT SetDeviceInfo(const std::string& type, long No, const std::string& attr,
                                  const std::string& value) = 0;
    virtual HRESULT GetNetworkService(const std::string& type, const std::string& attr, std::string* pVal) = 0;
    virtual HRESULT SetNetworkService(const std::string& type, const std::string& attr, const std::string& value) = 0;
    virtual HRESULT GetTimeInfo(const std::string& type, const std::string& attr, std::string* pVal) = 0;
    virtual HRESULT GetNetworkInterface(const std::string& type, const std::string& attr, std::string* pVal) = 0;
    virtual HRESULT AddUser(const std::string& Name, const std::string& Passwd, long type, long DialIn, long Playback,
                            long Expire, long Day, const std::string& RemoteMonitor, const std::string& RemotePlayback,
                            const std::string& RemotePTZ, long RemoteControl, const std::string& DVRLocalMonitor,
                            const std::string& DVRLocalPlayback, const std::string& DVRLocalExport) = 0;
    virtual HRESULT GetUserCount(long* pCount) = 0;
    virtual HRESULT GetUser(const std::string& Name, const std::string& attr, std::string* pVal) = 0;
    virtual HRESULT GetUserByIndex(long No, const std::string& attr, std::string* pVal) = 0;
    virtual HRESULT SetUser(const std::string& Name, const std::string& attr, const std::string& value) = 0;
    virtual HRESULT DeleteUser(const std::string& Name) = 0;
    virtual HRESULT ClearUsers() = 0;
    virtual HRESULT GetUserByName(const std::string& Name, const std::string& attr, std::string* pVal,
                                  ReturnStatus* pStatus) = 0;
    virtual HRESULT GetAlarm(const std::string& type, const std::string& attr, std::string* pVal) = 0;
    virtual HRESULT SetAlarm(const std::string& type, const std::string& attr, const std::string& value) = 0;
    virtual HRESULT AddAlarmNotice(long* pIndex) = 0;
    virtual HRESULT GetAlarmNoticeCount(long* pCount) = 0;
    virtual HRESULT GetAlarmNotice(long Index, const std::string& attr, std::string* pVal) = 0;
    virtual HRESULT SetAlarmNotice(long Index, const std::string& attr, const std::string& value) = 0;
    virtual HRESULT DeleteAlarmNotice(long Index) = 0;
    virtual HRESULT ClearAlarmNotice() = 0;
    virtual HRESULT get_LastTransferStatus(long* pStatusCode) = 0;
    virtual HRESULT GetScheduleRuleCount(long CamIndex, long* Count) = 0;
    virtual HRESULT GetScheduleRule(long CamIndex, long RuleIndex, ScheduleRuleData* data) = 0;
    virtual HRESULT SetScheduleRule(long CamIndex, long RuleIndex, const ScheduleRuleData& data) = 0;
    virtual HRESULT DeleteScheduleRule(long CamIndex, long RuleIndex) = 0;
    virtual HRESULT GetSecurity(DvrSecurity* value) = 0;
};

struct _IRemoteSetupEvents : IUnknown {
    static constexpr IID kIid = DIID__IRemoteSetupEvents;

    virtual HRESULT OnLoadConfig(long StatusCode) = 0;
    virtual HRESULT OnSaveConfig(long StatusCode) = 0;
};

// ---- RemoteSetup4 (generation 4) ----

struct IRemoteSetup4 : IUnknown {
    static constexpr IID kIid = IID_IRemoteSetup4;

    virtual HRESULT ConnectTo(const std::string& Host, long Port, const std::string& UserName,
                              const std::string& Password) = 0;
    virtual HRESULT Load() = 0;
    virtual HRESULT Save() = 0;
    virtual HRESULT GetCameras(const std::string& attr, std::string* pVal) = 0;
    virtual HRESULT GetCam(long No, const std::string& attr, std::string* pVal) = 0;
    virtual HRESULT SetCam(long No, const std::string& attr, const std::string& value) = 0;
    virtual HRESULT GetDeviceInfo(const std::string& type, long No, const std::string& attr, std::string* pVal) = 0;
    virtual HRESULT SetDeviceInfo(const std::string& type, long No, const std::string& attr,
                                  const std::string& value) = 0;
    virtual HRESULT GetNetworkService(const std::string& type, const std::string& attr, std::string* pVal) = 0;
    virtual HRESULT SetNetworkService(const std::string& type, const std::string& attr, const std::string& value) = 0;
    virtual HRESULT GetTimeInfo(const std::string& type, const std::string& attr, std::string* pVal) = 0;
    virtual HRESULT GetNetworkInterface(const std::string& type, const std::string& attr, std::string* pVal) = 0;
    virtual HRESULT GetSystemID(std::string* pSystemID) = 0;
    virtual HRESULT GetUserCount(long* pCount) = 0;
    virtual HRESULT GetUser(long No, USER_INFO_DATA* pVal, ReturnStatus* pStatus) = 0;
    virtual HRESULT SetUser(const USER_INFO_DATA& pVal, ReturnStatus* pStatus) = 0;
    virtual HRESULT DeleteUser(const std::string& Name) = 0;
    virtual HRESULT ClearUsers() = 0;
    virtual HRESULT DeleteAlarmNotice(long AlarmHandle, long Index) = 0;
    virtual HRESULT AddAlarmNotice(long AlarmHandle, ALARM_RULE* AlarmRule) = 0;
    virtual HRESULT AllocAlarmNotice(long AlarmHandle, ALARM_RULE** AlarmRule) = 0;
    virtual HRESULT GetRuleByIndex(long AlarmHandle, long Index, ALARM_RULE** AlarmRule) = 0;
    virtual HRESULT GetRuleSetSize(long AlarmHandle, long* pSize) = 0;
    virtual HRESULT CloneAlarmRule(ALARM_RULE* Src, ALARM_RULE* dest) = 0;
    virtual HRESULT DeleteAlarmEventNotice(long AlarmEventHandle, long Index) = 0;
    virtual HRESULT AddAlarmEventNotice(long AlarmEventHandle, ALARM_EVENT* AlarmEvent) = 0;
    virtual HRESULT AllocAlarmEventNotice(long AlarmEventHandle, ALARM_EVENT** AlarmEvent) = 0;
    virtual HRESULT GetEventByIndex(long AlarmEventHandle, long Index, ALARM_EVENT** AlarmEventRule) = 0;
    virtual HRESULT GetEventSetSize(long AlarmEventHandle, long* pSize) = 0;
    virtual HRESULT ClearEventNotice(long AlarmEventHandle) = 0;
    virtual HRESULT get_LastTransferStatus(long* pStatusCode) = 0;
    virtual HRESULT GetScheduleRuleCount(long CamIndex, long* Count) = 0;
    virtual HRESULT GetScheduleRule(long CamIndex, long RuleIndex, ScheduleRuleData* data) = 0;
    virtual HRESULT SetScheduleRule(long CamIndex, long RuleIndex, const ScheduleRuleData& data) = 0;
    virtual HRESULT DeleteScheduleRule(long CamIndex, long RuleIndex) = 0;
    virtual HRESULT GetSecurity(DvrSecurity* value) = 0;
    // The address of the object's _ALARM record; 0 before a Load built one.
    virtual HRESULT get_AlarmConfig(long* Config) = 0;
    virtual HRESULT GetCamRecordConfig(long CamIndex, CAMERA_RECORD_CONFIG* CamRecordConfig) = 0;
    // The XML text of a whole configuration, despite the name.
    virtual HRESULT ImportDvrConfigure(const std::string& zipContext) = 0;
};

struct _IRemoteSetup4Events : IUnknown {
    static constexpr IID kIid = DIID__IRemoteSetup4Events;

    virtual HRESULT OnLoadConfig(long StatusCode) = 0;
    virtual HRESULT OnSaveConfig(long StatusCode) = 0;
};
