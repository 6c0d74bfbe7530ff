#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backup/data/BackupTypes.h"
#include "platform/ComDate.h"

// Readers of the DVR's replies that the file-list thread asks for: the
// recording time map, the older date list and the file list. Each is
// bounded: a reply is read only up to its first zero byte (the replies are
// single-byte text), a camera keeps at most kMaxDatesPerCamera dates, and
// every number is checked before it is used.
namespace backup::lists {

// Dates "yyyy-mm-dd" per camera, in the order the DVR reported them.
using DateLists = std::array<std::vector<std::string>, kCameras>;

// A century of days; a reply that lists more is no recording calendar.
inline constexpr std::size_t kMaxDatesPerCamera = 36600;
// Longest token of the older date list that is still read.
inline constexpr std::size_t kMaxOlderToken = 999;

// The XML time map: the first `cam` child of the root whose `no` is the
// camera number in decimal feeds that camera; its `date` children give dates
// from their `name` ("yymmdd", or "yyyy-mm-dd" as newer devices write it)
// until a child without one; a child of another name is skipped. A body
// that is no XML, or a name that is no date, ends the reading; what was read
// stays.
void ReadTimemapDates(std::string_view body, DateLists& lists);

enum class OlderDatesRead {
    kRead,
    kAccessDenied,  // "@Access Denied!!": nothing read
};
// The older date list: tokens cut at any of "~@#"; a token beginning with
// "[" starts the next camera (the first camera 0); other tokens of the form
// "yyyy-mm-dd" are the current camera's dates. Tokens before the first
// camera, after the 64th, longer than kMaxOlderToken or of another form
// are skipped.
OlderDatesRead ReadOlderDateList(std::string_view body, DateLists& lists);

// One row of a file list.
struct FileRow {
    std::string name;
    std::int64_t size = 0;     // bytes
    std::int64_t start = 0;    // seconds since 1970-01-01 00:00:00, no zone
    std::int64_t seconds = 0;  // length
};

// A start in seconds since 1970 as a date-time without any zone shift;
// nullopt outside the years 100 to 9999.
std::optional<DATE> StartDate(std::int64_t secondsSince1970);

enum class FileListRead {
    kRead,          // a file list, read to its end or to its first bad row
    kAccessDenied,  // "@Access Denied!!"
    kNotAList,      // the first token is not "FILELIST"
};
// The file list "FILELIST#...\n" then "name:size:start:length" lines, cut
// as strtok cuts with the separators of each field. Every complete row goes
// to `onRow` in order; a row whose size is no decimal of 0 up to 2^53,
// whose start is no time of the years 100 to 9999 or whose length is no
// 32-bit decimal ends the list, as does `onRow` answering false.
FileListRead ReadFileList(std::string_view body, const std::function<bool(const FileRow&)>& onRow);

}  // namespace backup::lists
