/*
 * Downloads recorded files from a simulated DVR through the IDownloadRecord object and checks the
 * saved file, the events and the request sent. Open starts the simulator, attaches a sink and
 * connects; Fetch starts a transfer, and its outcome arrives later as a status event, which
 * Outcome waits for. Byte events carry the running total in blocks of 102400. Throughout, the
 * target name must show either the complete new file or what was there before, with no temporary
 * file left. Stalls are held by the simulator and timeouts run on a manual clock, so the tests do
 * not sit through real ones.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <filesystem>

#include "RecordedFileBody.h"
#include "RecordsTestSupport.h"
#include "platform/Clock.h"
#include "platform/ComRuntime.h"
#include "support/LateRelease.h"
#include "tovik/records/DownloadRecord.h"

using namespace records_test;
using namespace std::chrono_literals;

namespace {

// Camera 00 and the day 20240309 in the name agree with the camera, year, month and day that Fetch
// passes.
constexpr const char* kFile = "c00_20240309_22_58-60";

class Download : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // The change is applied before the simulator starts. An existing download object is kept, so a
    // test can put in its own beforehand or open several times and use the same object against a
    // new simulator.
    void Open(const std::function<void(dvrsim::DeviceState&)>& change = {}) {
        dvrsim::DeviceState state = Recorder();
        if (change) change(state);
        dvr = std::make_unique<dvrsim::DvrServer>(state);
        ASSERT_TRUE(dvr->Start());
        if (!download) {
            ASSERT_EQ(platform::CoCreateInstance(CLSID_DownloadRecord, nullptr, IID_IDownloadRecord,
                                                 download.put_void()),
                      S_OK);
        }
        // Attached before connecting, because status 0 is already reported without a download
        // having been started.
        sink = Advise<DownloadSink>(download.get(), DIID__IDownloadRecordEvents);
        ASSERT_EQ(download->ConnectTo("127.0.0.1", dvr->Port(), "admin", kPassword), S_OK);
    }
    std::string Target(const char* name = "saved.rec") const { return folder.filePath(name).toStdString(); }
    // S_OK means no more than that the download was started. Failures of the transfer or of the
    // save path come through Outcome.
    HRESULT Fetch(const std::string& target, const std::string& file = kFile) {
        return download->DownloadFile(target, 0, 24, 3, 9, file);
    }
    DL_RECORD_STATUS Outcome() {
        EXPECT_TRUE(WaitFor([&] { return sink->Ended(); }));
        // Without any status the result is DL_RECORD_INIT, which no test expects as an ending, so
        // a silent download fails the comparison.
        return sink->statuses.empty() ? DL_RECORD_INIT : sink->statuses.back();
    }
    // What the simulator serves for the file.
    std::string Body(const std::string& file = kFile) {
        dvrsim::RecordedFileBody::Plan plan;
        // Update is used here just to reach the simulator's current state; the plan is taken out
        // and the body built afterwards. The name has to be one that FromName can parse, as its
        // result is used unchecked.
        dvr->Update([&](dvrsim::DeviceState& s) { plan = dvrsim::RecordedFileBody::PlanFor(s, *dvrsim::RecordingFile::FromName(file)); });
        return dvrsim::RecordedFileBody(plan).All();
    }
    static std::string Read(const std::string& path) {
        QFile f(QString::fromStdString(path));
        // Tells a file that is not there from one that is empty.
        if (!f.open(QIODevice::ReadOnly)) return "<missing>";
        return f.readAll().toStdString();
    }
    void WriteOld(const std::string& path) {
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // Files of the folder, hidden ones too.
    QStringList Entries() const {
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Members are destroyed from the last to the first: the download goes before the simulator,
    // the clock and the folder it may still be using.
    QTemporaryDir folder;
    // Outlives the object that may run on it.
    platform::ManualClock clock;
    std::unique_ptr<dvrsim::DvrServer> dvr;
    platform::ComPtr<IDownloadRecord> download;
    platform::ComPtr<DownloadSink> sink;
};

TEST_F(Download, AFileArrivesInBlocksAndAppearsWholeUnderItsName) {
    Open([](dvrsim::DeviceState& s) { s.recording.fileBytes = 250000; });
    ASSERT_EQ(Fetch(Target()), S_OK);
    // When Fetch returns, no bytes have been reported yet; they arrive while Outcome waits.
    EXPECT_EQ(sink->statuses, (std::vector<DL_RECORD_STATUS>{DL_RECORD_INIT, DL_RECORD_CONNECTING}));
    ASSERT_EQ(Outcome(), DL_RECORD_FINISHED);
    // 250000 bytes make two full blocks of 102400 and a rest of 45200. The events give the totals
    // so far, not the size of each block.
    EXPECT_EQ(sink->events, (std::vector<std::string>{"status 0", "status 1", "bytes 102400", "bytes 204800",
                                                       "bytes 250000", "status 2"}));
    const std::string saved = Read(Target());
    EXPECT_EQ(saved.size(), 250000u);
    // Compared inside EXPECT_TRUE, so a failure does not print both bodies.
    EXPECT_TRUE(saved == Body()) << "the body as the device sent it";
    EXPECT_EQ(saved.substr(0, 4), "HXRP");
    EXPECT_EQ(Entries(), QStringList{"saved.rec"}) << "no temporary file is left";

    const auto sent = Sent(*dvr, "/lib/php/fun_getfile.php");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    // The camera is padded to three digits, month and day to two, and the year is sent as two
    // digits.
    EXPECT_EQ(sent[0].query, std::string("camno=000&year=24&mon=03&day=09&filename=") + kFile);
    bool agent = false;
    for (const auto& [name, value] : sent[0].headers) agent = agent || (name == "User-Agent" && value == "Client Download");
    EXPECT_TRUE(agent);
}

TEST_F(Download, ALargeFileArrivesWholeFromADeviceThatTakesOnlyGet) {
    // 3145745 bytes are 30 full blocks and a rest of 73745, so the last block is a short one here
    // too.
    Open([](dvrsim::DeviceState& s) { s.recording.fileBytes = 3 * 1024 * 1024 + 17; });
    ASSERT_EQ(Fetch(Target()), S_OK);
    ASSERT_EQ(Outcome(), DL_RECORD_FINISHED);
    auto sha256 = [](const std::string& bytes) {
        return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256).toHex().toStdString();
    };
    const std::string saved = Read(Target());
    EXPECT_EQ(saved.size(), 3u * 1024 * 1024 + 17);
    EXPECT_EQ(sha256(saved), sha256(Body()));
    // 501 is the answer to a method the server does not implement. None may occur, so the download
    // cannot depend on asking for the size with another method first.
    for (const auto& e : dvr->Requests()) EXPECT_NE(e.status, 501) << e.method << " " << e.path;
}

TEST_F(Download, AFileOfItsOwnSizeAndAnExistingTargetIsReplaced) {
    Open();
    WriteOld(Target());
    ASSERT_EQ(Fetch(Target()), S_OK);
    ASSERT_EQ(Outcome(), DL_RECORD_FINISHED);
    const std::string body = Body();
    EXPECT_TRUE(Read(Target()) == body);
    // The last total reported equals the size of the whole body.
    EXPECT_EQ(sink->received.back(), long(body.size()));
}

TEST_F(Download, ArgumentsOutOfRangeAreRefusedAndFireNothing) {
    Open();
    struct Case {
        const char* what;
        long camera, year, month, day;
    };
    // Each row breaks one limit: years have two digits and start at 1, 64 is the first camera
    // number too high, and months and days end at 12 and 31.
    const Case refused[] = {{"a four-digit year", 0, 2011, 3, 9}, {"year 0", 0, 0, 3, 9},  {"camera 64", 64, 11, 3, 9},
                            {"camera -1", -1, 11, 3, 9},          {"month 13", 0, 11, 13, 9}, {"day 32", 0, 11, 3, 32}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(download->DownloadFile(Target(), c.camera, c.year, c.month, c.day, kFile), E_FAIL);
    }
    // Ports end at 65535.
    EXPECT_EQ(download->ConnectTo("127.0.0.1", 70000, "admin", kPassword), E_FAIL);
    // The single status comes from the connect in Open; neither the refused downloads nor the
    // refused connect added one.
    EXPECT_EQ(sink->statuses, std::vector<DL_RECORD_STATUS>{DL_RECORD_INIT});
    // A two-digit year is the form the request takes; the device has no
    // such file on that day.
    EXPECT_EQ(download->DownloadFile(Target(), 0, 11, 3, 9, kFile), S_OK);
    // Year 11 is accepted here, so the rows above that use it were refused for their camera, month
    // or day. A file the device lacks is a failed download, not a bad argument.
    EXPECT_EQ(Outcome(), DL_RECORD_ERR_URLFAIL);
}

TEST_F(Download, FailuresGiveTheirCodesAndLeaveAnExistingFileAlone) {
    struct Case {
        const char* what;
        std::function<void(dvrsim::DvrServer&)> fault;
        std::string file;
        DL_RECORD_STATUS status;
    };
    // Makes a fault that answers the download path with the given HTTP status.
    auto status = [](int code) {
        return [code](dvrsim::DvrServer& d) {
            dvrsim::Fault f;
            f.pathPrefix = "/lib/php/fun_getfile.php";
            f.status = code;
            d.AddFault(f);
        };
    };
    // The missing file needs no fault, as the simulator does not have it. The cut at 150000 comes
    // after one full block of 102400, so data was already received when the transfer failed, and
    // the old file must survive that as well.
    const Case cases[] = {
        {"refused login", status(401), kFile, DL_RECORD_ERR_AUTH},
        {"no such file", {}, "c00_20240309_23_00-05", DL_RECORD_ERR_URLFAIL},
        {"server error", status(500), kFile, DL_RECORD_ERR_NETWROK},
        {"a body cut short of its length",
         [](dvrsim::DvrServer& d) { d.Update([](dvrsim::DeviceState& s) { s.recording.fileCutAfter = 150000; }); },
         kFile, DL_RECORD_ERR_NETWROK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open();
        // Faults are added to the running simulator, hence after Open. The missing file row has an
        // empty function, which counts as false.
        if (c.fault) c.fault(*dvr);
        WriteOld(Target());
        ASSERT_EQ(Fetch(Target(), c.file), S_OK);
        EXPECT_EQ(Outcome(), c.status);
        EXPECT_EQ(Read(Target()), "old");
        EXPECT_EQ(Entries(), QStringList{"saved.rec"});
        // Each case gets a fresh simulator, while the download object is used again and has to
        // work after the failure before.
        dvr.reset();
    }
}

TEST_F(Download, ANameIsSentPercentEncoded) {
    Open();
    // Sent as it is, the & would begin a second filename parameter. Space, &, = and / are encoded
    // as %20, %26, %3D and %2F; the dots stay.
    ASSERT_EQ(Fetch(Target(), "c00 x&filename=y/../z"), S_OK);
    EXPECT_EQ(Outcome(), DL_RECORD_ERR_URLFAIL);
    const auto sent = Sent(*dvr, "/lib/php/fun_getfile.php");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].query, "camno=000&year=24&mon=03&day=09&filename=c00%20x%26filename%3Dy%2F..%2Fz");
}

TEST_F(Download, AFolderThatDoesNotExistIsASavePathError) {
    Open();
    // The path is not judged when the download is started, so the call succeeds and the error
    // comes as a status.
    ASSERT_EQ(Fetch(folder.filePath("missing/saved.rec").toStdString()), S_OK);
    EXPECT_EQ(Outcome(), DL_RECORD_ERR_SAVEPATH);
    EXPECT_FALSE(QDir(folder.filePath("missing")).exists());
}

TEST_F(Download, StopCancelsAfterTheBlockInProgressAndKeepsTheOldFile) {
    // 1 MB at 1 MB/s: a second of transfer to stop in.
    Open([](dvrsim::DeviceState& s) {
        s.recording.fileBytes = 1000000;
        s.recording.fileRate = 1000000;
    });
    WriteOld(Target());
    // Stops from inside the event for the first block, so the object has to bear being called back
    // while it is reporting.
    sink->onBytes = [&](long) {
        if (sink->received.size() == 1) {
            EXPECT_EQ(download->StopDownload(), S_OK);
        }
    };
    ASSERT_EQ(Fetch(Target()), S_OK);
    ASSERT_EQ(Outcome(), DL_RECORD_CANCEL);
    EXPECT_EQ(sink->received, std::vector<long>{102400});
    EXPECT_EQ(sink->events.back(), "status 3") << "nothing after the cancel";
    // The condition never holds, so this simply gives late events 100 ms to arrive.
    WaitFor([] { return false; }, 100ms);
    EXPECT_EQ(sink->events.back(), "status 3");
    EXPECT_EQ(Read(Target()), "old");
    EXPECT_EQ(Entries(), QStringList{"saved.rec"});
}

TEST_F(Download, AStalledDeviceTimesOutOnTheClock) {
    tovik::DownloadOptions options;
    options.receiveTimeout = 5s;
    // Created before Open, which then keeps it instead of making one with the default clock and
    // timeouts.
    download = platform::MakeComObject<DownloadRecord>(clock, options);
    Open([](dvrsim::DeviceState& s) {
        s.recording.fileBytes = 300000;
        s.recording.fileStallAfter = 200000;
    });
    WriteOld(Target());
    ASSERT_EQ(Fetch(Target()), S_OK);
    // By now the device has sent 200000 of 300000 bytes and holds the rest. One block of 102400 is
    // reported, and the 97600 bytes after it do not fill another.
    ASSERT_TRUE(WaitFor([&] { return dvr->Waiting() == 1 && sink->received.size() == 1; }));
    WaitFor([] { return false; }, 50ms);
    // Real time has passed but the manual clock has not moved, so the timeout must not have
    // struck.
    EXPECT_FALSE(sink->Ended());
    // Six seconds are past the receive timeout of five.
    clock.Advance(6s);
    EXPECT_EQ(Outcome(), DL_RECORD_ERR_NETWROK);
    EXPECT_EQ(Read(Target()), "old");
    EXPECT_EQ(Entries(), QStringList{"saved.rec"});
    dvr->Release();
}

TEST_F(Download, ASecondDownloadReplacesTheFirstAndTheReleaseIsPrompt) {
    Open([](dvrsim::DeviceState& s) {
        s.recording.fileBytes = 300000;
        s.recording.fileStallAfter = 200000;
    });
    ASSERT_EQ(Fetch(Target("first.rec")), S_OK);
    ASSERT_TRUE(WaitFor([&] { return dvr->Waiting() == 1; }));
    // Lets requests from now on run through; the first download is already held in its stall.
    dvr->Update([](dvrsim::DeviceState& s) { s.recording.fileStallAfter = -1; });
    {
        // Lets the stalled answer go after a while. Had Fetch waited for the first download to
        // end, that release would have happened by the time it returned, and Done would be true.
        velmora::test::LateRelease late([&] { dvr->Release(); });
        ASSERT_EQ(Fetch(Target("second.rec")), S_OK);
        EXPECT_FALSE(late.Done()) << "the first download's stall was waited out";
    }
    ASSERT_EQ(Outcome(), DL_RECORD_FINISHED);
    EXPECT_EQ(std::count(sink->statuses.begin(), sink->statuses.end(), DL_RECORD_FINISHED), 1);
    EXPECT_EQ(std::count(sink->statuses.begin(), sink->statuses.end(), DL_RECORD_CANCEL), 0)
        << "the replaced download says nothing";
    // first.rec never appears, as its download was replaced before it was complete.
    EXPECT_EQ(Entries(), QStringList{"second.rec"});

    dvr->Update([](dvrsim::DeviceState& s) { s.recording.fileStallAfter = 200000; });
    ASSERT_EQ(Fetch(Target("third.rec")), S_OK);
    ASSERT_TRUE(WaitFor([&] { return dvr->Waiting() == 1; }));
    velmora::test::LateRelease late([&] { dvr->Release(); });
    // Drops the test's reference in the middle of a stalled transfer. Letting go must abandon the
    // transfer, not wait for the device.
    download = nullptr;
    sink = nullptr;
    EXPECT_FALSE(late.Done()) << "the release waited out the stall";
    EXPECT_EQ(Entries(), QStringList{"second.rec"});
    dvr->Release();
}

}  // namespace
