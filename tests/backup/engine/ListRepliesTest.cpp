/*
 * Feeds literal device replies to three list readers and checks what each takes from them,
 * including how far it gets in a damaged one. The two date readers fill a DateLists indexed by
 * camera from 0, while ReadFileList hands its rows to a callback one by one. ReadOlderDateList and
 * ReadFileList also return how the reply was understood; ReadTimemapDates is judged by its lists
 * alone. Each case starts with empty lists, so dates of one row cannot show up in the next.
 */
#include <gtest/gtest.h>

#include "backup/engine/ListReplies.h"

using namespace backup::lists;

namespace {

using Dates = std::vector<std::string>;

// The number 00 is not taken for 0, and 050102 is widened to 2005-01-02. A bad name such as 05x102
// stops the whole reading, which is why camera 1 stays empty in that row.
TEST(TimemapReader, CamerasAreFoundByNumberAndDatesReadUntilAChildWithoutName) {
    struct Case {
        const char* what;
        // A std::string, not a plain pointer, because one body carries a zero byte in its middle
        // that must reach the reader.
        std::string body;
        Dates camera0, camera1;
    } cases[] = {
        {"camera 1 stands before camera 0",
         "<supervision><cam no=\"1\"><date name=\"050103\"/></cam><cam no=\"0\"><date name=\"050102\"/>"
         "<date name=\"050103\"/></cam></supervision>",
         {"2005-01-02", "2005-01-03"}, {"2005-01-03"}},
        {"no 00 is no camera", "<supervision><cam no=\"00\"><date name=\"050102\"/></cam></supervision>", {}, {}},
        {"a date without a name ends the camera",
         "<supervision><cam no=\"0\"><date name=\"050102\"/><date/><date name=\"050104\"/></cam></supervision>",
         {"2005-01-02"}, {}},
        {"another child is skipped",
         "<supervision><cam no=\"0\"><hour name=\"12\"/><date name=\"050102\"/></cam></supervision>",
         {"2005-01-02"}, {}},
        {"dates written in full, as newer devices do",
         "<supervision><cam no=\"0\"><date name=\"2024-03-09\"/></cam></supervision>", {"2024-03-09"}, {}},
        {"a name that is no date ends the reading, what was read stays",
         "<supervision><cam no=\"0\"><date name=\"050102\"/><date name=\"05x102\"/></cam>"
         "<cam no=\"1\"><date name=\"050102\"/></cam></supervision>",
         {"2005-01-02"}, {}},
        {"no XML", "FILELIST#", {}, {}},
        {"nothing after a zero byte",
         std::string("<supervision><cam no=\"0\"><date name=\"050102\"/></cam>") + '\0' + "</supervision>", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DateLists lists;
        ReadTimemapDates(c.body, lists);
        EXPECT_EQ(lists[0], c.camera0);
        EXPECT_EQ(lists[1], c.camera1);
    }
}

// Brackets count from 1, so [1] fills index 0. In the denied row a good date stands before the
// message, yet the lists must come out empty.
TEST(OlderDateListReader, CamerasFollowTheBracketTokens) {
    struct Case {
        const char* what;
        std::string body;
        OlderDatesRead read;
        Dates camera0, camera1;
    } cases[] = {
        {"the documented example", "[1]~2005-01-02~2005-01-03#[2]~2005-01-03", OlderDatesRead::kRead,
         {"2005-01-02", "2005-01-03"}, {"2005-01-03"}},
        {"runs of separators cut once, tokens before a camera are skipped", "2005-01-01~~[1]@@#2005-01-02",
         OlderDatesRead::kRead, {"2005-01-02"}, {}},
        {"tokens that are no date are skipped", "[1]~050102~2005-13-01~2005-01-02x~2005-01-02",
         OlderDatesRead::kRead, {"2005-01-02"}, {}},
        {"denied", "[1]~2005-01-02@Access Denied!!", OlderDatesRead::kAccessDenied, {}, {}},
        {"an overlong token", "[1]~" + std::string(1000, '2'), OlderDatesRead::kRead, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DateLists lists;
        EXPECT_EQ(ReadOlderDateList(c.body, lists), c.read);
        EXPECT_EQ(lists[0], c.camera0);
        EXPECT_EQ(lists[1], c.camera1);
    }
    // Blocks after the 64th camera are not read.
    std::string many;
    // Writes 65 blocks, one more than there are cameras; [64] is the last that counts and lands at
    // index 63.
    for (int i = 1; i <= 65; ++i) many += "[" + std::to_string(i) + "]~2005-01-02~";
    DateLists lists;
    ReadOlderDateList(many, lists);
    EXPECT_EQ(lists[63], Dates{"2005-01-02"});
}

// A row is name, size, start in Unix seconds and length in seconds. A bad row keeps the ones
// before it and still gives kRead, whatever count the first line announces: the 12x case says 3
// and yields one name.
TEST(FileListReader, RowsUpToTheFirstBadOne) {
    struct Case {
        const char* what;
        std::string body;
        FileListRead read;
        std::vector<std::string> names;
    } cases[] = {
        {"two rows", "FILELIST#2\na:100:1104537600:60\nb:200:1104537660:60\n", FileListRead::kRead, {"a", "b"}},
        {"just FILELIST is an empty list", "FILELIST", FileListRead::kRead, {}},
        {"FILELISTS is none", "FILELISTS#1\na:1:1:1\n", FileListRead::kNotAList, {}},
        {"denied", "FILELIST#1\n@Access Denied!!", FileListRead::kAccessDenied, {}},
        {"a size of 12x ends the list", "FILELIST#3\na:1:1104537600:60\nb:12x:1104537600:60\nc:1:1104537600:60\n",
         FileListRead::kRead, {"a"}},
        {"a row cut short ends it", "FILELIST#2\na:1:1104537600:60\nb:1:1104537600", FileListRead::kRead, {"a"}},
        {"a 3 GB file is read whole", "FILELIST#1\nbig:3000000000:1104537600:60\n", FileListRead::kRead, {"big"}},
        {"a length beyond 32 bits ends it", "FILELIST#1\na:1:1104537600:4294967296\n", FileListRead::kRead, {}},
        {"a start past the year 9999 ends it", "FILELIST#1\na:1:999999999999:1\n", FileListRead::kRead, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<backup::lists::FileRow> rows;
        // Answers true for each row, so a list ends here by its own text alone.
        EXPECT_EQ(ReadFileList(c.body, [&](const backup::lists::FileRow& r) {
                      rows.push_back(r);
                      return true;
                  }),
                  c.read);
        std::vector<std::string> names;
        for (const backup::lists::FileRow& r : rows) names.push_back(r.name);
        EXPECT_EQ(names, c.names);
    }
    std::vector<backup::lists::FileRow> rows;
    ReadFileList("FILELIST#1\nbig:3000000000:1104537600:900\n", [&](const backup::lists::FileRow& r) {
        rows.push_back(r);
        return true;
    });
    ASSERT_EQ(rows.size(), 1u);
    // Above 2147483647, the largest signed 32-bit number, so the size needs a wider type.
    EXPECT_EQ(rows[0].size, 3000000000LL);
    EXPECT_EQ(rows[0].seconds, 900);
    // 1104537600 / 86400 = 12784 days after 1970-01-01, which is day 25569 on the DATE scale; the
    // sum is 38353.
    EXPECT_NEAR(*StartDate(rows[0].start), 38353.0, 1e-9);  // 2005-01-01 00:00:00, no zone shift
}

}  // namespace
