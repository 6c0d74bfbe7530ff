/*
 * Builds two status-grid context menus in one call and checks their structure and their wiring.
 * Tagged callbacks append to one shared list, so a fixed sequence of signals shows that an item
 * reaches its handler and that the handler belongs to the right menu. For each menu the structure
 * is checked before the actions are triggered.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTableWidget>
#include <QWidget>

#include <string>
#include <vector>

#include "qenodvr-client/libqenodvr/StatusGrids.h"

namespace {

// Both windows build their status-grid menus here: names, captions, the
// order of the items and which handler each item reaches are what the
// windows' settings and tests rely on.
TEST(StatusGridMenus, BothMenusCarryTheWindowsNamesAndReachTheirOwnHandlers) {
    QWidget owner;
    auto* log = new QTableWidget(&owner);
    std::vector<std::string> calls;
    // The tag is captured by value because the callbacks outlive this lambda's parameter; the list
    // is captured by reference so both menus write to the same one.
    auto handlers = [&calls](const std::string& tag) {
        return qenodvr::AutoScrollMenuHandlers{[&calls, tag] { calls.push_back(tag + " popup"); },
                                               [&calls, tag] { calls.push_back(tag + " on"); },
                                               [&calls, tag] { calls.push_back(tag + " off"); },
                                               [&calls, tag] { calls.push_back(tag + " clear"); }};
    };
    const qenodvr::StatusGridMenus menus =
        qenodvr::BuildStatusGridMenus(&owner, log, handlers("events"), handlers("log"));

    struct Case {
        const qenodvr::AutoScrollMenu* menu;
        const char* tag;
        const char* name;
        const char* on;
        const char* off;
        const char* clearAll;
    };
    for (const Case& c : {Case{&menus.events, "events", "POPUOMENU_MonitorEvent", "On1", "Off1", "ClearAll1"},
                          Case{&menus.connectLog, "log", "POPUPMENU_ConnectLog", "On2", "Off2", "ConnectLogClearAll"}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.menu->menu, nullptr);
        EXPECT_EQ(c.menu->menu->parent(), &owner);
        EXPECT_EQ(c.menu->menu->objectName(), c.name);
        const QList<QAction*> items = c.menu->menu->actions();
        ASSERT_EQ(items.size(), 2);
        EXPECT_EQ(items[0]->text(), "Auto Scroll");
        ASSERT_NE(items[0]->menu(), nullptr);
        // Compares pointers, so the submenu has to hold the very actions handed back in the
        // struct, On before Off.
        EXPECT_EQ(items[0]->menu()->actions(), (QList<QAction*>{c.menu->on, c.menu->off}));
        EXPECT_EQ(items[1], c.menu->clearAll);
        EXPECT_EQ(c.menu->on->objectName(), c.on);
        EXPECT_EQ(c.menu->off->objectName(), c.off);
        EXPECT_EQ(c.menu->clearAll->objectName(), c.clearAll);
        EXPECT_EQ(c.menu->on->text(), "On");
        EXPECT_EQ(c.menu->off->text(), "Off");
        EXPECT_EQ(c.menu->clearAll->text(), "Clear All");
        EXPECT_TRUE(c.menu->on->isCheckable());
        EXPECT_TRUE(c.menu->off->isCheckable());
        EXPECT_FALSE(c.menu->clearAll->isCheckable());

        // Emptied for each menu, so the comparison below sees one menu's calls, and a handler
        // wired to the other menu shows as a wrong tag.
        calls.clear();
        // Emitting the signal by hand runs the popup handler without opening a menu, which would
        // wait for input.
        emit c.menu->menu->aboutToShow();
        c.menu->on->trigger();
        c.menu->off->trigger();
        c.menu->clearAll->trigger();
        const std::string tag = c.tag;
        EXPECT_EQ(calls, (std::vector<std::string>{tag + " popup", tag + " on", tag + " off", tag + " clear"}));
    }
    EXPECT_EQ(log->contextMenuPolicy(), Qt::CustomContextMenu);
}

}  // namespace
