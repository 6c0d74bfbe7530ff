/*
 * Converts a motion area between its cell grid and its hexadecimal text, and edits it by mouse.
 * During a drag the editor keeps two grids: the state at the press and the current one, which each
 * move rebuilds from the first. Every cell a drag touches goes through PaintCell, which applies
 * the draw mode and the allowed area.
 */
#include "qenodvr-client/libqenodvr/MotionArea.h"

#include <algorithm>
#include <cstdio>

namespace qenodvr::motion {

namespace {

// Returns -1 for a character that is no hexadecimal digit, which MaskFromText uses to skip the
// pair.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string MaskToText(const Grid& grid) {
    std::string text;
    text.reserve(kMaskTextLength);
    for (int r = 0; r < kRows; ++r) {
        for (int b = 0; b < kColumns / 8; ++b) {
            unsigned byte = 0;
            for (int bit = 0; bit < 8; ++bit) {
                // The leftmost cell takes the highest bit: with just cells 0 and 7 of a byte
                // marked, 0x80 and 0x01 give "81".
                if (grid[static_cast<std::size_t>(r)][static_cast<std::size_t>(b * 8 + bit)]) byte |= 0x80u >> bit;
            }
            char pair[3];
            std::snprintf(pair, sizeof pair, "%02X", byte);
            text += pair;
        }
    }
    return text;
}

Grid MaskFromText(std::string_view text) {
    Grid grid{};
    for (int r = 0; r < kRows; ++r) {
        for (int b = 0; b < kColumns / 8; ++b) {
            const std::size_t at = static_cast<std::size_t>((r * (kColumns / 8) + b) * 2);
            // A last digit without its partner is dropped, and all cells from there on stay 0. Row
            // 1, for example, starts at character 10.
            if (at + 1 >= text.size()) return grid;
            const int high = HexDigit(text[at]);
            const int low = HexDigit(text[at + 1]);
            // A bad pair leaves its eight cells at 0, and reading goes on with the next pair at
            // its usual place.
            if (high < 0 || low < 0) continue;
            const unsigned byte = static_cast<unsigned>(high * 16 + low);
            for (int bit = 0; bit < 8; ++bit) {
                grid[static_cast<std::size_t>(r)][static_cast<std::size_t>(b * 8 + bit)] = (byte & (0x80u >> bit)) ? 1 : 0;
            }
        }
    }
    return grid;
}

void AreaEditor::SetAll(bool on) {
    for (auto& row : marked_) row.fill(on ? 1 : 0);
    // The press state follows along, so a move during a drag starts from the new fill instead of
    // bringing the old cells back.
    pressed_ = marked_;
}

void AreaEditor::SetMask(std::string_view text) { marked_ = MaskFromText(text); }

void AreaEditor::SetAllowed(std::string_view text) {
    allowed_ = MaskFromText(text);
    restricted_ = true;
}

void AreaEditor::PaintCell(int x, int y) {
    // Points outside the picture count for the nearest edge cell: x = 400 is clamped to 319 and
    // gives column 39.
    const int c = std::clamp(x, 0, kWidth - 1) / kCellSize;
    const int r = std::clamp(y, 0, kHeight - 1) / kCellSize;
    auto& cell = marked_[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
    // Clearing works everywhere; only marking asks the allowed area, and a cell outside it keeps
    // its value.
    if (!drawMark_) {
        cell = 0;
    } else if (!restricted_ || allowed_[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]) {
        cell = 1;
    }
}

void AreaEditor::Press(bool leftButton, int x, int y) {
    if (!leftButton) return;
    dragging_ = true;
    startX_ = endX_ = x;
    startY_ = endY_ = y;
    pressed_ = marked_;
    PaintCell(x, y);
}

bool AreaEditor::Move(int x, int y) {
    if (!dragging_) return false;
    // Starting over from the press state is what lets the rectangle shrink. A press at (20, 20)
    // moved to (50, 30) covers columns 2 to 6 and rows 2 to 3, ten cells.
    marked_ = pressed_;
    endX_ = std::clamp(x, 0, kWidth - 1);
    endY_ = std::clamp(y, 0, kHeight - 1);
    const int c0 = std::clamp(std::min(startX_, endX_), 0, kWidth - 1) / kCellSize;
    const int c1 = std::clamp(std::max(startX_, endX_), 0, kWidth - 1) / kCellSize;
    const int r0 = std::clamp(std::min(startY_, endY_), 0, kHeight - 1) / kCellSize;
    const int r1 = std::clamp(std::max(startY_, endY_), 0, kHeight - 1) / kCellSize;
    for (int r = r0; r <= r1; ++r) {
        // PaintCell takes pixels, so the cell's top left corner is passed and divides back to the
        // same cell.
        for (int c = c0; c <= c1; ++c) PaintCell(c * kCellSize, r * kCellSize);
    }
    return true;
}

bool AreaEditor::Release() {
    if (!dragging_) return false;
    dragging_ = false;
    pressed_ = marked_;
    return true;
}

bool AreaEditor::Marked(int column, int row) const {
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows) return false;
    return marked_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] != 0;
}

Mark AreaEditor::MarkOf(int column, int row) const {
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows) return Mark::kNone;
    const bool marked = Marked(column, row);
    if (!restricted_) return marked ? Mark::kRed : Mark::kNone;
    const bool allowed = allowed_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] != 0;
    // In restricted use a cell outside the allowed area shows nothing, even if it is marked in the
    // mask.
    if (!allowed) return Mark::kNone;
    return marked ? Mark::kRed : Mark::kYellow;
}

}  // namespace qenodvr::motion
