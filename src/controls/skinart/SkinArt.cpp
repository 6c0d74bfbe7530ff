/*
 * Paints a skin's pictures in code with QPainter and returns them as a list of names and images.
 * DrawSkin is the entry point: it walks through the areas of the program and appends to one
 * vector, partly through the Add functions. A button passes through AddButton, which has
 * ButtonPicture paint a face per mouse state and then run a Glyph callback on top, so one symbol
 * serves buttons of several sizes. Tree, status and icon pictures are single images with fixed
 * colours. No state is kept between calls; glyphs depend only on the painter set up by their
 * caller.
 */
#include "controls/skinart/SkinArt.h"

#include "controls/skinart/EmapArt.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QtMath>

#include <cmath>
#include <functional>

namespace controls::skinart {

namespace {

// Glyphs are drawn on a 24 x 24 grid that the painter scales to the glyph's
// box; `ink` draws the symbol, `face` cuts holes into it.
using Glyph = std::function<void(QPainter& p, const QColor& ink, const QColor& face)>;

// LookOf and StateSuffix have a case for each state and AddButton lists the states by hand, so a
// new one has to be added in all three places.
enum class State { Up, Over, Down };

// The colours of one button state. The face is a vertical gradient from faceTop to faceBottom, and
// faceBottom is also what glyphs receive as their `face` colour.
struct Look {
    QColor faceTop;
    QColor faceBottom;
    QColor border;
    QColor ink;
    // Added to both the x and y offset in ButtonPicture, so the glyph moves down and to the right
    // while the frame stays put.
    qreal shift;  // pressed glyphs sink by a pixel
};

// The pressed look turns the gradient round: Up and Over are lighter at the top, Down is lighter
// at the bottom, which makes the face seem pushed in.
Look LookOf(State state) {
    switch (state) {
    case State::Up: return {QColor(0x3a, 0x40, 0x49), QColor(0x22, 0x26, 0x2c), QColor(0x4d, 0x55, 0x60), QColor(0xc9, 0xd1, 0xda), 0};
    case State::Over: return {QColor(0x46, 0x52, 0x62), QColor(0x2c, 0x34, 0x3f), QColor(0x5a, 0xb0, 0xec), QColor(0xff, 0xff, 0xff), 0};
    case State::Down: return {QColor(0x17, 0x5f, 0xa3), QColor(0x1f, 0x7a, 0xc9), QColor(0x8c, 0xc8, 0xf5), QColor(0xff, 0xff, 0xff), 1};
    }
    // Reached only for a value outside the enum; the colours are then invalid QColors and the
    // shift is 0.
    return {};
}

// The suffix becomes part of the picture's name: "main/split_4" in the Over state is stored as
// "main/split_4_over".
const char* StateSuffix(State state) {
    switch (state) {
    case State::Up: return "_up";
    case State::Over: return "_over";
    case State::Down: return "_down";
    }
    return "";
}

// A solid pen with round joins. The cap matters for the glyphs: round and square caps run half the
// pen width past the end point, a flat cap stops exactly on it.
QPen Stroke(const QColor& color, qreal width, Qt::PenCapStyle cap = Qt::RoundCap) {
    return QPen(color, width, Qt::SolidLine, cap, Qt::RoundJoin);
}

// Button faces are opaque on black, the forms' background, so that the
// controls' 32-bit caches hold them unchanged.
QImage ButtonPicture(QSize size, State state, qreal glyphScale, const Glyph& glyph) {
    const Look look = LookOf(state);
    // A new QImage holds undefined pixels, so the fill has to come before painting; it also
    // supplies the black seen outside the rounded corners.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    // An inset of 1.5 puts the one-pixel border on pixel centres, where it stays crisp under
    // antialiasing. A 44 pixel button gets a frame from 1.5 to 42.5, with one pixel of black left
    // around it.
    const QRectF frame = QRectF(image.rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    const qreal radius = std::min(size.width(), size.height()) * 0.16;
    QLinearGradient gradient(frame.topLeft(), frame.bottomLeft());
    gradient.setColorAt(0, look.faceTop);
    gradient.setColorAt(1, look.faceBottom);
    p.setPen(QPen(look.border, 1));
    p.setBrush(gradient);
    p.drawRoundedRect(frame, radius, radius);

    // The glyph's box is a centred square measured on the shorter side. For 44 x 44 at 0.6 it is
    // 26.4 pixels wide, starts at 8.8 and is scaled by 1.1 per grid unit.
    const qreal side = std::min(size.width(), size.height()) * glyphScale;
    // The translation comes before the scaling so that the offset and the pressed shift count in
    // pixels and not in grid units.
    p.translate((size.width() - side) / 2 + look.shift, (size.height() - side) / 2 + look.shift);
    p.scale(side / 24.0, side / 24.0);
    // Glyphs start with neither pen nor brush and rely on it: Gear and Snapshot set only a brush
    // and would otherwise get outlines, Magnifier sets only a pen and would otherwise get a filled
    // lens.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::NoBrush);
    // Holes are painted with the flat bottom colour, not with the gradient, so they match the face
    // exactly only at its lower edge. The glyph may leave the painter transformed, as nothing is
    // drawn after it.
    glyph(p, look.ink, look.faceBottom);
    return image;
}

// Appends three pictures, one per state, and runs the glyph once for each. The glyph must
// therefore give the same symbol on repeated calls.
void AddButton(std::vector<Picture>& out, const std::string& name, QSize size, qreal glyphScale, const Glyph& glyph) {
    for (State state : {State::Up, State::Over, State::Down}) {
        out.push_back({name + StateSuffix(state), ButtonPicture(size, state, glyphScale, glyph)});
    }
}

// ---- glyphs -------------------------------------------------------------

// A stroked arc of the circle around (12, 12) that ends in an arrowhead.
// Angles in degrees, counter-clockwise from 3 o'clock as QPainter takes them.
void ArcArrow(QPainter& p, const QColor& ink, qreal radius, qreal startDegrees, qreal spanDegrees) {
    const QRectF circle(12 - radius, 12 - radius, 2 * radius, 2 * radius);
    // The flat cap ends the line right at the arrowhead's base; a longer cap would push into the
    // head. This pen stays set on return, so callers that fill shapes afterwards with a brush
    // reset it first.
    p.setPen(Stroke(ink, 2.2, Qt::FlatCap));
    // QPainter takes arc angles in sixteenths of a degree.
    p.drawArc(circle, qRound(startDegrees * 16), qRound(spanDegrees * 16));
    const qreal end = qDegreesToRadians(startDegrees + spanDegrees);
    // The sine is subtracted because y grows downwards while the angles run counter-clockwise.
    // CycleArrow's 110 + 280 = 390 degrees is the same as 30, which for radius 8.5 puts the base
    // near (19.4, 7.75).
    const QPointF base(12 + radius * std::cos(end), 12 - radius * std::sin(end));
    const qreal turn = spanDegrees > 0 ? 1.0 : -1.0;
    // The direction of travel at the arc's end, a tangent in screen coordinates; `turn` flips it
    // for clockwise arcs. At 30 degrees going counter-clockwise this is atan2(-0.87, -0.5), or
    // -120 degrees: up and to the left. QPainter's rotate uses the same clockwise-positive sense,
    // so the value goes in unchanged.
    const qreal heading = qRadiansToDegrees(std::atan2(-turn * std::cos(end), -turn * std::sin(end)));
    QPainterPath head;
    // The head points along +x with its base on the origin, so the tip lands 4.2 units beyond the
    // arc's end once rotated and moved.
    head.moveTo(4.2, 0);
    head.lineTo(0, -3.0);
    head.lineTo(0, 3.0);
    head.closeSubpath();
    p.save();
    p.translate(base);
    p.rotate(heading);
    p.fillPath(head, ink);
    p.restore();
}

// The lens is centred on (10, 10), not on the grid's centre, to leave room for the handle; signs
// placed inside it have to use that centre. It sets no brush, so the lens is hollow only if the
// caller has none set.
void Magnifier(QPainter& p, const QColor& ink) {
    p.setPen(Stroke(ink, 2.4));
    p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
    p.setPen(Stroke(ink, 3.4));
    p.drawLine(QPointF(15, 15), QPointF(21, 21));
}

// Both signs share the horizontal bar, and `plus` adds the vertical one. The flag is captured by
// value because the callback runs after this function has returned.
Glyph MagnifierSign(bool plus) {
    return [plus](QPainter& p, const QColor& ink, const QColor&) {
        Magnifier(p, ink);
        p.setPen(Stroke(ink, 2.0, Qt::FlatCap));
        p.drawLine(QPointF(6.5, 10), QPointF(13.5, 10));
        if (plus) p.drawLine(QPointF(10, 6.5), QPointF(10, 13.5));
    };
}

// Counter-clockwise from 110 round to 30 degrees, which leaves an 80 degree gap at the upper
// right, partly taken up by the arrowhead.
void CycleArrow(QPainter& p, const QColor& ink, qreal radius) { ArcArrow(p, ink, radius, 110, 280); }

void Sequencer(QPainter& p, const QColor& ink, const QColor&) {
    CycleArrow(p, ink, 8.5);
    p.fillRect(QRectF(8.5, 9.5, 7, 5), ink);
}

void Fullscreen(QPainter& p, const QColor& ink, const QColor&) {
    p.setPen(Stroke(ink, 2.4, Qt::SquareCap));
    // Polylines stay open, so each corner is a bracket of two strokes. The square caps lengthen
    // the free ends by 1.2 units.
    p.drawPolyline(QPolygonF({{3, 9}, {3, 3}, {9, 3}}));
    p.drawPolyline(QPolygonF({{15, 3}, {21, 3}, {21, 9}}));
    p.drawPolyline(QPolygonF({{21, 15}, {21, 21}, {15, 21}}));
    p.drawPolyline(QPolygonF({{9, 21}, {3, 21}, {3, 15}}));
}

void Snapshot(QPainter& p, const QColor& ink, const QColor& face) {
    p.setBrush(ink);
    p.drawRoundedRect(QRectF(2, 7, 20, 13), 2.5, 2.5);
    p.drawRoundedRect(QRectF(8, 4, 8, 4), 1, 1);
    // Ink and face alternate from here on: a face disc cuts the lens out of the body, a smaller
    // ink disc fills its middle. Changing the order would cover the inner parts.
    p.setBrush(face);
    p.drawEllipse(QPointF(12, 13.5), 4.6, 4.6);
    p.setBrush(ink);
    p.drawEllipse(QPointF(12, 13.5), 2.4, 2.4);
    p.setBrush(face);
    p.drawEllipse(QPointF(18.5, 9.8), 1, 1);
}

void Gear(QPainter& p, const QColor& ink, const QColor& face) {
    p.setBrush(ink);
    for (int i = 0; i < 8; ++i) {
        p.save();
        p.translate(12, 12);
        p.rotate(i * 45.0);
        // One tooth, from 5.5 to 10.5 units above the centre, repeated every 45 degrees. The disc
        // of radius 7.2 drawn afterwards hides the inner ends.
        p.drawRoundedRect(QRectF(-1.9, -10.5, 3.8, 5), 0.8, 0.8);
        p.restore();
    }
    p.drawEllipse(QPointF(12, 12), 7.2, 7.2);
    p.setBrush(face);
    p.drawEllipse(QPointF(12, 12), 3.2, 3.2);
}

void Power(QPainter& p, const QColor& ink, const QColor&) {
    p.setPen(Stroke(ink, 2.4));
    // The arc runs from 125 to 415 degrees, that is to 55, leaving a 70 degree gap centred on the
    // top for the vertical bar.
    p.drawArc(QRectF(4, 5, 16, 16), 125 * 16, 290 * 16);
    p.drawLine(QPointF(12, 3), QPointF(12, 12));
}

void Playback(QPainter& p, const QColor& ink, const QColor&) {
    // The negative span turns the arrow clockwise, from 70 to -210 degrees, the mirror image of
    // CycleArrow.
    ArcArrow(p, ink, 8.5, 70, -280);
    // ArcArrow leaves its pen set; without this reset the triangle would gain a 2.2 unit outline.
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPolygon(QPolygonF({{9.5, 7.5}, {16.5, 12}, {9.5, 16.5}}));
}

void Emap(QPainter& p, const QColor& ink, const QColor&) {
    // A translucent copy of the ink tints the middle fold. It is painted first so that the outline
    // and the fold lines lie over its edges.
    QColor shade = ink;
    shade.setAlphaF(0.35);
    p.setBrush(shade);
    p.drawPolygon(QPolygonF({{9, 4}, {15, 6}, {15, 20}, {9, 18}}));
    p.setBrush(Qt::NoBrush);
    p.setPen(Stroke(ink, 2.0));
    p.drawPolygon(QPolygonF({{3, 6}, {9, 4}, {15, 6}, {21, 4}, {21, 18}, {15, 20}, {9, 18}, {3, 20}}));
    p.setPen(Stroke(ink, 1.4));
    p.drawLine(QPointF(9, 4), QPointF(9, 18));
    p.drawLine(QPointF(15, 6), QPointF(15, 20));
}

void EventsToZoom(QPainter& p, const QColor& ink, const QColor&) {
    Magnifier(p, ink);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // The bolt is point-symmetric about (10, 10), the centre of the lens, and has to move with it
    // if Magnifier changes.
    p.drawPolygon(QPolygonF({{11.2, 5.2}, {7.2, 10.8}, {9.8, 10.8}, {8.8, 14.8}, {12.8, 9.2}, {10.2, 9.2}}));
}

void Minimize(QPainter& p, const QColor& ink, const QColor&) { p.fillRect(QRectF(5, 16, 14, 3), ink); }

void Floppy(QPainter& p, const QColor& ink, const QColor& face) {
    QPainterPath body;
    body.moveTo(3, 3);
    body.lineTo(17.5, 3);
    body.lineTo(21, 6.5);
    body.lineTo(21, 21);
    body.lineTo(3, 21);
    body.closeSubpath();
    p.fillPath(body, ink);
    // The shutter and the label are cut into the body with the face colour, and the small ink bar
    // is then put back inside the shutter.
    p.fillRect(QRectF(7, 3, 9, 6), face);
    p.fillRect(QRectF(12.5, 4, 2, 4), ink);
    p.fillRect(QRectF(6, 13, 12, 8), face);
}

void Pencil(QPainter& p, const QColor& ink, const QColor& face) {
    p.setBrush(ink);
    p.drawPolygon(QPolygonF({{3.5, 20.5}, {4.8, 15}, {15.5, 4.3}, {19.7, 8.5}, {9, 19.2}}));
    // Two lines in the face colour split the solid shape into point, shaft and end.
    p.setPen(Stroke(face, 1.2));
    p.drawLine(QPointF(6.5, 14.5), QPointF(9.5, 17.5));
    p.drawLine(QPointF(13.5, 6.3), QPointF(17.7, 10.5));
}

void Printer(QPainter& p, const QColor& ink, const QColor& face) {
    p.fillRect(QRectF(7, 3, 10, 6), ink);
    p.setBrush(ink);
    p.drawRoundedRect(QRectF(3, 9, 18, 8), 1.5, 1.5);
    p.fillRect(QRectF(7, 14, 10, 7), ink);
    // The paper is an ink rectangle with a smaller face rectangle on top, which leaves a 1.2 unit
    // rim on three sides and a slightly wider one of 1.2 at the bottom edge.
    p.fillRect(QRectF(8.2, 15.2, 7.6, 4.6), face);
    p.fillRect(QRectF(17, 11, 2, 1.6), face);
}

void Cross(QPainter& p, const QColor& ink, const QColor&) {
    p.setPen(Stroke(ink, 3.0));
    p.drawLine(QPointF(6, 6), QPointF(18, 18));
    p.drawLine(QPointF(18, 6), QPointF(6, 18));
}

// The unrotated triangle points up. Positive angles turn clockwise on screen, so 90 points right,
// 180 down and 270 left.
Glyph Triangle(qreal rotation) {
    return [rotation](QPainter& p, const QColor& ink, const QColor&) {
        p.translate(12, 12);
        p.rotate(rotation);
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({{0, -8}, {8.5, 6}, {-8.5, 6}}));
    };
}

void FocusRing(QPainter& p, const QColor& ink) {
    p.setPen(Stroke(ink, 2.0, Qt::FlatCap));
    // Four 60 degree arcs starting at 15, 105, 195 and 285 degrees, which leaves 30 degree gaps at
    // the top, bottom, left and right.
    for (int i = 0; i < 4; ++i) p.drawArc(QRectF(3, 3, 18, 18), (i * 90 + 15) * 16, 60 * 16);
}

// The nearer form carries a plus, the other a minus, both centred in the broken ring.
Glyph Focus(bool nearer) {
    return [nearer](QPainter& p, const QColor& ink, const QColor&) {
        FocusRing(p, ink);
        p.setPen(Stroke(ink, 2.2, Qt::FlatCap));
        p.drawLine(QPointF(8, 12), QPointF(16, 12));
        if (nearer) p.drawLine(QPointF(12, 8), QPointF(12, 16));
    };
}

void AutoFocus(QPainter& p, const QColor& ink, const QColor&) {
    p.setPen(Stroke(ink, 2.0, Qt::SquareCap));
    p.drawPolyline(QPolygonF({{3, 8}, {3, 3}, {8, 3}}));
    p.drawPolyline(QPolygonF({{16, 3}, {21, 3}, {21, 8}}));
    p.drawPolyline(QPolygonF({{21, 16}, {21, 21}, {16, 21}}));
    p.drawPolyline(QPolygonF({{8, 21}, {3, 21}, {3, 16}}));
    p.setPen(Stroke(ink, 1.8));
    // No brush has been set yet, so this circle stays an outline; the filled dot in its middle
    // needs the pen off and the brush on.
    p.drawEllipse(QPointF(12, 12), 4.5, 4.5);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QPointF(12, 12), 1.6, 1.6);
}

// The same turning arrow holds a triangle for start or a square for stop.
Glyph Autopan(bool start) {
    return [start](QPainter& p, const QColor& ink, const QColor&) {
        CycleArrow(p, ink, 9);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        if (start) p.drawPolygon(QPolygonF({{9.5, 8}, {16, 12}, {9.5, 16}}));
        else p.drawRect(QRectF(8.5, 8.5, 7, 7));
    };
}

// A split layout: its windows as filled cells of the 20 x 20 area at (2, 2).
Glyph Split(std::vector<QRectF> cells) {
    // The cells are copied into the callback because the vector passed in is gone by the time the
    // glyph is drawn.
    return [cells](QPainter& p, const QColor& ink, const QColor&) {
        const qreal gap = 0.9;
        for (const QRectF& c : cells) {
            // Cells are fractions of the unit square. Half the gap is taken off each side, so
            // neighbours stand 0.9 units apart: the cell (0.5, 0, 0.5, 0.5) becomes a 9.1 x 9.1
            // square at (12.45, 2.45).
            const QRectF r(2 + c.x() * 20 + gap / 2, 2 + c.y() * 20 + gap / 2, c.width() * 20 - gap, c.height() * 20 - gap);
            p.fillRect(r, ink);
        }
    };
}

// The cells of an n x n grid, leaving out the block of `skip` x `skip` cells
// whose top-left cell is (skipRow, skipColumn).
std::vector<QRectF> Grid(int n, int skip = 0, int skipRow = 0, int skipColumn = 0) {
    std::vector<QRectF> cells;
    const qreal step = 1.0 / n;
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            // With the default skip of 0 the range is empty and no cell is left out. Grid(4, 3)
            // drops 9 of its 16 cells and returns 7.
            if (r >= skipRow && r < skipRow + skip && c >= skipColumn && c < skipColumn + skip) continue;
            cells.emplace_back(c * step, r * step, step, step);
        }
    }
    return cells;
}

// Appends to its own copy of `large`, so neither of the caller's lists changes. The two sets must
// not overlap, or small cells would merge into the large one.
std::vector<QRectF> WithLarge(std::vector<QRectF> large, const std::vector<QRectF>& rest) {
    large.insert(large.end(), rest.begin(), rest.end());
    return large;
}

void AddSplitButtons(std::vector<Picture>& out) {
    const QSize size(36, 36);
    const qreal scale = 0.78;
    std::vector<QRectF> tenRest;
    for (const QRectF& c : Grid(4)) {
        // Keeps the lower two rows of the 4 x 4 grid, 8 cells. The row positions are multiples of
        // 0.25, which floating point holds exactly, so the comparison with 0.5 is reliable.
        if (c.y() >= 0.5) tenRest.push_back(c);
    }
    AddButton(out, "main/split_4", size, scale, Split(Grid(2)));
    // The number in each name is the cell count: here one large window of two thirds plus the 5
    // cells left of a 3 x 3 grid. The skipped block must have the large window's size, 2 of 3 rows
    // and columns.
    AddButton(out, "main/split_6", size, scale, Split(WithLarge({{0, 0, 2.0 / 3, 2.0 / 3}}, Grid(3, 2))));
    AddButton(out, "main/split_8", size, scale, Split(WithLarge({{0, 0, 0.75, 0.75}}, Grid(4, 3))));
    AddButton(out, "main/split_9", size, scale, Split(Grid(3)));
    // Two half-size windows fill the upper half and tenRest the lower: 2 + 8 = 10.
    AddButton(out, "main/split_10", size, scale, Split(WithLarge({{0, 0, 0.5, 0.5}, {0.5, 0, 0.5, 0.5}}, tenRest)));
    AddButton(out, "main/split_13", size, scale, Split(WithLarge({{0, 0, 0.5, 0.5}}, Grid(4, 2))));
    AddButton(out, "main/split_16", size, scale, Split(Grid(4)));
    AddButton(out, "main/split_25", size, scale, Split(Grid(5)));
    AddButton(out, "main/split_36", size, scale, Split(Grid(6)));
    AddButton(out, "main/split_64", size, scale, Split(Grid(8)));
}

// ---- DVR tree images ----------------------------------------------------

const QColor kBody(0x6b, 0x76, 0x83);
// Shared by the two trees' DVR images and, in part, by their badges.
const QColor kGreen(0x3d, 0xdc, 0x5f);
const QColor kAmber(0xf5, 0xb9, 0x35);
const QColor kRed(0xe5, 0x48, 0x4d);

// A cleared 16 x 16 image with alpha, so that whatever lies behind a tree node shows around the
// drawing.
QImage TreeCanvas() {
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The body's edge and its highlight line are derived from `body`, so a caller picks just two
// colours. The lamp's colour carries the state, and a badge can refine it.
QImage Dvr(const QColor& body, const QColor& led, const std::function<void(QPainter&)>& badge = {}) {
    QImage image = TreeCanvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(body.darker(150), 1));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(1.5, 4.5, 13, 7), 1.5, 1.5);
    p.setPen(QPen(body.lighter(140), 1));
    p.drawLine(QPointF(3.5, 8), QPointF(8.5, 8));
    p.setPen(Qt::NoPen);
    p.setBrush(led);
    p.drawEllipse(QPointF(11.8, 8), 1.7, 1.7);
    // The badge comes last so that it covers the body. The check is needed because calling an
    // empty std::function throws.
    if (badge) badge(p);
    return image;
}

// The body's colour carries the state here, as there is no lamp; outline and stand are derived
// from it.
QImage Camera(const QColor& body, const std::function<void(QPainter&)>& badge = {}) {
    QImage image = TreeCanvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(body.darker(160), 1));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(1.5, 4.5, 9, 6.5), 1.2, 1.2);
    p.drawPolygon(QPolygonF({{10.5, 6.5}, {14.5, 4.5}, {14.5, 11}, {10.5, 9}}));
    p.setPen(QPen(body, 1.5));
    p.drawLine(QPointF(5.5, 11.5), QPointF(5.5, 14));
    p.drawLine(QPointF(3, 14.5), QPointF(8.5, 14.5));
    if (badge) badge(p);
    return image;
}

// A triangle with an exclamation mark in the lower right corner. Like the other badges it sets the
// pen it needs, and the brush where it fills, since Dvr and Camera leave different ones behind.
void WarningBadge(QPainter& p) {
    p.setPen(QPen(QColor(0x4a, 0x2a, 0x08), 0.8));
    p.setBrush(QColor(0xf0, 0x8c, 0x2e));
    p.drawPolygon(QPolygonF({{8.5, 15.5}, {15.5, 15.5}, {12, 9}}));
    p.setPen(QPen(QColor(0x2a, 0x18, 0x04), 1.2));
    p.drawLine(QPointF(12, 11.5), QPointF(12, 13.4));
    p.drawPoint(QPointF(12, 14.6));
}

void RefusedBadge(QPainter& p) {
    p.setPen(QPen(kRed, 1.9, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10.5, 10.5), QPointF(14.5, 14.5));
    p.drawLine(QPointF(14.5, 10.5), QPointF(10.5, 14.5));
}

// A small clock face: the two lines are hands from the centre, one to the top and one to the
// right.
void BusyBadge(QPainter& p) {
    p.setPen(QPen(QColor(0x4a, 0x36, 0x08), 0.8));
    p.setBrush(kAmber);
    p.drawEllipse(QPointF(12, 12), 3.6, 3.6);
    p.setPen(QPen(QColor(0x2a, 0x1e, 0x04), 1.1, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12, 12), QPointF(12, 9.8));
    p.drawLine(QPointF(12, 12), QPointF(13.6, 12));
}

// Unlike the corner badges, this one crosses the whole image from bottom left to top right.
void DisabledSlash(QPainter& p) {
    p.setPen(QPen(QColor(0xa8, 0xae, 0xb6), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 2.5));
}

// Some states share a lamp colour and differ only by badge: dvr_connecting and dvr_version are
// both amber, dvr_stopped and dvr_refused both red. Dropping a badge would make such a pair look
// the same.
void AddTreeImages(std::vector<Picture>& out) {
    const QColor grey(0x8d, 0x96, 0xa1);
    out.push_back({"tree/dvr_connected", Dvr(kBody, kGreen)});
    out.push_back({"tree/dvr_disabled", Dvr(QColor(0x3b, 0x40, 0x48), QColor(0x5c, 0x63, 0x6d), DisabledSlash)});
    out.push_back({"tree/dvr_connecting", Dvr(kBody, kAmber)});
    out.push_back({"tree/dvr_mismatch", Dvr(kBody, kGreen, WarningBadge)});
    out.push_back({"tree/dvr_stopped", Dvr(kBody, kRed)});
    out.push_back({"tree/dvr_version", Dvr(kBody, kAmber, WarningBadge)});
    out.push_back({"tree/dvr_refused", Dvr(kBody, kRed, RefusedBadge)});
    out.push_back({"tree/camera_idle", Camera(grey)});
    out.push_back({"tree/camera_shown", Camera(QColor(0x41, 0xc7, 0x68))});
    out.push_back({"tree/camera_refused", Camera(grey, RefusedBadge)});
    out.push_back({"tree/camera_selected", Camera(QColor(0xe8, 0xf1, 0xff))});
    out.push_back({"tree/camera_busy", Camera(grey, BusyBadge)});
}

// ---- fennick's tree images ----------------------------------------------

// A day of recordings: a small calendar leaf, lit when selected.
QImage DateLeaf(bool lit) {
    QImage image = TreeCanvas();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor paper = lit ? QColor(0xff, 0xf4, 0xc8) : QColor(0xd9, 0xde, 0xe4);
    p.setPen(QPen(QColor(0x4b, 0x52, 0x5c), 1));
    p.setBrush(paper);
    p.drawRoundedRect(QRectF(2.5, 3.5, 11, 10.5), 1.2, 1.2);
    p.setPen(Qt::NoPen);
    p.setBrush(lit ? QColor(0xe0, 0x8a, 0x1e) : QColor(0x7a, 0x84, 0x90));
    // The coloured strip stays within the outline drawn before it, whose centre line runs from 2.5
    // to 13.5.
    p.drawRect(QRectF(3, 4, 10, 2.6));
    p.setBrush(QColor(0x4b, 0x52, 0x5c));
    for (int row = 0; row < 2; ++row) {
        // Two rows of three day marks, at x = 4.5, 7.1 and 9.7 and y = 8 and 10.6.
        for (int col = 0; col < 3; ++col) p.drawRect(QRectF(4.5 + col * 2.6, 8 + row * 2.6, 1.4, 1.4));
    }
    return image;
}

// Three of the DVR images have a red lamp, so the badge alone tells unreachable (none), refused
// (cross) and status (warning) apart. The disabled, version and refused images are built exactly
// as in AddTreeImages.
void AddBackupTreeImages(std::vector<Picture>& out) {
    const QColor blue(0x4a, 0xa3, 0xf0);
    const QColor grey(0x8d, 0x96, 0xa1);
    out.push_back({"backup/dvr", Dvr(kBody, blue)});
    out.push_back({"backup/dvr_version", Dvr(kBody, kAmber, WarningBadge)});
    out.push_back({"backup/dvr_unreachable", Dvr(kBody, kRed)});
    out.push_back({"backup/dvr_disabled", Dvr(QColor(0x3b, 0x40, 0x48), QColor(0x5c, 0x63, 0x6d), DisabledSlash)});
    out.push_back({"backup/dvr_refused", Dvr(kBody, kRed, RefusedBadge)});
    out.push_back({"backup/dvr_status", Dvr(kBody, kRed, WarningBadge)});
    out.push_back({"backup/dvr_timeout", Dvr(kBody, kAmber, BusyBadge)});
    out.push_back({"backup/camera_backup", Camera(QColor(0x41, 0xc7, 0x68))});
    out.push_back({"backup/camera_skip", Camera(grey)});
    out.push_back({"backup/camera_backup_selected", Camera(QColor(0xb8, 0xf5, 0xc8))});
    out.push_back({"backup/date", DateLeaf(false)});
    out.push_back({"backup/date_selected", DateLeaf(true)});
}

// ---- the main window's corner picture -----------------------------------

QImage Logo() {
    QImage image(232, 60, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, 232, 0);
    band.setColorAt(0, QColor(0x0e, 0x24, 0x3b));
    band.setColorAt(1, Qt::black);
    // Covers the whole image with opaque colours, which is why no separate fill precedes it. The
    // band fades to black at the right edge.
    p.fillRect(image.rect(), band);
    QRadialGradient lens(QPointF(30, 30), 18);
    lens.setColorAt(0, QColor(0x8c, 0xc8, 0xf5));
    lens.setColorAt(1, QColor(0x17, 0x5f, 0xa3));
    p.setPen(QPen(QColor(0xc9, 0xd1, 0xda), 2.5));
    p.setBrush(lens);
    p.drawEllipse(QPointF(30, 30), 17, 17);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x06, 0x12, 0x1e));
    p.drawEllipse(QPointF(30, 30), 7, 7);
    // A slightly translucent white spot, up and to the left of the centre, reads as a reflection
    // on the lens.
    p.setBrush(QColor(0xff, 0xff, 0xff, 200));
    p.drawEllipse(QPointF(25, 25), 2.6, 2.6);
    p.setBrush(QColor(0xc9, 0xd1, 0xda));
    // Three bars of shrinking length, 132, 96 and 64 pixels, stand where text might be; no font is
    // involved.
    p.drawRoundedRect(QRectF(60, 19, 132, 6), 3, 3);
    p.setBrush(QColor(0x5a, 0xb0, 0xec));
    p.drawRoundedRect(QRectF(60, 29, 96, 5), 2.5, 2.5);
    p.setBrush(QColor(0x4d, 0x55, 0x60));
    p.drawRoundedRect(QRectF(60, 38, 64, 4), 2, 2);
    return image;
}

// ---- the playback window ----------------------------------------------

void PlayGlyph(QPainter& p, const QColor& ink, const QColor&) {
    p.setBrush(ink);
    p.drawPolygon(QPolygonF({{7, 4}, {19.5, 12}, {7, 20}}));
}

void PauseGlyph(QPainter& p, const QColor& ink, const QColor&) {
    p.fillRect(QRectF(6, 4.5, 4.5, 15), ink);
    p.fillRect(QRectF(13.5, 4.5, 4.5, 15), ink);
}

// Two triangles pointing left (slower) or right (faster).
Glyph TwinTriangles(bool right) {
    return [right](QPainter& p, const QColor& ink, const QColor&) {
        if (!right) {
            // Mirrors the grid about its vertical centre line: x becomes 24 - x, so the tip at
            // 20.5 lands on 3.5. The translation is needed because scaling by -1 alone would move
            // the drawing out of the box.
            p.translate(24, 0);
            p.scale(-1, 1);
        }
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({{2.5, 6}, {11.5, 12}, {2.5, 18}}));
        p.drawPolygon(QPolygonF({{11.5, 6}, {20.5, 12}, {11.5, 18}}));
    };
}

// A step to the previous or next minute: a triangle against a bar.
Glyph MinuteStep(bool next) {
    return [next](QPainter& p, const QColor& ink, const QColor&) {
        if (!next) {
            // The same mirroring as in TwinTriangles; the bar from 16 to 19 ends up between 5 and
            // 8, to the left of the triangle.
            p.translate(24, 0);
            p.scale(-1, 1);
        }
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({{5, 5}, {15, 12}, {5, 19}}));
        p.fillRect(QRectF(16, 5, 3, 14), ink);
    };
}

void CameraGlyph(QPainter& p, const QColor& ink, const QColor& face) {
    p.setBrush(ink);
    p.drawRoundedRect(QRectF(2, 7, 14, 10), 2, 2);
    p.drawPolygon(QPolygonF({{16, 10}, {22, 6.5}, {22, 17.5}, {16, 14}}));
    p.setBrush(face);
    p.drawEllipse(QPointF(6, 11), 1.6, 1.6);
}

void SpeakerGlyph(QPainter& p, const QColor& ink, const QColor&) {
    p.setBrush(ink);
    p.drawPolygon(QPolygonF({{3, 9}, {7.5, 9}, {13, 4}, {13, 20}, {7.5, 15}, {3, 15}}));
    p.setBrush(Qt::NoBrush);
    p.setPen(Stroke(ink, 1.8));
    // Each arc spans -55 to +55 degrees, the right-hand side of its ellipse, so both waves open
    // towards the speaker.
    p.drawArc(QRectF(10, 7, 8, 10), -55 * 16, 110 * 16);
    p.drawArc(QRectF(10, 3.5, 12, 17), -55 * 16, 110 * 16);
}

void ListQueryGlyph(QPainter& p, const QColor& ink, const QColor&) {
    // The bars alternate between 10 and 7 units in width, which suggests lines of text. fillRect
    // leaves the painter's brush alone, so the lens drawn next stays hollow.
    for (int i = 0; i < 4; ++i) p.fillRect(QRectF(2.5, 4 + i * 4.5, 10 - (i % 2) * 3, 2.2), ink);
    p.setPen(Stroke(ink, 2.0));
    p.drawEllipse(QPointF(15.5, 12), 4.2, 4.2);
    p.setPen(Stroke(ink, 2.8));
    p.drawLine(QPointF(18.5, 15), QPointF(22, 18.5));
}

// The status pictures: a dot of the state's colour with its sign.
QImage StatusPicture(const QColor& colour, const Glyph& sign) {
    QImage image(24, 24, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(1, 1, 22, 22));
    // The sign gets a 14 pixel box with 5 pixels on each side of the 24 pixel image.
    p.translate(5, 5);
    p.scale(14.0 / 24, 14.0 / 24);
    // The roles differ from a button: the ink is black and the dot's own colour is the face. The
    // brush is still set to that colour here, whereas ButtonPicture clears it, so a sign has to
    // choose its own brush or use fillRect.
    sign(p, Qt::black, colour);
    return image;
}

// The hour tree's node picture: a clock face, lit when selected.
QImage HourPicture(bool selected) {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Selection changes both ring and dial; the hands stay white in either form.
    const QColor ring = selected ? QColor(0x5a, 0xb0, 0xec) : QColor(0xc9, 0xd1, 0xda);
    p.setPen(QPen(ring, 1.6));
    p.setBrush(selected ? QColor(0x17, 0x5f, 0xa3) : QColor(0x22, 0x26, 0x2c));
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setPen(QPen(Qt::white, 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(8, 8), QPointF(8, 4));
    p.drawLine(QPointF(8, 8), QPointF(11, 9.5));
    return image;
}

// The buttons come in three states through AddButton, while the status and hour pictures are
// stored once under their plain names.
void AddPlaybackPictures(std::vector<Picture>& out) {
    const QSize button(36, 36);
    AddButton(out, "playback/play", button, 0.6, PlayGlyph);
    AddButton(out, "playback/pause", button, 0.6, PauseGlyph);
    AddButton(out, "playback/slow", button, 0.6, TwinTriangles(false));
    AddButton(out, "playback/fast", button, 0.6, TwinTriangles(true));
    AddButton(out, "playback/last", button, 0.6, MinuteStep(false));
    AddButton(out, "playback/next", button, 0.6, MinuteStep(true));
    AddButton(out, "playback/select_camera", button, 0.62, CameraGlyph);
    AddButton(out, "playback/audio", button, 0.62, SpeakerGlyph);
    AddButton(out, "playback/split", button, 0.6, Split(Grid(2)));
    AddButton(out, "playback/fullscreen", button, 0.6, Fullscreen);
    AddButton(out, "playback/snapshot", button, 0.6, Snapshot);
    AddButton(out, "playback/save", button, 0.6, Floppy);
    AddButton(out, "playback/event_query", button, 0.62, ListQueryGlyph);
    AddButton(out, "playback/zoom", button, 0.62, MagnifierSign(true));
    AddButton(out, "playback/minimize", button, 0.6, Minimize);
    AddButton(out, "playback/close", button, 0.6, Cross);
    const QSize small(28, 28);
    AddButton(out, "playback/zoom_in", small, 0.68, MagnifierSign(true));
    AddButton(out, "playback/zoom_out", small, 0.68, MagnifierSign(false));
    // Running, paused, (unused), a minute back, a minute on.
    out.push_back({"playback/status_0", StatusPicture(QColor(0x3d, 0xdc, 0x5f), PlayGlyph)});
    // The status colours are written out here, so a change to kAmber or its neighbours does not
    // reach these pictures.
    out.push_back({"playback/status_1", StatusPicture(QColor(0xf5, 0xb9, 0x35), PauseGlyph)});
    out.push_back({"playback/status_2", StatusPicture(QColor(0x6b, 0x76, 0x83), Minimize)});
    out.push_back({"playback/status_3", StatusPicture(QColor(0x5a, 0xb0, 0xec), MinuteStep(false))});
    out.push_back({"playback/status_4", StatusPicture(QColor(0x5a, 0xb0, 0xec), MinuteStep(true))});
    out.push_back({"playback/hour", HourPicture(false)});
    out.push_back({"playback/hour_selected", HourPicture(true)});
}


// ---- remote setup -------------------------------------------------------

// The record settings: a page of rows with a red recording dot.
void CopyRecordGlyph(QPainter& p, const QColor& ink, const QColor&) {
    p.setPen(Stroke(ink, 1.6));
    p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
    // The rows stop at x = 14 to leave room for the dot, whose left edge is at 15.3.
    for (qreal y : {8.0, 12.0, 16.0}) p.drawLine(QPointF(6, y), QPointF(14, y));
    p.setPen(Qt::NoPen);
    // A fixed colour, not the ink, so the dot looks the same in all three button states.
    p.setBrush(QColor(0xe0, 0x3c, 0x31));
    p.drawEllipse(QPointF(17.5, 8), 2.2, 2.2);
}

// Motion detection: a camera picture under a grid of marked cells.
void CopyMotionGlyph(QPainter& p, const QColor& ink, const QColor&) {
    p.setPen(Stroke(ink, 1.4));
    p.drawRect(QRectF(3, 4, 18, 16));
    p.setPen(Stroke(ink, 0.8));
    // Lines at x = 7.5, 12 and 16.5; the next value, 21, is the frame itself and ends the loop.
    // With the horizontal lines at 8, 12 and 16 this gives 4 x 4 cells of 4.5 x 4 units.
    for (qreal x = 7.5; x < 21; x += 4.5) p.drawLine(QPointF(x, 4), QPointF(x, 20));
    for (qreal y = 8; y < 20; y += 4) p.drawLine(QPointF(3, y), QPointF(21, y));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x41, 0xc7, 0x68));
    // The marked cells use the grid's own steps and touch at the corner (12, 12); they must follow
    // if the spacing changes.
    p.drawRect(QRectF(7.5, 8, 4.5, 4));
    p.drawRect(QRectF(12, 12, 4.5, 4));
}

// The recording schedule: a week grid with a few hours set.
void CopyScheduleGlyph(QPainter& p, const QColor& ink, const QColor&) {
    p.setPen(Stroke(ink, 1.2));
    p.drawRect(QRectF(2, 3, 20, 18));
    p.drawLine(QPointF(2, 7), QPointF(22, 7));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5a, 0xb0, 0xec));
    // One block per day. day % 3 staggers the tops at 9, 12 and 15, and the last column ends at
    // 21.6, just inside the frame.
    for (int day = 0; day < 7; ++day) p.drawRect(QRectF(4 + day * 2.6, 9 + (day % 3) * 3, 2, 4));
}

// The generation-2 schedule's painting modes, as the grid shows them: a
// full cell, a cell with a dot, a crossed cell.
void RecordModeGlyph(QPainter& p, const QColor& ink, int mode) {
    p.setPen(Stroke(ink, 1.4));
    // Indexed by mode without a check, so mode must be 0, 1 or 2. ScheduleCellPicture holds the
    // same colours in the same order; change both together to keep button and cell alike.
    const QColor fills[] = {QColor(0x3c, 0xa0, 0x4b), QColor(0xe8, 0xb4, 0x2a), QColor(0xd0, 0x3a, 0x31)};
    p.setBrush(fills[mode]);
    p.drawRect(QRectF(4, 4, 16, 16));
    p.setPen(Stroke(Qt::white, 2.0));
    // A point drawn with a round-capped pen comes out as a dot of the pen's width.
    if (mode == 1) p.drawPoint(QPointF(12, 12));
    if (mode == 2) {
        p.drawLine(QPointF(7, 7), QPointF(17, 17));
        p.drawLine(QPointF(17, 7), QPointF(7, 17));
    }
}
// A Glyph has no parameter for the mode, so these three wrappers fix it.
void RecordFullGlyph(QPainter& p, const QColor& ink, const QColor&) { RecordModeGlyph(p, ink, 0); }
void RecordEventGlyph(QPainter& p, const QColor& ink, const QColor&) { RecordModeGlyph(p, ink, 1); }
void RecordNoneGlyph(QPainter& p, const QColor& ink, const QColor&) { RecordModeGlyph(p, ink, 2); }

// A cell of the generation-2 week grid in a painting mode's colours: 16 x 8
// pixels, a dot for event recording, a cross for none.
QImage ScheduleCellPicture(int mode) {
    QImage image(16, 8, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // As in RecordModeGlyph, mode must lie between 0 and 2.
    const QColor fills[] = {QColor(0x3c, 0xa0, 0x4b), QColor(0xe8, 0xb4, 0x2a), QColor(0xd0, 0x3a, 0x31)};
    p.setPen(QPen(fills[mode].darker(140), 1));
    p.setBrush(fills[mode]);
    // Antialiasing is off, so coordinates count whole pixels. A one-pixel outline adds a column
    // and a row to the rectangle: 15 x 7 covers the full 16 x 8 image.
    p.drawRect(0, 0, 15, 7);
    p.setPen(QPen(Qt::white, 1));
    // By the same rule this gives a 2 x 2 pixel dot, on columns 7 and 8 and rows 3 and 4, the
    // exact middle.
    if (mode == 1) p.drawRect(7, 3, 1, 1);
    if (mode == 2) {
        p.drawLine(5, 1, 10, 6);
        p.drawLine(10, 1, 5, 6);
    }
    return image;
}

// The remote setup window's icon: a DVR with a gear.
QImage RemoteSetupIcon() {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x4d, 0x55, 0x60), 1));
    p.setBrush(QColor(0x2c, 0x31, 0x38));
    p.drawRoundedRect(QRectF(2.5, 12.5, 27, 12), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x41, 0xc7, 0x68));
    p.drawEllipse(QPointF(7, 18.5), 1.6, 1.6);
    // Maps the 24 unit grid to a 16 pixel box at the upper right, where the gear's lower teeth
    // overlap the DVR's top edge at 12.5.
    p.translate(14, 0);
    p.scale(16 / 24.0, 16 / 24.0);
    // Gear draws without setting a pen, so it depends on the pen having been turned off above. Its
    // hole is filled with the DVR's body colour and is not transparent.
    Gear(p, QColor(0x5a, 0xb0, 0xec), QColor(0x2c, 0x31, 0x38));
    return image;
}

}  // namespace

// Paints the whole set anew on each call and hands it over by value. Nothing here checks for
// duplicate names, so a new entry needs a name of its own, and for buttons that includes the three
// suffixes.
std::vector<Picture> DrawSkin() {
    std::vector<Picture> out;

    const QSize toolbar(44, 44);
    AddButton(out, "main/toolbar_sequencer", toolbar, 0.6, Sequencer);
    AddButton(out, "main/toolbar_fullscreen", toolbar, 0.6, Fullscreen);
    AddButton(out, "main/toolbar_snapshot", toolbar, 0.6, Snapshot);
    AddButton(out, "main/toolbar_setup", toolbar, 0.6, Gear);
    AddButton(out, "main/toolbar_quit", toolbar, 0.6, Power);
    AddButton(out, "main/toolbar_playback", toolbar, 0.6, Playback);
    AddButton(out, "main/toolbar_emap", toolbar, 0.6, Emap);
    AddButton(out, "main/toolbar_events_to_zoom", toolbar, 0.6, EventsToZoom);
    AddButton(out, "main/toolbar_minimize", toolbar, 0.6, Minimize);

    AddSplitButtons(out);

    // Small buttons give the glyph a larger share of the face: 0.68 of 28 is about 19 pixels,
    // where 0.6 would leave under 17.
    const QSize small(28, 28);
    AddButton(out, "main/zoom_in", small, 0.68, MagnifierSign(true));
    AddButton(out, "main/zoom_out", small, 0.68, MagnifierSign(false));
    AddButton(out, "main/view_save", small, 0.64, Floppy);
    AddButton(out, "main/view_rename", small, 0.64, Pencil);
    AddButton(out, "main/view_delete", small, 0.64, Cross);
    out.push_back({"main/logo", Logo()});

    // The snapshot viewer's buttons.
    const QSize viewer(32, 32);
    AddButton(out, "snapshot/print", viewer, 0.64, Printer);
    AddButton(out, "snapshot/save", viewer, 0.64, Floppy);
    AddButton(out, "snapshot/close", viewer, 0.64, Cross);

    const QSize ptz(32, 32);
    AddButton(out, "ptz/tilt_up", ptz, 0.6, Triangle(0));
    AddButton(out, "ptz/tilt_down", ptz, 0.6, Triangle(180));
    AddButton(out, "ptz/pan_left", ptz, 0.6, Triangle(270));
    AddButton(out, "ptz/pan_right", ptz, 0.6, Triangle(90));
    AddButton(out, "ptz/zoom_in", ptz, 0.64, MagnifierSign(true));
    AddButton(out, "ptz/zoom_out", ptz, 0.64, MagnifierSign(false));
    AddButton(out, "ptz/focus_near", ptz, 0.64, Focus(true));
    AddButton(out, "ptz/focus_far", ptz, 0.64, Focus(false));
    AddButton(out, "ptz/auto_focus", ptz, 0.64, AutoFocus);
    AddButton(out, "ptz/autopan_start", ptz, 0.64, Autopan(true));
    AddButton(out, "ptz/autopan_stop", ptz, 0.64, Autopan(false));

    // The remote setup window's icon and the copy dialog's group buttons.
    out.push_back({"remotesetup/icon", RemoteSetupIcon()});
    const QSize group(64, 64);
    AddButton(out, "remotesetup/copy_record", group, 0.62, CopyRecordGlyph);
    AddButton(out, "remotesetup/copy_motion", group, 0.62, CopyMotionGlyph);
    AddButton(out, "remotesetup/copy_schedule", group, 0.62, CopyScheduleGlyph);
    // The glyph is itself a painted cell of 16 grid units, so the scale of 0.8 makes that cell
    // about 17 pixels wide on a 32 pixel button.
    const QSize mode(32, 32);
    AddButton(out, "remotesetup/record_full", mode, 0.8, RecordFullGlyph);
    AddButton(out, "remotesetup/record_event", mode, 0.8, RecordEventGlyph);
    AddButton(out, "remotesetup/record_none", mode, 0.8, RecordNoneGlyph);
    // The modes run in the same order as the three buttons above: 0 full, 1 event, 2 none.
    out.push_back({"remotesetup/schedule_full", ScheduleCellPicture(0)});
    out.push_back({"remotesetup/schedule_event", ScheduleCellPicture(1)});
    out.push_back({"remotesetup/schedule_none", ScheduleCellPicture(2)});

    AddTreeImages(out);
    AddBackupTreeImages(out);
    AddEmapPictures(out);
    AddPlaybackPictures(out);
    return out;
}

}  // namespace controls::skinart
