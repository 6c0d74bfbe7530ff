#pragma once

// The picture-saving dialog's rules as plain code: where its 16 slots stand,
// the file each saved slot goes to, the field pictures the playback window
// doubles, and the hatch that marks a slot crossed out.

#include <QImage>

#include <string>

namespace playback {

inline constexpr int kSaveSlots = 16;

// A slot's place on the dialog's picture panel.
struct SlotPlace {
    bool shown = false;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const SlotPlace&) const = default;
};

// Slot `slot` (1..16) on a panel of `width` x `height`: a 4 x 4 grid for a
// 16-window view, 2 x 2 for a 4-window view, otherwise slot 1 alone over the
// whole panel. Each grid cell is one pixel apart from the next and the
// panel's edge.
SlotPlace ArrangeSlot(int windowCount, int slot, int width, int height);

// The file slot `slot` is saved to when the operator chose `chosen`: the
// name with "-" and the slot number put before its extension (the text from
// the name's last ".", at most 10 characters), "shot.jpg" giving
// "shot-1.jpg". Only the file name's own dots count, never a folder's.
std::string SlotTarget(const std::string& chosen, int slot);

// A picture of one field of an interlaced frame (half its height), which
// the playback window stretches to twice its height.
bool IsFieldSize(int width, int height);

// Lays the diagonal cross hatch over a picture: the picture shows through
// the hatch's lines and is black between them.
void CrossOut(QImage& picture);

}  // namespace playback
