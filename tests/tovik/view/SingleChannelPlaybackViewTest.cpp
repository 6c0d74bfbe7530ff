// The single-channel playback view on a stand-in stream: what it draws, and
// its time-range downloads to AVI and VQ5.
#include "tovik/view/SingleChannelPlaybackView.h"

#include "ViewTestImages.h"
#include "dorvex/avi/AviReader.h"
#include "platform/ComDate.h"
#include "support/FakePlaybackStream.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::ComPtr;
using testing_support::FakePlaybackStream;
using namespace viewtest;

namespace {

class StatusSink : public platform::ComObject<StatusSink, _ISingleChannelPlaybackViewEvents> {
public:
    std::vector<int> statuses;
    HRESULT OnDownloadStatus(DOWNLOAD_EXECSTATE s) override {
        statuses.push_back(s);
        return S_OK;
    }
    std::vector<int> Take() { return std::exchange(statuses, {}); }
};

// The DVR's wall clock of a moment, as the stream stamps its frames.
double WallMs(int year, int month, int day, int hour, int minute, int second) {
    const std::optional<DATE> d = platform::PartsToDate({year, month, day, hour, minute, second, 0});
    return std::round((*d - 25569.0) * 86400000.0);
}

// A colour per frame, so every frame of a file can be told by its pixels.
QRgb Mark(int i) { return qRgb(20 + 9 * i, 200 - 7 * i, 90 + 5 * i); }

std::vector<int> Statuses(std::initializer_list<std::pair<int, int>> runs) {
    std::vector<int> out;
    for (auto [status, count] : runs) out.insert(out.end(), std::size_t(count), status);
    return out;
}

class SinglePlaybackView : public ::testing::Test {
protected:
    void SetUp() override {
        view = platform::MakeComObject<SingleChannelPlaybackView>();
        window = view->widget();
        ASSERT_NE(window, nullptr);
        window->resize(176, 120);
        window->show();
        stream = platform::MakeComObject<FakePlaybackStream>();
        stream->onePicture = true;
        sink = platform::MakeComObject<StatusSink>();
        ASSERT_EQ(platform::AdviseSink(static_cast<ISingleChannelPlaybackView*>(view.get()),
                                       DIID__ISingleChannelPlaybackViewEvents, sink.get(), &cookie),
                  S_OK);
    }

    void Bind(long camera = 2) {
        ASSERT_EQ(view->SetPlaybackStream(static_cast<IRemotePlaybackStream*>(stream.get()), camera), S_OK);
    }

    // One frame every `stepSeconds` from `from` for `count` frames, each
    // delivered and its queued step run before the next.
    void Play(double from, int count, int stepSeconds, int firstMark = 0) {
        for (int i = 0; i < count; ++i) {
            stream->Queue(2, SolidPicture(176, 120, QColor(Mark(firstMark + i))), from + i * stepSeconds * 1000.0);
            stream->FireFrameReady();
        }
        QCoreApplication::processEvents();
    }

    std::string Path(const char* name) const { return QDir(dir.path()).filePath(name).toStdString(); }

    ComPtr<SingleChannelPlaybackView> view;
    QWidget* window = nullptr;
    ComPtr<FakePlaybackStream> stream;
    ComPtr<StatusSink> sink;
    DWORD cookie = 0;
    QTemporaryDir dir;
};

}  // namespace

TEST_F(SinglePlaybackView, ALeapDayMinuteIsWrittenUpToHalfAMinutePastMidnight) {
    Bind();
    stream->Take();
    const std::string avi = Path("leap.avi");
    ASSERT_EQ(view->DownloadToAvi(avi, "240229", 23, 59, 30, DST_TYPE_OUT, 1), S_OK);
    EXPECT_TRUE(sink->Take().empty());  // nothing fires before the first frame
    const std::optional<DATE> start = platform::PartsToDate({2024, 2, 29, 23, 59, 30, 0});
    EXPECT_EQ(stream->Take(), (std::vector<std::string>{"Seek " + std::to_string(*start) + " 2", "PlaySpeed 8"}));

    // Frames every 5 s: 23:59:30 .. 00:00:30 of 1 March are the range, the
    // frame at 00:00:35 ends it; the later ones change nothing.
    Play(WallMs(2024, 2, 29, 23, 59, 30), 16, 5);
    EXPECT_EQ(sink->Take(), Statuses({{RMPV_DL_STATE_INIT, 1},
                                      {RMPV_DL_STATE_READY, 1},
                                      {RMPV_DL_STATE_DOWNLOADING, 13},
                                      {RMPV_DL_STATE_FINISHED, 1}}));
    EXPECT_EQ(stream->Count("Stop"), 1u);
    EXPECT_EQ(view->DownloadMode(), 0);

    const velmora::test::AviContents file = velmora::test::ReadAvi(avi);
    ASSERT_TRUE(file.opened);
    ASSERT_EQ(file.streams.size(), 1u);
    EXPECT_EQ(file.streams[0].width, 176);
    EXPECT_EQ(file.packets.size(), 13u);
    // Each frame is the picture of its own moment, though the stream wrote
    // the next one over it before the frame was written.
    int w = 0, h = 0;
    const auto frames = velmora::test::DecodeAviVideo(avi, &w, &h);
    ASSERT_EQ(w, 176);
    std::vector<int> marks;
    for (const auto& bgr : frames) {
        const std::size_t at = (std::size_t(h / 2) * w + w / 2) * 3;
        for (int i = 0; i < 16; ++i) {
            if (qRgb(bgr[at + 2], bgr[at + 1], bgr[at]) == Mark(i) && (marks.empty() || marks.back() != i)) {
                marks.push_back(i);
            }
        }
    }
    EXPECT_EQ(marks, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST_F(SinglePlaybackView, ZeroMinutesTakesOnlyTheFramesUpToTheStart) {
    Bind();
    ASSERT_EQ(view->DownloadToAvi(Path("zero.avi"), "240309", 0, 10, 0, DST_TYPE_OUT, 0), S_OK);
    Play(WallMs(2024, 3, 9, 0, 9, 58), 3, 2);  // 00:09:58, 00:10:00, 00:10:02
    EXPECT_EQ(sink->Take(), Statuses({{RMPV_DL_STATE_INIT, 1},
                                      {RMPV_DL_STATE_READY, 1},
                                      {RMPV_DL_STATE_DOWNLOADING, 2},
                                      {RMPV_DL_STATE_FINISHED, 1}}));
}

TEST_F(SinglePlaybackView, DownloadsEndAsCanceledWhenTheyCannotBeWrittenOrAreStopped) {
    // Unbound: nothing happens at all.
    EXPECT_EQ(view->DownloadToVq5(Path("a.vq5"), "240309", 0, 0, 0, DST_TYPE_OUT, 1), S_FALSE);
    EXPECT_EQ(view->DownloadToAvi(Path("a.avi"), "240309", 0, 0, 0, DST_TYPE_OUT, 1), S_FALSE);
    EXPECT_TRUE(sink->Take().empty());

    Bind();
    EXPECT_EQ(view->DownloadToAvi(Path("a.avi"), "24x309", 0, 0, 0, DST_TYPE_OUT, 1), E_INVALIDARG);
    EXPECT_EQ(view->DownloadToAvi(Path("a.avi"), "240231", 0, 0, 0, DST_TYPE_OUT, 1), E_INVALIDARG);

    // A file that cannot be made.
    stream->Take();
    ASSERT_EQ(view->DownloadToAvi("/no/such/folder/a.avi", "240309", 0, 0, 0, DST_TYPE_OUT, 5), S_OK);
    Play(WallMs(2024, 3, 9, 0, 0, 0), 3, 1);
    EXPECT_EQ(sink->Take(), (std::vector<int>{RMPV_DL_STATE_CANCELED}));
    EXPECT_EQ(stream->Count("Stop"), 1u);

    // A frame of another size is refused by the open file.
    ASSERT_EQ(view->DownloadToAvi(Path("b.avi"), "240309", 0, 0, 0, DST_TYPE_OUT, 5), S_OK);
    Play(WallMs(2024, 3, 9, 0, 0, 0), 1, 1);
    stream->Queue(2, SolidPicture(352, 240, Qt::red), WallMs(2024, 3, 9, 0, 0, 1));
    stream->FireFrameReady();
    QCoreApplication::processEvents();
    EXPECT_EQ(sink->Take(), (std::vector<int>{RMPV_DL_STATE_INIT, RMPV_DL_STATE_READY, RMPV_DL_STATE_DOWNLOADING,
                                              RMPV_DL_STATE_CANCELED}));

    // Stopping, with or without a download, stops the stream and discards
    // its capture.
    stream->Take();
    EXPECT_EQ(view->StopDownloadToAvi(), S_OK);
    EXPECT_EQ(sink->Take(), (std::vector<int>{RMPV_DL_STATE_CANCELED}));
    EXPECT_EQ(stream->Take(), (std::vector<std::string>{"AbortDownloadVq5", "Stop"}));
}

TEST_F(SinglePlaybackView, AVq5DownloadIsWatchedUntilAFrameLeavesTheRange) {
    Bind();
    stream->Take();
    ASSERT_EQ(view->DownloadToVq5(Path("r.vq5"), "240309", 0, 10, 0, DST_TYPE_IN, 2), S_OK);
    const std::optional<DATE> start = platform::PartsToDate({2024, 3, 9, 0, 10, 0, 0});
    EXPECT_EQ(stream->Take(), (std::vector<std::string>{"Seek " + std::to_string(*start) + " 1", "PlaySpeed 7",
                                                         "StartDownloadVq5 " + Path("r.vq5") + " 2"}));
    Play(WallMs(2024, 3, 9, 0, 10, 0), 6, 30);  // 0:10:00 .. 0:12:30
    EXPECT_EQ(sink->Take(), Statuses({{RMPV_DL_STATE_DOWNLOADING, 5}, {RMPV_DL_STATE_FINISHED, 1}}));
    EXPECT_EQ(stream->Take(), (std::vector<std::string>{"StopDownloadVq5", "Stop"}));
    // Later frames find the download over.
    Play(WallMs(2024, 3, 9, 0, 13, 0), 2, 1);
    EXPECT_TRUE(sink->Take().empty());

    // A range the stream could not save (here: no frame followed a key
    // frame) is no finished download.
    stream->captureResult = VQ5_CAPTURE_NO_FRAMES;
    ASSERT_EQ(view->DownloadToVq5(Path("n.vq5"), "240309", 0, 10, 0, DST_TYPE_OUT, 2), S_OK);
    Play(WallMs(2024, 3, 9, 0, 10, 0), 6, 30);
    EXPECT_EQ(sink->Take(), Statuses({{RMPV_DL_STATE_DOWNLOADING, 5}, {RMPV_DL_STATE_CANCELED, 1}}));

    // A capture that has stopped taking frames (another codec) ends at the
    // next picture instead of playing out the range.
    stream->captureResult = stream->runningResult = VQ5_CAPTURE_NOT_MPEG4;
    ASSERT_EQ(view->DownloadToVq5(Path("h.vq5"), "240309", 0, 10, 0, DST_TYPE_OUT, 2), S_OK);
    stream->Take();
    Play(WallMs(2024, 3, 9, 0, 10, 0), 6, 30);
    EXPECT_EQ(sink->Take(), Statuses({{RMPV_DL_STATE_CANCELED, 1}}));
    EXPECT_EQ(stream->Take(), (std::vector<std::string>{"StopDownloadVq5", "Stop"}));
}

TEST_F(SinglePlaybackView, AStreamThatPausesByItselfEndsTheDownloadThere) {
    Bind();
    ASSERT_EQ(view->DownloadToAvi(Path("end.avi"), "240309", 0, 0, 0, DST_TYPE_OUT, 10), S_OK);
    stream->SetState(RMPB_STATE_BUFFERING);
    stream->SetState(RMPB_STATE_RUNNING);
    Play(WallMs(2024, 3, 9, 0, 0, 0), 3, 1);
    stream->SetState(RMPB_STATE_PAUSE);
    QCoreApplication::processEvents();
    EXPECT_EQ(sink->Take(), Statuses({{RMPV_DL_STATE_INIT, 1},
                                      {RMPV_DL_STATE_READY, 1},
                                      {RMPV_DL_STATE_DOWNLOADING, 3},
                                      {RMPV_DL_STATE_FINISHED, 1}}));
    EXPECT_EQ(velmora::test::ReadAvi(Path("end.avi")).packets.size(), 3u);

    // Nothing recorded in the range at all.
    ASSERT_EQ(view->DownloadToVq5(Path("none.vq5"), "240309", 5, 0, 0, DST_TYPE_OUT, 10), S_OK);
    stream->SetState(RMPB_STATE_BUFFERING);
    stream->SetState(RMPB_STATE_PAUSE);
    QCoreApplication::processEvents();
    EXPECT_EQ(sink->Take(), (std::vector<int>{RMPV_DL_STATE_CANCELED}));
}

TEST_F(SinglePlaybackView, DrawsTheZoomedFrameAndGoesBlackWhenTheStreamFails) {
    Bind();
    EXPECT_EQ(stream->Take(), (std::vector<std::string>{"CameraConfig 2 1", "AudioConfig 2"}));
    ASSERT_EQ(view->put_StretchImage(VARIANT_TRUE), S_OK);
    ASSERT_EQ(view->put_StretchImageRate(200), S_OK);
    view->ZoomCenterSet(0, 50);  // refused: both must be above 0
    view->put_StretchImageRate(0);
    long rate = 0;
    view->get_StretchImageRate(&rate);
    EXPECT_EQ(rate, 200);

    stream->state = RMPB_STATE_RUNNING;
    stream->Queue(2, PositionPicture(176, 120), 0);
    stream->FireFrameReady();
    // 200 % around the centre: the middle half, 88 x 60 from (44, 30).
    EXPECT_EQ(view->Picture().pixel(0, 0), PositionColor(44, 30));
    EXPECT_EQ(view->Picture().pixel(175, 119), PositionColor(44 + 87, 30 + 59));
    QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shot.pixel(0, 0), PositionColor(44, 30));

    stream->SetState(RMPB_STATE_FAILED);
    EXPECT_TRUE(view->Picture().isNull());
    shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shot.pixel(88, 60), qRgb(0, 0, 0));

    // Unbinding disables the camera.
    stream->Take();
    EXPECT_EQ(view->SetPlaybackStream(nullptr, 0), S_OK);
    EXPECT_EQ(stream->disabledCameras, 1);
    EXPECT_EQ(stream->Sinks(), 0u);
}
