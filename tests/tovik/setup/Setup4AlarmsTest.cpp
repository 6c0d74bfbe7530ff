// The generation-4 alarm model: the lists a new rule offers by API version,
// the rule and event members with the handles they hand out, the alarm
// editor's modify flow, and the model read from and written back into the
// simulator's trees of every version.
#include <cstring>
#include <functional>

#include "Setup4Fixture.h"

using namespace setup_test;

namespace {

// The tests drive one setup object through its handle-based calls and judge the outcome from two
// sides: the records those calls hand out, and the XML document as printed text. A test first
// loads a tree, either from a simulated device or from a literal string, then edits the returned
// records in place. Those edits reach the document only through Save, so a check on printed XML
// has to follow one. This path names the repeated rule elements, and an index picks one of them.
constexpr const char* kRuleSets = "supervision\\dvrinfo\\alarm\\rule_set_list";

// Copies the C strings so that EXPECT_EQ compares contents and not pointers. A null entry becomes
// "(null)", so a hole in a list shows up as a readable mismatch instead of a crash, and a count of
// 0 gives an empty vector.
std::vector<std::string> Texts(const char* const* texts, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(texts[i] ? texts[i] : "(null)");
    return out;
}

// Shorthand for the handle calls. The helpers that return a value check with EXPECT, because
// ASSERT works only in functions returning void. After a failure they therefore still return, with
// null or -1, and the calling test goes on.
class Setup4AlarmsTest : public Setup4Test {
protected:
    // Called again within one test, it starts a device of another version and loads that one.
    // ASSERT_EQ leaves only this helper, so a test continues even when the Load failed.
    void LoadDevice(const char* api) {
        StartDevice(api);
        ASSERT_EQ(setup->Load(), S_OK);
    }

    // The call hands out the address of the model as a long. Before the first Load that value is
    // 0, which makes this null, so Rules() may be used only once a tree has been loaded.
    _ALARM* Alarm() {
        long config = 0;
        EXPECT_EQ(setup->get_AlarmConfig(&config), S_OK);
        return reinterpret_cast<_ALARM*>(config);
    }
    // Asks for the handle again on each call instead of keeping it, so a Load in between cannot
    // leave a test with the list of an earlier model.
    long Rules() { return Alarm()->RuleSetData; }
    // Serves both kinds of list: the tests also pass a rule's AlarmEventData here. The start value
    // -1 is no possible size, so a call that wrote nothing is not mistaken for an empty list.
    long Size(long handle) {
        long size = -1;
        EXPECT_EQ(setup->GetRuleSetSize(handle, &size), S_OK);
        return size;
    }
    // The index is a position counted from 0, while RuleInfo.No counts from 1. The pointer is the
    // model's own record, so a change made through it is what Save writes.
    ALARM_RULE* Rule(long index) {
        ALARM_RULE* rule = nullptr;
        EXPECT_EQ(setup->GetRuleByIndex(Rules(), index, &rule), S_OK);
        return rule;
    }
    // The record belongs to the model but is in no list yet. It becomes part of the rules only
    // when AddAlarmNotice receives it, and where it lands then depends on its RuleInfo.No.
    ALARM_RULE* NewRule() {
        ALARM_RULE* rule = nullptr;
        EXPECT_EQ(setup->AllocAlarmNotice(Rules(), &rule), S_OK);
        return rule;
    }
    // Looks the event up by its position in the rule's own event list. ALARM_EVENT::No is no help
    // here, as the events of call rules read from the device can carry 0.
    ALARM_EVENT* Event(const ALARM_RULE* rule, long index) {
        ALARM_EVENT* event = nullptr;
        EXPECT_EQ(setup->GetEventByIndex(rule->AlarmEventSet.AlarmEventData, index, &event), S_OK);
        return event;
    }
    // Adds an event to a rule as the editor does.
    ALARM_EVENT* AddEvent(ALARM_RULE* rule, int source, int sourceArg, int action, int actionArg, int duration = 0) {
        // The fields are filled between the allocation and the add. The list keeps this very
        // record and not a copy, so callers may go on setting the mask or the PTZ values through
        // the returned pointer afterwards.
        const long handle = rule->AlarmEventSet.AlarmEventData;
        ALARM_EVENT* event = nullptr;
        EXPECT_EQ(setup->AllocAlarmEventNotice(handle, &event), S_OK);
        event->SourceIndex = source;
        event->SourceArg = sourceArg;
        event->ActionIndex = action;
        event->ActionArg = actionArg;
        event->CallMonitor.duration = duration;
        EXPECT_EQ(setup->AddAlarmEventNotice(handle, event), S_OK);
        return event;
    }
    // The position of a display text among a rule's types or sources.
    static int Position(const char* const* texts, int count, const char* text) {
        // Tests search by text because the lists grow with the API version: there are 11 sources
        // at 6.00 and 17 at 7.00. Null entries are skipped, the first match wins, and a text that
        // is absent gives -1, which must not be used as an index.
        for (int i = 0; i < count; ++i) {
            if (texts[i] && std::strcmp(texts[i], text) == 0) return i;
        }
        return -1;
    }
    // Prints from the document and not from the model, so an edited rule looks unchanged here
    // until Save has run.
    std::string RuleSet(int index) { return PrintedNode(XmlFindElementAt(kRuleSets, Doc(), index)); }
};

TEST_F(Setup4AlarmsTest, ANewRuleOffersTheListsOfItsVersion) {
    const std::vector<std::string> fixed11{"Anything -> E-Mail", "Anything -> FTP", "Anything -> SMS",
                                           "Camera Motion -> Camera Zoom In", "DI -> DO", "DI -> Camera Recording",
                                           "DI -> Camera Zoom In", "Camera Motion -> DO", "Camera V-Loss -> DO",
                                           "System Event -> DO", "Advanced"};
    const struct {
        const char* api;
        int types;
        // One entry for each type, in the same order as the types. The whole vector is compared,
        // so an entry too many or too few fails just as a wrong letter does.
        std::vector<std::string> properties;
        int sources;
        int actions;
        // For the longer lists only the count and the last text are checked, which catches a list
        // that is cut short or ends differently. The 11 types of 6.00 are compared one by one.
        const char* lastType;
        const char* lastSource;
    } cases[] = {
        {"6.00", 11, std::vector<std::string>(11, "w"), 11, 11, "Advanced", "System Warning"},
        {"6.10", 13, {"w", "w", "w", "w", "r", "w", "w", "w", "r", "w", "w", "w", "w"}, 11, 16, "Advanced", "System Warning"},
        {"6.20", 13, {"w", "w", "w", "w", "r", "w", "w", "w", "r", "w", "w", "w", "w"}, 11, 16, "Advanced", "System Warning"},
        {"6.30", 15, {"w", "w", "w", "w", "w", "w", "w", "w", "w", "w", "w", "w", "w", "w", "h"}, 11, 16, "Advanced",
         "System Warning"},
        // The DVR's list holds a type without a display text: it shows its word.
        {"6.40", 16, {"w", "w", "w", "w", "w", "w", "w", "w", "w", "w", "w", "w", "w", "w", "h", "w"}, 14, 16,
         "camera_masking_to_do", "System Warning"},
        {"7.00", 16, {"w", "w", "w", "w", "w", "w", "w", "w", "w", "w", "w", "w", "w", "w", "h", "w"}, 17, 16,
         "camera_masking_to_do", "System Warning"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.api);
        LoadDevice(c.api);
        ASSERT_EQ(Size(Rules()), 5);
        ALARM_RULE* rule = NewRule();
        ASSERT_NE(rule, nullptr);
        const RULE_INFO& info = rule->RuleInfo;
        // The loaded tree holds five rules, so the next free number, size plus one, is 6.
        EXPECT_EQ(info.No, 6);
        EXPECT_EQ(Texts(info.StatDesc, info.StatDescCount), (std::vector<std::string>{"Disable", "Enable"}));
        // Index 1 is "Enable" in the list just checked, so a new rule starts switched on and with
        // the first type selected.
        EXPECT_EQ(info.StatusIndex, 1);
        EXPECT_EQ(info.TypeIndex, 0);
        ASSERT_EQ(info.TypeDescCount, c.types);
        EXPECT_STREQ(info.TypeDesc[c.types - 1], c.lastType);
        if (c.types == 11) {
            EXPECT_EQ(Texts(info.TypeDesc, 11), fixed11);
        }
        EXPECT_EQ(Texts(info.TypeListProperty, info.TypeListPropertyCount), c.properties);
        const ALARM_EVENT_SET& set = rule->AlarmEventSet;
        EXPECT_EQ(set.SourceDescCount, c.sources);
        EXPECT_STREQ(set.SourceDesc[c.sources - 1], c.lastSource);
        EXPECT_EQ(set.ActionDescCount, c.actions);
        EXPECT_STREQ(set.ActionDesc[set.ActionDescCount - 1], c.actions == 16 ? "Call Quad4 Monitor" : "Camera Recording");
        EXPECT_EQ(Texts(set.EventDesc, set.EventDescCount), (std::vector<std::string>{"Warn", "Error"}));
        // The event list already has a working handle of its own, so events can be added before
        // the rule itself is.
        EXPECT_EQ(Size(set.AlarmEventData), 0);
        const RULE_TRIGGER& t = rule->Trigger;
        EXPECT_EQ(Texts(t.TriggerDesc, t.TriggerDescCount), (std::vector<std::string>{"Level", "Edge"}));
        EXPECT_EQ(t.StatusIndex, 0);
        // The interval starts at 60 within 30 to 86400, in steps of 1. IntervalMaxCount is 0 in a
        // new rule, while a rule read from the 7.43 device has 10 there; a clone keeps the 0.
        EXPECT_EQ(std::vector<int>({t.Interval, t.IntervalMin, t.IntervalMax, t.IntervalStep, t.IntervalDefault,
                                    t.IntervalMaxCount}),
                  (std::vector<int>{60, 30, 86400, 1, 0, 0}));
        const ACTION_CONFIG& a = rule->ActionConfig;
        // Only the first element spells out std::pair. The element type is deduced from it and the
        // remaining braces convert to that type, so the first one cannot be shortened like the
        // others.
        for (auto [texts, count] : {std::pair{a.EmailDesc, a.EmailDescCount}, {a.FtpDesc, a.FtpDescCount},
                                    {a.SmsDesc, a.SmsDescCount}, {a.DialDesc, a.DialDescCount},
                                    {a.PtzDesc, a.PtzDescCount}, {a.BeepDesc, a.BeepDescCount},
                                    {a.PopupWindowDesc, a.PopupWindowDescCount}})
            EXPECT_EQ(Texts(texts, count), (std::vector<std::string>{"Disable", "Enable"}));
        EXPECT_EQ(Size(Rules()), 5) << "not in the list until added";
    }
}

TEST_F(Setup4AlarmsTest, RulesAreAddedReplacedAndDeletedByNumber) {
    LoadDevice("7.43");
    const long rules = Rules();
    // Kept from before the deletion, to show below that rules move and are renumbered in place:
    // the record at position 2 with number 3 ends up at position 1 with number 2, under the same
    // address.
    ALARM_RULE* first = Rule(0);
    ALARM_RULE* third = Rule(2);
    // Deletion goes by position, not by number. The four remaining rules, formerly 2 to 5, close
    // the gap and become 1 to 4.
    ASSERT_EQ(setup->DeleteAlarmNotice(rules, 0), S_OK);
    ASSERT_EQ(Size(rules), 4);
    EXPECT_EQ(Rule(0)->RuleInfo.No, 1);
    EXPECT_EQ(Rule(1), third);
    EXPECT_EQ(third->RuleInfo.No, 2);
    EXPECT_EQ(Rule(3)->RuleInfo.No, 4);
    EXPECT_STREQ(first->RuleInfo.RuleName, "Front door") << "a deleted rule stays readable until the next Load";

    ALARM_RULE* replacement = NewRule();
    EXPECT_EQ(replacement->RuleInfo.No, 5);
    // Number 2 is taken, so adding this rule replaces the holder of that number at position 1 and
    // the size stays 4. Left at the proposed 5, it would have been appended.
    replacement->RuleInfo.No = 2;
    ASSERT_EQ(setup->AddAlarmNotice(rules, replacement), S_OK);
    EXPECT_EQ(Size(rules), 4);
    EXPECT_EQ(Rule(1), replacement);
    ALARM_RULE* appended = NewRule();
    // Number 9 belongs to no rule in the list, so the rule goes to the end, at position 4. No
    // empty places are made for the numbers between.
    appended->RuleInfo.No = 9;
    ASSERT_EQ(setup->AddAlarmNotice(rules, appended), S_OK);
    EXPECT_EQ(Size(rules), 5);
    EXPECT_EQ(Rule(4), appended);
}

TEST_F(Setup4AlarmsTest, UnknownHandlesAndIndexesChangeNothing) {
    // Starts at -1 so that the 0 checked below is known to be written by the call. Asking before a
    // Load succeeds and reports the absence of a model through the value alone.
    long config = -1;
    ASSERT_EQ(setup->get_AlarmConfig(&config), S_OK);
    EXPECT_EQ(config, 0);
    long size = -1;
    EXPECT_EQ(setup->GetRuleSetSize(0, &size), E_INVALIDARG) << "no model before a Load";

    LoadDevice("7.43");
    const long rules = Rules();
    ALARM_RULE* rule = Rule(0);
    const long events = rule->AlarmEventSet.AlarmEventData;
    ALARM_RULE* out = nullptr;
    ALARM_EVENT* event = nullptr;
    // These two live on the stack and were never handed out by the setup object, which is the
    // reason the calls below refuse them.
    ALARM_RULE outsider{};
    ALARM_EVENT stranger{};
    // A number close to a real handle is refused like any other unknown one. Handles of the wrong
    // kind, such as an event list where a rule list is expected, get the same answer.
    EXPECT_EQ(setup->GetRuleSetSize(rules + 8, &size), E_INVALIDARG);
    // With five rules the valid positions are 0 to 4, so 5 is the first one past the end and -1
    // the first one before the start.
    EXPECT_EQ(setup->GetRuleByIndex(rules, 5, &out), E_INVALIDARG);
    EXPECT_EQ(setup->GetRuleByIndex(rules, -1, &out), E_INVALIDARG);
    EXPECT_EQ(setup->GetRuleByIndex(events, 0, &out), E_INVALIDARG) << "an event list is no rule list";
    EXPECT_EQ(setup->AllocAlarmNotice(events, &out), E_INVALIDARG);
    EXPECT_EQ(setup->AddAlarmNotice(rules, &outsider), E_INVALIDARG) << "only the model's own rules";
    // This rule does come from the model, so its number alone is the reason for the refusal.
    // Numbers start at 1; neither 0 nor a negative one is accepted.
    ALARM_RULE* made = NewRule();
    made->RuleInfo.No = 0;
    EXPECT_EQ(setup->AddAlarmNotice(rules, made), E_INVALIDARG);
    made->RuleInfo.No = -7;
    EXPECT_EQ(setup->AddAlarmNotice(rules, made), E_INVALIDARG);
    EXPECT_EQ(setup->DeleteAlarmNotice(rules, 5), E_INVALIDARG);
    // Both ends of a clone are checked: the source, which comes first, and the target. A foreign
    // record is refused in either place.
    EXPECT_EQ(setup->CloneAlarmRule(&outsider, rule), E_INVALIDARG);
    EXPECT_EQ(setup->CloneAlarmRule(rule, &outsider), E_INVALIDARG);
    EXPECT_EQ(setup->AllocAlarmEventNotice(rules, &event), E_INVALIDARG);
    EXPECT_EQ(setup->AddAlarmEventNotice(events, &stranger), E_INVALIDARG);
    EXPECT_EQ(setup->GetEventByIndex(events, 1, &event), E_INVALIDARG);
    EXPECT_EQ(setup->DeleteAlarmEventNotice(events, -1), E_INVALIDARG);
    EXPECT_EQ(setup->ClearEventNotice(rules), E_INVALIDARG);
    // The handle is valid here and only the place for the result is missing, which has its own
    // code, E_POINTER, apart from E_INVALIDARG for bad handles, records and positions.
    EXPECT_EQ(setup->GetEventSetSize(events, nullptr), E_POINTER);
    EXPECT_EQ(setup->AllocAlarmNotice(rules, nullptr), E_POINTER);
    // After all the refusals the list still has its five rules, the first rule its one event, and
    // position 0 the same record. The rule made above was never let in.
    EXPECT_EQ(Size(rules), 5);
    EXPECT_EQ(Size(events), 1);
    EXPECT_EQ(Rule(0), rule);
}

// The alarm editor's modify flow: the old rule, a new one cloned from it
// whose events are cleared and made anew, and the new rule put in the old
// one's place. Every record handed out stays readable throughout (the
// sanitizer build checks it).
TEST_F(Setup4AlarmsTest, TheEditorsModifyFlowKeepsEveryRecordItHandedOut) {
    LoadDevice("7.43");
    const long rules = Rules();
    ALARM_RULE* old = Rule(0);
    ALARM_EVENT* oldEvent = Event(old, 0);
    ALARM_RULE* edited = NewRule();
    // The clone takes over the number too: the new rule came with 6 and now has 1. That number is
    // what later makes AddAlarmNotice put it in the old rule's place instead of at the end.
    ASSERT_EQ(setup->CloneAlarmRule(old, edited), S_OK);
    EXPECT_EQ(edited->RuleInfo.No, 1);
    EXPECT_STREQ(edited->RuleInfo.RuleName, "Front door");
    EXPECT_STREQ(edited->ActionConfig.EmailMotion[0], "guard@dvr.test");
    EXPECT_EQ(edited->Trigger.IntervalMaxCount, 0) << "the bounds stay the new rule's";
    // The target keeps an event list of its own, and cloning fills that list with pointers to the
    // source's events. Changing a field of a shared event would show in both rules, which is why
    // the flow clears the list and makes new events.
    const long editedEvents = edited->AlarmEventSet.AlarmEventData;
    ASSERT_EQ(Size(editedEvents), 1);
    EXPECT_EQ(Event(edited, 0), oldEvent) << "both rules share the event";

    ASSERT_EQ(setup->ClearEventNotice(editedEvents), S_OK);
    EXPECT_EQ(Size(editedEvents), 0);
    EXPECT_EQ(Size(old->AlarmEventSet.AlarmEventData), 1) << "the old rule keeps its events";
    const int motion = Position(edited->AlarmEventSet.SourceDesc, edited->AlarmEventSet.SourceDescCount, "Camera Motion");
    // After the clear, numbering starts again, so the new event gets number 1 although the old
    // rule still holds an event of its own.
    ALARM_EVENT* added = AddEvent(edited, motion, 3, ACTION_TYPE_FTP, 0);
    EXPECT_EQ(added->No, 1);
    std::strcpy(edited->RuleInfo.RuleName, "Front door, FTP");
    ASSERT_EQ(setup->AddAlarmNotice(rules, edited), S_OK);
    EXPECT_EQ(Size(rules), 5);
    EXPECT_EQ(Rule(0), edited);

    // What the editor still holds.
    EXPECT_STREQ(old->RuleInfo.RuleName, "Front door");
    EXPECT_EQ(oldEvent->SourceArg, 1);
    EXPECT_EQ(oldEvent->ActionIndex, ACTION_TYPE_EMAIL);
    EXPECT_EQ(added->SourceArg, 3);
    EXPECT_STREQ(old->RuleInfo.TypeDesc[old->RuleInfo.TypeIndex], "Anything -> E-Mail");

    ASSERT_EQ(setup->Save(), S_OK);
    // Cutting at "<trigger" leaves just the opening tag, so the check covers the rule's own
    // attributes and their order. It also shows that a 7.43 rule is written without type_list.
    EXPECT_EQ(RuleSet(0).substr(0, RuleSet(0).find("<trigger")),
              "<rule_set_list no=\"1\" desc=\"Front door, FTP\" stat=\"enable\" type=\"anything_to_email\" "
              "stat_list=\"disable,enable\">");
    EXPECT_NE(RuleSet(0).find("<rule no=\"1\" source_type=\"camera_motion\" source_arg=\"3\" action_type=\"ftp\" "
                              "action_arg=\"0\" />"),
              std::string::npos)
        << RuleSet(0);
    // Deleted and removed events are not freed either.
    ASSERT_EQ(setup->DeleteAlarmEventNotice(editedEvents, 0), S_OK);
    // The rule leaves the list only now, after Save, and both records are still read below through
    // the pointers taken before.
    ASSERT_EQ(setup->DeleteAlarmNotice(rules, 0), S_OK);
    EXPECT_EQ(added->SourceArg, 3);
    EXPECT_STREQ(edited->RuleInfo.RuleName, "Front door, FTP");
}

// A device's own tree of every version comes back from Load and Save as it
// was sent, with the attributes of the version.
TEST_F(Setup4AlarmsTest, EveryVersionsTreeSurvivesLoadAndSave) {
    // Each flag tells whether the version's tree carries a part: type_list and the ptz element up
    // to 6.20, type_list_property only in 6.10 and 6.20, and source_type_list in the rule lists up
    // to 6.50. Save must neither add a part the version lacks nor drop one it has.
    const struct {
        const char* api;
        bool typeList;
        bool properties;
        bool ptz;
        bool ruleLists;
    } cases[] = {
        {"6.00", true, false, true, true},  {"6.10", true, true, true, true},   {"6.20", true, true, true, true},
        {"6.30", false, false, false, true}, {"6.40", false, false, false, true}, {"6.42", false, false, false, true},
        {"6.50", false, false, false, true}, {"7.00", false, false, false, false}, {"7.40", false, false, false, false},
        {"7.43", false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.api);
        LoadDevice(c.api);
        // Taken as text because Save rewrites the same document, and a pointer into it would then
        // show the new state on both sides of the comparison.
        const std::string loaded = Printed(Doc());
        ASSERT_EQ(setup->Save(), S_OK);
        const std::string saved = Printed(Doc());
        EXPECT_EQ(saved, loaded);
        // A second Save from the same model must replace what the first one wrote. Elements
        // appended again instead of replaced would show up as a difference here.
        ASSERT_EQ(setup->Save(), S_OK);
        EXPECT_EQ(Printed(Doc()), saved) << "two Saves alike";
        // At yields "(none)" for an attribute that is missing, which tells it apart from one that
        // is present but empty.
        EXPECT_EQ(At(kRuleSets, "type_list") != "(none)", c.typeList);
        EXPECT_EQ(At(kRuleSets, "type_list_property") != "(none)", c.properties);
        EXPECT_EQ(XmlFindElement("supervision\\dvrinfo\\alarm\\rule_set_list\\action_config\\ptz", Doc()) != nullptr,
                  c.ptz);
        EXPECT_EQ(At("supervision\\dvrinfo\\alarm\\rule_set_list\\rule_list", "source_type_list") != "(none)",
                  c.ruleLists);
        // The name of the second rule holds bytes outside ASCII. They must come through the model
        // and back unchanged, without a conversion to another encoding.
        EXPECT_EQ(At(kRuleSets, "desc", 1), "\xE5\x89\x8D\xE9\x96\x80 motion");
    }
}

TEST_F(Setup4AlarmsTest, ReadsEachEventForm) {
    LoadDevice("7.43");
    ASSERT_EQ(Size(Rules()), 5);
    const ALARM_RULE* generic = Rule(0);
    // TypeIndex is a position in this rule's own TypeDesc, so the text is looked up through the
    // rule and not in a fixed table.
    EXPECT_STREQ(generic->RuleInfo.TypeDesc[generic->RuleInfo.TypeIndex], "Anything -> E-Mail");
    EXPECT_EQ(generic->Trigger.IntervalMaxCount, 10);
    EXPECT_EQ(generic->ActionConfig.EmailStatus, 1);
    EXPECT_EQ(generic->ActionConfig.BeepMax, 60);
    const ALARM_EVENT* e = Event(generic, 0);
    EXPECT_STREQ(generic->AlarmEventSet.SourceDesc[e->SourceIndex], "Camera Motion");
    EXPECT_EQ(std::vector<int>({e->No, e->SourceArg, e->ActionIndex, e->ActionArg}),
              (std::vector<int>{1, 1, ACTION_TYPE_EMAIL, 0}));

    const ALARM_RULE* motionPtz = Rule(1);
    EXPECT_STREQ(motionPtz->RuleInfo.RuleName, "\xE5\x89\x8D\xE9\x96\x80 motion");
    e = Event(motionPtz, 0);
    // The mask is a string of 300 characters, and comparing it as a std::string checks its length
    // along with its contents.
    EXPECT_EQ(std::string(e->MotionToPtz.MASK), std::string(300, 'F'));
    EXPECT_EQ(std::vector<int>({e->ActionIndex, e->ActionArg, e->MotionToPtz.PtzInfo.PresetPoint,
                                e->MotionToPtz.PtzInfo.duration, e->MotionToPtz.PtzInfo.ReturnPosition}),
              (std::vector<int>{ACTION_TYPE_CAMERA_PTZ, 3, 1, 10, 1}));

    // "M" 1,4 and "Q2" 7: one event per camera, its own source.
    const ALARM_RULE* motionCall = Rule(2);
    // One element yields three events, the main monitor's cameras before those of the quad. In a
    // motion call the camera is both source and picture, so camera 4 becomes source 4 and argument
    // 4, and all three share the element's duration of 10.
    ASSERT_EQ(Size(motionCall->AlarmEventSet.AlarmEventData), 3);
    std::vector<std::vector<int>> calls;
    for (int i = 0; i < 3; ++i) {
        e = Event(motionCall, i);
        calls.push_back({e->SourceArg, e->ActionIndex, e->ActionArg, e->CallMonitor.duration});
        EXPECT_STREQ(motionCall->AlarmEventSet.SourceDesc[e->SourceIndex], "Camera Motion");
    }
    EXPECT_EQ(calls, (std::vector<std::vector<int>>{{1, ACTION_TYPE_CALL_MAIN_MONITOR, 1, 10},
                                                    {4, ACTION_TYPE_CALL_MAIN_MONITOR, 4, 10},
                                                    {7, ACTION_TYPE_CALL_QUAD2_MONITOR, 7, 10}}));

    const ALARM_RULE* diPtz = Rule(3);
    e = Event(diPtz, 0);
    EXPECT_STREQ(diPtz->AlarmEventSet.SourceDesc[e->SourceIndex], "DI");
    EXPECT_EQ(e->DiToPtz.duration, 10);
    // An event read from a DI rule has no mask at all. MASK is null here, not an empty string, so
    // it has to be tested before it is read as text.
    EXPECT_EQ(e->MotionToPtz.MASK, nullptr);

    const ALARM_RULE* diCall = Rule(4);
    ASSERT_EQ(Size(diCall->AlarmEventSet.AlarmEventData), 2);
    e = Event(diCall, 1);
    // Here input and camera differ: input 2 calls camera 5 for 20. The number is 0 because the
    // elements of a call list have no "no" attribute to read it from.
    EXPECT_EQ(std::vector<int>({e->No, e->SourceArg, e->ActionIndex, e->ActionArg, e->CallMonitor.duration}),
              (std::vector<int>{0, 2, ACTION_TYPE_CALL_QUAD1_MONITOR, 5, 20}));
}

TEST_F(Setup4AlarmsTest, CallEventsAreGroupedAsTheDeviceKeepsThem) {
    LoadDevice("7.43");
    ALARM_RULE* diCall = Rule(4);
    const int di = Position(diCall->AlarmEventSet.SourceDesc, diCall->AlarmEventSet.SourceDescCount, "DI");
    ASSERT_EQ(setup->ClearEventNotice(diCall->AlarmEventSet.AlarmEventData), S_OK);
    // This event and the next name the same input and the same monitor, and an input shows one
    // camera there. The later one wins with both its values, so camera 5 for 10 gives way to
    // camera 3 for 20.
    AddEvent(diCall, di, 2, ACTION_TYPE_CALL_MAIN_MONITOR, 5, 10);
    AddEvent(diCall, di, 2, ACTION_TYPE_CALL_MAIN_MONITOR, 3, 20);
    AddEvent(diCall, di, 16, ACTION_TYPE_CALL_MAIN_MONITOR, 1, 30);  // no such input
    AddEvent(diCall, di, 4, ACTION_TYPE_CALL_QUAD3_MONITOR, 64, 30);  // no such camera
    AddEvent(diCall, di, 7, ACTION_TYPE_CALL_QUAD4_MONITOR, 0, 0);   // no time to show it

    ALARM_RULE* motionCall = Rule(2);
    const int motion =
        Position(motionCall->AlarmEventSet.SourceDesc, motionCall->AlarmEventSet.SourceDescCount, "Camera Motion");
    // Editing the record in place is enough: on Save, camera 7 moves from Q2 to Q4. The event
    // added next has duration 15, and since the rule has a single element with a single duration,
    // 15 replaces the 10 of the others as well.
    Event(motionCall, 2)->ActionIndex = ACTION_TYPE_CALL_QUAD4_MONITOR;
    AddEvent(motionCall, motion, 9, ACTION_TYPE_CALL_MAIN_MONITOR, 9, 15);
    ASSERT_EQ(setup->Save(), S_OK);

    TiXmlElement* diList = XmlFindElementFrom("rule_list", XmlFindElementAt(kRuleSets, Doc(), 4));
    // Only the second of the five events is left. The three with an input, a camera or a duration
    // out of range leave no element behind, not even an empty one.
    EXPECT_EQ(PrintedNode(diList->FirstChildElement()), "<rule di_no=\"2\" duration=\"20\" M=\"3\" />");
    EXPECT_EQ(diList->FirstChildElement()->NextSiblingElement(), nullptr);
    TiXmlElement* motionList = XmlFindElementFrom("rule_list", XmlFindElementAt(kRuleSets, Doc(), 2));
    // Unlike the DI form, which names just the monitor in use, the motion form writes all five
    // monitor attributes and leaves those without cameras empty.
    EXPECT_EQ(PrintedNode(motionList->FirstChildElement()),
              "<rule duration=\"15\" M=\"1,4,9\" Q1=\"\" Q2=\"\" Q3=\"\" Q4=\"7\" />");

    // A call rule without events keeps no "rule" element; one of a device
    // that offers no "DI" reads no events.
    ASSERT_EQ(setup->ClearEventNotice(motionCall->AlarmEventSet.AlarmEventData), S_OK);
    ASSERT_EQ(setup->Save(), S_OK);
    motionList = XmlFindElementFrom("rule_list", XmlFindElementAt(kRuleSets, Doc(), 2));
    EXPECT_EQ(motionList->FirstChildElement(), nullptr);
}

TEST_F(Setup4AlarmsTest, AWordTheTablesLackKeepsItsPlaceAndItsWord) {
    // A 6.10 rule with its own lists: a type and a source no table knows.
    LoadTree(Tree("6.10",
                  "<alarm><rule_set_list no=\"1\" desc=\"Tamper\" stat=\"enable\" type=\"camera_masking_to_do\" "
                  "stat_list=\"disable,enable\" type_list=\"anything_to_email,camera_masking_to_do,di_to_do\" "
                  "type_list_property=\"w,h,r\"><rule_list source_type_list=\"none,camera_tamper,di\" "
                  "action_type_list=\"none,do\" sys_event_list=\"warn,error\"><rule no=\"1\" source_type=\"camera_tamper\" "
                  "source_arg=\"2\" action_type=\"do\" action_arg=\"1\"/></rule_list></rule_set_list></alarm>"));
    const ALARM_RULE* rule = Rule(0);
    const RULE_INFO& info = rule->RuleInfo;
    // Known words get their display text and the unknown one stands for itself in its own
    // position. Skipping it would shift "DI -> DO" to position 1, and the rule's type would then
    // point at the wrong entry.
    EXPECT_EQ(Texts(info.TypeDesc, info.TypeDescCount),
              (std::vector<std::string>{"Anything -> E-Mail", "camera_masking_to_do", "DI -> DO"}));
    EXPECT_EQ(info.TypeIndex, 1);
    EXPECT_STREQ(info.TypeListProperty[info.TypeIndex], "h");
    EXPECT_EQ(Texts(rule->AlarmEventSet.SourceDesc, rule->AlarmEventSet.SourceDescCount),
              (std::vector<std::string>{"None", "camera_tamper", "DI"}));
    // The lists go back as this rule brought them, three types and three sources, and not as the
    // 13 types a new rule of 6.10 would offer.
    ASSERT_EQ(setup->Save(), S_OK);
    EXPECT_EQ(At(kRuleSets, "type"), "camera_masking_to_do");
    EXPECT_EQ(At(kRuleSets, "type_list"), "anything_to_email,camera_masking_to_do,di_to_do");
    EXPECT_EQ(At(kRuleSets, "type_list_property"), "w,h,r");
    EXPECT_EQ(At("supervision\\dvrinfo\\alarm\\rule_set_list\\rule_list", "source_type_list"), "none,camera_tamper,di");
}

// ---- The senders ("configuration") ----

std::string Configuration(const std::string& inside) {
    // The text has no rule_set_list, so a tree built from it tests the senders alone and its rule
    // list is empty.
    return "<alarm><configuration>" + inside + "</configuration></alarm>";
}

TEST_F(Setup4AlarmsTest, ReadsTheSendersAndWritesThemWithTheFixedLists) {
    LoadTree(Tree("7.43",
                  Configuration("<sms com_port=\"COM3\" baudrate=\"230400\" baudrate_list=\"9600,230400\"/>"
                                "<do do_count=\"2\" stat_list=\"disable,enable\" duration_list=\"5,10,30,60\">"
                                "<do no=\"2\" stat=\"enable\" duration=\"60\"/><do no=\"1\" stat=\"disable\" "
                                "duration=\"7\"/></do>"
                                "<di di_count=\"4\" stat_list=\"disable,nc,no,maybe\"><di no=\"1\" stat=\"nc\"/>"
                                "<di no=\"2\" stat=\"no\"/></di>"
                                "<email ip=\"mail.dvr.test\" smtp_auth=\"enable\" user=\"u\" passwd=\"p\" "
                                "sender=\"dvr@dvr.test\" smtp_auth_list=\"disable,enable\"/>"
                                "<ftp ip=\"ftp.dvr.test\" passive_mode=\"enable\"/>"
                                "<voicedialer com_port=\"enable\" dialmode=\"pulse\"/><other x=\"1\"/>")));
    _ALARM* a = Alarm();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->DiData.MaxDiCount, 4);
    // The unknown word stays at the end of the list in memory, but Save writes the fixed list, and
    // "maybe" is gone from the expected text below.
    EXPECT_EQ(Texts(a->DiData.StatDesc, a->DiData.StatDescCount),
              (std::vector<std::string>{"Disable", "NC", "NO", "maybe"}));
    ASSERT_EQ(a->DiData.SetCount, 2);
    // The status is a position in the list: "nc" is 1 and "no" is 2.
    EXPECT_EQ(std::vector<int>({a->DiData.Set[0].No, a->DiData.Set[0].StatusIndex, a->DiData.Set[1].No,
                                a->DiData.Set[1].StatusIndex}),
              (std::vector<int>{1, 1, 2, 2}));
    EXPECT_EQ(Texts(a->DoData.DurationDesc, a->DoData.DurationDescCount),
              (std::vector<std::string>{"5", "10", "30", "60"}));
    ASSERT_EQ(a->DoData.SetCount, 2);
    // The tree names output 2 before output 1, yet the records come ordered by number. For output
    // 1 the duration 7 is not in the list and falls back to position 0; for output 2 the 60 is
    // found at position 3.
    EXPECT_EQ(std::vector<int>({a->DoData.Set[0].No, a->DoData.Set[0].DurationIndex, a->DoData.Set[1].No,
                                a->DoData.Set[1].StatusIndex, a->DoData.Set[1].DurationIndex}),
              (std::vector<int>{1, 0, 2, 1, 3}));
    EXPECT_STREQ(a->Email.Sender, "dvr@dvr.test");
    EXPECT_EQ(a->Email.StatusIndex, 1);
    EXPECT_EQ(a->Ftp.StatusIndex, 1);
    // The tree has no passive_mode_list, so there are no texts to show. The word "enable" is
    // understood all the same, which is why the status above is 1.
    EXPECT_EQ(a->Ftp.FtpDescCount, 0);
    EXPECT_STREQ(a->Sms.ComPort, "COM3");
    // This position counts in the fixed list of eleven rates, where 230400 comes ninth. The list
    // from the tree has only two entries, so BaudRateDesc must not be indexed with it.
    EXPECT_EQ(a->Sms.BaudRateIndex, 8);
    EXPECT_EQ(Texts(a->Sms.BaudRateDesc, a->Sms.BaudRateDescCount), (std::vector<std::string>{"9600", "230400"}));
    EXPECT_EQ(a->Dial.ComPort, 1);
    EXPECT_EQ(a->Dial.StatusIndex, 1);

    // Position 1 of the loaded duration list is "10", the value expected for output 1 after the
    // Save.
    a->DoData.Set[0].DurationIndex = 1;
    a->Email.StatusIndex = 2;  // no word: the attribute is left out
    ASSERT_EQ(setup->Save(), S_OK);
    // Save builds the section anew in a fixed order, whatever order the tree had. The unknown
    // "other" element is gone, absent texts such as the FTP user are written empty, and the
    // attribute lists are the fixed ones.
    EXPECT_EQ(PrintedNode(XmlFindElement("supervision\\dvrinfo\\alarm\\configuration", Doc())),
              "<configuration><di di_count=\"4\" stat_list=\"disable,nc,no\"><di no=\"1\" stat=\"nc\" />"
              "<di no=\"2\" stat=\"no\" /></di>"
              "<do do_count=\"2\" stat_list=\"disable,enable\" duration_list=\"5,10,30,60,120,300,600,1800,3600\">"
              "<do no=\"1\" stat=\"disable\" duration=\"10\" /><do no=\"2\" stat=\"enable\" duration=\"60\" /></do>"
              "<email ip=\"mail.dvr.test\" user=\"u\" passwd=\"p\" sender=\"dvr@dvr.test\" "
              "smtp_auth_list=\"disable,enable\" />"
              "<ftp ip=\"ftp.dvr.test\" passive_mode=\"enable\" user=\"\" passwd=\"\" "
              "passive_mode_list=\"disable,enable\" />"
              "<sms com_port=\"COM3\" baudrate=\"230400\" "
              "baudrate_list=\"1200,2400,4800,9600,19200,38400,57600,115200,230400,460800,921600\" />"
              "<voicedialer com_port=\"enable\" dialmode=\"pulse\" dialmode_list=\"tone,pulse\" /></configuration>");
}

TEST_F(Setup4AlarmsTest, InputsAndOutputsHaveAPlaceOnlyForTheirOwnNumbers) {
    const struct {
        const char* name;
        std::string configuration;
        // The count follows the elements in the tree and not the usable ones. The second case has
        // five, with numbers 0, 17, 2, 2 and none, and counts 5, although only number 2 is written
        // back.
        int setCount;
        // Of two elements with the same number the first one stays, hence "nc" for input 2. A
        // state no table knows falls back to position 0, "disable", and a duration without any
        // list to position 0 of the fixed one, "5".
        const char* written;  // the "di" or "do" section after a Save
    } cases[] = {
        {"no inputs", "<di di_count=\"8\" stat_list=\"disable,nc,no\"/>", 0,
         "<di di_count=\"8\" stat_list=\"disable,nc,no\" />"},
        {"0, 17 and a repeated 2",
         "<di di_count=\"4\"><di no=\"0\" stat=\"nc\"/><di no=\"17\" stat=\"nc\"/><di no=\"2\" stat=\"nc\"/>"
         "<di no=\"2\" stat=\"no\"/><di stat=\"no\"/></di>",
         5, "<di di_count=\"4\" stat_list=\"disable,nc,no\"><di no=\"2\" stat=\"nc\" /></di>"},
        {"a state no table knows", "<di><di no=\"1\" stat=\"open\"/></di>", 1,
         "<di di_count=\"0\" stat_list=\"disable,nc,no\"><di no=\"1\" stat=\"disable\" /></di>"},
        // The hold time goes back as the text at its position in the DVR's
        // list, not in the fixed one.
        {"a list of its own", "<do do_count=\"1\" duration_list=\"10,60\"><do no=\"1\" stat=\"enable\" duration=\"60\"/></do>",
         1,
         "<do do_count=\"1\" stat_list=\"disable,enable\" duration_list=\"5,10,30,60,120,300,600,1800,3600\">"
         "<do no=\"1\" stat=\"enable\" duration=\"60\" /></do>"},
        {"no list at all", "<do do_count=\"1\"><do no=\"1\" duration=\"60\"/></do>", 1,
         "<do do_count=\"1\" stat_list=\"disable,enable\" duration_list=\"5,10,30,60,120,300,600,1800,3600\">"
         "<do no=\"1\" stat=\"disable\" duration=\"5\" /></do>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadTree(Tree("7.43", Configuration(c.configuration)));
        _ALARM* a = Alarm();
        // rfind with start position 0 can match only at the beginning, so this is a prefix test.
        // It decides which of the two sections the case looks at, both in the model and in the
        // document.
        const bool inputs = c.configuration.rfind("<di", 0) == 0;
        EXPECT_EQ(inputs ? a->DiData.SetCount : a->DoData.SetCount, c.setCount);
        ASSERT_EQ(setup->Save(), S_OK);
        EXPECT_EQ(PrintedNode(XmlFindElement(inputs ? "supervision\\dvrinfo\\alarm\\configuration\\di"
                                                    : "supervision\\dvrinfo\\alarm\\configuration\\do",
                                             Doc())),
                  c.written);
    }
}

TEST_F(Setup4AlarmsTest, TheLastConfigurationWinsAndRulesOfEveryAlarmJoin) {
    const std::string rule = "<rule_set_list no=\"1\" desc=\"r\"/>";
    LoadTree(Tree("7.43", "<alarm><configuration><sms com_port=\"COM1\"/><email user=\"first\"/></configuration>" +
                              rule + rule + "</alarm><alarm><configuration><email ip=\"second\"/></configuration>" +
                              rule + rule + "</alarm>"));
    _ALARM* a = Alarm();
    // The second configuration replaces the first as a whole. They are not merged, so the user and
    // the port given only in the first are empty afterwards.
    EXPECT_STREQ(a->Email.Ip, "second");
    EXPECT_STREQ(a->Email.User, "") << "what the last one lacks reads as reset";
    EXPECT_STREQ(a->Sms.ComPort, "");
    // All four rules carry number 1 and still all stay. Reading does not replace by number as
    // AddAlarmNotice does.
    EXPECT_EQ(Size(Rules()), 4);

    // A tree without an "alarm" element has an empty model and gets nothing.
    LoadTree(Tree("7.43", "<model model=\"4CH\"/>"));
    // Even without an "alarm" element there is a model with a working list handle, so callers see
    // an empty list and not an error. The Save below must not create the missing element.
    EXPECT_EQ(Size(Rules()), 0);
    const std::string before = Printed(Doc());
    ASSERT_EQ(setup->Save(), S_OK);
    EXPECT_EQ(Printed(Doc()), before);
}


// ---- Everything together against the simulator ----

TEST_F(Setup4AlarmsTest, EditsOfEveryFamilySurviveSaveAndLoad) {
    LoadDevice("7.43");
    // An independent copy parsed from the text. Doc() changes with the edits and the Save, and the
    // checks at the end need the tree as it first arrived.
    TiXmlDocument loaded;
    ASSERT_TRUE(XmlParse(&loaded, Printed(Doc()).c_str()));

    // A rule of each form, added the way the editor adds one.
    auto add = [&](const char* type, const char* name, const std::function<void(ALARM_RULE*, int, int)>& events) {
        // The order matters: type and name first, then the events through the rule's own list, and
        // the add last. Each added rule raises the size, so the five get the numbers 6 to 10. A
        // failed ASSERT ends this lambda only, not the test.
        ALARM_RULE* rule = NewRule();
        rule->RuleInfo.TypeIndex = Position(rule->RuleInfo.TypeDesc, rule->RuleInfo.TypeDescCount, type);
        ASSERT_GE(rule->RuleInfo.TypeIndex, 0) << type;
        std::strcpy(rule->RuleInfo.RuleName, name);
        rule->ActionConfig.BeepStatus = 1;
        rule->ActionConfig.BeepDuration = 9;
        const ALARM_EVENT_SET& set = rule->AlarmEventSet;
        // The two sources most forms need are looked up once and passed on. A callback that needs
        // another, such as "Storage", searches for it itself.
        events(rule, Position(set.SourceDesc, set.SourceDescCount, "Camera Motion"),
               Position(set.SourceDesc, set.SourceDescCount, "DI"));
        ASSERT_EQ(setup->AddAlarmNotice(Rules(), rule), S_OK);
    };
    add("Anything -> SMS", "Disk", [&](ALARM_RULE* r, int, int) {
        AddEvent(r, Position(r->AlarmEventSet.SourceDesc, r->AlarmEventSet.SourceDescCount, "Storage"), 0,
                 ACTION_TYPE_SMS, 0);
    });
    add("Camera Motion -> Camera PTZ", "Yard", [&](ALARM_RULE* r, int motion, int) {
        ALARM_EVENT* e = AddEvent(r, motion, 2, ACTION_TYPE_CAMERA_PTZ, 4);
        // Written after the event was added, which works because the list holds this same record.
        // The mask is much shorter than the 300 characters the device sends and must come back at
        // its own length.
        std::strcpy(e->MotionToPtz.MASK, "F0F0");
        // The values are assigned by position, so the order of the structure's members matters;
        // the last one is the duration of 15 read back at the end.
        e->MotionToPtz.PtzInfo = {0, 3, 1, 0, 15};
    });
    add("Camera Motion -> Call Monitor", "Hall", [&](ALARM_RULE* r, int motion, int) {
        // Both events use duration 5 on purpose, since a motion call rule keeps one duration for
        // all its monitors.
        AddEvent(r, motion, 2, ACTION_TYPE_CALL_MAIN_MONITOR, 2, 5);
        AddEvent(r, motion, 6, ACTION_TYPE_CALL_QUAD3_MONITOR, 6, 5);
    });
    add("DI -> Camera PTZ", "Gate PTZ", [&](ALARM_RULE* r, int, int di) {
        ALARM_EVENT* e = AddEvent(r, di, 3, ACTION_TYPE_CAMERA_PTZ, 4);
        e->DiToPtz = {0, 2, 1, 1, 30};
    });
    add("DI -> Call Monitor", "Bell", [&](ALARM_RULE* r, int, int di) {
        AddEvent(r, di, 1, ACTION_TYPE_CALL_MAIN_MONITOR, 2, 15);
    });
    ASSERT_EQ(Size(Rules()), 10);
    Alarm()->Email.StatusIndex = 0;

    // A user, a schedule rule and the watchdog.
    USER_INFO_DATA user{};
    std::strcpy(user.Name, "night");
    user.CamCount = 4;
    // With CamCount at 4 the valid camera positions are 0 to 3, so this sets the permission of the
    // last one.
    user.UserPerm[3].RemoteMonitor_Attr = 1;
    ASSERT_EQ(setup->SetUser(user, nullptr), S_OK);
    ScheduleRuleData schedule{};
    // The entry is read first and then changed, so that apart from FullRecordRate the values
    // written back are those the device already had.
    ASSERT_EQ(setup->GetScheduleRule(1, 0, &schedule), S_OK);
    schedule.FullRecordRate = 12;
    ASSERT_EQ(setup->SetScheduleRule(1, 0, schedule), S_OK);
    ASSERT_EQ(setup->SetDeviceInfo("watchdog", 0, "timeout", "7"), S_OK);
    ASSERT_EQ(setup->Save(), S_OK);
    const std::string saved = Printed(Doc());

    // Another object loads what the device kept.
    setup = platform::MakeComObject<RemoteSetup4>();
    ASSERT_EQ(setup->ConnectTo("127.0.0.1", dvr->Port(), "admin", kPassword), S_OK);
    ASSERT_EQ(setup->Load(), S_OK);
    EXPECT_EQ(Printed(Doc()), saved);
    ASSERT_EQ(Size(Rules()), 10);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // Five rules were added behind these, and rewriting the list must not touch the device's
        // own. Each is compared as text with its counterpart in the first tree.
        EXPECT_EQ(RuleSet(i), PrintedNode(XmlFindElementAt(kRuleSets, &loaded, i))) << "the device's rules unchanged";
    }
    const char* names[] = {"Disk", "Yard", "Hall", "Gate PTZ", "Bell"};
    // Only "Hall" has two events: it is stored as one element with a camera under M and one under
    // Q3, and reading splits it again.
    const long events[] = {1, 1, 2, 1, 1};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(names[i]);
        const ALARM_RULE* rule = Rule(5 + i);
        EXPECT_EQ(rule->RuleInfo.No, 6 + i);
        EXPECT_STREQ(rule->RuleInfo.RuleName, names[i]);
        EXPECT_EQ(rule->ActionConfig.BeepDuration, 9);
        EXPECT_EQ(Size(rule->AlarmEventSet.AlarmEventData), events[i]);
    }
    // The added rules stand at positions 5 to 9 in the order they were made, so 6 is "Yard", 7
    // "Hall", 8 "Gate PTZ" and 9 "Bell". Event 1 of "Hall" is the quad call with camera 6, as the
    // main monitor's comes first.
    EXPECT_STREQ(Event(Rule(6), 0)->MotionToPtz.MASK, "F0F0");
    EXPECT_EQ(Event(Rule(6), 0)->MotionToPtz.PtzInfo.duration, 15);
    EXPECT_EQ(Event(Rule(7), 1)->ActionArg, 6);
    EXPECT_EQ(Event(Rule(8), 0)->DiToPtz.AutoPan, 1);
    EXPECT_EQ(Event(Rule(9), 0)->CallMonitor.duration, 15);
    EXPECT_EQ(Alarm()->Email.StatusIndex, 0);

    USER_INFO_DATA read{};
    // The new user is found at index 2, behind the one at index 1 that is compared with the first
    // tree below.
    ASSERT_EQ(setup->GetUser(2, &read, nullptr), S_OK);
    EXPECT_STREQ(read.Name, "night");
    EXPECT_EQ(read.UserPerm[3].RemoteMonitor_Attr, 1);
    ASSERT_EQ(setup->GetScheduleRule(1, 0, &schedule), S_OK);
    EXPECT_EQ(schedule.FullRecordRate, 12);
    std::string watchdog;
    ASSERT_EQ(setup->GetDeviceInfo("watchdog", 0, "timeout", &watchdog), S_OK);
    EXPECT_EQ(watchdog, "7");
    // What nobody touched is as the device sent it.
    EXPECT_EQ(PrintedNode(XmlFindElement("supervision\\dvrinfo\\security", Doc())),
              PrintedNode(XmlFindElement("supervision\\dvrinfo\\security", &loaded)));
    EXPECT_EQ(PrintedNode(XmlFindElementAt("supervision\\userinfo\\user_list\\user", Doc(), 1)),
              PrintedNode(XmlFindElementAt("supervision\\userinfo\\user_list\\user", &loaded, 1)));
}

}  // namespace
