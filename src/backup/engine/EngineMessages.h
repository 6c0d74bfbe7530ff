#pragma once

#include <cstdint>
#include <string>

#include "platform/ComDate.h"
#include "platform/Message.h"

// The window messages and status codes between fennick's scheduler, its
// tasks, their worker threads and the main window.
namespace backup {

inline constexpr UINT kMsgDiskShort = WM_USER + 4;       // 1028: 6620 and the drive, or 0 and 0
inline constexpr UINT kMsgTaskEnded = WM_USER + 5;       // 1029: DVR index
inline constexpr UINT kMsgStatus = WM_USER + 6;          // 1030: status code, DVR index or value
inline constexpr UINT kMsgNewDate = WM_USER + 10;        // 1034: DVR index, 1
inline constexpr UINT kMsgNewFiles = WM_USER + 11;       // 1035: DVR index, 0 (or 0, 0: run the disk check)
inline constexpr UINT kMsgListDone = WM_USER + 15;       // 1039
inline constexpr UINT kMsgLocalFileFailed = WM_USER + 60;  // 1084: slot, 6
inline constexpr UINT kMsgDownloadResult = WM_USER + 99;   // 1123: slot, result
// The scheduler's own: the recycling pass goes on after each day, so the
// event loop runs between days.
inline constexpr UINT kMsgRecycleStep = WM_USER + 300;

// BackupStatusCode: the codes of 1030 that the engine raises.
enum BackupStatusCode : int {
    kStatusDownloaded = 6110,
    kStatusDownloadFailed = 6121,
    kStatusFileError = 6122,
    kStatusNotAuthorized = 6123,
    kStatusNotFound = 6126,
    kStatusDownloadStarted = 6140,
    kStatusDiskCheckBegins = 6210,
    kStatusDriveShort = 6220,
    kStatusRecycled = 6221,
    kStatusDiskCheckEnds = 6230,
    kStatusTaskStarted = 6410,
    kStatusTaskEnded = 6420,
    kStatusListStarted = 6710,
    kStatusListFinished = 6720,
    kStatusListThreadEnded = 7200,
};
// wParam of 1028 when recycling left a drive short.
inline constexpr WPARAM kDiskShortNothingLeft = 6620;

// The results of a download (lParam of 1123).
enum DownloadResult : int {
    kDownloadNotFound = 0,     // HTTP 404
    kDownloadFailed = 1,       // no connection, a time-out, a stop or another status
    kDownloadWrongSize = 2,    // whole, but not of the listed size
    kDownloadNotAuthorized = 5,
    kDownloadNoLocalFile = 6,  // the local file could not be made
    kDownloadComplete = 100,
};

// The file a download status code (6110 ... 6140) is about, as the task
// knew it when it raised the code; the slot may have moved on by the time
// the main window handles the code.
struct StatusFile {
    int camera = 0;
    std::string videoDate;
    std::string fileName;
};

// One download slot: filled by the task when a download starts, its
// progress kept by the download's events. Everything runs on the main
// thread, which the console reads it on too.
struct DOWNLOADERINFO {
    int slot = 0;
    int camera = 0;
    std::int64_t fileSize = 0;  // the listed size in bytes
    std::int64_t fileIndex = 0;  // fInd of the file's row
    std::string fileName;
    std::int64_t received = 0;  // bytes of this file so far
    double speed = 0;           // bytes a millisecond
    std::int64_t secondsLeft = 0;
    int bandwidth = 0;          // the task's limit when the download began
    double percent = 0;
    std::string videoDate;  // "yyyy-mm-dd", the key of its statistics row
    std::string localPath;
    double receivedMB = 0;  // MB (1,000,000 bytes) since the task began, in steps of more than 200 ms
};

}  // namespace backup
