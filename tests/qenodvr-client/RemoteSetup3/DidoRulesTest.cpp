// The DI/DO pages' plain rules: the count list by pairs and by product, the
// entry a DVR's count selects, hold times, link texts and table shapes.
#include "qenodvr-client/RemoteSetup3/DidoRules.h"

#include <gtest/gtest.h>

namespace {

namespace r3 = remotesetup3;
using Entries = std::vector<std::string>;

// With the new layout only the pairs count: equal numbers give "4 DI/DO", unequal ones "8 DI /2
// DO", and a product without pairs gets no entries. The old layout goes by product and channels
// and matches the product exactly, so "KP" and "mt5858" give an empty list.
TEST(DidoRules, TheCountListComesFromTheDvrsPairsOrItsProduct) {
    const struct {
        bool newLayout;
        const char* product;
        long channels;
        std::vector<r3::DidoPair> pairs;
        Entries entries;
    } cases[] = {
        // The first pair is never listed, an empty pair neither.
        {true, "kp", 16, {{0, 0}, {4, 4}}, {"4 DI/DO"}},
        {true, "kp", 16, {{4, 4}, {4, 4}, {8, 2}, {0, 0}}, {"4 DI/DO", "8 DI /2 DO"}},
        {true, "kp", 16, {{0, 0}}, {}},
        {true, "mt-5533", 16, {}, {}},
        {false, "mt-5533", 16, {{4, 4}, {8, 8}}, {"4DI/1DO", "8DI/2DO"}},
        {false, "mt-7733", 16, {}, {"4DI/DO", "8DI/DO"}},
        {false, "kp-7733", 4, {}, {"4DI/DO", "8DI/DO"}},
        {false, "kp", 16, {}, {"4DI/DO", "8DI/DO", "12DI/DO", "16DI/DO"}},
        {false, "kp+", 9, {}, {"4DI/DO", "8DI/DO"}},
        {false, "mt-5933", 3, {}, {}},
        {false, "KP", 16, {}, {}},
        {false, "mt5858", 16, {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(r3::DidoCountEntries(c.newLayout, c.product, c.channels, c.pairs), c.entries)
            << c.product << " " << c.newLayout << " " << c.channels;
    }
}

// Position is the input count in steps of four, after the cut: 12 inputs on 8 cameras become 8,
// hence position 2, while 7 rounds down to 1 and a negative count gives 0.
TEST(DidoRules, TheDvrsInputCountIsCutToItsCamerasBeforeItSelects) {
    const struct {
        long di;
        int cameras;
        int position;
    } cases[] = {{0, 16, 0}, {4, 16, 1}, {12, 8, 2}, {16, 16, 4}, {7, 16, 1}, {-4, 16, 0}};
    for (const auto& c : cases) EXPECT_EQ(r3::DidoCountPosition(c.di, c.cameras), c.position) << c.di;
    // The same position 2 means two outputs on one product and eight on the other, matching the
    // "8DI/2DO" and "8DI/DO" entries above.
    EXPECT_EQ(r3::DidoOutputCount("mt-5533", 2), 2);
    EXPECT_EQ(r3::DidoOutputCount("kp", 2), 8);
}

// A hold time that is not in the list gives no position instead of a nearby one. DidoNumber stops
// at the first character that is no digit, so "-3" is 0, and a number too long to hold must still
// come out positive.
TEST(DidoRules, HoldTimesAndNumbersReadAsLeadingDigits) {
    EXPECT_EQ(r3::DidoDurationPosition("30.0"), 2);
    EXPECT_EQ(r3::DidoDurationPosition("3600"), 8);
    EXPECT_EQ(r3::DidoDurationPosition("45.0"), std::nullopt);
    EXPECT_EQ(r3::DidoDurationPosition(""), std::nullopt);
    EXPECT_EQ(r3::DidoDurationPosition("x30"), std::nullopt);
    EXPECT_EQ(r3::DidoDurationText("30"), "30.0");
    EXPECT_EQ(r3::DidoNumber("12abc"), 12);
    EXPECT_EQ(r3::DidoNumber(""), 0);
    EXPECT_EQ(r3::DidoNumber("-3"), 0);
    EXPECT_GT(r3::DidoNumber("99999999999999999999"), 0);
}

TEST(DidoRules, LinkTextsReadByCharacterAndAnEmptyOneLeavesTheRow) {
    // A text shorter than 16 characters is filled up with zeros.
    const auto marks = r3::DidoLinkMarks("1010");
    ASSERT_TRUE(marks);
    EXPECT_EQ(r3::DidoLinkText(*marks), "1010000000000000");
    // Every digit but 0 is a mark, so the 2 and the 9 become 1 while "x" and "-" become 0. The
    // text has 20 characters, and the final 1 lies beyond the sixteenth and is dropped.
    EXPECT_EQ(r3::DidoLinkText(*r3::DidoLinkMarks("020x9-00000000000001")), "0100100000000000");
    EXPECT_FALSE(r3::DidoLinkMarks(""));
}

TEST(DidoRules, EachLinkTypeHasItsElementAttributeAndShape) {
    const struct {
        int type;
        const char* product;
        int position;
        bool input;
        const char* attribute;
        int rows, columns;
        bool transposed;
    } cases[] = {
        {r3::kDiToRecord, "kp", 2, true, "di2rec", 8, 12, false},
        {r3::kMotionToDo, "kp", 2, false, "motion2do", 8, 12, false},
        {r3::kVlossToDo, "mt-5533", 2, false, "vloss2do", 2, 12, false},
        {r3::kDiToDo, "mt-5533", 2, true, "di2do", 8, 2, false},
        {r3::kDiToDo, "kp", 3, true, "di2do", 12, 12, false},
        {r3::kSystemEventToDo, "kp", 1, false, "sysevent2do", 2, 4, true},
    };
    for (const auto& c : cases) {
        // All cases use 12 cameras. Position 2 stands for 8 inputs, so "di2do" of the mt-5533 is 8
        // rows by its 2 outputs, and "vloss2do" has those 2 outputs as rows against 12 cameras.
        const r3::DidoLinkShape s = r3::DidoLinkShapeOf(c.type, c.position, c.product, 12);
        EXPECT_EQ(s.input, c.input) << c.type;
        EXPECT_STREQ(s.attribute, c.attribute);
        EXPECT_EQ(s.rows, c.rows) << c.type;
        EXPECT_EQ(s.columns, c.columns) << c.type;
        EXPECT_EQ(s.transposed, c.transposed);
    }
}

}  // namespace
