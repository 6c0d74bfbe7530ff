/*
 * A DVR simulator is started on loopback and asked for camera pictures over HTTP, and each JPEG
 * checked here is decoded so that the marks in its pixels tell which camera and which count it
 * came from. The fixture builds a fresh server for each test, so the count starts at 0 every time.
 * Both snapshot paths advance that one count, which makes the order of requests inside a test part
 * of what it expects. The last test also slows the body down and steps through it block by block.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <vector>

#include "Config.h"
#include "DvrServer.h"
#include "LiveVideo.h"
#include "dorvex/codec/jpeg_codec.h"
#include "platform/http/HttpClient.h"
#include "support/WaitFor.h"

using namespace std::chrono_literals;

namespace {

// The marks mean something only when readable is true; after a failed decode the sizes stay 0 and
// readable stays false.
struct Picture {
    int width = 0;
    int height = 0;
    dvrsim::FrameMarks marks;
    bool readable = false;
};

Picture Decode(const std::string& jpeg) {
    Picture out;
    // I420 takes one and a half bytes a pixel, so this holds pictures up to 1920 by 1080, or
    // 3110400 bytes.
    std::vector<uint8_t> yuv(1920 * 1080 * 3 / 2);
    codec_frame_t in{};
    in.data = reinterpret_cast<uint8_t*>(const_cast<char*>(jpeg.data()));
    in.size = static_cast<int>(jpeg.size());
    in.flags = CODEC_FRAME_I420;
    in.output = yuv.data();
    in.output_size = static_cast<int>(yuv.size());
    codec_result_t result{};
    jpegdec_t* decoder = jpegdec_create(nullptr);
    if (jpegdec_decode(decoder, &in, &result) == 1) {
        out.width = result.width;
        out.height = result.height;
        out.readable = dvrsim::ReadFrameMarks(yuv.data(), result.width, result.height, result.width, out.marks);
    }
    jpegdec_destroy(decoder);
    return out;
}

class SnapshotRoutes : public ::testing::Test {
protected:
    void SetUp() override {
        // Four channels are numbered 0 to 3, so channel 4 is the first one missing.
        dvrsim::DeviceState state;
        state.channels = 4;
        state.live.videoWidth = 704;
        state.live.videoHeight = 480;
        dvr = std::make_unique<dvrsim::DvrServer>(state);
        ASSERT_TRUE(dvr->Start());
    }
    platform::HttpResponse Get(const std::string& path, platform::HttpClient& client) {
        platform::HttpRequest r;
        r.host = "127.0.0.1";
        r.port = static_cast<std::uint16_t>(dvr->Port());
        r.path = path;
        r.user = "admin";
        r.password = "admin";
        r.timeouts.receive = 30s;
        return client.Perform(r);
    }
    platform::HttpResponse Get(const std::string& path) {
        platform::HttpClient client;
        return Get(path, client);
    }
    std::unique_ptr<dvrsim::DvrServer> dvr;
};

// The second path asks for QVGA, yet the picture is still expected at the 704 by 480 of the
// device's state.
TEST_F(SnapshotRoutes, AnswerEveryRequestWithANewPictureOfTheCamera) {
    const std::vector<std::string> paths = {
        "/qaxil/misc/channel-snapshot?channel=2",
        "/qaxil/device/camera?camera=2&control=snapshot&resolution=QVGA&quality=75&motion=show",
        "/qaxil/misc/channel-snapshot?channel=2",
    };
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        platform::HttpResponse r = Get(paths[i]);
        ASSERT_EQ(r.status, 200);
        EXPECT_EQ(r.Header("Content-Type"), "image/jpeg");
        Picture p = Decode(r.body);
        EXPECT_EQ(p.width, 704);
        EXPECT_EQ(p.height, 480);
        ASSERT_TRUE(p.readable);
        EXPECT_EQ(p.marks.camera, 2);
        // The count runs on across both paths, so the third request must read 2 although its path
        // is the same as the first.
        EXPECT_EQ(p.marks.counter, static_cast<int>(i));
    }
    EXPECT_EQ(dvr->State().snapshots, 3);
}

TEST_F(SnapshotRoutes, RefuseAMissingCameraAndKeepRefusingOtherCameraControls) {
    EXPECT_EQ(Get("/qaxil/misc/channel-snapshot?channel=4").status, 404);
    EXPECT_EQ(Get("/qaxil/misc/channel-snapshot?channel=x").status, 404);
    EXPECT_EQ(Get("/qaxil/misc/channel-snapshot").status, 404);
    EXPECT_EQ(Get("/qaxil/device/camera?camera=9&control=snapshot").status, 404);
    EXPECT_EQ(Get("/qaxil/device/camera?camera=1&control=zoom").Header("RIZOD-Result"), "1");
    // None of the refusals above, nor the zoom control, may count as a picture taken.
    EXPECT_EQ(dvr->State().snapshots, 0);
}

TEST_F(SnapshotRoutes, ABlockFaultSendsTheBodyInBlocksWithPauses) {
    dvrsim::Fault fault;
    std::string error;
    ASSERT_TRUE(dvrsim::ParseFaultJson(R"({"path": "/qaxil/misc", "block_bytes": 1000, "block_pause_ms": 0})", fault,
                                       &error))
        << error;
    EXPECT_EQ(fault.blockBytes, 1000);
    dvr->AddFault(fault);
    // This path lies outside the fault's "/qaxil/misc", so the body comes without stops. It also
    // uses up count 0, which is why the stepped picture below must carry 1.
    const std::string whole = Get("/qaxil/device/camera?camera=0&control=snapshot").body;
    ASSERT_GT(whole.size(), 3000u);

    platform::HttpClient client;
    // Written by the request's thread and read by the test's, hence atomic.
    std::atomic<std::size_t> received{0};
    auto reply = std::async(std::launch::async, [&] {
        platform::HttpRequest r;
        r.host = "127.0.0.1";
        r.port = static_cast<std::uint16_t>(dvr->Port());
        r.path = "/qaxil/misc/channel-snapshot?channel=0";
        r.user = r.password = "admin";
        r.timeouts.receive = 60s;
        platform::HttpHandlers h;
        std::string body;
        h.onChunk = [&](const char* data, std::size_t size) {
            body.append(data, size);
            received = body.size();
            return true;
        };
        client.Perform(r, h);
        return body;
    });
    // Each block waits for a release; the client sees one block at a time.
    std::size_t blocks = 1;
    while (reply.wait_for(0s) != std::future_status::ready) {
        ASSERT_TRUE(velmora::test::WaitFor([&] {
            // The second half covers a short last block. A body of 3500 bytes stops at 1000, 2000
            // and 3000; its last 500 never bring the total to 4000, so only the finished reply
            // ends that wait.
            return (dvr->Waiting() == 1 && received == blocks * 1000) || reply.wait_for(0s) == std::future_status::ready;
        }));
        ASSERT_LE(received, blocks * 1000);
        dvr->Release();
        ++blocks;
    }
    const std::string body = reply.get();
    EXPECT_GT(blocks, 3u);
    EXPECT_EQ(body.size(), received);
    Picture p = Decode(body);
    EXPECT_EQ(p.marks.camera, 0);
    EXPECT_EQ(p.marks.counter, 1);

    // With a pause the blocks come by themselves.
    dvr->ClearFaults();
    // This request runs on the test's own thread, where nobody could call Release meanwhile, so
    // the blocks must be timed instead.
    fault.blockPause = 20ms;
    dvr->AddFault(fault);
    EXPECT_TRUE(Decode(Get("/qaxil/misc/channel-snapshot?channel=0").body).readable);
}

}  // namespace
