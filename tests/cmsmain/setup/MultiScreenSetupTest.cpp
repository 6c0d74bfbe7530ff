/*
 * Operates the monitor setup dialog through its own buttons and compares its list with the
 * caller's configuration. The form receives the screen names and a pointer to the data, shows its
 * edited list through Monitors(), and hands it over through GetConfigData after OK. Name dialogs
 * and message boxes opened on the way are answered by scripts in the Recorder, which also notes
 * what appeared. A script has to be queued before the click that opens its dialog, since the click
 * returns only when that dialog is done.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "SetupTestSupport.h"
#include "cmsmain/TFORM_EnterName.h"
#include "cmsmain/TFORM_MultiScreenSetup.h"

namespace {

using setup_test::Drive;
using setup_test::Recorder;

// The position of a name is its SCREEN_ID: 0 is "None" and k is "Screen k", so two screens give
// three names.
std::vector<std::string> Names(int screens) {
    std::vector<std::string> names{"None"};
    for (int k = 1; k <= screens; ++k) names.push_back("Screen " + std::to_string(k));
    return names;
}

USER_MONITOR_DATA Monitor(const std::string& name, int type, int screen) {
    USER_MONITOR_DATA m;
    m.NAME = name;
    m.TYPE = type;
    m.SCREEN_ID = screen;
    return m;
}

// The name is captured by value because the script runs later, when the dialog opens. An empty
// name types nothing and still presses OK.
Recorder::Script Enter(const QString& name) {
    return Drive<TFORM_EnterName>([name](TFORM_EnterName& d) {
        QTest::keyClicks(d.EDIT_Name, name);
        QTest::mouseClick(d.BUTTON_OK, Qt::LeftButton);
    });
}

class MultiScreenTest : public ::testing::Test {
protected:
    // The second name is in lower case so that adding "Lobby" can show that names are compared
    // with case.
    MultiScreenTest() {
        data.SCREEN_COUNT = 2;
        data.MONITOR_LIST = {Monitor("Main", cms::kScreenMain, 1), Monitor("lobby", cms::kScreenMonitor, 2)};
    }
    // The form is given the fixture's data, so a test that needs more monitors adds them before
    // calling this.
    std::unique_ptr<TFORM_MultiScreenSetup> Open() {
        auto form = std::make_unique<TFORM_MultiScreenSetup>(nullptr, Names(data.SCREEN_COUNT), &data);
        form->show();
        return form;
    }
    // Gives null for a row without a combo box in the screen column, which is how the main
    // monitor's fixed screen is recognised.
    static QComboBox* Pick(TFORM_MultiScreenSetup& form, int row) {
        return qobject_cast<QComboBox*>(form.VALUELISTEDIT_ScreenSetupList->cellWidget(row, 1));
    }

    CMS_CONFIG_DATA data;
    Recorder dialogs;
};

TEST_F(MultiScreenTest, TheMainMonitorShowsItsScreenWithoutAChoice) {
    auto form = Open();
    QTableWidget* list = form->VALUELISTEDIT_ScreenSetupList;
    EXPECT_EQ(list->horizontalHeaderItem(0)->text(), "AP Name");
    EXPECT_EQ(list->horizontalHeaderItem(1)->text(), "Screen ID");
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->item(0, 1)->text(), "Screen 1");
    EXPECT_EQ(Pick(*form, 0), nullptr);
    QComboBox* pick = Pick(*form, 1);
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->count(), 3);
    EXPECT_EQ(pick->itemText(0), "None");
    EXPECT_EQ(pick->itemText(2), "Screen 2");
    EXPECT_EQ(pick->currentText(), "Screen 2");
    EXPECT_FALSE(pick->isEditable());
}

TEST_F(MultiScreenTest, ANewMonitorStartsOnNoScreenAndCanBeMoved) {
    auto form = Open();
    dialogs.scripts.push_back(Enter("Lobby"));
    QTest::mouseClick(form->BUTTON_Add, Qt::LeftButton);
    ASSERT_EQ(form->Monitors().size(), 3u) << "names differ in case";
    // This reference is read only before the next successful add, which may move the list's
    // storage.
    const USER_MONITOR_DATA& m = form->Monitors()[2];
    EXPECT_EQ(m.TYPE, cms::kScreenMonitor);
    EXPECT_EQ(m.SCREEN_ID, 0);
    ASSERT_EQ(m.POS_SET_LIST.size(), 1u);
    EXPECT_EQ(m.POS_SET_LIST[0].NAME, "[Last]");
    EXPECT_EQ(m.POS_SET_LIST[0].SPLIT_MODE, 12);
    // The two kinds of place start differently: a camera of -1 in POS, but 0 in SEQUENCER_GROUP.
    EXPECT_EQ(m.POS_SET_LIST[0].POS[63].CAM, -1);
    EXPECT_EQ(m.POS_SET_LIST[0].SEQUENCER_GROUP[15][63].CAM, 0);
    QComboBox* pick = Pick(*form, 2);
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->currentText(), "None");
    pick->setCurrentIndex(1);
    // In Qt, setCurrentIndex does not send activated, the signal of a user's choice, so it is sent
    // by hand.
    emit pick->activated(1);
    EXPECT_EQ(form->Monitors()[2].SCREEN_ID, 1);

    // Three adds that must fail: a duplicate and an empty name each bring a message, a cancelled
    // name dialog brings none.
    dialogs.scripts.push_back(Enter("Lobby"));
    QTest::mouseClick(form->BUTTON_Add, Qt::LeftButton);
    dialogs.scripts.push_back(Enter(""));
    QTest::mouseClick(form->BUTTON_Add, Qt::LeftButton);
    dialogs.scripts.push_back([](QDialog&) { return int(QDialog::Rejected); });
    QTest::mouseClick(form->BUTTON_Add, Qt::LeftButton);
    EXPECT_EQ(dialogs.boxes, (std::vector<std::string>{"Velmora: Tag name duplicated!", "Velmora: Tag name empty"}));
    EXPECT_EQ(form->Monitors().size(), 3u);
}

TEST_F(MultiScreenTest, SixteenMonitorsAreTheLimit) {
    // Adds 13 monitors, i from 2 to 14, to the two of the fixture, which leaves room for exactly
    // one more.
    for (int i = 2; i < 15; ++i) data.MONITOR_LIST.push_back(Monitor("m" + std::to_string(i), 1, 0));
    auto form = Open();
    ASSERT_EQ(form->Monitors().size(), 15u);
    dialogs.scripts.push_back(Enter("sixteenth"));
    QTest::mouseClick(form->BUTTON_Add, Qt::LeftButton);
    EXPECT_EQ(form->Monitors().size(), 16u);
    // No script is queued here, because the limit is checked before a name is asked for.
    QTest::mouseClick(form->BUTTON_Add, Qt::LeftButton);
    EXPECT_EQ(dialogs.seen, std::vector<std::string>{"FORM_EnterName"}) << "no name asked the second time";
    EXPECT_EQ(dialogs.boxes, std::vector<std::string>{"Velmora: Exceed the limit of 16 monitors."});
}

TEST_F(MultiScreenTest, TheMainMonitorStaysAndOthersGoWithoutAQuestion) {
    auto form = Open();
    form->VALUELISTEDIT_ScreenSetupList->setCurrentCell(0, 0);
    dialogs.scripts.push_back(setup_test::Answer(QMessageBox::Retry));
    QTest::mouseClick(form->BUTTON_Delete, Qt::LeftButton);
    EXPECT_EQ(dialogs.boxes, std::vector<std::string>{"Velmora: Main Monitor can't delete!"});
    EXPECT_EQ(form->Monitors().size(), 2u);
    // The row of an ordinary monitor goes at once; the count of boxes stays at the one from the
    // main monitor.
    form->VALUELISTEDIT_ScreenSetupList->setCurrentCell(1, 0);
    QTest::mouseClick(form->BUTTON_Delete, Qt::LeftButton);
    ASSERT_EQ(form->Monitors().size(), 1u);
    EXPECT_EQ(dialogs.boxes.size(), 1u);
}

TEST_F(MultiScreenTest, CancelLeavesTheCallersListAndOkHandsTheEditBack) {
    // A full copy, so that one comparison covers every field the cancelled add and delete might
    // have touched.
    const CMS_CONFIG_DATA before = data;
    {
        auto form = Open();
        dialogs.scripts.push_back(Enter("Hall"));
        QTest::mouseClick(form->BUTTON_Add, Qt::LeftButton);
        form->VALUELISTEDIT_ScreenSetupList->setCurrentCell(1, 0);
        QTest::mouseClick(form->BUTTON_Delete, Qt::LeftButton);
        QTest::mouseClick(form->BUTTON_Cancel, Qt::LeftButton);
        EXPECT_EQ(form->result(), QDialog::Rejected);
    }
    EXPECT_EQ(data, before);
    auto form = Open();
    dialogs.scripts.push_back(Enter("Hall"));
    QTest::mouseClick(form->BUTTON_Add, Qt::LeftButton);
    QTest::mouseClick(form->BUTTON_OK, Qt::LeftButton);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    std::vector<std::string> names = Names(2);
    // The names go in as a variable and must come back unchanged, since no screen was added or
    // removed.
    form->GetConfigData(&data, names);
    ASSERT_EQ(data.MONITOR_LIST.size(), 3u);
    EXPECT_EQ(data.MONITOR_LIST[2].NAME, "Hall");
    EXPECT_EQ(data.SCREEN_COUNT, 2);
    EXPECT_EQ(names, Names(2));
}

}  // namespace
