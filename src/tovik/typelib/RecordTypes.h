#pragma once

// Values and interfaces of the objects that list and save a DVR's recorded
// files: QueryRecordList (the files of one camera in a time range of a day,
// and the days the cameras recorded on), DownloadRecord (one recorded file
// into a local file) and RemoteExport (pushed pictures into an AVI file).
// Texts are UTF-8; an array that the type library hands out as a VARIANT is
// a vector here (empty where the VARIANT would be VT_EMPTY). Members are
// listed in their slot order.

#include "platform/ComBase.h"
#include "platform/ComDate.h"
#include "tovik/typelib/TovikTypeLib.h"

#include <cstdint>
#include <string>
#include <vector>

// DownloadRecord's OnStatus.
enum DL_RECORD_STATUS : int32_t {
    DL_RECORD_INIT = 0,
    DL_RECORD_CONNECTING = 1,
    DL_RECORD_FINISHED = 2,
    DL_RECORD_CANCEL = 3,
    DL_RECORD_ERR_NETWROK = 4,
    DL_RECORD_ERR_URLFAIL = 5,
    DL_RECORD_ERR_AUTH = 6,
    DL_RECORD_ERR_SAVEPATH = 7,
    DL_RECORD_ERR_SAVEFILE = 8,
    DL_RECORD_ERR_UNKNOWN = 9,
};

// QueryRecordList's OnStatus.
enum QUERY_LIST_STATUS : int32_t {
    QUERY_LIST_INIT = 0,
    QUERY_LIST_CONNECTING = 1,
    QUERY_LIST_NO_LIST = 2,
    QUERY_LIST_SUCESSFUL = 3,
    QUERY_LIST_ERR_NETWROK = 4,
    QUERY_LIST_ERR_UNKNOWN = 5,
};

// ---- DownloadRecord ----

struct IDownloadRecord : IUnknown {
    static constexpr IID kIid = IID_IDownloadRecord;

    virtual HRESULT ConnectTo(const std::string& Ip, long Port, const std::string& UserName,
                              const std::string& Password) = 0;
    // Year is two digits (year minus 2000). The file appears under
    // SaveFileName only once it has arrived whole.
    virtual HRESULT DownloadFile(const std::string& SaveFileName, long CamNo, long Year, long Month, long Day,
                                 const std::string& DownloadFileName) = 0;
    virtual HRESULT StopDownload() = 0;
};

struct _IDownloadRecordEvents : IUnknown {
    static constexpr IID kIid = DIID__IDownloadRecordEvents;

    virtual HRESULT OnStatus(DL_RECORD_STATUS Status) = 0;
    // The bytes of the current file received so far.
    virtual HRESULT OnRecevieBytes(long getByte) = 0;
};

// ---- QueryRecordList ----

struct IQueryRecordList : IUnknown {
    static constexpr IID kIid = IID_IQueryRecordList;

    virtual HRESULT ConnectTo(const std::string& Ip, long Port, const std::string& UserName,
                              const std::string& Password) = 0;
    // YYMMDD is the day as six digits.
    virtual HRESULT QueryList(long CamNo, const std::string& YYMMDD, long fromHour, long fromMinute, long fromSecond,
                              long toHour, long toMinute, long toSecond) = 0;
    // In list order: names, sizes in KB, start texts "YYYY-MM-DD HH:MM:SS"
    // (the device's clock), play times in seconds.
    virtual HRESULT get_RecordList(std::vector<std::string>* pFileName, std::vector<long>* pFileSize,
                                   std::vector<std::string>* pStartTime, std::vector<long>* pPlayTime) = 0;
    // Year has four digits. The outcome arrives as OnStatus.
    virtual HRESULT QueryDateList(int Year, int Month, int Day) = 0;
    // The camera's days at 00:00, ascending; untouched while no day list is
    // loaded.
    virtual HRESULT get_QueryDateListByCamera(long Camera, std::vector<DATE>* pvar) = 0;
};

struct _IQueryRecordListEvents : IUnknown {
    static constexpr IID kIid = DIID__IQueryRecordListEvents;

    virtual HRESULT OnStatus(QUERY_LIST_STATUS Status) = 0;
};

// ---- RemoteExport ----

struct IRemoteExport : IUnknown {
    static constexpr IID kIid = IID_IRemoteExport;

    virtual HRESULT SetDvr(const std::string* Ip, long Port, const std::string* UserName,
                           const std::string* Password) = 0;
    virtual HRESULT Start() = 0;
    virtual HRESULT Stop() = 0;
    // A picture of Width x Height 24-bit pixels (BGR, rows top-down), of
    // `length` bytes; TimeStamp in milliseconds. The rows are reversed in
    // place.
    virtual HRESULT PushVideo(unsigned char* data, long length, long Width, long Height, long TimeStamp) = 0;
    virtual HRESULT SetResolution(long Width, long Height) = 0;
    // Where Start writes; Start refuses while it is empty.
    virtual HRESULT put_SavePath(const std::string& Path) = 0;
    virtual HRESULT get_SavePath(std::string* pPath) = 0;
    virtual HRESULT Test() = 0;
};
