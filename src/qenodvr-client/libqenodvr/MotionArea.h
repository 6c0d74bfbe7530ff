#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// A camera's motion-detection area: 40 x 30 cells of 8 x 8 pixels over a
// 320 x 240 picture, and its exchange text: 30 rows from the top, each 5
// bytes as two upper-case hexadecimal digits, the leftmost cell of a byte in
// its highest bit. Plain logic of the motion area editors.
namespace qenodvr::motion {

inline constexpr int kColumns = 40;
inline constexpr int kRows = 30;
inline constexpr int kCellSize = 8;
inline constexpr int kWidth = kColumns * kCellSize;
inline constexpr int kHeight = kRows * kCellSize;
inline constexpr std::size_t kMaskTextLength = kRows * kColumns / 4;

// [row][column], 1 marked.
using Grid = std::array<std::array<std::uint8_t, kColumns>, kRows>;

std::string MaskToText(const Grid& grid);
// Either case is read; characters past the 300th are ignored. A pair that
// is missing or not two hexadecimal digits reads as 0.
Grid MaskFromText(std::string_view text);

// What a cell shows: nothing, a red mark (marked) or a yellow one (allowed
// but not marked, in restricted use).
enum class Mark { kNone, kRed, kYellow };

// The painting by mouse: a drag marks (or clears) every cell of the
// rectangle from the press to the pointer, on the state the press found, so
// moving back shrinks it again. In restricted use cells are marked only
// inside the allowed area.
class AreaEditor {
public:
    void SetAll(bool on);
    void SetDrawMode(bool mark) { drawMark_ = mark; }
    bool DrawMode() const { return drawMark_; }
    void SetMask(std::string_view text);
    std::string Mask() const { return MaskToText(marked_); }
    // Restricted from now on.
    void SetAllowed(std::string_view text);
    bool Restricted() const { return restricted_; }

    // A left press starts a drag; other buttons do nothing.
    void Press(bool leftButton, int x, int y);
    // False when no drag is on.
    bool Move(int x, int y);
    // Any button; false when no drag was on.
    bool Release();
    bool Dragging() const { return dragging_; }

    bool Marked(int column, int row) const;
    Mark MarkOf(int column, int row) const;
    const Grid& Marked() const { return marked_; }

private:
    void PaintCell(int x, int y);

    int startX_ = 0, startY_ = 0;
    int endX_ = 0, endY_ = 0;
    bool drawMark_ = false;
    Grid marked_{};
    Grid pressed_{};
    Grid allowed_{};
    bool dragging_ = false;
    bool restricted_ = false;
};

}  // namespace qenodvr::motion
