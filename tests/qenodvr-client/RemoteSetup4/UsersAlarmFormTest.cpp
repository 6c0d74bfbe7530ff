// The generation-4 form's users and alarm pages against the simulator,
// worked through the controls the operator uses: the account list, the
// permission grid, the add dialog, the rule list and tree, the rule wizard's
// settings, event matrix and camera picker, and what "Save To DVR" posts.
#include "qenodvr-client/RemoteSetup4/TDVRRemoteSetup4.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DvrServer.h"
#include "controls/Dialogs.h"
#include "controls/TCSpinEdit.h"
#include "qenodvr-client/RemoteSetup4/Setup4UserRules.h"
#include "qenodvr-client/RemoteSetup4/TFORM_K7RSUI4AlarmRule.h"
#include "qenodvr-client/libqenodvr/TFRAME_SelectDevice.h"
#include "tovik/setup/RemoteSetup4.h"
#include "tovik/xml/XmlPath.h"
#include "tovik/xml/XmlTree.h"

namespace {

using Account = dvrsim::ConfigTreeSetup::Account;
using AlarmRuleSpec = dvrsim::ConfigTreeSetup::AlarmRule;
using AlarmEventSpec = dvrsim::ConfigTreeSetup::AlarmEvent;

// Boxes and dialogs as the operator meets them: each runs its own nested
// loop; a question or dialog is answered by the next step, a message box by
// OK once it is recorded.
class UserAlarmDialogs final : public cmsmain::Dialogs {
public:
    using Step = std::function<int(QDialog&)>;
    // The object puts itself in place as the program's dialog handler, and the destructor must
    // take it out again, or a dialog opened after a test would call a destroyed object.
    UserAlarmDialogs() { cmsmain::InstallDialogs(this); }
    ~UserAlarmDialogs() override { cmsmain::InstallDialogs(nullptr); }

    void Message(QWidget* owner, const std::string& text, const std::string& caption, Icon) override {
        boxes.push_back(caption + ": " + text);
        QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption), QString::fromStdString(text),
                        QMessageBox::Ok, owner);
        // The closing has to be queued before exec, which blocks until the box is done. With the
        // box as context the timer cannot fire once the box is gone.
        QTimer::singleShot(0, &box, [&box] { box.done(QMessageBox::Ok); });
        box.exec();
    }
    int Exec(QDialog& dialog) override {
        runs.push_back(dialog.objectName().toStdString());
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) questions.push_back(box->text().toStdString());
        // A dialog no step was queued for is rejected, so a test goes on instead of hanging, and
        // its name lands in "unexpected" for the test to check.
        Step step = [](QDialog&) { return int(QDialog::Rejected); };
        if (!steps.empty()) {
            // The step leaves the queue before the dialog runs. A dialog that opens while this one
            // is still up thus takes the next step and not this one again.
            step = std::move(steps.front());
            steps.pop_front();
        } else {
            unexpected.push_back(dialog.objectName().toStdString());
        }
        QTimer::singleShot(0, &dialog, [&dialog, step] {
            const int result = step(dialog);
            // A step may already have closed the dialog by clicking one of its buttons. Its
            // returned number is then ignored and the dialog's own result counts; the number
            // decides only while the dialog is still open.
            if (dialog.isVisible()) dialog.done(result);
        });
        return dialog.exec();
    }
    void Then(Step step) { steps.push_back(std::move(step)); }
    // The number is handed to done, so exec returns it as if that button of the question had been
    // pressed.
    void Answer(int button) {
        steps.push_back([button](QDialog&) { return button; });
    }

    std::vector<std::string> boxes;
    std::vector<std::string> questions;
    std::vector<std::string> runs;
    std::vector<std::string> unexpected;
    std::deque<Step> steps;
};

template <typename T>
T* Find(QWidget& parent, const char* name) {
    // The search goes through the nested children by object name. A miss is recorded as a failure
    // and null is returned; ClickOn and TickOn check for that.
    T* w = parent.findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
}

void ClickOn(QWidget* w) {
    // An ASSERT in a helper leaves only the helper. The test itself carries on, with the failure
    // recorded.
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton);
    QApplication::processEvents();
}

void TickOn(QCheckBox* box) {
    ASSERT_NE(box, nullptr);
    // The click lands 7 pixels from the left, on the mark itself. The middle of a box stretched by
    // its layout can lie beyond its text, where a click does nothing.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(7, box->height() / 2));
    QApplication::processEvents();
}

// The entry is reached by arrow keys and not by setting the index, so the box sends the signals of
// a user's choice. The index must be that of an existing entry, because the loops end only once it
// is reached.
void ChooseEntry(QComboBox* box, int index) {
    box->setFocus();
    while (box->currentIndex() < index) QTest::keyClick(box, Qt::Key_Down);
    while (box->currentIndex() > index) QTest::keyClick(box, Qt::Key_Up);
    QApplication::processEvents();
}

// Focus comes first because entering a box can itself change its text, as the password box does.
// The text is then typed key by key, so the input filter sees each character as it would from an
// operator.
void TypeInto(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

void ClickRow(QTreeWidget* list, int row) {
    QTreeWidgetItem* item = list->topLevelItem(row);
    ASSERT_NE(item, nullptr) << row;
    // The item's rectangle is given in coordinates of the viewport, so the click must go to the
    // viewport and not to the list around it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    QApplication::processEvents();
    QApplication::processEvents();
}

void ClickCell(QTableWidget* grid, int row, int column) {
    QTableWidgetItem* item = grid->item(row, column);
    ASSERT_NE(item, nullptr) << row << "," << column;
    // Scrolling must come before the rectangle is read: the rectangle of a cell out of sight lies
    // outside the viewport, and the click would miss.
    grid->scrollToItem(item);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(item).center());
}

std::vector<QString> Column(QTreeWidget* list, int column) {
    std::vector<QString> texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i) texts.push_back(list->topLevelItem(i)->text(column));
    return texts;
}

// The form has the same two-space indent as the texts of the rule tests, so the expected trees can
// be read side by side.
std::vector<std::string> TreeTexts(QTreeWidget* tree) {
    std::vector<std::string> texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = tree->topLevelItem(i);
        texts.push_back(node->text(0).toStdString());
        for (int j = 0; j < node->childCount(); ++j) texts.push_back("  " + node->child(j)->text(0).toStdString());
    }
    return texts;
}

dvrsim::DeviceState UserAlarmDvr(const char* api = "7.00", int channels = 4) {
    dvrsim::DeviceState s;
    s.apiVersion = api;
    s.channels = channels;
    s.Normalize();
    // The models are set after Normalize, on the cameras it leaves in the state. A test that wants
    // a channel without a camera overwrites the model afterwards.
    for (auto& camera : s.cameras) camera.model = "HX31";
    return s;
}

// Sources and actions are given by the names the device uses, such as "camera_zoomin", and not by
// the texts the form shows. Arguments count from 0, and the mask matters to the camera PTZ rules.
AlarmEventSpec Ev(const char* source, int sourceArg, const char* action, int actionArg, std::string mask = {}) {
    return {source, sourceArg, action, actionArg, std::move(mask)};
}

class UsersAlarmForm : public ::testing::Test {
protected:
    // The result is true when connecting failed, hence the ASSERT_FALSE around it in the tests.
    bool Open(dvrsim::DeviceState state) {
        // Name and password are copied out first, since the state is moved into the server on the
        // next line and must not be read after that.
        const std::string login = state.user, password = state.password;
        dvr = std::make_unique<dvrsim::DvrServer>(std::move(state));
        EXPECT_TRUE(dvr->Start());
        form = std::make_unique<TDVRRemoteSetup4>();
        form->InitControl(1);
        // The port is asked for only after the server has started, and the server data must be set
        // before Connect uses it.
        form->SetServer("127.0.0.1", dvr->Port(), login, password, 0, 0);
        const bool failed = form->Connect();
        // The form has to be shown: isVisible is false for each control of a hidden window, and
        // several tests rely on it.
        form->show();
        QApplication::processEvents();
        return failed;
    }
    // Tabs count from 0: the users page is 1 and the alarm page is 2.
    void Tab(int index) {
        QTabBar* tabs = form->PAGECONTROL_Main->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
        QApplication::processEvents();
    }
    void Save() {
        ClickOn(form->BUTTON_Save);
        QApplication::processEvents();
    }
    // The rule list's rows as "no|description|status|type|interval".
    std::vector<std::string> Rules() const {
        std::vector<std::string> rows;
        QTreeWidget* list = form->LISTVIEW_AlarmRuleList;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QStringList cells;
            // Five columns are read, so a change to the list's columns breaks the expected rows of
            // many tests.
            for (int c = 0; c < 5; ++c) cells << list->topLevelItem(i)->text(c);
            rows.push_back(cells.join('|').toStdString());
        }
        return rows;
    }
    // The index is the position in the list and not the rule's number; the two differ as soon as
    // the numbers have a gap.
    ALARM_RULE* Rule(int index) const {
        long address = 0;
        form->RemoteSetup1->get_AlarmConfig(&address);
        // The control hands out its alarm data as a number holding an address. If that is 0 the
        // rule stays null, and Events then returns an empty list.
        auto* alarm = reinterpret_cast<_ALARM*>(address);
        ALARM_RULE* rule = nullptr;
        if (alarm) form->RemoteSetup1->GetRuleByIndex(alarm->RuleSetData, index, &rule);
        return rule;
    }
    // A rule's events as "source:arg>action:arg".
    std::vector<std::string> Events(int index) const {
        ALARM_RULE* rule = Rule(index);
        std::vector<std::string> events;
        if (!rule) return events;
        long size = 0;
        form->RemoteSetup1->GetEventSetSize(rule->AlarmEventSet.AlarmEventData, &size);
        for (long i = 0; i < size; ++i) {
            ALARM_EVENT* e = nullptr;
            form->RemoteSetup1->GetEventByIndex(rule->AlarmEventSet.AlarmEventData, i, &e);
            // The source is looked up by name in the rule's own list, while the action stays a
            // number. "DI:0>1:0" is therefore input 1 switching output 1, and the event's
            // SourceIndex must lie within that list.
            events.push_back(std::string(rule->AlarmEventSet.SourceDesc[e->SourceIndex]) + ":" +
                             std::to_string(e->SourceArg) + ">" + std::to_string(e->ActionIndex) + ":" +
                             std::to_string(e->ActionArg));
        }
        return events;
    }
    // Index 0 is admin, and the accounts of the simulator follow. The result is a copy of what the
    // control holds, not of the boxes on the page, so it shows whether an edit was really kept.
    USER_INFO_DATA User(int index) const {
        USER_INFO_DATA user{};
        ReturnStatus status = RMSETUP_OPT_OK_SUCCESS;
        form->RemoteSetup1->GetUser(index, &user, &status);
        return user;
    }
    std::string Upload() const {
        return dvr->Read([](const dvrsim::DeviceState& s) {
            // An empty string means that nothing was posted under this name, which the tests take
            // as proof that a save was stopped. The text is copied out, so it stays usable after
            // Read returns.
            auto it = s.configTree.uploads.find("all");
            return it == s.configTree.uploads.end() ? std::string() : it->second;
        });
    }
    // This is what the DVR serves, while Upload is what the form sent. The last test compares the
    // two.
    std::string Stored() const {
        return dvr->Read([](const dvrsim::DeviceState& s) {
            auto it = s.configTree.parts.find("all");
            return it == s.configTree.parts.end() ? std::string() : it->second;
        });
    }
    QCheckBox* Box(int column, int camera) const {
        // The column comes first and then the camera, both counted from 0.
        return form->m_permissionBox[std::size_t(column)][std::size_t(camera)];
    }

    // The wizard's steps, answered as the operator does.
    static UserAlarmDialogs::Step Next(std::function<void(TFORM_K7RSUI4AlarmRule&)> edit = {}) {
        // The edit is captured by copy because the step runs later, when Next has long returned.
        return [edit](QDialog& d) {
            // The cast is unchecked, so this step fits only the wizard's settings dialog. Steps
            // must be queued in the order in which the wizard opens its dialogs.
            auto& settings = static_cast<TFORM_K7RSUI4AlarmRule&>(d);
            if (edit) edit(settings);
            ClickOn(settings.BITBTN_Next);
            return int(QDialog::Accepted);
        };
    }
    static UserAlarmDialogs::Step Press(const char* button, int result) {
        // The result counts only if the click left the dialog open, as described at Exec.
        return [button, result](QDialog& d) {
            ClickOn(Find<QPushButton>(d, button));
            return result;
        };
    }

    // Members are destroyed from the last to the first: the form goes while its server and the
    // dialog handler still exist, and the handler goes last. Keep this order.
    UserAlarmDialogs dialogs;
    std::unique_ptr<dvrsim::DvrServer> dvr;
    std::unique_ptr<TDVRRemoteSetup4> form;
};

// ---- users ----

dvrsim::DeviceState UsersDvr(int channels = 4) {
    dvrsim::DeviceState s = UserAlarmDvr("7.00", channels);
    // After name and password come administrator, expiry on, days and start of the expiry. "admin"
    // is not listed here, but the DVR puts it first, so zed is row 1, guest_1 row 2, amy row 3 and
    // bob row 4.
    s.configTree.accounts = {{"zed", "z9", false, false, 1, 1765000000},
                             {"guest_1", "pa_ss", false, false, 1, 1765000000},
                             {"amy", "a1", false, true, 30, 1700000000},
                             {"bob", "b", true, false, 1, 1765000000}};
    return s;
}

TEST_F(UsersAlarmForm, TheAccountsKeepTheDvrsOrderAndShowTheFirst) {
    ASSERT_FALSE(Open(UsersDvr()));
    Tab(1);
    EXPECT_EQ(Column(form->LISTVIEW_User, 0),
              (std::vector<QString>{"00001", "00002", "00003", "00004", "00005"}));
    // The names are in the order of the device and not sorted: zed stays ahead of amy.
    EXPECT_EQ(Column(form->LISTVIEW_User, 1), (std::vector<QString>{"admin", "zed", "guest_1", "amy", "bob"}));
    EXPECT_EQ(Column(form->LISTVIEW_User, 2), (std::vector<QString>{"Admin", "User", "User", "User", "Admin"}));
    EXPECT_EQ(form->EDIT_Username->text(), "admin");
    EXPECT_FALSE(form->COMBOBOX_UserType->isEnabled()) << "admin stays an administrator";
    ClickRow(form->LISTVIEW_User, 2);
    EXPECT_EQ(form->EDIT_Username->text(), "guest_1");
    // The page's filter would drop the underscore from typed text, so this shows that loading an
    // account does not pass through it.
    EXPECT_EQ(form->EDIT_Password->text(), "pa_ss") << "the stored password is shown unfiltered";
    ClickRow(form->LISTVIEW_User, 4);
    EXPECT_EQ(form->EDIT_Username->text(), "bob");
    EXPECT_TRUE(form->COMBOBOX_UserType->isEnabled());
    ClickRow(form->LISTVIEW_User, 3);
    EXPECT_TRUE(form->CHECKBOX_expire->isChecked());
    EXPECT_TRUE(form->EDIT_day->isVisible());
    EXPECT_EQ(form->EDIT_day->text(), "30");
    EXPECT_TRUE(dialogs.runs.empty()) << "nothing changed, nothing asked";
}

TEST_F(UsersAlarmForm, AdminAndTheLoginAccountAreNotDeletableOthersAfterOk) {
    dvrsim::DeviceState s = UsersDvr();
    // Logging in as zed makes row 1 the login account, so the two refusals can be told apart: row
    // 0 by its name, row 1 by the login.
    s.user = "zed";
    s.password = "z9";
    ASSERT_FALSE(Open(s));
    Tab(1);
    // Row 0 is shown as soon as the page opens, so this first click already aims at admin without
    // a row being chosen.
    ClickOn(form->BUTTON_DeleteUser);
    ClickRow(form->LISTVIEW_User, 1);
    ClickOn(form->BUTTON_DeleteUser);
    EXPECT_EQ(dialogs.boxes, (std::vector<std::string>{"Warning: admin' can't be deleted",
                                                       "Warning: Not allow to delete login account."}));
    ClickRow(form->LISTVIEW_User, 3);
    // An answer must be queued before the click that opens the question, because that click
    // returns only when the dialog has closed.
    dialogs.Answer(QMessageBox::Cancel);
    ClickOn(form->BUTTON_DeleteUser);
    ASSERT_EQ(dialogs.questions.size(), 1u);
    EXPECT_EQ(dialogs.questions[0], "Are you sure to delete username:amy");
    EXPECT_EQ(form->LISTVIEW_User->topLevelItemCount(), 5);
    dialogs.Answer(QMessageBox::Ok);
    // After Cancel amy is still the chosen row, so the second click asks about her again.
    ClickOn(form->BUTTON_DeleteUser);
    EXPECT_EQ(Column(form->LISTVIEW_User, 1), (std::vector<QString>{"admin", "zed", "guest_1", "bob"}));
    EXPECT_EQ(form->EDIT_Username->text(), "admin") << "row 0 shown after a deletion";
    EXPECT_TRUE(dialogs.unexpected.empty());
}

TEST_F(UsersAlarmForm, OneHundredTwentyEightAccountsRefuseAdd) {
    dvrsim::DeviceState s = UserAlarmDvr();
    // The 128 include admin, as the row count below shows, and this is the number at which adding
    // is refused.
    s.configTree.userCount = 128;
    ASSERT_FALSE(Open(s));
    Tab(1);
    ASSERT_EQ(form->LISTVIEW_User->topLevelItemCount(), 128);
    ClickOn(form->BUTTON_AddNewUser);
    EXPECT_EQ(dialogs.boxes, (std::vector<std::string>{"Warning: The numbers of User accounts exceed limit"}));
    EXPECT_TRUE(dialogs.runs.empty()) << "no dialog opened";
}

TEST_F(UsersAlarmForm, TheAddDialogRefusesWhatTheDvrHoldsAndAddsTheRest) {
    ASSERT_FALSE(Open(UsersDvr()));
    Tab(1);
    auto fill = [](QDialog& d, const QString& name, const QString& password, const QString& confirm) {
        TypeInto(Find<QLineEdit>(d, "EDIT_Username"), name);
        TypeInto(Find<QLineEdit>(d, "EDIT_Password"), password);
        TypeInto(Find<QLineEdit>(d, "EDIT_RePassword"), confirm);
    };
    // A mismatch empties both boxes and keeps the dialog; a name the DVR
    // holds closes it as cancelled.
    dialogs.Then([&](QDialog& d) {
        EXPECT_EQ(Find<QLabel>(d, "LABEL_Title")->text(), "Add User");
        EXPECT_TRUE(Find<QCheckBox>(d, "CHECKBOX_remoteevent")->isVisible());
        // The name is already taken here too, yet only the mismatch is reported: the passwords are
        // compared before the name is looked up.
        fill(d, "admin", "pw1", "pw2");
        ClickOn(Find<QPushButton>(d, "BITBTN_OK"));
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(Find<QLineEdit>(d, "EDIT_Password")->text(), "");
        EXPECT_EQ(Find<QLineEdit>(d, "EDIT_RePassword")->text(), "");
        fill(d, "admin", "pw1", "pw1");
        ClickOn(Find<QPushButton>(d, "BITBTN_OK"));
        EXPECT_FALSE(d.isVisible());
        // The dialog has closed itself by now, so this value has no effect.
        return int(QDialog::Rejected);
    });
    ClickOn(form->BUTTON_AddNewUser);
    EXPECT_EQ(dialogs.boxes, (std::vector<std::string>{"Error: Password Mismatch", "Error: User Exist"}));
    EXPECT_EQ(form->LISTVIEW_User->topLevelItemCount(), 5);
    // "Admin" beside "admin" is another name.
    dialogs.Then([&](QDialog& d) {
        fill(d, "Admin", "pw#1", "pw#1");
        // Entry 1 is the administrator type. Choosing it fixes the dial-in box, which a normal
        // account may change.
        ChooseEntry(Find<QComboBox>(d, "COMBOBOX_UserType"), 1);
        EXPECT_FALSE(Find<QCheckBox>(d, "CHECKBOX_DialInAccess")->isEnabled());
        ClickOn(Find<QPushButton>(d, "BITBTN_OK"));
        return int(QDialog::Accepted);
    });
    ClickOn(form->BUTTON_AddNewUser);
    ASSERT_EQ(form->LISTVIEW_User->topLevelItemCount(), 6);
    EXPECT_EQ(form->LISTVIEW_User->topLevelItem(5)->text(1), "Admin");
    EXPECT_EQ(form->EDIT_Username->text(), "Admin") << "the new account is shown";
    const USER_INFO_DATA added = User(5);
    EXPECT_STREQ(added.Password, "pw#1");
    EXPECT_EQ(added.Admin_Attr, 1);
    // The fourth camera is the last of this DVR, so the administrator's permissions were set for
    // the whole row of cameras and not just the first.
    EXPECT_EQ(added.UserPerm[3].RemoteMonitor_Attr, 1);
}

TEST_F(UsersAlarmForm, TypeChangesAndColumnTogglesSetTheGrid) {
    dvrsim::DeviceState s = UsersDvr(16);
    s.cameras[2].model = "Null Camera";
    // With the monitor password off, the local monitor column is fixed for normal accounts too,
    // which the header clicks further down depend on.
    s.configTree.monitorPasswd = false;
    ASSERT_FALSE(Open(s));
    Tab(1);
    ClickRow(form->LISTVIEW_User, 1);  // zed, a normal account
    // The form has 64 camera panels, and only as many as the DVR has channels are visible.
    for (int n = 0; n < 64; ++n) EXPECT_EQ(form->PANEL_USER[std::size_t(n)]->isVisible(), n < 16) << n;
    EXPECT_FALSE(Box(remotesetup4::kLocalMonitor, 0)->isEnabled()) << "monitor password off";
    ChooseEntry(form->COMBOBOX_UserType, 1);
    for (int column = 0; column < 6; ++column) {
        EXPECT_TRUE(Box(column, 0)->isChecked());
        EXPECT_FALSE(Box(column, 0)->isEnabled());
    }
    EXPECT_FALSE(Box(remotesetup4::kRemoteMonitor, 2)->isChecked()) << "no camera on channel 3";
    EXPECT_TRUE(form->CHECKBOX_DialInAccess->isChecked());
    // Going back to the normal type sets that type's defaults again; the marks from the
    // administrator type do not stay. Remote monitor is checked and open, remote playback is
    // clear.
    ChooseEntry(form->COMBOBOX_UserType, 0);
    EXPECT_TRUE(Box(remotesetup4::kRemoteMonitor, 0)->isChecked());
    EXPECT_TRUE(Box(remotesetup4::kLocalMonitor, 0)->isChecked()) << "checked and fixed without a password";
    EXPECT_FALSE(Box(remotesetup4::kLocalMonitor, 0)->isEnabled());
    EXPECT_FALSE(Box(remotesetup4::kRemotePlayback, 5)->isChecked());
    // A header click checks the column's enabled boxes of the DVR's cameras,
    // the next one clears them; fixed boxes keep their mark.
    ClickOn(form->LABEL_Column[remotesetup4::kRemotePlayback]);
    // Channel 3 is included: remote playback stays open without a camera, unlike remote monitor.
    for (int n = 0; n < 16; ++n) EXPECT_TRUE(Box(remotesetup4::kRemotePlayback, n)->isChecked()) << n;
    EXPECT_FALSE(Box(remotesetup4::kRemotePlayback, 16)->isChecked()) << "a camera the DVR lacks";
    // Each box of this column is fixed while the monitor password is off, so the click must not
    // clear the mark.
    ClickOn(form->LABEL_Column[remotesetup4::kLocalMonitor]);
    EXPECT_TRUE(Box(remotesetup4::kLocalMonitor, 0)->isChecked());
    ClickOn(form->LABEL_Column[remotesetup4::kRemotePlayback]);
    EXPECT_FALSE(Box(remotesetup4::kRemotePlayback, 7)->isChecked());
}

TEST_F(UsersAlarmForm, LeavingAnEditedAccountAsksYesSavesNoReloads) {
    // Sixteen channels give room for the fifth camera used in the first edit.
    ASSERT_FALSE(Open(UsersDvr(16)));
    Tab(1);
    const struct {
        const char* name;
        std::function<void()> edit;
        // These checks read the account held by the control, so a box that is merely ticked on the
        // page does not satisfy them.
        std::function<bool(const USER_INFO_DATA&)> saved;
    } edits[] = {
        {"a local column", [&] { TickOn(Box(remotesetup4::kLocalExport, 4)); },
         [](const USER_INFO_DATA& u) { return u.UserPerm[4].Export_Attr == 1; }},
        {"remote DO control", [&] { TickOn(form->CHECKBOX_remoteevent); },
         [](const USER_INFO_DATA& u) { return u.RemomteControl_Attr == 1; }},
        {"a remote column", [&] { TickOn(Box(remotesetup4::kRemoteControl, 0)); },
         [](const USER_INFO_DATA& u) { return u.UserPerm[0].Control_Attr == 1; }},
    };
    for (const auto& e : edits) {
        // zed; No drops the edit.
        ClickRow(form->LISTVIEW_User, 1);
        // Questions pile up over the whole loop, so each round compares with the count it started
        // from.
        const std::size_t asked = dialogs.questions.size();
        e.edit();
        dialogs.Answer(QMessageBox::No);
        ClickRow(form->LISTVIEW_User, 2);
        ASSERT_EQ(dialogs.questions.size(), asked + 1) << e.name;
        EXPECT_EQ(dialogs.questions.back(), "Setup changed. Do you want to save change");
        // The box must also be back in its old state on the page. The same edit runs again below,
        // and as it toggles, a leftover mark would be cleared instead of set.
        EXPECT_FALSE(e.saved(User(1))) << e.name;
        // Yes keeps it.
        ClickRow(form->LISTVIEW_User, 1);
        e.edit();
        dialogs.Answer(QMessageBox::Yes);
        ClickRow(form->LISTVIEW_User, 2);
        EXPECT_TRUE(e.saved(User(1))) << e.name;
        EXPECT_EQ(form->EDIT_Username->text(), "guest_1");
    }
    EXPECT_TRUE(dialogs.unexpected.empty());
}

TEST_F(UsersAlarmForm, AMismatchRefusesTheSaveAndShortPasswordsAreTyped) {
    ASSERT_FALSE(Open(UsersDvr()));
    Tab(1);
    ClickRow(form->LISTVIEW_User, 1);
    // Entering a password box empties it.
    form->EDIT_Password->setFocus();
    // The box is emptied by the focus event, so events have to run before the text is checked.
    QApplication::processEvents();
    EXPECT_EQ(form->EDIT_Password->text(), "");
    QTest::keyClicks(form->EDIT_Password, "new pw_");
    EXPECT_EQ(form->EDIT_Password->text(), "newpw") << "the page's name rule";
    // Just one password box was typed into, so it no longer agrees with the box that confirms it,
    // and the save ends before anything is sent.
    Save();
    EXPECT_EQ(dialogs.boxes, (std::vector<std::string>{"Error: Password Dismatched"}));
    EXPECT_EQ(form->m_pageIndex, 1);
    EXPECT_TRUE(Upload().empty()) << "the save stopped";
}

// ---- alarm rules ----

dvrsim::DeviceState RulesDvr(const char* api = "7.00") {
    dvrsim::DeviceState s = UserAlarmDvr(api, 4);
    // Each rule has its number, name, type name and events. The arguments count from 0, so the
    // events of "Doors" are input 1 to outputs 1 and 2, and input 2 to output 1.
    s.configTree.alarmRules = {
        {1, "Doors", "di_to_do", {Ev("di", 0, "do", 0), Ev("di", 0, "do", 1), Ev("di", 1, "do", 0)}},
        {2, "Zoom", "camera_motion_to_camera_zoom_in", {Ev("camera_motion", 0, "camera_zoomin", 0),
                                                         Ev("camera_motion", 2, "camera_zoomin", 2)}},
        {3, "Faults", "system_event_to_do", {Ev("system_all", 1, "do", 1)}},
        {4, "Mail", "anything_to_email", {Ev("system_error", 0, "email", 0), Ev("camera_motion", 2, "email", 0)}},
    };
    return s;
}

TEST_F(UsersAlarmForm, TheRuleListAndTheTreeOfTheChosenRule) {
    ASSERT_FALSE(Open(RulesDvr()));
    Tab(2);
    // The type column shows the form's own wording, "All Events -> E-Mail" for anything_to_email,
    // and is empty for the system event type.
    EXPECT_EQ(Rules(), (std::vector<std::string>{"1|Doors|Enable|DI -> DO|60",
                                                 "2|Zoom|Enable|Camera Motion -> Camera Zoom In|60",
                                                 "3|Faults|Enable||60", "4|Mail|Enable|All Events -> E-Mail|60"}));
    // The first rule is chosen when the page opens, so its tree is there before any click.
    EXPECT_EQ(TreeTexts(form->TREEVIEW_AlarmDetailTree),
              (std::vector<std::string>{"Event:DI: 1", "  Trigger:DO: 1,2", "Event:DI: 2", "  Trigger:DO: 1"}));
    // The single event has argument 1 on both sides, which reads as "Error" for the source and as
    // output 2 for the trigger.
    ClickRow(form->LISTVIEW_AlarmRuleList, 2);
    EXPECT_EQ(TreeTexts(form->TREEVIEW_AlarmDetailTree),
              (std::vector<std::string>{"Event:System All: Error", "  Trigger:DO: 2"}));
    ClickRow(form->LISTVIEW_AlarmRuleList, 3);
    EXPECT_EQ(TreeTexts(form->TREEVIEW_AlarmDetailTree),
              (std::vector<std::string>{"Event:System Error: ", "  Trigger:Email", "Event:Camera Motion: 3",
                                        "  Trigger:Email"}));
}

TEST_F(UsersAlarmForm, CallMonitorRulesAreNeitherModifiedNorDeleted) {
    ASSERT_FALSE(Open(UserAlarmDvr()));  // the simulator's own rules: 3 and 5 call monitors
    Tab(2);
    const std::vector<std::string> before = Rules();
    ASSERT_EQ(before.size(), 5u);
    ClickRow(form->LISTVIEW_AlarmRuleList, 2);
    ClickOn(form->BITBTN_AlarmModify);
    ClickOn(form->BITBTN_AlarmDel);
    ClickRow(form->LISTVIEW_AlarmRuleList, 4);
    ClickOn(form->BITBTN_AlarmDel);
    // Modify and delete on the third rule and delete on the fifth make three equal messages. No
    // wizard opens for the refused change.
    EXPECT_EQ(dialogs.boxes, std::vector<std::string>(3, "Message: Remote can't be set, please to DVR"));
    EXPECT_EQ(Rules(), before);
    EXPECT_TRUE(dialogs.runs.empty());
}

TEST_F(UsersAlarmForm, DeletingRuleTwoOfFourRenumbersTheRest) {
    ASSERT_FALSE(Open(RulesDvr()));
    Tab(2);
    ClickRow(form->LISTVIEW_AlarmRuleList, 1);
    ClickOn(form->BITBTN_AlarmDel);
    // Deleting moves the later numbers down by one: 3 becomes 2 and 4 becomes 3. The rules
    // themselves and their order stay.
    EXPECT_EQ(Rules(), (std::vector<std::string>{"1|Doors|Enable|DI -> DO|60", "2|Faults|Enable||60",
                                                 "3|Mail|Enable|All Events -> E-Mail|60"}));
    EXPECT_TRUE(dialogs.runs.empty()) << "no question";
}

TEST_F(UsersAlarmForm, ModifyThenCancelAtEachStepLeavesTheRuleFinishingKeepsItsPlace) {
    ASSERT_FALSE(Open(RulesDvr()));
    Tab(2);
    const std::vector<std::string> rules = Rules();
    const std::vector<std::string> events = Events(0);
    // Each entry is one whole run of the wizard, with one step per dialog it opens: cancel in the
    // settings, cancel in the matrix, and back from the matrix followed by cancel.
    const std::vector<UserAlarmDialogs::Step> cancels[] = {
        {Press("BITBTN_Cencel", QDialog::Rejected)},
        {Next([](auto& s) { TypeInto(s.EDIT_Name, "Renamed"); }), Press("BITBTN_Cancel", QDialog::Rejected)},
        // Back shows the settings as they were entered.
        {Next([](auto& s) { TypeInto(s.EDIT_Name, "Renamed"); }), Press("BITBTN_Back", 4),
         [](QDialog& d) {
             EXPECT_EQ(static_cast<TFORM_K7RSUI4AlarmRule&>(d).EDIT_Name->text(), "Renamed");
             ClickOn(static_cast<TFORM_K7RSUI4AlarmRule&>(d).BITBTN_Cencel);
             return int(QDialog::Rejected);
         }},
    };
    for (const auto& steps : cancels) {
        ClickRow(form->LISTVIEW_AlarmRuleList, 0);
        for (const auto& step : steps) dialogs.Then(step);
        ClickOn(form->BITBTN_AlarmModify);
        // A step left over would mean that the wizard ended earlier than planned, and it would
        // then answer the first dialog of the next run.
        EXPECT_TRUE(dialogs.steps.empty());
        EXPECT_EQ(Rules(), rules);
        // The rows cover name, type and interval; the events are compared as well, since the
        // wizard edits both.
        EXPECT_EQ(Events(0), events);
    }
    // Finishing: a mark more (DI 4 to DO 2), the same number and place.
    ClickRow(form->LISTVIEW_AlarmRuleList, 0);
    dialogs.Then(Next([](auto& s) { TypeInto(s.EDIT_Name, "Doors 2"); }));
    dialogs.Then([](QDialog& d) {
        auto* grid = Find<QTableWidget>(d, "STRINGGRID_Normal");
        // Row 0 and column 0 are headings, so four inputs make five rows and two outputs three
        // columns.
        EXPECT_EQ(grid->rowCount(), 5) << "4 DI";
        EXPECT_EQ(grid->columnCount(), 3) << "2 DO";
        // With the headings counted, cell 4,2 is input 4 and output 2, which is stored as
        // DI:3>1:1.
        ClickCell(grid, 4, 2);
        ClickOn(Find<QPushButton>(d, "BITBTN_Ok"));
        return int(QDialog::Accepted);
    });
    ClickOn(form->BITBTN_AlarmModify);
    ASSERT_EQ(Rules().size(), 4u);
    EXPECT_EQ(Rules()[0], "1|Doors 2|Enable|DI -> DO|60");
    // The three old marks are still there: the matrix opens with the rule's events marked, and
    // finishing stores the old marks together with the new one.
    EXPECT_EQ(Events(0), (std::vector<std::string>{"DI:0>1:0", "DI:0>1:1", "DI:1>1:0", "DI:3>1:1"}));
    EXPECT_EQ(Rules()[1], rules[1]);
}

TEST_F(UsersAlarmForm, ZoomInOnCamerasOneAndThreeBecomesThreeAndFour) {
    ASSERT_FALSE(Open(RulesDvr()));
    Tab(2);
    ClickRow(form->LISTVIEW_AlarmRuleList, 1);
    dialogs.Then(Next());
    dialogs.Then([](QDialog& d) {
        auto* frame = Find<TFRAME_SelectDevice>(d, "TFRAME_SelectDevice1");
        EXPECT_EQ(frame->Box(0)->text(), "[1] Camera 1");
        // The picker opens with the rule's cameras ticked: its events name cameras 0 and 2, so the
        // first and third boxes are on.
        EXPECT_TRUE(frame->Box(0)->isChecked());
        EXPECT_FALSE(frame->Box(1)->isChecked());
        EXPECT_TRUE(frame->Box(2)->isChecked());
        // A click toggles, so this removes camera 1, while the next line adds camera 4.
        TickOn(frame->Box(0));
        TickOn(frame->Box(3));
        ClickOn(Find<QPushButton>(d, "BITBTN_OK"));
        return int(QDialog::Accepted);
    });
    ClickOn(form->BITBTN_AlarmModify);
    // In a zoom rule the source and the action are the same camera, so one tick gives both
    // arguments. The 9 is the position of the zoom action in the action list.
    EXPECT_EQ(Events(1), (std::vector<std::string>{"Camera Motion:2>9:2", "Camera Motion:3>9:3"}));
    EXPECT_EQ(Rules()[1], "2|Zoom|Enable|Camera Motion -> Camera Zoom In|60");
}

TEST_F(UsersAlarmForm, AddThenCancelChangesNothingATypeWithoutAStepLoops) {
    ASSERT_FALSE(Open(RulesDvr()));
    Tab(2);
    const std::vector<std::string> rules = Rules();
    dialogs.Then([](QDialog& d) {
        auto& s = static_cast<TFORM_K7RSUI4AlarmRule&>(d);
        // The number proposed for a new rule follows the four that exist.
        EXPECT_EQ(s.LABEL_RuleNo->text(), "5");
        EXPECT_EQ(s.COMBOBOX_Status->currentText(), "Enable");
        EXPECT_EQ(s.CSPINEDIT_Interval->text(), "60");
        ClickOn(s.BITBTN_Cencel);
        return int(QDialog::Rejected);
    });
    ClickOn(form->BITBTN_AlarmAdd);
    EXPECT_EQ(Rules(), rules);
    // A call-monitor type has no step: its settings come back.
    dialogs.Then(Next([](auto& s) {
        // The entry is found by its text because the list holds only the types this DVR offers.
        // The text must be in it, since ChooseEntry needs a valid index.
        ChooseEntry(s.COMBOBOX_Type, s.COMBOBOX_Type->findText("Camera Events -> Call Monitor"));
    }));
    dialogs.Then([](QDialog& d) {
        auto& s = static_cast<TFORM_K7RSUI4AlarmRule&>(d);
        EXPECT_EQ(s.COMBOBOX_Type->currentText(), "Camera Events -> Call Monitor");
        ClickOn(s.BITBTN_Cencel);
        return int(QDialog::Rejected);
    });
    ClickOn(form->BITBTN_AlarmAdd);
    // One run comes from the first add and two from the second, which shows the settings again
    // instead of opening a step.
    EXPECT_EQ(dialogs.runs, (std::vector<std::string>{"K7RSUI4AlarmRule", "K7RSUI4AlarmRule", "K7RSUI4AlarmRule"}));
    EXPECT_EQ(Rules(), rules);
}

TEST_F(UsersAlarmForm, ASourceTheDvrsListLacksIsNeverStored) {
    // A 7.00 DVR whose sources lack "Camera Motion".
    dvrsim::DeviceState s = RulesDvr();
    // The list keeps six entries, but "camera_vloss" stands in the place of "camera_motion". A
    // fixed position would silently store the wrong source, so the source has to be found by name.
    s.configTree.edits = {{"dvrinfo\\type_set_list\\rule_type_list", "source_type_list",
                           "none,system_all,camera_vloss,di,system_error,system_warning"}};
    ASSERT_FALSE(Open(s));
    Tab(2);
    const std::vector<std::string> rules = Rules();
    // Both dialogs of the wizard are queued before the click on Add, and the second one is left to
    // the caller.
    auto addZoom = [&](UserAlarmDialogs::Step step) {
        dialogs.Then(Next([](auto& settings) {
            ChooseEntry(settings.COMBOBOX_Type, settings.COMBOBOX_Type->findText("Camera Motion -> Camera Zoom In"));
        }));
        dialogs.Then(std::move(step));
        ClickOn(form->BITBTN_AlarmAdd);
    };
    addZoom([](QDialog& d) {
        // A camera is ticked and OK pressed, so the entry is complete; the rule is dropped only
        // because its source is not in the DVR's list.
        TickOn(Find<TFRAME_SelectDevice>(d, "TFRAME_SelectDevice1")->Box(0));
        ClickOn(Find<QPushButton>(d, "BITBTN_OK"));
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(Rules(), rules) << "the camera step ends as Cancel";
    dialogs.Then(Next([](auto& settings) {
        ChooseEntry(settings.COMBOBOX_Type, settings.COMBOBOX_Type->findText("Camera Motion -> DO"));
    }));
    dialogs.Then([](QDialog& d) {
        ClickCell(Find<QTableWidget>(d, "STRINGGRID_Normal"), 1, 1);
        ClickOn(Find<QPushButton>(d, "BITBTN_Ok"));
        // The matrix closes itself on OK even though nothing can be stored, so the result returned
        // below is not used.
        EXPECT_FALSE(d.isVisible());
        return int(QDialog::Rejected);
    });
    ClickOn(form->BITBTN_AlarmAdd);
    EXPECT_EQ(Rules(), rules) << "the matrix ends as Cancel";
    // Neither of the two endings shows a message to the operator.
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(UsersAlarmForm, AnEmptyMatrixIsRefusedAndASystemEventRuleIsAdded) {
    ASSERT_FALSE(Open(RulesDvr()));
    Tab(2);
    dialogs.Then(Next([](auto& s) {
        ChooseEntry(s.COMBOBOX_Type, s.COMBOBOX_Type->findText("System Event -> DO"));
        // Choosing the type replaces the 60 a new rule starts with by the type's own default, and
        // raises the lower bound of the box as well.
        EXPECT_EQ(s.CSPINEDIT_Interval->text(), "5");
        EXPECT_EQ(s.CSPINEDIT_Interval->MinValue, 5);
    }));
    dialogs.Then([](QDialog& d) {
        auto* grid = Find<QTableWidget>(d, "STRINGGRID_Normal");
        EXPECT_EQ(grid->item(1, 0)->text(), "Warn");
        EXPECT_EQ(grid->item(2, 0)->text(), "Error");
        ClickOn(Find<QPushButton>(d, "BITBTN_Ok"));
        // The refusal leaves the matrix open, so the same dialog can go on with marking cells.
        EXPECT_TRUE(d.isVisible()) << "nothing marked";
        ClickCell(grid, 2, 1);
        ClickCell(grid, 1, 2);
        ClickCell(grid, 2, 1);  // back to empty
        // The marks left are Warn for output 2 and Warn for output 1, because the second click on
        // cell 2,1 took Error back.
        ClickCell(grid, 1, 1);
        ClickOn(Find<QPushButton>(d, "BITBTN_Ok"));
        return int(QDialog::Accepted);
    });
    ClickOn(form->BITBTN_AlarmAdd);
    EXPECT_EQ(dialogs.boxes, (std::vector<std::string>{"Message: Please to set event for at least one."}));
    ASSERT_EQ(Rules().size(), 5u);
    EXPECT_EQ(Rules()[4], "5||Enable||5");
    // The events follow the cells from left to right and not the order of the clicks: output 2 was
    // marked first but comes second.
    EXPECT_EQ(Events(4), (std::vector<std::string>{"System All:0>1:0", "System All:0>1:1"}));
}

TEST_F(UsersAlarmForm, TheMaskCheckAsksUntilYesAndDeletesTheCutRules) {
    dvrsim::DeviceState s = UserAlarmDvr("7.00", 4);
    std::string area(300, '0');
    // One 'F' marks all four cells of the first group and leaves the other 299 groups unused, so
    // only the first digit of a new mask can cause a conflict.
    area[0] = 'F';
    // Rules 2 and 4 conflict with an empty mask on the first camera. Rule 1 belongs to the second
    // camera, rule 3 uses no cell and rule 5 has no motion source, so these three must survive.
    s.configTree.alarmRules = {
        {1, "Other camera", "camera_motion_to_camera_ptz", {Ev("camera_motion", 1, "camera_ptz", 1, area)}},
        {2, "Cut", "camera_motion_to_camera_ptz", {Ev("camera_motion", 0, "camera_ptz", 1, area),
                                                    Ev("camera_motion", 0, "camera_ptz", 2, area)}},
        {3, "Kept", "camera_motion_to_camera_ptz", {Ev("camera_motion", 0, "camera_ptz", 1, std::string(300, '0'))}},
        {4, "Cut too", "camera_motion_to_camera_ptz", {Ev("camera_motion", 0, "camera_ptz", 1, area)}},
        {5, "Doors", "di_to_do", {Ev("di", 0, "do", 0)}},
    };
    ASSERT_FALSE(Open(s));
    // The check looks only at rules whose source is the chosen camera, and this is the first one.
    form->m_selCamera = 0;
    std::string keeps(300, '0');
    keeps[0] = '1';
    EXPECT_TRUE(form->CheckMotionMaskChange(keeps)) << "a cell of the group stays";
    EXPECT_TRUE(dialogs.runs.empty());
    dialogs.Answer(QMessageBox::No);
    dialogs.Answer(QMessageBox::No);
    dialogs.Answer(QMessageBox::No);
    // Three questions come up, one per conflicting event and not per rule: two events of rule 2
    // and one of rule 4. With No to each, the change is refused and nothing is deleted.
    EXPECT_FALSE(form->CheckMotionMaskChange(std::string(300, '0')));
    EXPECT_EQ(dialogs.questions.size(), 3u) << "asked at each conflict while no Yes";
    Tab(2);
    EXPECT_EQ(Rules().size(), 5u);
    dialogs.Answer(QMessageBox::No);
    // The Yes falls on the second event of rule 2. From there on no question is asked, yet rule 4
    // is deleted as well, and the new mask is accepted.
    dialogs.Answer(QMessageBox::Yes);
    EXPECT_TRUE(form->CheckMotionMaskChange(std::string(300, '0')));
    EXPECT_EQ(dialogs.questions.size(), 5u) << "no question after Yes";
    // Leaving the alarm page and coming back makes it show the rules as they are now, with their
    // numbers closed up.
    Tab(3);
    Tab(2);
    EXPECT_EQ(Rules(), (std::vector<std::string>{"1|Other camera|Enable|Camera Motion -> Camera PTZ|60",
                                                 "2|Kept|Enable|Camera Motion -> Camera PTZ|60",
                                                 "3|Doors|Enable|DI -> DO|60"}));
}

// ---- end to end ----

TEST_F(UsersAlarmForm, UsersAndRulesAreSavedReloadedAndOnlyTheyChange) {
    dvrsim::DeviceState s = UsersDvr();
    // The numbers 1, 3 and 4 leave a gap on purpose for the check: a rule must be found by its
    // position, since number 3 is at position 1.
    s.configTree.alarmRules = {
        {1, "One", "di_to_do", {Ev("di", 0, "do", 0)}},
        {3, "Three", "di_to_do", {Ev("di", 2, "do", 1)}},
        {4, "Four", "anything_to_email", {Ev("camera_motion", 0, "email", 0)}},
    };
    ASSERT_FALSE(Open(s));
    // The document is kept before any edit, as the base for the comparison at the end.
    const std::string loaded = Stored();
    Tab(1);
    // amy merely shown, zed changed, a new account added.
    ClickRow(form->LISTVIEW_User, 3);
    // Leaving amy asks nothing, since she was not changed. A question here would use up the
    // answers queued further down.
    ClickRow(form->LISTVIEW_User, 1);
    TickOn(Box(remotesetup4::kRemoteControl, 1));
    // Two steps are queued for one click: the first fills in the add dialog, the second answers
    // the question about zed.
    dialogs.Then([](QDialog& d) {
        TypeInto(Find<QLineEdit>(d, "EDIT_Username"), "carol");
        TypeInto(Find<QLineEdit>(d, "EDIT_Password"), "c1");
        TypeInto(Find<QLineEdit>(d, "EDIT_RePassword"), "c1");
        ClickOn(Find<QPushButton>(d, "BITBTN_OK"));
        return int(QDialog::Accepted);
    });
    // Showing the new account leaves zed's edit: saved.
    dialogs.Answer(QMessageBox::Yes);
    ClickOn(form->BUTTON_AddNewUser);
    Tab(2);
    // Modify "Three" (number 3 at position 1), add two rules, delete "One".
    ClickRow(form->LISTVIEW_AlarmRuleList, 1);
    dialogs.Then(Next([](auto& s) { TypeInto(s.EDIT_Name, "Three b"); }));
    dialogs.Then([](QDialog& d) {
        ClickCell(Find<QTableWidget>(d, "STRINGGRID_Normal"), 1, 1);
        ClickOn(Find<QPushButton>(d, "BITBTN_Ok"));
        return int(QDialog::Accepted);
    });
    ClickOn(form->BITBTN_AlarmModify);
    auto add = [&](const char* type, int row, int column) {
        dialogs.Then(Next([type](auto& s) {
            // The type's text serves as the rule's name, and the name box drops "-" and ">". "DI
            // -> DO" thus becomes "DI  DO" with two spaces.
            TypeInto(s.EDIT_Name, type);
            ChooseEntry(s.COMBOBOX_Type, s.COMBOBOX_Type->findText(type));
            }));
        dialogs.Then([row, column](QDialog& d) {
            ClickCell(Find<QTableWidget>(d, "STRINGGRID_Normal"), row, column);
            ClickOn(Find<QPushButton>(d, "BITBTN_Ok"));
            return int(QDialog::Accepted);
        });
        ClickOn(form->BITBTN_AlarmAdd);
    };
    add("DI -> DO", 2, 1);
    // Cell 2,2 is Error for output 2, as row 1 is Warn.
    add("System Event -> DO", 2, 2);
    ClickRow(form->LISTVIEW_AlarmRuleList, 0);
    ClickOn(form->BITBTN_AlarmDel);
    // A new rule takes the count plus one as its number, so with three and then four rules the new
    // ones get 4 and 5. Deleting the first then lowers each later number by one: 3, 4, 4, 5 become
    // 2, 3, 3, 4.
    EXPECT_EQ(Rules(), (std::vector<std::string>{"2|Three b|Enable|DI -> DO|60",
                                                 "3|Four|Enable|All Events -> E-Mail|60", "3|DI  DO|Enable|DI -> DO|5",
                                                 "4|System Event  DO|Enable||5"}));
    Save();
    ASSERT_FALSE(Upload().empty());
    // The text after the check is evaluated only if the check fails, and then the list has a first
    // entry, so front is never called on an empty list.
    EXPECT_TRUE(dialogs.boxes.empty()) << dialogs.boxes.front();
    EXPECT_TRUE(dialogs.unexpected.empty()) << dialogs.unexpected.front();

    // The reload shows them.
    EXPECT_EQ(Rules().size(), 4u);
    Tab(1);
    EXPECT_EQ(Column(form->LISTVIEW_User, 1),
              (std::vector<QString>{"admin", "zed", "guest_1", "amy", "bob", "carol"}));
    // This account was read back after the save, so the tick made on the second camera went to the
    // DVR and returned from it.
    EXPECT_EQ(User(1).UserPerm[1].Control_Attr, 1);
    EXPECT_EQ(User(3).Expire.Time, 1700000000) << "an account merely shown keeps its expiry start";

    // The posted document is the loaded one but for those accounts and the
    // rules.
    const std::string body = Upload();
    // The post is a multipart form: the document starts after the blank line that ends the header
    // of its part.
    const std::string head = "Content-Disposition: form-data; name=\"all\"\r\n\r\n";
    const std::size_t start = body.find(head);
    ASSERT_NE(start, std::string::npos);
    // The last line starting with two dashes is the closing boundary, so the document ends just
    // before it. The length below takes away both the start and the header.
    const std::size_t end = body.rfind("\r\n--");
    std::string posted = body.substr(start + head.size(), end - start - head.size());
    // Both documents are cut in the same way, so whatever remains must be equal. guest_1 and bob
    // are not removed and have to match exactly.
    auto strip = [](const std::string& text) {
        TiXmlDocument tree;
        EXPECT_TRUE(XmlParse(&tree, text.c_str()));
        for (const char* name : {"zed", "amy", "admin", "carol"}) {
            // The position is looked up anew for each name, since each removal moves the accounts
            // behind it. carol is missing in the loaded document and gives a negative position,
            // which is skipped.
            const int at = XmlFindIndexByName("supervision\\userinfo\\user_list\\user", &tree, name);
            if (at >= 0) XmlRemoveElementAt("supervision\\userinfo\\user_list\\user", &tree, at);
        }
        // Removing position 0 moves the next rule there, so the loop empties the list and ends
        // when nothing is left to remove.
        while (XmlRemoveElementAt("supervision\\dvrinfo\\alarm\\rule_set_list", &tree, 0)) {
        }
        std::string printed;
        // Both sides are printed by the same routine, so differences in spacing between the two
        // texts do not count as changes.
        XmlPrintDocument(tree, printed);
        return printed;
    };
    EXPECT_EQ(strip(posted), strip(loaded));
}

}  // namespace
