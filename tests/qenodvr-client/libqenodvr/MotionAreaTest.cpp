/*
 * Exercises the editor for a 40 by 30 grid of motion cells, through its hexadecimal mask text and
 * through mouse drags given in picture pixels. Text set on the editor is read back both as cells
 * and as normalised text, so parsing and writing are checked against each other. Drags run as
 * Press, Move and Release, with the draw mode set beforehand deciding whether cells are marked or
 * cleared. The last test adds an allowed area, which limits what a drag marks and what is drawn.
 */
#include <gtest/gtest.h>

#include <string>

#include "qenodvr-client/libqenodvr/MotionArea.h"

namespace motion = qenodvr::motion;

namespace {

std::string Zeros(std::size_t n) { return std::string(n, '0'); }

// The marked cells as (column, row) pairs, row by row.
std::vector<std::pair<int, int>> MarkedCells(const motion::AreaEditor& e) {
    std::vector<std::pair<int, int>> cells;
    for (int r = 0; r < motion::kRows; ++r) {
        for (int c = 0; c < motion::kColumns; ++c) {
            if (e.Marked(c, r)) cells.emplace_back(c, r);
        }
    }
    return cells;
}

}  // namespace

// Each row of 40 cells takes five bytes, or ten digits, and the highest bit of a byte is its
// leftmost cell. So "AB", 1010 1011 in binary, marks columns 0, 2, 4, 6 and 7, and "0001" marks
// column 8 + 7 = 15. Whatever the input's length or case, the text given back has 300 upper-case
// digits.
TEST(MotionMask, TextsAndGrids) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::pair<int, int>> cells;  // (column, row); every marked cell
        std::string written;                     // what GetMaskText gives back
    } cases[] = {
        {"empty", Zeros(300), {}, Zeros(300)},
        {"top left", "80" + Zeros(298), {{0, 0}}, "80" + Zeros(298)},
        {"bit 0 of the second byte", "0001" + Zeros(296), {{15, 0}}, "0001" + Zeros(296)},
        {"bottom right", Zeros(298) + "01", {{39, 29}}, Zeros(298) + "01"},
        {"lower case", "ab" + Zeros(298), {{0, 0}, {2, 0}, {4, 0}, {6, 0}, {7, 0}}, "AB" + Zeros(298)},
        {"past the 300th ignored", "80" + Zeros(298) + "FFFF", {{0, 0}}, "80" + Zeros(298)},
        {"short text: the rest 0", "C0", {{0, 0}, {1, 0}}, "C0" + Zeros(298)},
        {"odd length: the half pair 0", "808", {{0, 0}}, "80" + Zeros(298)},
        {"not hexadecimal: that pair 0", "G180" + Zeros(296), {{8, 0}}, "0080" + Zeros(296)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        motion::AreaEditor e;
        e.SetMask(c.text);
        EXPECT_EQ(MarkedCells(e), c.cells);
        EXPECT_EQ(e.Mask(), c.written);
    }

    motion::AreaEditor all;
    EXPECT_EQ(all.Mask(), Zeros(300));
    all.SetAll(true);
    EXPECT_EQ(all.Mask(), std::string(300, 'F'));
}

// Cells are 8 by 8 pixels: (20, 10) falls in column 2, row 1, so the drag from (5, 5) covers three
// columns and two rows. Each Move works out the rectangle anew from the pressed cell, and cells it
// no longer covers return to their state before the drag.
TEST(MotionArea, ADragMarksItsRectangleAndShrinksWhenMovedBack) {
    motion::AreaEditor e;
    e.SetDrawMode(true);
    e.Press(true, 5, 5);
    EXPECT_EQ(MarkedCells(e), (std::vector<std::pair<int, int>>{{0, 0}}));
    ASSERT_TRUE(e.Move(20, 10));
    EXPECT_EQ(MarkedCells(e), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}));
    ASSERT_TRUE(e.Move(5, 5));
    EXPECT_EQ(MarkedCells(e), (std::vector<std::pair<int, int>>{{0, 0}}));
    // Beyond the picture: to its last cells.
    ASSERT_TRUE(e.Move(-50, 9000));
    EXPECT_TRUE(e.Marked(0, 29));
    EXPECT_TRUE(e.Release());
    EXPECT_FALSE(e.Move(100, 100)) << "the drag has ended";

    // Clearing from a full grid, and a second drag starts from what the
    // first one left.
    e.SetAll(true);
    e.SetDrawMode(false);
    // Pixel (316, 236) is cell (39, 29) and (300, 230) is cell (37, 28), so the drag clears
    // columns 37 to 39 in rows 28 and 29. Cell (36, 28) lies just outside and must stay marked.
    e.Press(true, 316, 236);
    e.Move(300, 230);
    e.Release();
    EXPECT_FALSE(e.Marked(39, 29));
    EXPECT_FALSE(e.Marked(37, 28));
    EXPECT_TRUE(e.Marked(36, 28));
}

// The first argument of Press tells the left button from the right. With false no drag begins, so
// the following Move returns false and changes no cell.
TEST(MotionArea, ARightPressStartsNoDrag) {
    motion::AreaEditor e;
    e.SetDrawMode(true);
    e.Press(false, 50, 50);
    EXPECT_FALSE(e.Dragging());
    EXPECT_FALSE(e.Move(100, 100));
    EXPECT_TRUE(MarkedCells(e).empty());
}

TEST(MotionArea, RestrictedUseMarksOnlyInsideTheAllowedArea) {
    // The left half (columns 0..19): bytes 0..1 full, byte 2 its upper half.
    std::string left;
    for (int r = 0; r < motion::kRows; ++r) left += "FFFFF00000";
    motion::AreaEditor e;
    e.SetAllowed(left);
    ASSERT_TRUE(e.Restricted());
    e.SetDrawMode(true);
    e.Press(true, 0, 0);
    // The drag spans the whole picture, yet the mask must equal the allowed area exactly: cells
    // outside it are skipped while the drag itself goes on.
    e.Move(319, 239);
    e.Release();
    EXPECT_EQ(e.Mask(), left);
    EXPECT_EQ(e.MarkOf(0, 0), motion::Mark::kRed);
    EXPECT_EQ(e.MarkOf(20, 0), motion::Mark::kNone);

    // SetAll marks everything; the right half is marked but not drawn.
    e.SetAll(true);
    EXPECT_EQ(e.Mask(), std::string(300, 'F'));
    EXPECT_EQ(e.MarkOf(39, 29), motion::Mark::kNone);
    e.SetAll(false);
    EXPECT_EQ(e.MarkOf(0, 0), motion::Mark::kYellow) << "allowed but not marked";
}
