// Every form and dialog velmora opens, at the default font on a 1280x1024
// screen: no label, button, header or combo item may cut its text. A form
// added to the program (the remote setup forms, say) gets a row in Forms()
// below; a dialog a form runs while it opens is walked as it comes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QScreen>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DvrServer.h"
#include "TextFit.h"
#include "cmsmain/Dialogs.h"
#include "cmsmain/EmapViewerHost.h"
#include "cmsmain/TFORM_AddServer.h"
#include "cmsmain/TFORM_AlarmEventMotionMonitor.h"
#include "cmsmain/TFORM_AlarmEventMotionToZoom.h"
#include "cmsmain/TFORM_AlarmPopup.h"
#include "cmsmain/TFORM_AlarmRule.h"
#include "cmsmain/TFORM_CMSSetup.h"
#include "cmsmain/TFORM_EnterName.h"
#include "cmsmain/TFORM_Event.h"
#include "cmsmain/TFORM_Map.h"
#include "cmsmain/TFORM_Monitor.h"
#include "cmsmain/TFORM_MultiScreenSetup.h"
#include "cmsmain/TFORM_PackagePassword.h"
#include "cmsmain/TFORM_Passwd.h"
#include "cmsmain/TFORM_Profile.h"
#include "cmsmain/TFORM_QueryLog.h"
#include "cmsmain/TFORM_QuickTag.h"
#include "cmsmain/TFORM_Sequencer.h"
#include "cmsmain/TFORM_Setup.h"
#include "cmsmain/TFORM_SetupMenu.h"
#include "cmsmain/TFORM_Wait.h"
#include "cmsmain/mainwindow/MainWindowFixture.h"
#include "libcms/config/VelmoraXml.h"
#include "libcms/forms/TFORM_Prompt.h"
#include "platform/SettingsStore.h"
#include "qenodvr-client/RemoteMonitor1/MonitorFixture.h"
#include "qenodvr-client/RemotePlayback3/TFORM_Download.h"
#include "qenodvr-client/RemotePlayback3/TFORM_RemoteEventQuery.h"
#include "qenodvr-client/RemotePlayback3/TFORM_SelCam.h"
#include "qenodvr-client/RemotePlayback3/TSaveImage.h"
#include "qenodvr-client/RemotePlayback3/Thxrplaybackcm.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4AlarmEventSetup.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4Motion.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4Schedule.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4ScheduleDialog.h"
#include "qenodvr-client/libqenodvr/TFORM_CopyCam.h"
#include "qenodvr-client/libqenodvr/TFORM_DoControl.h"
#include "qenodvr-client/libqenodvr/TFORM_Popupwindow.h"
#include "qenodvr-client/libqenodvr/TFORM_SequencerOrderSet.h"
#include "qenodvr-client/libqenodvr/TFORM_SequencerSetup.h"
#include "qenodvr-client/libqenodvr/TFORM_SequncerGroupConfig.h"
#include "qenodvr-client/libqenodvr/TFORM_SnapShot.h"
#include "qenodvr-client/libqenodvr/TFORM_VoiceCall.h"
#include "support/FakePlaybackStream.h"
#include "support/TempHome.h"
#include "support/WaitFor.h"

namespace {

namespace fs = std::filesystem;
using velmora::test::FormOpener;

using velmora::test::FormBag;
using velmora::test::OpenedWindows;
using velmora::test::Shown;

// Leaves the third member of FormOpener at its default of false, so the opener promises at least
// one text to measure.
FormOpener Row(const char* name, std::function<OpenedWindows(FormBag&)> open) { return {name, std::move(open)}; }
// Fills the aggregate in member order, name, open, pictureTextsOnly, so the trailing true marks a
// form whose texts are all pictures.
FormOpener PictureTextsOnly(const char* name, std::function<OpenedWindows(FormBag&)> open) {
    return {name, std::move(open), true};
}

// Fills slots 0 to 2 of the list and leaves the others as constructed, so a caller that also
// passes a count must pass 3. The result is a unique_ptr so that it can go into FormBag::Keep or
// straight into the DvrList member of an event form.
std::unique_ptr<DVR_LIST> SomeDvrs() {
    auto dvrs = std::make_unique<DVR_LIST>();
    const char* names[] = {"Lobby", "Car Park North", "Gate"};
    for (int i = 0; i < 3; ++i) {
        DVR_CONFIG& d = (*dvrs)[static_cast<std::size_t>(i)];
        d.NAME = names[i];
        d.IP = "127.0.0.1";
        d.PORT = 9;  // the discard port: nothing answers
        d.USER_NAME = "admin";
        d.USER_PASSWD = "admin";
        d.ENABLED = 1;
        // Gives the slots distinct ids, "{uuid-0}" to "{uuid-2}", so no two entries can be taken
        // for the same DVR.
        d.UUID = "{uuid-" + std::to_string(i) + "}";
        d.CAM_COUNT = 16;
        d.DI_COUNT = 4;
        d.DO_COUNT = 2;
        for (int c = 0; c < 16; ++c) {
            // Index 0 holds "Camera 1" and index 15 "Camera 16": the arrays count from zero, the
            // captions from one. The loop bound equals CAM_COUNT above.
            d.ALIAS_NAME[static_cast<std::size_t>(c)] = "Camera " + std::to_string(c + 1);
            d.CAM_NAME[static_cast<std::size_t>(c)] = "Camera " + std::to_string(c + 1);
        }
    }
    return dvrs;
}

// A week rule on events and a fully recording range rule.
std::vector<ScheduleRuleData> FormScheduleRules() {
    std::vector<ScheduleRuleData> rules(2);
    for (int r = 0; r < 2; ++r) {
        ScheduleRuleData& rule = rules[std::size_t(r)];
        rule.RuleNo = r + 1;
        rule.ScheduleType = r == 0 ? SCHEDULE_TYPE_WEEK : SCHEDULE_TYPE_RANGE;
        // The test on r sits in the loop condition, so only the first rule gets entries 1 to 5 of
        // Days set; the range rule skips the loop entirely.
        for (int d = 1; d < 6 && r == 0; ++d) rule.Days[d] = 1;
        rule.StartTime = {2024, 3, 0, 9, 8, 5, 0, 0};
        rule.EndTime = {2024, 3, 0, 11, 24, 0, 0, 0};
        rule.RecordType = r == 0 ? SCHEDULE_EVENT_RECORD : SCHEDULE_FULL_RECORD;
        rule.Motion = rule.Di = 1;
        rule.EventNotOccurMode = SCHEDULE_PRE_POST_REC;
        rule.PreRec = 5;
        rule.PostRec = 3;
        // Both counts must match the number of entries the next loop writes. The lists then hold 0
        // to 10, which includes the chosen PreRec of 5 and PostRec of 3.
        rule.PreRecNum = rule.PostRecNum = 11;
        for (int i = 0; i < 11; ++i) rule.PreRecList[i] = rule.PostRecList[i] = i;
    }
    return rules;
}

// Two screens, the first with the default TYPE and the second with kScreenMonitor. The alarm rules
// of the environment setup row refer to them by NAME, so a renamed screen must be renamed there
// too.
std::vector<USER_MONITOR_DATA> SomeScreens() {
    USER_MONITOR_DATA main;
    main.NAME = "CMS Main";
    main.SCREEN_ID = 1;
    USER_MONITOR_DATA second;
    second.NAME = "Monitor 2";
    second.SCREEN_ID = 2;
    second.TYPE = cms::kScreenMonitor;
    return {main, second};
}

// Answers the e-map viewer's questions without a DVR behind it: every device lookup gives null,
// every motion switch reads as on, and the profile folder is a temporary one made together with
// the host.
class NoDevices final : public cmsmain::EmapViewerHost {
public:
    fs::path EmapProfileFolder() const override { return folder; }
    CDvrDevice* EmapDevice(int) const override { return nullptr; }
    bool EmapMotionSwitch(int, int) const override { return true; }
    // The same 1024x768 to which the e-map row resizes the viewer's panel; keep the two in step.
    QRect EmapVideoArea() const override { return QRect(0, 0, 1024, 768); }
    void EmapViewerClosed() override {}
    // The interface wants a mutable clock from a const method. The cast is legal because the bag
    // creates the host as a non-const object, so its clock member is not const either.
    platform::Clock& EmapClock() const override { return const_cast<platform::ManualClock&>(clock); }
    fs::path folder = velmora::test::MakeTempDir("emap");
    platform::ManualClock clock;
};

// DVR devices with recording streams, as the main window hands them to its
// dialogs.
struct Devices {
    // Builds two devices of 16 cameras each, with a stream reporting the same 16. The host names
    // are the ones Tour() puts in its calls, so each tour entry names a device from this list.
    Devices() {
        for (const char* host : {"10.0.0.1", "10.0.0.2"}) {
            DEVICEINFO info;
            info.name = host;
            info.host = host;
            for (int c = 0; c < 16; ++c) info.cameras.push_back({"Camera " + std::to_string(c + 1), 0});
            auto device = std::make_unique<CDvrDevice>(info);
            // The device receives the stream only after its camera count is set, so it is never
            // attached to one still reporting another number.
            auto stream = platform::MakeComObject<device_test::RecordingStream>();
            stream->cameraCount = 16;
            device->stream = stream;
            devices.push_back(std::move(device));
        }
    }
    // Hands out borrowed pointers in list order. They stay valid only while this object lives, so
    // a row must make Devices in the bag before the form that takes the list.
    std::vector<CDvrDevice*> List() const {
        std::vector<CDvrDevice*> out;
        for (const auto& d : devices) out.push_back(d.get());
        return out;
    }
    std::vector<std::unique_ptr<CDvrDevice>> devices;
};

// The event database holder with a day's events of three DVRs and of the
// program itself, as the alarm popup and the log query list them.
TFORM_Event* EventsOfADay(FormBag& bag) {
    // Ties the global FORM_Event to the life of the event form. The destructor body runs before
    // the member is destroyed, so the global is already null when the object behind it goes away.
    struct Holder {
        Holder() {
            event.OpenEventDatabase(velmora::test::MakeTempDir("events"));
            // The event form owns this list; the query log and the alarm popup borrow it through
            // DvrList.get().
            event.DvrList = SomeDvrs();
            FORM_Event = &event;
        }
        ~Holder() { FORM_Event = nullptr; }
        TFORM_Event event;
    };
    // The caller makes its form after this holder, so the bag releases that form first, while
    // FORM_Event and the DVR list are still there.
    TFORM_Event& event = bag.Make<Holder>()->event;
    for (int i = 0; i < 12; ++i) {
        // The DVR and the second argument of WriteLog both follow i % 3, so DVR 0 gets only 5, DVR
        // 1 only 6 and DVR 2 only 7. For i = 4 the entry is DVR 1, camera 5, number 6.
        const int server = i % 3;
        const int camera = i % 16 + 1;
        // Motion, video loss and input alarms of the DVRs, each with the
        // message its rule gives it, and the program's own start.
        event.WriteLog(1, 5 + i % 3, 1, 0, 1, server, camera, 0, 1, "",
                       "Call the guard at the north gate and check the car park camera", "", 0, 1, 0);
    }
    // Passes -1 for both server and camera, since this entry belongs to no DVR. EveryEvent() has
    // to ask for the program's events to cover it.
    event.WriteLog(4, 10, 0, 0, 0, -1, -1, 0, 0, "Head Office", "", "", 0, 0, 0);
    return &event;
}

// A range of nearly a thousand years takes in the entries of EventsOfADay() whatever day the test
// runs on, and includeCmsEvents adds the program's own one.
cms::EventSearch EveryEvent() {
    cms::EventSearch s;
    s.from = {2000, 1, 1, 0, 0, 0};
    s.to = {2999, 1, 1, 0, 0, 0};
    s.includeCmsEvents = true;
    return s;
}

// A tour of 20 calls, enough for its list to scroll.
SEQUENCER_GROUP Tour() {
    SEQUENCER_GROUP group;
    for (int i = 0; i < 20; ++i) {
        group[std::size_t(i)].DVR = i % 2 ? "10.0.0.2" : "10.0.0.1";
        group[std::size_t(i)].CAM = i % 16;
        group[std::size_t(i)].DURATION = 10 + i;
    }
    return group;
}

qenodvr::sequencer::Groups Tours() {
    qenodvr::sequencer::Groups groups;
    // Iterates by reference so that the assignment changes the array itself; every group ends up
    // with the same 20 calls.
    for (SEQUENCER_GROUP& g : groups) g = Tour();
    return groups;
}

// The table WalkForms goes through, one row per form. A lambda builds nothing until its row is
// opened, and puts what the form needs into the bag before the form itself, because the bag
// releases the last item first. Whatever a form receives by pointer or reference must live in the
// bag too: the lambda returns while the form is still open, and its locals are gone by then.
std::vector<FormOpener> Forms() {
    return {
        Row("profile manager",
            [](FormBag& bag) {
                auto* event = bag.Make<TFORM_Event>();
                FORM_Event = event;
                const fs::path base = fs::path(velmora::test::MakeTempDir("data")) / "Velmora";
                cmsmain::ProfileServices s;
                // Reports 2^40 bytes free, whatever the disk of the test machine has. The
                // conversion to int64_t comes before the shift because 40 places do not fit a
                // 32-bit int.
                s.freeBytes = [](const std::string&) { return std::int64_t(1) << 40; };
                s.displayWidth = [] { return std::optional<int>(1280); };
                // Captures the path by value, since the service may be called after this lambda
                // has returned.
                s.profileList.baseFolder = [base] { return std::optional<fs::path>(base); };
                s.profileList.versionFolderName = [] { return std::string("2.30"); };
                return Shown(bag.Make<TFORM_Profile>(nullptr, s));
            }),
        Row("profile setup",
            [](FormBag& bag) {
                return Shown(bag.Make<TFORM_Passwd>(nullptr, velmora::test::MakeTempDir("root"), "", "", ""));
            }),
        Row("profile name", [](FormBag& bag) { return Shown(bag.Make<TFORM_EnterName>(nullptr)); }),
        Row("package password (export)",
            [](FormBag& bag) {
                return Shown(bag.Make<TFORM_PackagePassword>(nullptr, TFORM_PackagePassword::Mode::kExport));
            }),
        Row("package password (import)",
            [](FormBag& bag) {
                return Shown(bag.Make<TFORM_PackagePassword>(nullptr, TFORM_PackagePassword::Mode::kImport));
            }),
        Row("password prompt", [](FormBag& bag) { return Shown(bag.Make<TFORM_Prompt>(nullptr, "Administrator")); }),
        Row("main window",
            [](FormBag& bag) {
                auto* fixture = bag.Make<main_test::MainFixture>();
                // Must be set before OpenAndShow(), which opens the window. The one display has
                // the size the test demands of the real screen.
                fixture->displays = {{0, 0, 1280, 1024}};
                // The fixture shows the window itself, so the row lists it directly instead of
                // going through Shown().
                return OpenedWindows{fixture->OpenAndShow()};
            }),
        Row("setup menu",
            [](FormBag& bag) {
                // Keep() moves ownership into the bag and returns the raw pointer the form is
                // given.
                auto* dvrs = bag.Keep(SomeDvrs());
                auto* set = bag.Make<CMS_CONFIG_SET>();
                set->CONFIG_DATA.MONITOR_LIST = SomeScreens();
                // The form gets the addresses of this flag and of the count below, so both are bag
                // items rather than locals.
                auto* changed = bag.Make<bool>(false);
                // Equals the number of slots SomeDvrs() fills.
                auto* count = bag.Make<int>(3);
                auto* store = bag.Make<platform::SettingsStore>(fs::path(velmora::test::MakeTempDir("settings")) / "s.ini");
                TFORM_SetupMenu::Services s;
                s.settings = store;
                return Shown(bag.Make<TFORM_SetupMenu>(nullptr, (fs::path(velmora::test::MakeTempDir("views")) / "Velmora.xml").string(),
                                                       set, dvrs, changed, count, s));
            }),
        Row("DVR setup",
            [](FormBag& bag) {
                auto* dvrs = bag.Keep(SomeDvrs());
                auto* count = bag.Make<int>(3);
                return Shown(bag.Make<TFORM_Setup>(nullptr, dvrs, count));
            }),
        Row("DVR setup without DVRs (add dialog)",
            [](FormBag& bag) {
                auto* dvrs = bag.Make<DVR_LIST>();
                // Agrees with the empty list above, in contrast to the 3 of the previous row. A
                // dialog the form runs in this state is walked through the dialog hook.
                auto* count = bag.Make<int>(0);
                return Shown(bag.Make<TFORM_Setup>(nullptr, dvrs, count));
            }),
        Row("add DVR",
            [](FormBag& bag) {
                auto* dvrs = bag.Keep(SomeDvrs());
                return Shown(bag.Make<TFORM_AddServer>(nullptr, dvrs));
            }),
        Row("environment setup",
            [](FormBag& bag) {
                auto* dvrs = bag.Keep(SomeDvrs());
                auto* set = bag.Make<CMS_CONFIG_SET>();
                set->CONFIG_DATA.MONITOR_LIST = SomeScreens();
                // The monitor names are those of SomeScreens(), so each rule points at a screen
                // the configuration really holds.
                const struct {
                    const char* name;
                    int type;
                    const char* monitor;
                } rules[] = {{"Front door motion", 0, "CMS Main"},
                             {"Loading bay input", 1, "Monitor 2"},
                             {"Car park north", 0, "Monitor 2"}};
                for (const auto& r : rules) {
                    CMS_ALARM_RULE rule;
                    // Numbered from the list size before the push, which gives the three rules 1,
                    // 2 and 3.
                    rule.RULE_INFO.NO = static_cast<int32_t>(set->ALARM.RULE_LIST.size()) + 1;
                    rule.RULE_INFO.NAME = r.name;
                    rule.RULE_INFO.STAT = 1;
                    rule.RULE_INFO.TYPE = r.type;
                    rule.RULE_INFO.MONITOR = r.monitor;
                    rule.INTERVAL = 30;
                    set->ALARM.RULE_LIST.push_back(rule);
                }
                auto* store = bag.Make<platform::SettingsStore>(fs::path(velmora::test::MakeTempDir("settings")) / "s.ini");
                return Shown(bag.Make<TFORM_CMSSetup>(nullptr, dvrs, set, *store));
            }),
        Row("rule wizard: rule",
            [](FormBag& bag) { return Shown(bag.Make<TFORM_AlarmRule>(nullptr, bag.Make<CMS_ALARM_RULE>())); }),
        Row("rule wizard: events",
            [](FormBag& bag) {
                auto* dvrs = bag.Keep(SomeDvrs());
                // The inner Make runs while the arguments are evaluated, before the outer one adds
                // the form. The rule therefore precedes the form in the bag and outlives it; other
                // rows nest their calls for the same reason.
                return Shown(bag.Make<TFORM_AlarmEventMotionToZoom>(nullptr, 0, dvrs, bag.Make<CMS_ALARM_RULE>()));
            }),
        Row("rule wizard: monitor",
            [](FormBag& bag) {
                // Copies the screens into a bag item, because the form takes a pointer to the
                // vector.
                auto* screens = bag.Make<std::vector<USER_MONITOR_DATA>>(SomeScreens());
                return Shown(bag.Make<TFORM_AlarmEventMotionMonitor>(nullptr, screens, bag.Make<CMS_ALARM_RULE>()));
            }),
        Row("multi-screen setup",
            [](FormBag& bag) {
                auto* data = bag.Make<CMS_CONFIG_DATA>();
                data->MONITOR_LIST = SomeScreens();
                // Matches both the two entries of MONITOR_LIST and the two screen captions passed
                // to the form.
                data->SCREEN_COUNT = 2;
                return Shown(bag.Make<TFORM_MultiScreenSetup>(
                    nullptr, std::vector<std::string>{"Screen 1 (1280x1024)", "Screen 2 (1920x1080)"}, data));
            }),
        Row("query log",
            [](FormBag& bag) {
                TFORM_Event* events = EventsOfADay(bag);
                auto* log = bag.Make<TFORM_QueryLog>();
                log->SetServerList(events->DvrList.get());
                // Runs before the window is shown and walked, so the results of the query are part
                // of what is measured.
                log->RunQuery(cmsmain::LogQuery::Search(EveryEvent()));
                // Opens the playback panel so that its texts are looked at as well; the walk
                // counts only shown widgets.
                log->ShowPlaybackPanel(true);
                return Shown(log);
            }),
        Row("alarm popup",
            [](FormBag& bag) {
                TFORM_Event* events = EventsOfADay(bag);
                auto* popup = bag.Make<TFORM_AlarmPopup>();
                popup->SetServerList(events->DvrList.get());
                // Gives the popup the whole 1280x1024 screen as its area; Shown() then lets it
                // settle and lists it.
                popup->ShowAt(0, 0, 1280, 1024);
                return Shown(popup);
            }),
        Row("quick tag", [](FormBag& bag) { return Shown(bag.Make<TFORM_QuickTag>(nullptr, "[Last]")); }),
        Row("tour", [](FormBag& bag) { return Shown(bag.Make<TFORM_Sequencer>()); }),
        Row("wait", [](FormBag& bag) { return Shown(bag.Make<TFORM_Wait>()); }),
        PictureTextsOnly("e-map viewer",
            [](FormBag& bag) {
                auto* host = bag.Make<NoDevices>();
                auto* dvrs = bag.Keep(SomeDvrs());
                auto* view = bag.Make<TFORM_Map>(nullptr, 3, *dvrs, *host);
                view->PANEL_Main->resize(1024, 768);
                // The walk gets the panel rather than the form object, which stays in the bag as
                // its owner's handle.
                return Shown(view->PANEL_Main);
            }),
        Row("single camera",
            [](FormBag& bag) { return Shown(bag.Make<TFORM_Monitor>(nullptr, "127.0.0.1", 9, "admin", "admin", 3)); }),
        Row("monitor window",
            [](FormBag& bag) {
                auto* fixture = bag.Make<monitor_test::MonitorFixture>();
                // Open() of the fixture returns the window to check, so no Shown() is needed here.
                return OpenedWindows{fixture->Open()};
            }),
        Row("playback window",
            [](FormBag& bag) {
                auto stream = platform::MakeComObject<testing_support::FakePlaybackStream>();
                stream->state = RMPB_STATE_INIT;
                // Parks a counted reference in the bag. The deleter does not delete the object: it
                // clears its captured pointer, which drops that reference, and it is mutable so
                // that it can. The window is made later and released earlier, so the stream
                // outlasts it.
                bag.items.push_back(std::shared_ptr<void>(stream.get(), [stream](void*) mutable { stream = {}; }));
                PlaybackWindowServices services;
                services.clock = bag.Make<platform::ManualClock>();
                // Captures a plain pointer, which the reference parked in the bag keeps valid.
                // Each call adds a reference for the receiver, as COM expects of an out parameter;
                // without it the receiver's Release would take away one that belongs to the bag.
                services.makeStream = [raw = stream.get()](IRemotePlaybackStream** s) {
                    *s = raw;
                    (*s)->AddRef();
                    return S_OK;
                };
                // A fixed day keeps the dates in the window, and so the widths measured, the same
                // on every run.
                services.today = [] { return playback::Today{2024, 3, 9}; };
                auto* window = bag.Make<Thxrplaybackcm>(nullptr, services);
                window->AddServer(0, "Lobby", "127.0.0.1", 9, "admin", "admin");
                return Shown(window);
            }),
        Row("download",
            [](FormBag& bag) {
                // A DVR with two days of recordings, listed before the walk.
                dvrsim::DeviceState state;
                // Four channels, matching the four camera names given to the dialog below.
                state.channels = 4;
                state.calendar.end = "2024-03-09";
                // Two days ending on the 9th: 8 and 9 March 2024.
                state.calendar.days = 2;
                auto* dvr = bag.Make<dvrsim::DvrServer>(state);
                // Changes the first channel only. On day 9 row 8 of minutes becomes sixty '2'
                // marks; day 8 keeps what the simulator made.
                dvr->Update([](dvrsim::DeviceState& s) {
                    for (dvrsim::RecordedDay& d : s.recordings[0]) {
                        if (d.day == 9) d.minutes[8].assign(60, '2');
                    }
                });
                dvr->Start();
                // A shared_ptr built with a deleter runs it even for a null pointer, so this item
                // is a pure clean-up step. Its place in the bag sets the order: the dialog goes
                // first, then the server is stopped, then it is destroyed.
                bag.items.push_back(std::shared_ptr<void>(nullptr, [dvr](void*) { dvr->Stop(); }));
                // Port() is read after Start(), and "240309" is the last day of the calendar
                // above, so the dialog asks for a day the server has recordings for.
                auto* dialog = bag.Make<TFORM_Download>(nullptr, "127.0.0.1", dvr->Port(), "admin", "admin", "240309",
                                                        std::vector<long>{0, 1},
                                                        std::vector<std::string>{"Lobby", "Car Park North", "Gate", "Dock"});
                dialog->show();
                // The list arrives from the server after the dialog is up, so the walk has to wait
                // for this caption. The comparison is exact: if the dialog's wording changes, this
                // line must follow.
                velmora::test::WaitFor([&] { return dialog->LABEL_Waiting->text() == "Get Query List Finished"; });
                return Shown(dialog);
            }),
        Row("event query", [](FormBag& bag) { return Shown(bag.Make<TFORM_RemoteEventQuery>(nullptr, 16, 16)); }),
        Row("camera selection",
            [](FormBag& bag) {
                auto stream = platform::MakeComObject<testing_support::FakePlaybackStream>();
                // Keeps the stream alive past the dialog, which receives only a raw pointer; the
                // playback row does the same.
                bag.items.push_back(std::shared_ptr<void>(stream.get(), [stream](void*) mutable { stream = {}; }));
                auto* names = bag.Make<cams>();
                for (int i = 0; i < 16; ++i) names->name[std::size_t(i)] = "Camera " + std::to_string(i + 1);
                // The selection and the hour below are passed by reference, so they have to
                // outlive this lambda.
                auto* selection = bag.Make<std::vector<long>>(std::vector<long>{0, 1});
                auto* hour = bag.Make<int>(13);
                // PartsToDate() returns an optional; dereferencing it is fine here because 9 March
                // 2024 is a valid date.
                const DATE day = *platform::PartsToDate({2024, 3, 9, 0, 0, 0, 0});
                return Shown(bag.Make<TFORM_SelCam>(nullptr, stream.get(), *names, day, *selection, 16, *hour));
            }),
        PictureTextsOnly("save image",
            [](FormBag& bag) { return Shown(bag.Make<TSaveImage>(nullptr, std::vector<long>{0, 1, 2, 3}, 4)); }),
        Row("alarm event picker",
            [](FormBag& bag) {
                // The parentheses inside make_shared make this a vector of 16 default items, not
                // one item of value 16. The form gets data() and the same count, so the vector
                // must not grow afterwards.
                auto* items = bag.Make<std::vector<TFRAME_SelectDevice::DEVICE_STATUS>>(16);
                for (int i = 0; i < 16; ++i) (*items)[std::size_t(i)].Caption = "Camera " + std::to_string(i + 1);
                return Shown(bag.Make<TFORM_K7RSUI4AlarmEventSetup>(nullptr, items->data(), 16));
            }),
        Row("detection",
            [](FormBag& bag) {
                return Shown(bag.Make<TFORM_K7RSUI4Motion>(nullptr, remotesetup4::SERVER_INFO{"127.0.0.1", 9, "admin", "admin"}));
            }),
        Row("schedule list",
            [](FormBag& bag) {
                auto* list = bag.Make<TFORM_K7RSUI4Schedule>(nullptr, FormScheduleRules(), 30, nullptr);
                return Shown(list);
            }),
        Row("schedule wizard",
            [](FormBag& bag) {
                // An event rule of 7.00: every event box on the last page.
                return Shown(bag.Make<TFORM_K7RSUI4ScheduleDialog>(nullptr, FormScheduleRules(), 0, 1, 30, 0, 700, nullptr));
            }),
        Row("date select", [](FormBag& bag) { return Shown(bag.Make<TFORM_K7RSUI4DateSelect>(nullptr)); }),
        Row("copy cameras", [](FormBag& bag) { return Shown(bag.Make<TFORM_CopyCam>(nullptr)); }),
        Row("outputs",
            [](FormBag& bag) {
                auto* devices = bag.Make<Devices>();
                // List() returns a vector of borrowed pointers. The devices were put in the bag
                // first, the clock comes next and the form last, so both outlive the form.
                return Shown(bag.Make<TFORM_DoControl>(nullptr, devices->List(), *bag.Make<platform::ManualClock>()));
            }),
        Row("popup window", [](FormBag& bag) { return Shown(bag.Make<TFORM_Popupwindow>(nullptr)); }),
        Row("snapshot", [](FormBag& bag) { return Shown(bag.Make<TFORM_SnapShot>(nullptr)); }),
        Row("tour setup",
            [](FormBag& bag) {
                auto* devices = bag.Make<Devices>();
                auto* groups = bag.Make<qenodvr::sequencer::Groups>(Tours());
                // Bag items again, because the setup form takes pointers to the groups and to this
                // number.
                auto* split = bag.Make<int32_t>(0);
                return Shown(bag.Make<TFORM_SequencerSetup>(nullptr, devices->List(), groups, split));
            }),
        Row("tour group",
            [](FormBag& bag) {
                auto* devices = bag.Make<Devices>();
                auto* groups = bag.Make<qenodvr::sequencer::Groups>(Tours());
                return Shown(bag.Make<TFORM_SequncerGroupConfig>(nullptr, devices->List(), 0, groups));
            }),
        Row("tour order",
            [](FormBag& bag) { return Shown(bag.Make<TFORM_SequencerOrderSet>(nullptr, bag.Make<SEQUENCER_GROUP>(Tour()))); }),
        Row("two-way audio",
            [](FormBag& bag) {
                // Takes the factory function itself, not a call object, along with a manual clock
                // that time does not advance by itself.
                return Shown(bag.Make<TFORM_VoiceCall>(nullptr, "Front Gate", "127.0.0.1", "admin", "admin",
                                                       qenodvr::CreateVoiceCall,
                                                       *bag.Make<platform::ManualClock>()));
            }),
    };
}

// Checks the screen first and stops if it differs, since the room a form gets depends on it. It
// then walks the whole table and reports every cut text at once, so one run shows all the places
// to mend.
TEST(VelmoraForms, EveryFormShowsItsTextsWhole) {
    ASSERT_EQ(QApplication::primaryScreen()->geometry(), QRect(0, 0, 1280, 1024));
    const velmora::test::FormsWalked walked = velmora::test::WalkForms(Forms());
    // Without this check a form that showed nothing would pass, as it has no cut texts either.
    for (const auto& [form, texts] : walked.checked) EXPECT_GT(texts, 0) << form << " showed no text";
    EXPECT_TRUE(walked.clipped.empty()) << walked.clipped.size() << " cut texts:\n"
                                        << velmora::test::Describe(walked.clipped);
}

}  // namespace
