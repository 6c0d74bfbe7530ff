/*
 * Checks the lookup tables, codec descriptions, packet accessors and index objects that the rest
 * of the format code builds on. The table lookups turn codes into codec ids and back, and the
 * codec classes start from such an id and derive their format header in Init. The packet test
 * feeds raw word and flags values to the status accessors. The index test is the one that touches
 * a file: it writes two indexes back to back, reads them in the same order, then provokes
 * refusals. Nothing is shared between the tests.
 */
#include "dorvex/vq5/CAudioCodec.h"
#include "dorvex/vq5/CByteIOContext.h"
#include "dorvex/vq5/CVQ5KeyFrameIndex.h"
#include "dorvex/vq5/CVQ5SimpleIndex.h"
#include "dorvex/vq5/CVideoCodec.h"
#include "dorvex/vq5/CVq5Packet.h"
#include "dorvex/vq5/Vq5CodecTables.h"

#include "Vq5TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using dorvex::MakeFourcc;

// Several codes can share one id, so the two directions are not inverses: xvid, m4s2 and the plain
// number 4 lead to 9, but 9 leads back to DIVX alone. Reordering rows that share an id can
// therefore change what gets written for it.
TEST(CodecTables, VideoLookupsTakeTheFirstMatchingRow) {
    struct Case {
        std::uint32_t fourcc;
        int id;
    };
    // Matching is by exact code, so upper-case H264 gives 36 while lower-case h264 gives 0, the
    // answer for an unknown code. Lower-case codes such as hfyu do match where the table has them.
    const Case cases[] = {
        {MakeFourcc('M', 'J', 'P', 'G'), 7},  {MakeFourcc('x', 'v', 'i', 'd'), 9},
        {MakeFourcc('m', '4', 's', '2'), 9},  {4, 9},
        {MakeFourcc('f', 'f', 'm', '4'), 10}, {MakeFourcc('h', 'f', 'y', 'u'), 23},
        {MakeFourcc('H', '2', '6', '4'), 36}, {MakeFourcc('h', '2', '6', '4'), 0},
        {0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fourcc);
        EXPECT_EQ(c.id, dorvex::VideoCodecIdForFourcc(c.fourcc));
    }
    EXPECT_EQ(MakeFourcc('D', 'I', 'V', 'X'), dorvex::VideoFourccForCodecId(9));
    EXPECT_EQ(MakeFourcc('H', 'F', 'Y', 'U'), dorvex::VideoFourccForCodecId(23));
    EXPECT_EQ(0u, dorvex::VideoFourccForCodecId(8));
}

TEST(CodecTables, AudioReverseLookupUsesBitsPerSampleForPcm) {
    struct Case {
        int tag;
        int bits;
        int id;
    };
    // Tag 1 is the one tag listed twice: 16 bits must give id 25 and 8 bits id 30, so the tag
    // alone cannot decide. An unknown tag gives 0.
    const Case cases[] = {{1, 16, 25}, {1, 8, 30}, {0x0123, 6, 24}, {0x0006, 8, 32},
                          {0x0007, 8, 31}, {0x0011, 4, 34}, {0x0161, 16, 20}, {0x9999, 16, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(c.id, dorvex::AudioCodecIdForTag(c.tag, c.bits));
    }
}

TEST(VideoCodec, InitFillsTheBitmapHeaderFromTheCodecId) {
    CVideoCodec h264(36);
    EXPECT_TRUE(h264.Init(704, 480));
    EXPECT_EQ(MakeFourcc('H', '2', '6', '4'), h264.GetHeader().compression);
    // 704 x 480 pixels at 24 bits, or 3 bytes, each: 337920 x 3 = 1013760. It is the uncompressed
    // size, even for a compressed codec.
    EXPECT_EQ(1013760u, h264.GetHeader().imageSize);
    EXPECT_EQ(40u, h264.GetHeader().size);
    EXPECT_EQ(24, h264.GetHeader().bitCount);
    EXPECT_EQ(1, h264.GetType());
    EXPECT_EQ(704, h264.ImgWidth());

    CVideoCodec huffyuv(23);
    huffyuv.Init(320, 240);
    EXPECT_EQ(MakeFourcc('H', 'F', 'Y', 'U'), huffyuv.GetHeader().compression);

    // Id 8 has no fourcc, so the compression field stays 0.
    CVideoCodec none(8);
    none.Init(10, 10);
    EXPECT_EQ(0u, none.GetHeader().compression);

    EXPECT_TRUE(none.AllocateExtraData("abc", 3));
    EXPECT_EQ(3, none.GetExtraDataSize());
    EXPECT_EQ('b', none.GetExtraData()[1]);
    // A negative size is refused by the return value.
    EXPECT_FALSE(none.AllocateExtraData(nullptr, -1));
}

TEST(AudioCodec, InitDerivesBitsBlockAlignAndByteRate) {
    struct Case {
        int id;
        int channels;
        std::uint32_t rate;
        // Must be 64 bits wide: 0x200000000 is 2 to the 33rd, which 32 bits would cut to 0, while
        // dividing it by 8 gives 0x40000000, which fits the byte rate field.
        std::uint64_t bitRate;
        int blockAlign;
        int tag, bits, align;
        std::uint32_t avg;
    };
    const Case cases[] = {
        {24, 1, 8000, 6300, 24, 0x0123, 6, 24, 6000},  // G.723: rate x bits / 8, block align kept
        {25, 2, 8000, 0, 0, 0x0001, 16, 4, 32000},     // PCM: block align computed, rate x align
        {31, 1, 8000, 0, 0, 0x0007, 8, 1, 8000},
        {34, 1, 8000, 32000, 0, 0x0011, 4, 0, 4000},   // G.726: bit rate / 8
        {4, 1, 8000, 16000, 99, 0x0050, 0, 0, 2000},   // ids 4 and 5 ignore the given block align
        {34, 1, 8000, 0x200000000ull, 0, 0x0011, 4, 0, 0x40000000},  // a file's byte rate x 8 does not wrap
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        CAudioCodec codec(c.id);
        ASSERT_TRUE(codec.Init(c.channels, c.rate, c.bitRate, c.blockAlign));
        EXPECT_EQ(c.tag, codec.GetFormat().formatTag);
        EXPECT_EQ(c.bits, codec.GetFormat().bitsPerSample);
        EXPECT_EQ(c.align, codec.GetFormat().blockAlign);
        EXPECT_EQ(c.avg, codec.GetFormat().avgBytesPerSec);
        EXPECT_EQ(2, codec.GetType());
    }
    // An id without a known format makes Init return false, so callers have to check the result
    // before using the format.
    CAudioCodec unknown(99);
    EXPECT_FALSE(unknown.Init(1, 8000, 64000, 0));
}

TEST(Vq5Packet, StatusBitsBelongToStreamZeroOnly) {
    struct Case {
        std::uint16_t word;
        std::uint8_t flags;
        bool key, ds, motion, mask, scene, noSignal;
    };
    // The key flag is bit 0x80 of word; the low four bits of flags carry the next four states and
    // 0x10 means no signal. Bit 0x20 must not switch on any of them.
    const Case cases[] = {
        {0x0080, 0x00, true, false, false, false, false, false},
        {0x0000, 0x0F, false, true, true, true, true, false},
        {0x0001, 0x0E, false, false, false, false, false, false},  // stream 1: no status bits
        {0x0000, 0x10, false, false, false, false, false, true},
        {0x0000, 0x20, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.word << "/" << int(c.flags));
        CVq5Packet p;
        p.word = c.word;
        p.flags = c.flags;
        EXPECT_EQ(c.key, p.IsKeyFrame());
        EXPECT_EQ(c.ds, p.IsDSFrame());
        EXPECT_EQ(c.motion, p.IsMotionFrame());
        EXPECT_EQ(c.mask, p.IsDetectMaskFrame());
        EXPECT_EQ(c.scene, p.IsDetectSceneChangeFrame());
        EXPECT_EQ(c.noSignal, p.IsNoSignal());
    }
    CVq5Packet p;
    // The low byte gives the stream, 5, and the high byte the payload length type, 3.
    p.word = 0x0305;
    EXPECT_EQ(5, p.GetStreamID());
    EXPECT_EQ(3, p.GetPayloadLengthType());
    ASSERT_TRUE(p.MallocPayload(10));
    ASSERT_TRUE(p.MallocDSData(40));
    p.time = 7;
    p.ResetData();
    EXPECT_EQ(nullptr, p.payload);
    EXPECT_EQ(nullptr, p.dsData);
    EXPECT_EQ(0, p.time);
    EXPECT_EQ(0, p.word);
}

TEST(Vq5Indexes, ReadRefusesCountsBeyondTheirRoom) {
    const std::string path = vq5test::TempFile("index");
    {
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        std::vector<std::uint8_t> buffer(256);
        CByteIOContext io;
        io.Init(buffer.data(), 256, true, fd);
        CVQ5SimpleIndex simple(3);
        // The entry with all bits set has to survive the round trip unchanged, like any other
        // value.
        for (std::uint32_t e : {0xFFFFFFFFu, 0u, 0u, 120u}) simple.Append(e);
        simple.Write(&io);
        CVQ5KeyFrameIndex keys(3);
        keys.Append(0);
        keys.Append(120);
        keys.Write(&io);
        // Small writes stay in the 256-byte buffer, so they must be flushed before the descriptor
        // is closed.
        io.FlushData();
        close(fd);
    }
    int fd = open(path.c_str(), O_RDONLY);
    std::vector<std::uint8_t> buffer(256);
    CByteIOContext io;
    io.Init(buffer.data(), 256, false, fd);
    // Built without a stream number, so the 3 expected below can only come from the file. Read
    // must also stop exactly at the end of its index, because the key frame index is read next
    // without a seek.
    CVQ5SimpleIndex simple;
    ASSERT_TRUE(simple.Read(&io, 4));
    EXPECT_EQ(3, simple.GetStreamID());
    EXPECT_EQ(1000u, simple.GetInterval());
    ASSERT_EQ(4u, simple.Count());
    EXPECT_EQ(0xFFFFFFFFu, simple.Entry(0));
    EXPECT_EQ(120u, simple.Entry(3));
    CVQ5KeyFrameIndex keys;
    ASSERT_TRUE(keys.Read(&io, 2));
    EXPECT_EQ(120u, keys.Entry(1));

    io.IOSeek(0, 0);
    EXPECT_FALSE(simple.Read(&io, 3));  // four entries do not fit a room of three
    io.IOSeek(34, 0);
    EXPECT_FALSE(keys.Read(&io, 1000));  // runs into the end of the file
    close(fd);
}
