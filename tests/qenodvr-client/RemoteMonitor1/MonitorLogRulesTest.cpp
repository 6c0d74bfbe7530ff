// What a monitor window writes into its running lists, without widgets.
#include <gtest/gtest.h>

#include "qenodvr-client/RemoteMonitor1/MonitorFormConfig.h"
#include "qenodvr-client/RemoteMonitor1/MonitorLogRules.h"
#include "tovik/typelib/TovikTypeLib.h"

namespace {

using remotemonitor::ConnectLogLine;
using remotemonitor::ConnectStateOutcome;

// The parameter matters for a failed hello: 3 retries left logs IDS_147 with its flag set, while 0
// logs IDS_148. A lost flow and a missing connection log the same line, but the lost flow sets one
// more flag. Reserved and unknown codes must give an empty outcome.
TEST(MonitorLogRules, EachConnectionNoticeLogsItsLinesAndActions) {
    const struct Case {
        const char* what;
        int32_t code, param;
        ConnectStateOutcome outcome;
    } cases[] = {
        {"hello failed, retry 3", RMMSG_E_HELLO_COMMAND, 3, {{{"IDS_147", true}}}},
        {"hello failed, retries over", RMMSG_E_HELLO_COMMAND, 0, {{{"IDS_148"}}}},
        {"camera refused", RMMSG_E_CHANNEL_PLAY, 5, {{}, true}},
        {"disabled", RMMSG_E_DATALINK_SERVER_DISABLE, 0, {{{"IDS_135"}}}},
        {"resources", RMMSG_E_DATALINK_RESOURCE_LIMIT, 0, {{{"IDS_139"}}}},
        {"version", RMMSG_E_VERSION_MISMATCH, 0, {{{"IDS_142"}}}},
        {"flow lost", RMMSG_E_DATALINK_UNEXPECTED_CLOSE, 0, {{{"IDS_143"}}, false, true, true}},
        {"JPEG mode", RMMSG_E_JPEG_MODE, 0, {{{"IDS_137"}, {"IDS_138"}}}},
        {"no connection", RMMSG_E_DATALINK_CONNECTION, 0, {{{"IDS_143"}}, false, false, true}},
        {"reserved", RMMSG_E_RESERVED, 0, {}},
        {"unknown", 0x8009, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Compares the whole outcome, so a surplus line or a wrongly set flag fails as well.
        EXPECT_EQ(remotemonitor::DecideConnectState(c.code, c.param), c.outcome);
    }
}

TEST(MonitorLogRules, StatusNoticesLogTheirLineAndOnlyAConnectionRefillsTheTree) {
    const struct Case {
        int32_t code;
        const char* textId;
        bool connected;
    } cases[] = {
        {RMMSG_I_DATALINK_CLOSED, "IDS_138", false}, {RMMSG_I_HELLO_SUCCEEDED, "IDS_132", false},
        {RMMSG_I_DATALINK_START, "IDS_133", false},  {RMMSG_I_DATALINK_SUCCEEDED, "IDS_134", true},
        {RMMSG_I_HELLO_START, nullptr, false},       {RMMSG_I_DATALINK_ERROR_RETRY, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const remotemonitor::StatusInfoOutcome outcome = remotemonitor::DecideStatusInfo(c.code);
        // A notice without a line has a null text id. It is turned into an empty string first,
        // since a std::string must not be built from null, and the ids are then compared by
        // content and not by address.
        EXPECT_EQ(outcome.line.textId ? std::string(outcome.line.textId) : std::string(),
                  c.textId ? std::string(c.textId) : std::string());
        EXPECT_EQ(outcome.connected, c.connected);
    }
}

// Kinds 5, 6 and 11 share one text. Numbers outside 1 to 14, tried here with 0, 15 and -1, fall
// back to IDS_49.
TEST(MonitorLogRules, EventKindsHaveTheWindowsOwnTextsAndTheClearingRowNoDvrTime) {
    const struct Case {
        int kind;
        const char* textId;
    } cases[] = {{1, "IDS_38"},  {2, "IDS_39"},  {3, "IDS_40"},   {4, "IDS_41"},  {5, "IDS_42"},
                 {6, "IDS_42"},  {7, "IDS_43"},  {8, "IDS_44"},   {9, "IDS_45"},  {10, "IDS_46"},
                 {11, "IDS_42"}, {12, "IDS_47"}, {13, "IDS_48"},  {14, "IDS_162"}, {0, "IDS_49"},
                 {15, "IDS_49"}, {-1, "IDS_49"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_STREQ(remotemonitor::EventKindTextId(c.kind), c.textId);
    }
    // 2024-02-29 23:59:58 UTC, whatever the machine's time zone.
    EXPECT_EQ(remotemonitor::DvrTimeCell(1, 1709251198u), "2024-02-29 23:59:58");
    // The same seconds as above give an empty cell, so it is the kind and not the time that blanks
    // it.
    EXPECT_EQ(remotemonitor::DvrTimeCell(remotemonitor::kEventKindClear, 1709251198u), "");
}

TEST(MonitorFormConfig, ARecordWithoutSettingsHoldsTheWindowsDefaults) {
    // A const object without an initialiser compiles only if its type supplies the defaults,
    // through a constructor or for each member. A new field without a default may therefore stop
    // this line from compiling.
    const MONITOR_FORM_CONFIG c;
    EXPECT_EQ(c.EnableAlarmMotion, 1);
    EXPECT_EQ(c.AlarmMotion, "");
    EXPECT_EQ(c.EnableAlarmDisconnect, 1);
    EXPECT_EQ(c.AlarmDisconnect, "");
    EXPECT_EQ(c.ColorMotion, 33023u);
    EXPECT_EQ(c.ColorSequencer, 0xFFFFFFu);
    EXPECT_EQ(c.EnableAlarmNosignal, 1);
    EXPECT_EQ(c.AlarmNosignal, "");
    EXPECT_EQ(c.EnableAlarmSignalfail, 1);
    EXPECT_EQ(c.AlarmSignalfail, "");
    EXPECT_EQ(c.RangeOption, 0);
    // Covers all 256 bytes, so a default record carries no leftover memory in its reserved part.
    EXPECT_EQ(c.reserved, (std::array<uint8_t, 256>{}));
}

}  // namespace
