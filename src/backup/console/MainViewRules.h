#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backup/data/DbValue.h"

// The figures the main window shows, worked out without widgets: the
// statistics columns of the DVR, camera and date pages, the parameter rows,
// the one-second refresh of the task list and the download totals, and the
// verdict of a DVR's product information. The window's handlers call these
// and copy the texts into their controls.
namespace fennick::views {

// --- statistics rows --------------------------------------------------------

// Counts and sizes (MB) of one totalstatic or CAMSTATIC row, by state:
// total, waiting, downloaded, not found, CRC error, recycled.
struct Stats {
    std::array<std::int64_t, 6> files{};
    std::array<double, 6> sizes{};

    void Add(const Stats& other);
    std::int64_t total() const { return files[0]; }
    std::int64_t waiting() const { return files[1]; }
    double totalSize() const { return sizes[0]; }
    double waitingSize() const { return sizes[1]; }
};

// (files − waiting) / (files + 10^-8) × 100: files in any state but waiting
// count as done, and an empty DVR is 0, not a division by zero.
double FinishedShare(std::int64_t files, std::int64_t waiting);

// Reads the twelve figures in table order (totalfiles, totalsize, wait,
// waitsize, download, downloadsize, notfound, notfoundsize, crcerror,
// crcerrorsize, recycle, recyclesize) from `row` starting at `first`. A
// size below 0.0001 is 0. Null when the row is too short.
std::optional<Stats> ReadStats(const backup::DbRow& row, std::size_t first);

// The thirteen statistics cells: the twelve figures (counts whole, sizes
// "%.2f") and the finished share ("%.2f %").
std::array<std::string, 13> StatTexts(const Stats& stats);

// --- the DVR page ------------------------------------------------------------

struct Bar {
    int maximum = 0;
    int position = 0;
};

// The labels, bars and pie of a DVR's summed statistics.
struct DvrSummary {
    std::string backupFiles;  // LABEL_BackupFiles
    std::string backupSize;   // LABEL_Backupsize
    std::string remain;       // LABEL_Remain
    std::string percent;      // LABEL_Percent
    std::array<Bar, 4> bars;  // PROGRESSBAR_1 to _4 (minimum 0)
    double completed = 0;     // the pie's "Completed" slice
    std::optional<double> remaining;  // the "Remain" slice, when below 100
};
DvrSummary Summarize(const Stats& sums);

// One row of the parameter grid: its label and, when present, its value.
struct ParameterRow {
    std::string label;
    std::optional<std::string> value;
};

// The labels' texts (IDS_303 ... of the window).
struct ParameterLabels {
    std::string startTime, targetDirectory, limitBandwidth, noLimit, backupCamera, backupSchedule, enable, disable;
};

// The parameter grid from row 1 on. A label whose value is missing is
// written over by the next label; the last entry's index + 1 is the row
// count. `get` answers an item ("startDateTime", "dir", ...) or "".
// `dateTime` rewrites a stored date-time text in the program's format
// (nullopt: the text is no date-time and is shown as it is).
std::vector<ParameterRow> ParameterRows(const std::function<std::string(const std::string&)>& get,
                                        const ParameterLabels& labels,
                                        const std::function<std::optional<std::string>(const std::string&)>& dateTime);

// "1,3" for "1010": camera numbers whose character is "1" among the first
// `cameras` characters ("" reads as 64).
std::string BackupCameraList(const std::string& backupCam, const std::string& cameras);

// --- the one-second refresh --------------------------------------------------

// A DVR's task as the refresh sees it: its first download slot. The two
// fields the refresh takes back are references into the slot.
struct TaskView {
    int camera = 0;
    std::string fileName;
    std::string videoDate;
    double percent = 0;
    double* speed = nullptr;       // bytes per millisecond = KB/s
    double* receivedMB = nullptr;  // MB since the last count
    bool listing = false;          // a file-list run goes on
};

// One DVR of the refresh.
struct DvrView {
    std::string name;
    bool open = false;  // its database is open
    // totalstatic's sums (rows, files, size, waiting, waiting size); nullopt
    // when the query failed.
    std::optional<std::array<double, 5>> totals;
    std::optional<TaskView> task;
    bool enabled = false;  // BACKUP_ENABLE "1"
    bool connected = false;  // connectState "OK"
    bool suspended = false;
    bool onceOnly = false;
};

struct RefreshTexts {
    std::string stop, transfering, suspend, finished, wait, disconnect, updating;
    std::string speedLabel;  // IDS_413 "Download Speed: %.2f KB/s"
    std::string totalLabel;  // IDS_414 "TotalDownload: %.2f MB"
};

// What one refresh writes; a cell left as nullopt keeps its text.
struct RefreshResult {
    bool running = false;
    int rows = 0;  // row count of both grids (running only)
    std::vector<std::array<std::optional<std::string>, 9>> taskRows;  // index i: row i + 1
    std::vector<std::optional<std::string>> downloadNames;
    std::vector<std::optional<std::string>> downloadMB;
    std::optional<std::string> statusRate;  // status bar panel 1
    std::optional<std::string> speedLabel;
    std::optional<std::string> totalLabel;
    std::optional<int> graphPoint;  // a red bar of this height
};

// The state of the refresh between ticks (the window's m_LastRefreshTick,
// m_RateCellTick, m_DvrDownloadMB, m_TotalDownloadMB). Ticks are the 32-bit
// millisecond count of the window's clock; differences are unsigned, so a
// count that wraps still gives the right span.
class StatisticsRefresh {
public:
    // `now` is read afresh where the rules use it.
    RefreshResult Run(bool running, std::vector<DvrView>& dvrs, int maxTaskInfo, const std::function<std::uint32_t()>& now,
                      const RefreshTexts& texts);
    // BUTTON_Resetstatistic: the amounts, not the rate history.
    std::string Reset(const RefreshTexts& texts);

    double totalMB() const { return totalMB_; }
    double dvrMB(int i) const { return dvrMB_.at(static_cast<std::size_t>(i)); }

private:
    std::uint32_t lastRefreshTick_ = 0;
    std::uint32_t rateCellTick_ = 0;
    std::array<double, 64> dvrMB_{};
    double totalMB_ = 0;
};

// "100.00 %" style: the completion of totalstatic's sums; "0.00%" (no blank)
// for a failed query; "" for a DVR whose database is not open.
std::string CompletionText(bool open, const std::optional<std::array<double, 5>>& totals);

// --- the product check --------------------------------------------------------

// The tree image and result of a DVR's product-information check.
struct ProductVerdict {
    int image = 0;   // 0 passed, 1 old version, 2 unreachable, 5 401, 6 other status, 7 timed out
    int result = 0;  // 0 passed, 1 refused, 2 not reachable
    bool camerasChanged = false;  // the DVR's channel count differs from a configured, non-zero one
};

// `sendResult` is SendGetRequest's (0 read, 1 no connection, 2 timed out);
// `configuredCameras` the profile's camera count of the DVR.
ProductVerdict JudgeProductInfo(int sendResult, int status, const std::string& body, int configuredCameras);

}  // namespace fennick::views
