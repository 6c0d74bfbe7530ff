/*
 * Checks how a CMS_CONFIG_SET is saved to XML and read back by two loaders, one for the current
 * layout and one, V1, for the older. A test either saves a record and loads the file again, or
 * builds a small XML text with SetDoc and Ap and gives it to LoadSetText, which writes it to disk
 * and hands back result code, error and record together. Tables of cases cover words, numbers and
 * missing attributes, and oversized input checks that the record's fixed arrays bound what is
 * read. Tests share constant texts but no changing state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <pugixml.hpp>

#include "ConfigTestUtil.h"
#include "libcms/config/VelmoraXml.h"

using cms::ConfigError;
using cms::ConfigSetLoad;
using cms::ConfigSetSave;
using namespace config_test;

namespace {

// Sets values that differ from those of a fresh view, because a field lost in saving or loading
// would otherwise still compare equal. The seed tells the views of one set apart: seed 1 gives
// SPLIT_MODE 4, seed 3 gives 6.
POS_SET_DATA SampleView(const std::string& name, int seed) {
    POS_SET_DATA v;
    v.NAME = name;
    v.SPLIT_MODE = 3 + seed;
    v.SEQ_MODE = 1;
    v.ZOOM_MODE = 2;
    v.SEQ_SPLIT = 7;
    // The step of 3 leaves unused windows between the used ones and still reaches the last index,
    // as 63 = 21 * 3; that window gets camera 63 % 16 = 15.
    for (int k = 0; k < 64; k += 3) {
        v.POS[static_cast<std::size_t>(k)] = {"10.0.0." + std::to_string(seed), k % 16};
    }
    v.SEQUENCER_GROUP[0][0] = {"dvr-a", 1, 5};
    // The last step of the last group, with nothing in front of it. It tests the far end of the
    // array, and it does not come back in the same place, which the round trip test has to allow
    // for.
    v.SEQUENCER_GROUP[15][63] = {"dvr-b", 63, 30};
    for (int r = 0; r < 13; ++r) {
        for (int m = 0; m < 64; ++m) {
            // Shifts the numbers by one from row to row, so exchanged rows or columns would show:
            // row 0 starts with 0, row 12 starts with 12 and ends with (63 + 12) % 64 = 11.
            v.DRAWER_SPLIT[static_cast<std::size_t>(r)][static_cast<std::size_t>(m)] = (m + r) % 64;
        }
    }
    return v;
}

CMS_CONFIG_SET SampleSet() {
    CMS_CONFIG_SET s;
    // The alternating flags would reveal two neighbours being swapped. Among the texts are an
    // empty one and one with an ampersand, which has to be escaped in the file and restored on
    // loading.
    s.GSM_DATA = {true, "COM3", "9600", true, false, true, false, true, 15, "+1 555", "", "0800 & more"};
    s.CONFIG_DATA.DEF_POS = "[Last]";
    // Covers the three screen types and screens with two, one and no views. A screen with an empty
    // view list must come back as a screen and not be dropped.
    s.CONFIG_DATA.MONITOR_LIST = {
        {"Main screen", 1, cms::kScreenMain, {SampleView("[Last]", 1), SampleView("Gate", 2)}},
        {"Wall", 2, cms::kScreenMonitor, {SampleView("Wall view", 3)}},
        {"Spare", 0, cms::kScreenOther, {}},
    };
    CMS_ALARM_RULE motion;
    // The two rules carry opposite values, 1 and 0 here against 0 and 1 below, so both words of
    // STAT and both words of TYPE pass through the file.
    motion.RULE_INFO = {1, "Door motion", 1, "Wall", 0};
    motion.INTERVAL = 60;
    motion.EVENT_LIST = {{0, 0, 3, 1, 4, 20, "{uuid-1}"}, {1, 0, 5, 1, 5, 10, "{uuid-2}"}};
    // Keeps its default INTERVAL and has no events, so a rule without any event has to survive as
    // well.
    CMS_ALARM_RULE input;
    input.RULE_INFO = {2, "Input", 0, "Main screen", 1};
    s.ALARM.RULE_LIST = {motion, input};
    return s;
}

// Keeps the record next to the result code, since some tests look at what a refused load left in
// it.
struct LoadedSet {
    ConfigSetLoad result;
    ConfigError error;
    CMS_CONFIG_SET set;
};

// The loaders take a path, so the text goes through a real file. The initial Failed is a
// placeholder that the load overwrites, and the record starts fresh for each call.
LoadedSet LoadSetText(const std::string& text, bool v1 = false) {
    auto path = NewDir() / "Velmora.xml";
    WriteText(path, text);
    LoadedSet out{ConfigSetLoad::Failed, {}, {}};
    out.result = v1 ? LoadConfigSetFromXmlV1(path, &out.set, &out.error)
                    : LoadConfigSetFromXml(path, &out.set, &out.error);
    return out;
}

// Puts the screens inside MULTI_SCREEN and the rest behind it, as further children of the root.
// DEF_POS is given because a load without it fails with MissingAttribute.
std::string SetDoc(const std::string& screens, const std::string& rest = "") {
    return "<?xml version=\"1.0\"?><Velmora CONFIG_VERSION=\"1.00\"><MULTI_SCREEN DEF_POS=\"v\">" + screens +
           "</MULTI_SCREEN>" + rest + "</Velmora>";
}

// Takes the whole TYPE attribute as text and not just its value, so a caller can pass an empty
// string and get a screen with no TYPE at all.
std::string Ap(const std::string& children, const std::string& type = "TYPE=\"Main\"") {
    return "<AP " + type + " NAME=\"s\" SCREEN_ID=\"1\">" + children + "</AP>";
}

// A screen in the older layout: views as POS_SET directly under AP.
const std::string kV1Screens =
    Ap("<POS_SET NAME=\"old\" SPLIT_MODE=\"2\" SEQ_MODE=\"1\"><POS DVR=\"h1\" CAM=\"3\"/><POS DVR=\"\" "
       "CAM=\"-1\"/><POS DVR=\"h2\" CAM=\"0\"/></POS_SET>") +
    Ap("", "TYPE=\"Monitor\"");

// ENABLE of ALARM_SERVER ends up in GSM_DATA, and the RULE_SET_LIST under ALARM becomes one rule.
// ALARM_SERVER holds an element of that same name, which must not be counted as a rule; the test
// expects exactly one.
const std::string kAlarm =
    "<ALARM_SERVER ENABLE=\"True\"><DEV_CONFIG><SMS COM_PORT=\"COM1\" BAUDRATE=\"4800\"/></DEV_CONFIG>"
    "<RULE_SET_LIST><SOURCE><SMS MOTION=\"1\" DI=\"false\" DURATION=\"9\"/></SOURCE><ACTION><SMS "
    "PHONE2=\"123\"/></ACTION></RULE_SET_LIST></ALARM_SERVER>"
    "<ALARM><RULE_SET_LIST NO=\"4\" NAME=\"r\" STAT=\"Enable\" TYPE=\"di_to_cam_zoom_in\" MONITOR=\"s\">"
    "<TRIGGER INTERVAL=\"30\"/><RULE_LIST><RULE NO=\"0\" DVR_UUID=\"u\" ACTION_ARG=\"2\"/><ANY/></RULE_LIST>"
    "</RULE_SET_LIST></ALARM>";

}  // namespace

TEST(VelmoraXml, RoundTripKeepsScreensViewsAndRules) {
    CMS_CONFIG_SET set = SampleSet();
    auto path = NewDir() / "Velmora.xml";
    ASSERT_EQ(SaveConfigSetToXml(path, &set), ConfigSetSave::Written);
    // The saved file may be read and written by its owner and by nobody else.
    EXPECT_EQ(ModeOf(path), 0600u);

    CMS_CONFIG_SET back;
    ConfigError error;
    ASSERT_EQ(LoadConfigSetFromXml(path, &back, &error), ConfigSetLoad::Read) << error.Message();
    // Sequencer steps come back packed to the front of their group.
    SEQUENCER_EVENT last = set.CONFIG_DATA.MONITOR_LIST[0].POS_SET_LIST[0].SEQUENCER_GROUP[15][63];
    // Adapts the expected record rather than the loaded one: the step at index 63 of group 15
    // moves to index 0. One copy of the step serves all views because SampleView gives them the
    // same one. The step at [0][0] is already in front and stays.
    for (auto& screen : set.CONFIG_DATA.MONITOR_LIST) {
        for (auto& view : screen.POS_SET_LIST) {
            view.SEQUENCER_GROUP[15][63] = {};
            view.SEQUENCER_GROUP[15][0] = last;
        }
    }
    EXPECT_EQ(back, set);
}

TEST(VelmoraXml, WritesEveryWindowGroupAndRowButOnlyUsedSteps) {
    CMS_CONFIG_SET set;
    set.CONFIG_DATA.MONITOR_LIST.push_back({"Main", 1, cms::kScreenMain, {POS_SET_DATA{}}});
    POS_SET_DATA& view = set.CONFIG_DATA.MONITOR_LIST[0].POS_SET_LIST[0];
    // Uses indexes 0, 3 and 7 so that there are gaps. The file gets three steps for this group,
    // and reading puts them at 0, 1 and 2.
    view.SEQUENCER_GROUP[2][0] = {"a", 0, 1};
    view.SEQUENCER_GROUP[2][3] = {"b", 1, 2};
    view.SEQUENCER_GROUP[2][7] = {"c", 2, 3};
    auto path = NewDir() / "Velmora.xml";
    ASSERT_EQ(SaveConfigSetToXml(path, &set), ConfigSetSave::Written);

    std::string text = ReadText(path);
    EXPECT_TRUE(text.starts_with("<?xml version=\"1.0\"?><Velmora CONFIG_VERSION=\"1.00\"><MULTI_SCREEN"));
    // The writer puts the document on one line, without indentation.
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.find("<ALARM>"), std::string::npos);  // no rules, no ALARM
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(text.c_str()));
    pugi::xml_node tag = doc.child("Velmora").child("MULTI_SCREEN").child("AP").child("QUICK_SELECT_TAG");
    std::vector<std::string> parts;
    for (pugi::xml_node n : tag.children()) parts.emplace_back(n.name());
    // Comparing the whole list fixes the order of the three parts and also rules out a fourth.
    EXPECT_EQ(parts, (std::vector<std::string>{"POS_SET", "SEQ_SET", "DRAWER_SPLIT"}));
    // Counts child nodes by walking the range. The distance is signed, so the expected counts are
    // plain literals without a u.
    auto count = [](pugi::xml_node n) { return std::distance(n.children().begin(), n.children().end()); };
    EXPECT_EQ(count(tag.child("POS_SET")), 64);
    EXPECT_STREQ(tag.child("POS_SET").last_child().attribute("NO").value(), "63");
    // Windows are written even when unused; the first one was never set here and so shows the
    // default camera number -1.
    EXPECT_STREQ(tag.child("POS_SET").first_child().attribute("CAM").value(), "-1");
    EXPECT_EQ(count(tag.child("SEQ_SET")), 16);
    // Groups are looked up by their NO, which starts at 0 and equals the array index.
    pugi::xml_node group2 = tag.child("SEQ_SET").find_child_by_attribute("SEQ_GROUP", "NO", "2");
    EXPECT_EQ(count(group2), 3);
    // A group without steps still gets its element, just with nothing inside, so the count of 16
    // above holds.
    EXPECT_EQ(count(tag.child("SEQ_SET").first_child()), 0);
    EXPECT_EQ(count(tag.child("DRAWER_SPLIT")), 13);
    // Builds 64 zeros with 63 commas and no comma at the end, the exact text expected for a row
    // that was never set.
    std::string zeros = "0";
    for (int i = 1; i < 64; ++i) zeros += ",0";
    EXPECT_EQ(tag.child("DRAWER_SPLIT").last_child().attribute("VALUE").value(), zeros);
    EXPECT_STREQ(tag.child("DRAWER_SPLIT").last_child().attribute("SPLIT_MODE").value(), "12");

    CMS_CONFIG_SET back;
    ASSERT_EQ(LoadConfigSetFromXml(path, &back), ConfigSetLoad::Read);
    const SEQUENCER_GROUP& g = back.CONFIG_DATA.MONITOR_LIST[0].POS_SET_LIST[0].SEQUENCER_GROUP[2];
    EXPECT_EQ(g[0].DVR, "a");
    EXPECT_EQ(g[1].DVR, "b");
    EXPECT_EQ(g[2].DVR, "c");
    // Index 3 held step b before saving. It is empty now because b moved to index 1.
    EXPECT_EQ(g[3], SEQUENCER_EVENT{});
}

TEST(VelmoraXml, OlderLayoutIsRefusedByTheCurrentReaderAndReadByV1) {
    const std::string text = SetDoc(kV1Screens, kAlarm);
    LoadedSet current = LoadSetText(text);
    EXPECT_EQ(current.result, ConfigSetLoad::UnknownLayout);
    // The screen on which the current reader stops is not added, and here it is the first, so the
    // list stays empty.
    EXPECT_TRUE(current.set.CONFIG_DATA.MONITOR_LIST.empty());

    LoadedSet v1 = LoadSetText(text, true);
    ASSERT_EQ(v1.result, ConfigSetLoad::Read) << v1.error.Message();
    const auto& screens = v1.set.CONFIG_DATA.MONITOR_LIST;
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[1].TYPE, cms::kScreenMonitor);
    ASSERT_EQ(screens[0].POS_SET_LIST.size(), 1u);
    const POS_SET_DATA& view = screens[0].POS_SET_LIST[0];
    EXPECT_EQ(view.NAME, "old");
    EXPECT_EQ(view.SPLIT_MODE, 2);
    EXPECT_EQ(view.SEQ_MODE, 1);
    // The extra parentheses are needed: without them the macro would take the comma inside the
    // braces as a separator between its arguments.
    EXPECT_EQ(view.POS[0], (POS_DATA{"h1", 3}));
    EXPECT_EQ(view.POS[2], (POS_DATA{"h2", 0}));
    EXPECT_EQ(view.POS[3], POS_DATA{});
    // The older layout has no steps, drawer rows or zoom mode, so these have to equal those of a
    // fresh view.
    POS_SET_DATA cleared;
    EXPECT_EQ(view.SEQUENCER_GROUP, cleared.SEQUENCER_GROUP);
    EXPECT_EQ(view.DRAWER_SPLIT, cleared.DRAWER_SPLIT);
    EXPECT_EQ(view.ZOOM_MODE, 0);
    EXPECT_TRUE(v1.set.GSM_DATA.ENABLE);
    ASSERT_EQ(v1.set.ALARM.RULE_LIST.size(), 1u);

    // Falling back on the same record does not double what the first read kept.
    auto path = NewDir() / "Velmora.xml";
    // One screen in the current layout comes first, then two in the older one. The current reader
    // keeps the first and stops at the second, which leaves 1; V1 then starts from an emptied
    // record and ends with 3, not 1 + 3 = 4.
    WriteText(path, SetDoc(Ap("<QUICK_SELECT_TAG NAME=\"new\"/>") + kV1Screens));
    CMS_CONFIG_SET set;
    EXPECT_EQ(LoadConfigSetFromXml(path, &set), ConfigSetLoad::UnknownLayout);
    EXPECT_EQ(set.CONFIG_DATA.MONITOR_LIST.size(), 1u);
    EXPECT_EQ(LoadConfigSetFromXmlV1(path, &set), ConfigSetLoad::Read);
    EXPECT_EQ(set.CONFIG_DATA.MONITOR_LIST.size(), 3u);

    // The current layout through V1: screens without views, alarms in full.
    CMS_CONFIG_SET sample = SampleSet();
    ASSERT_EQ(SaveConfigSetToXml(path, &sample), ConfigSetSave::Written);
    ASSERT_EQ(LoadConfigSetFromXmlV1(path, &set), ConfigSetLoad::Read);
    ASSERT_EQ(set.CONFIG_DATA.MONITOR_LIST.size(), 3u);
    EXPECT_TRUE(set.CONFIG_DATA.MONITOR_LIST[0].POS_SET_LIST.empty());
    EXPECT_EQ(set.GSM_DATA, sample.GSM_DATA);
    EXPECT_EQ(set.ALARM, sample.ALARM);

    // A view element of neither layout inside QUICK_SELECT_TAG also gives 4.
    EXPECT_EQ(LoadSetText(SetDoc(Ap("<QUICK_SELECT_TAG><POS_SET/><EXTRA/></QUICK_SELECT_TAG>"))).result,
              ConfigSetLoad::UnknownLayout);
}

TEST(VelmoraXml, WordsOfStateTypeAndFlags) {
    struct Case {
        const char* name;
        std::string screen_type;  // the AP's TYPE attribute text, or nothing
        std::string rule_attrs;
        std::string enable;
        int32_t want_screen;
        int32_t want_stat;
        int32_t want_rule_type;
        bool want_enable;
    };
    // STAT and the two TYPE attributes are compared in exact case: "monitor" gives the main
    // screen, and "enable" gives 0. Flags are looser: True and FALSE are both taken, and a number
    // counts as true unless it is 0, so -3 is true. A TYPE that is present but unknown or empty
    // means main screen, while a missing one means kScreenOther.
    const std::vector<Case> cases = {
        {"Main and Enable", "TYPE=\"Main\"", "STAT=\"Enable\" TYPE=\"cam_motion_to_cam_zoom_in\"", "True",
         cms::kScreenMain, 1, 0, true},
        {"Monitor and di rule", "TYPE=\"Monitor\"", "STAT=\"Disable\" TYPE=\"di_to_cam_zoom_in\"", "FALSE",
         cms::kScreenMonitor, 0, 1, false},
        {"other words", "TYPE=\"monitor\"", "STAT=\"enable\" TYPE=\"DI_TO_CAM_ZOOM_IN\"", "0", cms::kScreenMain, 0,
         0, false},
        {"no TYPE is another type", "", "", "1", cms::kScreenOther, 0, 0, true},
        {"numbers as flags", "TYPE=\"\"", "STAT=\"1\"", "-3", cms::kScreenMain, 0, 0, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        LoadedSet l = LoadSetText(SetDoc(Ap("", k.screen_type),
                                "<ALARM_SERVER ENABLE=\"" + k.enable + "\"/><ALARM><RULE_SET_LIST " + k.rule_attrs +
                                    "/></ALARM>"));
        ASSERT_EQ(l.result, ConfigSetLoad::Read) << l.error.Message();
        // at() throws when nothing was loaded, which fails the test instead of reading past the
        // end of the list.
        EXPECT_EQ(l.set.CONFIG_DATA.MONITOR_LIST.at(0).TYPE, k.want_screen);
        EXPECT_EQ(l.set.ALARM.RULE_LIST.at(0).RULE_INFO.STAT, k.want_stat);
        EXPECT_EQ(l.set.ALARM.RULE_LIST.at(0).RULE_INFO.TYPE, k.want_rule_type);
        EXPECT_EQ(l.set.GSM_DATA.ENABLE, k.want_enable);
    }
    // Unlike an unknown STAT, which quietly becomes 0, a flag that is neither a known word nor a
    // number fails the whole load and names its attribute.
    LoadedSet bad = LoadSetText(SetDoc("", "<ALARM_SERVER ENABLE=\"yes\"/>"));
    EXPECT_EQ(bad.result, ConfigSetLoad::Failed);
    EXPECT_EQ(bad.error.kind, ConfigError::Kind::NotAFlag);
    EXPECT_EQ(bad.error.attribute, "ENABLE");
}

TEST(VelmoraXml, ResultCodesAndConversionErrors) {
    auto dir = NewDir();
    CMS_CONFIG_SET set = SampleSet();
    ConfigError error;
    // The record is emptied even when the path is refused, so a caller cannot go on with old
    // settings after a failed load.
    EXPECT_EQ(LoadConfigSetFromXml("", &set, &error), ConfigSetLoad::BadArguments);
    EXPECT_EQ(set, CMS_CONFIG_SET{});
    EXPECT_EQ(LoadConfigSetFromXml(dir / "Velmora.xml", nullptr), ConfigSetLoad::BadArguments);
    // Filled again because the earlier call emptied it; otherwise the comparison below would hold
    // even if the loader left the record alone.
    set = SampleSet();
    EXPECT_EQ(LoadConfigSetFromXml(dir / "Velmora.xml", &set), ConfigSetLoad::NoFile);
    EXPECT_EQ(set, CMS_CONFIG_SET{});
    // A declaration without an element, and an empty file with V1 below, count as having no root
    // and not as malformed XML.
    EXPECT_EQ(LoadSetText("<?xml version=\"1.0\"?>").result, ConfigSetLoad::NoRoot);
    EXPECT_EQ(LoadSetText("", true).result, ConfigSetLoad::NoRoot);
    EXPECT_EQ(SaveConfigSetToXml("", &set), ConfigSetSave::BadArguments);
    // The folder "none" does not exist, and saving does not create it.
    EXPECT_EQ(SaveConfigSetToXml(dir / "none" / "Velmora.xml", &set, &error), ConfigSetSave::Failed);
    EXPECT_EQ(error.kind, ConfigError::Kind::CannotWrite);

    // The root's name is not looked at.
    LoadedSet other_root = LoadSetText("<Other><MULTI_SCREEN DEF_POS=\"x\"/></Other>");
    EXPECT_EQ(other_root.result, ConfigSetLoad::Read);
    EXPECT_EQ(other_root.set.CONFIG_DATA.DEF_POS, "x");

    struct Case {
        const char* name;
        std::string text;
        bool v1;
        ConfigError::Kind kind;
        const char* attribute;
    };
    // Each text has one fault, and the error must give both its kind and the attribute. Numbers
    // must be whole: "1.5" is refused for INTERVAL. V1 insists on SEQ_MODE and on CAM in its
    // views. The malformed text has no attribute to blame, so that name stays empty.
    const std::vector<Case> cases = {
        {"no DEF_POS", "<Velmora><MULTI_SCREEN/></Velmora>", false, ConfigError::Kind::MissingAttribute,
         "DEF_POS"},
        {"no NAME on a screen", SetDoc("<AP TYPE=\"Main\" SCREEN_ID=\"1\"/>"), false,
         ConfigError::Kind::MissingAttribute, "NAME"},
        {"bad SCREEN_ID", SetDoc("<AP NAME=\"a\" SCREEN_ID=\"one\"/>"), false, ConfigError::Kind::NotANumber,
         "SCREEN_ID"},
        {"bad CAM", SetDoc(Ap("<QUICK_SELECT_TAG><POS_SET><POS CAM=\"x\"/></POS_SET></QUICK_SELECT_TAG>")), false,
         ConfigError::Kind::NotANumber, "CAM"},
        {"V1 view without SEQ_MODE", SetDoc(Ap("<POS_SET NAME=\"a\" SPLIT_MODE=\"1\"/>")), true,
         ConfigError::Kind::MissingAttribute, "SEQ_MODE"},
        {"V1 window without CAM", SetDoc(Ap("<POS_SET NAME=\"a\" SPLIT_MODE=\"1\" SEQ_MODE=\"0\"><POS DVR=\"\"/>"
                                         "</POS_SET>")),
         true, ConfigError::Kind::MissingAttribute, "CAM"},
        {"bad INTERVAL", SetDoc("", "<ALARM><RULE_SET_LIST><TRIGGER INTERVAL=\"1.5\"/></RULE_SET_LIST></ALARM>"),
         false, ConfigError::Kind::NotANumber, "INTERVAL"},
        {"not XML", "<Velmora><MULTI_SCREEN></Velmora>", false, ConfigError::Kind::NotWellFormed, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        LoadedSet l = LoadSetText(k.text, k.v1);
        EXPECT_EQ(l.result, ConfigSetLoad::Failed);
        EXPECT_EQ(l.error.kind, k.kind);
        EXPECT_EQ(l.error.attribute, k.attribute);
        EXPECT_FALSE(l.error.Message().empty());
    }
}

TEST(VelmoraXml, CountsFromTheFileAreBoundedByTheRecord) {
    struct Case {
        const char* name;
        std::string value;
        std::vector<int32_t> head;  // the first values of the row; the rest 0
    };
    std::string pieces65;
    // Ends in a comma as well, so the text has 65 numbers and then an empty piece.
    for (int i = 1; i <= 65; ++i) pieces65 += std::to_string(i) + ",";
    // Numbers in a row are read leniently, unlike single attributes: "7x" gives 7, "y" and an
    // empty piece give 0, and the load still succeeds. An empty piece keeps its place, so in
    // "1,,3," the 3 lands at index 2.
    const std::vector<Case> cases = {
        {"empty", "", {0}},
        {"two numbers", "4,5", {4, 5, 0}},
        {"empty piece and trailing comma", "1,,3,", {1, 0, 3, 0}},
        {"leading numbers", "7x,y,-2", {7, 0, -2}},
        {"65 pieces", pieces65, {1, 2, 3}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The empty DRAWER in front takes row 0, so the tested values land in row 1. No SPLIT_MODE
        // is given, which shows that the position in the file picks the row.
        LoadedSet l = LoadSetText(SetDoc(Ap("<QUICK_SELECT_TAG><DRAWER_SPLIT><DRAWER/><DRAWER VALUE=\"" + k.value +
                                   "\"/></DRAWER_SPLIT></QUICK_SELECT_TAG>")));
        ASSERT_EQ(l.result, ConfigSetLoad::Read);
        const auto& row = l.set.CONFIG_DATA.MONITOR_LIST.at(0).POS_SET_LIST.at(0).DRAWER_SPLIT[1];
        for (std::size_t m = 0; m < k.head.size(); ++m) EXPECT_EQ(row[m], k.head[m]) << m;
        // The 64th number fills the last place, and the 65th is dropped without being written
        // anywhere.
        if (k.value == pieces65) {
            EXPECT_EQ(row[63], 64);
        }
    }

    // 65 windows, 17 groups of 65 steps, 14 rows, a long UUID: cut, and the
    // load still succeeds.
    std::string windows, groups, steps, rows;
    // The texts are numbered, so a check of the last place also shows that surplus entries are
    // dropped and do not overwrite it: window 63 must hold d63, not d64.
    for (int i = 0; i < 65; ++i) windows += "<POS DVR=\"d" + std::to_string(i) + "\" CAM=\"1\"/>";
    for (int i = 0; i < 65; ++i) steps += "<RULE DVR=\"s" + std::to_string(i) + "\"/>";
    for (int i = 0; i < 17; ++i) groups += "<SEQ_GROUP>" + steps + "</SEQ_GROUP>";
    for (int i = 0; i < 14; ++i) rows += "<DRAWER VALUE=\"" + std::to_string(i) + "\"/>";
    LoadedSet l = LoadSetText(SetDoc(Ap("<QUICK_SELECT_TAG><POS_SET>" + windows + "</POS_SET><SEQ_SET>" + groups +
                               "</SEQ_SET><DRAWER_SPLIT>" + rows + "</DRAWER_SPLIT></QUICK_SELECT_TAG>"),
                            "<ALARM><RULE_SET_LIST><RULE_LIST><RULE DVR_UUID=\"" + std::string(70, 'u') +
                                "\"/></RULE_LIST></RULE_SET_LIST></ALARM>"));
    ASSERT_EQ(l.result, ConfigSetLoad::Read) << l.error.Message();
    const POS_SET_DATA& view = l.set.CONFIG_DATA.MONITOR_LIST.at(0).POS_SET_LIST.at(0);
    EXPECT_EQ(view.POS[63].DVR, "d63");
    EXPECT_EQ(view.SEQUENCER_GROUP[15][63].DVR, "s63");
    EXPECT_EQ(view.DRAWER_SPLIT[12][0], 12);
    // Of the 70 characters given, 63 are kept.
    EXPECT_EQ(l.set.ALARM.RULE_LIST.at(0).EVENT_LIST.at(0).DVR_UUID, std::string(63, 'u'));

    // Saved views beyond the limit are skipped; the screens stay.
    std::string tags;
    // Uses up the limit with the first screen and puts one more view into the second. That one is
    // skipped, so the limit counts over the whole file and not per screen.
    for (std::size_t i = 0; i < cms::kMaxSavedViews; ++i) tags += "<QUICK_SELECT_TAG/>";
    LoadedSet capped = LoadSetText(SetDoc(Ap(tags) + Ap("<QUICK_SELECT_TAG/>")));
    ASSERT_EQ(capped.result, ConfigSetLoad::Read);
    ASSERT_EQ(capped.set.CONFIG_DATA.MONITOR_LIST.size(), 2u);
    EXPECT_EQ(capped.set.CONFIG_DATA.MONITOR_LIST[0].POS_SET_LIST.size(), cms::kMaxSavedViews);
    EXPECT_TRUE(capped.set.CONFIG_DATA.MONITOR_LIST[1].POS_SET_LIST.empty());
}
