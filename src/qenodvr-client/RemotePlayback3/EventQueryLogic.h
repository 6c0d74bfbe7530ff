#pragma once

// The DVR event query's rules as plain code: the records it keeps, the
// grid it builds from the query's pages, the camera lists of an event, the
// start of an event's playback with its pre-record time, and the text and
// CSV exports.

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace playback {

// What the playback window hands the query window.
struct QueryInfo {
    std::string Host;
    int Port = 0;
    std::string UserName;
    std::string Password;
    std::string Date;  // "yymmdd"
    int Language = 0;  // 0: the query window's own
};

// One event of the DVR's log; texts in UTF-8.
struct LOG_DATA {
    int No = 0;
    std::string EventType;
    std::string LogType;
    std::string Time;     // "YYYY-MM-DD HH:MM:SS"
    std::string Content;
    std::string Cameras;  // camera numbers from 1, separated by ","; may be empty
};

using GridRow = std::array<std::string, 5>;

// The result grid as the window shows it: row 0 is the header, then one
// row per event; after a full page a spare empty row waits for the next.
class EventLogGrid {
public:
    static constexpr int kPageSize = 100;

    // The header and one row saying `noData` in its last cell.
    void Reset(const GridRow& header, const std::string& noData);
    // Takes the page just added at the end of `logs` (n events): the rows
    // grow by n and are written from the events; a page short of a full
    // one leaves no spare row.
    void Append(const std::vector<LOG_DATA>& logs, int n);

    const std::vector<GridRow>& Rows() const { return rows_; }
    int RowCount() const { return static_cast<int>(rows_.size()); }

private:
    std::vector<GridRow> rows_;
};

// "1,2,...,K" with K the smaller of the DVR's camera count and the most
// cameras a playback shows.
std::string DefaultCameraList(int cameraCount, int maxPlay);

// The camera numbers (from 1) of a list in order: pieces separated by ",",
// empty pieces, pieces that are no number and numbers outside
// 1..cameraCount skipped; at most `limit` of them.
std::vector<int> CameraNumbers(const std::string& list, int cameraCount, int limit);

// Numbers joined by ",".
std::string JoinNumbers(const std::vector<int>& numbers);

// The pre-record choices of the query window and the seconds each takes
// off an event's time (one more than it says); no choice takes 1.
inline constexpr std::array<const char*, 7> kPreRecordItems = {" 0 sec", " 5 sec", "10 sec", "15 sec",
                                                               "20 sec", "30 sec", "60 sec"};
int PreRecordSeconds(int choice);

// An event's start: year minus 2000, month, day, hour, minute, second.
struct PlayStart {
    int yy = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool operator==(const PlayStart&) const = default;
};
// The moment of an event's time text less `seconds`, across day, month
// and year ends; nullopt for a text that names no moment.
std::optional<PlayStart> PlayStartOf(const std::string& time, int seconds);

// One exported line without its line end: the five cells padded to 7, 13,
// 11 and 22 characters (the last bare, nothing cut), or joined by "," with
// a cell holding a blank, a control character, a comma or a double quote
// quoted and its quotes doubled.
std::string TextLine(const GridRow& row);
std::string CsvLine(const GridRow& row);
// The whole export, one line per row ending in CR LF.
std::string ExportText(const std::vector<GridRow>& rows);
std::string ExportCsv(const std::vector<GridRow>& rows);

}  // namespace playback
