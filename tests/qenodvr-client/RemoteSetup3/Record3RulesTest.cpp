// The generation-3 record page's plain rules: what a write-back sends, in
// its order, by API version and by what the page could read.
#include "qenodvr-client/RemoteSetup3/Record3Rules.h"

#include <gtest/gtest.h>

namespace {

namespace rec3 = remotesetup3::record;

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
        if (w.attr != "format" || w.camera == 0) out.push_back(w.attr);
    }
    return out;
}

std::string ValueOf(const std::vector<rec3::Write>& writes, const std::string& attr) {
    for (const auto& w : writes) {
        if (w.attr == attr) return w.value;
    }
    return "(none)";
}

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
        for (const auto& w : writes) formats += w.attr == "format";
        EXPECT_EQ(formats, c.api < 132 ? 16 : 0) << "the signal goes to cameras 0 to 15";
    }
}

TEST(Record3Rules, AnEmptyNameIsTheCameraNumberAndWhatWasNotReadIsNotWritten) {
    rec3::Controls c = Filled(141);
    c.name = "";
    c.status.reset();
    c.resolution.reset();
    c.quality.reset();
    c.enhancement.reset();
    c.namePosition.reset();
    const auto writes = rec3::SaveWrites(c);
    EXPECT_EQ(Attrs(writes), (std::vector<std::string>{"name", "sign", "osdtime"}));
    EXPECT_EQ(ValueOf(writes, "name"), "3");
    c.name.reset();
    EXPECT_EQ(Attrs(rec3::SaveWrites(c)), (std::vector<std::string>{"sign", "osdtime"}));
}

TEST(Record3Rules, ListsReadOnlyWhatTheyHold) {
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
    EXPECT_EQ(rec3::StepOf(129), rec3::Step::kOldQuality);
    EXPECT_EQ(rec3::StepOf(131), rec3::Step::kSignalEditable);
    EXPECT_EQ(rec3::StepOf(139), rec3::Step::kSignalReadOnly);
    EXPECT_EQ(rec3::StepOf(140), rec3::Step::kCameraControls);
}

}  // namespace
