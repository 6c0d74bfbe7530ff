// Runs every filter over an interlaced picture with moving objects and lays
// the results out side by side, so a person can judge them by eye:
//   VELMORA_FILTER_SHEET=sheet.png image_op_tests --gtest_filter='FilterSheet.*'
// (scripts/filter-sheet.sh). Without the variable the sheet is drawn and
// checked for size but not written.

#include <gtest/gtest.h>

#include "PictureFixture.h"
#include "dorvex/image-op/filter.h"
#include "dorvex/image-op/filter_analysis.h"
#include "dorvex/image-op/filter_deinterlace.h"
#include "dorvex/image-op/filter_enhance.h"
#include "dorvex/image-op/filter_resize.h"
#include "dorvex/image-op/iop_picture.h"
#include "dorvex/image-op/smart_search.h"
#include "platform/imaging/Yuv420Converter.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace velmora::test;

namespace {

// Every tile must have this size, because the sheet is a fixed grid and the test asserts it.
constexpr int kSheetWidth = 352;
constexpr int kSheetHeight = 240;
// Several frames are needed because some filters compare a frame with the one before; the last
// result is the one shown.
constexpr int kFrames = 4;

// Frame `t` of a scene with a square moving right and (unless left out) a
// bar moving down; the odd lines were taken a field later, so both comb.
Picture Scene(int t, bool withBar = true) {
    auto luma = [t, withBar](int x, int y) {
        const int field = 2 * t + (y % 2);
        const bool square = x >= 40 + 9 * field && x < 110 + 9 * field && y >= 60 && y < 150;
        const bool bar = withBar && y >= 20 + 5 * field && y < 34 + 5 * field && x >= 200 && x < 330;
        const int ground = 40 + (x / 4 + y / 3) % 40 + ((x * 7 + y * 13) % 9);
        return square ? 220 : bar ? 180 : ground;
    };
    auto u = [](int x, int) { return 118 + x / 16; };
    auto v = [](int, int y) { return 122 + y / 12; };
    return MakePicture(kSheetWidth, kSheetHeight, luma, u, v);
}

// The planes only point into p, so p must live through the conversion. Rows are packed without
// padding, which is why the strides equal the plane widths.
QImage ToImage(const iop_yuv420_t* p) {
    QImage image(p->width, p->height, QImage::Format_RGB32);
    platform::Yuv420Planes planes;
    planes.y = LumaOf(p);
    planes.u = UOf(p);
    planes.v = VOf(p);
    planes.yStride = p->width;
    planes.uStride = planes.vStride = p->width / 2;
    planes.width = p->width;
    planes.height = p->height;
    platform::Yuv420Converter converter;
    converter.Convert(planes, image.bits(), int(image.bytesPerLine()), p->width, p->height,
                      platform::PackedFormat::Rgb32);
    return image;
}

struct Tile {
    std::string name;
    QImage image;
};

// Runs a list over the scene's frames and keeps the last result.
Picture RunOverScene(filter_t* f) {
    filter_list_t* list = filter_list_create();
    filter_list_add(list, f);
    Picture last;
    // Each input goes to the list, and reset frees the result of the frame before.
    for (int t = 0; t < kFrames; ++t) last.reset(filter_list_run(list, Scene(t).release()));
    filter_list_destroy(list);
    return last;
}

void DrawBoxes(QImage& image, const std::vector<iop_box_t>& boxes, QColor colour) {
    QPainter p(&image);
    p.setPen(QPen(colour, 2));
    // Qt draws an outline one pixel wider and higher than the size it is given, hence the
    // subtraction.
    for (const auto& b : boxes) p.drawRect(b.x, b.y, b.width - 1, b.height - 1);
}

// Filters whose picture is the result go through add. Those that report in a slot, change the size
// or need extra input are handled in blocks of their own below.
std::vector<Tile> Tiles() {
    std::vector<Tile> tiles;
    auto add = [&](const char* name, filter_t* f) { tiles.push_back({name, ToImage(RunOverScene(f).get())}); };
    tiles.push_back({"source (last frame)", ToImage(Scene(kFrames - 1).get())});
    add("deinterlace even only", filter_deinterlace_create(0));
    add("deinterlace weave", filter_deinterlace_create(1));
    add("deinterlace 2frame", filter_deinterlace_2frame_create(0, 12, 0, 1, 0));
    add("deinterlace 2frame precise", filter_deinterlace_2frame_create(0, 12, 1, 0, 0));
    add("deinterlace 2frame marks", filter_deinterlace_2frame_create(0, 12, 0, 0, 1));
    add("deinterlace triangle 128", filter_deinterlace_triangle_create(128));
    const filter_noise_reducing_param_t noise{16, -1, -1, -1, -1, -1, 0};
    add("dynamic noise reducing", filter_noise_reducing_create(&noise));
    const filter_histogram_equalization_param_t histogram{255, 235};
    add("histogram equalization", filter_histogram_equalization_create(&histogram));
    filter_color_adjustment_param_t colour{};
    colour.auto_levels = 1;
    colour.auto_color = 1;
    colour.y_gamma = 60;
    add("color adjustment (auto)", filter_color_adjustment_create(&colour));
    add("sharpen", filter_sharpen_create());
    {
        Picture small = RunOverScene(filter_resize_create(176, 120, IOP_RESIZE_SUPERSAMPLE));
        // The reduced picture is enlarged again by two in both directions, since a 176 x 120 tile
        // would fail the size check.
        tiles.push_back({"Resize to 176 x 120 (area)", ToImage(small.get()).scaled(kSheetWidth, kSheetHeight)});
    }
    {
        Picture codes = RunOverScene(filter_local_binary_pattern_create());
        uint8_t* y = LumaOf(codes.get());
        // Makes low codes visible: 10 becomes 40, and codes from 64 upwards all end at 255.
        for (int i = 0; i < kSheetWidth * kSheetHeight; ++i) y[i] = uint8_t(std::min(255, y[i] * 4));
        // The fill starts at U and runs for two quarter-size planes, so it relies on V following U
        // directly. Neutral chroma shows the codes in grey.
        std::fill(UOf(codes.get()), UOf(codes.get()) + kSheetWidth * kSheetHeight / 2, 128);
        tiles.push_back({"Local Binary Pattern (x4)", ToImage(codes.get())});
    }
    {
        const iop_size_t min{4, 4}, max{kSheetWidth - 20, kSheetHeight - 20};
        // Boxes of the bright parts: the luma thresholded first.
        Picture bright = Scene(kFrames - 1);
        // 150 lies between the brightest ground, 87, and the bar at 180, so just the two moving
        // objects remain white.
        for (int i = 0; i < kSheetWidth * kSheetHeight; ++i) LumaOf(bright.get())[i] = LumaOf(bright.get())[i] > 150 ? 255 : 0;
        filter_t* f = filter_bordering_box_create(&min, &max, 16);
        Picture out(iop_yuv420_create(kSheetWidth, kSheetHeight));
        // Run directly instead of through a list, because both the thresholded input and the
        // output with its box slot are needed afterwards.
        f->run(f, bright.get(), out.get());
        const auto* list = static_cast<const iop_box_list_t*>(out->slot_data[IOP_SLOT_BOX_LIST]);
        QImage image = ToImage(bright.get());
        // The boxes are copied for drawing; the originals belong to out and go with it.
        DrawBoxes(image, std::vector<iop_box_t>(list->items, list->items + list->count), Qt::green);
        filter_bordering_box_destroy(f);
        tiles.push_back({"Bordering Box (bright parts)", image});
    }
    {
        Picture reference = Scene(0);
        // The reference is held by this block until after the run, so it is valid throughout even
        // if the filter keeps the pointer.
        Picture changed = RunOverScene(filter_scene_change_create(reference.get(), 60));
        const int flag = *static_cast<int*>(changed->slot_data[IOP_SLOT_SCENE_CHANGE]);
        tiles.push_back({std::string("Scene Change: ") + (flag ? "changed" : "same"), ToImage(changed.get())});
    }
    {
        // Has to repeat the ground formula in Scene exactly, so that the square is the sole
        // difference from the background.
        Picture background = MakePicture(kSheetWidth, kSheetHeight, [](int x, int y) { return 40 + (x / 4 + y / 3) % 40 + ((x * 7 + y * 13) % 9); });
        // The square alone: crossing A at x = 120, then B at x = 240.
        const iop_line_t a{120, 10, 120, 230, 1}, b{240, 10, 240, 230, 1};
        filter_t* f = filter_line_crossing_create(background.get(), &a, &b);
        filter_list_t* list = filter_list_create();
        filter_list_add(list, f);
        Picture last;
        int crossed = 0;
        // The square's left edge on even lines goes from 40 in the first frame to 40 + 18 * 13 =
        // 274 in the last, so it clears line B at 240. The bar is left out because it lies across
        // that line too.
        for (int t = 0; t < 14; ++t) {
            last.reset(filter_list_run(list, Scene(t, false).release()));
            // Adds up the slot over all frames, as a crossing is reported in the frame where it
            // occurs and the last frame alone could miss it.
            crossed += *static_cast<int*>(last->slot_data[IOP_SLOT_LINE_CROSSING]);
        }
        filter_list_destroy(list);
        QImage image = ToImage(last.get());
        QPainter p(&image);
        p.setPen(QPen(Qt::yellow, 2));
        p.drawLine(a.x1, a.y1, a.x2, a.y2);
        p.setPen(QPen(Qt::red, 2));
        p.drawLine(b.x1, b.y1, b.x2, b.y2);
        // Drawing has to be finished before the image is copied into the tile.
        p.end();
        tiles.push_back({"Line Crossing A then B: " + std::to_string(crossed), image});
    }
    {
        iop_smrt_sch_t* ctx = nullptr;
        iop_smrt_sch_result_t* result = nullptr;
        iop_smrt_sch_create(&ctx);
        iop_smrt_sch_result_create(&result, 16);
        Picture reference = Scene(0);
        Picture now = Scene(kFrames - 1);
        std::vector<uint8_t> roi(kSheetWidth * kSheetHeight, 1);
        // Reference, settings and region have to be in place before the run. The width and height
        // arguments sit in different positions in the calls below, so check each one before
        // changing them.
        iop_smrt_sch_reference_set(1, kSheetWidth, kSheetHeight, ctx, LumaOf(reference.get()));
        iop_smrt_sch_sensitivity_set(ctx, 70);
        iop_smrt_sch_type_set(ctx, 1);
        iop_smrt_sch_region_mode_set(ctx, 1);
        iop_smrt_sch_roi_set(kSheetWidth, kSheetHeight, ctx, roi.data(), kSheetHeight, 4, 4, kSheetWidth);
        iop_smrt_sch_run(1, kSheetHeight, ctx, LumaOf(now.get()), kSheetWidth, result);
        std::vector<iop_box_t> boxes;
        // Copies the fields into the box type DrawBoxes takes, before the result is destroyed.
        for (int i = 0; i < result->count; ++i) {
            const auto& b = result->items[i];
            boxes.push_back({b.x, b.y, b.width, b.height});
        }
        QImage image = ToImage(now.get());
        DrawBoxes(image, boxes, Qt::cyan);
        tiles.push_back({"smart search against frame 0", image});
        iop_smrt_sch_result_destroy(&result);
        iop_smrt_sch_destroy(&ctx);
    }
    return tiles;
}

}  // namespace

TEST(FilterSheet, DrawsEveryFilterOnAnInterlacedMovingPicture) {
    const std::vector<Tile> tiles = Tiles();
    constexpr int kColumns = 4;
    constexpr int kLabel = 22;
    // Rounds up so that a partly filled last row still gets space: 17 tiles need (17 + 3) / 4 = 5
    // rows.
    const int rows = (int(tiles.size()) + kColumns - 1) / kColumns;
    QImage sheet(kColumns * (kSheetWidth + 8) + 8, rows * (kSheetHeight + kLabel + 8) + 8, QImage::Format_RGB32);
    sheet.fill(QColor(32, 32, 32));
    QPainter p(&sheet);
    p.setPen(Qt::white);
    for (int i = 0; i < int(tiles.size()); ++i) {
        // Cells include the 8 pixel gap, and the label sits above the image. Tile 5 is in column 1
        // of row 1 and starts at x = 368, y = 278.
        const int x = 8 + (i % kColumns) * (kSheetWidth + 8);
        const int y = 8 + (i / kColumns) * (kSheetHeight + kLabel + 8);
        ASSERT_EQ(tiles[i].image.size(), QSize(kSheetWidth, kSheetHeight)) << tiles[i].name;
        p.drawText(QRect(x, y, kSheetWidth, kLabel), Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(tiles[i].name));
        p.drawImage(x, y + kLabel, tiles[i].image);
    }
    p.end();
    if (const char* out = std::getenv("VELMORA_FILTER_SHEET")) {
        EXPECT_TRUE(sheet.save(QString::fromLocal8Bit(out)));
    }
}
