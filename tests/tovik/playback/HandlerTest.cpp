// Both generations of camera handlers against the simulated DVR: the request
// sequence, what the records carry, the end of the recordings, refusals,
// the 1 MiB pause, malformed replies at a bounded pace, and prompt stops.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "LiveVideo.h"
#include "PlaybackSim.h"
#include "dorvex/codec/video_decoder.h"
#include "support/LateRelease.h"
#include "support/WaitFor.h"
#include "tovik/playback/CDataHandler.h"
#include "tovik/playback/CDataHandler2.h"
#include "tovik/playback/CrpReply.h"

using namespace std::chrono_literals;
using namespace playback_test;
using namespace tovik;
using velmora::test::WaitFor;

namespace {

// Shared set-up for the tests below. Start launches a simulated DVR and fills the context with its
// connection and the manual clock, Make builds a handler from that context, and Take and StaysAt
// observe the queue and the request journal. Tests that run several recorders in a loop must end
// the handler before its recorder is reset or replaced.
class Handlers : public ::testing::Test {
protected:
    // The state is taken by value, so faults and recordings have to be set in it before this call.
    // Later trouble is injected through dvr->AddFault.
    void Start(dvrsim::DeviceState state) {
        dvr = StartRecorder(state);
        ASSERT_TRUE(dvr);
        context.connection = ConnectionTo(*dvr);
        context.clock = &clock;
    }
    // Whatever the handler needs from the context, such as a capture, has to be set there before
    // this call.
    template <class H>
    std::unique_ptr<H> Make() {
        return std::make_unique<H>(context);
    }
    // Pops the queued frames (waiting for `n` of them) and hands them out.
    template <class H>
    std::vector<VIDEO_RECORD> Take(H& h, std::size_t n) {
        std::vector<VIDEO_RECORD> out;
        // The queue may hold more than n records, because the handler fetches ahead; only n are
        // popped. If the wait times out, the loop stops at the first null record and the result is
        // shorter than n, which is why callers check the size.
        EXPECT_TRUE(WaitFor([&] { return h.QueuedVideo() >= n; })) << h.QueuedVideo() << " queued";
        while (out.size() < n) {
            VIDEO_RECORD* r = h.PeekVideo();
            if (!r) break;
            // The record owns its payload buffer, so the fields are copied one by one and the
            // payload gets a buffer of its own. All of it must happen before PopVideo, as r points
            // at the queue's front record.
            VIDEO_RECORD copy;
            copy.codec = r->codec;
            copy.length = r->length;
            copy.width = r->width;
            copy.height = r->height;
            copy.nextIndex = r->nextIndex;
            copy.seconds = r->seconds;
            copy.milliseconds = r->milliseconds;
            copy.camera = r->camera;
            std::memcpy(copy.cameraName, r->cameraName, sizeof copy.cameraName);
            std::memcpy(copy.mask, r->mask, sizeof copy.mask);
            copy.nameCorner = r->nameCorner;
            copy.timeStampCorner = r->timeStampCorner;
            copy.noSignal = r->noSignal;
            copy.motion = r->motion;
            copy.masking = r->masking;
            copy.sceneChange = r->sceneChange;
            copy.key = r->key;
            copy.audioPresent = r->audioPresent;
            // The trailing parentheses zero the buffer, so 16 zero bytes still follow the payload
            // after the copy. The length field keeps the payload size without them.
            copy.data.reset(new std::uint8_t[r->length + 16]());
            std::memcpy(copy.data.get(), r->data.get(), r->length);
            out.push_back(std::move(copy));
            h.PopVideo();
        }
        return out;
    }
    // The requests a handler sends while nothing wakes it stay at `n`.
    bool StaysAt(const std::string& prefix, std::size_t n) {
        // Twenty looks 5 ms apart watch for about 100 ms of real time. The manual clock stands
        // still meanwhile, so a retry that waits on it cannot fall due by itself.
        for (int i = 0; i < 20; ++i) {
            if (Sent(*dvr, prefix).size() != n) return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    // Retry pauses run on this clock and elapse only when a test calls Advance. It is declared
    // before the recorder and the context that points at it, so it is destroyed after both.
    platform::ManualClock clock;
    std::unique_ptr<dvrsim::DvrServer> dvr;
    FetchContext context;
};

// Reads the marks drawn into a frame after decoding it.
dvrsim::FrameMarks Decode(CPlaybackStreamReceiver& h, const VIDEO_RECORD& r, bool& ok) {
    dvrsim::FrameMarks marks;
    ok = false;
    // The decoder has to be selected for the record's codec before VideoDecoder is asked for. With
    // no decoder, a failed decode or no image, ok stays false and the marks keep their defaults.
    h.SelectDecoder(r.codec);
    video_decoder_io_t io{r.data.get(), static_cast<int>(r.length), nullptr};
    if (!h.VideoDecoder() || video_decoder_decode(h.VideoDecoder(), &io) != VIDEO_DECODER_OK || !io.image) return marks;
    ok = dvrsim::ReadFrameMarks(io.image->data, io.image->width, io.image->height, io.image->width, marks);
    // The image is released here once the marks are read from its pixels; the early return above
    // leaves before this step.
    iop_yuv420_destroy(io.image);
    return marks;
}

TEST_F(Handlers, FirstGenerationFollowsTheIndexIntoTheNextFile) {
    Start(Recorder("5.61"));
    auto h = Make<CDataHandler>();
    // At five frames a second, 07:58 is 478 s into the file and so frame 2390. The file covers 480
    // s, frames 0 to 2399, which leaves ten frames before the jump to the next file.
    h->Seek(0, At(0, 7, 58));
    // 07:58 is a key frame; frames to 07:59.8 end the file, the next starts
    // at 10:00.
    const std::vector<VIDEO_RECORD> frames = Take(*h, 12);
    ASSERT_EQ(frames.size(), 12u);
    const std::int64_t first = WallMs(0, 7, 58);
    for (std::size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].TimeMs(), first + 200 * std::int64_t(i));
        EXPECT_EQ(frames[i].codec, SNIFFED_MPEG4);
        EXPECT_EQ(frames[i].camera, 0);
        EXPECT_EQ(frames[i].key, i == 0) << "the key word tells the predicted frames";
        // The record of frame 2390 carries nextIndex 2390, and the read that follows asks for
        // frame=2391, one more. The file's last frame carries -1 instead, and the handler then
        // seeks rather than reads.
        EXPECT_EQ(frames[i].nextIndex, i == 9 ? -1 : 2390 + int(i));
    }
    EXPECT_EQ(frames[10].TimeMs(), WallMs(0, 10, 0));
    EXPECT_TRUE(frames[10].key);
    EXPECT_EQ(frames[11].TimeMs(), WallMs(0, 10, 0) + 200);

    const std::vector<std::string> requests = Queries(*dvr, "/qaxil/crp/");
    // The handler keeps fetching ahead of the pops, so the journal may already hold more than the
    // twelve requests that produced these frames.
    ASSERT_GE(requests.size(), 12u);
    EXPECT_EQ(requests[0], "/qaxil/crp/seek?dir=NEXT+cam=000+ymd=240309+hms=00-07-58+daylight=out");
    EXPECT_EQ(requests[1], "/qaxil/crp/read?idx=c00_20240309_00_00-08+frame=2391");
    EXPECT_EQ(requests[9], "/qaxil/crp/read?idx=c00_20240309_00_00-08+frame=2399");
    // The tenth frame said -1, so the handler leaves the file with a NEXT seek that carries this
    // frame's own seconds. That seek already returns frame 0 of the 10:00 file, so the next read
    // asks for frame=1.
    EXPECT_EQ(requests[10], "/qaxil/crp/seek?dir=NEXT+cam=000+sec=" + std::to_string(frames[9].seconds));
    EXPECT_EQ(requests[11], "/qaxil/crp/read?idx=c00_20240309_00_10-18+frame=1");
    EXPECT_EQ(h->GetState(), RECEIVER_RUNNING);

    bool ok = false;
    const dvrsim::FrameMarks marks = Decode(*h, frames[0], ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(marks.camera, 0);
    // The counter drawn into the picture wraps at 300: 2390 % 300 is 290. It shows that the
    // payload belongs to the frame sought, and not just its time stamp.
    EXPECT_EQ(marks.counter, 2390 % 300);
}

TEST_F(Handlers, FirstGenerationEndsWithMinusTwoOrANotFound) {
    // The recordings can end in two ways. With minus2 the last frame itself carries -2 and nothing
    // more is asked. With 404 it carries -1, like the end of any file, and only the refused seek
    // that follows reveals the end.
    for (const char* end : {"minus2", "404"}) {
        SCOPED_TRACE(end);
        dvrsim::DeviceState state = Recorder("5.61");
        state.recording.end = end;
        Start(state);
        // The file list is computed from the running recorder's own state, so the end time follows
        // the simulated calendar instead of being written into the test.
        const dvrsim::DeviceState model = dvr->State();
        const dvrsim::RecordingFile last = dvrsim::RecordingStore(model).Files(1).back();
        auto h = Make<CDataHandler>();
        // Two seconds before the end: one key frame and nine more.
        h->Seek(1, At(last.hour, last.endMinute - 1, 58));
        // The end state is awaited before anything is popped, so it has to be reached while the
        // last ten frames are still queued.
        ASSERT_TRUE(WaitFor([&] { return h->GetState() == RECEIVER_END; }));
        const std::vector<VIDEO_RECORD> frames = Take(*h, 10);
        ASSERT_EQ(frames.size(), 10u);
        EXPECT_EQ(frames.back().nextIndex, std::string(end) == "404" ? -1 : -2) << "the last frame is still queued";
        EXPECT_EQ(h->QueuedVideo(), 0u);
        const std::size_t sent = Sent(*dvr, "/qaxil/crp/").size();
        // One seek and nine reads bring the ten frames; the 404 variant adds the refused seek,
        // which makes eleven.
        EXPECT_EQ(sent, std::string(end) == "404" ? 11u : 10u);
        if (std::string(end) == "404") {
            EXPECT_EQ(Sent(*dvr, "/qaxil/crp/").back().status, 404);
        }
        // Ten seconds is far beyond the longest retry pause the second generation uses, one
        // second, so a handler that still retried would show up here.
        clock.Advance(10s);
        EXPECT_TRUE(StaysAt("/qaxil/crp/", sent)) << "no request after the end";
    }
}

TEST_F(Handlers, RefusalsEndTheFirstGenerationAndPaceTheSecond) {
    struct Case {
        const char* api;
        int status;
        int state;
    };
    // A 404 means there is nothing more to play and gives the end state, while 500 and 401 give
    // the failed state. Both generations agree on that; they differ in whether they ask again.
    for (const Case c : {Case{"5.61", 404, RECEIVER_END}, Case{"5.61", 500, RECEIVER_FAILED}, Case{"5.61", 401, RECEIVER_FAILED},
                         Case{"7.43", 500, RECEIVER_FAILED}, Case{"7.43", 404, RECEIVER_END}}) {
        SCOPED_TRACE(std::string(c.api) + " " + std::to_string(c.status));
        Start(Recorder(c.api));
        dvrsim::Fault refuse;
        // The prefix has no trailing slash, so it covers both the first generation's /qaxil/crp/
        // paths and the second's /qaxil/crp2.
        refuse.pathPrefix = "/qaxil/crp";
        refuse.status = c.status;
        dvr->AddFault(refuse);
        auto h = std::string(c.api) == "5.61" ? std::unique_ptr<CRecordFetcher>(Make<CDataHandler>())
                                              : std::unique_ptr<CRecordFetcher>(Make<CDataHandler2>());
        h->Seek(0, At(0, 1, 0));
        ASSERT_TRUE(WaitFor([&] { return h->GetState() == c.state; }));
        // A wrong password is refused on every try of the challenge.
        auto count = [&] { return c.status == 401 ? dvr->Requests("/qaxil/crp").size() : Sent(*dvr, "/qaxil/crp").size(); };
        // The clock may only be advanced once the handler is waiting. An earlier step could pass
        // before the pause had begun, and the retry would then come later than the test expects.
        ASSERT_TRUE(WaitFor([&] { return h->Waiting(); }));
        const std::size_t first = count();
        clock.Advance(200ms);
        if (std::string(c.api) == "5.61") {
            std::this_thread::sleep_for(50ms);
            EXPECT_EQ(count(), first) << "the first generation stops";
        } else {
            // The second asks again, at 200 ms, 400 ms, 800 ms, then every second.
            ASSERT_TRUE(WaitFor([&] { return count() == first + 1 && h->Waiting(); }));
            // The pause has doubled to 400 ms. Stopping at 399 ms shows that the retry does not
            // come early, and the last millisecond releases it.
            clock.Advance(399ms);
            EXPECT_TRUE(StaysAt("/qaxil/crp", first + 1));
            clock.Advance(1ms);
            ASSERT_TRUE(WaitFor([&] { return count() == first + 2; }));
            const std::vector<std::string> q = Queries(*dvr, "/qaxil/crp");
            EXPECT_EQ(q[2], q[0]) << "the same request again";
        }
        h.reset();
        dvr.reset();
    }
}

TEST_F(Handlers, DaylightWordsOfSeeksAndReads) {
    Start(Recorder("5.61"));
    auto h1 = Make<CDataHandler>();
    // The last argument of At sets the daylight field of the seek record, which the seek request
    // has to spell as daylight=in.
    h1->Seek(2, At(0, 1, 0, true));
    // The journal is read once: a try still unanswered counts as sent, and
    // drops out again when the answer is the authentication challenge.
    std::vector<dvrsim::JournalEntry> seeks;
    ASSERT_TRUE(WaitFor([&] {
        seeks = Sent(*dvr, "/qaxil/crp/seek");
        return !seeks.empty();
    }));
    EXPECT_NE(seeks[0].query.find("+daylight=in"), std::string::npos);
    h1.reset();
    dvr.reset();

    // In the second generation the seek states the caller's daylight flag, and the reads after it
    // carry the opposite word: a seek with daylight=in is followed by reads with daylight=out, and
    // the other way round.
    for (bool dstIn : {true, false}) {
        Start(Recorder("7.43"));
        auto h = Make<CDataHandler2>();
        h->Seek(2, At(0, 1, 0, dstIn));
        Take(*h, 3);
        const std::vector<std::string> q = Queries(*dvr, "/qaxil/crp2");
        ASSERT_GE(q.size(), 3u);
        EXPECT_NE(q[0].find(std::string("&daylight=") + (dstIn ? "in" : "out") + "&cap=3"), std::string::npos) << q[0];
        for (std::size_t i = 1; i < 3; ++i) {
            EXPECT_NE(q[i].find("control=read&idx="), std::string::npos) << q[i];
            EXPECT_NE(q[i].find(std::string("&daylight=") + (dstIn ? "out" : "in") + "&cap=3"), std::string::npos) << q[i];
        }
        h.reset();
        dvr.reset();
    }
}

TEST_F(Handlers, FirstGenerationInfoRecords) {
    dvrsim::DeviceState state = Recorder("5.61", 5);
    // Each camera gets a different kind of info record, so one recorder covers all the variants.
    // Status 0x10 alone must appear as motion and 0x2000 alone as a scene change; 0x1011 sets
    // no-signal, motion and masking together.
    state.recording.EditCamera(0).info = 0;
    state.recording.EditCamera(1).info = 1;
    state.recording.EditCamera(2) = dvrsim::RecordingCamera{.info = 2, .status = 0x1011};
    state.recording.EditCamera(3) = dvrsim::RecordingCamera{.info = 2, .infoUnnamed = true, .status = 0x10};
    state.recording.EditCamera(4) = dvrsim::RecordingCamera{.info = 3, .status = 0x2000};
    // The list is sized first, because the names below are written to entries 2 and 4.
    state.cameras.resize(5);
    state.cameras[2].name = "Front Gate";
    state.cameras[4].name = "Yard";
    Start(state);
    struct Case {
        int camera;
        std::string name;
        int nameCorner, stampCorner;
        bool noSignal, motion, masking, scene;
    };
    // The expected name of camera 1 is written as two literals on purpose: C and a are hex digits,
    // so in a single literal the \x03 escape would swallow the start of "Camera".
    const Case cases[] = {
        {0, "", 0, 0, false, false, false, false},
        {1, "1\x01\x03" "Camera 2", 1, 3, false, false, false, false},
        {2, "Front Gate", 0, 2, true, true, true, false},
        {3, "", 0, 2, false, true, false, false},
        {4, "Yard", 0, 2, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.camera);
        auto h = Make<CDataHandler>();
        // Every camera records at 01:00 of the 9th but the fifth, which
        // records on the 8th.
        h->Seek(c.camera, c.camera == 4 ? SEEK_TIME{0, 0, 2, 8, 3, 24, 0, 0, 0} : At(2, 0, 0));
        const std::vector<VIDEO_RECORD> f = Take(*h, 1);
        ASSERT_EQ(f.size(), 1u);
        EXPECT_EQ(f[0].width, 176);
        EXPECT_EQ(f[0].height, 120);
        EXPECT_EQ(std::string(f[0].cameraName), c.name);
        EXPECT_EQ(f[0].nameCorner, c.nameCorner);
        EXPECT_EQ(f[0].timeStampCorner, c.stampCorner);
        EXPECT_EQ(f[0].noSignal != 0, c.noSignal);
        EXPECT_EQ(f[0].motion != 0, c.motion);
        EXPECT_EQ(f[0].masking != 0, c.masking);
        EXPECT_EQ(f[0].sceneChange != 0, c.scene);
        EXPECT_EQ(f[0].codec, SNIFFED_MPEG4);
    }
}

TEST_F(Handlers, FirstGenerationPausesAtOneMiB) {
    dvrsim::DeviceState state = Recorder("5.61");
    // Pictures larger than the 176x120 of the other tests bring the queue to the pause limit in
    // fewer frames.
    state.recording.width = 704;
    state.recording.height = 480;
    Start(state);
    auto h = Make<CDataHandler>();
    h->Seek(0, At(0, 0, 0));
    ASSERT_TRUE(WaitFor([&] { return h->Budget().video >= kFetchPauseBytes; }));
    const std::size_t sent = Sent(*dvr, "/qaxil/crp/").size();
    // Each reply brings one frame, so equal counts mean that no further request was already under
    // way when the limit was reached.
    EXPECT_EQ(sent, h->QueuedVideo()) << "every reply was used";
    // Passing time must not end the pause; only pops may.
    clock.Advance(5s);
    EXPECT_TRUE(StaysAt("/qaxil/crp/", sent));
    // Pops that leave 1 MiB or more send nothing; the one that goes below does.
    while (h->Budget().video - h->PeekVideo()->length >= kFetchPauseBytes) h->PopVideo();
    EXPECT_TRUE(StaysAt("/qaxil/crp/", sent));
    h->PopVideo();
    ASSERT_TRUE(WaitFor([&] { return Sent(*dvr, "/qaxil/crp/").size() > sent; }));
    // The queue may pass the pause limit again with the reply now fetched, but must stay within
    // the hard limit.
    EXPECT_LE(h->Budget().video, kRecordBudgetLimit);
}

TEST_F(Handlers, SecondGenerationVideoAudioMasksAndTheEnd) {
    dvrsim::DeviceState state = Recorder("7.43");
    // The two-hour zone offset must not shift the records: their times are still expected to equal
    // the recorder's wall time.
    state.recording.zoneOffsetSeconds = 7200;
    state.recording.EditCamera(1) = dvrsim::RecordingCamera{.mask = true, .audio = "g711u", .status = 0x1000};
    Start(state);
    auto h = Make<CDataHandler2>();
    h->Seek(1, At(1, 0, 0));
    // Video every 200 ms, audio every 100 ms from the first key frame on.
    const std::vector<VIDEO_RECORD> frames = Take(*h, 4);
    ASSERT_EQ(frames.size(), 4u);
    const std::int64_t start = WallMs(1, 0, 0);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].TimeMs(), start + 200 * std::int64_t(i));
        EXPECT_EQ(frames[i].codec, 9);
        EXPECT_EQ(frames[i].key, i == 0);
        EXPECT_EQ(frames[i].audioPresent, 1);
        EXPECT_EQ(frames[i].width, 176);
        EXPECT_EQ(std::string(frames[i].cameraName), "Camera 2");
        EXPECT_EQ(frames[i].timeStampCorner, 2);
        EXPECT_TRUE(frames[i].masking && !frames[i].noSignal && !frames[i].motion && !frames[i].sceneChange);
        EXPECT_EQ(frames[i].mask[3], 0xFF) << "the mask came with the frame";
        EXPECT_EQ(frames[i].mask[0], 0x00);
    }
    // Audio comes twice as often as video, so the four frames taken, spanning 600 ms, have at
    // least five audio records beside them.
    ASSERT_TRUE(WaitFor([&] { return h->QueuedAudio() >= 5; }));
    AUDIO_RECORD* a = h->PeekAudio();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->codec, 31);
    // G.711 uses one byte a sample, so 100 ms at 8000 samples a second makes 800 bytes.
    EXPECT_EQ(a->length, 800);
    EXPECT_EQ(a->TimeMs(), start);
    EXPECT_EQ(a->carried1, 8000);
    // Cursors go back as they came.
    const std::vector<std::string> q = Queries(*dvr, "/qaxil/crp2");
    // The cursor from the reply, tildes included, is returned unchanged as idx. The seek was made
    // without the daylight flag, so the read says daylight=in.
    EXPECT_EQ(q[1], "/qaxil/crp2?control=read&idx=r~c01_20240309_01_00-06~1~0&daylight=in&cap=3");
    bool ok = false;
    EXPECT_EQ(Decode(*h, frames[0], ok).camera, 1);
    EXPECT_TRUE(ok);

    // At the end: state 2, and the same read again at the retry pace.
    h.reset();
    const dvrsim::DeviceState model = dvr->State();
    const dvrsim::RecordingFile last = dvrsim::RecordingStore(model).Files(0).back();
    auto end = Make<CDataHandler2>();
    // The moment the last file ends, as a clock tells it (a file ending at
    // minute 60 ends at the next hour's minute 0).
    const std::time_t endSeconds = static_cast<std::time_t>(last.EndMs() / 1000);
    std::tm t{};
    gmtime_r(&endSeconds, &t);
    // tm_mon counts from 0 and tm_year from 1900, while the seek record wants months from 1 and
    // years from 2000: for 2024, tm_year is 124 and becomes 24.
    end->Seek(0, SEEK_TIME{t.tm_sec, t.tm_min, t.tm_hour, t.tm_mday, t.tm_mon + 1, t.tm_year - 100, 0, 0, 0});
    ASSERT_TRUE(WaitFor([&] { return end->GetState() == RECEIVER_END && end->Waiting(); }));
    const std::size_t before = Sent(*dvr, "/qaxil/crp2").size();
    EXPECT_TRUE(StaysAt("/qaxil/crp2", before));
    // Unlike the first generation, the second keeps asking after the end, so the end state does
    // not stop its requests. The first repeat is due after 200 ms.
    clock.Advance(200ms);
    ASSERT_TRUE(WaitFor([&] { return Sent(*dvr, "/qaxil/crp2").size() == before + 1; }));
}

TEST_F(Handlers, MalformedRepliesAreRepeatedAtABoundedPace) {
    struct Case {
        const char* api;
        const char* what;
    };
    const Case cases[] = {{"5.61", "noHxrp"},         {"5.61", "payloadPastEnd"}, {"5.61", "oversized"},
                          {"5.61", "cut"},            {"7.43", "payloadPastEnd"}, {"7.43", "lengthTooSmall"},
                          {"7.43", "oversized"},      {"7.43", "cut"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.api) + " " + c.what);
        dvrsim::DeviceState state = Recorder(c.api);
        const std::string what = c.what;
        int unused = 0;
        // The reference picks the one recorder counter that matches the case. A cut reply is made
        // with a fault instead, so there it binds to a dummy and the assignment below has no
        // effect.
        int& spoil = what == "noHxrp"           ? state.recording.noHxrp
                     : what == "payloadPastEnd" ? state.recording.payloadPastEnd
                     : what == "lengthTooSmall" ? state.recording.lengthTooSmall
                     : what == "oversized"      ? state.recording.oversized
                                                : unused;
        // Three replies are spoiled, one for each pause in the loop below, and the fourth is good.
        spoil = 3;
        Start(state);
        if (what == "cut") {
            // The body ends before its announced length: a read that failed
            // after HTTP 200.
            dvrsim::Fault cut;
            cut.pathPrefix = "/qaxil/crp";
            cut.closeAfterBytes = 60;
            cut.times = 3;
            dvr->AddFault(cut);
        }
        const std::string prefix = std::string(c.api) == "5.61" ? "/qaxil/crp/" : "/qaxil/crp2";
        auto h = std::string(c.api) == "5.61" ? std::unique_ptr<CRecordFetcher>(Make<CDataHandler>())
                                              : std::unique_ptr<CRecordFetcher>(Make<CDataHandler2>());
        h->Seek(0, At(0, 1, 0));
        // Each spoiled reply is asked for again after 200, 400, 800 ms.
        std::size_t expected = 1;
        for (auto pause : {200ms, 400ms, 800ms}) {
            ASSERT_TRUE(WaitFor([&] { return Sent(*dvr, prefix).size() == expected && h->Waiting(); }));
            EXPECT_TRUE(StaysAt(prefix, expected));
            // A spoiled reply must leave nothing in the queue, not even a partly read record.
            EXPECT_EQ(h->QueuedVideo(), 0u);
            clock.Advance(pause);
            ++expected;
        }
        const std::vector<VIDEO_RECORD> f = Take(*h, 2);
        ASSERT_EQ(f.size(), 2u);
        EXPECT_EQ(f[0].TimeMs(), WallMs(0, 1, 0));
        const std::vector<std::string> q = Queries(*dvr, prefix);
        // Requests 0 to 2 met the spoiled replies and request 3 the good one. Since they are
        // equal, the position sought survived the failures, and the first frame is the one at
        // 01:00.
        EXPECT_EQ(q[0], q[3]) << "the spoiled request was repeated unchanged";
        EXPECT_EQ(h->GetState(), RECEIVER_RUNNING);
        h.reset();
        dvr.reset();
    }
}

TEST_F(Handlers, AwkwardCursorsAreEncodedAndWorkBothWays) {
    for (const char* api : {"5.61", "7.43"}) {
        SCOPED_TRACE(api);
        dvrsim::DeviceState state = Recorder(api);
        state.recording.awkwardCursors = true;
        Start(state);
        auto h = std::string(api) == "5.61" ? std::unique_ptr<CRecordFetcher>(Make<CDataHandler>())
                                            : std::unique_ptr<CRecordFetcher>(Make<CDataHandler2>());
        h->Seek(0, At(0, 1, 0));
        // Four frames take the seek and three reads, so the recorder must have understood the
        // encoded cursor each time it came back.
        const std::vector<VIDEO_RECORD> f = Take(*h, 4);
        ASSERT_EQ(f.size(), 4u);
        EXPECT_EQ(f[3].TimeMs(), WallMs(0, 1, 0) + 600);
        const std::vector<std::string> q = Queries(*dvr, "/qaxil/crp");
        // The cursor holds a space and the signs + & = % #, each of which must be percent-encoded.
        // A bare + would split it in the first generation's requests, where + separates the words.
        EXPECT_NE(q[1].find("idx=a%20b%2Bc%26d%3De%25f%23"), std::string::npos) << q[1];
        h.reset();
        dvr.reset();
    }
}

TEST_F(Handlers, CodecsOfBothGenerationsDecodeToTheirCamera) {
    for (const char* api : {"5.61", "7.43"}) {
        for (const char* codec : {"mpeg4", "jpeg", "h264"}) {
            SCOPED_TRACE(std::string(api) + " " + codec);
            dvrsim::DeviceState state = Recorder(api);
            state.recording.EditCamera(2).codec = codec;
            Start(state);
            auto h = std::string(api) == "5.61" ? std::unique_ptr<CRecordFetcher>(Make<CDataHandler>())
                                                : std::unique_ptr<CRecordFetcher>(Make<CDataHandler2>());
            h->Seek(2, At(0, 0, 0));
            const std::vector<VIDEO_RECORD> f = Take(*h, 2);
            ASSERT_EQ(f.size(), 2u);
            // The frames are decoded in order by the same handler's decoder. The second is not a
            // key frame, so in mpeg4 and h264 it needs the first one decoded before it.
            for (const VIDEO_RECORD& r : f) {
                bool ok = false;
                const dvrsim::FrameMarks marks = Decode(*h, r, ok);
                ASSERT_TRUE(ok);
                EXPECT_EQ(marks.camera, 2);
            }
            h.reset();
            dvr.reset();
        }
    }
}

TEST_F(Handlers, SeekAndDestructionReturnWhileTheDeviceStalls) {
    for (const char* api : {"5.61", "7.43"}) {
        SCOPED_TRACE(api);
        Start(Recorder(api));
        dvrsim::Fault stall;
        stall.pathPrefix = "/qaxil/crp";
        stall.delayBeforeHeaders = 60s;  // a release ends it
        dvr->AddFault(stall);
        auto h = std::string(api) == "5.61" ? std::unique_ptr<CRecordFetcher>(Make<CDataHandler>())
                                            : std::unique_ptr<CRecordFetcher>(Make<CDataHandler2>());
        h->Seek(0, At(0, 1, 0));
        // The request has to be held by the recorder before the next seek; otherwise the test
        // would not show a seek interrupting a stalled reply.
        ASSERT_TRUE(WaitFor([&] { return dvr->Waiting() == 1; }));
        {
            // The recorder is released only some time later. If Done is still false after the
            // call, the seek returned on its own and did not wait for the reply.
            velmora::test::LateRelease late([&] { dvr->Release(); });
            h->Seek(0, At(0, 2, 0));
            EXPECT_FALSE(late.Done()) << "the seek waited for the stalled reply";
        }
        // The second seek's request runs into the same stall, so the destructor below also meets a
        // reply that is being held.
        ASSERT_TRUE(WaitFor([&] { return dvr->Waiting() >= 1 && Sent(*dvr, "/qaxil/crp").size() == 2; }));
        {
            velmora::test::LateRelease late([&] { dvr->Release(); });
            h.reset();
            EXPECT_FALSE(late.Done()) << "the end waited for the stalled reply";
        }
        // Anything the recorder still holds is let go before the recorder itself is destroyed.
        dvr->Release();
        dvr.reset();
    }
}

// Collects what a capture would write.
class FakeCapture final : public IPlaybackCapture {
public:
    // The test switches this while the handler is fetching in the background, hence the atomic.
    // The mutex guards the two lists, which CaptureFrame fills and the test reads.
    std::atomic<bool> active{false};
    std::mutex mutex;
    std::vector<std::pair<std::int64_t, bool>> frames;  // time, key
    std::vector<std::int64_t> zones;
    bool CaptureActive() const override { return active; }
    bool NeedsCameraModel(const CapturedFrame&) const override { return false; }
    void SetCameraModel(int, const std::string&) override {}
    void CaptureFrame(const CapturedFrame& frame) override {
        std::lock_guard<std::mutex> lock(mutex);
        frames.emplace_back(frame.timeMs, frame.key);
        zones.push_back(frame.zoneMs);
    }
};

TEST_F(Handlers, TheCaptureStartsAtAKeyFrame) {
    for (const char* api : {"5.61", "7.43"}) {
        SCOPED_TRACE(api);
        dvrsim::DeviceState state = Recorder(api);
        state.recording.zoneOffsetSeconds = 3600;
        Start(state);
        // Slow replies, so the capture is switched on between two frames.
        dvrsim::Fault slow;
        // With 60 ms before each reply, only a few frames can arrive around the moment the capture
        // is switched, which keeps the first and last captured frames predictable.
        slow.pathPrefix = "/qaxil/crp";
        slow.delayBeforeHeaders = 60ms;
        dvr->AddFault(slow);
        FakeCapture capture;
        context.capture = &capture;
        auto h = std::string(api) == "5.61" ? std::unique_ptr<CRecordFetcher>(Make<CDataHandler>())
                                            : std::unique_ptr<CRecordFetcher>(Make<CDataHandler2>());
        h->Seek(0, At(0, 1, 0));
        Take(*h, 3);
        // Frames 0 to 2 have been taken by now, so the capture starts in the middle of a key
        // interval, where the coming predicted frames could not be decoded without their key
        // frame.
        capture.active = true;
        // Frames 3..9 of the key interval go by; frame 10 (two seconds on)
        // is the first captured.
        Take(*h, 12);
        capture.active = false;
        Take(*h, 2);
        std::lock_guard<std::mutex> lock(capture.mutex);
        ASSERT_FALSE(capture.frames.empty());
        EXPECT_EQ(capture.frames.front(), std::make_pair(WallMs(0, 1, 2), true));
        EXPECT_TRUE(std::is_sorted(capture.frames.begin(), capture.frames.end()));
        // Frame 10 lies at 01:02, and ten further steps of 200 ms reach 01:04. Nothing later may
        // be captured, because the capture was switched off by then.
        EXPECT_LE(capture.frames.back().first, WallMs(0, 1, 2) + 200 * 10);
        // tzset fills the global timezone, which counts seconds west of UTC. It is negated below
        // to count east, and multiplied by 1000 for milliseconds.
        tzset();
        // Milliseconds east of UTC: the host's zone for the first
        // generation, the reply's for the second.
        EXPECT_EQ(capture.zones.front(), std::string(api) == "5.61" ? -std::int64_t(timezone) * 1000 : 3600 * 1000);
        h.reset();
        // The capture lives only for this round of the loop, so the context must not keep its
        // address for the next one. The handler using it is ended first.
        context.capture = nullptr;
        dvr.reset();
    }
}

}  // namespace
