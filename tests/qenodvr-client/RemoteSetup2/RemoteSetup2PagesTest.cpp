// The generation-2 setup form's own behaviour against the simulator, worked
// through the controls the operator uses: the end of an upload, the tabs
// before a load, the snapshot's failure, the record page's rate, audio and
// resolution lists and the week grid painted with the mouse.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DvrServer.h"
#include "controls/TogglePanel.h"
#include "controls/UpDown.h"
#include "qenodvr-client/RemoteSetup2/TDVRRemoteSetup2.h"
#include "qenodvr-client/RemoteSetup2/TFORM_User.h"
#include "qenodvr-client/libqenodvr/TFORM_Popupwindow.h"
#include "support/ModalDialogs.h"
#include "tovik/setup/RemoteSetup.h"

namespace {

// Boxes as the operator meets them: messages are read and answered OK, a
// question by the next answer (No when none is left).
class Setup2Boxes final : public velmora::test::ModalDialogs {
public:
    // Joins caption and text, which is why the expected messages below begin with "Error: " or
    // "Warning: ".
    void OnMessage(const std::string& text, const std::string& caption) override {
        boxes.push_back(caption + ": " + text);
    }
    // Splits what the form opens in two: message boxes are questions and take the next prepared
    // answer, other dialogs go to onDialog, or are rejected when none is set. A question nobody
    // prepared for is still recorded, so the tests can compare the whole list.
    int Answer(QDialog& dialog) override {
        auto* box = qobject_cast<QMessageBox*>(&dialog);
        if (!box) return onDialog ? onDialog(dialog) : int(QDialog::Rejected);
        questions.push_back(box->text().toStdString());
        if (answers.empty()) return QMessageBox::No;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::vector<std::string> boxes;
    std::vector<std::string> questions;
    // Used up from the front, one for each question, so a test must fill it before the click that
    // asks.
    std::deque<int> answers;
    // A dialog of the form's own, worked as the operator does.
    std::function<int(QDialog&)> onDialog;
};

// A generation-2 DVR at `api` with `channels` cameras.
dvrsim::DeviceState Setup2Dvr(const char* api, int channels = 4, const char* product = "mt-5533") {
    dvrsim::DeviceState s;
    s.apiVersion = api;
    s.channels = channels;
    s.product = product;
    // A version starting with 36 hides the voice dialer and the remote DO control. Tests that need
    // them visible put another firmware into the returned state.
    s.firmware = "3610.02";
    s.Normalize();
    return s;
}

class RemoteSetup2Form : public ::testing::Test {
protected:
    // The old form is destroyed before the DVR it talks to is replaced, which matters where a test
    // opens one case after another. The form is set up but not connected, so a test can look at it
    // before any load.
    void Start(dvrsim::DeviceState state) {
        form.reset();
        dvr = std::make_unique<dvrsim::DvrServer>(std::move(state));
        ASSERT_TRUE(dvr->Start());
        form = std::make_unique<TDVRRemoteSetup2>();
        form->InitControl(1);
        form->SetServer("127.0.0.1", dvr->Port(), login, "admin", 0, 0);
    }
    // Load state 4 is a finished load. A failed assertion ends this helper and not the test that
    // called it.
    void Open(dvrsim::DeviceState state) {
        Start(std::move(state));
        form->Connect();
        form->show();
        QApplication::processEvents();
        ASSERT_EQ(form->m_loadState, 4);
    }
    // A real click on the tab bar, so the form's own page change runs: the page left is written
    // into the form's configuration and the new one filled. Tests use this to commit a page before
    // reading its values. Index 0 is the record page, 1 users, 2 DI/DO, 4 system and 5 network.
    void ClickTab(int index) {
        QTabBar* tabs = form->PAGECONTROL_Main->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
        QApplication::processEvents();
    }
    void Click(QWidget* w) {
        QTest::mouseClick(w, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Chooses item `index` of a list with the arrow keys, as the operator
    // does: each step is a choice of its own.
    void Choose(QComboBox* box, int index) {
        box->setFocus();
        // At most as many key presses as there are items, so a list that refuses to move cannot
        // hang the test. The items passed on the way are chosen too, and the form reacts to each
        // of them.
        for (int n = box->count(); n > 0 && box->currentIndex() < index; --n) QTest::keyClick(box, Qt::Key_Down);
        for (int n = box->count(); n > 0 && box->currentIndex() > index; --n) QTest::keyClick(box, Qt::Key_Up);
        QApplication::processEvents();
    }
    // Shows tab `index` of the record page's bottom panel.
    void PageChoose(int index) {
        QTabBar* tabs = form->PageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
        QApplication::processEvents();
    }
    // Both parts are needed: a form can be hidden without having decided to close.
    bool Closed() const { return form->m_closing && form->isHidden(); }
    // Reads the configuration the form holds, counted from camera 0. It shows what a page has
    // written back, before any upload; what reached the DVR is read from the simulator's state
    // instead.
    std::string Cam(int camera, const char* attr) const {
        std::string value;
        form->RemoteSetup1->GetCam(camera, attr, &value);
        return value;
    }
    // Lists the configuration downloads since the journal was last cleared. Empty means that the
    // form did not reload.
    std::vector<std::string> ConfigGets() const {
        std::vector<std::string> out;
        for (const auto& r : dvr->Requests("/qaxil/config/get-config.php")) out.push_back(r.query);
        return out;
    }

    // Members are destroyed from the last to the first, so the form goes before the DVR it is
    // connected to, and both before the dialog handler.
    Setup2Boxes dialogs;
    std::string login = "admin";
    std::unique_ptr<dvrsim::DvrServer> dvr;
    std::unique_ptr<TDVRRemoteSetup2> form;
};

QStringList Setup2Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
}

TEST_F(RemoteSetup2Form, EveryUploadResultOtherThanSuccessShowsItsTextAndClosesTheForm) {
    const struct {
        // An empty kind sets no upload result; that case fails through the HTTP status instead.
        // Version 1.25 sends its configuration in parts, so refusing "set_user" shows that a later
        // part is checked as well.
        const char* api;
        const char* kind;
        std::optional<int> result;
        int httpStatus;
        const char* text;
    } cases[] = {
        {"1.31", "set_all", 1, 0, "Unknown Error!"},  // refused: no text of its own
        {"1.31", "set_all", 6, 0, "The server has disabled the remote setup!"},
        {"1.31", "set_all", 302, 0, "Error when trying to save configuration on DVR"},
        {"1.35", "set_all", 303, 0, "DVR is in setup status!"},
        {"1.35", "set_all", 305, 0, "The config data will reboot DVR!"},
        {"1.40", "set_all", 307, 0, "DVR isn't in monitor status!"},
        {"1.40", "set_all", 310, 0, "DVR denys to save server configuration!"},
        {"1.40", "set_all", 9, 0, "Unable to save server configuration!"},
        {"1.40", "set_all", std::nullopt, 0, "Unable to save server configuration!"},
        {"1.31", "", std::nullopt, 401, "Unauthorized! username or password was invalid!"},
        // The split DVR: its second part refused.
        {"1.25", "set_user", 306, 0, "DVR config has been changed!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.api) + " " + c.text);
        dvrsim::DeviceState s = Setup2Dvr(c.api);
        if (*c.kind) s.configTree.results[c.kind] = c.result;
        Open(s);
        if (c.httpStatus) {
            // Added after the load, and for the upload's path alone, so the form is complete
            // before the DVR starts to refuse.
            dvrsim::Fault refuse;
            refuse.pathPrefix = "/qaxil/config/set-config.php";
            refuse.status = c.httpStatus;
            dvr->AddFault(refuse);
        }
        dialogs.boxes.clear();
        // The load's own download has to leave the journal, or the check for no reload would count
        // it.
        dvr->ClearJournal();
        Click(form->BUTTON_Save);
        EXPECT_EQ(dialogs.boxes, (std::vector<std::string>{std::string("Error: ") + c.text}));
        EXPECT_TRUE(Closed());
        EXPECT_TRUE(ConfigGets().empty()) << "no reload after a failed upload";
    }
}

// Uploading "Yard" while the next download answers "Lane" tells the two directions apart: the
// simulator must hold what was typed, and the page must show what came back rather than what it
// had before the save.
TEST_F(RemoteSetup2Form, ASuccessfulUploadReloadsTheShownPageFromTheDvrWithoutAMessage) {
    dvrsim::DeviceState s = Setup2Dvr("1.31");
    s.configTree.edits = {{"dvrinfo\\cam#0", "name", "Gate"}};
    Open(s);
    EXPECT_EQ(form->EDIT_Cameraname->text(), "Gate");
    form->EDIT_Cameraname->setFocus();
    form->EDIT_Cameraname->selectAll();
    QTest::keyClicks(form->EDIT_Cameraname, "Yard");
    // The reload answers with what another client stored meanwhile.
    std::string tree = dvr->State().configTree.parts.at("all");
    const std::size_t at = tree.find("name=\"Gate\"");
    ASSERT_NE(at, std::string::npos);
    // The 11 is the length of name="Gate" with its quotes. The replacement is as long, and goes
    // into a copy, so the simulator's own tree stays as it was until the upload.
    tree.replace(at, 11, "name=\"Lane\"");
    dvrsim::Fault other;
    other.pathPrefix = "/qaxil/config/get-config.php";
    other.replaceBody = true;
    other.body = tree;
    // One use is enough for the reload after the save.
    other.times = 1;
    dvr->AddFault(other);
    dvr->ClearJournal();
    Click(form->BUTTON_Save);
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(ConfigGets(), (std::vector<std::string>{"config=all"}));
    EXPECT_NE(dvr->State().configTree.parts.at("all").find("name=\"Yard\""), std::string::npos) << "uploaded";
    EXPECT_EQ(form->EDIT_Cameraname->text(), "Lane") << "the page shows what the DVR holds now";
    EXPECT_TRUE(form->BUTTON_Save->isEnabled());
    EXPECT_TRUE(form->PAGECONTROL_Main->isEnabled());
    EXPECT_FALSE(form->m_popupWindow && form->m_popupWindow->isVisible());
}

// PAGECONTROL_Main's index is the tab shown and m_pageIndex the page whose values the form will
// write. Before a load there is nothing to fill another page with, so neither may move.
TEST_F(RemoteSetup2Form, TheTabsStayOnTheRecordPageUntilALoadSucceeded) {
    Start(Setup2Dvr("1.31"));
    form->show();
    QApplication::processEvents();
    ClickTab(4);
    EXPECT_EQ(form->PAGECONTROL_Main->currentIndex(), 0);
    EXPECT_EQ(form->m_pageIndex, 0);
    form->Connect();
    QApplication::processEvents();
    ClickTab(4);
    EXPECT_EQ(form->PAGECONTROL_Main->currentIndex(), 4);
    EXPECT_EQ(form->m_pageIndex, 4);
}

TEST_F(RemoteSetup2Form, ASnapshotFailureAsksToQuitNoReloadsYesCloses) {
    for (const int answer : {int(QMessageBox::No), int(QMessageBox::Yes)}) {
        SCOPED_TRACE(answer == QMessageBox::Yes ? "Yes" : "No");
        Open(Setup2Dvr("1.31"));
        dialogs.boxes.clear();
        dialogs.questions.clear();
        // Prepared ahead of the failure, because the snapshot runs on the form's own timing and
        // the question may come at any moment after that.
        dialogs.answers = {answer};
        dvr->ClearJournal();
        // A body no snapshot has: the frame gives up on it.
        dvrsim::Fault huge;
        huge.pathPrefix = "/qaxil/misc/channel-snapshot";
        huge.replaceBody = true;
        // That is 5 * 1,048,576 = 5,242,880 bytes.
        huge.body = std::string(5u << 20, 'x');
        huge.times = 1;
        dvr->AddFault(huge);
        // Waits for the question itself, up to twenty seconds. The events handled afterwards let
        // the answer take effect before the form is inspected.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.questions.empty(); }, 20000));
        QApplication::processEvents();
        EXPECT_EQ(dialogs.boxes, (std::vector<std::string>{"Error: DVR connection is cut off!"}));
        EXPECT_EQ(dialogs.questions, (std::vector<std::string>{"Do you want to quit?"}));
        if (answer == QMessageBox::Yes) {
            EXPECT_TRUE(Closed());
            EXPECT_TRUE(ConfigGets().empty());
        } else {
            EXPECT_FALSE(form->isHidden());
            // No means keep working, so the form makes a full load again and is usable at the end;
            // Yes closes it without asking the DVR for anything.
            EXPECT_EQ(ConfigGets(), (std::vector<std::string>{"config=all"})) << "it loads again";
            EXPECT_EQ(form->m_loadState, 4);
            EXPECT_TRUE(form->BUTTON_Save->isEnabled());
        }
    }
}

// ---- the record page ----

std::string Setup2Week(std::initializer_list<int> cells, char mode = 'O') {
    // A week is 7 * 24 = 168 characters, cell day * 24 + hour with Sunday as day 0. Cells not
    // listed stay 'X', which matches the week the grid test starts from.
    std::string week(168, 'X');
    for (int c : cells) week[std::size_t(c)] = mode;
    return week;
}

TEST_F(RemoteSetup2Form, TheWeekGridIsPaintedWithTheLeftButtonAndGoesToTheDvr) {
    dvrsim::DeviceState s = Setup2Dvr("1.31");
    s.configTree.edits = {{"dvrinfo\\cam#0", "week_hour", std::string(168, 'X')}};
    Open(s);
    QLabel* grid = form->IMAGE_ScheduleSetup;
    // The pixel positions below depend on this size: 24 columns of 17 make 408, and six rows of 13
    // plus the last picture of 8 make 86.
    ASSERT_EQ(grid->size(), QSize(408, 86));
    auto week = [&] { return std::string(form->m_weekHour.data()); };
    ASSERT_EQ(week(), std::string(168, 'X'));
    // Monday 05:00 and so on, at a pixel inside the cell's picture.
    auto at = [](int day, int hour) { return QPoint(hour * 17 + 3, day * 13 + 3); };

    // The last pixel in both directions that still belongs to the first cell.
    QTest::mouseClick(grid, Qt::LeftButton, {}, QPoint(16, 8));
    EXPECT_EQ(week(), Setup2Week({0})) << "Sunday 00:00";
    QTest::mouseClick(grid, Qt::RightButton, {}, at(2, 2));
    EXPECT_EQ(week(), Setup2Week({0})) << "the right button paints nothing";
    // The press paints nothing but does start a drag. The move to (40, 20) then covers hours 1 and
    // 2 of Sunday and Monday, the gap's pixel counting for Sunday: cells 1, 2, 25 and 26.
    QTest::mousePress(grid, Qt::LeftButton, {}, QPoint(17, 9));
    EXPECT_EQ(week(), Setup2Week({0})) << "a press in the gap paints nothing";
    QTest::mouseMove(grid, QPoint(40, 20));
    QTest::mouseRelease(grid, Qt::LeftButton, {}, QPoint(40, 20));
    EXPECT_EQ(week(), Setup2Week({0, 1, 2, 25, 26})) << "the drag paints every cell it touches";
    // Each move starts again from the grid as the press found it.
    QTest::mouseClick(form->LABEL_eventrec, Qt::LeftButton);
    // The click on the event label changed the character painted from 'O' to '*'. The drag to day
    // 3, hour 8 covers three days of four hours, twelve cells.
    QTest::mousePress(grid, Qt::LeftButton, {}, at(1, 5));
    QTest::mouseMove(grid, at(3, 8));
    std::string wide = Setup2Week({0, 1, 2, 25, 26});
    for (int d = 1; d <= 3; ++d) {
        for (int h = 5; h <= 8; ++h) wide[std::size_t(d * 24 + h)] = '*';
    }
    EXPECT_EQ(week(), wide);
    // Moving back shrinks the rectangle to Monday 05:00 and 06:00, cells 29 and 30. The others
    // must get back what they held at the press, so a move may not paint on top of the previous
    // one.
    QTest::mouseMove(grid, at(1, 6));
    // Outside the grid: the rectangle inside stays.
    QTest::mouseMove(grid, QPoint(500, 200));
    QTest::mouseRelease(grid, Qt::LeftButton, {}, QPoint(500, 200));
    std::string expected = Setup2Week({0, 1, 2, 25, 26});
    expected[29] = expected[30] = '*';
    EXPECT_EQ(week(), expected);
    EXPECT_EQ(form->ScheduleDragTag, 0);

    // What the grid shows: the event picture at Monday 05:00, the button
    // face in the gap below it.
    const QImage shown = grid->grab().toImage();
    // The second point is eight pixels lower, at 3 + 8 = 11 within the row, which lies in the gap.
    EXPECT_NE(shown.pixelColor(at(1, 5)), shown.pixelColor(at(1, 5) + QPoint(0, 8)));
    EXPECT_NE(shown.pixelColor(at(1, 5)), shown.pixelColor(at(0, 0))) << "event and full look apart";

    // Changing tabs writes the painted week into the form's configuration, and Save then sends
    // that to the DVR; the two checks tell a failure in one step from a failure in the other.
    ClickTab(4);
    EXPECT_EQ(Cam(0, "week_hour"), expected);
    Click(form->BUTTON_Save);
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_NE(dvr->State().configTree.parts.at("all").find("week_hour=\"" + expected + "\""), std::string::npos);
}

// The two lists keep the occur rate at or above the other by moving whichever was not touched:
// raising the lower bound lifts the occur rate, and lowering the occur rate pulls the bound down.
// Raising the occur rate leaves a valid pair, so nothing follows.
TEST_F(RemoteSetup2Form, TheOccurRateIsNeverBelowTheNotOccurRate) {
    dvrsim::DeviceState s = Setup2Dvr("1.31");
    s.configTree.edits = {{"dvrinfo\\cam#0", "event_rec_mode", "frate_no_event"},
                          {"dvrinfo\\cam#0", "event_high_frate", "3.0"},
                          {"dvrinfo\\cam#0", "event_low_frate", "1.0"}};
    Open(s);
    // The rate lists sit on this tab, and they must be visible to take the arrow keys. The
    // not-occur list is enabled through the recording mode set above.
    PageChoose(1);
    ASSERT_TRUE(form->COMBOBOX_lFPS->isEnabled());
    ASSERT_EQ(form->COMBOBOX_hFPS->currentText(), "3.0");
    Choose(form->COMBOBOX_lFPS, 10);
    EXPECT_EQ(form->COMBOBOX_lFPS->currentText(), "10.0");
    EXPECT_EQ(form->COMBOBOX_hFPS->currentText(), "10.0") << "raised to the not-occur rate";
    // Walks down from 10.0 one item at a time, and the not-occur rate has to follow until both
    // stand at 1.0.
    Choose(form->COMBOBOX_hFPS, 2);
    EXPECT_EQ(form->COMBOBOX_hFPS->currentText(), "1.0");
    EXPECT_EQ(form->COMBOBOX_lFPS->currentText(), "1.0") << "lowered with the occur rate";
    Choose(form->COMBOBOX_hFPS, 4);
    EXPECT_EQ(form->COMBOBOX_lFPS->currentText(), "1.0") << "a higher occur rate leaves it";
    ClickTab(4);
    EXPECT_EQ(Cam(0, "event_high_frate"), "3.0");
    EXPECT_EQ(Cam(0, "event_low_frate"), "1.0");
}

TEST_F(RemoteSetup2Form, TheAudioListShowsWhichCameraUsesWhichInputAndAChoiceMovesIt) {
    dvrsim::DeviceState s = Setup2Dvr("1.31");
    s.configTree.audioChannel = 3;
    Open(s);
    QComboBox* audio = form->COMBOBOX_Audio;
    ASSERT_TRUE(audio->isVisibleTo(form.get()));
    const QStringList before = Setup2Items(audio);
    ASSERT_GE(before.size(), 3) << before.join("|").toStdString();
    EXPECT_EQ(before[0], "Disable");
    EXPECT_TRUE(before[1].startsWith("On Board 1")) << before.join("|").toStdString();
    EXPECT_TRUE(before.last().startsWith("Card Audio ")) << before.join("|").toStdString();
    // The last item is an input on the card, so the choice moves camera 1 away from the board. Its
    // position is also the number stored for it.
    const int last = int(before.size()) - 1;
    Choose(audio, last);
    std::string bound;
    // This call counts cameras from one, where GetCam counts from zero.
    form->RemoteSetup1->GetDeviceInfo("audio", 1, "audio_no", &bound);
    EXPECT_EQ(bound, std::to_string(last));
    EXPECT_TRUE(audio->itemText(last).endsWith("(Cam1)")) << audio->itemText(last).toStdString();
    EXPECT_FALSE(audio->itemText(1).contains("(Cam1)")) << "the camera's old input is free";
    // The items are renamed by the choice, since the camera's name moves from one to the other,
    // and the new input must remain selected through that.
    EXPECT_EQ(audio->currentIndex(), last);
}

// Choosing for camera index 5 on a kp7733 writes the whole block of four it belongs to, indices 4
// to 7, at once and announces it as cameras 5 to 8. On an mt-5533 nothing is written yet: the
// value waits until the shown camera is written.
TEST_F(RemoteSetup2Form, OnASevenSevenThreeThreeDvrAResolutionGoesToTheShownCamerasGroupOfFour) {
    for (const char* product : {"kp7733", "mt-5533"}) {
        SCOPED_TRACE(product);
        dvrsim::DeviceState s = Setup2Dvr("1.40", 8, product);
        for (auto& camera : s.cameras) camera.model = "Analog";
        Open(s);
        ASSERT_GE(form->COMBOBOX_Camno->count(), 6);
        Choose(form->COMBOBOX_Camno, 5);
        ASSERT_EQ(form->m_pageCamera, 5);
        ASSERT_GE(form->COMBOBOX_Camres->count(), 2);
        // Picks an item that is not the current one, since choosing the same resolution again
        // would change nothing.
        const int other = form->COMBOBOX_Camres->currentIndex() == 0 ? 1 : 0;
        const std::string chosen = form->COMBOBOX_Camres->itemText(other).toStdString();
        std::vector<std::string> before;
        // Kept for each camera, so the first four can be shown to be untouched.
        for (int c = 0; c < 8; ++c) before.push_back(Cam(c, "resxy"));
        dialogs.boxes.clear();
        Choose(form->COMBOBOX_Camres, other);
        if (std::string(product) == "kp7733") {
            EXPECT_EQ(dialogs.boxes,
                      (std::vector<std::string>{"Remote Setup: The change of resolution will be applied to camera 5,6,7,8."}));
            for (int c = 0; c < 8; ++c) EXPECT_EQ(Cam(c, "resxy"), c >= 4 ? chosen : before[std::size_t(c)]) << c;
        } else {
            EXPECT_TRUE(dialogs.boxes.empty());
            for (int c = 0; c < 8; ++c) EXPECT_EQ(Cam(c, "resxy"), before[std::size_t(c)]) << "written with the camera";
        }
    }
}

// ---- the system and network pages ----

std::string Setup2Alarm(TDVRRemoteSetup2& form, const char* attr) {
    // A marker that no DVR value equals. When the attribute is not kept the getter leaves it in
    // place, which tells a missing value from an empty one.
    std::string value = "(none)";
    form.RemoteSetup1->GetAlarm("voicedialer", attr, &value);
    return value;
}

std::string Setup2Service(TDVRRemoteSetup2& form, const char* type, const char* attr) {
    std::string value = "(none)";
    form.RemoteSetup1->GetNetworkService(type, attr, &value);
    return value;
}

TEST_F(RemoteSetup2Form, TheSystemPageShowsTheDvrsClockPortsAndTvOut) {
    const struct {
        const char* api;
        const char* tvout;
        const char* daylight;
        const char* shown;  // LABEL_Tvout, which read "before"
        const char* com1;
        const char* com2;
    } cases[] = {
        {"1.31", "pal-b", "0", "PAL-B", "COM1:  PTZ", "COM2:  Voice Dialer"},
        {"1.25", "disable", "1", "Disable", "COM1:  PTZ", "COM2:  Voice Dialer"},
        // A standard the list lacks leaves the label as it was.
        {"1.40", "secam", "abc", "before", "COM1:  PTZ", "COM2:  Voice Dialer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.api) + " " + c.tvout);
        dvrsim::DeviceState s = Setup2Dvr(c.api);
        // The 1.25 tree has its device settings under another root, and an edit under the wrong
        // one would not reach the page.
        const std::string dvr = std::string(c.api) == "1.25" ? "dvr" : "dvrinfo";
        s.configTree.edits = {{dvr + "\\tvout", "format", c.tvout}, {dvr + "\\timezone", "daylight", c.daylight}};
        Open(s);
        // Written after the load and before the system page is filled. If the standard matches no
        // item the marker survives, which shows that the label was left alone rather than cleared.
        form->LABEL_Tvout->setText("before");
        ClickTab(4);
        ASSERT_EQ(form->m_pageIndex, 4);
        EXPECT_EQ(form->LABEL_Date->text(), "2026/12/17");
        EXPECT_EQ(form->LABEL_Time->text(), "12:00:00");
        EXPECT_EQ(form->LABEL_TZ->text(), "GMT+08:00");
        // Just "1" shows the daylight mark; "0" hides it, and so does the unreadable "abc".
        EXPECT_EQ(form->LABEL_DS->isVisibleTo(form.get()), std::string(c.daylight) == "1");
        EXPECT_EQ(form->LABEL_Tvout->text(), c.shown);
        EXPECT_EQ(form->LABEL_COM1->text(), c.com1);
        EXPECT_EQ(form->LABEL_COM2->text(), c.com2);
        EXPECT_EQ(form->COMBOBOX_Watchdog->currentText(), "30");
        EXPECT_FALSE(form->GroupBox12->isVisibleTo(form.get())) << "firmware 36...: no voice dialer";
    }
}

TEST_F(RemoteSetup2Form, TheWatchdogAndTheVoiceDialerGoBackAsChosenAndUnreadOnesAsTheyWere) {
    const struct {
        const char* name;
        const char* firmware;
        std::optional<std::string> dialmode;  // none: the DVR keeps none
        int watchdog;                         // chosen item
        const char* shownMode;                // "" no choice
        const char* savedMode;
    } cases[] = {
        {"pulse", "4030.12", "pulse", 0, "Pulse", "pulse"},
        {"empty reads pulse", "4030.12", "", 10, "Pulse", "pulse"},
        {"tone", "4030.12", "tone", 1, "Tone", "tone"},
        {"no dial mode", "4030.12", std::nullopt, 4, "", "(none)"},
        // The dialer is hidden on firmware 36..., and goes back as it was.
        {"firmware 36", "3600.01", "beep", 4, "Pulse", "pulse"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dvrsim::DeviceState s = Setup2Dvr("1.31");
        s.firmware = c.firmware;
        // An edit without a value removes the attribute, so both the dial mode and the second
        // number can be missing from the DVR.
        s.configTree.edits = {{"alarminfo\\voice_dialer", "dialmode", c.dialmode},
                              {"alarminfo\\voice_dialer", "voicedialerto2", std::nullopt}};
        Open(s);
        ClickTab(4);
        EXPECT_EQ(form->GroupBox12->isVisibleTo(form.get()), std::string(c.firmware) != "3600.01");
        // An empty mode and a missing one are treated differently: empty is shown and saved as
        // pulse, while missing selects nothing and is not created on the way back.
        EXPECT_EQ(form->COMBOBOX_DialMode->currentText(), c.shownMode);
        EXPECT_EQ(form->EDIT_DialNumber[0]->text(), "0911222333");
        Choose(form->COMBOBOX_Watchdog, c.watchdog);
        // Leaving for the network page is what writes the system page.
        ClickTab(5);
        std::string stored;
        form->RemoteSetup1->GetDeviceInfo("watchdog", 0, "timeout", &stored);
        // For the watchdog the position of the item is stored, not the text it shows.
        EXPECT_EQ(stored, std::to_string(c.watchdog)) << "the item as a number";
        EXPECT_EQ(Setup2Alarm(*form, "dialmode"), c.savedMode);
        EXPECT_EQ(Setup2Alarm(*form, "voicedialerto1"), "0911222333");
        EXPECT_EQ(Setup2Alarm(*form, "voicedialerto2"), "(none)") << "a number the DVR does not keep";
    }
}

TEST_F(RemoteSetup2Form, APortOutside80To65535KeepsTheNetworkPageAndStopsTheSave) {
    const struct {
        const char* typed;
        bool accepted;
    } cases[] = {{"79", false}, {"80", true}, {"65535", true}, {"65536", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("port '") + c.typed + "'");
        Open(Setup2Dvr("1.31"));
        ClickTab(5);
        ASSERT_EQ(form->m_pageIndex, 5);
        form->EDIT_Port->setFocus();
        form->EDIT_Port->selectAll();
        QTest::keyClick(form->EDIT_Port, Qt::Key_Delete);
        // The added letter must be filtered out, so the box ends up with the typed digits alone.
        QTest::keyClicks(form->EDIT_Port, QString(c.typed) + "x");
        EXPECT_EQ(form->EDIT_Port->text(), c.typed) << "digits only";
        dialogs.boxes.clear();
        dvr->ClearJournal();
        Click(form->BUTTON_Save);
        if (c.accepted) {
            EXPECT_TRUE(dialogs.boxes.empty());
            EXPECT_NE(dvr->State().configTree.parts.at("all").find(std::string("port=\"") + c.typed + "\""),
                      std::string::npos);
            // After a changed port the form must look for the DVR at the new address, so it works
            // out the URL from the port just saved.
            EXPECT_EQ(form->m_expectedServerUrl, "http://127.0.0.1:" + std::string(c.typed));
            continue;
        }
        EXPECT_EQ(dialogs.boxes, (std::vector<std::string>{"Warning: Port must be more than 80 less than 65535"}));
        // A refused port is replaced by 80, so the page is valid again after the warning.
        EXPECT_EQ(form->EDIT_Port->text(), "80");
        EXPECT_TRUE(dvr->Requests("/qaxil/config/set-config.php").empty()) << "nothing uploaded";
        EXPECT_TRUE(form->BUTTON_Save->isEnabled());
        // Another tab shows, but the network page stays the one to write.
        form->EDIT_Port->setFocus();
        form->EDIT_Port->selectAll();
        // Typed a second time, because the first refusal put 80 into the box. This time leaving
        // the page triggers the check, not Save.
        QTest::keyClick(form->EDIT_Port, Qt::Key_Delete);
        QTest::keyClicks(form->EDIT_Port, c.typed);
        ClickTab(4);
        EXPECT_EQ(dialogs.boxes.size(), 2u);
        EXPECT_EQ(form->PAGECONTROL_Main->currentIndex(), 4);
        // The visible tab and the page to be written now differ on purpose. Code that takes the
        // page from the tab bar would write the system page and lose the network page's values.
        EXPECT_EQ(form->m_pageIndex, 5);
        EXPECT_EQ(form->EDIT_Port->text(), "80");
    }
}

TEST_F(RemoteSetup2Form, TheNetworkPageFollowsTheApiVersionAndKeepsAnUnlistedFrameRate) {
    const struct {
        const char* api;
        // No value leaves the attribute out of the tree, which is then saved as an empty text;
        // "90" is present but matches no item.
        std::optional<std::string> framerate;
        bool ddnsOn;
        bool pppoeGroup, rateList, ddnsGroup;
        const char* ddns;
        const char* savedRate;
    } cases[] = {
        {"1.25", std::nullopt, true, false, false, false, "", ""},
        {"1.30", std::nullopt, false, false, false, true, "Disable", ""},
        {"1.31", "60", true, true, true, true, "yard.dvr.test", "60"},
        // A rate no item shows goes back as it is.
        {"1.31", "90", false, true, true, true, "Disable", "90"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.api) + " " + c.framerate.value_or("-"));
        dvrsim::DeviceState s = Setup2Dvr(c.api);
        const std::string dvr = std::string(c.api) == "1.25" ? "dvr" : "dvrinfo";
        // An empty enable counts as off. When it is on, the label joins host name and domain with
        // a dot, "yard" and "dvr.test" making "yard.dvr.test".
        s.configTree.edits = {{dvr + "\\ddns", "enable", c.ddnsOn ? "1" : ""},
                              {dvr + "\\ddns", "hostname", "yard"},
                              {dvr + "\\ddns", "domain", "dvr.test"}};
        if (c.framerate) s.configTree.edits.push_back({dvr + "\\qaxil", "monitor_framerate", c.framerate});
        Open(s);
        ClickTab(5);
        EXPECT_EQ(form->GROUPBOX_PPPoE->isVisibleTo(form.get()), c.pppoeGroup);
        EXPECT_EQ(form->COMBOBOX_MonitorFrameRate->isVisibleTo(form.get()), c.rateList);
        EXPECT_EQ(form->GroupBox2->isVisibleTo(form.get()), c.ddnsGroup);
        // The text is compared just where its group is shown; the first case has the service on
        // but no group to show it in.
        if (c.ddnsGroup) { EXPECT_EQ(form->LABEL_DDNS->text(), c.ddns); }
        if (c.pppoeGroup) { EXPECT_EQ(form->LABEL_PPPoE->text(), "Disable"); }
        EXPECT_EQ(form->LABEL_IP->text(), "127.0.0.1");
        // The DVR keeps both as list positions.
        EXPECT_EQ(form->COMBOBOX_RemoteMonitor->currentText(), "JPEG");
        EXPECT_EQ(form->COMBOBOX_SambaEnabled->currentText(), "Disable");
        ClickTab(4);
        // Read after leaving the page. A rate without an item must come back unchanged, or merely
        // visiting the network page would alter the DVR.
        EXPECT_EQ(Setup2Service(*form, "qaxil", "monitor_framerate"), c.savedRate);
    }
    // The operator's pick replaces the unlisted rate.
    ClickTab(5);
    // Works on the form of the last case, the one with rate 90. A new case at the end of the table
    // would have to keep an unlisted rate for this to hold.
    EXPECT_EQ(form->COMBOBOX_MonitorFrameRate->currentIndex(), -1);
    Choose(form->COMBOBOX_MonitorFrameRate, 2);
    ClickTab(4);
    EXPECT_EQ(Setup2Service(*form, "qaxil", "monitor_framerate"), "120");
}

TEST_F(RemoteSetup2Form, TheSharePanelsShowTheDvrsCamerasAndExportsKeepsSixteenDigits) {
    dvrsim::DeviceState s = Setup2Dvr("1.31", 8);
    // Four digits for eight cameras: cameras 5 to 8 have none and read as not shared.
    s.configTree.edits = {{"dvrinfo\\samba", "exports", "1010"}};
    Open(s);
    ClickTab(5);
    for (int n = 1; n <= 16; ++n) {
        EXPECT_EQ(form->PANEL_SAMBA[std::size_t(n - 1)]->isVisibleTo(form.get()), n <= 8) << n;
    }
    EXPECT_TRUE(form->PANEL_SAMBA[0]->IsSelected());
    EXPECT_FALSE(form->PANEL_SAMBA[1]->IsSelected());
    EXPECT_TRUE(form->PANEL_SAMBA[2]->IsSelected());
    EXPECT_FALSE(form->PANEL_SAMBA[4]->IsSelected()) << "a missing digit reads 0";
    QTest::mouseClick(form->PANEL_SAMBA[1], Qt::LeftButton);
    QTest::mouseClick(form->PANEL_SAMBA[7], Qt::LeftButton);
    EXPECT_TRUE(form->PANEL_SAMBA[1]->IsSelected());
    // The port's arrows step from where the fill put them.
    form->EDIT_Port->setFocus();
    // The typed digit does not move the arrows' own position, which the fill set to 80. One step
    // up therefore gives 81, whatever the box showed in between.
    QTest::keyClicks(form->EDIT_Port, "1");
    QTest::mouseClick(form->UPDOWN_Port, Qt::LeftButton, {}, form->UPDOWN_Port->UpArrowRect().center());
    EXPECT_EQ(form->EDIT_Port->text(), "81");
    ClickTab(4);
    // From "1010", the clicks add cameras 2 and 8, giving 11100001. The eight panels that are
    // hidden add zeros up to sixteen digits.
    EXPECT_EQ(Setup2Service(*form, "samba", "exports"), "1110000100000000");
    EXPECT_EQ(Setup2Service(*form, "qaxil", "port"), "81");
}

// ---- the users page ----

// The fixture's accounts after "admin" and "operator": one whose password
// is empty, one without a name.
dvrsim::DeviceState Setup2Accounts(int cameras = 4) {
    // Account numbers in the paths count from zero, so user#2 is listed as number 3. The nameless
    // user#3 gets no row but still occupies its number. The two camera names have ten and eleven
    // letters, one on each side of the length at which a name is cut.
    dvrsim::DeviceState s = Setup2Dvr("1.31", cameras);
    s.configTree.edits = {{"userinfo\\user#2", "name", "guest"},     {"userinfo\\user#2", "passwd", ""},
                          {"userinfo\\user#2", "admin", "0"},        {"userinfo\\user#2", "dial", "0"},
                          {"userinfo\\user#2", "play", "1"},         {"userinfo\\user#2", "expire_enable", "0"},
                          {"userinfo\\user#2", "expire_day", "30"},  {"userinfo\\user#2", "remote_do_control", "0"},
                          {"userinfo\\user#2", "perm", std::string(32, '0')},
                          {"userinfo\\user#3", "name", ""},          {"userinfo\\user#3", "passwd", "3333"},
                          {"dvrinfo\\cam#0", "name", "ABCDEFGHIJ"},  {"dvrinfo\\cam#1", "name", "ABCDEFGHIJK"}};
    return s;
}

class RemoteSetup2Users : public RemoteSetup2Form {
protected:
    QTreeWidget* List() { return form->LISTVIEW_User; }
    QStringList Rows() {
        QStringList rows;
        for (int i = 0; i < List()->topLevelItemCount(); ++i) {
            rows << List()->topLevelItem(i)->text(0) + " " + List()->topLevelItem(i)->text(1) + " " +
                        List()->topLevelItem(i)->text(2);
        }
        return rows;
    }
    // Mouse input for a tree goes to its viewport, and the item rectangles are in the viewport's
    // coordinates.
    void ClickRow(int row) {
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, {},
                          List()->visualItemRect(List()->topLevelItem(row)).center());
        QApplication::processEvents();
    }
    std::string User(const char* name, const char* attr) {
        // The marker stays when the account is not there, which is how a deleted user is
        // recognised.
        std::string value = "(none)";
        form->RemoteSetup1->GetUser(name, attr, &value);
        return value;
    }
};

TEST_F(RemoteSetup2Users, TheAccountsAreListedByNameAndTheFirstIsShown) {
    Open(Setup2Accounts());
    ClickTab(1);
    ASSERT_EQ(form->m_pageIndex, 1);
    // Rows are sorted by name, while the number is the account's place on the DVR, so guest with
    // number 3 comes before operator with number 2. A row index is therefore no account number.
    EXPECT_EQ(Rows(), (QStringList{"1 admin Admin", "3 guest User", "2 operator User"})) << "no row for a nameless one";
    EXPECT_EQ(form->EDIT_Username->text(), "admin");
    EXPECT_FALSE(form->COMBOBOX_UserType->isEnabled()) << "admin stays an administrator";
    EXPECT_EQ(form->COMBOBOX_UserType->currentIndex(), 1);
    EXPECT_EQ(form->EDIT_Password->text(), "1111");
    // The first index is the kind of permission and the second the camera, so this is camera 4,
    // the last one the DVR has.
    EXPECT_TRUE(form->CHECKBOX_Perm[2][3]->isChecked());
    EXPECT_FALSE(form->CHECKBOX_Perm[2][4]->isChecked()) << "the DVR's fifth camera does not exist";
    EXPECT_EQ(form->LABEL_0[0]->text(), "ABCDEFGHIJ");
    EXPECT_EQ(form->LABEL_0[1]->text(), "ABCDEFGHIJ...");
    for (int n = 0; n < 16; ++n) EXPECT_EQ(form->PANEL_USER[std::size_t(n)]->isVisibleTo(form.get()), n < 4) << n;
    // "Remote Monitor" ticks the whole column, hidden rows too; the next
    // click clears it, and the next form starts from there.
    QTest::mouseClick(form->LABEL_RM, Qt::LeftButton);
    for (QCheckBox* box : form->CHECKBOX_Perm[0]) EXPECT_TRUE(box->isChecked());
    ClickTab(4);
    EXPECT_EQ(User("admin", "perm_monitor"), std::string(16, '1')) << "sixteen characters, hidden rows included";
    EXPECT_EQ(User("admin", "admin"), "1");
    // Whether the next click ticks or clears is remembered beyond the form, so a new form
    // continues with clearing. The two clicks in this test leave that memory as they found it; one
    // more click elsewhere would turn the results here round.
    Open(Setup2Accounts());
    ClickTab(1);
    QTest::mouseClick(form->LABEL_RM, Qt::LeftButton);
    for (QCheckBox* box : form->CHECKBOX_Perm[0]) EXPECT_FALSE(box->isChecked());
}

TEST_F(RemoteSetup2Users, AnEmptyPasswordShowsThePlaceholderAndGoesBackEmpty) {
    Open(Setup2Accounts());
    ClickTab(1);
    // Row 1 is guest and row 2 operator in the sorted list.
    ClickRow(1);
    ASSERT_EQ(form->EDIT_Username->text(), "guest");
    EXPECT_EQ(form->EDIT_Password->text().toStdString(), remotesetup2::users::kPasswordPlaceholder);
    EXPECT_EQ(form->EDIT_RePassword->text().toStdString(), remotesetup2::users::kPasswordPlaceholder);
    EXPECT_EQ(form->CheckUser(), 0);
    // The placeholder must not count as an edit, or leaving an account with an empty password
    // would ask to save each time.
    ClickRow(2);
    EXPECT_TRUE(dialogs.questions.empty()) << "unchanged";
    ClickRow(1);
    // Leaving the page turns the placeholder back into an empty password; without that, the
    // placeholder itself would become the account's password.
    ClickTab(4);
    EXPECT_EQ(User("guest", "passwd"), "");
    EXPECT_TRUE(dialogs.boxes.empty());
    // Entering a password box empties it: the password must be typed again.
    ClickTab(1);
    ClickRow(1);
    form->EDIT_Password->setFocus();
    EXPECT_EQ(form->EDIT_Password->text(), "");
    // Focus has emptied the first box, so there is now nothing to save. After typing, the repeat
    // box still holds the placeholder, and the second attempt fails on the comparison instead.
    Click(form->BUTTON_ModifyUser);
    EXPECT_EQ(dialogs.boxes, (std::vector<std::string>{"Error: Please Enter Password"}));
    QTest::keyClicks(form->EDIT_Password, "Ab!9");
    Click(form->BUTTON_ModifyUser);
    EXPECT_EQ(dialogs.boxes.back(), "Error: Password Dismatched");
    EXPECT_EQ(form->EDIT_Password->text(), "b!9") << "capitals are filtered from what is typed";
    form->EDIT_RePassword->setFocus();
    QTest::keyClicks(form->EDIT_RePassword, "b!9");
    Click(form->BUTTON_ModifyUser);
    // The capital A was dropped while typing, so the stored password is the three characters the
    // box really held.
    EXPECT_EQ(User("guest", "passwd"), "b!9");
    EXPECT_EQ(form->LISTVIEW_User->selectedItems().size(), 0) << "the list is built again without a selection";
}

TEST_F(RemoteSetup2Users, LeavingAChangedAccountAsksFirst) {
    const struct {
        const char* name;
        // Each edit is made to operator, whose dial permission starts at "0".
        std::function<void(TDVRRemoteSetup2&)> edit;
        int answer;
        const char* dial;  // the operator's "dial" afterwards
        bool moved;
    } cases[] = {
        {"No drops the change", [](TDVRRemoteSetup2& f) { QTest::mouseClick(f.CHECKBOX_DialInAccess, Qt::LeftButton); },
         QMessageBox::No, "0", true},
        {"Yes writes it", [](TDVRRemoteSetup2& f) { QTest::mouseClick(f.CHECKBOX_DialInAccess, Qt::LeftButton); },
         QMessageBox::Yes, "1", true},
        {"Remote DO Control alone is a change",
         [](TDVRRemoteSetup2& f) { QTest::mouseClick(f.CHECKBOX_remoteevent, Qt::LeftButton); }, QMessageBox::No, "0",
         true},
        {"a refused password keeps the account",
         [](TDVRRemoteSetup2& f) {
             QTest::mouseClick(f.CHECKBOX_DialInAccess, Qt::LeftButton);
             // Makes the two password boxes differ, so that answering Yes leads into a save that
             // is refused.
             f.EDIT_RePassword->setFocus();
             QTest::keyClicks(f.EDIT_RePassword, "x");
         },
         QMessageBox::Yes, "0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(Setup2Accounts());
        ClickTab(1);
        ClickRow(2);
        ASSERT_EQ(form->EDIT_Username->text(), "operator");
        c.edit(*form);
        dialogs.questions.clear();
        // One answer for the one question expected; the click on guest's row triggers it.
        dialogs.answers = {c.answer};
        ClickRow(1);
        EXPECT_EQ(dialogs.questions, (std::vector<std::string>{"User detail change, Would you want to save"}));
        EXPECT_EQ(User("operator", "dial"), c.dial);
        // A refused save must cancel the move as well as the write. Going on to guest would throw
        // away the edits the operator had just asked to keep.
        EXPECT_EQ(form->EDIT_Username->text(), c.moved ? "guest" : "operator");
    }
}

TEST_F(RemoteSetup2Users, DeletingRefusesAdminAndTheLoginAndAsksForAnyOther) {
    login = "operator";
    dvrsim::DeviceState s = Setup2Accounts();
    // The simulator has to know the same account the form logs in with, or the load would not
    // succeed.
    s.user = "operator";
    Open(s);
    ClickTab(1);
    // Admin is shown first and is refused by name; operator is refused because it is the login.
    // Neither gets as far as a question, so the later check finds one question alone.
    Click(form->BUTTON_DeleteUser);
    EXPECT_EQ(dialogs.boxes, (std::vector<std::string>{"Warning: admin' can't be deleted"}));
    ClickRow(2);
    Click(form->BUTTON_DeleteUser);
    EXPECT_EQ(dialogs.boxes.back(), "Warning: Not allow to delete login account.");
    ClickRow(1);
    // Cancel keeps the account, and Ok removes it. The remaining rows keep their numbers, so
    // operator is still 2.
    dialogs.answers = {QMessageBox::Cancel};
    Click(form->BUTTON_DeleteUser);
    EXPECT_EQ(dialogs.questions, (std::vector<std::string>{"Are you sure to delete username:guest"}));
    EXPECT_EQ(Rows().size(), 3);
    dialogs.answers = {QMessageBox::Ok};
    Click(form->BUTTON_DeleteUser);
    EXPECT_EQ(Rows(), (QStringList{"1 admin Admin", "2 operator User"}));
    EXPECT_EQ(form->EDIT_Username->text(), "admin") << "the first account is shown";
    EXPECT_EQ(User("guest", "name"), "(none)");
}

TEST_F(RemoteSetup2Users, OneHundredTwentyEightAccountsAreTheLimit) {
    dvrsim::DeviceState s = Setup2Dvr("1.31");
    // The tree already has admin and operator as accounts 0 and 1, so 2 to 127 bring it to exactly
    // 128. The limit is checked before the dialog: the warning appears and nothing opens.
    for (int i = 2; i < 128; ++i) {
        const std::string path = "userinfo\\user#" + std::to_string(i);
        s.configTree.edits.push_back({path, "name", "user" + std::to_string(i)});
        s.configTree.edits.push_back({path, "passwd", "1"});
    }
    Open(s);
    ClickTab(1);
    ASSERT_EQ(form->LISTVIEW_User->topLevelItemCount(), 128);
    Click(form->BUTTON_AddNewUser);
    EXPECT_EQ(dialogs.boxes, (std::vector<std::string>{"Warning: The numbers of User accounts exceed limit"}));
}

TEST_F(RemoteSetup2Users, AddNewUserPreparesTheDialogAndAddsWhatItHolds) {
    Open(Setup2Accounts());
    ClickTab(1);
    bool prepared = false;
    // The dialog exists just during this call, so its state is gathered in a flag and checked
    // afterwards. The flag also stays false if no such dialog was opened.
    dialogs.onDialog = [&](QDialog& d) {
        auto* add = qobject_cast<TFORM_User*>(&d);
        if (!add) return int(QDialog::Rejected);
        prepared = add->LABEL_Title->text() == "Add User" && add->LABEL_0[1]->text() == "ABCDEFGHIJ..." &&
                   add->PANEL_USER[3]->isVisibleTo(add) && !add->PANEL_USER[4]->isVisibleTo(add) &&
                   !add->CHECKBOX_remoteevent->isVisibleTo(add) && add->LABEL_PTZ->text() == "Remote PTZ Control";
        add->EDIT_Username->setFocus();
        QTest::keyClicks(add->EDIT_Username, "night");
        add->EDIT_Password->setFocus();
        QTest::keyClicks(add->EDIT_Password, "abc");
        add->EDIT_RePassword->setFocus();
        QTest::keyClicks(add->EDIT_RePassword, "abc");
        // The first kind of permission for the first camera, which becomes the leading digit of
        // perm_monitor.
        QTest::mouseClick(add->CHECKBOX[0][0], Qt::LeftButton);
        QTest::mouseClick(add->BITBTN_OK, Qt::LeftButton);
        return int(QDialog::Accepted);
    };
    Click(form->BUTTON_AddNewUser);
    EXPECT_TRUE(prepared) << "firmware 3610: no remote DO control in the dialog either";
    // The new account gets number 5, because the nameless one still holds 4, and is sorted by name
    // between guest and operator.
    EXPECT_EQ(Rows(), (QStringList{"1 admin Admin", "3 guest User", "5 night User", "2 operator User"}));
    EXPECT_EQ(User("night", "passwd"), "abc");
    EXPECT_EQ(User("night", "perm_monitor"), "1000000000000000");
    EXPECT_EQ(User("night", "perm_playback"), std::string(16, '0'));
}

// ---- the DI/DO page ----

class RemoteSetup2Dido : public RemoteSetup2Form {
protected:
    QStringList Counts() {
        QStringList items;
        for (int i = 0; i < form->COMBOBOX_DIDO->count(); ++i) items << form->COMBOBOX_DIDO->itemText(i);
        return items;
    }
    // Visibility is asked relative to the form, but a row on a page that is not shown counts as
    // hidden. The tab must therefore be opened before counting.
    int RowsShown(const std::array<QWidget*, 16>& rows) {
        int n = 0;
        for (QWidget* r : rows) n += r->isVisibleTo(form.get()) ? 1 : 0;
        return n;
    }
    int CellsShown(int row) {
        int n = 0;
        for (auto* c : form->PANEL_Cell[std::size_t(row)]) n += c->isVisibleTo(form.get()) ? 1 : 0;
        return n;
    }
    std::string Di(int n, const char* attr) {
        // Again a marker, so an attribute the DVR lacks is not mistaken for an empty one.
        std::string v = "(none)";
        form->RemoteSetup1->GetDI(n, attr, &v);
        return v;
    }
    std::string Do(int n, const char* attr) {
        std::string v = "(none)";
        form->RemoteSetup1->GetDO(n, attr, &v);
        return v;
    }
};

TEST_F(RemoteSetup2Dido, TheCountListFollowsThePairsOrTheProductAndTheDvrsInputs) {
    const struct {
        const char* name;
        const char* api;
        const char* product;
        int cameras;
        // Each pair is inputs and outputs. The last one gives the DVR's current count and is
        // offered in the list as well, so {8, 2} becomes "8 DI /2 DO" and equal numbers "8 DI/DO".
        std::vector<std::pair<int, int>> pairs;  // the last is the tree's count
        QStringList counts;
        int chosen;
        int stateRows, gridRows;
    } cases[] = {
        {"pairs of the new layout", "1.31", "kp-5533", 16, {{0, 0}, {4, 4}, {8, 2}, {16, 16}},
         {"Disable", "4 DI/DO", "8 DI /2 DO", "16 DI/DO"}, -1, 16, 0},
        {"inputs cut to the cameras", "1.31", "kp-5533", 4, {{0, 0}, {4, 4}, {8, 8}}, {"Disable", "4 DI/DO", "8 DI/DO"}, 1,
         4, 4},
        {"by product below 1.30", "1.25", "mt-5533", 4, {{0, 0}, {8, 8}}, {"Disable", "4DI/1DO", "8DI/2DO"}, 1, 4, 4},
        {"no inputs", "1.31", "kp-5533", 4, {{0, 0}}, {"Disable"}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dvrsim::DeviceState s = Setup2Dvr(c.api, c.cameras, c.product);
        s.dido = c.pairs;
        Open(s);
        ClickTab(2);
        ASSERT_EQ(form->m_pageIndex, 2);
        EXPECT_EQ(Counts(), c.counts);
        // In the second case the DVR reports eight inputs but has four cameras; cut to four, that
        // selects item 1. Below 1.30 the entries come from the product, and eight inputs on four
        // cameras again select the four.
        EXPECT_EQ(form->COMBOBOX_DIDO->currentIndex(), c.chosen);
        EXPECT_EQ(form->PANEL_DIDOState->isVisibleTo(form.get()), c.chosen != 0);
        EXPECT_EQ(form->GROUPBOX_DIDOType->isVisibleTo(form.get()), c.chosen != 0);
        // With "Disable" chosen the panels are hidden as a whole, so there are no visible rows to
        // compare.
        if (c.chosen != 0) { EXPECT_EQ(RowsShown(form->PANEL_DIDOStateRow), c.stateRows); }
        if (c.chosen != 0) { EXPECT_EQ(RowsShown(form->PANEL_DIDOSet), c.gridRows); }
    }
    // "Disable" still writes all sixteen rows, and no inputs or outputs.
    ClickTab(4);
    // Continues with the last case, where "Disable" is chosen. The counts start at -1, so zeros
    // must have been written by the call.
    long di = -1, dout = -1;
    form->RemoteSetup1->GetDIDO(&di, &dout);
    EXPECT_EQ(di, 0);
    EXPECT_EQ(dout, 0);
    EXPECT_EQ(Di(15, "stat"), "0");
}

TEST_F(RemoteSetup2Dido, AHoldTimeNoItemNamesGoesBackAsItWasUntilOneIsPicked) {
    dvrsim::DeviceState s = Setup2Dvr("1.31");
    s.dido = {{0, 0}, {4, 4}};
    s.configTree.edits = {{"dvrinfo\\do#1", "duron", "45"}, {"dvrinfo\\di#2", "stat", std::nullopt}};
    Open(s);
    ClickTab(2);
    // The list shows whole seconds while the DVR keeps "30.0"; this value does match an item,
    // unlike the 45 of the second output.
    EXPECT_EQ(form->COMBOBOX_DODuration[0]->currentText(), "30") << "30.0";
    EXPECT_EQ(form->COMBOBOX_DIStatus[2]->currentIndex(), -1) << "a status the DVR does not keep";
    ClickTab(4);
    // A box without a selection must not overwrite what it could not show: 45 is kept, and the
    // missing status is not created.
    EXPECT_EQ(Do(1, "duron"), "45");
    EXPECT_EQ(Do(0, "duron"), "30.0");
    EXPECT_EQ(Di(2, "stat"), "(none)");
    ClickTab(2);
    // From no selection a single key press reaches item 0, and from then on the chosen time
    // replaces the stored 45.
    Choose(form->COMBOBOX_DODuration[1], 0);
    ClickTab(4);
    EXPECT_EQ(Do(1, "duron"), "5.0");
}

TEST_F(RemoteSetup2Dido, TheGridShowsOneTypeAndWritesItBeforeAnother) {
    dvrsim::DeviceState s = Setup2Dvr("1.31");
    s.dido = {{0, 0}, {4, 4}};
    Open(s);
    ClickTab(2);
    ASSERT_EQ(form->COMBOBOX_DIDO->currentIndex(), 1);
    EXPECT_EQ(form->PANEL_F1->text(), "DI");
    EXPECT_EQ(form->PANEL_F2->text(), "Camera");
    EXPECT_EQ(CellsShown(0), 4);
    EXPECT_EQ(form->PANEL_Cell[0][0]->Tag, 1) << "the first input records camera 1";
    // One cell of the first row and the title of the second are clicked, and neither is written
    // yet. The grid is shared between the types, so its edits must be saved before the next type
    // fills it.
    QTest::mouseClick(form->PANEL_Cell[0][1], Qt::LeftButton);
    QTest::mouseClick(form->PANEL_TITLE[1], Qt::LeftButton);
    // System events: two rows, titled, a point smaller.
    const int size = form->PANEL_TITLE[0]->font().pointSize();
    Choose(form->COMBOBOX_DIDOType, 4);
    EXPECT_EQ(Di(0, "di2rec"), "1100000000000000") << "written before the next type is read";
    // Four cells are visible, but the title flips the row's sixteen, so the digits of the twelve
    // hidden cameras change as well.
    EXPECT_EQ(Di(1, "di2rec"), "0011111111111111") << "a title flips each cell of its row";
    EXPECT_EQ(form->PANEL_TITLE[0]->text(), "System Warning");
    EXPECT_EQ(form->PANEL_TITLE[1]->text(), "System Error");
    // The smaller font belongs to the long titles alone, and the check after the next type makes
    // sure that it is undone rather than reduced again.
    EXPECT_EQ(form->PANEL_TITLE[0]->font().pointSize(), size - 1);
    EXPECT_EQ(RowsShown(form->PANEL_DIDOSet), 2);
    EXPECT_EQ(form->PANEL_Cell[0][0]->Tag, 1) << "output 1 takes system warnings";
    EXPECT_EQ(form->PANEL_Cell[1][0]->Tag, 1) << "and errors";
    QTest::mouseClick(form->PANEL_Cell[1][1], Qt::LeftButton);
    Choose(form->COMBOBOX_DIDOType, 3);
    // Rows are event kinds and columns outputs, but the DVR stores by output. The cell in row 1,
    // column 1 is therefore the second digit, for errors, of output index 1.
    EXPECT_EQ(Do(1, "sysevent2do"), "0100000000000000");
    EXPECT_EQ(form->PANEL_TITLE[0]->text(), "1");
    EXPECT_EQ(form->PANEL_TITLE[0]->font().pointSize(), size);
    EXPECT_EQ(form->PANEL_F2->text(), "DO");
    // A new count writes the rows and drops the grid's edits.
    QTest::mouseClick(form->PANEL_Cell[0][3], Qt::LeftButton);
    // Going to "Disable" and back refills the grid from the stored values, so the cell clicked
    // just before is clear again.
    Choose(form->COMBOBOX_DIDO, 0);
    Choose(form->COMBOBOX_DIDO, 1);
    EXPECT_EQ(form->PANEL_Cell[0][3]->Tag, 0);
}

TEST_F(RemoteSetup2Dido, AnMt5533CountsOneOutputPerEntryButWritesAsManyAsInputs) {
    dvrsim::DeviceState s = Setup2Dvr("1.25", 8, "mt-5533");
    s.dido = {{0, 0}, {8, 8}};
    Open(s);
    ClickTab(2);
    // The shown count is one output for each four inputs, so eight inputs light two outputs.
    ASSERT_EQ(form->COMBOBOX_DIDO->currentText(), "8DI/2DO");
    for (int n = 0; n < 16; ++n) EXPECT_EQ(form->PANEL_DOState[std::size_t(n)]->isVisibleTo(form.get()), n < 2) << n;
    Choose(form->COMBOBOX_DIDOType, 1);
    // Type 1 has a row for each output, so two; type 3 has a row for each input and a column for
    // each output, eight by two.
    EXPECT_EQ(RowsShown(form->PANEL_DIDOSet), 2);
    Choose(form->COMBOBOX_DIDOType, 3);
    EXPECT_EQ(RowsShown(form->PANEL_DIDOSet), 8);
    EXPECT_EQ(CellsShown(0), 2);
    ClickTab(4);
    long di = -1, dout = -1;
    form->RemoteSetup1->GetDIDO(&di, &dout);
    // The count written back comes from the inputs on both sides, 8 and 8, although the page
    // worked with two outputs. Deriving it from the visible outputs would change what the DVR
    // stores.
    EXPECT_EQ(di, 8);
    EXPECT_EQ(dout, 8);
}

}  // namespace
