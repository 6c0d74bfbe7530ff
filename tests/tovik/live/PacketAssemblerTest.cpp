/*
 * Cuts byte flows made of five-byte headers and payloads into chunks, feeds them to
 * CPacketAssembler and compares the packets its callback hands out with those the flow was built
 * from. The helpers build the flows, and FeedInChunks plays one through a fresh assembler,
 * recording both the packets and the answer to each chunk. The other tests cover the payload limit
 * and a refused header, after which the same assembler has to frame new packets from the
 * beginning.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tovik/live/CPacketAssembler.h"

using tovik::CPacketAssembler;

namespace {

struct Packet {
    uint8_t type;
    std::vector<uint8_t> payload;
};

// The length goes out low byte first: 300 is 0x12C, so its header for type 1 is 01 2C 01 00 00.
std::vector<uint8_t> Header(uint8_t type, uint32_t length) {
    return {type, uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24)};
}

// A packet whose payload bytes count up from a seed, so any misplaced byte shows.
std::vector<uint8_t> Bytes(uint8_t type, uint32_t length, uint8_t seed) {
    std::vector<uint8_t> out = Header(type, length);
    for (uint32_t i = 0; i < length; ++i) out.push_back(uint8_t(seed + i));
    return out;
}

std::vector<uint8_t> Join(const std::vector<std::vector<uint8_t>>& parts) {
    std::vector<uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// One entry in results per chunk fed, while packets grows only when a chunk completes one, so the
// two sizes are unrelated.
struct Feed {
    std::vector<Packet> packets;
    std::vector<CPacketAssembler::Result> results;
};

// Feeds `flow` cut at the given chunk sizes (the rest as one last chunk).
Feed FeedInChunks(const std::vector<uint8_t>& flow, const std::vector<std::size_t>& cuts) {
    Feed feed;
    CPacketAssembler assembler([&](uint8_t type, const uint8_t* payload, uint32_t length) {
        // The payload is copied, so the record does not depend on how long the assembler keeps its
        // buffer.
        feed.packets.push_back({type, std::vector<uint8_t>(payload, payload + length)});
    });
    std::size_t at = 0;
    // The cuts are not checked against the flow; together they must not exceed its size.
    for (std::size_t cut : cuts) {
        feed.results.push_back(assembler.Feed(flow.data() + at, cut));
        at += cut;
    }
    if (at < flow.size()) feed.results.push_back(assembler.Feed(flow.data() + at, flow.size() - at));
    return feed;
}

}  // namespace

TEST(PacketAssembler, CutsChunksOfAnySizeBackIntoPackets) {
    const auto status = Bytes(2, 68, 1);
    const auto video = Bytes(1, 300, 50);
    const auto empty = Bytes(7, 0, 0);
    const auto text = Bytes(6, 512, 9);
    const auto unknown = Bytes(99, 10, 3);
    const auto four = Join({status, video, empty, text});
    struct Case {
        const char* name;
        std::vector<uint8_t> flow;
        std::vector<std::size_t> cuts;
        std::vector<std::vector<uint8_t>> expected;  // whole packets in order
    };
    // In the "end, two whole, start" case the packets take 73, 305, 5 and 517 bytes. The cuts are
    // 40 and 33 + 305 + 5 + 7 = 350, which leaves 510 bytes of the last packet for the closing
    // chunk.
    const Case cases[] = {
        {"whole packets in one chunk", four, {}, {status, video, empty, text}},
        {"header split 2 + 3", status, {2, 3}, {status}},
        {"header split 4 + 1, payload in pieces", video, {4, 1, 100, 100}, {video}},
        // The end of the first, two whole ones and the start of the fourth.
        {"end, two whole, start", four, {40, status.size() - 40 + video.size() + empty.size() + 7}, {status, video, empty, text}},
        {"one byte at a time", Join({status, empty}), std::vector<std::size_t>(status.size() + empty.size(), 1), {status, empty}},
        {"empty packet ends a chunk", Join({empty, status}), {5}, {empty, status}},
        {"unknown kinds are framed like the others", Join({status, unknown, empty}), {70}, {status, unknown, empty}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Feed feed = FeedInChunks(c.flow, c.cuts);
        for (auto r : feed.results) EXPECT_EQ(r, CPacketAssembler::Result::Ok);
        // Must be fatal: the loop below indexes both lists by the expected count.
        ASSERT_EQ(feed.packets.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(feed.packets[i].type, c.expected[i][0]);
            EXPECT_EQ(feed.packets[i].payload, std::vector<uint8_t>(c.expected[i].begin() + 5, c.expected[i].end()));
        }
    }
}

TEST(PacketAssembler, TakesThePayloadLimitAndRefusesOneByteMore) {
    for (const uint32_t length : {tovik::kLivePacketMaxPayload, tovik::kLivePacketMaxPayload + 1}) {
        SCOPED_TRACE(length);
        const bool fits = length <= tovik::kLivePacketMaxPayload;
        // The oversized flow is built with an empty first packet, and the length field is then
        // overwritten. It stays 5 + 73 = 78 bytes long, goes in as a single chunk and never holds
        // the payload it announces.
        auto flow = Join({Bytes(1, fits ? length : 0, 7), Bytes(2, 68, 0)});
        if (!fits) std::memcpy(flow.data() + 1, Header(1, length).data() + 1, 4);
        // Read as the link reads: 16384 bytes at a time.
        std::vector<std::size_t> cuts(flow.size() / 16384, 16384);
        const Feed feed = FeedInChunks(flow, cuts);
        if (fits) {
            ASSERT_EQ(feed.packets.size(), 2u);
            EXPECT_EQ(feed.packets[0].payload.size(), length);
            EXPECT_EQ(feed.packets[0].payload.back(), uint8_t(7 + length - 1));
            for (auto r : feed.results) EXPECT_EQ(r, CPacketAssembler::Result::Ok);
        } else {
            // The well-formed packet behind the bad header is not delivered either.
            EXPECT_TRUE(feed.packets.empty());
            EXPECT_EQ(feed.results.front(), CPacketAssembler::Result::Oversized);
        }
    }
}

TEST(PacketAssembler, RefusesAnOversizedHeaderThatArrivesInPiecesAndStartsOver) {
    std::vector<uint8_t> packets;
    CPacketAssembler assembler([&](uint8_t type, const uint8_t*, uint32_t) { packets.push_back(type); });
    const auto header = Header(1, 0xFFFFFFFF);
    // Three bytes hold the type and half of the length, too little to judge, so the answer is
    // still Ok.
    EXPECT_EQ(assembler.Feed(header.data(), 3), CPacketAssembler::Result::Ok);
    EXPECT_EQ(assembler.Pending(), 3u);
    EXPECT_EQ(assembler.Feed(header.data() + 3, 2), CPacketAssembler::Result::Oversized);
    EXPECT_EQ(assembler.Pending(), 0u);
    const auto next = Bytes(7, 0, 0);
    EXPECT_EQ(assembler.Feed(next.data(), next.size()), CPacketAssembler::Result::Ok);
    EXPECT_EQ(packets, std::vector<uint8_t>{7});
}
