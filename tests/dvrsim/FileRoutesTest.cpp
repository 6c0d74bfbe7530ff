// The simulator's recorded-file list and download page, read with the
// system's own HTTP client.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "DvrServer.h"
#include "RecordedFileBody.h"
#include "RecordingStore.h"
#include "platform/http/HttpClient.h"

namespace {

using namespace std::chrono_literals;

// Four channels make 003 the highest camera number, which the not-found test relies on with
// cam=004. The calendar ends on 9 March 2024 and spans two days, so the 9th has files to list and
// 1 March has none.
dvrsim::DeviceState Recorder() {
    dvrsim::DeviceState s;
    s.channels = 4;
    s.calendar.end = "2024-03-09";
    s.calendar.days = 2;
    return s;
}

class FileRoutes : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dvr.Start()); }
    platform::HttpResponse Get(const std::string& path, const std::string& verb = "GET") {
        platform::HttpRequest r;
        r.verb = verb;
        r.host = "127.0.0.1";
        r.port = static_cast<std::uint16_t>(dvr.Port());
        r.path = path;
        r.user = "admin";
        r.password = "admin";
        // Allows bodies up to 64 MiB (67,108,864 bytes), well above the 3,000,001 bytes that the
        // largest switched download asks for.
        r.maxBodyBytes = 64u << 20;
        return client.Perform(r);
    }
    // Splits at line feeds. A final line feed adds no empty entry, but empty lines in between are
    // kept: "a\n\nb\n" gives "a", "", "b". Empty text gives an empty list.
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> out;
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            out.push_back(text.substr(start, end - start));
            // When the last line has no line feed, this moves start past the end of the text and
            // stops the loop.
            start = end + 1;
        }
        return out;
    }

    dvrsim::DvrServer dvr{Recorder()};
    platform::HttpClient client;
};

TEST_F(FileRoutes, TheListCountsItsFilesNewestFirstAndTheirSizesAreTheDownloads) {
    const auto list = Get("/qaxil/crp/listfile?cam=001+ymd=240309+from=0-0-0+to=23-59-59");
    ASSERT_EQ(list.status, 200);
    const std::vector<std::string> lines = Lines(list.body);
    ASSERT_GT(lines.size(), 2u);
    // The header's number leaves out the header line itself, so four lines in all must start with
    // FILELIST#3.
    EXPECT_EQ(lines[0], "FILELIST#" + std::to_string(lines.size() - 1));
    // Larger than any real start time in seconds, so the first sampled file passes the
    // newest-first comparison.
    long long previousStart = 1LL << 62;
    for (std::size_t i = 1; i < lines.size(); i += 17) {
        SCOPED_TRACE(lines[i]);
        char name[64] = {};
        long long size = 0, start = 0;
        int play = 0;
        // The width 63 leaves room for the terminating null in name. A line that doesn't yield all
        // four fields ends the test before they are used.
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "%63[^:]:%lld:%lld:%d", name, &size, &start, &play), 4);
        EXPECT_LT(start, previousStart);
        previousStart = start;
        const auto file = dvrsim::RecordingFile::FromName(name);
        ASSERT_TRUE(file);
        // The list gives seconds and the parsed name gives milliseconds.
        EXPECT_EQ(start * 1000, file->StartMs());
        // Playing time is in seconds: a name ending in 58-60 covers two minutes, so 120.
        EXPECT_EQ(play, (file->endMinute - file->firstMinute) * 60);
        const auto body = Get("/lib/php/fun_getfile.php?camno=001&year=24&mon=03&day=09&filename=" + std::string(name));
        ASSERT_EQ(body.status, 200);
        EXPECT_EQ(static_cast<long long>(body.body.size()), size);
        EXPECT_EQ(body.Header("Content-Length"), std::to_string(size));
        EXPECT_EQ(body.body.substr(0, 4), "HXRP");
    }
}

TEST_F(FileRoutes, TheDownloadIsServedToGetAndNotToOtherSpellingsOfIt) {
    const std::string path = "/lib/php/fun_getfile.php?camno=000&year=24&mon=03&day=09&filename=c00_20240309_22_58-60";
    EXPECT_EQ(Get(path, "Get").status, 501) << "methods are case-sensitive";
    EXPECT_EQ(Get(path, "GET").status, 200);
    std::vector<dvrsim::JournalEntry> journal;
    // With the challenges left in, the count of two below would depend on how often the client had
    // to authenticate.
    for (auto& e : dvr.Requests("/lib/php/fun_getfile.php")) {
        if (e.status != 401) journal.push_back(e);  // the challenge's first try
    }
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].method, "Get") << "a refused request is journaled as sent";
    EXPECT_EQ(journal[0].status, 501);
    EXPECT_EQ(journal[1].method, "GET");
}

TEST_F(FileRoutes, UnknownFilesAndCamerasAreNotFoundAndMalformedListsRefused) {
    // In order: a period with no recording, a camera number that disagrees with the c00 in the
    // name, a name that isn't in the recorder's form, and a camera beyond the four configured.
    for (const char* path : {"/lib/php/fun_getfile.php?camno=000&year=24&mon=03&day=09&filename=c00_20240309_23_00-05",
                             "/lib/php/fun_getfile.php?camno=001&year=24&mon=03&day=09&filename=c00_20240309_22_58-60",
                             "/lib/php/fun_getfile.php?camno=000&year=24&mon=03&day=09&filename=../../etc/passwd",
                             "/qaxil/crp/listfile?cam=004+ymd=240309+from=0-0-0+to=23-59-59"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Get(path).status, 404);
    }
    // A request the device cannot read is the client's fault, not a file
    // the device lacks.
    for (const char* path : {"/qaxil/crp/listfile?cam=000+ymd=2403+from=0-0-0+to=23-59-59",
                             "/qaxil/crp/listfile?cam=000+ymd=240230+from=0-0-0+to=23-59-59",
                             "/qaxil/crp/listfile?cam=000+ymd=240309+from=0-0-0+to=24-00-00",
                             "/qaxil/crp/listfile?cam=000+ymd=240309+from=0-0-0",
                             "/qaxil/crp/listfile?cam=000+ymd=240309+from=0-0-0+to=23-59-59+extra=1",
                             "/qaxil/crp/listfile?cam=000&ymd=240309&from=0-0-0&to=23-59-59"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(Get(path).status, 400);
    }
    // The date is well formed, so the answer is a list with a zero count rather than one of the
    // errors above.
    EXPECT_EQ(Lines(Get("/qaxil/crp/listfile?cam=000+ymd=240301+from=0-0-0+to=23-59-59").body),
              std::vector<std::string>{"FILELIST#0"})
        << "a day without recordings lists nothing";
}

TEST_F(FileRoutes, SwitchesMakeBigSlowAndCutBodies) {
    const std::string path = "/lib/php/fun_getfile.php?camno=000&year=24&mon=03&day=09&filename=c00_20240309_22_58-60";
    dvr.Update([](dvrsim::DeviceState& s) { s.recording.fileBytes = 3000001; });
    auto big = Get(path);
    ASSERT_EQ(big.status, 200);
    ASSERT_EQ(big.body.size(), 3000001u);
    EXPECT_EQ(big.body.substr(0, 4), "HXRP");
    // The records run on past the file's own end.
    dvrsim::RecordedFileBody::Plan plan;
    // Turns the size override off and plans the body under the same state, so the plan describes
    // the file at its natural length. It is copied out for use after the update.
    dvr.Update([&](dvrsim::DeviceState& s) {
        s.recording.fileBytes = 0;
        plan = dvrsim::RecordedFileBody::PlanFor(s, *dvrsim::RecordingFile::FromName("c00_20240309_22_58-60"));
    });
    const std::string own = dvrsim::RecordedFileBody(plan).All();
    EXPECT_LT(own.size(), big.body.size());
    // The oversized download must begin with exactly the bytes of the natural file; the extra
    // length comes after them.
    EXPECT_TRUE(big.body.compare(0, own.size(), own) == 0);

    // The reply still announces the full length but stops early, and the client must report that
    // as an error instead of returning a short file as complete.
    dvr.Update([](dvrsim::DeviceState& s) { s.recording.fileCutAfter = 1000; });
    const auto cut = Get(path);
    EXPECT_EQ(cut.error, platform::HttpError::Body) << "shorter than its Content-Length";

    dvr.Update([](dvrsim::DeviceState& s) {
        // The cut has to be switched off again, because the device state persists between updates
        // and the slow download must arrive whole.
        s.recording.fileCutAfter = -1;
        s.recording.fileBytes = 100000;
        s.recording.fileRate = 400000;
    });
    const auto started = std::chrono::steady_clock::now();
    const auto slow = Get(path);
    EXPECT_EQ(slow.body.size(), 100000u);
    // 100000 / 400000 is 0.25 s, so the 200 ms bound leaves 50 ms of slack. There is no upper
    // bound, which keeps a busy machine from failing the test.
    EXPECT_GE(std::chrono::steady_clock::now() - started, 200ms) << "100 kB at 400 kB/s take a quarter second";
}

}  // namespace
