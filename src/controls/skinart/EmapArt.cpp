/*
 * Paints the map icons, tree images and profile folders in code and appends each to the caller's
 * list under an "emap/" name. AddEmapPictures drives it: a glyph function draws a symbol on a 24 x
 * 24 grid, and Tile or SmallTile scales that grid onto a coloured rounded tile, greyed and crossed
 * out when invalid. The glyphs rely on the caller having set no pen, and they may leave the
 * painter's transform, pen and brush changed, so the calling code saves and restores the painter
 * around them.
 */
#include "controls/skinart/EmapArt.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <functional>

namespace controls::skinart {

namespace {

// Icons lie on map pictures of any colour: a tile with a dark rim keeps them
// readable. Glyphs are drawn on a 24 x 24 grid scaled to the tile.
using IconGlyph = std::function<void(QPainter& p, const QColor& ink)>;

const QColor kTileCamera(0x17, 0x5f, 0xa3);
const QColor kTileInput(0x1f, 0x8a, 0x4c);
const QColor kTileOutput(0xc2, 0x6a, 0x12);
const QColor kTileDoor(0x6a, 0x3d, 0x9a);
const QColor kTileInvalid(0x5c, 0x63, 0x6d);
const QColor kInk(0xff, 0xff, 0xff);
const QColor kRefused(0xe5, 0x2b, 0x2b);

QImage Canvas(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without the fill the corners outside the rounded tile
    // would show them.
    image.fill(Qt::transparent);
    return image;
}

void RedCross(QPainter& p, const QRectF& box) {
    // The dark stroke is 3.4 wide and the red one over it 1.8, which leaves a rim of 0.8 on each
    // side.
    p.setPen(QPen(QColor(0x30, 0x00, 0x00), 3.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(box.topLeft(), box.bottomRight());
    p.drawLine(box.topRight(), box.bottomLeft());
    p.setPen(QPen(kRefused, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(box.topLeft(), box.bottomRight());
    p.drawLine(box.topRight(), box.bottomLeft());
}

QImage Tile(QSize size, const QColor& tile, bool invalid, const IconGlyph& glyph) {
    QImage image = Canvas(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Insetting by half a pixel puts the 1-wide rim on whole pixels and inside the image: 26 x 26
    // gives a frame from 0.5 to 25.5.
    const QRectF frame = QRectF(image.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = std::min(size.width(), size.height()) * 0.22;
    p.setPen(QPen(QColor(0, 0, 0, 200), 1));
    p.setBrush(invalid ? kTileInvalid : tile);
    p.drawRoundedRect(frame, radius, radius);
    p.save();
    // The largest centred square with 2 pixels to spare at both ends of the shorter side. A 26 x
    // 26 tile gives side 22 and scale 0.92; 15 x 16 gives side 11, offsets 2 and 2.5, and scale
    // 0.46.
    const qreal side = std::min(size.width(), size.height()) - 4.0;
    p.translate((size.width() - side) / 2, (size.height() - side) / 2);
    p.scale(side / 24.0, side / 24.0);
    p.setPen(Qt::NoPen);
    glyph(p, invalid ? QColor(0xc9, 0xd1, 0xda) : kInk);
    p.restore();
    // The mark leaves the glyph readable: the icon still tells its kind.
    const qreal mark = std::max(5.0, std::min(size.width(), size.height()) * 0.36);
    // At 26 x 26 the mark is 9.36 and its box runs from 14.64 to 24; at 15 x 16 it is 5.4, just
    // above the lower limit of 5.
    if (invalid) RedCross(p, QRectF(size.width() - mark - 2, size.height() - mark - 2, mark, mark));
    return image;
}

// ---- camera glyphs ------------------------------------------------------

// A box camera pointing right, turned by `degrees` about the grid's centre.
IconGlyph BoxCamera(qreal degrees) {
    return [degrees](QPainter& p, const QColor& ink) {
        // Moves the grid's centre to the origin, turns, and moves back. Positive angles turn
        // clockwise since y grows downwards: -90 points the camera up, 90 down, and 180 left with
        // its foot on top.
        p.translate(12, 12);
        p.rotate(degrees);
        p.translate(-12, -12);
        p.setBrush(ink);
        p.drawRoundedRect(QRectF(3, 8, 13, 8), 1.5, 1.5);
        p.drawPolygon(QPolygonF({{16, 10}, {21, 7.5}, {21, 16.5}, {16, 14}}));
        p.drawRect(QRectF(6.5, 16, 2.5, 3.5));
    };
}

IconGlyph Bullet(bool right) {
    return [right](QPainter& p, const QColor& ink) {
        if (!right) {
            // Mirrors x to 24 - x instead of turning by 180 degrees, so the foot stays at the
            // bottom: the body from 3 to 19 lands on 5 to 21.
            p.translate(24, 0);
            p.scale(-1, 1);
        }
        p.setBrush(ink);
        p.drawRoundedRect(QRectF(3, 8.5, 16, 7), 3.5, 3.5);
        p.drawRect(QRectF(17, 7.5, 4, 9));
        p.drawRect(QRectF(8, 15, 2.5, 5));
        p.drawRect(QRectF(5, 19, 8, 2));
    };
}

void Dome(QPainter& p, const QColor& ink) {
    p.setBrush(ink);
    p.drawEllipse(QPointF(12, 12), 9, 9);
    p.setBrush(kTileCamera.darker(130));
    p.drawEllipse(QPointF(12, 12), 4.2, 4.2);
    p.setBrush(ink);
    p.drawEllipse(QPointF(12, 12), 1.8, 1.8);
}

void Ptz(QPainter& p, const QColor& ink) {
    p.setBrush(ink);
    p.drawEllipse(QPointF(12, 12), 5.5, 5.5);
    for (int i = 0; i < 4; ++i) {
        // Each arrow starts from the unturned grid; without save and restore the shift to the
        // centre and the turns would add up, giving 0, 90, 270 and 540 degrees.
        p.save();
        p.translate(12, 12);
        p.rotate(i * 90.0);
        p.drawPolygon(QPolygonF({{0, -11}, {3.2, -7.5}, {-3.2, -7.5}}));
        p.restore();
    }
}

void Fisheye(QPainter& p, const QColor& ink) {
    p.setBrush(Qt::NoBrush);
    // The pen straddles the circle, so the ring covers radius 7.4 to 9.6 and a gap of 3.4
    // separates it from the dot of radius 4.
    p.setPen(QPen(ink, 2.2));
    p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(QPointF(12, 12), 4, 4);
}

void Pinhole(QPainter& p, const QColor& ink) {
    p.setBrush(ink);
    p.drawRoundedRect(QRectF(5, 5, 14, 14), 2, 2);
    p.setBrush(kTileCamera.darker(130));
    p.drawEllipse(QPointF(12, 12), 2.2, 2.2);
}

void Thermal(QPainter& p, const QColor& ink) {
    // The turn by 0 leaves the grid as it was, so the flame's coordinates lie on the camera body,
    // x 3 to 16 and y 8 to 16.
    BoxCamera(0)(p, ink);
    p.setBrush(QColor(0xff, 0x8a, 0x3d));
    QPainterPath flame;
    flame.moveTo(9.5, 15);
    flame.cubicTo(6.5, 13, 9, 10.5, 9.5, 8.5);
    flame.cubicTo(11, 10.5, 13, 12, 9.5, 15);
    p.drawPath(flame);
}

IconGlyph CameraGlyph(int type) {
    switch (type) {
        case 1: return BoxCamera(0);
        case 2: return BoxCamera(180);
        case 3: return BoxCamera(-90);
        case 4: return BoxCamera(90);
        case 5: return Bullet(true);
        case 6: return Bullet(false);
        case 7: return Dome;
        case 8: return Ptz;
        case 9: return Fisheye;
        case 10: return BoxCamera(-45);
        case 11: return Pinhole;
        // Type 12 comes here, and so does any number outside 1 to 11, so no caller gets an empty
        // glyph to call.
        default: return Thermal;
    }
}

// ---- inputs, outputs and the door ----------------------------------------

// An arrow into a contact (input) or out of it (output).
IconGlyph Contact(bool input) {
    return [input](QPainter& p, const QColor& ink) {
        p.setBrush(ink);
        // As an input the contact spans x 14 to 22 and the arrow's tip at 14 touches it; as an
        // output it spans 2 to 10, the shaft starts at 10 and the tip ends at 23.
        p.drawEllipse(QPointF(input ? 18 : 6, 12), 4, 4);
        p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(input ? 2 : 10, 12), QPointF(input ? 10 : 18, 12));
        p.setPen(Qt::NoPen);
        const qreal tip = input ? 14 : 23;
        p.drawPolygon(QPolygonF({{tip, 12}, {tip - 6, 6.5}, {tip - 6, 17.5}}));
    };
}

void Door(QPainter& p, const QColor& ink) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ink, 1.8));
    p.drawRect(QRectF(5, 3, 12, 18));
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    // The open leaf: hinged on the frame's left side at x 5, its free edge at 12.5 sits 2 to 2.5
    // lower, which suggests depth.
    p.drawPolygon(QPolygonF({{5, 3}, {12.5, 5.5}, {12.5, 23}, {5, 21}}));
    p.setBrush(kTileDoor);
    p.drawEllipse(QPointF(10.8, 13), 1.2, 1.2);
    p.setBrush(ink);
    p.drawPolygon(QPolygonF({{23, 12}, {18.5, 8.5}, {18.5, 15.5}}));
}

// ---- tree images (16 x 16) -----------------------------------------------

QImage TreeImage(const std::function<void(QPainter&)>& draw) {
    QImage image = Canvas({16, 16});
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Runs before returning, so callers may pass lambdas that capture locals by reference.
    draw(p);
    return image;
}

void SmallTile(QPainter& p, const QColor& tile, const IconGlyph& glyph, bool invalid) {
    p.setPen(QPen(QColor(0, 0, 0, 180), 0.8));
    p.setBrush(invalid ? kTileInvalid : tile);
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
    p.save();
    p.translate(2.5, 2.5);
    // The 24 grid shrinks to 11 pixels from 2.5 to 13.5, one pixel inside the 13 wide tile.
    p.scale(11 / 24.0, 11 / 24.0);
    p.setPen(Qt::NoPen);
    glyph(p, invalid ? QColor(0xc9, 0xd1, 0xda) : kInk);
    p.restore();
    if (invalid) {
        p.setPen(QPen(kRefused, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
        p.drawLine(QPointF(14.5, 9.5), QPointF(9.5, 14.5));
    }
}

void Building(QPainter& p) {
    p.setBrush(QColor(0x8d, 0x96, 0xa1));
    p.drawRect(QRectF(2, 5, 7, 10));
    p.setBrush(QColor(0xc9, 0xd1, 0xda));
    p.drawRect(QRectF(8, 2, 6, 13));
    p.setBrush(QColor(0x17, 0x5f, 0xa3));
    for (int row = 0; row < 3; ++row) {
        p.drawRect(QRectF(9.5, 4 + row * 3.5, 1.5, 1.8));
        p.drawRect(QRectF(11.8, 4 + row * 3.5, 1.5, 1.8));
        p.drawRect(QRectF(3.5, 7 + row * 2.7, 1.5, 1.4));
    }
}

void FoldedMap(QPainter& p) {
    p.setBrush(QColor(0x3d, 0xa5, 0x6b));
    p.drawPolygon(QPolygonF({{1, 3}, {5.5, 1.5}, {10.5, 3}, {15, 1.5}, {15, 13}, {10.5, 14.5}, {5.5, 13}, {1, 14.5}}));
    p.setBrush(QColor(0x2a, 0x7a, 0x4e));
    // The darker middle panel covers the sheet between x 5.5 and 10.5, so the map looks folded.
    p.drawPolygon(QPolygonF({{5.5, 1.5}, {10.5, 3}, {10.5, 14.5}, {5.5, 13}}));
    p.setBrush(QColor(0xe5, 0x48, 0x4d));
    p.drawEllipse(QPointF(8, 7), 1.8, 1.8);
}

// A device entry of quillet's device tree: placed on the shown map (a green
// mark), not placed (dim), or not yet looked at (plain).
enum class Placing { Plain, Placed, Free };

QImage DeviceImage(const QColor& tile, const IconGlyph& glyph, Placing placing) {
    return TreeImage([&](QPainter& p) {
        p.setOpacity(placing == Placing::Free ? 0.55 : 1.0);
        SmallTile(p, tile, glyph, false);
        p.setOpacity(1.0);
        if (placing == Placing::Placed) {
            // The tick is stroked twice, 3.0 dark and then 1.6 green, so 0.7 of dark edge on each
            // side sets it off from the tile colour.
            p.setPen(QPen(QColor(0x06, 0x30, 0x12), 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF({{8.5, 12}, {11, 14.5}, {15, 9}}));
            p.setPen(QPen(QColor(0x3d, 0xdc, 0x5f), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF({{8.5, 12}, {11, 14.5}, {15, 9}}));
        }
    });
}

// quillet's profile list: a folder of 48 x 48, with a green mark for a
// profile that logs in by itself.
QImage ProfileFolder(bool autologin) {
    QImage image = Canvas({48, 48});
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x78, 0x5a, 0x1e), 1));
    p.setBrush(QColor(0xe6, 0xbe, 0x5a));
    p.drawRoundedRect(QRectF(4.5, 9.5, 16, 6), 2, 2);
    p.drawRoundedRect(QRectF(4.5, 12.5, 40, 30), 4, 4);
    if (autologin) {
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(QColor(0x28, 0xaa, 0x3c));
        p.drawEllipse(QPointF(36, 34), 10, 10);
    }
    return image;
}

}  // namespace

void AddEmapPictures(std::vector<Picture>& out) {
    const QSize icon(26, 26);
    for (int type = 1; type <= 12; ++type) {
        out.push_back({"emap/camera_" + std::to_string(type), Tile(icon, kTileCamera, false, CameraGlyph(type))});
    }
    // Types 10 to 12 get no "_invalid" picture here, so a name such as "emap/camera_10_invalid" is
    // not added.
    for (int type = 1; type <= 9; ++type) {
        out.push_back(
            {"emap/camera_" + std::to_string(type) + "_invalid", Tile(icon, kTileCamera, true, CameraGlyph(type))});
    }
    const QSize contact(15, 16);
    out.push_back({"emap/di", Tile(contact, kTileInput, false, Contact(true))});
    out.push_back({"emap/di_invalid", Tile(contact, kTileInput, true, Contact(true))});
    out.push_back({"emap/do", Tile(contact, kTileOutput, false, Contact(false))});
    out.push_back({"emap/do_invalid", Tile(contact, kTileOutput, true, Contact(false))});
    out.push_back({"emap/door", Tile(icon, kTileDoor, false, Door)});

    // The map tree's images 24 to 32.
    out.push_back({"emap/tree_root", TreeImage(Building)});
    out.push_back({"emap/tree_map", TreeImage(FoldedMap)});
    // Named locals because the lambdas below and Kind::glyph refer to them by reference; they must
    // live until the last loop ends.
    const IconGlyph camera = CameraGlyph(1);
    const IconGlyph input = Contact(true);
    const IconGlyph output = Contact(false);
    out.push_back({"emap/tree_camera", TreeImage([&](QPainter& p) { SmallTile(p, kTileCamera, camera, false); })});
    out.push_back({"emap/tree_di", TreeImage([&](QPainter& p) { SmallTile(p, kTileInput, input, false); })});
    out.push_back({"emap/tree_do", TreeImage([&](QPainter& p) { SmallTile(p, kTileOutput, output, false); })});
    out.push_back({"emap/tree_link", TreeImage([&](QPainter& p) { SmallTile(p, kTileDoor, Door, false); })});
    out.push_back(
        {"emap/tree_camera_invalid", TreeImage([&](QPainter& p) { SmallTile(p, kTileCamera, camera, true); })});
    out.push_back({"emap/tree_di_invalid", TreeImage([&](QPainter& p) { SmallTile(p, kTileInput, input, true); })});
    out.push_back({"emap/tree_do_invalid", TreeImage([&](QPainter& p) { SmallTile(p, kTileOutput, output, true); })});

    // quillet's device tree: the camera group and the three kinds of device,
    // plain, placed on the shown map and not placed there.
    out.push_back({"emap/device_cameras", TreeImage([&](QPainter& p) {
                       p.setBrush(QColor(0xc2, 0x9a, 0x3d));
                       p.drawRoundedRect(QRectF(1, 3, 14, 11), 1.5, 1.5);
                       p.drawRect(QRectF(1, 2, 6, 2));
                       p.save();
                       p.translate(3, 4.5);
                       p.scale(10 / 24.0, 10 / 24.0);
                       camera(p, QColor(0x3a, 0x2a, 0x08));
                       p.restore();
                   })});
    struct Kind {
        const char* name;
        QColor tile;
        const IconGlyph& glyph;
    } kinds[] = {{"camera", kTileCamera, camera}, {"di", kTileInput, input}, {"do", kTileOutput, output}};
    for (const Kind& k : kinds) {
        // Each kind yields three names, for example "emap/device_di", "emap/device_di_placed" and
        // "emap/device_di_free".
        const std::string base = std::string("emap/device_") + k.name;
        out.push_back({base, DeviceImage(k.tile, k.glyph, Placing::Plain)});
        out.push_back({base + "_placed", DeviceImage(k.tile, k.glyph, Placing::Placed)});
        out.push_back({base + "_free", DeviceImage(k.tile, k.glyph, Placing::Free)});
    }
    out.push_back({"emap/profile", ProfileFolder(false)});
    out.push_back({"emap/profile_autologin", ProfileFolder(true)});
}

}  // namespace controls::skinart
