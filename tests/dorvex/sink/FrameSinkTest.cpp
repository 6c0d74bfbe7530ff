/*
 * Feeds picture packets to the sink that converts them to RGB and draws camera name, time stamp
 * and status on top. A test sets the dimension first, then the name and the stamp's placement,
 * then passes a packet to SetFrame and looks at the bitmap's pixels or at drawn_texts, the strings
 * and boxes of the last frame. Picture makes the packets from a luma function. The closing test
 * sends one packet through both SetFrame and SetFrameInto and compares the two results.
 */
#include <gtest/gtest.h>

#include "dorvex/sink/CVideoFrameSink.h"

#include <cstdlib>
#include <vector>

namespace {

// A w x h picture packet: luma from `luma(x, y)`, neutral chroma.
struct Picture {
    Picture(int w, int h, uint8_t (*luma)(int, int)) : bytes(std::size_t(w * h * 3 / 2), 128) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) bytes[std::size_t(y * w + x)] = luma(x, y);
        packet.media_type = DATA_PACKET::kPicture;
        // The packet points into bytes and is good only while this object lives. A move takes the
        // buffer along, but the packet of a copy would still point at the original's bytes.
        packet.data = bytes.data();
        packet.size = uint32_t(bytes.size());
    }
    std::vector<uint8_t> bytes;
    DATA_PACKET packet;
};

uint8_t Gray(int, int) { return 100; }
// 235 and 16 are white and black in video range, so after conversion they must come out close to
// 255 and 0. The edge is in the middle of a 240-line field.
uint8_t TopWhite(int, int y) { return y < 120 ? 235 : 16; }

// Gives the first text with the prefix, or null. The pointer refers to an entry of the sink's own
// list, so anything needed after the next SetFrame has to be copied out.
const CVideoFrameSink::DrawnText* Find(const CVideoFrameSink& s, const QString& prefix) {
    for (const auto& t : s.drawn_texts())
        if (t.text.startsWith(prefix)) return &t;
    return nullptr;
}

}  // namespace

TEST(FrameSink, FieldsAreShownAtFrameHeightAndOtherSizesAsTheyAre) {
    // Pictures 640, 704 or 720 wide with 240 or 288 lines are fields and get twice the height; 352
    // x 240 is a whole picture and keeps its size. An empty size is accepted, a negative one is
    // not.
    struct Case {
        int w, h, bw, bh;
    } cases[] = {{704, 240, 704, 480}, {720, 288, 720, 576}, {640, 240, 640, 480}, {704, 576, 704, 576},
                 {352, 240, 352, 240}, {704, 480, 704, 480}, {720, 240, 720, 480}, {0, 0, 0, 0}};
    CVideoFrameSink sink;
    // A new sink already has a small bitmap, before any dimension is set.
    EXPECT_EQ(sink.bitmap_width(), 32);
    EXPECT_EQ(sink.bitmap_height(), 32);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_TRUE(sink.SetDimension(c.w, c.h));
        EXPECT_EQ(sink.bitmap_width(), c.bw);
        EXPECT_EQ(sink.bitmap_height(), c.bh);
        EXPECT_EQ(sink.GetDC()->width(), c.bw);
        // Three bytes a pixel without padding. The widths are multiples of 4, so this also agrees
        // with QImage's 4-byte row alignment.
        EXPECT_EQ(sink.GetDC()->bytesPerLine(), c.bw * 3);
    }
    EXPECT_FALSE(sink.SetDimension(-1, 10));
    sink.SetDimension(352, 240);
    const uint8_t* before = sink.GetBitmapData();
    EXPECT_TRUE(sink.SetDimension(352, 240));
    EXPECT_EQ(sink.GetBitmapData(), before);  // the same size keeps the bitmap
}

TEST(FrameSink, ConvertsAndDoublesAFieldWithoutTextWhileNoNameIsSet) {
    CVideoFrameSink sink;
    sink.SetDimension(704, 240);
    Picture field(704, 240, TopWhite);
    // Would call for a status text, but without a camera name neither that nor the time stamp is
    // drawn.
    field.packet.no_signal = 1;
    ASSERT_TRUE(sink.SetFrame(&field.packet));
    EXPECT_TRUE(sink.drawn_texts().empty());
    const QImage& img = *sink.GetBitmapHandle();
    EXPECT_EQ(img.format(), QImage::Format_BGR888);
    EXPECT_GT(qGray(img.pixel(300, 200)), 240);  // field row 100, frame row 200
    EXPECT_LT(qGray(img.pixel(300, 280)), 16);   // field row 140
    // Frame row 236 is field row 118, still above the edge at 120.
    EXPECT_GT(qGray(img.pixel(5, 236)), 240);

    // The sink goes by its own dimension: 704 x 240 needs 253440 bytes and this packet has 251328.
    Picture small(704, 238, Gray);  // smaller than the source planes
    EXPECT_FALSE(sink.SetFrame(&small.packet));
    field.packet.media_type = DATA_PACKET::kAudio;
    EXPECT_FALSE(sink.SetFrame(&field.packet));
    EXPECT_FALSE(sink.SetFrame(nullptr));
}

TEST(FrameSink, TimeStampTexts) {
    DATA_PACKET p;
    // The packet's offset is added to UTC seconds, so 0 + 28800 reads 08:00. Microseconds are cut
    // to milliseconds, 123456 to .123, and shown only when the second argument asks for them.
    p.seconds = 0;
    p.timezone_offset = 28800;
    p.microseconds = 123456;
    EXPECT_EQ(CVideoFrameSink::TimeStampText(p, true), "70-01-01 08:00:00.123");
    EXPECT_EQ(CVideoFrameSink::TimeStampText(p, false), "70-01-01 08:00:00");
    p.seconds = 1700000000;
    p.timezone_offset = -3600;
    EXPECT_EQ(CVideoFrameSink::TimeStampText(p, false), "23-11-14 21:13:20");
}

TEST(FrameSink, PlacesTheTextsByCorner) {
    CVideoFrameSink sink;
    sink.SetDimension(704, 480);
    Picture frame(704, 480, Gray);
    frame.packet.seconds = 0;
    frame.packet.timezone_offset = 28800;
    // Where the plain time stamp sits at the top right.
    sink.SetCameraName("Lobby Cam", 0);
    // Corner 1 is the top right; 0 is top left, 2 bottom left and 3 bottom right.
    sink.SetTimeStamp(1, 0, false);
    sink.SetFrame(&frame.packet);
    const QRect plainTopRight = Find(sink, "70-01-01")->box;
    // 704 less the margin of 10. Left plus width is used because QRect::right() is one less than
    // that.
    EXPECT_EQ(plainTopRight.left() + plainTopRight.width(), 694);

    struct Case {
        const char* name;
        int timeCorner, nameCorner, daylight;
    } cases[] = {{"time bottom-left, name top-left", 2, 0, 0}, {"both bottom-left", 2, 2, 0},
                 {"time top-right with DST", 1, 0, 1},        {"both bottom-right", 3, 3, 0},
                 {"corners out of range draw as 0", 7, -2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.SetCameraName("Lobby Cam", c.nameCorner);
        sink.SetTimeStamp(c.timeCorner, c.daylight, false);
        ASSERT_TRUE(sink.SetFrame(&frame.packet));
        const auto* stamp = Find(sink, "70-01-01");
        const auto* name = Find(sink, "Lobby Cam");
        ASSERT_TRUE(stamp && name);
        const QRect s = stamp->box, n = name->box;
        // Glyph heights depend on the font, so only a range is checked here; the positions below
        // are computed from the measured height.
        EXPECT_GT(s.height(), 12);
        EXPECT_LT(s.height(), 25);
        switch (c.timeCorner) {
            case 2:
                EXPECT_EQ(s.left(), 10);
                EXPECT_EQ(s.top(), 480 - s.height() - 10);
                break;
            case 1:
                // Placed by the text without ", DST", which is then appended
                // and runs past the margin.
                EXPECT_TRUE(stamp->text.endsWith(", DST"));
                EXPECT_EQ(s.topLeft(), plainTopRight.topLeft());
                EXPECT_GT(s.width(), plainTopRight.width());
                break;
            case 3:
                EXPECT_EQ(s.left() + s.width(), 694);
                EXPECT_EQ(s.top(), 480 - s.height() - 10);
                break;
            default:
                EXPECT_EQ(s.topLeft(), QPoint(10, 10));
        }
        // When both share a corner the time stamp stays next to the edge and the name moves inward
        // by the stamp's height plus 15, which is the margin of 10 and a gap of 5. With both 20
        // high at the bottom, the stamp starts at 450 and the name covers 425 to 445.
        if (c.nameCorner == c.timeCorner && c.timeCorner >= 2) {
            EXPECT_EQ(n.top(), 480 - n.height() - (s.height() + 15));
        } else if (c.timeCorner == 7) {
            EXPECT_EQ(n.topLeft(), QPoint(10, s.height() + 15));  // both at corner 0
        } else if (c.nameCorner == 0) {
            EXPECT_EQ(n.topLeft(), QPoint(10, 10));
        }
        if (c.nameCorner == 3) {
            EXPECT_EQ(n.left() + n.width(), 694);
        }
        EXPECT_FALSE(n.intersects(s)) << "name and time stamp overlap";
    }
}

TEST(FrameSink, StatusTextIsCentredInTheLargeFontAndDroppedWhenTooWide) {
    CVideoFrameSink sink;
    sink.SetDimension(704, 480);
    sink.SetCameraName("Gate", 0);
    Picture frame(704, 480, Gray);
    frame.packet.no_signal = 1;
    frame.packet.scene_change = 1;
    // Motion is set as well but adds no words to the status text.
    frame.packet.motion = 1;
    ASSERT_TRUE(sink.SetFrame(&frame.packet));
    const auto* status = Find(sink, "No Signal");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->text, "No Signal & Scene Changed");
    EXPECT_TRUE(status->large);
    EXPECT_GT(status->box.height(), 35);
    // One pixel of tolerance, since centring a box of odd or even size rounds.
    EXPECT_NEAR(status->box.center().x(), 352, 1);
    EXPECT_NEAR(status->box.center().y(), 240, 1);

    // The parts keep a fixed order, No Signal, Masking, Scene Changed, joined by " & " whichever
    // of them are set.
    struct Case {
        uint8_t noSignal, mask, scene;
        const char* text;
    } cases[] = {{0, 1, 0, "Masking"}, {1, 1, 0, "No Signal & Masking"}, {0, 1, 1, "Masking & Scene Changed"},
                 {0, 0, 1, "Scene Changed"}, {1, 1, 1, "No Signal & Masking & Scene Changed"}};
    for (const Case& c : cases) {
        frame.packet.no_signal = c.noSignal;
        frame.packet.mask_detected = c.mask;
        frame.packet.scene_change = c.scene;
        sink.SetFrame(&frame.packet);
        // Time stamp, name and status; the status is drawn last, so back() finds it.
        ASSERT_EQ(sink.drawn_texts().size(), 3u);
        EXPECT_EQ(sink.drawn_texts().back().text, c.text);
    }

    sink.SetDimension(320, 240);
    Picture narrow(320, 240, Gray);
    // All three conditions make the longest text, which does not fit 320 pixels in the large font.
    // It is left out whole, not shortened.
    narrow.packet.no_signal = narrow.packet.mask_detected = narrow.packet.scene_change = 1;
    sink.SetFrame(&narrow.packet);
    EXPECT_EQ(sink.drawn_texts().size(), 2u);  // time stamp and name only

    // Saves the drawn frame for a person to look at (scripts/sink-preview.sh).
    if (const char* out = std::getenv("VELMORA_SINK_PREVIEW")) {
        sink.SetDimension(704, 240);
        sink.SetCameraName("Entrance 01", 3);
        sink.SetTimeStamp(2, 1, true);
        Picture field(704, 240, [](int x, int y) { return uint8_t(40 + (x + 2 * y) % 120); });
        field.packet.seconds = 1700000000;
        field.packet.microseconds = 250000;
        field.packet.no_signal = field.packet.scene_change = 1;
        sink.SetFrame(&field.packet);
        sink.GetBitmapHandle()->save(QString::fromUtf8(out));
    }
}

TEST(FrameSink, APictureDrawnStraightIntoRgb32IsTheBitmapsPicture) {
    // Colour in both chroma planes, so a swapped channel or a rounding that
    // differs between the two conversions shows.
    auto colourful = [](int w, int h) {
        // Luma stays within 16 to 235, so clipping at black or white cannot hide a difference.
        Picture p(w, h, [](int x, int y) { return uint8_t(16 + (x * 3 + y * 5) % 220); });
        uint8_t* u = p.bytes.data() + std::size_t(w) * h;
        uint8_t* v = u + std::size_t(w / 2) * (h / 2);
        for (int i = 0; i < (w / 2) * (h / 2); ++i) {
            // The planes use different steps and offsets, so exchanging U and V changes the
            // colours.
            u[i] = uint8_t(40 + (i * 7) % 180);
            v[i] = uint8_t(30 + (i * 11) % 200);
        }
        p.packet.seconds = 1700000000;
        p.packet.no_signal = p.packet.scene_change = 1;
        return p;
    };
    struct Case {
        const char* name;
        int w, h;
        bool padded;  // rows and tail as platform::PaddedPictureBytes lays them out
        const char* cameraName;
    } cases[] = {{"a frame, in place", 704, 480, true, "Lobby"},
                 {"a field doubled, in place", 704, 240, true, "Entrance 01"},
                 {"rows of exact length", 352, 240, false, "Gate"},
                 {"no texts", 704, 480, true, ""}};
    // Both sinks get the same settings in each round: twoPass fills its own bitmap and serves as
    // the reference, onePass writes into the caller's memory.
    CVideoFrameSink twoPass, onePass;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picture frame = colourful(c.w, c.h);
        for (CVideoFrameSink* s : {&twoPass, &onePass}) {
            s->SetDimension(c.w, c.h);
            s->SetCameraName(c.cameraName, 3);
            s->SetTimeStamp(2, 1, false);
        }
        ASSERT_TRUE(twoPass.SetFrame(&frame.packet));
        const int bw = onePass.bitmap_width(), bh = onePass.bitmap_height();
        // Rounded up to a multiple of 64. For 704 pixels, 2816 bytes already is one, so the padded
        // cases here differ from exact rows only by the 256 bytes at the end.
        const int stride = c.padded ? (bw * 4 + 63) / 64 * 64 : bw * 4;
        const std::size_t capacity = std::size_t(stride) * bh + (c.padded ? 256 : 0);
        std::vector<uint8_t> pixels(capacity + 64, 0x5A);
        // Moves forward to the next 64-byte boundary, by 48 for an address 16 past one; the outer
        // remainder turns a step of 64 into 0. The step is at most 63 of the 64 spare bytes, so
        // the vector's last byte always lies beyond the capacity and can serve as a guard.
        uint8_t* at = pixels.data() + (64 - reinterpret_cast<std::uintptr_t>(pixels.data()) % 64) % 64;
        ASSERT_TRUE(onePass.SetFrameInto(&frame.packet, at, stride, capacity));
        // Must hold before the loop, which uses one index for both lists.
        ASSERT_EQ(onePass.drawn_texts().size(), twoPass.drawn_texts().size());
        for (std::size_t i = 0; i < onePass.drawn_texts().size(); ++i) {
            EXPECT_EQ(onePass.drawn_texts()[i].text, twoPass.drawn_texts()[i].text);
            EXPECT_EQ(onePass.drawn_texts()[i].box, twoPass.drawn_texts()[i].box);
        }

        // The converted picture is the same to the bit; the texts' blending
        // into RGB32 may round a smoothed glyph edge one level the other way
        // than into BGR24 (a pixel or two a picture), nothing more.
        auto inText = [&](int x, int y) {
            for (const auto& t : onePass.drawn_texts()) {
                // Two pixels wider on each side, so that smoothed glyph edges just outside a box
                // still count as text.
                if (t.box.adjusted(-2, -2, 2, 2).contains(x, y)) return true;
            }
            return false;
        };
        const QImage& bitmap = *twoPass.GetBitmapHandle();
        int differing = 0, farOff = 0;
        for (int y = 0; y < bh; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(at + std::size_t(y) * stride);
            for (int x = 0; x < bw; ++x) {
                const QRgb want = bitmap.pixel(x, y);
                // The whole word is compared, so the alpha byte has to be opaque too.
                if (row[x] == (0xFF000000u | want)) continue;
                ++differing;
                const QRgb got = row[x];
                // A difference is tolerated only near a text, in an opaque pixel and by at most
                // one level a channel; all others count as far off, and none is allowed.
                if (!inText(x, y) || qAlpha(got) != 255 || std::abs(qRed(got) - qRed(want)) > 1 ||
                    std::abs(qGreen(got) - qGreen(want)) > 1 || std::abs(qBlue(got) - qBlue(want)) > 1) {
                    ++farOff;
                }
            }
        }
        EXPECT_EQ(farOff, 0);
        EXPECT_LE(differing, 8);
        EXPECT_EQ(pixels.back(), 0x5A);  // nothing written past the capacity
    }
    Picture frame = colourful(704, 480);
    // The sink still has the 704 x 480 of the last round and needs 480 rows of 2816 bytes; this
    // buffer holds 479.
    std::vector<uint8_t> small(704 * 4 * 479);
    EXPECT_FALSE(onePass.SetFrameInto(&frame.packet, small.data(), 704 * 4, small.size()));  // a row short
    EXPECT_FALSE(onePass.SetFrameInto(&frame.packet, small.data(), 703 * 4, small.size()));  // rows too short
}
