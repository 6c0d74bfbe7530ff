// The analytics packets of the data flow read into the stream's records.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "tovik/live/stream/AnalyticsRecords.h"

namespace {

// Builds a packet as a type byte, a 4-byte little-endian length and the payload. Appending and
// cutting both end in Length(), so the length field matches the bytes after every step, and
// returning *this lets the calls be chained.
class Packet {
public:
    explicit Packet(uint8_t type) { bytes = {type, 0, 0, 0, 0}; }
    Packet& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
        return Length();
    }
    Packet& U8(uint8_t v) {
        bytes.push_back(v);
        return Length();
    }
    // Takes bytes off the end and corrects the length, so a cut packet is consistent in itself and
    // only its payload is too short. n must not exceed the payload size, or the unsigned
    // subtraction in Length() wraps.
    Packet& Cut(std::size_t n) {
        bytes.resize(bytes.size() - n);
        return Length();
    }
    std::vector<uint8_t> bytes;

private:
    // The length leaves out the 5 header bytes: after one U32 the vector holds 9 bytes and the
    // field says 4.
    Packet& Length() {
        const uint32_t length = uint32_t(bytes.size() - 5);
        for (int i = 0; i < 4; ++i) bytes[1 + i] = uint8_t(length >> (8 * i));
        return *this;
    }
};

// The payload is 2 * 4 + 1 + 4 * 4 + 1 + 4 * 4 = 42 bytes.
Packet LineCrossing(uint32_t camera) {
    Packet p(8);
    p.U32(camera).U32(12).U8(2).U32(1).U32(2).U32(3).U32(4).U8(7).U32(0xFFFFFFFF).U32(6).U32(7).U32(8);
    return p;
}

// Eight object slots are written whatever count says, so the size stays 4 + 8 * 16 + 4 = 136 and
// count can be set beyond the slots. Slot i holds i, 10 + i, 20 + i and 30 + i, which makes slot 7
// end in 37.
Packet Objects(uint8_t type, uint32_t camera, uint32_t count) {
    Packet p(type);
    p.U32(camera);
    for (uint32_t i = 0; i < 8; ++i) p.U32(i).U32(10 + i).U32(20 + i).U32(30 + i);
    p.U32(count);
    return p;
}

// Each of the two lines is an orientation byte and nine values, giving 4 + 2 * 37 + 4 = 82 bytes.
// The second line counts from 100 to 108.
Packet Flow(uint32_t camera, uint32_t count) {
    Packet p(17);
    p.U32(camera);
    for (uint32_t line = 0; line < 2; ++line) {
        p.U8(uint8_t(line + 1));
        for (uint32_t v = 0; v < 9; ++v) p.U32(100 * line + v);
    }
    p.U32(count);
    return p;
}

}  // namespace

TEST(AnalyticsRecords, ReadEveryFieldOfAWholePacket) {
    LINE_CROSSING_INFO line{};
    const Packet l = LineCrossing(5);
    ASSERT_EQ(l.bytes.size(), 5u + 42u);
    ASSERT_TRUE(tovik::ReadLineCrossing(l.bytes.data(), l.bytes.size(), line));
    const LINE_CROSSING_INFO expected{5, 12, ORI_TWO_WAY, 1, 2, 3, 4, 7, -1, 6, 7, 8};
    // Comparing the whole struct catches a shift in any field; 0xFFFFFFFF must arrive as -1.
    EXPECT_EQ(std::memcmp(&line, &expected, sizeof line), 0) << "an orientation above 2 is kept as it came";

    MISSING_OBJECT_INFO missing{};
    const Packet m = Objects(9, 63, 3);
    ASSERT_EQ(m.bytes.size(), 5u + 136u);
    ASSERT_TRUE(tovik::ReadMissingObjects(m.bytes.data(), m.bytes.size(), missing));
    EXPECT_EQ(missing.Camera, 63);
    EXPECT_EQ(missing.Count, 3);
    EXPECT_EQ(missing.object[7].x, 7);
    EXPECT_EQ(missing.object[7].h, 37);

    FLOW_COUNTING_INFO flow{};
    const Packet f = Flow(0, 2);
    ASSERT_EQ(f.bytes.size(), 5u + 82u);
    ASSERT_TRUE(tovik::ReadFlowCounting(f.bytes.data(), f.bytes.size(), flow));
    EXPECT_EQ(flow.ref_line[0].ori, ORI_POSITIVE);
    EXPECT_EQ(flow.ref_line[1].ori, ORI_TWO_WAY);
    EXPECT_EQ(flow.ref_line[1].start_x, 100);
    EXPECT_EQ(flow.ref_line[1].positive_count, 108);
    EXPECT_EQ(flow.Count, 2);
}

TEST(AnalyticsRecords, LeaveTheRecordAloneForAShortPacketOrACameraWithoutRoom) {
    struct Case {
        const char* name;
        Packet packet;
        bool read;
    };
    // Camera 63 is accepted in the test above, so 64 is the first index without room. 0xFFFFFFFF
    // is -1 once read as signed.
    const Case cases[] = {
        {"line crossing one byte short", LineCrossing(1).Cut(1), false},
        {"line crossing of camera 64", LineCrossing(64), false},
        {"line crossing of a negative camera", LineCrossing(0xFFFFFFFF), false},
        {"objects one byte short", Objects(16, 1, 1).Cut(1), false},
        {"objects of camera 64", Objects(16, 64, 1), false},
        {"flow one byte short", Flow(1, 1).Cut(1), false},
        {"flow of camera 64", Flow(64, 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LINE_CROSSING_INFO line = tovik::EmptyAnalyticsRecord<LINE_CROSSING_INFO>();
        UNATTENDED_OBJECT_INFO objects = tovik::EmptyAnalyticsRecord<UNATTENDED_OBJECT_INFO>();
        FLOW_COUNTING_INFO flow = tovik::EmptyAnalyticsRecord<FLOW_COUNTING_INFO>();
        const auto& b = c.packet.bytes;
        // The type byte picks the reader; the remaining rows are all type 17.
        const bool read = b[0] == 8    ? tovik::ReadLineCrossing(b.data(), b.size(), line)
                          : b[0] == 16 ? tovik::ReadUnattendedObjects(b.data(), b.size(), objects)
                                       : tovik::ReadFlowCounting(b.data(), b.size(), flow);
        EXPECT_EQ(read, c.read);
        // Each empty record starts with Camera at -1, so the sum stays -3 as long as no reader
        // stored a camera number, whichever of them ran.
        EXPECT_EQ(line.Camera + objects.Camera + flow.Camera, -3);
    }
}

TEST(AnalyticsRecords, CutCountsToTheRoomOfTheRecord) {
    UNATTENDED_OBJECT_INFO objects{};
    const Packet o = Objects(16, 2, 9);
    ASSERT_TRUE(tovik::ReadUnattendedObjects(o.bytes.data(), o.bytes.size(), objects));
    EXPECT_EQ(objects.Count, 8);
    // As a signed number this count is -1, which is below 8, so a plain signed upper limit would
    // let it through; it has to end as 8 too.
    const Packet huge = Objects(16, 2, 0xFFFFFFFF);
    ASSERT_TRUE(tovik::ReadUnattendedObjects(huge.bytes.data(), huge.bytes.size(), objects));
    EXPECT_EQ(objects.Count, 8);
    FLOW_COUNTING_INFO flow{};
    const Packet f = Flow(2, 3);
    ASSERT_TRUE(tovik::ReadFlowCounting(f.bytes.data(), f.bytes.size(), flow));
    EXPECT_EQ(flow.Count, 2);
}
