/*
 * Tests how the alarm popup and the query log list event rows, move through them and open a
 * playback window at a chosen row. Rows are written through a real event window on a fresh
 * temporary database, with a fake clock dating them, and the lists then read them back newest
 * first. Playback requests end in a fake window that records the calls made on it, so a test can
 * compare slot, camera and time. The two fixtures share a base that sets the global event window
 * before the list under test is built. Popup timing runs on a manual clock, so a test moves that
 * clock and then lets Qt process events. Table tests cover the wheel arithmetic and the choice of
 * playback start without any list window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QHeaderView>
#include <QTableView>
#include <QWheelEvent>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "cmsmain/EventGridFilter.h"
#include "cmsmain/EventRowModel.h"
#include "cmsmain/PlaybackOpening.h"
#include "cmsmain/TFORM_AlarmPopup.h"
#include "cmsmain/TFORM_Event.h"
#include "cmsmain/TFORM_QueryLog.h"
#include "platform/Clock.h"
#include "qenodvr-client/libqenodvr/DialogScript.h"
#include "support/TempHome.h"
#include "support/WaitFor.h"

using namespace std::chrono_literals;

namespace {

// The playback window as its openers see it: what they asked of it.
class FakePlayback final : public cmsmain::PlaybackWindow {
public:
    // The fake keeps ownership of this widget; a caller may show, hide or maximise it but must not
    // delete it.
    QWidget* Widget() override { return &widget; }
    // Only the number and the name are recorded; the other arguments are left unnamed, so no test
    // here checks the address or login passed on.
    bool AddServer(int number, const std::string& name, const std::string&, int, const std::string&,
                   const std::string&) override {
        calls.push_back("AddServer " + std::to_string(number) + " " + name);
        return true;
    }
    void Camname(int number, const std::vector<std::string>& names) override {
        calls.push_back("Camname " + std::to_string(number) + " " + std::to_string(names.size()));
    }
    void DefaultServer(int number, int camera, int year2000, int month, int day, int hour, int minute,
                       int second) override {
        // Stays empty until this call, so a comparison with eight values also proves that the call
        // was made. The year is counted from 2000, for example 24 for 2024.
        defaultServer = {number, camera, year2000, month, day, hour, minute, second};
    }
    // Closing just hides the widget. The popup is expected to notice that and release the window
    // itself once events are processed.
    void CloseClick() override { widget.hide(); }

    QWidget widget;
    std::vector<std::string> calls;
    std::vector<int> defaultServer;
};

// Makes fake playback windows and keeps a look at each.
struct PlaybackMaker {
    // The maker is copied into the window under test, so its records sit behind shared pointers:
    // what a copy adds is visible through the fixture's own maker. That is also why this can be
    // const and still record.
    std::unique_ptr<cmsmain::PlaybackWindow> operator()(QWidget*, int language) const {
        auto window = std::make_unique<FakePlayback>();
        made->push_back(window.get());
        languages->push_back(language);
        return window;
    }
    // These pointers do not own the windows. Once a playback window has been released its entry
    // dangles, and only the size of the vector may still be used.
    std::shared_ptr<std::vector<FakePlayback*>> made = std::make_shared<std::vector<FakePlayback*>>();
    std::shared_ptr<std::vector<int>> languages = std::make_shared<std::vector<int>>();
};

// Local time of the event rows: 2024-03-15 10:20:30 and on, one second a row.
std::time_t RowClock() {
    // The start is worked out once per process and shared by the tests, so a row's exact time
    // depends on how many rows earlier tests wrote. Tests that need a row's time read it back from
    // the database instead of assuming 10:20:30.
    static std::time_t next = [] {
        std::tm t{};
        t.tm_year = 124;
        t.tm_mon = 2;
        t.tm_mday = 15;
        t.tm_hour = 10;
        t.tm_min = 20;
        t.tm_sec = 30;
        // A negative value lets mktime decide whether daylight saving applies, so the local time
        // comes out as written in any time zone.
        t.tm_isdst = -1;
        return std::mktime(&t);
    }();
    return next++;
}

// Base of both list fixtures. Members are built in the order declared, so the dialog script exists
// before the event window and outlives it, and the base as a whole is ready before a derived
// fixture builds its own window.
class EventLists : public ::testing::Test {
protected:
    EventLists() : event(nullptr, Options()) {
        FORM_Event = &event;
        EXPECT_EQ(event.OpenEventDatabase(velmora::test::MakeTempDir()), cms::OpenOutcome::kCreated);
        event.SetRangeOption(0);
        dvrs = std::make_unique<DVR_LIST>();
        // Slot 1 is empty: the window numbers slot 2 as its second DVR.
        for (int slot : {0, 2}) {
            DVR_CONFIG& d = (*dvrs)[static_cast<std::size_t>(slot)];
            d.NAME = "DVR" + std::to_string(slot);
            d.IP = "10.0.0." + std::to_string(slot);
            d.CAM_COUNT = 4;
        }
    }
    // Runs before the members are destroyed, so the global does not point at a dead event window,
    // neither during teardown nor in the next test.
    ~EventLists() override { FORM_Event = nullptr; }

    // Static because it is called in the initialiser list, where it supplies the clock that the
    // event window is built with.
    static cms::EventDatabase::Options Options() {
        cms::EventDatabase::Options o;
        o.clock = RowClock;
        return o;
    }

    // A DVR popup alarm whose memo names it.
    void Alarm(const std::string& memo, int server = 0, int camera = 1) {
        // A failed assertion here leaves only this helper, not the calling test, which goes on and
        // fails later on its row counts.
        ASSERT_TRUE(event.WriteLog(1, 5, 1, 0, 1, server, camera, 0, 1, "", memo, "", 0, 1, 0));
    }

    dialog_test::DialogScript dialogs;
    TFORM_Event event;
    std::unique_ptr<DVR_LIST> dvrs;
    PlaybackMaker maker;
};

class AlarmPopup : public EventLists {
protected:
    // The services hold the address of the clock, so the clock must stay declared before the
    // popup: it is then built first and destroyed last.
    AlarmPopup() : popup(nullptr, Services()) { popup.SetServerList(dvrs.get()); }

    AlarmPopupServices Services() {
        AlarmPopupServices s;
        s.clock = &clock;
        // A fixed present of 2025-01-02 03:04:05, well away from the 2024 row times, so the two
        // cannot be mistaken for each other in a result.
        s.now = [] {
            std::tm t{};
            t.tm_year = 125;
            t.tm_mon = 0;
            t.tm_mday = 2;
            t.tm_hour = 3;
            t.tm_min = 4;
            t.tm_sec = 5;
            t.tm_isdst = -1;
            return std::mktime(&t);
        };
        s.playbackWindow = maker;
        return s;
    }

    // Moving the clock does not run the timer's work by itself; the event loop has to turn. The
    // second pass delivers what was posted while the first was running.
    void AdvanceTimer() {
        clock.Advance(2000ms);
        QApplication::processEvents();
        QApplication::processEvents();
    }
    std::string Memo() const { return popup.DBMemo1->toPlainText().toStdString(); }
    std::string Total() const { return popup.LABEL_Total->text().toStdString(); }

    platform::ManualClock clock;
    TFORM_AlarmPopup popup;
};

TEST_F(AlarmPopup, NewAlarmsAtTheTopKeepTheSelectedAlarmSelected) {
    for (const char* memo : {"one", "two", "three"}) Alarm(memo);
    popup.ShowAt(0, 0, 1024, 768);
    ASSERT_TRUE(popup.isVisible());
    EXPECT_EQ(Total(), "(1/3)");
    EXPECT_EQ(Memo(), "three") << "newest first";
    // Takes a row index counted from zero, not a distance: row 1 of three, two, one is "two",
    // shown as (2/3).
    popup.Navigate(1);
    EXPECT_EQ(Memo(), "two");
    EXPECT_EQ(Total(), "(2/3)");

    Alarm("four");
    Alarm("five");
    popup.Button5Click();
    EXPECT_TRUE(popup.UpdateTimerRunning());
    // One millisecond short of the delay, so the list must still hold its old three rows.
    clock.Advance(1999ms);
    QApplication::processEvents();
    EXPECT_EQ(popup.RowCount(), 3) << "Refresh lists again 2 s later";
    AdvanceTimer();
    EXPECT_EQ(popup.RowCount(), 5);
    EXPECT_EQ(Memo(), "two");
    // The list is now five, four, three, two, one. The selection follows the alarm and not the row
    // number, so "two" moves from index 1 to index 3, shown as (4/5).
    EXPECT_EQ(Total(), "(4/5)");
    EXPECT_FALSE(popup.UpdateTimerRunning()) << "one shot";
}

TEST_F(AlarmPopup, DeletingAcknowledgesTheSelectedAlarmAndTheLastLeavesZeroOfZero) {
    Alarm("one");
    Alarm("two");
    popup.ShowAt(0, 0, 800, 600);
    // The list reads two, one, so this selects "one" and the delete must leave "two" behind.
    popup.Navigate(1);
    popup.Button2Click();
    EXPECT_EQ(popup.RowCount(), 1);
    EXPECT_EQ(Memo(), "two");
    popup.Button2Click();
    EXPECT_EQ(popup.RowCount(), 0);
    EXPECT_EQ(Total(), "0/0");
    EXPECT_TRUE(event.Database().PopupRows().empty());

    Alarm("three");
    Alarm("four");
    popup.Button4Click();
    EXPECT_EQ(Total(), "0/0") << "Clear All acknowledges every alarm";
}

TEST_F(AlarmPopup, ReadsALongListAPageAtATime) {
    for (int i = 1; i <= 230; ++i) Alarm("alarm " + std::to_string(i));
    popup.ShowAt(0, 0, 800, 600);
    EXPECT_EQ(Total(), "(1/230)");
    EXPECT_EQ(Memo(), "alarm 230");
    popup.DBNavigator1->findChild<QPushButton*>("Last")->click();
    EXPECT_EQ(Total(), "(230/230)");
    EXPECT_EQ(Memo(), "alarm 1");
    // Row r of 230 shows alarm 230 - r, so row 149 is alarm 81. The new alarm pushes it to row
    // 150, which reads as (151/231).
    popup.Navigate(149);
    EXPECT_EQ(Memo(), "alarm 81");
    Alarm("new");
    popup.RefreshList();
    EXPECT_EQ(Total(), "(151/231)");
    EXPECT_EQ(Memo(), "alarm 81");
}

TEST_F(AlarmPopup, ShowsCentredOnTheMainWindowUnlessSuppressedOnceOrAModalDialogIsUp) {
    Alarm("one");
    popup.resize(400, 300);
    // The flag is used up by a single attempt to show, and is expected to be false again after it.
    popup.SuppressNextShow = true;
    popup.ShowAt(100, 50, 1001, 700);
    EXPECT_FALSE(popup.isVisible()) << "suppressed by setup";
    EXPECT_FALSE(popup.SuppressNextShow);

    QDialog modal;
    modal.setModal(true);
    modal.show();
    ASSERT_EQ(QApplication::activeModalWidget(), &modal);
    popup.ShowAt(100, 50, 1001, 700);
    EXPECT_FALSE(popup.isVisible()) << "never over a modal dialog";
    popup.Button5Click();
    AdvanceTimer();
    EXPECT_FALSE(popup.isVisible()) << "nor by its timer";
    modal.hide();

    popup.ShowAt(100, 50, 1001, 700);
    EXPECT_TRUE(popup.isVisible());
    // Half of the main window's size less half of the popup's: x is 100 + 500 - 200 = 400 and y is
    // 50 + 350 - 150 = 250. The odd width of 1001 halves to 500 by integer division.
    EXPECT_EQ(popup.pos(), QPoint(100 + 500 - 200, 50 + 350 - 150));
    popup.ShowAt(100, 50, 1001, 700);
    EXPECT_TRUE(popup.UpdateTimerRunning()) << "a visible popup refreshes 2 s later";
    popup.hide();

    // A dialog modal to one window (the playback window's download, say)
    // keeps the popup away while it is in front, not once the operator works
    // in another window.
    QWidget playback;
    QWidget elsewhere;
    playback.show();
    elsewhere.show();
    QDialog download(&playback);
    download.setWindowModality(Qt::WindowModal);
    download.show();
    download.activateWindow();
    // Activation goes through the window system and may arrive late, so the test waits for it;
    // asking the popup to show before then would check the wrong active window.
    ASSERT_TRUE(velmora::test::WaitFor([&] { return QApplication::activeWindow() == &download; }));
    popup.ShowAt(100, 50, 1001, 700);
    EXPECT_FALSE(popup.isVisible()) << "never over a modal dialog in front";
    elsewhere.activateWindow();
    ASSERT_TRUE(velmora::test::WaitFor([&] { return QApplication::activeWindow() == &elsewhere; }));
    popup.ShowAt(100, 50, 1001, 700);
    EXPECT_TRUE(popup.isVisible()) << "the download stands aside";
    download.hide();
}

TEST_F(AlarmPopup, ComesBackByItsTimerUnlessSuppressed) {
    Alarm("one");
    popup.Button5Click();
    popup.SuppressNextShow = true;
    // The first expiry only uses up the suppression. Refresh has to be pressed again, which works
    // on a hidden popup too, before the next expiry shows it.
    AdvanceTimer();
    EXPECT_FALSE(popup.isVisible());
    EXPECT_FALSE(popup.SuppressNextShow);
    popup.Button5Click();
    AdvanceTimer();
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(Memo(), "one");
}

TEST_F(AlarmPopup, PlaybackOnAVelmoraRowOpensItsDvrAtCameraZeroAtTheRowsTime) {
    // "Connected" of the DVR in slot 2: a velmora row without a camera.
    ASSERT_TRUE(event.WriteLog(3, 1, 2, 0, 0, 2, -1, 0, 1, "", "", "", 0, 0, 0));
    popup.ShowAt(0, 0, 800, 600);
    ASSERT_EQ(popup.RowCount(), 1);
    const std::string cmstime = event.Database().PopupRows()[0].cmstime;
    const auto when = cms::CmsTime::Parse(cmstime);
    ASSERT_TRUE(when);

    popup.Button3Click();
    ASSERT_EQ(maker.made->size(), 1u);
    FakePlayback* window = maker.made->back();
    EXPECT_EQ(window->calls, (std::vector<std::string>{"AddServer 0 DVR0", "Camname 0 4", "AddServer 1 DVR2",
                                                       "Camname 1 4"}));
    // Slot 2 is the second named DVR and so becomes number 1, and the row's camera of -1 becomes
    // camera 0.
    EXPECT_EQ(window->defaultServer,
              (std::vector<int>{1, 0, when->year - 2000, when->month, when->day, when->hour, when->minute,
                                when->second}));
    EXPECT_TRUE(window->widget.isVisible());

    popup.Button3Click();
    EXPECT_EQ(maker.made->size(), 1u) << "the open window is brought back";
    EXPECT_TRUE(window->widget.isMaximized());
    popup.Button5Click();
    popup.hide();
    AdvanceTimer();
    EXPECT_FALSE(popup.isVisible()) << "no coming back while its playback window is open";

    window->CloseClick();
    // The release happens in the event loop, not inside the close call. After it the local window
    // pointer is dangling, so the rest of the test looks only at how many windows were made.
    QApplication::processEvents();
    EXPECT_EQ(popup.Playback(), nullptr) << "released once hidden";
    popup.Button3Click();
    EXPECT_EQ(maker.made->size(), 2u);
}

TEST_F(AlarmPopup, PlaybackWithoutANamedDvrSaysSo) {
    Alarm("one");
    popup.ShowAt(0, 0, 800, 600);
    DVR_LIST none;
    // Replaces the two named DVRs of the fixture with a list that names none. The click must then
    // end in one message box, without asking the maker for a window.
    popup.SetServerList(&none);
    popup.Button3Click();
    EXPECT_EQ(dialogs.boxes, (std::vector<std::string>{"Velmora: No available server"}));
    EXPECT_TRUE(maker.made->empty());
}

TEST_F(AlarmPopup, TheWheelMovesOneRowANotchAndTheMiddleButtonDoesNothing) {
    for (const char* memo : {"one", "two", "three"}) Alarm(memo);
    popup.ShowAt(0, 0, 800, 600);
    QWidget* viewport = popup.DBGrid1->viewport();
    const QPointF at(20, 5);
    // A wheel notch is 120 units, negative towards the user. The event goes to the viewport
    // because that is where the grid receives its mouse input.
    QWheelEvent down(at, viewport->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &down);
    EXPECT_EQ(popup.CurrentRow(), 1) << "a turn towards the user: one row down";
    QWheelEvent up(at, viewport->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &up);
    EXPECT_EQ(popup.CurrentRow(), 0);

    // The press lands on the third row while the first is current, so a middle button that did
    // select would show up as row 2.
    const QRect third = popup.DBGrid1->visualRect(popup.DBGrid1->model()->index(2, 0));
    QMouseEvent middle(QEvent::MouseButtonPress, third.center(), viewport->mapToGlobal(third.center()),
                       Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &middle);
    EXPECT_EQ(popup.CurrentRow(), 0);
}

TEST(EventGridFilter, WheelStepsAddUpFinerTurnsToNotches) {
    struct Case {
        const char* name;
        std::vector<int> deltas;
        std::vector<int> steps;
    };
    const Case cases[] = {
        {"one notch each way", {-120, 120}, {1, -1}},
        {"two notches at once", {-240}, {2}},
        {"finer turns", {-40, -40, -40, -40}, {0, 0, 1, 0}},
        {"a turn back starts over", {-100, 30, 90}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Carries the part of a notch not yet used from one call to the next. Three turns of -40
        // make -120 and give one step down. A change of direction drops the remainder: after -100,
        // the turns 30 and 90 make 120 and give -1, whereas a plain sum of 20 would give no step.
        int rest = 0;
        std::vector<int> steps;
        for (int d : c.deltas) steps.push_back(cmsmain::EventGridFilter::WheelSteps(d, rest));
        EXPECT_EQ(steps, c.steps);
    }
}

TEST(PlaybackOpening, RowsChooseTheirDvrCameraAndMoment) {
    const cms::CmsTime rowTime{2024, 3, 15, 10, 20, 30};
    const cms::CmsTime now{2025, 1, 2, 3, 4, 5};
    auto row = [&](int param1, int server, int camera) {
        cms::EventRow r;
        r.param1 = param1;
        r.server = server;
        r.camera = camera;
        // The time is stored as text, so a case that expects rowTime back also checks that the
        // text parses to the same moment.
        r.cmstime = rowTime.Text();
        return r;
    };
    using cmsmain::PlaybackStart;
    struct Case {
        const char* name;
        cms::EventRow row;
        PlaybackStart popup;
        PlaybackStart log;
    };
    // Each start is slot, camera and moment. The two windows agree on a camera event but differ on
    // velmora rows: with a DVR given, the popup takes camera 0 at the row's time even if the row
    // names camera 5, while the log keeps the row's camera and has no moment when that is -1. With
    // no DVR but a camera, the popup uses the present and the log the row's time.
    const Case cases[] = {
        {"a camera event", row(1, 2, 3), {2, 3, rowTime}, {2, 3, rowTime}},
        {"a velmora row of a DVR", row(3, 2, -1), {2, 0, rowTime}, {2, -1, std::nullopt}},
        {"a velmora row naming a camera", row(3, 2, 5), {2, 0, rowTime}, {2, 5, rowTime}},
        {"no DVR, no camera", row(3, -1, -1), {0, -1, std::nullopt}, {0, 0, std::nullopt}},
        {"no DVR with a camera", row(3, -1, 4), {0, 4, now}, {0, 0, rowTime}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cmsmain::PopupPlaybackStart(c.row, now), c.popup);
        EXPECT_EQ(cmsmain::QueryLogPlaybackStart(c.row), c.log);
    }
}

TEST(PlaybackOpening, ASlotThatIsNotNamedOrOutOfRangeOpensTheFirstDvrToday) {
    DVR_LIST dvrs;
    dvrs[0].NAME = "first";
    dvrs[3].NAME = "second";
    const cms::CmsTime t{2024, 3, 15, 10, 20, 30};
    struct Case {
        int slot;
        std::vector<int> expected;
    };
    // Named slots are numbered in order, so slot 3 becomes DVR 1 and 2024 becomes 24. For an
    // unnamed slot or one outside the list the camera and time are dropped as well: camera 2 does
    // not survive, and all eight values are zero.
    const Case cases[] = {
        {3, {1, 2, 24, 3, 15, 10, 20, 30}},
        {1, {0, 0, 0, 0, 0, 0, 0, 0}},
        {64, {0, 0, 0, 0, 0, 0, 0, 0}},
        {-5, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        FakePlayback window;
        cmsmain::FillPlaybackWindow(window, dvrs, {c.slot, 2, t});
        EXPECT_EQ(window.defaultServer, c.expected);
    }
}

class QueryLog : public EventLists {
protected:
    QueryLog() {
        log.SetServerList(dvrs.get());
        log.SetPlaybackWindowMaker(maker);
    }
    // The range is wide enough to hold whatever times the shared row clock has reached, so a query
    // returns the rows of the test regardless of the order tests run in.
    cms::EventSearch Everything() const {
        cms::EventSearch s;
        s.from = {2000, 1, 1, 0, 0, 0};
        s.to = {2999, 1, 1, 0, 0, 0};
        s.includeCmsEvents = true;
        return s;
    }
    TFORM_QueryLog log;
};

TEST_F(QueryLog, PlaybackOnARowWhoseSlotWasClearedOpensTheFirstDvrToday) {
    Alarm("camera 1 of slot 2", 2, 1);
    ASSERT_EQ(log.RunQuery(cmsmain::LogQuery::Search(Everything())), S_OK);
    (*dvrs)[2] = DVR_CONFIG{};
    // The slot was cleared after the query, so the listed row still refers to slot 2. The list is
    // read at the click: only DVR0 is added, and the row's camera and time are not applied to it.
    log.Button3Click();
    ASSERT_EQ(maker.made->size(), 1u);
    EXPECT_EQ(maker.made->back()->defaultServer, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(maker.made->back()->calls, (std::vector<std::string>{"AddServer 0 DVR0", "Camname 0 4"}));
}

TEST_F(QueryLog, PlaybackOnACameraRowOpensItsDvrAndCameraAtItsTime) {
    Alarm("camera 3 of slot 2", 2, 3);
    ASSERT_EQ(log.RunQuery(cmsmain::LogQuery::Search(Everything())), S_OK);
    // The test's single row is looked up with the same search, which gives the time the clock
    // actually handed out.
    const auto when = cms::CmsTime::Parse(event.Database().SearchEvents(Everything())[0].cmstime);
    ASSERT_TRUE(when);
    log.Button3Click();
    ASSERT_EQ(maker.made->size(), 1u);
    EXPECT_EQ(maker.made->back()->defaultServer,
              (std::vector<int>{1, 3, when->year - 2000, when->month, when->day, when->hour, when->minute,
                                when->second}));
}

TEST_F(QueryLog, NoRecordKeepsTheWindowHiddenAndTheWheelMovesOneRow) {
    // An empty result is reported as a failure with a message box, and the same window must still
    // accept a later query that does find rows.
    EXPECT_EQ(log.RunQuery(cmsmain::LogQuery::Search(Everything())), E_FAIL);
    EXPECT_EQ(dialogs.boxes, (std::vector<std::string>{"Velmora: No Record"}));
    EXPECT_FALSE(log.isVisible());

    Alarm("one");
    Alarm("two");
    ASSERT_EQ(log.RunQuery(cmsmain::LogQuery::Search(Everything())), S_OK);
    QWidget* viewport = log.DBGrid1->viewport();
    QWheelEvent down(QPointF(10, 5), viewport->mapToGlobal(QPointF(10, 5)), {}, QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &down);
    EXPECT_EQ(log.CurrentRow(), 1);
    EXPECT_EQ(log.LABEL_Total->text(), "(2/2)");
}

TEST_F(QueryLog, OpensCentredOnTheScreenWithTheMessagesTakingTheWidth) {
    Alarm("Call the guard at the north gate and check the car park camera");
    ASSERT_EQ(log.RunQuery(cmsmain::LogQuery::Search(Everything())), S_OK);
    log.ShowPlaybackPanel(true);
    // Smaller than the test's screen, so it has room to be centred rather
    // than put in the screen's corner over the video.
    log.resize(600, 400);
    log.show();
    QApplication::processEvents();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint offCentre = log.geometry().center() - screen.center();
    // The small allowance covers rounding when centres of odd and even sizes are compared in whole
    // pixels.
    EXPECT_LE(offCentre.manhattanLength(), 4) << offCentre.x() << "," << offCentre.y();

    // At its own size the extra message pane is a narrow column and the
    // message column runs to the list's edge.
    log.resize(860, 480);
    // Lets the layout and the header settle after the resize; the widths read below would
    // otherwise be those of the old size.
    QApplication::processEvents();
    EXPECT_LE(log.Panel3->width(), log.width() / 4);
    const int message = log.DBGrid1->columnWidth(cmsmain::EventRowModel::kMessage);
    // The column's left edge plus its width must equal the visible width, which rules out both a
    // gap at the right and a column running past the edge.
    EXPECT_EQ(log.DBGrid1->horizontalHeader()->sectionPosition(cmsmain::EventRowModel::kMessage) + message,
              log.DBGrid1->viewport()->width());
}

}  // namespace
