/*
 * Computes the editor's geometry, counts and command choices from plain values and e-map nodes,
 * keeping no state between calls. The two picture fits share FitInto and differ only in the box
 * and offsets they pass. The clamps work on one axis at a time, so a caller uses them once for
 * left and once for top.
 */
#include "quillet/EditorLogic.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

#include "platform/Guid.h"

Q_LOGGING_CATEGORY(lcEditor, "velmora.quillet")

namespace quillet {

namespace {

int Rounded(double value) { return static_cast<int>(std::lround(value)); }

// Fills a box of `boxWidth` x `boxHeight`: the full height with the width to
// scale when the picture is at least as tall as the box, else the full width.
Fit FitInto(int width, int height, int boxWidth, int boxHeight, int tallLeftBase, int tallTop, int wideLeft,
            int wideTopBase) {
    Fit f;
    // An empty picture gives an all-zero Fit, which also keeps the ratio from dividing by zero.
    if (width <= 0 || height <= 0) return f;
    const double ratio = static_cast<double>(height) / width;
    // For the 187 x 155 preview, a 300 x 400 picture takes the full height and becomes 116 x 155,
    // while 400 x 300 takes the full width and becomes 187 x 140 at top (161 - 140) / 2 = 10.
    if (ratio * boxWidth >= boxHeight) {
        f.height = boxHeight;
        f.width = Rounded(static_cast<double>(width) / height * boxHeight);
        f.top = tallTop;
        f.left = (tallLeftBase - f.width) / 2;
    } else {
        f.width = boxWidth;
        f.height = Rounded(ratio * boxWidth);
        f.left = wideLeft;
        f.top = (wideTopBase - f.height) / 2;
    }
    return f;
}

}  // namespace

Fit FitPreview(int width, int height) { return FitInto(width, height, 187, 155, 193, 6, 6, 161); }

Fit FitPicturePanel(int width, int height) { return FitInto(width, height, 231, 151, 255, 8, 24, 159); }

std::string Guid() {
    const GUID g = platform::NewGuid();
    if (g == GUID_NULL) {
        qCDebug(lcEditor, "Guid (): Occur Fail, create Picture UUID fail");
        return {};
    }
    return platform::GuidToString(g);
}

// The picture's limit is less the scroll because the edge is in client coordinates. Edge 90 moved
// by 30, with picture 200, icon 32, scroll 50 and client 140, goes from 120 to 118 and then to
// 108.
int ClampIconMove(int edge, int delta, int picture, int icon, int scroll, int client) {
    int moved = std::max(edge + delta, 0);
    moved = std::min(moved, picture - icon - scroll);
    return std::min(moved, client - icon);
}

int ClampToPicture(int position, int picture, int icon) { return std::min(position, picture - icon); }

int DrawnPosition(int position, int picture, int icon) {
    if (picture <= 0) return position;
    // The lower bound is applied last and wins: an icon of 32 on a picture of 20 would get -12 and
    // is drawn at 0.
    return std::max(0, std::min(position, picture - icon));
}

int CountMaps(const EmapChildList* children) {
    if (!children) return 0;
    int maps = 0;
    for (const CEmapNode* child : *children) {
        // Only maps are descended into; a node of another type is skipped together with its
        // children.
        if (child->GetType() != TYPE_MAP) continue;
        maps += 1 + CountMaps(child->Children());
    }
    return maps;
}

int CountIconNodes(const EmapChildList* children) {
    if (!children) return 0;
    // Counts the direct children only, since icons on a map below belong to that map.
    return static_cast<int>(std::count_if(children->begin(), children->end(),
                                           [](const CEmapNode* c) { return !c->IsContainer(); }));
}

std::string DvrEntryText(int slot, const std::string& name) { return "[" + std::to_string(slot + 1) + "] " + name; }

Commands CommandsFor(EmapNodeType type) {
    switch (type) {
        case TYPE_ROOT: return {true, false, false, true};
        case TYPE_MAP: return {true, true, true, true};
        default: return {false, true, true, false};
    }
}

}  // namespace quillet
