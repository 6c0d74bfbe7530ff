/*
 * Feeds made-up status and video packets to an image store and checks which pictures it keeps,
 * with what size, time and flags, and how they are lent out and given back. A camera must be
 * wanted, have the handler of the current play and be reported enabled before its frames become
 * pictures, which Play sets up; Feed then delivers a frame. DeviceImageGet and DeviceImageRelease
 * belong in pairs, since a borrowed picture stays alive and counts until it is returned. The final
 * test takes the pixel pool alone, whose buffers may outlive it.
 */
#include <gtest/gtest.h>

#include "StoreFixtures.h"
#include "tovik/live/store/CImageStore.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

using velmora::test::Mpeg4Sequence;
using velmora::test::StatusPayload;
using velmora::test::VideoPayload;

namespace {

// Frames must carry the handler set for their camera; kHandler + 1 serves as a frame of an earlier
// play.
constexpr uint32_t kHandler = 7;

class ImageStoreTest : public ::testing::Test {
protected:
    platform::ManualClock clock;
    std::vector<std::pair<uint32_t, int>> notices;
    std::vector<uint32_t> words = std::vector<uint32_t>(64, 0);
    std::function<void(uint32_t, int)> onNotice;
    // Declared last, after the clock, the list and the hook that it uses, so it is built after
    // them and destroyed first.
    tovik::CImageStore store{[this](uint32_t notice, int param) {
                                 notices.push_back({notice, param});
                                 if (onNotice) onNotice(notice, param);
                             },
                             clock};

    void SetWord(int camera, uint32_t word) {
        words[camera] = word;
        // The packet carries the words of all 64 cameras; keeping them in the fixture lets one
        // camera change without resetting those set earlier.
        const auto p = StatusPayload(words, 0);
        store.OnStatusPacket(5, p.data(), p.size());
    }

    // Wanted, playing with kHandler and reported enabled with a signal.
    void Play(int camera) {
        store.SetCameraWanted(camera, true);
        store.SetCameraHandler(camera, kHandler);
        SetWord(camera, CHANNEL_SIGNAL_ENABLEFLAG);
    }

    // Width and height go into the packet header and need not match what the frame holds, and the
    // zone word's top 12 bits give the time zone. The defaults suit tests that look at pictures
    // and not at times.
    void Feed(int camera, const std::vector<uint8_t>& frame, uint32_t w, uint32_t h, uint32_t time = 1'700'000'000,
              uint32_t zoneWord = 0, uint32_t handler = kHandler) {
        const auto p = VideoPayload(handler, uint8_t(camera), w, h, time, zoneWord, frame);
        store.OnVideoPacket(p.data(), p.size());
    }

    int ImageNotices(int camera) const {
        int n = 0;
        for (const auto& [notice, param] : notices) n += notice == tovik::STORE_NOTICE_NEW_IMAGE && param == camera;
        return n;
    }

    uint32_t TotalFrames() const {
        STREAM_STATUS s;
        store.StatusBlock().CopyStreamStatus(&s);
        return s.TotalFrames;
    }
};

std::vector<uint8_t> Truncated(std::vector<uint8_t> bytes, size_t length) {
    bytes.resize(length);
    return bytes;
}

// Within 16 steps per channel, because the coded frame is lossy and passes through a conversion to
// RGB.
void ExpectColour(const QImage& img, int x, int y, int r, int g, int b) {
    const QRgb px = img.pixel(x, y);
    EXPECT_NEAR(qRed(px), r, 16) << "at " << x << "," << y;
    EXPECT_NEAR(qGreen(px), g, 16) << "at " << x << "," << y;
    EXPECT_NEAR(qBlue(px), b, 16) << "at " << x << "," << y;
}

}  // namespace

TEST_F(ImageStoreTest, StoresConvertedPicturesAndDoublesHalfHeightOnes) {
    // 704x240 is doubled to 480 rows but 352x240 keeps its 240, so the height alone does not
    // decide; 320x96 becomes 192 rows high.
    struct Case {
        int w, h;
        int storedHeight;
    } cases[] = {{704, 240, 480}, {352, 240, 240}, {704, 480, 480}, {320, 96, 192}};
    Play(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const auto& frames = Mpeg4Sequence(c.w, c.h, 1, 12, true);
        ASSERT_EQ(frames.size(), 1u);
        const int before = ImageNotices(0);
        Feed(0, frames[0].data, c.w, c.h);
        ASSERT_EQ(ImageNotices(0), before + 1);

        DEVICE_IMAGE d;
        ASSERT_EQ(store.DeviceImageGet(0, &d), tovik::ImageBorrow::Ok);
        EXPECT_EQ(d.Width, c.w);
        EXPECT_EQ(d.Height, c.storedHeight);
        ASSERT_EQ(d.Image.format(), QImage::Format_RGB32);
        ASSERT_EQ(d.Image.size(), QSize(c.w, c.storedHeight));
        // Left half red, right half blue, top to bottom.
        for (int y : {4, c.storedHeight / 2, c.storedHeight - 5}) {
            // A quarter and three quarters across keep clear of the edge between the colours,
            // where coding blurs them. The rows near the top, in the middle and near the bottom
            // would catch a doubling that left part of the picture unfilled.
            ExpectColour(d.Image, c.w / 4, y, 255, 0, 0);
            ExpectColour(d.Image, c.w * 3 / 4, y, 0, 0, 255);
        }
        EXPECT_EQ(qAlpha(d.Image.pixel(0, 0)), 255);
        store.DeviceImageRelease(&d);
    }
}

TEST_F(ImageStoreTest, EvenOnlyDeinterlaceRepeatsEachEvenRow) {
    const auto& frames = Mpeg4Sequence(704, 480, 1, 12);
    Play(0);
    Play(1);
    // Camera 0 keeps the default and serves as the reference. Mode 2 and camera 64, one past the
    // last, must be refused.
    ASSERT_TRUE(store.SetCameraDeinterlace(1, CAMERA_DEINTERLACE_EVEN_ONLY));
    EXPECT_FALSE(store.SetCameraDeinterlace(1, 2));
    EXPECT_FALSE(store.SetCameraDeinterlace(64, CAMERA_DEINTERLACE_DISABLE));
    Feed(0, frames[0].data, 704, 480);
    Feed(1, frames[0].data, 704, 480);

    DEVICE_IMAGE plain, even;
    ASSERT_EQ(store.DeviceImageGet(0, &plain), tovik::ImageBorrow::Ok);
    ASSERT_EQ(store.DeviceImageGet(1, &even), tovik::ImageBorrow::Ok);
    auto row = [](const QImage& img, int y) {
        return QByteArray(reinterpret_cast<const char*>(img.constScanLine(y)), img.bytesPerLine());
    };
    int differingPairs = 0;
    for (int y = 0; y + 1 < 480; y += 2) {
        // Rows 0 and 1 must be alike, then 2 and 3, and so on: the odd row repeats the even one
        // above it, which itself stays as in the plain picture.
        ASSERT_EQ(row(even.Image, y), row(even.Image, y + 1)) << "rows " << y << " and " << y + 1;
        EXPECT_EQ(row(even.Image, y), row(plain.Image, y)) << "even row " << y << " kept";
        differingPairs += row(plain.Image, y) != row(plain.Image, y + 1);
    }
    EXPECT_GT(differingPairs, 100) << "the picture must have differing rows for the test to mean anything";

    // Scaled pictures lose the odd field before scaling.
    Play(2);
    ASSERT_TRUE(store.SetCameraDeinterlace(2, CAMERA_DEINTERLACE_EVEN_ONLY));
    // The size asked for equals the frame's own, so rows still pair up with those counted above.
    ASSERT_TRUE(store.SetCameraPictureSize(2, 704, 480));
    Feed(2, frames[0].data, 704, 480);
    DEVICE_IMAGE scaled;
    ASSERT_EQ(store.DeviceImageGet(2, &scaled), tovik::ImageBorrow::Ok);
    // Scaling may blend neighbouring rows, so a byte comparison is too strict. Two rows count as
    // different when some pixel's three channels are more than 24 apart in sum.
    auto farApart = [](const QImage& img, int y) {
        for (int x = 0; x < img.width(); ++x) {
            const QRgb a = img.pixel(x, y), b = img.pixel(x, y + 1);
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 24) {
                return true;
            }
        }
        return false;
    };
    int scaledPairs = 0;
    for (int y = 0; y + 1 < 480; y += 2) scaledPairs += farApart(scaled.Image, y);
    // Less than a tenth of the plain count: 200 differing pairs, for instance, allow at most 19
    // here.
    EXPECT_LT(scaledPairs, differingPairs / 10);
    store.DeviceImageRelease(&scaled);
    store.DeviceImageRelease(&plain);
    store.DeviceImageRelease(&even);
}

// The zone field is 0 for UTC, otherwise the minutes east of UTC plus 1441. So 1501 is 60 minutes
// east and adds 3600 seconds, 1381 is 60 west and takes 3600 away, and 1441 moves nothing but
// still sets the local-time flag. The overlay flags depend on the API version: 140 has none, 141
// has both.
TEST_F(ImageStoreTest, TimeZoneWordAndApiVersionSetTimeAndFeatureFlags) {
    const auto& frames = Mpeg4Sequence(64, 48, 1, 1);
    struct Case {
        const char* name;
        uint32_t time;
        uint32_t zoneTop12;
        int api;
        double wantSeconds;
        int wantFlags;
    } cases[] = {
        {"UTC", 1'700'000'000, 0, 0, 1'700'000'000.0, 0},
        {"local, no offset", 1'700'000'000, 1441, 0, 1'700'000'000.0, IMAGE_FEATURE_LOCAL_TIMESTAMP},
        {"one hour east", 1'700'000'000, 1501, 0, 1'700'003'600.0, IMAGE_FEATURE_LOCAL_TIMESTAMP},
        {"one hour west", 1'700'000'000, 1381, 0, 1'699'996'400.0, IMAGE_FEATURE_LOCAL_TIMESTAMP},
        {"after 2038 stays positive", 0xF0000000u, 0, 0, 4026531840.0, 0},
        {"overlays from API 141", 1'700'000'000, 0, 141, 1'700'000'000.0, IMAGE_DRAW_TIME | IMAGE_SHOW_CAMERA_NAME},
        {"no overlays at API 140", 1'700'000'000, 1441, 140, 1'700'000'000.0, IMAGE_FEATURE_LOCAL_TIMESTAMP},
    };
    Play(5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store.StatusBlock().SetSessionInfo("p", "v", c.api, 16);
        // The field sits in the top 12 bits; 0x12345 fills the low 20 to show that they have no
        // effect on time or flags.
        Feed(5, frames[0].data, 64, 48, c.time, c.zoneTop12 << 20 | 0x12345);
        EXPECT_EQ(store.ServerTime(), c.time);
        DEVICE_IMAGE d;
        ASSERT_EQ(store.DeviceImageGet(5, &d), tovik::ImageBorrow::Ok);
        EXPECT_EQ(d.TimeStampSeconds, c.wantSeconds);
        EXPECT_EQ(d.FeatureFlags, c.wantFlags);
        EXPECT_EQ(d.Camera, 5);
        store.DeviceImageRelease(&d);
    }
}

TEST_F(ImageStoreTest, DropsPacketsThatDoNotBelongOrDoNotFit) {
    const auto& frames = Mpeg4Sequence(64, 48, 1, 1);
    const auto& frame = frames[0].data;
    Play(2);
    store.SetCameraHandler(3, kHandler);  // playing, but not wanted
    SetWord(3, CHANNEL_SIGNAL_ENABLEFLAG);
    struct Case {
        const char* name;
        std::vector<uint8_t> payload;
        int camera;
        // Packets turned away before decoding do not count as frames. The last two rows pass those
        // checks, are counted and then fail, in the size comparison or in the decoder.
        bool counted;
    } cases[] = {
        {"camera not wanted", VideoPayload(kHandler, 3, 64, 48, 1, 0, frame), 3, false},
        {"camera 64", VideoPayload(kHandler, 64, 64, 48, 1, 0, frame), 2, false},
        {"frame of an earlier play", VideoPayload(kHandler + 1, 2, 64, 48, 1, 0, frame), 2, false},
        {"payload of 25 bytes", Truncated(VideoPayload(kHandler, 2, 64, 48, 1, 0, frame), 25), 2, false},
        {"zero width", VideoPayload(kHandler, 2, 0, 48, 1, 0, frame), 2, false},
        {"wider than 2560", VideoPayload(kHandler, 2, 2564, 48, 1, 0, frame), 2, false},
        {"taller than 1920", VideoPayload(kHandler, 2, 64, 1924, 1, 0, frame), 2, false},
        {"header size disagrees with the picture", VideoPayload(kHandler, 2, 128, 96, 1, 0, frame), 2, true},
        {"frame that does not decode", VideoPayload(kHandler, 2, 64, 48, 1, 0, std::vector<uint8_t>(40, 0x5A)), 2,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t framesBefore = TotalFrames();
        const size_t noticesBefore = notices.size();
        store.OnVideoPacket(c.payload.data(), c.payload.size());
        EXPECT_EQ(TotalFrames(), framesBefore + (c.counted ? 1 : 0));
        EXPECT_EQ(notices.size(), noticesBefore);
        DEVICE_IMAGE d;
        EXPECT_EQ(store.DeviceImageGet(c.camera, &d), tovik::ImageBorrow::NoImage);
    }
    // A null payload must be turned away whatever length comes with it.
    store.OnVideoPacket(nullptr, 100);
    EXPECT_EQ(store.LiveImageCount(), 0);
}

TEST_F(ImageStoreTest, CountsButDoesNotStoreWhileDecodingIsOffOrTheCameraIsNotNormal) {
    const auto& frames = Mpeg4Sequence(64, 48, 3, 12);  // one key frame, then two predicted ones
    store.SetCameraWanted(4, true);
    store.SetCameraHandler(4, kHandler);
    DEVICE_IMAGE d;

    // Every camera starts disabled: the key frame is decoded but not stored.
    Feed(4, frames[0].data, 64, 48);
    EXPECT_EQ(TotalFrames(), 1u);
    EXPECT_EQ(store.DeviceImageGet(4, &d), tovik::ImageBorrow::NoImage);
    EXPECT_EQ(ImageNotices(4), 0);

    // Decoding off: counted only.
    SetWord(4, CHANNEL_SIGNAL_ENABLEFLAG);
    store.SetDecoderEnabled(false);
    // Not decoded at all, so the decoder's last reference is still the key frame.
    Feed(4, frames[1].data, 64, 48);
    EXPECT_EQ(TotalFrames(), 2u);
    EXPECT_EQ(store.DeviceImageGet(4, &d), tovik::ImageBorrow::NoImage);

    // Stopping: neither counted nor stored.
    store.SetDecoderEnabled(true);
    store.SetStopping(true);
    Feed(4, frames[1].data, 64, 48);
    EXPECT_EQ(TotalFrames(), 2u);
    EXPECT_EQ(store.DeviceImageGet(4, &d), tovik::ImageBorrow::NoImage);
    store.SetStopping(false);

    // The predicted frame decodes against the key frame seen while the
    // camera was disabled.
    Feed(4, frames[2].data, 64, 48);
    ASSERT_EQ(store.DeviceImageGet(4, &d), tovik::ImageBorrow::Ok);
    EXPECT_EQ(ImageNotices(4), 1);
    const QImage expected = [] {
        tovik::CImageStore other(nullptr);
        other.SetCameraWanted(0, true);
        other.SetCameraHandler(0, kHandler);
        const auto on = StatusPayload(std::vector<uint32_t>(16, CHANNEL_SIGNAL_ENABLEFLAG), 0);
        other.OnStatusPacket(2, on.data(), on.size());
        const auto& f = Mpeg4Sequence(64, 48, 3, 12);
        for (const auto& e : f) {
            const auto p = VideoPayload(kHandler, 0, 64, 48, 1, 0, e.data);
            other.OnVideoPacket(p.data(), p.size());
        }
        DEVICE_IMAGE o;
        other.DeviceImageGet(0, &o);
        // A deep copy, since the record goes back and the store itself ends with this function.
        QImage copy = o.Image.copy();
        other.DeviceImageRelease(&o);
        return copy;
    }();
    ASSERT_EQ(expected.size(), d.Image.size());
    for (int y = 0; y < 48; y += 5) {
        for (int x = 0; x < 64; x += 5) {
            // Near, not equal: this store did not decode the middle frame, so the last one was
            // applied to an older reference than in the other store.
            EXPECT_NEAR(qGray(d.Image.pixel(x, y)), qGray(expected.pixel(x, y)), 6) << x << "," << y;
        }
    }
    store.DeviceImageRelease(&d);
}

TEST_F(ImageStoreTest, BorrowedPicturesLiveUntilReleased) {
    const auto& frames = Mpeg4Sequence(64, 48, 2, 1, false);
    const auto& big = Mpeg4Sequence(128, 96, 1, 1, false);
    DEVICE_IMAGE d;
    // A valid camera without a picture answers NoImage; a number outside 0 to 63 or a null record
    // is a BadArgument.
    EXPECT_EQ(store.DeviceImageGet(0, &d), tovik::ImageBorrow::NoImage);
    EXPECT_EQ(store.DeviceImageGet(64, &d), tovik::ImageBorrow::BadArgument);
    EXPECT_EQ(store.DeviceImageGet(-1, &d), tovik::ImageBorrow::BadArgument);
    EXPECT_EQ(store.DeviceImageGet(0, nullptr), tovik::ImageBorrow::BadArgument);
    EXPECT_FALSE(store.DeviceImageRelease(nullptr));

    Play(0);
    Feed(0, frames[0].data, 64, 48);
    DEVICE_IMAGE a, b;
    ASSERT_EQ(store.DeviceImageGet(0, &a), tovik::ImageBorrow::Ok);
    ASSERT_EQ(store.DeviceImageGet(0, &b), tovik::ImageBorrow::Ok);
    // Both loans point to one record; the picture is shared and not copied for each borrower.
    EXPECT_EQ(a.Source, b.Source);
    store.DeviceImageRelease(&a);
    store.DeviceImageRelease(&b);
    store.DeviceImageRelease(&b);  // a second hand-back of the same record does nothing
    EXPECT_EQ(store.LiveImageCount(), 1);
    ASSERT_EQ(store.DeviceImageGet(0, &a), tovik::ImageBorrow::Ok) << "still the current picture";
    // A deep copy: a plain one would share the pixels and change along with them, and the
    // comparison below would prove nothing.
    const QImage kept = a.Image.copy();

    // A newer picture replaces it; the lent one stays intact until given back.
    Feed(0, big[0].data, 128, 96);
    // The new current picture and the old one that is still lent.
    EXPECT_EQ(store.LiveImageCount(), 2);
    EXPECT_EQ(a.Image.size(), QSize(64, 48));
    EXPECT_EQ(a.Image, kept);
    store.DeviceImageRelease(&a);
    EXPECT_EQ(store.LiveImageCount(), 1);
    ASSERT_EQ(store.DeviceImageGet(0, &a), tovik::ImageBorrow::Ok);
    EXPECT_EQ(a.Width, 128);

    // A copy of the picture the container keeps after giving the record back
    // is not overwritten when the store reuses the record.
    const QImage held = a.Image;
    const QImage heldPixels = a.Image.copy();
    store.DeviceImageRelease(&a);
    // Alternates the two sizes so that 128x96, the size of the held picture, is asked for twice
    // more and a free record of it could be reused.
    for (int i = 0; i < 4; ++i) Feed(0, (i % 2 ? big[0] : frames[1]).data, i % 2 ? 128 : 64, i % 2 ? 96 : 48);
    EXPECT_EQ(held, heldPixels);
}

TEST_F(ImageStoreTest, AViewKeepingEveryWindowsLastPictureCostsNoPixelBufferPerFrameOnceWarm) {
    const auto& frames = Mpeg4Sequence(176, 120, 30, 10);
    constexpr int kCameras = 16;
    for (int c = 0; c < kCameras; ++c) Play(c);
    // What a view does: each window keeps its camera's last picture, and
    // takes the new ones only after the read thread has stored a round.
    std::vector<QImage> shown(kCameras);
    auto round = [&](int frame) {
        for (int c = 0; c < kCameras; ++c) Feed(c, frames[frame % frames.size()].data, 176, 120);
        for (int c = 0; c < kCameras; ++c) {
            DEVICE_IMAGE d;
            ASSERT_EQ(store.DeviceImageGet(c, &d), tovik::ImageBorrow::Ok);
            // Taking the new picture lets go of the previous one's pixels, which is what lets the
            // store use them again.
            shown[c] = d.Image;
            store.DeviceImageRelease(&d);
        }
    };
    // Ten rounds, 160 pictures, fill the pool; the next fifty rounds, 800 pictures, must then do
    // with the same buffers.
    for (int f = 0; f < 10; ++f) round(f);
    const int warm = store.PixelBuffersMade();
    EXPECT_LE(warm, 4 * kCameras);
    for (int f = 10; f < 60; ++f) round(f);
    EXPECT_EQ(store.PixelBuffersMade(), warm);
}

TEST_F(ImageStoreTest, PicturesComeAtTheSizeTheContainerShowsThem) {
    const auto& frames = Mpeg4Sequence(704, 480, 2, 1, true);
    Play(0);
    // One size too small, one too wide, and one for a camera past the last.
    EXPECT_FALSE(store.SetCameraPictureSize(0, 8, 8));
    EXPECT_FALSE(store.SetCameraPictureSize(0, 4000, 300));
    EXPECT_FALSE(store.SetCameraPictureSize(64, 100, 100));
    ASSERT_TRUE(store.SetCameraPictureSize(0, 421, 226));
    Feed(0, frames[0].data, 704, 480);
    DEVICE_IMAGE d;
    ASSERT_EQ(store.DeviceImageGet(0, &d), tovik::ImageBorrow::Ok);
    EXPECT_EQ(d.Width, 421);
    EXPECT_EQ(d.Height, 226);
    EXPECT_EQ(d.Image.size(), QSize(421, 226));
    // The colours meet near column 210 of 421, so 100 and 320 lie well inside the left and right
    // halves; 113 is the middle row.
    ExpectColour(d.Image, 100, 113, 255, 0, 0);
    ExpectColour(d.Image, 320, 113, 0, 0, 255);
    store.DeviceImageRelease(&d);

    ASSERT_TRUE(store.SetCameraPictureSize(0, 0, 0));
    Feed(0, frames[1].data, 704, 480);
    ASSERT_EQ(store.DeviceImageGet(0, &d), tovik::ImageBorrow::Ok);
    EXPECT_EQ(d.Image.size(), QSize(704, 480)) << "back to the frame's own size";
    store.DeviceImageRelease(&d);
}

TEST_F(ImageStoreTest, RefusesNewPicturesWhileMoreThan192AreAlive) {
    const auto& frames = Mpeg4Sequence(64, 48, 1, 1);
    Play(9);
    std::vector<DEVICE_IMAGE> lent(193);
    // Each loan keeps its picture alive after the next one replaces it, so the count grows by one
    // each time. The 193rd is still stored because 192 are alive at that moment; the feed after
    // the loop meets 193 and is refused.
    for (int i = 0; i < 193; ++i) {
        Feed(9, frames[0].data, 64, 48, 1000 + i);
        ASSERT_EQ(store.DeviceImageGet(9, &lent[i]), tovik::ImageBorrow::Ok);
    }
    EXPECT_EQ(store.LiveImageCount(), 193);
    const int noticesBefore = ImageNotices(9);
    Feed(9, frames[0].data, 64, 48, 5000);
    EXPECT_EQ(ImageNotices(9), noticesBefore + 1) << "a refused picture still raises its notice";
    DEVICE_IMAGE current;
    ASSERT_EQ(store.DeviceImageGet(9, &current), tovik::ImageBorrow::Ok);
    EXPECT_EQ(current.TimeStampSeconds, 1000 + 192) << "the previous picture stays current";
    store.DeviceImageRelease(&current);

    for (auto& d : lent) store.DeviceImageRelease(&d);
    // What remains is the current picture, held by the store itself. The count is back under the
    // limit, so the next feed is stored.
    EXPECT_EQ(store.LiveImageCount(), 1);
    Feed(9, frames[0].data, 64, 48, 6000);
    ASSERT_EQ(store.DeviceImageGet(9, &current), tovik::ImageBorrow::Ok);
    EXPECT_EQ(current.TimeStampSeconds, 6000);
    store.DeviceImageRelease(&current);
}

TEST_F(ImageStoreTest, NoticeComesAfterThePictureIsStored) {
    const auto& frames = Mpeg4Sequence(64, 48, 12, 4);
    Play(1);
    int lentInNotice = 0;
    // Runs inside OnVideoPacket, so borrowing here works only when the picture is already stored
    // and the store can be entered again from its own notice.
    onNotice = [&](uint32_t notice, int camera) {
        DEVICE_IMAGE d;
        if (notice == tovik::STORE_NOTICE_NEW_IMAGE && store.DeviceImageGet(camera, &d) == tovik::ImageBorrow::Ok) {
            ++lentInNotice;
            store.DeviceImageRelease(&d);
        }
    };
    for (const auto& f : frames) Feed(1, f.data, 64, 48);
    EXPECT_EQ(lentInNotice, int(frames.size()));
    EXPECT_EQ(ImageNotices(1), int(frames.size()));
    EXPECT_EQ(store.LiveImageCount(), 1);
}

TEST_F(ImageStoreTest, LendingOnOneThreadWhileStoringOnAnother) {
    const auto& frames = Mpeg4Sequence(64, 48, 30, 6);
    const auto& big = Mpeg4Sequence(128, 96, 30, 6);
    Play(0);
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    // The storing thread also appends to notices, so the main thread must leave that list alone
    // until the join.
    std::thread reader([&] {
        for (int round = 0; round < 4; ++round) {
            // Changing the size from round to round makes a record mixed from two pictures
            // visible: its Width and Height would not match its image.
            const auto& seq = round % 2 ? big : frames;
            const uint32_t w = round % 2 ? 128 : 64, h = round % 2 ? 96 : 48;
            for (const auto& f : seq) Feed(0, f.data, w, h);
        }
        done = true;
    });
    while (!done) {
        DEVICE_IMAGE d;
        if (store.DeviceImageGet(0, &d) == tovik::ImageBorrow::Ok) {
            if (d.Image.size() != QSize(d.Width, d.Height) || d.Image.isNull()) ++bad;
            (void)d.Image.pixel(d.Width - 1, d.Height - 1);
            store.DeviceImageRelease(&d);
        }
    }
    reader.join();
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(store.LiveImageCount(), 1);
}

// A picture's pixels go back to the pool only when its last copy goes, on
// the thread that lets it go, and never to a pool that is gone: a view may
// keep a window's last picture past the stream's end.
TEST(CameraImagePool, PixelsComeBackWithTheirLastCopyOnAnyThreadAndOutliveThePool) {
    // Held by pointer so that the pool can be destroyed while a picture from it is still shown.
    auto pool = std::make_unique<tovik::CCameraImagePool>();
    CAMERA_IMAGE* a = pool->Acquire(131, 106);
    ASSERT_NE(a, nullptr);
    a->picture.fill(Qt::red);
    // Shares the pixels instead of copying them, which is what keeps them out of the pool after
    // Recycle.
    QImage shown = a->picture;  // what a window keeps
    pool->Recycle(a);
    EXPECT_EQ(pool->FreePixelBuffers(), 0) << "a window still shows them";

    CAMERA_IMAGE* b = pool->Acquire(131, 106);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b->picture.constBits(), shown.constBits()) << "pixels a window shows are never written";
    b->picture.fill(Qt::blue);
    EXPECT_EQ(shown.pixel(130, 105), QColor(Qt::red).rgb());
    EXPECT_EQ(pool->PixelBuffersMade(), 2);

    std::thread([&] { shown = QImage(); }).join();
    EXPECT_EQ(pool->FreePixelBuffers(), 1) << "back from the thread that let the last copy go";
    CAMERA_IMAGE* c = pool->Acquire(131, 106);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(pool->PixelBuffersMade(), 2) << "reused";
    EXPECT_EQ(pool->FreePixelBuffers(), 0);

    // The stream ends while a window still shows a picture.
    shown = c->picture;
    pool->Recycle(c);
    // No other copy holds b's pixels, so they need not outlast the pool; c's are still held by
    // shown.
    pool->Recycle(b);
    pool.reset();
    shown.fill(Qt::green);  // still the window's own memory
    EXPECT_EQ(shown.pixel(130, 105), QColor(Qt::green).rgb());
    shown = QImage();  // freed, not returned to a pool that is gone
}
