/*
 * Checks the simulator's live side from the receiving end. The video tests encode frames, pass
 * them through the MPEG-4 decoder and read the drawn camera and counter back out of the picture,
 * so encoder, drawing and reading have to agree. The flow test walks the session in its required
 * order: hello gives a token, the token opens a data flow, and the flow's first packet must
 * describe the device state the server was started with.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DvrServer.h"
#include "FlowRequest.h"
#include "LiveVideo.h"
#include "dorvex/codec/iop_yuv420.h"
#include "dorvex/codec/video_decoder.h"
#include "platform/http/HttpClient.h"

using namespace std::chrono_literals;

namespace {

struct Size {
    int width;
    int height;
};

}  // namespace

TEST(LiveVideo, RepeatsItsBytesAndShowsCameraAndCounterAtEverySize) {
    for (const Size size : {Size{352, 240}, Size{704, 240}, Size{704, 480}}) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        dvrsim::LiveVideoEncoder first(5, size.width, size.height);
        // Built from the same arguments as the first encoder and stepped in lockstep with it, to
        // show that the bytes depend on nothing else, such as time or a shared counter.
        dvrsim::LiveVideoEncoder second(5, size.width, size.height);
        video_decoder_t* decoder = video_decoder_ffmpeg_mpeg4_create();
        for (int i = 0; i < 12; ++i) {
            const std::vector<uint8_t> frame = first.Next();
            ASSERT_FALSE(frame.empty());
            EXPECT_EQ(frame, second.Next());
            EXPECT_EQ(frame, *dvrsim::LiveVideo::Frame(5, size.width, size.height, i));
            // Frame type 1 has to appear exactly at multiples of the key interval; a key frame
            // anywhere else fails just as a missing one does.
            EXPECT_EQ(vdec_mpeg4_frametype_get(frame.data()) == 1, i % dvrsim::LiveVideo::kKeyInterval == 0) << i;

            video_decoder_io_t io{frame.data(), int(frame.size()), nullptr};
            ASSERT_EQ(video_decoder_decode(decoder, &io), 0) << i;
            ASSERT_NE(io.image, nullptr);
            dvrsim::FrameMarks marks;
            EXPECT_TRUE(dvrsim::ReadFrameMarks(io.image->data, io.image->width, io.image->height, io.image->width, marks));
            EXPECT_EQ(marks.camera, 5);
            EXPECT_EQ(marks.counter, i);
            // The decoder hands over a picture per call, so it is freed inside the loop.
            iop_yuv420_destroy(io.image);
        }
        video_decoder_destroy(&decoder);
    }
    // The loop starts over after its last frame.
    EXPECT_EQ(dvrsim::LiveVideo::Frame(5, 352, 240, dvrsim::LiveVideo::kLoopFrames + 1),
              dvrsim::LiveVideo::Frame(5, 352, 240, 1));
}

TEST(LiveVideo, ReadsOnlyMarksThatAreThere) {
    // A flat grey plane has no marks. The same buffer is then drawn on in place, so the marks make
    // the whole difference between the two reads.
    std::vector<uint8_t> plane(352 * 240, 100);
    dvrsim::FrameMarks marks;
    EXPECT_FALSE(dvrsim::ReadFrameMarks(plane.data(), 352, 240, 352, marks));
    // 63 is the last camera of a DVR with the full 64 channels.
    dvrsim::DrawFrameMarks(plane.data(), 352, 240, 352, 63, 9876);
    ASSERT_TRUE(dvrsim::ReadFrameMarks(plane.data(), 352, 240, 352, marks));
    EXPECT_EQ(marks.camera, 63);
    EXPECT_EQ(marks.counter, 9876);
}

TEST(SimulatorLive, HelloHandsOutASessionWhoseFlowStartsWithTheStatusOfItsChannels) {
    // The length is four bytes per camera slot plus four for the dido word. Slots come in steps of
    // 16, 32 and 64: 4 channels give 16 * 4 + 4 = 68, 20 give 132 and 40 give 260.
    struct Case {
        int channels;
        uint8_t type;
        uint32_t length;
    };
    for (const Case c : {Case{4, 2, 68}, Case{20, 4, 132}, Case{40, 5, 260}}) {
        SCOPED_TRACE(c.channels);
        dvrsim::DeviceState state;
        state.auth = "basic";
        state.channels = c.channels;
        state.live.dido = 0x00030001;
        dvrsim::DvrServer dvr(state);
        ASSERT_TRUE(dvr.Start());

        platform::HttpClient client;
        platform::HttpRequest hello;
        hello.host = "127.0.0.1";
        hello.port = static_cast<uint16_t>(dvr.Port());
        hello.path = "/qaxil/crm/hello";
        hello.user = hello.password = "admin";
        const platform::HttpResponse greeting = client.Perform(hello);
        ASSERT_EQ(greeting.status, 200);
        EXPECT_EQ(greeting.Header("CRM-Hello-ChannelNum"), std::to_string(c.channels));
        EXPECT_EQ(greeting.Header("CRM-Hello-Product"), "hx1600");
        EXPECT_EQ(greeting.Header("CRM-Hello-ProductVer"), "3.10.00");
        EXPECT_EQ(greeting.Header("CRM-Hello-QaxilVersion"), "7.43");
        EXPECT_EQ(greeting.Header("CRM-Hello-Version"), "300");
        EXPECT_EQ(greeting.Header("CRM-Hello-ClientMinVersion"), "100");
        const std::string token = greeting.Header("CRM-Hello-Auth").value_or("");
        EXPECT_EQ(token.size(), 32u);

        platform::HttpRequest open = hello;
        open.verb = "POST";
        open.path = "/qaxil/crm/dataflow/open";
        // None of the flow parameters are sent either, yet the answer is 403 and not 400: the
        // token is judged first.
        open.extraHeaders = "HX-Auth: wrong\n";
        EXPECT_EQ(client.Perform(open).status, 403);

        // The device shapes a flow by its parameters; without them, or
        // with values it does not know, there is none.
        const std::string good = dvrsim_test::FlowOpenHeaders(token);
        // The line must occur in the good headers letter for letter, tab included; if find()
        // misses, erase() throws.
        auto without = [&](const std::string& line) {
            std::string headers = good;
            headers.erase(headers.find(line), line.size());
            return headers;
        };
        for (const std::string& headers :
             {without("Quality: 0\t\n"), without("Language: eng\n") + "Language: English\n",
              without("Quality: 0\t\n") + "Quality: 3\n", without("Bandwidth: 512000\n") + "Bandwidth: +512000\n",
              without("Stream-Mode: bandwidth\n") + "Stream-Mode: fast\n", without("HX-KeepAlive: 1\n")}) {
            SCOPED_TRACE(headers);
            open.extraHeaders = headers;
            EXPECT_EQ(client.Perform(open).status, 400);
        }
        open.extraHeaders = good;
        std::string flow;
        platform::HttpHandlers handlers;
        // A flow has no end of its own, so the handler returns false to stop reading once the five
        // header bytes and the payload are in, 73 bytes for four channels.
        handlers.onChunk = [&](const char* data, std::size_t size) {
            flow.append(data, size);
            return flow.size() < 5 + c.length;
        };
        const platform::HttpResponse reply = client.Perform(open, handlers);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.Header("Handler"), "1");
        ASSERT_GE(flow.size(), 5 + c.length);
        EXPECT_EQ(uint8_t(flow[0]), c.type);
        // The header is one type byte and a four-byte length. The numbers are copied out because
        // they start at odd offsets; the dido word is the payload's last four bytes, at 69 for a
        // length of 68.
        uint32_t length = 0, dido = 0, word = 0;
        std::memcpy(&length, flow.data() + 1, 4);
        std::memcpy(&word, flow.data() + 5, 4);
        std::memcpy(&dido, flow.data() + 5 + c.length - 4, 4);
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(word, dvrsim::LiveSettings::kDefaultStatusWord);
        EXPECT_EQ(dido, 0x00030001u);
    }
}
