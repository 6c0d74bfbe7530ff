/*
 * Checks the path of an event from the log to the screen: rows are written through the event form,
 * turned into source, message and memo texts, and found again by the log query form. The text
 * tests build rows by hand and need no database. The form tests open a new database in a temporary
 * folder first, since writing fails until that is done. Boxes are caught by scripted dialogs, so
 * failures and empty results can be compared by their exact text.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QTableView>

#include "FormTestSupport.h"
#include "cmsmain/EventTexts.h"
#include "cmsmain/TFORM_Event.h"
#include "cmsmain/TFORM_QueryLog.h"
#include "platform/AtomicFile.h"
#include "platform/TextTable.h"
#include "support/TempHome.h"
#include "support/WaitFor.h"

namespace fs = std::filesystem;
using namespace cmsmain_test;

namespace {

// Builds a row as the lobby table holds it: class 4, the code and detail that choose the message,
// and the profile name in value3.
cms::EventRow Lobby(int code, int detail, const std::string& text) {
    cms::EventRow r;
    r.table = cms::EventTable::kLobby;
    r.param1 = 4;
    r.param2 = code;
    r.param3 = detail;
    r.value3 = text;
    return r;
}

TEST(EventTexts, LobbyRows) {
    platform::FormTexts texts("TFORM_Event");
    struct Case {
        int code;
        int detail;
        std::string message;
    };
    // The blanks, doubled and trailing, are part of the expected text. An unknown detail is
    // handled per code: 1/9 keeps the common beginning, 3/4 gives nothing, as does the unknown
    // code 11. Codes 8 and 10 leave out the name.
    const Case cases[] = {
        {1, 1, "Login in profile: [P]  successful (Readonly)"},
        {1, 2, "Login in profile: [P]  successful (R/W)"},
        {1, 3, "Login in profile: [P]   fail"},
        {1, 4, "Login in profile: [P]  password error"},
        {1, 9, "Login in profile: [P] "},
        {2, 0, "New Profile:P"},
        {3, 1, "Edit profile: [P] "},
        {3, 2, "Edit profile name change to: [P] "},
        {3, 3, "Cancel edit profile name: [P] "},
        {3, 4, ""},
        {4, 0, "Delete Profile: [P] "},
        {5, 0, "Import Profile: [P] "},
        {6, 0, "Export Profile: [P] "},
        {7, 0, "Auto Login ,profile : [P] "},
        {8, 0, "CMS Program Close "},
        {9, 0, "Enter main screen : [P] "},
        {10, 0, "CMS Program Start"},
        {11, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + "/" + std::to_string(c.detail));
        cmsmain::EventRowTexts t = cmsmain::TextsForRow(Lobby(c.code, c.detail, "P"), texts);
        EXPECT_EQ(t.event, "Lobby");
        EXPECT_EQ(t.message, c.message);
    }
    // The name holds format marks. If it were passed on as a format, they would be replaced or
    // would read arguments that do not exist.
    cmsmain::EventRowTexts odd = cmsmain::TextsForRow(Lobby(2, 0, "100%s %d"), texts);
    EXPECT_EQ(odd.message, "New Profile:100%s %d") << "a row's text is never a format";
}

TEST(EventTexts, SourceAndMemo) {
    platform::FormTexts texts("TFORM_Event");
    cms::EventRow r;
    // The literal word "(null)" in a row counts as no memo, just like an empty string below.
    r.Value4 = "(null)";
    // The class in param1 decides the source; 2 has no name and gives an empty one.
    for (auto [cls, source] : {std::pair{1, "DVR"}, std::pair{3, "CMS"}, std::pair{2, ""}}) {
        r.param1 = cls;
        cmsmain::EventRowTexts t = cmsmain::TextsForRow(r, texts);
        EXPECT_EQ(t.event, source);
        EXPECT_EQ(t.memo, "");
    }
    r.Value4 = "";
    EXPECT_EQ(cmsmain::TextsForRow(r, texts).memo, "");
    r.Value4 = "door 3";
    EXPECT_EQ(cmsmain::TextsForRow(r, texts).memo, "door 3");
}

TEST(EventForm, WritesNothingBeforeAnOpenAndTellsAnUnopenableFile) {
    ScriptedDialogs dialogs;
    TFORM_Event form;
    EXPECT_FALSE(form.WriteLog(4, 10, 0, 0, 0, 0, 0, 0, 0, "", "", "", 0, 0, 0));
    fs::path folder = velmora::test::MakeTempDir();
    EXPECT_EQ(form.OpenEventDatabase(folder), cms::OpenOutcome::kCreated);
    EXPECT_TRUE(form.WriteLog(4, 10, 0, 0, 0, 0, 0, 0, 0, "", "", "", 0, 0, 0));
    // The first argument chooses the table. Class 4 was just accepted by the same open database,
    // so this failure is due to class 2 alone, and it raises no box.
    EXPECT_FALSE(form.WriteLog(2, 1, 0, 0, 0, 0, 0, 0, 0, "", "", "", 0, 0, 0));
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_FALSE(cmsmain::TerminateRequested());

    // The parent folder is missing as well, so no database can be created there. This is told in a
    // box and asks the program to end, unlike the refused write above.
    fs::path noFolder = folder / "missing" / "deeper";
    EXPECT_EQ(form.OpenEventDatabase(noFolder), cms::OpenOutcome::kOpenFailed);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, "Database Error .. need reconstruct.");
    EXPECT_EQ(dialogs.boxes[0].caption, "Velmora");
    EXPECT_TRUE(cmsmain::TerminateRequested());
}

// A log replaced by its repaired copy is worth a word to the operator, with
// the name of the damaged file kept beside it; the program goes on.
TEST(EventForm, TellsThatADamagedLogWasReplaced) {
    ScriptedDialogs dialogs;
    TFORM_Event form;
    fs::path folder = velmora::test::MakeTempDir();
    // 8192 equal bytes are a file of some size but no database, so opening has to go through the
    // repair.
    platform::WriteFileAtomic(folder / "cmslog.mdb", std::string(8192, 'x'));
    EXPECT_EQ(form.OpenEventDatabase(folder), cms::OpenOutcome::kRepaired);
    // The database's callback posts its box.
    ASSERT_TRUE(velmora::test::WaitFor([&] { return !dialogs.boxes.empty(); }));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_NE(dialogs.boxes[0].text.find((folder / "cmslog.mdb.bad").string()), std::string::npos)
        << dialogs.boxes[0].text;
    EXPECT_FALSE(cmsmain::TerminateRequested());
}

// Two rows wait in different tables. Acknowledging the one of class 3 must leave the one of class
// 1 waiting, so the class has to be used to find the right table.
TEST(EventForm, AcknowledgesThePopupRowOfItsTable) {
    TFORM_Event form;
    ASSERT_EQ(form.OpenEventDatabase(velmora::test::MakeTempDir()), cms::OpenOutcome::kCreated);
    form.SetRangeOption(0);
    ASSERT_TRUE(form.WriteLog(1, 1, 0, 0, 1, 0, 2, 0, 1, "", "", "", 0, 1, 0));
    ASSERT_TRUE(form.WriteLog(3, 1, 2, 0, 0, 0, -1, 0, 1, "", "", "", 0, 0, 0));
    std::vector<cms::EventRow> rows = form.Database().PopupRows();
    ASSERT_EQ(rows.size(), 2u);
    // Looks for the row by its class, so the test does not depend on the order in which the tables
    // are read.
    for (const cms::EventRow& r : rows) {
        if (r.param1 == 3) {
            EXPECT_TRUE(form.MarkCurrentPopped(r));
        }
    }
    rows = form.Database().PopupRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].param1, 1);
    EXPECT_TRUE(form.MarkAllPopped());
    EXPECT_TRUE(form.Database().PopupRows().empty());
}

// The log form is never handed the event form; it reaches the open database through the global
// FORM_Event, which has to be set before a query runs.
class QueryLogForm : public ::testing::Test {
protected:
    void SetUp() override {
        FORM_Event = &event;
        ASSERT_EQ(event.OpenEventDatabase(velmora::test::MakeTempDir()), cms::OpenOutcome::kCreated);
    }
    // TearDown runs before the members are destroyed, so the global never points to a dead form.
    void TearDown() override { FORM_Event = nullptr; }

    // A range wide enough for rows stamped with the current time, with CMS events included.
    cms::EventSearch Everything() const {
        cms::EventSearch s;
        s.from = {2000, 1, 1, 0, 0, 0};
        s.to = {2999, 1, 1, 0, 0, 0};
        s.includeCmsEvents = true;
        return s;
    }

    ScriptedDialogs dialogs;
    TFORM_Event event;
    TFORM_QueryLog log;
};

TEST_F(QueryLogForm, NoRowShowsNoRecord) {
    // A query without rows counts as a failure, and the window stays hidden behind the box.
    EXPECT_EQ(log.RunQuery(cmsmain::LogQuery::Search(Everything())), E_FAIL);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, "No Record");
    EXPECT_EQ(dialogs.boxes[0].caption, "Velmora");
    EXPECT_FALSE(log.isVisible());
    EXPECT_EQ(log.LABEL_Total->text(), "(0/0)");
}

TEST_F(QueryLogForm, RefreshKeepsTheSelectedRowWhenNewerRowsArrive) {
    for (const char* memo : {"first", "second", "third"}) {
        ASSERT_TRUE(event.WriteLog(1, 5, 0, 0, 0, 0, 0, 0, 1, "", memo, "", 0, 0, 0));
    }
    ASSERT_EQ(log.RunQuery(cmsmain::LogQuery::Search(Everything())), S_OK);
    EXPECT_EQ(log.RowCount(), 3);
    EXPECT_EQ(log.LABEL_Total->text(), "(1/3)");
    EXPECT_EQ(log.DBMemo1->toPlainText(), "third") << "newest first";
    // Rows are shown as third, second, first, so index 1 is "second".
    log.DBGrid1->setCurrentIndex(log.DBGrid1->model()->index(1, 0));
    EXPECT_EQ(log.DBMemo1->toPlainText(), "second");
    // Two newer rows move the selected one from index 1 to index 3.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(event.WriteLog(1, 5, 0, 0, 0, 0, 0, 0, 1, "", "new", "", 0, 0, 0));
    log.RefreshClick();
    EXPECT_EQ(log.RowCount(), 5);
    EXPECT_EQ(log.DBMemo1->toPlainText(), "second");
    // The order is now new, new, third, second, first. "second" is the fourth of five, so the
    // selection followed the record and not the row number, which would have shown (2/5).
    EXPECT_EQ(log.LABEL_Total->text(), "(4/5)");
}

}  // namespace
