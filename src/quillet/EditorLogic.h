#pragma once

#include <string>

#include "libcms/emap/CEmapNode.h"

// quillet's rules that need no window: picture fitting, icon clamps, names,
// GUIDs and which commands a selection offers.
namespace quillet {

// A picture's place in a box, keeping its aspect ratio.
struct Fit {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Fit&) const = default;
};

// The map preview: a box of 187 x 155 pixels.
Fit FitPreview(int width, int height);
// The picture dialog's panel: a box of 231 x 151 pixels.
Fit FitPicturePanel(int width, int height);

// A new GUID, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" upper case; empty, with
// a debug line, when the system has no random bytes.
std::string Guid();

// An icon's left (or top) edge in the scroll box's client coordinates after
// the mouse moved `delta` pixels: at least 0, its far edge at most the
// picture's (scrolled by `scroll`) and the client area's.
int ClampIconMove(int edge, int delta, int picture, int icon, int scroll, int client);
// Where a new icon's corner may lie on a picture: at most picture - icon.
int ClampToPicture(int position, int picture, int icon);
// Where a stored position is drawn: inside the picture when the picture is
// known, so an icon beyond it can be moved back.
int DrawnPosition(int position, int picture, int icon);

// The maps in a child list and below it.
int CountMaps(const EmapChildList* children);

// The device tree's text of a DVR: "[<slot + 1>] <name>".
std::string DvrEntryText(int slot, const std::string& name);

// The editor's limit of icons on one map, the size of its icon pool.
inline constexpr int kMaxIcons = 100;
// Cameras, inputs, outputs and links on a map.
int CountIconNodes(const EmapChildList* children);

// What the map tree's buttons and popup offer for a selected node.
struct Commands {
    bool addButton = false;
    bool delEditButtons = false;
    bool upDownDelEdit = false;  // popup entries
    bool addExpandCollapse = false;
    bool operator==(const Commands&) const = default;
};
Commands CommandsFor(EmapNodeType type);

}  // namespace quillet
