// The first generation's frame replies: the INFO record of each kind, the
// HXRP header, the codec sniff, the key word and the request that follows.
#include <gtest/gtest.h>

#include "ReplyFixtures.h"
#include "tovik/playback/CrpReply.h"

using namespace tovik;
using playback_test::Hxrp;
using playback_test::Mpeg4Payload;

namespace {

TEST(CrpReply, InfoRecordsOfEveryKind) {
    const std::string header = Hxrp("A1", "7", Mpeg4Payload());
    struct Case {
        const char* name;
        std::string info;
        bool usable;
        int width, height;
        std::string cameraName;
        int nameCorner, stampCorner;
        bool noSignal, motion, masking, scene;
    };
    const Case cases[] = {
        {"kind 0: size only", "INFO:352:240:0:", true, 352, 240, "", 0, 0, false, false, false, false},
        {"runs of separators count as one", "INFO::352:::240:0:", true, 352, 240, "", 0, 0, false, false, false, false},
        {"kind 1: the token is the name, bytes 2 and 3 the corners", "INFO:704:480:1\x01\x03Gate:", true, 704, 480,
         "1\x01\x03Gate", 1, 3, false, false, false, false},
        {"kind 1 too short for corners", "INFO:704:480:1:", true, 704, 480, "1", 0, 0, false, false, false, false},
        {"kind 2 named", "INFO:704:480:2:1:3:Front Gate:0:1:0:7:", true, 704, 480, "Front Gate", 1, 3, true, false, true,
         false},
        {"kind 2 without a name is read again", "INFO:704:480:2:2:0::0:0:1:0:", true, 704, 480, "", 2, 0, false, true,
         false, false},
        {"kind 3 with scene change", "INFO:704:480:3:0:2:Yard:0:0:0:0:1:", true, 704, 480, "Yard", 0, 2, false, false,
         false, true},
        {"kind 3 has no second reading", "INFO:704:480:3:0:2::0:0:0:0:1:", false, 0, 0, "", 0, 0, false, false, false,
         false},
        {"kind 2 missing a number", "INFO:704:480:2:1:3:Gate:0:1:0:", false, 0, 0, "", 0, 0, false, false, false, false},
        {"unknown kind", "INFO:704:480:9:", false, 0, 0, "", 0, 0, false, false, false, false},
        {"kind token without its end", "INFO:704:480:0", false, 0, 0, "", 0, 0, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Kinds 2 and 3 end with the header's text, 0 and 1 with the ':'.
        std::string body = c.info + header;
        CrpFrame f;
        ASSERT_EQ(ParseCrpReply(body, f), c.usable);
        if (!c.usable) continue;
        EXPECT_EQ(f.info.width, c.width);
        EXPECT_EQ(f.info.height, c.height);
        EXPECT_EQ(f.info.cameraName, c.cameraName);
        EXPECT_EQ(f.info.nameCorner, c.nameCorner);
        EXPECT_EQ(f.info.timeStampCorner, c.stampCorner);
        EXPECT_EQ(f.info.noSignal, c.noSignal);
        EXPECT_EQ(f.info.motion, c.motion);
        EXPECT_EQ(f.info.masking, c.masking);
        EXPECT_EQ(f.info.sceneChange, c.scene);
        EXPECT_EQ(f.index, "A1");
        EXPECT_EQ(f.frameIndex, 7);
        EXPECT_EQ(f.payloadOffset, c.info.size() + 128);
    }
}

TEST(CrpReply, LongNamesAndIndexTextsAreCut) {
    const std::string name(300, 'n');
    CrpFrame f;
    ASSERT_TRUE(ParseCrpReply("INFO:1:1:2:0:0:" + name + ":0:0:0:0:" + Hxrp("A1", "1", Mpeg4Payload()), f));
    EXPECT_EQ(f.info.cameraName, std::string(127, 'n'));
    ASSERT_TRUE(ParseCrpReply("INFO:1:1:1" + name + ":" + Hxrp("A1", "1", Mpeg4Payload()), f));
    EXPECT_EQ(f.info.cameraName.size(), 127u);
    ASSERT_TRUE(ParseCrpReply(Hxrp(std::string(64, 'x'), "1", Mpeg4Payload()), f));
    EXPECT_EQ(f.index, std::string(63, 'x'));
}

TEST(CrpReply, HeaderFieldsAndUnusableReplies) {
    CrpFrame f;
    ASSERT_TRUE(ParseCrpReply(Hxrp("A1", "-2", Mpeg4Payload(), 1700000123, 456789), f));
    EXPECT_EQ(f.frameIndex, -2);
    EXPECT_EQ(f.seconds, 1700000123);
    EXPECT_EQ(f.microseconds, 456789);
    EXPECT_EQ(f.payloadLength, 40u);
    EXPECT_EQ(f.codec, SNIFFED_MPEG4);

    // Fields end at their first non-digit, padding or not.
    std::string padded = Hxrp("A1", "12  ", Mpeg4Payload(), 5, 0, "40xyz");
    ASSERT_TRUE(ParseCrpReply(padded, f));
    EXPECT_EQ(f.frameIndex, 12);
    EXPECT_EQ(f.payloadLength, 40u);

    struct Case {
        const char* name;
        std::string body;
    };
    std::string noMagic = Hxrp("A1", "1", Mpeg4Payload());
    noMagic[3] = 'Q';
    const Case unusable[] = {
        {"no HXRP", noMagic},
        {"payload past the end", Hxrp("A1", "1", Mpeg4Payload(), 5, 0, "41")},
        {"huge payload length", Hxrp("A1", "1", Mpeg4Payload(), 5, 0, "9999999999999999")},
        {"shorter than a header", Hxrp("A1", "1", "").substr(0, 126)},
        {"INFO header cut short", "INFO:1:1:0:" + Hxrp("A1", "1", "").substr(0, 100)},
        {"longer than a handler reads", Hxrp("A1", "1", std::string(0x100000 - 128, 'x'))},
    };
    for (const Case& c : unusable) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ParseCrpReply(c.body, f));
    }
    // 127 bytes plus the link's zero is the shortest a handler reads.
    EXPECT_TRUE(ParseCrpReply(Hxrp("A1", "1", ""), f));
    EXPECT_TRUE(ParseCrpReply(Hxrp("A1", "1", std::string(0x100000 - 1 - 128, 'x')), f));
}

TEST(CrpReply, CodecSniff) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        int codec;
    };
    const Case cases[] = {
        {{0x00, 0x00, 0x01, 0xB6}, SNIFFED_MPEG4}, {{0x00, 0x00, 0x01, 0xB0}, SNIFFED_MPEG4},
        {{0x00, 0x00, 0x01, 0x20}, SNIFFED_MPEG4}, {{0x00, 0x00, 0x01, 0x2F}, SNIFFED_MPEG4},
        {{0x00, 0x00, 0x00, 0x67}, SNIFFED_H264},  {{0x00, 0x00, 0x01, 0x67}, SNIFFED_H264},
        {{0x00, 0x00, 0x01, 0x40}, SNIFFED_H264},  {{0x00, 0x00, 0x01, 0x6F}, SNIFFED_H264},
        {{0xFF, 0xD8}, SNIFFED_JPEG},              {{0x00, 0x00, 0x01, 0xC0}, SNIFFED_UNKNOWN},
        {{0x00, 0x00, 0x00, 0x01}, SNIFFED_UNKNOWN}, {{0x01, 0x00, 0x01, 0xB6}, SNIFFED_UNKNOWN},
        {{0x00, 0x00, 0x01}, SNIFFED_UNKNOWN},     {{}, SNIFFED_UNKNOWN},
        // The second and third bytes are not looked at.
        {{0x00, 0x77, 0x88, 0xB3}, SNIFFED_MPEG4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(SniffCodec(c.bytes.data(), c.bytes.size()), c.codec);
    }
}

TEST(CrpReply, TheKeyWordIsByte145OfTheFrame) {
    // A JPEG payload has no picture type of its own: the word decides.
    auto jpeg = [](unsigned char byte17, unsigned char byte18) {
        std::string p(40, '\x11');
        p[0] = char(0xFF);
        p[17] = char(byte17);
        p[18] = char(byte18);
        return p;
    };
    struct Case {
        const char* name;
        unsigned char low, high;  // payload bytes 17 and 18 (frame bytes 145, 146)
        bool key;
    };
    const Case cases[] = {
        {"picture start code: predicted", 0x01, 0xB6, false},
        {"0x11 bits with B6", 0x10, 0xB7, false},
        {"B6 without 0x11 bits", 0x02, 0xB6, true},
        {"0x11 bits without B6", 0x01, 0xB0, true},
        {"nothing", 0x00, 0x00, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CrpFrame f;
        ASSERT_TRUE(ParseCrpReply(Hxrp("A1", "1", jpeg(c.low, c.high)), f));
        EXPECT_EQ(f.key, c.key);
        // Behind an INFO record of each kind the word moves with the frame.
        for (const std::string info : {"INFO:1:1:0:", "INFO:704:480:1\x01\x03" "Dock:", "INFO:704:480:2:0:2:Dock:0:0:0:0:",
                                       "INFO:704:480:3:0:2:Dock:0:0:0:0:0:"}) {
            SCOPED_TRACE(info);
            ASSERT_TRUE(ParseCrpReply(info + Hxrp("A1", "1", jpeg(c.low, c.high)), f));
            EXPECT_EQ(f.key, c.key);
        }
    }
    // A frame without bytes 145 and 146 has no key word: not key.
    CrpFrame f;
    ASSERT_TRUE(ParseCrpReply(Hxrp("A1", "1", std::string(18, '\0')), f));
    EXPECT_FALSE(f.key);
    ASSERT_TRUE(ParseCrpReply("INFO:1:1:0:" + Hxrp("A1", "1", std::string(18, '\0')) + std::string(40, '\0'), f));
    EXPECT_FALSE(f.key) << "bytes after the payload are not the frame's";
}

TEST(CrpReply, AnMpeg4FramesOwnPictureTypeOverrulesTheWord) {
    const std::string userData = std::string("\x00\x00\x01\xB2", 4) + "sim-rec.xxx";  // 15 bytes
    auto picture = [](unsigned char codingByte) {
        std::string p(40, '\x11');
        p.replace(0, 5, std::string("\x00\x00\x01\xB6", 4) + char(codingByte));
        return p;
    };
    std::string cutAtTheEnd(30, '\x11');
    cutAtTheEnd[0] = 0;
    cutAtTheEnd[3] = 0x20;
    cutAtTheEnd += std::string("\x00\x00\x01\xB6", 4);
    struct Case {
        const char* name;
        std::string payload;
        bool key;
    };
    const Case cases[] = {
        // The first generation's own layout, where the word and the picture
        // agree: a predicted picture's start code, or a key frame's
        // sequence header, where the word is read.
        {"predicted picture behind user data", userData + picture(0x51), false},
        {"sequence headers and an intra picture behind user data",
         userData + std::string("\x00\x00\x01\xB0\x01", 5) + picture(0x11), true},
        {"intra picture whose word says predicted", Mpeg4Payload(0x01, 0xB6), true},
        {"predicted picture whose word says key", picture(0x51), false},
        {"bidirectional picture", picture(0x91), false},
        {"no picture start code: the word", std::string("\x00\x00\x01\xB0", 4) + std::string(13, '\x11') + "\x01\xB6" +
                                                std::string(10, '\x11'), false},
        {"a start code cut at the end: the word", cutAtTheEnd, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CrpFrame f;
        ASSERT_TRUE(ParseCrpReply("INFO:704:480:3:0:2:Dock:0:0:0:0:0:" + Hxrp("A1", "1", c.payload), f));
        ASSERT_EQ(f.codec, SNIFFED_MPEG4);
        EXPECT_EQ(f.key, c.key);
    }
}

TEST(CrpReply, RequestsAndWhatFollowsAFrame) {
    SEEK_TIME t{5, 4, 3, 9, 3, 24, 0, 0, 0};
    EXPECT_EQ(CrpSeekRequest(3, t), "/qaxil/crp/seek?dir=NEXT+cam=003+ymd=240309+hms=03-04-05+daylight=out");
    t.DstIn = 1;
    EXPECT_EQ(CrpSeekRequest(12, t), "/qaxil/crp/seek?dir=NEXT+cam=012+ymd=240309+hms=03-04-05+daylight=in");

    struct Case {
        const char* name;
        std::string index;
        std::string frameIndex;
        bool end;
        std::string request;
    };
    const Case cases[] = {
        {"next frame of the index", "A1", "7", false, "/qaxil/crp/read?idx=A1+frame=8"},
        {"index ended: seek by seconds", "A1", "-1", false, "/qaxil/crp/seek?dir=NEXT+cam=003+sec=1700000000"},
        {"recordings ended", "A1", "-2", true, ""},
        {"awkward index text is encoded", "a b+c&d=e%f#", "0", false,
         "/qaxil/crp/read?idx=a%20b%2Bc%26d%3De%25f%23+frame=1"},
        {"ordinary characters go out as they are", "c03_2024-03.09~x:y/z", "1", false,
         "/qaxil/crp/read?idx=c03_2024-03.09~x:y/z+frame=2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CrpFrame f;
        ASSERT_TRUE(ParseCrpReply(Hxrp(c.index, c.frameIndex, Mpeg4Payload()), f));
        const CrpNext next = NextCrpRequest(f, 3);
        EXPECT_EQ(next.end, c.end);
        EXPECT_EQ(next.request, c.request);
    }
}

}  // namespace
