#pragma once

// The device's list of recorded files ("/qaxil/crp/listfile"): its request
// and the reader of its plain-text reply.
//
// A reply is a first line beginning with "FILELIST" (the rest of that line,
// "#<count>" on the devices we know, is not read), then one line per file:
//   <name>:<size in bytes>:<start, seconds since 1970>:<play time, seconds>
// Runs of ':' count as one separator. Reading ends at the end of the text or
// at the first line that is no such file line; the lines before it stay.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovik {

struct RecordFile {
    std::string name;        // as the download request wants it back
    std::int32_t sizeKb = 0;  // bytes / 1024, truncated
    std::string start;       // "YYYY-MM-DD HH:MM:SS" of the start read as UTC
    std::int32_t playTime = 0;
    bool operator==(const RecordFile&) const = default;
};

enum class FileListRead {
    List,      // the reply was a file list (possibly empty)
    NotAList,  // the first line is not "FILELIST..."
};

// Bounds of a reply: longer replies are not read, further files and longer
// names end the list.
inline constexpr std::size_t kMaxFileListBytes = 8u << 20;
inline constexpr std::size_t kMaxListedFiles = 100000;
inline constexpr std::size_t kMaxListedNameBytes = 255;

// Empties `files`, then reads the reply into it.
FileListRead ReadFileList(std::string_view reply, std::vector<RecordFile>& files);

// "YYYY-MM-DD HH:MM:SS" of seconds since 1970 read as UTC; nullopt outside
// the years 1970 to 9999.
std::optional<std::string> UtcText(std::int64_t seconds);

// A day text the requests accept: six decimal digits.
bool IsDayText(std::string_view yymmdd);

// The list request of one camera (0..63) for a stretch of a day; the '+'
// separators stand as the device expects them.
std::string FileListPath(int camera, std::string_view yymmdd, int fromHour, int fromMinute, int fromSecond,
                         int toHour, int toMinute, int toSecond);

}  // namespace tovik
