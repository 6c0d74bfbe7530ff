/*
 * Runs the rules behind DVR setup on plain data, with no window and no network: judging a check or
 * a login, taking camera data, refusing or filtering entered fields, filling and removing slots,
 * packing alarm switches into numbers and reading a health report. Most tests are tables whose
 * rows pair an input with its exact verdict, and many inputs sit on either side of a limit or hold
 * two faults at once, so that the order of the checks shows. Text ids are compared instead of
 * wording. Each test builds its own data, so the tests can run in any order.
 */
#include <gtest/gtest.h>

#include <memory>

#include "cmsmain/DvrSetupLogic.h"
#include "cmsmain/HealthReport.h"

namespace logic = cmsmain::dvrsetup;

namespace {

// The functions take a number counted from 1, while slots count from 0, so slot 4 is named "Camera
// 5" and input slot 7 "DI8".
logic::NumberedNames Names() {
    return {[](int n) { return "Camera " + std::to_string(n); }, [](int n) { return "DI" + std::to_string(n); },
            [](int n) { return "DO" + std::to_string(n); }};
}

// The version counts only after a good status. With 4101 or 4096 the versions 122 and 743 are the
// outermost that pass, and 121 and 744 the nearest that fail, while status 4097 fails even with
// the fitting version 600.
TEST(DvrCheck, StatusAndVersionGiveTextIconAndLabel) {
    struct Case {
        long status;
        unsigned long version;
        bool good;
        const char* text;
        int icon;
        bool label;
    };
    // Of the failed checks, just the two timed-out rows keep their text out of the label. Statuses
    // with no text of their own, such as 0 and 4097, fall to IDS_8 with the unavailable icon.
    const Case cases[] = {
        {4101, 122, true, "", logic::kNodeChecked, false},
        {4101, 743, true, "", logic::kNodeChecked, false},
        {4096, 600, true, "", logic::kNodeChecked, false},
        {4101, 121, false, "IDS_10", logic::kNodeVersionOutOfRange, true},
        {4101, 744, false, "IDS_10", logic::kNodeVersionOutOfRange, true},
        {4096, 0, false, "IDS_10", logic::kNodeVersionOutOfRange, true},
        {8192, 0, false, "IDS_7", logic::kNodeTimedOut, false},
        {8193, 0, false, "IDS_7", logic::kNodeTimedOut, false},
        {8194, 0, false, "IDS_9", logic::kNodeRefused, true},
        {8195, 0, false, "IDS_8", logic::kNodeUnavailable, true},
        {8196, 0, false, "IDS_8", logic::kNodeUnavailable, true},
        {8197, 0, false, "IDS_30", logic::kNodeRefused, true},
        {4097, 600, false, "IDS_8", logic::kNodeUnavailable, true},
        {0, 0, false, "IDS_8", logic::kNodeUnavailable, true},
    };
    for (const Case& c : cases) {
        // Status 4101 fills four rows, so the trace needs the version as well to tell which one
        // failed.
        SCOPED_TRACE(std::to_string(c.status) + " version " + std::to_string(c.version));
        const logic::CheckVerdict v = logic::JudgeCheck(c.status, c.version);
        EXPECT_EQ(v.good, c.good);
        EXPECT_EQ(v.textId, c.text);
        EXPECT_EQ(v.icon, c.icon);
        EXPECT_EQ(v.inLabel, c.label);
    }
}

// The generations are not one unbroken range: 143 and 599 have none although both lie between 122
// and 743, the limits JudgeCheck uses. A DVR can therefore pass its check and still offer no
// remote setup. The rows on each side of a step (140 and 141, 142 and 143, 599 and 600) catch a
// limit that moves by one.
TEST(DvrCheck, RemoteSetupGenerationFollowsTheApiVersion) {
    const std::pair<unsigned long, logic::Generation> cases[] = {
        {121, logic::Generation::kNone},  {122, logic::Generation::kTwo},   {140, logic::Generation::kTwo},
        {141, logic::Generation::kThree}, {142, logic::Generation::kThree}, {143, logic::Generation::kNone},
        {561, logic::Generation::kThree}, {599, logic::Generation::kNone},  {600, logic::Generation::kFour},
        {743, logic::Generation::kFour},  {744, logic::Generation::kNone}};
    for (auto [version, generation] : cases) {
        EXPECT_EQ(logic::GenerationForVersion(version), generation) << version;
    }
}

// Growing from 4 to 8 cameras must fill slots 4 to 7 with defaults and leave slots 0 to 3 as the
// operator set them. The same data then runs again with an excessive channel count and with no
// input and output pair.
TEST(DvrCheck, CameraDataGrowsNamesNewCamerasAndTakesTheLastPairCut) {
    auto dvrs = std::make_unique<DVR_LIST>();
    DVR_CONFIG& d = (*dvrs)[0];
    d.CAM_COUNT = 4;
    for (int i = 0; i < 4; ++i) d.ALIAS_NAME[static_cast<std::size_t>(i)] = "kept " + std::to_string(i);
    // New cameras get motion 1, so a 0 in an old slot reveals a default that was written over it.
    d.MOTION_ALARM[1] = 0;
    logic::CameraData data;
    data.channels = 8;
    for (int i = 0; i < 8; ++i) data.names.push_back("cam" + std::to_string(i));
    // One count lies under the limit of 64 and one above it: 16 has to pass through unchanged
    // while 200 becomes 64.
    data.hasPair = true;
    data.lastDi = 16;
    data.lastDo = 200;

    EXPECT_TRUE(logic::TakeCameraData(d, data, Names()));
    EXPECT_EQ(d.CAM_COUNT, 8);
    EXPECT_EQ(d.ALIAS_NAME[3], "kept 3");
    EXPECT_EQ(d.ALIAS_NAME[4], "Camera 5");
    EXPECT_EQ(d.ALIAS_NAME[7], "Camera 8");
    EXPECT_EQ(d.DI_ALIAS_NAME[7], "DI8");
    EXPECT_EQ(d.MOTION_ALARM[1], 0) << "an old camera keeps its motion switch";
    EXPECT_EQ(d.MOTION_ALARM[5], 1);
    EXPECT_EQ(d.CAM_NAME[6], "cam6");
    EXPECT_EQ(d.DI_COUNT, 16);
    EXPECT_EQ(d.DO_COUNT, 64) << "counts from the DVR are cut to 64";

    // The name list still holds 8 entries, so the call must also cope with fewer names than
    // channels.
    data.channels = 900;
    data.hasPair = false;
    // The count goes from 8 to 64, which is a change.
    EXPECT_TRUE(logic::TakeCameraData(d, data, Names()));
    EXPECT_EQ(d.CAM_COUNT, 64);
    EXPECT_EQ(d.DI_COUNT, 0) << "no pair: no inputs";
    // The return value compares the count after the cut: 900 becomes 64, which equals the stored
    // 64. Compared before the cut, such a DVR would report changed cameras at every check.
    EXPECT_FALSE(logic::TakeCameraData(d, data, Names())) << "the same count is no change";
}

// The store check goes through blank fields, then a repeated name, then a repeated address, and
// gives the first refusal it meets. Names are compared with their case, and an address repeats
// only together with its port.
TEST(DvrStore, ChecksRunInOrderAndCompareExactly) {
    auto dvrs = std::make_unique<DVR_LIST>();
    (*dvrs)[0].NAME = "Lobby";
    (*dvrs)[0].IP = "10.0.0.1";
    (*dvrs)[0].PORT = 80;
    (*dvrs)[1].NAME = "Yard";
    (*dvrs)[1].IP = "10.0.0.2";
    (*dvrs)[1].PORT = 80;
    // These values are those of slot 1, the slot being stored. That "unchanged" passes shows that
    // a DVR is not compared with itself. The port is text here and has to match the number 80 in
    // the slots.
    const logic::DvrFields good{"Yard", "10.0.0.2", "admin", "pw", "80", false, {"a", "b"}};
    struct Case {
        const char* what;
        std::function<void(logic::DvrFields&)> change;
        logic::StoreRefusal refusal;
    };
    // Rows with two faults fix the order: an empty name wins over the address of slot 0, and the
    // name "Lobby" wins over that same address. An empty password is refused unless passwordKept
    // says that the stored one stays in use.
    const Case cases[] = {
        {"unchanged", [](logic::DvrFields&) {}, logic::StoreRefusal::kNone},
        {"empty name before a repeated address", [](logic::DvrFields& f) { f.name.clear(); f.address = "10.0.0.1"; },
         logic::StoreRefusal::kBlank},
        {"empty password", [](logic::DvrFields& f) { f.password.clear(); }, logic::StoreRefusal::kBlank},
        {"kept password may be empty", [](logic::DvrFields& f) { f.password.clear(); f.passwordKept = true; },
         logic::StoreRefusal::kNone},
        {"empty port", [](logic::DvrFields& f) { f.port.clear(); }, logic::StoreRefusal::kBlank},
        {"name repeat before address repeat",
         [](logic::DvrFields& f) { f.name = "Lobby"; f.address = "10.0.0.1"; }, logic::StoreRefusal::kNameRepeat},
        {"name differing in case", [](logic::DvrFields& f) { f.name = "lobby"; }, logic::StoreRefusal::kNone},
        {"address and port repeat", [](logic::DvrFields& f) { f.address = "10.0.0.1"; },
         logic::StoreRefusal::kAddressRepeat},
        {"same address, other port", [](logic::DvrFields& f) { f.address = "10.0.0.1"; f.port = "81"; },
         logic::StoreRefusal::kNone},
        {"empty alias last", [](logic::DvrFields& f) { f.cameraAliases[1].clear(); }, logic::StoreRefusal::kEmptyAlias},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each row keeps one row's change out of the next.
        logic::DvrFields f = good;
        c.change(f);
        EXPECT_EQ(logic::CheckStore(*dvrs, 1, f), c.refusal);
    }
    EXPECT_STREQ(logic::StoreRefusalText(logic::StoreRefusal::kBlank), "IDS_3");
    EXPECT_STREQ(logic::StoreRefusalText(logic::StoreRefusal::kEmptyAlias), "IDS_99");
}

// Adding has no slot of its own to leave out, so the new fields are compared with what the list
// already holds. Missing fields come first, then the password confirmation, then repeats.
TEST(DvrAdd, ChecksRunInOrderAndLoginStatusDecides) {
    auto dvrs = std::make_unique<DVR_LIST>();
    (*dvrs)[0].NAME = "Lobby";
    (*dvrs)[0].IP = "dvr-1.site";
    (*dvrs)[0].PORT = 8080;
    // The last two values are the password and its confirmation; a row that alters just the
    // confirmation makes them differ.
    const logic::AddFields good{"Gate", "dvr-2.site", "80", "pw", "pw"};
    struct Case {
        const char* what;
        std::function<void(logic::AddFields&)> change;
        logic::AddRefusal refusal;
    };
    const Case cases[] = {
        {"good", [](logic::AddFields&) {}, logic::AddRefusal::kNone},
        {"no name before no address", [](logic::AddFields& f) { f.name.clear(); f.address.clear(); },
         logic::AddRefusal::kNoName},
        {"no address", [](logic::AddFields& f) { f.address.clear(); }, logic::AddRefusal::kNoAddress},
        {"no port before a mismatch", [](logic::AddFields& f) { f.port.clear(); f.confirmation = "x"; },
         logic::AddRefusal::kNoPort},
        {"mismatch before a repeat", [](logic::AddFields& f) { f.confirmation = "x"; f.name = "Lobby"; },
         logic::AddRefusal::kPasswordMismatch},
        {"name repeat", [](logic::AddFields& f) { f.name = "Lobby"; }, logic::AddRefusal::kNameRepeat},
        {"name in other case", [](logic::AddFields& f) { f.name = "LOBBY"; }, logic::AddRefusal::kNone},
        {"address and port repeat", [](logic::AddFields& f) { f.address = "dvr-1.site"; f.port = "8080"; },
         logic::AddRefusal::kAddressRepeat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        logic::AddFields f = good;
        c.change(f);
        EXPECT_EQ(logic::CheckAdd(*dvrs, f), c.refusal);
    }

    // Adding judges a login differently from JudgeCheck. Status 4096 is refused here although a
    // check takes it as good, and 8197 is accepted with a text, but without taking the input and
    // output counts from the DVR. Only 4101 gives both.
    const std::tuple<long, bool, bool, const char*> logins[] = {{4101, true, true, ""},
                                                                {8193, false, false, "IDS_10"},
                                                                {8194, false, false, "IDS_11"},
                                                                {8195, false, false, "IDS_12"},
                                                                {8197, true, false, "IDS_14"},
                                                                {8196, false, false, "IDS_13"},
                                                                {4096, false, false, "IDS_13"}};
    for (auto [status, accept, counts, text] : logins) {
        SCOPED_TRACE(status);
        const logic::AddLoginVerdict v = logic::JudgeAddLogin(status);
        EXPECT_EQ(v.accept, accept);
        EXPECT_EQ(v.countsFromDvr, counts);
        EXPECT_EQ(v.textId, text);
    }
}

// The filters work on text while it is being entered, so they return what may stay instead of
// refusing the whole.
TEST(DvrFilters, AddressPortNameAndMessage) {
    // The colon goes but the digits behind it stay, so a pasted "host:8080" turns into one host
    // name and its port is not split off.
    EXPECT_EQ(logic::KeepAddressCharacters("host:8080"), "host8080");
    EXPECT_EQ(logic::KeepAddressCharacters("dvr-1.site"), "dvr-1.site") << "a hyphen keeps the host it names";
    EXPECT_EQ(logic::KeepAddressCharacters("my_dvr 2/x"), "my_dvr2x");
    // 65535 is the highest port that stays. 70000 lies above it and gives 80, not a shortened
    // number, while an empty text stays empty and gets no default.
    EXPECT_EQ(logic::FilterAddPort("70000"), "80");
    EXPECT_EQ(logic::FilterAddPort("65535"), "65535");
    EXPECT_EQ(logic::FilterAddPort("8a0"), "80");
    EXPECT_EQ(logic::FilterAddPort(""), "");
    EXPECT_EQ(logic::KeepDigits("1x2"), "12");

    // Both slashes leave the text, but the slash is listed once, so a caller can tell the operator
    // once for each kind of character.
    const logic::CleanedText name = logic::RemoveForbiddenCharacters("a/b:c/d");
    EXPECT_EQ(name.text, "abcd");
    EXPECT_EQ(name.kinds, (std::vector<char>{'/', ':'})) << "each kind once, in the order met";
    EXPECT_FALSE(logic::RemoveForbiddenCharacters("Lobby 1").Changed());
    // The literal holds seven characters once its escapes are read: backslash, star, question
    // mark, quote, both angle brackets and bar.
    EXPECT_EQ(logic::RemoveForbiddenCharacters("\\*?\"<>|").kinds.size(), 7u);

    // Message text loses other characters than names do: one apostrophe, one comma, two quotes and
    // two backquotes make the six.
    int removed = 0;
    EXPECT_EQ(logic::RemoveMessageCharacters("it's, \"quoted\" `x`", &removed), "its quoted x");
    EXPECT_EQ(removed, 6);
    EXPECT_EQ(logic::FirstCharacters(std::string(450, 'm'), 400).size(), 400u);
    // Each letter here takes two bytes in UTF-8. Two characters are therefore four bytes, while a
    // limit of three bytes leaves room for one whole letter and drops the half that would follow.
    EXPECT_EQ(logic::FirstCharacters("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xC3\xA9\xC3\xA9");
    EXPECT_EQ(logic::FirstBytes("\xC3\xA9\xC3\xA9", 3), "\xC3\xA9") << "cut on a character boundary";
}

// Defaults must reach slot 63 although this DVR has far fewer cameras and inputs, so that a camera
// or input which turns up later finds its slot filled. The second half removes the middle one of
// three DVRs.
TEST(DvrSlots, NewDvrDefaultsAndDeletionShift) {
    // Of the four small numbers, the 4 is the one that arrives in DI_COUNT.
    logic::NewDvr fresh{"Gate", "10.0.0.9", "admin", "pw", 8080, 5, 2, 4, 2};
    const DVR_CONFIG d = logic::MakeNewDvr(fresh, "{ABC}", 1700000000, Names());
    EXPECT_EQ(d.UUID, "{ABC}");
    EXPECT_EQ(d.CHANGE_TIME, 1700000000);
    EXPECT_EQ(d.ENABLED, 1);
    EXPECT_EQ(d.ENABLED_ALIAS, 1);
    EXPECT_EQ(d.STREAM_MODE, 0);
    EXPECT_EQ(d.NETWORK_SAVING_MODE, 0);
    EXPECT_EQ(d.MOTION_ALARM[63], 1);
    // In the alarm arrays the first index picks the kind of source, 0 for cameras and 1 for
    // inputs, and the second picks the device. Camera popups start at 15, input popups at 0.
    EXPECT_EQ(d.ALARM_POPUP[0][63], 15);
    EXPECT_EQ(d.ALARM_AUDIO[0][0], 7);
    EXPECT_EQ(d.SAVE_LOG[0][0], 7);
    EXPECT_EQ(d.SAVE_LOG[1][63], 1);
    EXPECT_EQ(d.SAVE_LOG[2][0], 1);
    EXPECT_EQ(d.ALARM_POPUP[1][0], 0);
    EXPECT_EQ(d.DI_ALIAS_NAME[63], "DI64");
    EXPECT_EQ(d.DO_ALIAS_NAME[0], "DO1");
    EXPECT_EQ(d.DI_COUNT, 4);

    auto dvrs = std::make_unique<DVR_LIST>();
    // Only the third DVR has a sealed password, so after the removal it shows whether that field
    // moved along with the name.
    for (int i = 0; i < 3; ++i) {
        (*dvrs)[static_cast<std::size_t>(i)].NAME = "DVR" + std::to_string(i);
        (*dvrs)[static_cast<std::size_t>(i)].SEALED_PASSWD = i == 2 ? "enc:v1:sealed" : "";
    }
    // A list kept beside the slots has to be shortened at the same index, or its entries would
    // belong to the wrong DVR. The length stays 4: {10, 11, 12, 0} without index 1 moves up, and
    // -1 fills the freed end.
    std::vector<int> positions{10, 11, 12, 0};
    logic::RemoveSlot(*dvrs, 1);
    logic::RemoveAt(positions, 1, -1);
    EXPECT_EQ((*dvrs)[1].NAME, "DVR2");
    EXPECT_EQ((*dvrs)[1].SEALED_PASSWD, "enc:v1:sealed") << "a kept password moves with its DVR";
    EXPECT_TRUE((*dvrs)[2].NAME.empty());
    EXPECT_EQ(positions, (std::vector<int>{10, 12, 0, -1}));
}

// Popup, audio and log switches are packed as bits into one number per device, while the motion
// switch has a field of its own.
TEST(DvrAlarms, SwitchesBitsCopyAndDefaultNames) {
    DVR_CONFIG d;
    d.CAM_COUNT = 2;
    d.CAM_NAME[0] = "Front";
    d.ALIAS_NAME[0] = "alias";
    logic::CameraSwitches s;
    // Two of the popup switches are set, which store as 2 and 8, together 10. The others each go
    // to a different field, so a bit written to the wrong place shows.
    s.popupNoSignal = s.popupMessage = s.motionEnabled = s.audioCaptureFail = s.logMotion = true;
    logic::StoreCameraSwitches(d, 0, s);
    EXPECT_EQ(d.ALARM_POPUP[0][0], 2 | 8);
    EXPECT_EQ(d.MOTION_ALARM[0], 1);
    EXPECT_EQ(d.ALARM_AUDIO[0][0], 4);
    EXPECT_EQ(d.SAVE_LOG[0][0], 1);
    const logic::CameraSwitches back = logic::ReadCameraSwitches(d, 0);
    EXPECT_TRUE(back.popupNoSignal && back.popupMessage && back.motionEnabled && back.audioCaptureFail && back.logMotion);
    // Reading back must not turn on switches that share a number with those that were set.
    EXPECT_FALSE(back.popupMotion || back.audioMotion || back.logCaptureFail);

    // An input's popup: off, on, on with its message.
    const std::tuple<bool, bool, int32_t> io[] = {{false, true, 0}, {false, false, 0}, {true, false, 1}, {true, true, 3}};
    // The message bit counts only while the popup is on: a message without a popup stores 0, a
    // popup alone 1 and both 3. The log switch is stored in either case.
    for (auto [popup, message, stored] : io) {
        logic::StoreIoSwitches(d, logic::kInput, 3, {popup, message, true});
        EXPECT_EQ(d.ALARM_POPUP[1][3], stored);
        EXPECT_EQ(d.SAVE_LOG[1][3], 1);
    }

    d.EXT_MSG[0][1] = "own message";
    // The copy goes from camera 0 to camera 1 and takes the popup number whole, 2 and 8 making 10.
    logic::CopyAlarmSwitches(d, logic::kCamera, 0, 1);
    EXPECT_EQ(d.ALARM_POPUP[0][1], 10);
    EXPECT_EQ(d.MOTION_ALARM[1], 1);
    EXPECT_EQ(d.EXT_MSG[0][1], "own message") << "messages are not copied";

    // The alias goes back to the name the DVR gave the camera. Restoring also sets the input
    // popups to 3 up to slot 63, so it changes more than names.
    logic::RestoreDefaultNames(d, Names());
    EXPECT_EQ(d.ALIAS_NAME[0], "Front");
    EXPECT_EQ(d.ALARM_POPUP[1][63], 3);
    EXPECT_EQ(d.DO_ALIAS_NAME[9], "DO10");
}

// ---- the health report ----

std::string Report(const std::string& disks, const std::string& rest = "") {
    return "<health><storages>" + disks + "</storages>" + rest + "</health>";
}

// The values are pasted in as given, so a row can pass an empty size or a malformed number.
// Attributes in `extra` are absent unless named, which tests their defaults too.
std::string Disk(const std::string& name, const std::string& size, const std::string& used,
                 const std::string& extra = "") {
    return "<hd name=\"" + name + "\" onek_block=\"" + size + "\" used=\"" + used + "\" " + extra + "/>";
}

// Each disk becomes seven texts: name, size, used, free, free share, running state and verdict.
// Sizes arrive in kilobytes and are divided by 1000 with the rest dropped, but the share uses the
// full numbers: 6000 of 9000 free gives 66.67 %.
TEST(HealthReport, DiskRowsTable) {
    struct Case {
        const char* what;
        std::string body;
        // False when the text is not well-formed or a number cannot be read; rows read before that
        // point are kept.
        bool complete;
        std::vector<std::array<std::string, 7>> rows;
    };
    // An empty size leaves an empty row and reading goes on, while "12ab" leaves an empty row and
    // ends it. Free space stays between 0 and the size. The limit has to hold before the
    // subtraction: 9000000000000000000 less its negative is 18000000000000000000, more than a
    // signed 64-bit number holds. A disk is in ERROR only when it supports SMART and did not pass;
    // without these attributes it is OK.
    const Case cases[] = {
        {"9000 of which 3000 used", Report(Disk("sda", "9000", "3000", "smart_support=\"1\" smart_pass=\"1\" gc=\"1\"")),
         true, {{"sda", "9 MB", "3 MB", "6 MB", "66.67 %", "START", "OK"}}},
        {"999 kilobytes", Report(Disk("sdb", "999", "0", "smart_support=\"1\" smart_pass=\"0\"")), true,
         {{"sdb", "0 MB", "0 MB", "0 MB", "100.00 %", "STOP", "ERROR"}}},
        {"the system disk first is left out",
         Report(Disk("/dev/hda", "1", "1") + Disk("sda", "2000", "1000") + Disk("hda", "1", "1") + Disk("sdc", "1000", "0")),
         true,
         {{"sda", "2 MB", "1 MB", "1 MB", "50.00 %", "STOP", "OK"}, {"sdc", "1 MB", "0 MB", "1 MB", "100.00 %", "STOP", "OK"}}},
        {"no size keeps an empty row", Report(Disk("sda", "", "5") + Disk("sdb", "4000", "4000")), true,
         {{}, {"sdb", "4 MB", "4 MB", "0 MB", "0.00 %", "STOP", "OK"}}},
        {"size 0 has no share", Report(Disk("sda", "0", "0")), true, {{"sda", "0 MB", "0 MB", "0 MB", "-", "STOP", "OK"}}},
        {"more used than the size leaves nothing free", Report(Disk("sda", "1000", "5000") + Disk("sdb", "0", "7000")),
         true,
         {{"sda", "1 MB", "5 MB", "0 MB", "0.00 %", "STOP", "OK"}, {"sdb", "0 MB", "7 MB", "0 MB", "-", "STOP", "OK"}}},
        {"a negative use frees no more than the disk",
         Report(Disk("sda", "9000000000000000000", "-9000000000000000000")), true,
         {{"sda", "9000000000000000 MB", "-9000000000000000 MB", "9000000000000000 MB", "100.00 %", "STOP", "OK"}}},
        {"sizes beyond 32 bits", Report(Disk("sda", "8000000000", "2000000000")), true,
         {{"sda", "8000000 MB", "2000000 MB", "6000000 MB", "75.00 %", "STOP", "OK"}}},
        {"a size that is no number stops the rows", Report(Disk("sda", "1000", "0") + Disk("sdb", "12ab", "0")), false,
         {{"sda", "1 MB", "0 MB", "1 MB", "100.00 %", "STOP", "OK"}, {}}},
        {"a use that is no number", Report(Disk("sda", "1000", "")), false, {{}}},
        {"not well-formed", "<health><storages>", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const cmsmain::HealthReport r = cmsmain::ReadHealthReport(c.body);
        EXPECT_EQ(r.complete, c.complete);
        EXPECT_EQ(r.disks, c.rows);
        // The loop below indexes both lists together, so differing lengths must end the test here.
        ASSERT_EQ(r.failing.size(), r.disks.size());
        for (std::size_t i = 0; i < r.disks.size(); ++i) EXPECT_EQ(r.failing[i], r.disks[i][6] == "ERROR") << i;
    }
}

TEST(HealthReport, CamerasAndStartUps) {
    // The camera count is the attribute's text, not the number of cam elements: 16 stands beside
    // four of them. Known states are reworded, and "disable" and "odd" pass through as they are.
    const cmsmain::HealthReport r = cmsmain::ReadHealthReport(
        "<x><bootlog><running time=\"t1\"/><running time=\"\"/><running time=\"t3\"/></bootlog>"
        "<cameras count=\"16\"><cam status=\"normal\"/><cam status=\"no-signal\"/><cam status=\"disable\"/>"
        "<cam status=\"odd\"/></cameras><cameras count=\"99\"/></x>");
    EXPECT_TRUE(r.complete);
    EXPECT_TRUE(r.disks.empty());
    EXPECT_EQ(r.cameraCount, "16") << "the first cameras element counts";
    using Row = std::array<std::string, 2>;
    EXPECT_EQ(r.cameras, (std::vector<Row>{{"1", "OK"}, {"2", "No signal"}, {"3", "disable"}, {"4", "odd"}}));
    // Each running element keeps its row, but t3 is dropped because an empty time came before it.
    EXPECT_EQ(r.startUps, (std::vector<Row>{{"1", "t1"}, {}, {}})) << "the list ends at the first empty time";

    const cmsmain::HealthReport none = cmsmain::ReadHealthReport(Report(Disk("sda", "1000", "0")));
    EXPECT_TRUE(none.startUps.empty()) << "no bootlog: the grid stays empty";
    EXPECT_TRUE(none.cameraCount.empty());
}

// The HTTP status counts only when the request result is 0, so result 3 fails in spite of its 200.
// Status 0 is a failure too. A refused login (401) and result 1 offer no retry; the other failures
// do.
TEST(HealthReport, RequestOutcomeTable) {
    const std::tuple<int, int, bool, const char*, bool> cases[] = {
        {0, 200, true, "", false},         {1, 0, false, "IDS_8", false},    {2, 0, false, "IDS_7", true},
        {3, 200, false, "IDS_24", true},   {0, 401, false, "IDS_25", false}, {0, 404, false, "IDS_26", true},
        {0, 500, false, "IDS_8", true},    {0, 0, false, "IDS_8", true}};
    for (auto [result, status, ok, text, retry] : cases) {
        SCOPED_TRACE(std::to_string(result) + "/" + std::to_string(status));
        const logic::HealthVerdict v = logic::JudgeHealth(result, status);
        EXPECT_EQ(v.ok, ok);
        EXPECT_EQ(v.textId, text);
        EXPECT_EQ(v.retry, retry);
    }
}

}  // namespace
