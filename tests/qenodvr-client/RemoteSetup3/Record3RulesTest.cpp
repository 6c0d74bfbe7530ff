// The generation-3 record page's plain rules: what a write-back sends, in
// its order, by API version and by what the page could read.
#include "qenodvr-client/RemoteSetup3/Record3Rules.h"

#include <gtest/gtest.h>

namespace {

namespace rec3 = remotesetup3::record;

// Gives every value the page could read, so a test can take single ones away again. Both the
// quality position 3 and the percentage "80" are set, which lets the written value show which of
// the two the version uses.
rec3::Controls Filled(int api, const char* model = "HX31") {
    rec3::Controls c;
    c.camera = 2;
    c.apiVersion = api;
    c.model = model;
    c.name = "Door";
    c.status = 1;
    c.resolution = "640*480";
    c.format = 1;
    c.newQuality = api >= 130;
    c.quality = 3;
    c.percentQuality = "80";
    c.enhancement = 0;
    c.signature = 0;
    c.timePosition = 2;
    c.namePosition = 3;
    return c;
}

std::vector<std::string> Attrs(const std::vector<rec3::Write>& writes) {
    std::vector<std::string> out;
    for (const auto& w : writes) {
        // The format is written once for each of 16 cameras; keeping only the write for camera 0
        // lets it appear once, at its place in the order.
        if (w.attr != "format" || w.camera == 0) out.push_back(w.attr);
    }
    return out;
}

// Returns the first write of the attribute. The text "(none)" tells an attribute that was not
// written from one written empty.
std::string ValueOf(const std::vector<rec3::Write>& writes, const std::string& attr) {
    for (const auto& w : writes) {
        if (w.attr == attr) return w.value;
    }
    return "(none)";
}

// Version 125 sends the percentage, the later ones the position. The format is no longer written
// at 135. The enhancement is 0 in all cases, yet an HX59 at 141 sends "enable", while the same
// model at 135 still sends "disable".
TEST(Record3Rules, TheWriteBackFollowsItsOrderAndTheVersion) {
    const struct {
        int api;
        const char* model;
        std::vector<std::string> attrs;
        const char* quality;
        const char* enhancement;
    } cases[] = {
        {125, "HX31", {"name", "enable", "resxy", "format", "quality", "save_disk_space", "sign", "osdtime", "osdname"},
         "80", "disable"},
        {131, "HX31", {"name", "enable", "resxy", "format", "quality", "save_disk_space", "sign", "osdtime", "osdname"},
         "3", "disable"},
        {135, "HX59", {"name", "enable", "resxy", "quality", "save_disk_space", "sign", "osdtime", "osdname"}, "3",
         "disable"},
        {141, "HX59", {"name", "enable", "resxy", "quality", "save_disk_space", "sign", "osdtime", "osdname"}, "3",
         "enable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.api);
        const auto writes = rec3::SaveWrites(Filled(c.api, c.model));
        EXPECT_EQ(Attrs(writes), c.attrs);
        EXPECT_EQ(ValueOf(writes, "quality"), c.quality);
        EXPECT_EQ(ValueOf(writes, "save_disk_space"), c.enhancement);
        int formats = 0;
        // Each comparison adds 1 or 0, so `formats` counts the writes over all cameras.
        for (const auto& w : writes) formats += w.attr == "format";
        EXPECT_EQ(formats, c.api < 132 ? 16 : 0) << "the signal goes to cameras 0 to 15";
    }
}

TEST(Record3Rules, AnEmptyNameIsTheCameraNumberAndWhatWasNotReadIsNotWritten) {
    rec3::Controls c = Filled(141);
    // Empty is not the same as not read. The empty name is replaced by the number of camera index
    // 2, which is "3", whereas the reset fields below produce no write at all.
    c.name = "";
    c.status.reset();
    c.resolution.reset();
    c.quality.reset();
    c.enhancement.reset();
    c.namePosition.reset();
    const auto writes = rec3::SaveWrites(c);
    EXPECT_EQ(Attrs(writes), (std::vector<std::string>{"name", "sign", "osdtime"}));
    EXPECT_EQ(ValueOf(writes, "name"), "3");
    // Now the name itself counts as not read, so it disappears from the writes instead of falling
    // back to the camera number.
    c.name.reset();
    EXPECT_EQ(Attrs(rec3::SaveWrites(c)), (std::vector<std::string>{"sign", "osdtime"}));
}

TEST(Record3Rules, ListsReadOnlyWhatTheyHold) {
    // The second argument is the length of the list, so 0 to 2 are valid for three entries. The
    // whole text has to be a number: "1x" is refused, not read as 1.
    EXPECT_EQ(rec3::Position("2", 3), 2);
    EXPECT_EQ(rec3::Position("3", 3), std::nullopt);
    EXPECT_EQ(rec3::Position("", 3), std::nullopt);
    EXPECT_EQ(rec3::Position("-1", 3), std::nullopt);
    EXPECT_EQ(rec3::Position("1x", 3), std::nullopt);
    EXPECT_EQ(rec3::EnhancementItem("enable"), 1);
    EXPECT_EQ(rec3::EnhancementItem("disable"), 0);
    EXPECT_EQ(rec3::EnhancementItem("on"), std::nullopt);
    // A list longer than ten is listed whole.
    EXPECT_EQ(rec3::Resolutions("a,b,c,d,e,f,g,h,i,j,k,l").size(), 12u);
    EXPECT_EQ(rec3::Resolutions(""), std::vector<std::string>{});
    // Only an HX59 records with the enhancement always on.
    EXPECT_TRUE(rec3::EnhancementShown("HX54"));
    EXPECT_FALSE(rec3::EnhancementShown("HX59"));
    // Versions 139 and 140 stand on either side of a change of step; moving that bound by one
    // fails one of the two checks.
    EXPECT_EQ(rec3::StepOf(129), rec3::Step::kOldQuality);
    EXPECT_EQ(rec3::StepOf(131), rec3::Step::kSignalEditable);
    EXPECT_EQ(rec3::StepOf(139), rec3::Step::kSignalReadOnly);
    EXPECT_EQ(rec3::StepOf(140), rec3::Step::kCameraControls);
}

}  // namespace

#include "qenodvr-client/RemoteSetup2/Record2Rules.h"

namespace {

namespace rec2 = remotesetup2::record;

TEST(Record2Rules, RatesAndSecondsReadOnlyWhatTheListsHold) {
    const std::vector<std::string> ntsc = rec2::FrameRates(141, "NTSC");
    // Only the end of the list is compared: "max" closes it, after the highest real rates.
    EXPECT_EQ(std::vector<std::string>(ntsc.end() - 3, ntsc.end()), (std::vector<std::string>{"20.0", "25.0", "max"}));
    EXPECT_EQ(rec2::FrameRates(141, "SECAM").back(), "max");
    EXPECT_EQ(rec2::FrameRates(141, "SECAM").size(), 15u);
    EXPECT_EQ(rec2::FrameRates(125, "NTSC").size(), 14u) << "20 is the top rate below 130";
    EXPECT_EQ(rec2::OldFrameRates().back(), "MAX");
    // A zero rate, written with or without its decimal, selects the last entry "max", and
    // RateValue turns that entry back into "0.0". Other rates need the exact text, so "5.0" is
    // found and "5" is not.
    EXPECT_EQ(rec2::RateItem("0.0", ntsc), int(ntsc.size()) - 1);
    EXPECT_EQ(rec2::RateItem("0", ntsc), int(ntsc.size()) - 1);
    EXPECT_EQ(rec2::RateItem("5.0", ntsc), 6);
    EXPECT_EQ(rec2::RateItem("5", ntsc), std::nullopt) << "the item with exactly the value's text";
    EXPECT_EQ(rec2::RateItem("abc", ntsc), std::nullopt);
    EXPECT_EQ(rec2::RateItem("", ntsc), std::nullopt);
    EXPECT_EQ(rec2::RateValue(int(ntsc.size()) - 1, ntsc), "0.0");
    EXPECT_EQ(rec2::RateValue(0, ntsc), "0.2");
    // The sensitivities go in tens from the first entry, so 80 is position 7 and 100 is position
    // 9.
    EXPECT_EQ(rec2::SensitivityItem("80"), 7);
    EXPECT_EQ(rec2::SensitivityItem("100"), 9);
    for (const char* bad : {"abc", "5", "0", "110", "", "8x"}) EXPECT_EQ(rec2::SensitivityItem(bad), std::nullopt) << bad;
    // A week has 7 times 24, that is 168 hours, with one character for each. A longer text is cut
    // to that length, a shorter one is refused as a whole.
    EXPECT_EQ(rec2::WeekHours(std::string(170, 'O')), std::string(168, 'O'));
    EXPECT_EQ(rec2::WeekHours("OOO"), std::nullopt);
}

TEST(Record2Rules, TheWriteBackFollowsItsOrder) {
    rec2::Controls c;
    c.camera = 1;
    c.apiVersion = 131;
    c.name = "";
    c.status = 1;
    c.resolution = "640*480";
    c.format = 0;
    c.newQuality = true;
    c.quality = 2;
    c.rate = "0.0";
    c.occurRate = "5.0";
    c.notOccurRate = "1.0";
    c.enhancement = 1;
    c.sensitivity = "80";
    c.preRecord = "3";
    c.postRecord = "8";
    c.signature = 0;
    c.timePosition = 0;
    c.namePosition = 2;
    c.sensor = std::string(300, '0');
    c.weekHours = std::string(168, 'O');
    const auto writes = rec2::SaveWrites(c);
    std::vector<std::string> attrs;
    for (const auto& w : writes) {
        // As in Attrs above, the format is listed once although it goes to several cameras.
        if (w.attr != "format" || w.camera == 0) attrs.push_back(w.attr);
    }
    // "motion", "di", "event_rec_mode" and "bw" are written as well, although the test sets no
    // field of that name.
    EXPECT_EQ(attrs, (std::vector<std::string>{"name", "enable", "resxy", "format", "quality", "frate",
                                               "event_high_frate", "event_low_frate", "motion", "di", "event_rec_mode",
                                               "save_disk_space", "srate", "prerec", "postrec", "sign", "bw",
                                               "osdtime", "osdname", "sensor", "week_hour"}));
    // Here generation 2 differs from generation 3, whose rules put the camera number in place of
    // an empty name.
    EXPECT_EQ(writes.front().value, "") << "an empty name is saved as it is";
    // Sets only the version and the pre/post choice and leaves the other fields at their defaults,
    // which shows that the mode is written even when nothing else was read. If it were not, the
    // empty string returned would match none of the expected values.
    auto mode = [](int api, bool prePost) {
        rec2::Controls m;
        m.apiVersion = api;
        m.prePost = prePost;
        for (const auto& w : rec2::SaveWrites(m)) {
            if (w.attr == "event_rec_mode") return w.value;
        }
        return std::string();
    };
    EXPECT_EQ(mode(125, false), "frate_no_event");
    EXPECT_EQ(mode(139, false), "frate_no_event");
    // From 140 on the mode without pre/post recording has another name; 139 and 140 pin down the
    // bound.
    EXPECT_EQ(mode(140, false), "frate_no_rec");
    EXPECT_EQ(mode(140, true), "pre-post_rec");
}

}  // namespace
