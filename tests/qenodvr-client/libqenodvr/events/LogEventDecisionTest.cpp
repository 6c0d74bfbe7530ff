/*
 * Feeds single log calls and their context to one decision function and checks what it returns:
 * text lines, database rows, alarm server notices, popup flags and requests to clear a list. A
 * local fixture supplies a DVR slot, a context pointing to it and a partly filled call; each case
 * alters these, runs the decision and compares the lines in a compact text form. Lines and rows
 * are judged separately, because an event may be stored without being shown. Kind 1 carries device
 * events and kind 3 station events; the other kinds tried leave no trace.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/TextFormat.h"
#include "qenodvr-client/libqenodvr/events/LogEventDecision.h"

namespace {

using qenodvr::LogDbRow;
using qenodvr::LogEventCall;
using qenodvr::LogEventContext;
using qenodvr::LogEventDecision;
using qenodvr::LogNotice;

// A line as "E<dvr>/<camera> t<type> <id>(args)" or "C <id>(args)".
std::string Line(const qenodvr::LogLine& l) {
    std::string out = l.connectLog ? "C " : "E" + std::to_string(l.dvr) + "/" + std::to_string(l.camera) + " t" +
                                               std::to_string(l.type) + " ";
    out += l.textId + "(";
    for (std::size_t i = 0; i < l.args.size(); ++i) {
        if (i) out += ",";
        const platform::TextArg& a = l.args[i];
        // Arguments that are not text are printed as signed numbers, so a DVR index of -1 that
        // becomes 0 stays visible.
        out += a.kind() == platform::TextArg::Kind::Text ? a.AsText() : std::to_string(a.AsSigned());
    }
    return out + ")";
}
std::vector<std::string> Lines(const LogEventDecision& d) {
    std::vector<std::string> out;
    for (const auto& l : d.lines) out.push_back(Line(l));
    return out;
}

// Default world for the decisions: DVR 1, called Lobby, with four named cameras, two named inputs
// and one named output. The context points to this object's own slot, so change a Decide in place;
// a copy would still point to the slot of the object it was copied from.
struct Decide {
    Decide() {
        slot.NAME = "Lobby";
        for (int c = 0; c < 4; ++c) slot.ALIAS_NAME[c] = "cam" + std::to_string(c + 1);
        slot.DI_ALIAS_NAME[0] = "Door";
        slot.DI_ALIAS_NAME[1] = "Gate";
        slot.DO_ALIAS_NAME[1] = "Siren";
        // Camera 2 alone has the station's motion switch, which is why the motion cases use it and
        // camera 0 serves as the counterexample.
        slot.MOTION_ALARM[2] = 1;
        // The first index separates cameras (0) from inputs (1), the second is the camera or
        // input. Camera 2 has bits 1, 2 and 8 set, which covers motion, no signal and the message
        // text, but not capture failure.
        slot.ALARM_POPUP[0][2] = 1 | 2 | 8;
        slot.EXT_MSG[0][2] = "call the guard";
        slot.ALARM_POPUP[1][0] = 1 | 2;
        slot.EXT_MSG[1][0] = "front door";
        // Input 2 has a message but no popup bits, so this text must not reach a row.
        slot.EXT_MSG[1][1] = "never shown";
        context.slot = &slot;
        context.profileName = "Head Office";
        context.popupsEnabled = true;
        context.alarmServer.ENABLE = true;
        context.alarmServer.MOTION = context.alarmServer.NO_SIGNAL = context.alarmServer.DI = true;
        call.dvr = 1;
        call.dvrClock = 1204700649;
    }
    LogEventDecision Run() { return qenodvr::DecideLogEvent(call, context); }
    // A device event of camera `camera`, shown or not, in range as the window computes it.
    LogEventDecision Camera(int code, int on, int camera, bool shown) {
        call.kind = qenodvr::kLogDevice;
        call.code = code;
        call.on = on;
        call.camera = camera;
        call.shown = shown;
        call.value = context.rangeOption == 0 || shown;
        return Run();
    }

    DVR_CONFIG slot;
    LogEventContext context;
    LogEventCall call;
};

TEST(LogEventDecision, CameraEvents) {
    struct Case {
        const char* name;
        int code;
        int on;
        int camera;
        bool shown;
        // May be left empty; calling an empty std::function throws, so the loop tests it first.
        std::function<void(Decide&)> setup;
        std::vector<std::string> lines;
        int popup;
        std::string Value4;
        std::vector<LogNotice> notices;
    };
    // Line arguments count from 1 while indexes count from 0: DVR 1 and camera 2 print as 2 and 3.
    // The numbers after a notice's text are 2 for motion or 3 for no signal, then the DVR and
    // camera indexes. Capture failure has code 6 but its line carries type 5, the same as no
    // signal.
    const std::vector<Case> cases = {
        {"motion with the station's switch", 1, 1, 2, false, {},
         {"E1/2 t1 IDS_119(2,Lobby,3,cam3)"}, 1, "call the guard",
         {{"CMS:Head Office, DVR:Lobby, Motion Event Detected on cam3", 2, 1, 2}}},
        {"motion without the station's switch is only stored", 1, 1, 0, true, {}, {}, 0, "", {}},
        {"motion of a camera without a window and range 1: stored with its popup flag", 1, 1, 2, false,
         [](Decide& d) { d.context.rangeOption = 1; }, {}, 1, "call the guard", {}},
        {"motion ends", 1, 0, 2, false, {}, {"E1/2 t1 IDS_120(2,Lobby,3,cam3)"}, 0, "", {}},
        {"no notice while the alarm server is off", 1, 1, 2, false,
         [](Decide& d) { d.context.alarmServer.ENABLE = false; }, {"E1/2 t1 IDS_119(2,Lobby,3,cam3)"}, 1,
         "call the guard", {}},
        {"no notice for motion with only the no-signal source on", 1, 1, 2, false,
         [](Decide& d) { d.context.alarmServer.MOTION = false; }, {"E1/2 t1 IDS_119(2,Lobby,3,cam3)"}, 1,
         "call the guard", {}},
        {"no signal: popup bit 2, message with bit 8", 5, 1, 2, true, {}, {"E1/2 t5 IDS_125(2,Lobby,3,cam3)"}, 1,
         "call the guard", {{"CMS:Head Office, DVR:Lobby, No Signal on cam3", 3, 1, 2}}},
        {"no signal out of range: no line, no notice, popup flag kept", 5, 1, 2, false,
         [](Decide& d) { d.context.rangeOption = 1; }, {}, 1, "call the guard", {}},
        {"capture failure without its popup bit", 6, 1, 2, false, {}, {"E1/2 t5 IDS_126(2,Lobby,3,cam3)"}, 0, "",
         {}},
        {"camera enabled", 9, 1, 0, false, {}, {"E1/0 t9 IDS_129(2,Lobby,1,cam1)"}, 0, "", {}},
        {"camera disabled", 9, 0, 0, false, {}, {"E1/0 t9 IDS_130(2,Lobby,1,cam1)"}, 0, "", {}},
        {"signal back", 11, 1, 3, false, {}, {"E1/3 t11 IDS_131(2,Lobby,4,cam4)"}, 0, "", {}},
        {"recording is only stored", 7, 1, 3, false, {}, {}, 0, "", {}},
        {"an unknown code is only stored", 8, 1, 3, false, {}, {}, 0, "", {}},
        {"a camera beyond the slot's cameras has no switches", 1, 1, 64, true, {}, {}, 0, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decide d;
        if (c.setup) c.setup(d);
        const LogEventDecision out = d.Camera(c.code, c.on, c.camera, c.shown);
        EXPECT_EQ(Lines(out), c.lines);
        EXPECT_EQ(out.notices, c.notices);
        // One row comes back whatever happened to the line and the notice, so filtering the
        // display never loses the stored event.
        ASSERT_EQ(out.rows.size(), 1u);
        const LogDbRow& row = out.rows[0];
        EXPECT_EQ(row.eventClass, 1);
        EXPECT_EQ(row.code, c.code);
        EXPECT_EQ(row.start, c.on);
        EXPECT_EQ(row.server, 1);
        EXPECT_EQ(row.camera, c.camera);
        EXPECT_EQ(row.value2, c.shown ? 1 : 0);
        EXPECT_EQ(row.alarmpopup, c.popup);
        EXPECT_EQ(row.Value4, c.Value4);
        EXPECT_EQ(row.dvrtime, 1204700649);
        // The flag returned for the caller repeats the one stored in the row.
        EXPECT_EQ(out.popupFlag, c.popup);
    }
}

// For code 4 the value holds the detection bit, and the bit picks the text: 0x1000 gives IDS_160,
// and 0x4000, two bits higher, gives IDS_162. The line's type is 15, not the event code.
TEST(LogEventDecision, AnalyticsLinesByTheirBit) {
    Decide d;
    const std::pair<int, const char*> bits[] = {{0x1000, "IDS_160"},  {0x2000, "IDS_161"},  {0x4000, "IDS_162"},
                                                {0x8000, "IDS_163"},  {0x10000, "IDS_164"}, {0x20000, "IDS_165"}};
    d.call.kind = 1;
    d.call.code = 4;
    d.call.camera = 0;
    for (auto [bit, id] : bits) {
        d.call.value = bit;
        const LogEventDecision out = d.Run();
        EXPECT_EQ(Lines(out), std::vector<std::string>{"E1/0 t15 " + std::string(id) + "(2,Lobby,1,cam1)"});
        ASSERT_EQ(out.rows.size(), 1u);
        EXPECT_EQ(out.rows[0].value1, bit);
    }
    // The bit after the last known one has no text, yet the event is still stored.
    d.call.value = 0x40000;
    EXPECT_TRUE(d.Run().lines.empty());
    EXPECT_EQ(d.Run().rows.size(), 1u);
}

TEST(LogEventDecision, InputsAndOutputsOneLineAndOneRowPerChangedBit) {
    Decide d;
    d.call.kind = 1;
    d.call.code = 2;
    d.call.camera = 0;
    d.call.value = 1;
    d.call.shown = 1;
    // Inputs 1 and 2 switch on, input 3 switches off.
    d.call.subKind = 0x7;
    d.call.detail = 0x3;
    LogEventDecision out = d.Run();
    // The lines carry camera -1 because an input belongs to no camera. Input 3 has no alias in the
    // slot, so its name is empty.
    EXPECT_EQ(Lines(out), (std::vector<std::string>{"E1/-1 t2 IDS_121(2,Lobby,1,Door)", "E1/-1 t2 IDS_121(2,Lobby,2,Gate)",
                                                   "E1/-1 t2 IDS_122(2,Lobby,3,)"}));
    // Each row keeps its own bit in param3 and that bit's level in param4, so input 3 is stored as
    // 4 and 0. Popup and message come from the input's own switches: input 1 has both, input 2
    // neither.
    ASSERT_EQ(out.rows.size(), 3u);
    EXPECT_EQ(std::tie(out.rows[0].param3, out.rows[0].param4, out.rows[0].alarmpopup, out.rows[0].Value4),
              std::make_tuple(1, 1, 1, std::string("front door")));
    EXPECT_EQ(std::tie(out.rows[1].param3, out.rows[1].param4, out.rows[1].alarmpopup, out.rows[1].Value4),
              std::make_tuple(2, 2, 0, std::string()));
    EXPECT_EQ(std::tie(out.rows[2].param3, out.rows[2].param4, out.rows[2].alarmpopup, out.rows[2].Value4),
              std::make_tuple(4, 0, 0, std::string()));
    // Inputs that switch on are notified even without a popup, as the Gate shows; the one
    // switching off is not. The last number is the input's index from 0.
    EXPECT_EQ(out.notices, (std::vector<LogNotice>{{"CMS:Head Office, DVR:Lobby, Door alarm on", 4, 1, 0},
                                                   {"CMS:Head Office, DVR:Lobby, Gate alarm on", 4, 1, 1}}));
    // One input with a popup is enough to raise the flag for the whole call.
    EXPECT_EQ(out.popupFlag, 1);
    EXPECT_TRUE(out.popupDue);

    // Reuses the call from above, so its value, camera and shown flag stay as they were. Mask 0x2
    // with level 0 means output 2 went off.
    d.call.code = 3;
    d.call.subKind = 0x2;
    d.call.detail = 0;
    out = d.Run();
    EXPECT_EQ(Lines(out), std::vector<std::string>{"E1/-1 t3 IDS_124(2,Lobby,2,Siren)"});
    EXPECT_TRUE(out.notices.empty()) << "outputs send no notice";
    EXPECT_EQ(out.popupFlag, 0);
}

TEST(LogEventDecision, ThePopupFollowsTheRangeOption) {
    struct Case {
        int range;
        bool shown;
        int value;
        bool enabled;
        bool due;
    };
    // With range 0 the value decides, with range 1 the shown flag does, and the general switch
    // overrides both. The first four cases set the two against each other, so using the wrong one
    // fails.
    const Case cases[] = {
        {0, false, 1, true, true}, {0, false, 0, true, false}, {1, true, 0, true, true},
        {1, false, 1, true, false}, {0, true, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.range) + " " + std::to_string(c.shown) + " " + std::to_string(c.value));
        Decide d;
        d.context.rangeOption = c.range;
        d.context.popupsEnabled = c.enabled;
        d.call.kind = 1;
        d.call.code = 1;
        d.call.on = 1;
        d.call.camera = 2;
        // Set directly, because Camera() derives the value from the range option and could not
        // produce the mismatched pairs.
        d.call.shown = c.shown;
        d.call.value = c.value;
        EXPECT_EQ(d.Run().popupDue, c.due);
    }
}

// Station events are chosen by code, then subKind, then detail; most of the lines go to the
// connect log. Code 2 with subKind 1 asks for a list to be cleared, and the line saying so goes to
// the list being cleared: the event list for detail 1, the connect log for detail 2.
TEST(LogEventDecision, StationEvents) {
    struct Case {
        int code;
        int subKind;
        int detail;
        int on;
        std::vector<std::string> lines;
        bool clearsEvents;
        bool clearsConnect;
    };
    // Detail 3 under 1/3 yields two lines, the second being the one that detail 9 gives alone.
    // Combinations without a text, such as 1/3/5 and 9/9/9, expect no line but still go through
    // the row check below. For code 3 the on flag picks the text.
    const std::vector<Case> cases = {
        {1, 1, 1, 1, {"C IDS_132(2,Lobby)"}, false, false},
        {1, 1, 3, 1, {"C IDS_133(2,Lobby)"}, false, false},
        {1, 2, 0, 1, {"C IDS_134(2,Lobby)"}, false, false},
        {1, 3, 1, 1, {"C IDS_135(2,Lobby)"}, false, false},
        {1, 3, 3, 1, {"C IDS_137(2,Lobby)", "C IDS_138(2,Lobby)"}, false, false},
        {1, 3, 4, 1, {"C IDS_139(2,Lobby)"}, false, false},
        {1, 3, 8, 1, {"C IDS_142(2,Lobby)"}, false, false},
        {1, 3, 9, 1, {"C IDS_138(2,Lobby)"}, false, false},
        {1, 3, 10, 1, {"C IDS_143(2,Lobby)"}, false, false},
        {1, 3, 14, 1, {"C IDS_146(2,Lobby)"}, false, false},
        {1, 3, 5, 1, {}, false, false},
        {1, 4, 3, 1, {"C IDS_149(2,Lobby)"}, false, false},
        {1, 5, 1, 1, {"C IDS_150()"}, false, false},
        {1, 5, 2, 1, {"C IDS_151()"}, false, false},
        {2, 1, 1, 1, {"E-1/-1 t12 IDS_152()"}, true, false},
        {2, 1, 2, 1, {"C IDS_152()"}, false, true},
        {2, 2, 0, 1, {"C IDS_153()"}, false, false},
        {2, 11, 0, 1, {"C IDS_69()"}, false, false},
        {2, 12, 0, 1, {"C IDS_70()"}, false, false},
        {3, 3, 1, 1, {"E1/2 t13 IDS_154(2,Lobby,cam3)"}, false, false},
        {3, 3, 1, 0, {"E1/2 t13 IDS_155(2,Lobby,cam3)"}, false, false},
        {9, 9, 9, 1, {}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + "/" + std::to_string(c.subKind) + "/" + std::to_string(c.detail));
        Decide d;
        // Filled by position: kind, code, subKind, detail, on, DVR 1, camera 2, value 7, shown 0,
        // three texts and a clock of 99. The expected row has shown as 1 although 0 is passed, and
        // the texts in reverse order, so distinct strings are needed to catch a swap.
        d.call = {3, c.code, c.subKind, c.detail, c.on, 1, 2, 7, 0, "first", "second", "third", 99};
        const LogEventDecision out = d.Run();
        EXPECT_EQ(Lines(out), c.lines);
        EXPECT_EQ(out.clearEventList, c.clearsEvents);
        EXPECT_EQ(out.clearConnectLog, c.clearsConnect);
        // Every station event is stored, shown, without a popup.
        EXPECT_EQ(out.rows, (std::vector<LogDbRow>{{3, c.code, c.subKind, c.detail, c.on, 1, 2, 7, 1, "third",
                                                    "second", "first", 99, 0}}));
        EXPECT_FALSE(out.popupDue);
    }
}

TEST(LogEventDecision, OtherKindsRecordNothing) {
    // The rest of the call is a motion start on camera 2, which stores a row under kind 1, so the
    // kind alone accounts for the empty result.
    for (int kind : {0, 2, 4, 9}) {
        Decide d;
        d.call.kind = kind;
        d.call.code = 1;
        d.call.on = 1;
        d.call.camera = 2;
        const LogEventDecision out = d.Run();
        EXPECT_TRUE(out.lines.empty() && out.rows.empty() && out.notices.empty() && !out.popupDue) << kind;
    }
}

TEST(LogEventDecision, AnEventWithoutASlotHasEmptyNames) {
    Decide d;
    d.context.slot = nullptr;
    // DVR -1 is printed as 0, one higher like any other index, and the missing slot leaves the
    // name empty without dropping the line.
    d.call = {3, 1, 2, 0, 1, -1, -1, 0, 0, "", "", "", 0};
    EXPECT_EQ(Lines(d.Run()), std::vector<std::string>{"C IDS_134(0,)"});
}

}  // namespace
