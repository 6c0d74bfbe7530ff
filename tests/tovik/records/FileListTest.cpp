/*
 * Checks how the text reply of a recorder is turned into a list of recorded files, and how the
 * request path and day text are formed. Each reply goes through ReadFileList, which tells a list
 * from something else by its header and then takes lines until the first one it cannot accept.
 * Entries before that line are kept, so a damaged reply still gives a shorter list.
 */
#include <gtest/gtest.h>

#include "tovik/records/FileList.h"

namespace {

using tovik::FileListRead;
using tovik::ReadFileList;
using tovik::RecordFile;

}  // namespace

namespace tovik {
// Declared in the namespace of RecordFile because GoogleTest finds it by argument-dependent
// lookup; mismatches then print as readable fields.
void PrintTo(const RecordFile& f, std::ostream* out) {
    *out << "{" << f.name << ", " << f.sizeKb << " KB, " << f.start << ", " << f.playTime << " s}";
}
}  // namespace tovik

namespace {

struct Case {
    const char* what;
    std::string reply;
    FileListRead read;
    std::vector<RecordFile> files;
};

TEST(FileList, ReadsTheDevicesReplies) {
    // A line is name, size in bytes, start in seconds since 1970 UTC and play time. 1023 bytes
    // give 0 KB and 2048 give 2. The number after the header's # does not decide the length: a
    // header announcing 3 yields one entry when the second line is short. The upper limits are hit
    // exactly: 253402300800 is the first second of the year 10000, and 2199023255552 bytes are
    // 2^31 KB.
    const std::vector<Case> cases = {
        {"a header alone is an empty list", "FILELIST#0\n", FileListRead::List, {}},
        {"a header without its line feed too", "FILELIST", FileListRead::List, {}},
        {"leading line breaks are skipped", "\r\n\nFILELIST#1\na:2048:0:60\n", FileListRead::List,
         {{"a", 2, "1970-01-01 00:00:00", 60}}},
        {"sizes are whole KB, cut toward zero", "FILELIST#2\nsmall:1023:1710000000:5\nbig:2048:1710000001:6\n",
         FileListRead::List,
         {{"small", 0, "2024-03-09 16:00:00", 5}, {"big", 2, "2024-03-09 16:00:01", 6}}},
        {"the last line needs no line feed", "FILELIST#1\nc00_x:4096:86399:120", FileListRead::List,
         {{"c00_x", 4, "1970-01-01 23:59:59", 120}}},
        {"runs of separators count as one, CR LF endings", "FILELIST#1\r\n::f::10240:::60:7\r\n", FileListRead::List,
         {{"f", 10, "1970-01-01 00:01:00", 7}}},
        {"a short line ends the list", "FILELIST#3\na:1024:0:1\nb:2048:0\nc:3072:0:3\n", FileListRead::List,
         {{"a", 1, "1970-01-01 00:00:00", 1}}},
        {"an empty line ends the list", "FILELIST#2\na:1024:0:1\n\nc:3072:0:3\n", FileListRead::List,
         {{"a", 1, "1970-01-01 00:00:00", 1}}},
        {"a field that is no number ends the list", "FILELIST#2\na:1024:0:1\nb:12x:0:3\n", FileListRead::List,
         {{"a", 1, "1970-01-01 00:00:00", 1}}},
        {"negative sizes, starts and play times end the list", "FILELIST\na:-1:0:1\n", FileListRead::List, {}},
        {"a start past the year 9999 ends the list", "FILELIST\na:1:253402300800:1\n", FileListRead::List, {}},
        {"a size beyond 2^31 KB ends the list", "FILELIST\na:2199023255552:0:1\n", FileListRead::List, {}},
        {"an XML error page is no list", "<?xml version=\"1.0\"?><error/>", FileListRead::NotAList, {}},
        {"nor is a short or misspelt header", "FILELIS\na:1:0:1\n", FileListRead::NotAList, {}},
        {"nor an empty reply", "", FileListRead::NotAList, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The old entry must be gone after every reply, also when the reply is not a list.
        std::vector<RecordFile> files = {{"stale", 1, "x", 1}};
        EXPECT_EQ(ReadFileList(c.reply, files), c.read);
        EXPECT_EQ(files, c.files);
    }
}

TEST(FileList, BoundsNamesAndCounts) {
    std::vector<RecordFile> files;
    // The first name has just the longest length allowed and is taken; the second is one byte
    // longer.
    EXPECT_EQ(ReadFileList("FILELIST\n" + std::string(tovik::kMaxListedNameBytes, 'n') + ":1:0:1\n" +
                               std::string(tovik::kMaxListedNameBytes + 1, 'n') + ":1:0:1\n",
                           files),
              FileListRead::List);
    EXPECT_EQ(files.size(), 1u) << "a longer name ends the list";

    std::string many = "FILELIST\n";
    // Five lines more than the limit; the surplus is dropped and the list stays at the limit.
    for (std::size_t i = 0; i < tovik::kMaxListedFiles + 5; ++i) many += "f:1:0:1\n";
    ReadFileList(many, files);
    EXPECT_EQ(files.size(), tovik::kMaxListedFiles);
}

TEST(FileList, RequestsAndDayTexts) {
    // The camera is padded to three digits and each part of a time to two, with dashes between
    // them and + between the parameters.
    EXPECT_EQ(tovik::FileListPath(5, "050102", 0, 0, 0, 23, 59, 59),
              "/qaxil/crp/listfile?cam=005+ymd=050102+from=00-00-00+to=23-59-59");
    // A day is exactly six digits. The rows are empty, one digit short, one too long, a letter O
    // in place of a zero, a dash, and a plus sign that a plain number parser would accept.
    for (const char* bad : {"", "24031", "2403155", "24O315", "24-315", "+24031"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(tovik::IsDayText(bad));
    }
    EXPECT_TRUE(tovik::IsDayText("240315"));
}

}  // namespace
