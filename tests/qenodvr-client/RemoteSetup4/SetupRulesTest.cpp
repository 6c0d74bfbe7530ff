// The plain rules of the remote setup forms: the input filters, the status
// texts, the API version number, the camera groups and the bounded number
// boxes.
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/TextTable.h"
#include "qenodvr-client/RemoteSetup4/Setup4Rules.h"
#include "qenodvr-client/libqenodvr/DeviceCall.h"
#include "qenodvr-client/libqenodvr/SetupInputFilters.h"
#include "qenodvr-client/libqenodvr/SetupStatusTexts.h"
#include "tovik/typelib/SetupTypes.h"

namespace {

namespace filters = qenodvr::setupfilters;
using filters::Rule;

// Each row goes through the filter as one whole text, as a paste would, so a rule has to drop
// several characters in one pass: "ab!?cd" becomes "abcd".
TEST(SetupInputFilters, EachRuleKeepsWhatItsBoxTakes) {
    const struct {
        const char* name;
        Rule rule;
        QString typed;
        QString kept;
    } cases[] = {
        {"camera name keeps space and ]", Rule::kCameraName, "Cam 1 [east]", "Cam 1 east]"},
        {"name drops _ and space", Rule::kName, "Joe_1 x", "Joe1x"},
        {"name keeps non-ASCII and controls but escape", Rule::kName, QString::fromUtf8("\xE6\x9D\xB1" "a\x1b\tb!"),
         QString::fromUtf8("\xE6\x9D\xB1" "a\tb")},
        {"camera name keeps a double-byte name", Rule::kCameraName, QString::fromUtf8("\xE5\x89\x8D\xE9\x96\x80 2"),
         QString::fromUtf8("\xE5\x89\x8D\xE9\x96\x80 2")},
        {"camera name: an accent shields nothing", Rule::kCameraName, QString::fromUtf8("\xC3\xA9!"),
         QString::fromUtf8("\xC3\xA9")},
        {"password drops non-ASCII and space", Rule::kPassword, QString::fromUtf8("Ab_1!\xC3\xA9 ~"), "Ab_1!~"},
        {"lower-case password drops capitals", Rule::kLowerPassword, "aB3$%", "a3$%"},
        {"lower-case name: oe1", Rule::kLowerName, "Joe_1", "oe1"},
        {"mail", Rule::kMail, "a.b+c@d-e/f g!", "a.b+c@d-e/fg"},
        {"host drops _", Rule::kHost, "my_host.example-1", "myhost.example-1"},
        {"memo drops line breaks", Rule::kMemo, "Alarm at\ncam 1", "Alarm atcam 1"},
        {"number keeps +", Rule::kNumber, "+12", "+12"},
        {"number drops -", Rule::kNumber, "1-2", "12"},
        {"two forbidden pasted together", Rule::kName, "ab!?cd", "abcd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The plus sign is an option of the call and not part of Rule::kNumber, so "+12" stays
        // whole here because of keepPlus. The options not named keep their defaults.
        const filters::Filtered f = filters::Apply(c.rule, c.typed, {.keepPlus = true});
        EXPECT_EQ(f.text, c.kept);
        // The caret moves to the end exactly when the filter changed something: "1-2" turns into
        // "12" and moves it, "+12" comes back as typed and leaves it alone.
        EXPECT_EQ(f.caretToEnd, c.kept != c.typed);
    }
}

// With the rewrite on, the digits are read as a number held between 1 and 365: "0050" gives 50,
// "400" gives 365, "0" and an empty box give 1. With it off, "0050" stays although the day range
// is set. Letters go first, so "3a6" is the number 36.
TEST(SetupInputFilters, TheDayBoxAndTheValueRewrite) {
    const struct {
        QString typed;
        bool rewrite;
        QString kept;
    } cases[] = {
        {"", true, "1"},       {"400", true, "365"}, {"0", true, "1"},       {"0050", true, "50"},
        {"0050", false, "0050"}, {"3a6", true, "36"}, {"99999999999", true, "365"}, {"365", true, "365"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(filters::Apply(Rule::kNumber, c.typed, {.rewriteValue = c.rewrite, .dayRange = true}).text, c.kept);
    }
    // Without a range a digit string beyond 32 bits stays as typed.
    EXPECT_EQ(filters::Apply(Rule::kNumber, "99999999999", {.rewriteValue = true}).text, "99999999999");
}

TEST(SetupInputFilters, RecycleAndPortBoxes) {
    // The three values are the upper limit, an optional lower limit and the text used when the
    // typed characters hold no digit. For this box "ab" gives "0", while a box that was emptied
    // stays empty.
    const filters::BoundedNumber recycle{remotesetup4::kRecycleMax, 0, "0"};
    // The port has no lower limit while it is being typed. A user who wants 7900 passes through
    // "79", and lifting that to 80 at once would spoil the entry.
    const filters::BoundedNumber port{remotesetup4::kPortMax, std::nullopt, "80"};
    const struct {
        const char* name;
        // The rows refer to the two rules above instead of copying them, so both must be declared
        // before the table and live as long as it does.
        const filters::BoundedNumber& rule;
        QString typed;
        QString kept;
        // Here the flag tells that characters were dropped, not that the text differs: "400"
        // becomes "365" without moving the caret, "4a0" becomes "40" and moves it.
        bool caretToEnd;
    } cases[] = {
        {"recycle 4a0", recycle, "4a0", "40", true},
        {"recycle 400", recycle, "400", "365", false},
        {"recycle 007", recycle, "007", "7", false},
        {"recycle emptied stays empty", recycle, "", "", false},
        {"recycle of letters only", recycle, "ab", "0", true},
        {"recycle beyond 32 bits", recycle, "99999999999", "365", false},
        {"port 65536", port, "65536", "65535", false},
        {"port 79 waits for the focus", port, "79", "79", false},
        {"port of letters only", port, "x", "80", true},
        {"port 80", port, "80", "80", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const filters::Filtered f = filters::ApplyBounded(c.rule, c.typed);
        EXPECT_EQ(f.text, c.kept);
        EXPECT_EQ(f.caretToEnd, c.caretToEnd);
    }
}

// The same code can read differently by stage. A code that belongs to the other stage gets the
// fallback of the stage asked for: "Unable to connect to the server!" after a load, "Unknown
// Error!" after a save. The unlisted 12345 shows both fallbacks.
TEST(SetupStatusTexts, EachCodeAfterALoadAndASave) {
    using qenodvr::setupstatus::Stage;
    // The texts are registered under a name of this test's own, and the lookups below use that
    // same name, so this call must come before them.
    qenodvr::setupstatus::RegisterTexts("SetupStatusTextsTest");
    const struct {
        long code;
        const char* load;
        const char* save;
    } cases[] = {
        {RMSETUP_UNKNOWN_ERROR, "Unknown error occurred!", "Unknown error occurred!"},
        {RMSETUP_NETWORK_ERROR, "Unable to connect to the server!", "Unable to connect to the server!"},
        {RMSETUP_AUTH_ERROR, "Unauthorized! username or password was invalid!",
         "Unauthorized! username or password was invalid!"},
        {RMSETUP_LOAD_ERROR, "Unable to load server configuration!", "Unknown Error!"},
        {RMSETUP_LOAD_DENIED, "Permission denied!", "Unknown Error!"},
        {RMSETUP_LOAD_DISABLED, "The server has disabled the remote setup!", "Unknown Error!"},
        {RMSETUP_SAVE_ERROR, "Unable to connect to the server!", "Unable to save server configuration!"},
        {RMSETUP_SAVE_DENIED, "Unable to connect to the server!", "Unknown Error!"},
        {RMSETUP_SAVE_DISABLED, "Unable to connect to the server!", "The server has disabled the remote setup!"},
        {RMSETUP_SAVE_WRONG, "Unable to connect to the server!", "DVR denys to save server configuration!"},
        {RMSETUP_SAVE_TYPEWRONG, "Unable to connect to the server!", "Error when trying to save configuration on DVR"},
        {RMSETUP_SAVE_INSETUP, "Unable to connect to the server!", "DVR is in setup status!"},
        {RMSETUP_SAVE_WILLREBOOT, "Unable to connect to the server!", "The config data will reboot DVR!"},
        {RMSETUP_SAVE_HASMODIFY, "Unable to connect to the server!", "DVR config has been changed!"},
        {RMSETUP_SAVE_NOTMONITOR, "Unable to connect to the server!", "DVR isn't in monitor status!"},
        {12345, "Unable to connect to the server!", "Unknown Error!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // TextId picks an id from code and stage, and LookupText turns the id into words, so a
        // wrong mapping and a wrong text both fail here.
        EXPECT_EQ(platform::LookupText("SetupStatusTextsTest", qenodvr::setupstatus::TextId(c.code, Stage::kLoad)), c.load);
        EXPECT_EQ(platform::LookupText("SetupStatusTextsTest", qenodvr::setupstatus::TextId(c.code, Stage::kSave)), c.save);
    }
}

// A missing second digit after the point counts as zero, so "1.2" gives 120 and not 102. A
// character that is no digit also counts as zero, so "6.x0" gives 600, and empty text gives 0.
TEST(SetupStatusTexts, ApiVersionNumber) {
    const struct {
        const char* text;
        int number;
    } cases[] = {{"6.40", 640}, {"7.43", 743}, {"1.2", 120}, {"", 0}, {"6.x0", 600}, {"10.4", 104}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(qenodvr::setupstatus::ApiVersionNumber(c.text), c.number);
    }
}

// In the rows for kp, kp-7733 and mt-5958 with a valid camera, the result is a group of four
// counted from 0: camera 9 gives (9 - 1) / 4 = 2. The kp+ rows give another camera's number
// instead, such as 13 to 1 and 8 to 4. A camera above the count, a negative one, a count of -1 or
// the hx1600 returns the camera unchanged.
TEST(Setup4Rules, CameraGroupOf) {
    const struct {
        const char* product;
        int count;
        int camera;
        int group;
    } cases[] = {
        {"kp", 16, 9, 2},      {"kp", 16, 5, 1},      {"kp-7733", 8, 7, 1}, {"mt-5958", 4, 3, 0},
        {"kp+", 16, 13, 1},    {"kp+", 16, 8, 4},     {"kp+", 16, 4, 4},    {"kp+", 16, 16, 16},
        {"kp+", 8, 2, 2},      {"kp+", 8, 6, 2},      {"kp+", 8, 3, 3},     {"hx1600", 16, 9, 9},
        {"kp", 4, 5, 5},       {"kp", -1, 2, 2},      {"kp", 16, -3, -3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.product) + " " + std::to_string(c.count) + " " + std::to_string(c.camera));
        EXPECT_EQ(remotesetup4::CameraGroupOf(c.product, c.count, c.camera), c.group);
    }
}

TEST(Setup4Rules, TheCameraListOfALoadKeepsUnreadChannels) {
    // Both vectors are sized for the full camera limit beforehand and start as "not in the list"
    // and "no camera". Six names are passed below, so the seventh slot must still show these
    // values, which is why the checks read seven.
    remotesetup4::CameraList list{{}, std::vector<int>(remotesetup4::kMaxCameras, -1),
                                  std::vector<int>(remotesetup4::kMaxCameras, remotesetup4::kNoCamera)};
    remotesetup4::BuildCameraList({"Analog", "Null Camera", "IP Cam", "Analog", "Null Camera", "No Define"}, list);
    // The list holds channel numbers counted from 1, while item and type are indexed from 0.
    // Channel 4 is therefore item[3], and its value 2 is its position in the list.
    EXPECT_EQ(list.listed, (std::vector<int>{1, 3, 4, 6}));
    EXPECT_EQ((std::vector<int>(list.item.begin(), list.item.begin() + 7)), (std::vector<int>{0, -1, 1, 2, -1, 3, -1}));
    EXPECT_EQ((std::vector<int>(list.type.begin(), list.type.begin() + 7)), (std::vector<int>{0, 1, 2, 0, 1, 3, 1}));
    // A reload in which channel 1 now reports no camera keeps its old entry.
    remotesetup4::BuildCameraList({"Null Camera"}, list);
    EXPECT_EQ(list.item[0], 0);
    // The type is renewed although the list position stays, so item alone does not tell whether a
    // channel has a camera now.
    EXPECT_EQ(list.type[0], remotesetup4::kNoCamera);
}

TEST(Setup4Rules, ListPositionsAndExports) {
    EXPECT_EQ(remotesetup4::ListPosition("2", 3), 2);
    // Positions count from 0, so with three entries the last valid one is 2. Text that is no
    // number, or is empty, gives no position at all instead of 0.
    EXPECT_EQ(remotesetup4::ListPosition("3", 3), std::nullopt);
    EXPECT_EQ(remotesetup4::ListPosition("enable", 3), std::nullopt);
    EXPECT_EQ(remotesetup4::ListPosition("", 3), std::nullopt);
    // The text holds one flag per position from 0, here set at 0 and 2. A position past its end,
    // such as 7, counts as not exported.
    EXPECT_TRUE(remotesetup4::Exported("1010", 2));
    EXPECT_FALSE(remotesetup4::Exported("1010", 1));
    EXPECT_FALSE(remotesetup4::Exported("1010", 7));
    EXPECT_EQ(remotesetup4::SplitRates("30,60,120"), (std::vector<std::string>{"30", "60", "120"}));
    EXPECT_TRUE(remotesetup4::SplitRates("").empty());
}

}  // namespace

namespace {

// A device call whose exchange only ends when it is cut.
void HangUntilAborted(qenodvr::DeviceCall::Abortable& abort, std::atomic<bool>& cut) {
    // The action handed over here is what ends the exchange from outside. It only sets the flag
    // that the loop below polls, and it refers to the caller's variable, which must outlive the
    // call.
    abort.Set([&cut] { cut = true; });
    while (!cut) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Once the exchange is over the action is withdrawn, so that a later cut cannot reach into a
    // finished exchange.
    abort.Clear();
}

TEST(DeviceCall, ADeadlineCutsTheExchangeAndAnAbortRefusesTheRest) {
    qenodvr::DeviceCall call;
    std::atomic<bool> cut{false};
    int timerTicks = 0;
    // This timer lives in the calling thread and ticks only while that thread handles events, so a
    // count above zero shows that Run kept the event loop going while it waited.
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] { ++timerTicks; });
    ticks.start(1);
    // The exchange never ends by itself, so Run can return only because the 60 ms deadline cut it.
    // A deadline still counts as true, unlike an abort.
    EXPECT_TRUE(call.Run([&](auto& abort) { HangUntilAborted(abort, cut); }, std::chrono::milliseconds(60)))
        << "past its deadline the call still answers";
    EXPECT_TRUE(cut);
    EXPECT_GT(timerTicks, 0) << "the caller's events ran meanwhile";

    // Left at true, the flag would let the second exchange return at once, before the abort has
    // anything to cut.
    cut = false;
    // The abort must be scheduled before Run, which blocks this function. It then fires from the
    // events Run handles while it waits, and no deadline is given that could end the call instead.
    QTimer::singleShot(20, [&] { call.Abort(); });
    EXPECT_FALSE(call.Run([&](auto& abort) { HangUntilAborted(abort, cut); }));
    EXPECT_TRUE(cut);
    bool ran = false;
    // The abort outlasts the call it cut: the same object now turns work away without starting it,
    // so the lambda never sets its flag.
    EXPECT_FALSE(call.Run([&](auto&) { ran = true; }));
    EXPECT_FALSE(ran) << "every later call is refused";
    EXPECT_EQ(call.Running(), 0);
}

}  // namespace
