// The plain rules of the users page and the alarm rule wizard: permission
// boxes by account type, security and camera type; the detail tree's texts;
// the types a DVR offers; interval defaults; the motion-mask conflict and
// the rule name's cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qenodvr-client/RemoteSetup4/Setup4AlarmRules.h"
#include "qenodvr-client/RemoteSetup4/Setup4Rules.h"
#include "qenodvr-client/RemoteSetup4/Setup4UserRules.h"

namespace {

namespace rs = remotesetup4;
using rs::UserCell;

// The two flags are the switches the permission rules depend on in these tests; the rest of the
// structure is zeroed so that no leftover value can influence a result.
DvrSecurity UserRulesSecurity(bool monitor, bool playback) {
    DvrSecurity s{};
    s.MonitorPasswd = monitor ? 1 : 0;
    s.PlaybackPasswd = playback ? 1 : 0;
    return s;
}

// Columns: RM, RP, RC, LM, LP, LE.
TEST(UserRules, AChosenTypeSetsTheBoxesBySecurityAndCamera) {
    // Each pair is checked, then enabled. "on" is checked and fixed, "off" is clear but open to
    // the operator, "none" is clear and fixed, and "ticked" is checked and open.
    const UserCell on{true, false}, off{false, true}, none{false, false}, ticked{true, true};
    const struct {
        const char* name;
        bool admin;
        int camera;
        // For a normal account a password that is off makes its local columns checked and fixed:
        // the monitor password governs LM, the playback password LP and LE. A channel without a
        // camera comes first for LM, which stays clear and fixed even with the monitor password
        // off.
        bool monitorPasswd, playbackPasswd;
        // Without a camera the two account types differ in RC: an administrator keeps it checked
        // and fixed, a normal account has it clear and fixed. RP needs no camera for either.
        rs::UserCells cells;
    } cases[] = {
        {"admin, analog", true, rs::kAnalog, true, true, {on, on, on, on, on, on}},
        {"admin, no camera: monitors unchecked", true, rs::kNoCamera, false, false, {none, on, on, none, on, on}},
        {"normal, both passwords on", false, rs::kAnalog, true, true, {ticked, off, off, off, off, off}},
        {"normal, monitor password off", false, rs::kIpCamera, false, true, {ticked, off, off, on, off, off}},
        {"normal, playback password off", false, rs::kOtherCamera, true, false, {ticked, off, off, off, on, on}},
        {"normal, no camera", false, rs::kNoCamera, false, false, {none, off, none, none, on, on}},
        {"normal, unknown camera type: first step only", false, 7, false, false, {off, off, off, off, off, off}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rs::UserTypeCells(c.admin, c.camera, UserRulesSecurity(c.monitorPasswd, c.playbackPasswd)), c.cells)
            << c.name;
    }
}

TEST(UserRules, AShownAccountEnablesByTypeSecurityAndCamera) {
    using E = std::array<bool, rs::kUserColumns>;
    // An administrator's boxes are all fixed, whatever the passwords; E{} is six times false.
    EXPECT_EQ(rs::UserShownEnables(true, rs::kAnalog, UserRulesSecurity(true, true)), E{});
    EXPECT_EQ(rs::UserShownEnables(false, rs::kAnalog, UserRulesSecurity(true, true)), (E{1, 1, 1, 1, 1, 1}));
    // With both passwords off the three local columns are fixed, while the three remote ones stay
    // open, since the passwords do not affect them.
    EXPECT_EQ(rs::UserShownEnables(false, rs::kAnalog, UserRulesSecurity(false, false)), (E{1, 1, 1, 0, 0, 0}));
    EXPECT_EQ(rs::UserShownEnables(false, rs::kNoCamera, UserRulesSecurity(true, true)), (E{0, 1, 0, 0, 1, 1}));
    // Switching the monitor password off changes nothing against the line above: the missing
    // camera has already fixed LM, together with RM and RC.
    EXPECT_EQ(rs::UserShownEnables(false, rs::kNoCamera, UserRulesSecurity(false, true)), (E{0, 1, 0, 0, 1, 1}));
}

// The difference exists only for a normal account while the playback password is off. The page
// then shows the export log box checked and fixed, the add dialog shows it clear and fixed. With
// the password on, both leave it clear and open.
TEST(UserRules, ExportLogOfANormalAccountDiffersBetweenPageAndDialog) {
    const DvrSecurity playbackOff = UserRulesSecurity(true, false);
    EXPECT_EQ(rs::UserTypeOptions(false, playbackOff, false).exportLog, (UserCell{true, false}));
    EXPECT_EQ(rs::UserTypeOptions(false, playbackOff, true).exportLog, (UserCell{false, false}));
    for (bool dialog : {false, true}) {
        EXPECT_EQ(rs::UserTypeOptions(false, UserRulesSecurity(true, true), dialog).exportLog, (UserCell{false, true}));
        EXPECT_EQ(rs::UserTypeOptions(true, playbackOff, dialog).exportLog, (UserCell{true, false}));
        EXPECT_EQ(rs::UserTypeOptions(true, playbackOff, dialog).dialIn, (UserCell{true, false}));
        EXPECT_EQ(rs::UserTypeOptions(false, playbackOff, dialog).dialIn, (UserCell{false, true}));
    }
}

// A rule record over fixed lists, as the model hands them out.
struct AlarmRulesFixture {
    // The rule below points into these vectors, so a copy of this fixture would still point into
    // the one it was copied from. The order matters too: an event's SourceIndex and ActionIndex
    // are positions in these lists, and the action constants must meet their names, with DO at 1
    // and Email at 2.
    std::vector<const char*> types, properties, sources{"None", "System All", "Camera Motion", "DI", "System Error",
                                                        "System Warning"},
        actions{"None", "DO", "Email", "FTP", "SMS", "Voice Dialer", "Popup Window", "Beep", "Camera PTZ",
                "Camera Zoom In", "Camera Recording"},
        events{"Warn", "Error"};
    ALARM_RULE rule{};
    explicit AlarmRulesFixture(const std::string& type) : AlarmRulesFixture(std::vector<const char*>{type.c_str()}, {}) {
        // The type's text must outlive the constructor's argument.
        own = type;
        types = {own.c_str()};
        // The assignment above can give the vector new storage, so the pointers set by the
        // delegated constructor are stale and have to be set again.
        Wire();
    }
    // Types and properties belong together by position. The constructor for a single type passes
    // no properties, so its property count is 0.
    AlarmRulesFixture(std::vector<const char*> typeList, std::vector<const char*> propertyList)
        : types(std::move(typeList)), properties(std::move(propertyList)) {
        Wire();
    }
    // The rule keeps raw pointers and counts, not the vectors, so this must run again after a list
    // changes.
    void Wire() {
        rule.RuleInfo.TypeDesc = types.data();
        rule.RuleInfo.TypeDescCount = int32_t(types.size());
        rule.RuleInfo.TypeListProperty = properties.data();
        rule.RuleInfo.TypeListPropertyCount = int32_t(properties.size());
        rule.AlarmEventSet.SourceDesc = sources.data();
        rule.AlarmEventSet.SourceDescCount = int32_t(sources.size());
        rule.AlarmEventSet.ActionDesc = actions.data();
        rule.AlarmEventSet.ActionDescCount = int32_t(actions.size());
        rule.AlarmEventSet.EventDesc = events.data();
        rule.AlarmEventSet.EventDescCount = int32_t(events.size());
    }
    std::string own;
};

// The arguments count from 0, while the texts made from them count from 1. For the system sources
// the argument can instead pick a word from the event list, where 0 is Warn and 1 is Error.
ALARM_EVENT AlarmRulesEvent(int source, int sourceArg, int action, int actionArg) {
    ALARM_EVENT e{};
    e.SourceIndex = source;
    e.SourceArg = sourceArg;
    e.ActionIndex = action;
    e.ActionArg = actionArg;
    return e;
}

std::vector<std::string> AlarmRulesTreeTexts(const std::string& type, const std::vector<ALARM_EVENT>& events) {
    AlarmRulesFixture f(type);
    std::vector<const ALARM_EVENT*> list;
    // The tree builder takes pointers, so these refer to the caller's events, which stay alive
    // through the call.
    for (const ALARM_EVENT& e : events) list.push_back(&e);
    std::vector<std::string> texts;
    for (const rs::AlarmTreeNode& node : rs::AlarmTree(f.rule, list, "Event:", "Trigger:")) {
        texts.push_back(node.text);
        // Triggers are indented by two spaces, so a flat list of strings still shows which event
        // each one belongs to.
        for (const std::string& t : node.triggers) texts.push_back("  " + t);
    }
    return texts;
}

// Neighbours with the same source and argument share one event node, and within it the same action
// shares one trigger node. In the first case DI 0 to DO 0 and DO 1 becomes "DI: 1" with "DO: 1,2",
// and the third event opens "DI: 2".
TEST(AlarmRules, TheDetailTreeGroupsAdjacentEventsAndTriggers) {
    // These are positions in the source list of AlarmRulesFixture and must follow any change to
    // its order.
    const int motion = 2, di = 3, systemAll = 1, systemError = 4;
    const struct {
        const char* type;
        std::vector<ALARM_EVENT> events;
        std::vector<std::string> tree;
    } cases[] = {
        {"DI -> DO",
         {AlarmRulesEvent(di, 0, ACTION_TYPE_DO, 0), AlarmRulesEvent(di, 0, ACTION_TYPE_DO, 1),
          AlarmRulesEvent(di, 1, ACTION_TYPE_DO, 0)},
         {"Event:DI: 1", "  Trigger:DO: 1,2", "Event:DI: 2", "  Trigger:DO: 1"}},
        {"Anything -> E-Mail",
         {AlarmRulesEvent(systemError, 0, ACTION_TYPE_EMAIL, 0), AlarmRulesEvent(motion, 2, ACTION_TYPE_EMAIL, 0)},
         {"Event:System Error: ", "  Trigger:Email", "Event:Camera Motion: 3", "  Trigger:Email"}},
        {"System Event -> DO", {AlarmRulesEvent(systemAll, 1, ACTION_TYPE_DO, 1)}, {"Event:System All: Error", "  Trigger:DO: 2"}},
        {"Anything -> DO", {AlarmRulesEvent(systemAll, 0, ACTION_TYPE_DO, 0)}, {"Event:System All: Warn", "  Trigger:DO: 1"}},
        // Not adjacent: two nodes, never sorted.
        {"Camera Motion -> DO",
         {AlarmRulesEvent(motion, 0, ACTION_TYPE_DO, 0), AlarmRulesEvent(motion, 1, ACTION_TYPE_DO, 0),
          AlarmRulesEvent(motion, 0, ACTION_TYPE_DO, 1)},
         {"Event:Camera Motion: 1", "  Trigger:DO: 1", "Event:Camera Motion: 2", "  Trigger:DO: 1",
          "Event:Camera Motion: 1", "  Trigger:DO: 2"}},
        // Two actions of one source: two trigger nodes.
        {"Camera Motion -> Camera Zoom In",
         {AlarmRulesEvent(motion, 0, ACTION_TYPE_CAMERA_ZOOM_IN, 0), AlarmRulesEvent(motion, 0, ACTION_TYPE_DO, 1)},
         {"Event:Camera Motion: 1", "  Trigger:Camera Zoom In: 1", "  Trigger:DO: 2"}},
        // Outside the table: a number, no trigger numbers.
        {"Camera Masking -> DO", {AlarmRulesEvent(systemAll, 1, ACTION_TYPE_DO, 0)}, {"Event:System All: 2", "  Trigger:DO"}},
        // A source position outside the list: an empty name.
        {"DI -> DO", {AlarmRulesEvent(-1, 0, ACTION_TYPE_DO, 0)}, {"Event:: 1", "  Trigger:DO: 1"}},
    };
    for (const auto& c : cases) EXPECT_EQ(AlarmRulesTreeTexts(c.type, c.events), c.tree) << c.type;
}

// The nine types and nine properties pair up by position. Types marked "r" or "h" are left out,
// and the rest keep the order of the list, from which six ids remain for a DVR with four inputs
// and two outputs.
TEST(AlarmRules, OfferedTypesFollowTheListPropertiesAndTheDvrsInputsAndOutputs) {
    AlarmRulesFixture f({"Anything -> E-Mail", "DI -> DO", "Camera Motion -> Call Monitor", "Advanced",
                         "Anything -> DO", "Camera Motion -> Camera PTZ", "Camera Masking -> DO", "DI -> Call Monitor",
                         "System Event -> DO"},
                        {"w", "w", "r", "w", "w", "w", "w", "h", "w"});
    auto texts = [&](int di, int out) {
        std::vector<std::string> ids;
        for (const auto& t : rs::AlarmOfferedTypes(f.rule, di, out)) ids.push_back(t.textId);
        return ids;
    };
    EXPECT_EQ(texts(4, 2), (std::vector<std::string>{"IDS_2", "IDS_7", "IDS_6", "IDS_18", "IDS_19", "IDS_14"}));
    // Lacking either inputs or outputs drops the same three ids, IDS_7, IDS_18 and IDS_14. One
    // count of zero is enough, even if the other is not.
    const std::vector<std::string> withoutDiOrDo{"IDS_2", "IDS_6", "IDS_19"};
    EXPECT_EQ(texts(0, 2), withoutDiOrDo);
    EXPECT_EQ(texts(4, 0), withoutDiOrDo);
    EXPECT_EQ(rs::AlarmOfferedTypes(f.rule, 4, 2)[1].position, 1);
}

// The minimum bounds the interval box and the value is what the box shows once the type is chosen.
// A type may have a minimum of 0, which leaves its interval without a lower bound above zero.
TEST(AlarmRules, ATypeSetsItsIntervalMinimumAndDefault) {
    EXPECT_EQ(rs::AlarmTypeInterval("Anything -> SMS").min, 30);
    EXPECT_EQ(rs::AlarmTypeInterval("Camera Motion -> Camera Zoom In").value, 60);
    EXPECT_EQ(rs::AlarmTypeInterval("DI -> DO").min, 5);
    EXPECT_EQ(rs::AlarmTypeInterval("System Event -> DO").value, 5);
    EXPECT_EQ(rs::AlarmTypeInterval("Camera Motion -> Camera PTZ").min, 0);
    EXPECT_EQ(rs::AlarmTypeInterval("DI -> Call Monitor").min, 0);
}

// A mask is 300 hex digits, each holding a group of four cells as bits. A conflict needs a group
// that the event uses and that is 0 in the new mask; which of its four cells are set does not
// matter.
TEST(AlarmRules, AMaskConflictsOnlyWhereAWholeGroupIsSwitchedOff) {
    const std::string all(300, 'F');
    std::string one = std::string(300, '0');
    one[10] = '8';
    std::string keepsACell = std::string(300, '0');
    // In the same group '1' is the cell at the other end from '8', so the two masks share no cell.
    // There is still no conflict, because the group is not empty.
    keepsACell[10] = '1';
    const std::string noArea(300, '0');
    const struct {
        const char* name;
        // This may be shorter than 300 digits, and whatever lies past its end counts as used.
        // "000" therefore frees only the first three groups, and an empty area uses all of them.
        const char* event;
        std::string mask;
        bool conflicts;
    } cases[] = {
        {"the new mask keeps a cell of the group", one.c_str(), keepsACell, false},
        {"the group switched off", one.c_str(), std::string(300, '0'), true},
        {"an area the new mask covers", one.c_str(), all, false},
        {"an empty area counts as used everywhere", "", keepsACell, true},
        {"a short area is used past its end", "000", all, false},
        {"a short area and a group switched off past it", "000", std::string(300, '0'), true},
        {"no area, no new mask", noArea.c_str(), noArea, false},
    };
    for (const auto& c : cases) EXPECT_EQ(rs::AlarmMaskConflicts(c.event, c.mask), c.conflicts) << c.name;
}

TEST(AlarmRules, ARuleNameIsCutToWholeCharactersWithin127Bytes) {
    EXPECT_EQ(rs::AlarmRuleName("Door 1"), "Door 1");
    EXPECT_EQ(rs::AlarmRuleName(std::string(200, 'a')), std::string(127, 'a'));
    // 42 three-byte characters make 126 bytes; the 43rd would end at 129.
    std::string han;
    for (int i = 0; i < 50; ++i) han += "\xE9\x96\x80";
    EXPECT_EQ(rs::AlarmRuleName(han).size(), 126u);
    // One byte more in front lets the 42 characters end exactly at 127, so the limit itself is
    // still allowed.
    EXPECT_EQ(rs::AlarmRuleName("a" + han).size(), 127u);
    // The camera index counts from 0 and both numbers in the caption from 1.
    EXPECT_EQ(rs::AlarmCameraCaption(0), "[1] Camera 1");
    EXPECT_EQ(rs::AlarmCameraCaption(15), "[16] Camera 16");
}

}  // namespace
