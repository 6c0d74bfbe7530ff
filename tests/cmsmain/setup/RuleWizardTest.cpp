/*
 * Checks the alarm rule list of the setup form and the three wizard pages that add or modify a
 * rule: name and type, events, then monitor. The form works directly on the fixture's
 * configuration, but the pages edit a rule that is stored only when the last page is confirmed.
 * Wizard tests queue one script per page in the Recorder, in the order the pages will open, and
 * then click Add or Modify. Other tests build a single page around a rule of their own and call
 * its handlers. Sources and actions are stored counting from 0, while grids and labels count from
 * 1.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include "SetupTestSupport.h"
#include "cmsmain/NumberBox.h"
#include "cmsmain/TFORM_AlarmEventMotionMonitor.h"
#include "cmsmain/TFORM_AlarmEventMotionToZoom.h"
#include "cmsmain/TFORM_AlarmRule.h"
#include "cmsmain/TFORM_CMSSetup.h"
#include "support/TempHome.h"

namespace {

using setup_test::Drive;
using setup_test::Recorder;

// Source and action numbers count from 0: Ev(1, 0, 2, ...) is input 1 calling up camera 3. The
// action type is fixed at 1, shown as "Camera Zoom In".
CMS_ALARM_EVENT Ev(int type, int source, int action, const std::string& uuid, int duration = 15) {
    CMS_ALARM_EVENT e;
    e.SOURCE_TYPE = type;
    e.SOURCE_ARG = source;
    e.ACTION_TYPE = 1;
    e.ACTION_ARG = action;
    e.DVR_UUID = uuid;
    e.DURATION = duration;
    return e;
}

// Gives an enabled rule on "Main" with an interval of 10; tests change single fields afterwards
// where they need something else.
CMS_ALARM_RULE Rule(int no, const std::string& name, int type, std::vector<CMS_ALARM_EVENT> events = {}) {
    CMS_ALARM_RULE r;
    r.RULE_INFO.NO = no;
    r.RULE_INFO.NAME = name;
    r.RULE_INFO.STAT = 1;
    r.RULE_INFO.TYPE = type;
    r.RULE_INFO.MONITOR = "Main";
    r.INTERVAL = 10;
    r.EVENT_LIST = std::move(events);
    return r;
}

class RuleListTest : public ::testing::Test {
protected:
    // The DVRs differ in cameras, 4 against 16, so that switching between them visibly resizes the
    // grids. The settings file lies in a temporary directory.
    RuleListTest()
        : store(std::filesystem::path(velmora::test::MakeTempDir()) / "settings.ini"),
          dvrs(std::make_unique<DVR_LIST>()) {
        (*dvrs)[0] = Dvr("Gate", "uuid-gate", 4, 4);
        (*dvrs)[1] = Dvr("Yard", "uuid-yard", 16, 4);
        USER_MONITOR_DATA main;
        main.NAME = "Main";
        USER_MONITOR_DATA lobby;
        lobby.NAME = "Lobby";
        lobby.TYPE = cms::kScreenMonitor;
        config.CONFIG_DATA.MONITOR_LIST = {main, lobby};
    }
    static DVR_CONFIG Dvr(const char* name, const char* uuid, int cameras, int inputs) {
        DVR_CONFIG d;
        d.NAME = name;
        d.UUID = uuid;
        d.CAM_COUNT = cameras;
        d.DI_COUNT = inputs;
        return d;
    }
    // The form holds pointers to the fixture's DVRs and configuration, so these must outlive it.
    // Deleting or adding a rule shows in config without closing the form.
    std::unique_ptr<TFORM_CMSSetup> Open() {
        auto form = std::make_unique<TFORM_CMSSetup>(nullptr, dvrs.get(), &config, store);
        form->show();
        form->PAGECONTROL_Setup->setCurrentWidget(form->TABSHEET_AlarmNotice);
        return form;
    }
    // Reads the six columns as shown: row number, name, status, type, interval and monitor.
    std::vector<std::vector<std::string>> Rows(TFORM_CMSSetup& form) {
        std::vector<std::vector<std::string>> rows;
        for (int i = 0; i < form.LISTVIEW_AlarmRuleList->topLevelItemCount(); ++i) {
            std::vector<std::string> row;
            for (int c = 0; c < 6; ++c) row.push_back(form.LISTVIEW_AlarmRuleList->topLevelItem(i)->text(c).toStdString());
            rows.push_back(row);
        }
        return rows;
    }
    // Flattens the two levels into lines, with a trigger indented by two spaces under its event.
    // It also expects each event node to be open.
    static std::vector<std::string> Tree(TFORM_CMSSetup& form) {
        std::vector<std::string> lines;
        QTreeWidget* tree = form.TREEVIEW_AlarmDetailTree;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* top = tree->topLevelItem(i);
            lines.push_back(top->text(0).toStdString());
            EXPECT_TRUE(top->isExpanded());
            for (int k = 0; k < top->childCount(); ++k) lines.push_back("  " + top->child(k)->text(0).toStdString());
        }
        return lines;
    }

    platform::SettingsStore store;
    std::unique_ptr<DVR_LIST> dvrs;
    CMS_CONFIG_SET config;
    Recorder dialogs;
};

TEST_F(RuleListTest, TheListShowsEachRuleAndTheTreeItsEventsByRuns) {
    // Neighbouring events with the same source share a node: input 0 with cameras 1 and 2 becomes
    // "DI: 1" with "2,3", and input 3 with camera 0 becomes "DI: 4" with "1".
    config.ALARM.RULE_LIST = {
        Rule(7, "inputs", 1, {Ev(1, 0, 1, "uuid-gate"), Ev(1, 0, 2, "uuid-gate"), Ev(1, 3, 0, "uuid-gate")}),
        Rule(2, "motion", 0, {Ev(0, 4, 4, "uuid-yard")}), Rule(3, "odd", 5, {Ev(9, 0, 0, "uuid-yard")})};
    config.ALARM.RULE_LIST[1].RULE_INFO.STAT = 0;
    auto form = Open();
    // The first column is the position, not the stored NO, so rules 7, 2 and 3 show as 1, 2 and 3.
    // A type without a label, here 5, appears as its number.
    EXPECT_EQ(Rows(*form), (std::vector<std::vector<std::string>>{
                               {"1", "inputs", "Enable", "DI -> Camera Zoom In", "10", "Main"},
                               {"2", "motion", "Disable", "Camera Motion -> Camera Zoom In", "10", "Main"},
                               {"3", "odd", "Enable", "5", "10", "Main"}}));
    // Nothing has been selected yet: the form opens with the first rule's events in the tree.
    EXPECT_EQ(Tree(*form), (std::vector<std::string>{"Event:DI: 1", "  Trigger:Camera Zoom In: 2,3", "Event:DI: 4",
                                                     "  Trigger:Camera Zoom In: 1"}));
    form->LISTVIEW_AlarmRuleList->setCurrentItem(form->LISTVIEW_AlarmRuleList->topLevelItem(2));
    EXPECT_EQ(Tree(*form), (std::vector<std::string>{"Event:9: 1", "  Trigger:Camera Zoom In: 1"}));
}

TEST_F(RuleListTest, DeletingTheSecondOfThreeRulesRenumbersOnlyTheRows) {
    config.ALARM.RULE_LIST = {Rule(1, "a", 0), Rule(2, "b", 0), Rule(3, "c", 0)};
    auto form = Open();
    form->LISTVIEW_AlarmRuleList->setCurrentItem(form->LISTVIEW_AlarmRuleList->topLevelItem(1));
    QTest::mouseClick(form->BITBTN_AlarmDel, Qt::LeftButton);
    ASSERT_EQ(config.ALARM.RULE_LIST.size(), 2u);
    EXPECT_EQ(config.ALARM.RULE_LIST[1].RULE_INFO.NAME, "c");
    // NO belongs to the rule and does not follow its place: "c" keeps 3 although its row now shows
    // 2.
    EXPECT_EQ(config.ALARM.RULE_LIST[1].RULE_INFO.NO, 3);
    const auto rows = Rows(*form);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], "1");
    EXPECT_EQ(rows[1][0], "2");
    EXPECT_TRUE(dialogs.boxes.empty()) << "deleting asks nothing";
}

// Page 1: types the name and goes on.
Recorder::Script NameAndNext(const QString& name) {
    return Drive<TFORM_AlarmRule>([name](TFORM_AlarmRule& page) {
        // Typing must replace the name already there when a stored rule is modified; without the
        // selection it would be added to the old text.
        page.EDIT_Name->selectAll();
        QTest::keyClicks(page.EDIT_Name, name);
        QTest::mouseClick(page.BITBTN_Next, Qt::LeftButton);
    });
}
// Takes a pointer to member because the page does not exist yet when the script is queued; the
// button is looked up once it opens.
Recorder::Script Click2(QPushButton* TFORM_AlarmEventMotionToZoom::*button) {
    return Drive<TFORM_AlarmEventMotionToZoom>(
        [button](TFORM_AlarmEventMotionToZoom& page) { QTest::mouseClick(page.*button, Qt::LeftButton); });
}
// The same for page 3, whose buttons belong to another class.
Recorder::Script Click3(QPushButton* TFORM_AlarmEventMotionMonitor::*button) {
    return Drive<TFORM_AlarmEventMotionMonitor>(
        [button](TFORM_AlarmEventMotionMonitor& page) { QTest::mouseClick(page.*button, Qt::LeftButton); });
}

TEST_F(RuleListTest, AddingWalksThePagesAndAppendsTheRule) {
    config.ALARM.RULE_LIST = {Rule(1, "a", 0), Rule(2, "b", 0), Rule(5, "c", 0)};
    auto form = Open();
    dialogs.scripts.push_back(Drive<TFORM_AlarmRule>([](TFORM_AlarmRule& page) {
        // With rules 1, 2 and 5 stored the new one gets 4, the count plus one, and not the free 3
        // or the 6 after the highest.
        EXPECT_EQ(page.LABEL_RuleNo->text(), "4");
        EXPECT_EQ(page.CSPINEDIT_Interval->text(), "5");
        QTest::keyClicks(page.EDIT_Name, "Front door");
        page.COMBOBOX_Status->setCurrentIndex(1);
        page.COMBOBOX_Type->setCurrentIndex(0);
        QTest::mouseClick(page.BITBTN_Next, Qt::LeftButton);
    }));
    dialogs.scripts.push_back(Drive<TFORM_AlarmEventMotionToZoom>([](TFORM_AlarmEventMotionToZoom& page) {
        EXPECT_EQ(page.windowTitle(), "Camera Motion -> Camera Zoom In");
        // A header row and one row for each of the first DVR's four cameras; the second column
        // holds the mark.
        EXPECT_EQ(page.STRINGGRID_Event->rowCount(), 5);
        EXPECT_EQ(page.STRINGGRID_Event->columnCount(), 2);
        EXPECT_EQ(page.Cell(0, 0), "Camera");
        EXPECT_EQ(page.Cell(1, 0), "Status");
        EXPECT_EQ(page.CSPINEDIT_Duration->text(), "15");
        // ClickCell takes the row before the column, while Cell takes the column before the row.
        setup_test::ClickCell(page.STRINGGRID_Event, 1, 1);
        setup_test::ClickCell(page.STRINGGRID_Event, 3, 1);
        setup_test::ClickCell(page.STRINGGRID_Event, 4, 1);
        setup_test::ClickCell(page.STRINGGRID_Event, 4, 1);  // toggled off again
        // The second DVR's camera 2.
        page.COMBOBOX_DvrList->setCurrentIndex(1);
        // The change handler is called directly, as choosing an index from code does not count as
        // a user's choice in Qt.
        page.COMBOBOX_DvrListChange();
        EXPECT_EQ(page.STRINGGRID_Event->rowCount(), 17);
        setup_test::ClickCell(page.STRINGGRID_Event, 2, 1);
        QTest::mouseClick(page.BITBTN_Next, Qt::LeftButton);
    }));
    dialogs.scripts.push_back(Drive<TFORM_AlarmEventMotionMonitor>([](TFORM_AlarmEventMotionMonitor& page) {
        EXPECT_EQ(page.COMBOBOX_MultiMonitor->currentText(), "Main") << "an empty MONITOR selects the first";
        page.COMBOBOX_MultiMonitor->setCurrentIndex(1);
        QTest::mouseClick(page.BITBTN_Ok, Qt::LeftButton);
    }));
    QTest::mouseClick(form->BITBTN_AlarmAdd, Qt::LeftButton);
    // An empty queue shows that all three pages were opened and answered.
    EXPECT_TRUE(dialogs.scripts.empty());
    ASSERT_EQ(config.ALARM.RULE_LIST.size(), 4u);
    const CMS_ALARM_RULE& r = config.ALARM.RULE_LIST[3];
    EXPECT_EQ(r.RULE_INFO.NO, 4);
    EXPECT_EQ(r.RULE_INFO.NAME, "Front door");
    EXPECT_EQ(r.RULE_INFO.STAT, 1);
    EXPECT_EQ(r.RULE_INFO.MONITOR, "Lobby");
    EXPECT_EQ(r.INTERVAL, 5);
    ASSERT_EQ(r.EVENT_LIST.size(), 3u);
    // For motion, source and action are the same camera. Rows 1 and 3 of the first DVR give 0 and
    // 2, and row 2 of the second gives 1; the row clicked twice leaves no event.
    EXPECT_EQ(std::make_pair(r.EVENT_LIST[0].SOURCE_ARG, r.EVENT_LIST[0].ACTION_ARG), std::make_pair(0, 0));
    EXPECT_EQ(std::make_pair(r.EVENT_LIST[1].SOURCE_ARG, r.EVENT_LIST[1].ACTION_ARG), std::make_pair(2, 2));
    EXPECT_EQ(std::make_pair(r.EVENT_LIST[2].SOURCE_ARG, r.EVENT_LIST[2].ACTION_ARG), std::make_pair(1, 1));
    EXPECT_EQ(r.EVENT_LIST[1].DVR_UUID, "uuid-gate");
    EXPECT_EQ(r.EVENT_LIST[2].DVR_UUID, "uuid-yard");
    // Events are numbered from 1 through the whole rule, not anew for each DVR.
    EXPECT_EQ(r.EVENT_LIST[2].NO, 3);
    EXPECT_EQ(Rows(*form).size(), 4u);
}

TEST_F(RuleListTest, CancelOnThePagesLeavesTheStoredRuleAsItWas) {
    // Kept apart from the list so that the whole rule, events included, can be compared after each
    // cancelled run.
    const CMS_ALARM_RULE original = Rule(1, "kept", 0, {Ev(0, 1, 1, "uuid-gate", 30)});
    config.ALARM.RULE_LIST = {original};
    auto form = Open();
    // Page 2's Cancel after a new name on page 1.
    dialogs.scripts = {NameAndNext("renamed"), Click2(&TFORM_AlarmEventMotionToZoom::BITBTN_Cancel)};
    // Page 1 has already accepted the new name when page 2 is cancelled, so an unchanged list
    // shows that the pages do not write to the stored rule.
    QTest::mouseClick(form->BITBTN_AlarmModify, Qt::LeftButton);
    EXPECT_EQ(config.ALARM.RULE_LIST, std::vector<CMS_ALARM_RULE>{original});
    // Page 3's Cancel after new events on page 2.
    dialogs.scripts = {NameAndNext("renamed"), Drive<TFORM_AlarmEventMotionToZoom>([](TFORM_AlarmEventMotionToZoom& p) {
                           EXPECT_EQ(p.CSPINEDIT_Duration->text(), "30");
                           // Column 1, row 2 is marked because the stored event has camera 1
                           // counted from 0.
                           EXPECT_EQ(p.Cell(1, 2), "Y");
                           setup_test::ClickCell(p.STRINGGRID_Event, 3, 1);
                           QTest::mouseClick(p.BITBTN_Next, Qt::LeftButton);
                       }),
                       Click3(&TFORM_AlarmEventMotionMonitor::BITBTN_Cancel)};
    QTest::mouseClick(form->BITBTN_AlarmModify, Qt::LeftButton);
    EXPECT_EQ(config.ALARM.RULE_LIST, std::vector<CMS_ALARM_RULE>{original});
    // Two pages in the first run and three in the second, so each Cancel ended its run at once.
    EXPECT_EQ(dialogs.seen.size(), 5u);
}

TEST_F(RuleListTest, BackFromTheLastPageToTheFirstStoresTheRuleOnce) {
    config.ALARM.RULE_LIST = {Rule(1, "a", 0)};
    auto form = Open();
    // The pages open in the order 1, 2, 3, 2, 1, 2, 3, which takes seven scripts.
    dialogs.scripts = {NameAndNext("x"),
                       Click2(&TFORM_AlarmEventMotionToZoom::BITBTN_Next),
                       Click3(&TFORM_AlarmEventMotionMonitor::BITBTN_Back),
                       Click2(&TFORM_AlarmEventMotionToZoom::BITBTN_Back),
                       Drive<TFORM_AlarmRule>([](TFORM_AlarmRule& p) {
                           EXPECT_EQ(p.EDIT_Name->text(), "x") << "a page reached again shows the rule as left";
                           QTest::mouseClick(p.BITBTN_Next, Qt::LeftButton);
                       }),
                       Click2(&TFORM_AlarmEventMotionToZoom::BITBTN_Next),
                       Click3(&TFORM_AlarmEventMotionMonitor::BITBTN_Ok)};
    QTest::mouseClick(form->BITBTN_AlarmAdd, Qt::LeftButton);
    EXPECT_TRUE(dialogs.scripts.empty());
    // Page 3 was reached twice but confirmed once, so one rule joins the one already there.
    ASSERT_EQ(config.ALARM.RULE_LIST.size(), 2u);
    EXPECT_EQ(config.ALARM.RULE_LIST[1].RULE_INFO.NAME, "x");
    EXPECT_EQ(config.ALARM.RULE_LIST[1].RULE_INFO.MONITOR, "Main");
}

TEST(RulePages, TheIntervalBoxFiltersTypingAndResetsOnATypeChange) {
    CMS_ALARM_RULE rule = Rule(1, "r", 0);
    rule.INTERVAL = 40;
    // The page works on the rule it is given, without the setup form, and writes its values back
    // on Next.
    TFORM_AlarmRule page(nullptr, &rule);
    page.show();
    EXPECT_EQ(page.CSPINEDIT_Interval->text(), "40");
    struct Case {
        const char* typed;
        const char* shown;
    };
    // A letter is dropped, an emptied box falls back to 5, and 90000 is cut to 86400. The 1 typed
    // first in "1a2" is left standing, though it is below 5, or 12 could not be reached.
    for (const Case& c : {Case{"1a2", "12"}, Case{"", "5"}, Case{"90000", "86400"}}) {
        page.CSPINEDIT_Interval->selectAll();
        if (*c.typed) {
            QTest::keyClicks(page.CSPINEDIT_Interval, c.typed);
        } else {
            // Typing an empty string sends no key, so the selected text has to be deleted to empty
            // the box.
            QTest::keyClick(page.CSPINEDIT_Interval, Qt::Key_Delete);
        }
        EXPECT_EQ(page.CSPINEDIT_Interval->text(), c.shown) << c.typed;
    }
    page.CSPINEDIT_Interval->selectAll();
    QTest::keyClicks(page.CSPINEDIT_Interval, "300");
    page.COMBOBOX_Type->setCurrentIndex(1);
    // A change of type discards the 300 just typed and brings back the default of 5, which Next
    // then stores.
    page.COMBOBOX_TypeChange();
    EXPECT_EQ(page.CSPINEDIT_Interval->text(), "5");
    page.BITBTN_NextClick();
    EXPECT_EQ(page.result(), 1);
    EXPECT_EQ(rule.INTERVAL, 5);
    EXPECT_EQ(rule.RULE_INFO.TYPE, 1);
}

// Takes over the DVRs of the rule list fixture, but opens page 2 directly on a local rule.
class InputPageTest : public RuleListTest {};

TEST_F(InputPageTest, EachInputRowCallsUpOneCamera) {
    CMS_ALARM_RULE rule = Rule(1, "di", 1);
    TFORM_AlarmEventMotionToZoom page(nullptr, 0, dvrs.get(), &rule);
    page.show();
    page.COMBOBOX_DvrList->setCurrentIndex(1);
    page.COMBOBOX_DvrListChange();
    // For a rule of type 1 the grid is inputs by cameras: 4 inputs and 16 cameras, each with one
    // more for the headers.
    ASSERT_EQ(page.STRINGGRID_Event->rowCount(), 5);
    ASSERT_EQ(page.STRINGGRID_Event->columnCount(), 17);
    EXPECT_EQ(page.Cell(0, 0), "DI / Camera");
    EXPECT_EQ(page.windowTitle(), "DI -> Camera Zoom In");
    // Both clicks are in the row of input 2. The second moves the mark from camera 12 to camera 9,
    // since a row holds one mark, and the event stores them as 1 and 8.
    setup_test::ClickCell(page.STRINGGRID_Event, 2, 12);
    setup_test::ClickCell(page.STRINGGRID_Event, 2, 9);
    EXPECT_EQ(page.Cell(12, 2), "");
    EXPECT_EQ(page.Cell(9, 2), "Y");
    page.BITBTN_NextClick();
    ASSERT_EQ(rule.EVENT_LIST.size(), 1u);
    EXPECT_EQ(rule.EVENT_LIST[0].SOURCE_TYPE, 1);
    EXPECT_EQ(rule.EVENT_LIST[0].SOURCE_ARG, 1);
    EXPECT_EQ(rule.EVENT_LIST[0].ACTION_ARG, 8);
    EXPECT_EQ(rule.EVENT_LIST[0].DVR_UUID, "uuid-yard");
}

TEST_F(InputPageTest, MarksSurviveSwitchingDvrsAndUnknownDvrsDropOut) {
    // The second event names a DVR that is not in the list, so it has no grid in which it could be
    // shown.
    CMS_ALARM_RULE rule = Rule(1, "di", 1, {Ev(1, 0, 2, "uuid-gate", 10), Ev(1, 1, 1, "uuid-gone", 10)});
    TFORM_AlarmEventMotionToZoom page(nullptr, 0, dvrs.get(), &rule);
    page.show();
    EXPECT_EQ(page.CSPINEDIT_Duration->text(), "15") << "a duration of 10 shows 15";
    EXPECT_EQ(page.Cell(3, 1), "Y");
    setup_test::ClickCell(page.STRINGGRID_Event, 4, 4);
    page.COMBOBOX_DvrList->setCurrentIndex(1);
    page.COMBOBOX_DvrListChange();
    // The cell marked for the first DVR is blank for the second: marks are kept for each DVR and
    // return when it is chosen again.
    EXPECT_EQ(page.Cell(3, 1), "");
    setup_test::ClickCell(page.STRINGGRID_Event, 1, 16);
    page.COMBOBOX_DvrList->setCurrentIndex(0);
    page.COMBOBOX_DvrListChange();
    EXPECT_EQ(page.Cell(3, 1), "Y");
    EXPECT_EQ(page.Cell(4, 4), "Y");
    page.CSPINEDIT_Duration->selectAll();
    QTest::keyClicks(page.CSPINEDIT_Duration, "20");
    page.BITBTN_NextClick();
    // Two events from the first DVR, the loaded one and input 4 with camera 4, then one from the
    // second. The event of the unknown DVR is not written back.
    ASSERT_EQ(rule.EVENT_LIST.size(), 3u);
    EXPECT_EQ(rule.EVENT_LIST[0].DVR_UUID, "uuid-gate");
    EXPECT_EQ(rule.EVENT_LIST[1].SOURCE_ARG, 3);
    EXPECT_EQ(rule.EVENT_LIST[2].DVR_UUID, "uuid-yard");
    EXPECT_EQ(rule.EVENT_LIST[2].ACTION_ARG, 15);
    // The page has a single duration, which replaces that of the loaded event as well as setting
    // the new ones.
    for (const auto& e : rule.EVENT_LIST) EXPECT_EQ(e.DURATION, 20);
}

TEST(RulePages, TheMonitorPageSelectsTheRulesScreenOrNone) {
    std::vector<USER_MONITOR_DATA> screens(2);
    screens[0].NAME = "Main";
    screens[1].NAME = "Lobby";
    CMS_ALARM_RULE rule;
    rule.RULE_INFO.MONITOR = "Lobby";
    {
        TFORM_AlarmEventMotionMonitor page(nullptr, &screens, &rule);
        page.show();
        EXPECT_EQ(page.COMBOBOX_MultiMonitor->currentText(), "Lobby");
    }
    rule.RULE_INFO.MONITOR = "Deleted";
    TFORM_AlarmEventMotionMonitor page(nullptr, &screens, &rule);
    page.show();
    // A name that matches no screen selects nothing, unlike an empty one, which selects the first.
    EXPECT_EQ(page.COMBOBOX_MultiMonitor->currentIndex(), -1);
    // With no selection OK still closes the page with 1, but leaves MONITOR alone instead of
    // clearing it.
    page.BITBTN_OkClick();
    EXPECT_EQ(page.result(), 1);
    EXPECT_EQ(rule.RULE_INFO.MONITOR, "Deleted") << "OK without a choice keeps the screen";
}

}  // namespace
