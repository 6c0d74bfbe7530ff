// The playback window on the offscreen platform, driven by a stand-in
// stream and a manual clock.
#include "PlaybackWindowFixture.h"

#include "../libqenodvr/DialogScript.h"
#include "controls/TImageBtn.h"
#include "controls/TImagePlus.h"
#include "controls/TMousebar.h"
#include "qenodvr-client/RemotePlayback3/TFCalendar.h"
#include "qenodvr-client/RemotePlayback3/TFORM_Download.h"
#include "support/FakePlaybackStream.h"
#include "support/WaitFor.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace playback_test;

namespace {

// A DVR on 127.0.0.2 that takes the connection and never answers: the
// download dialog stays up asking for its list while the operator looks at
// it (a refused connection ends the dialog with its box at once).
class SaveDialogSilentDvr {
public:
    SaveDialogSilentDvr() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // Port 0 lets the system pick a free port, so the listener cannot collide with another one
        // on the machine. The chosen number is read back with getsockname below.
        address.sin_port = 0;
        ::inet_pton(AF_INET, "127.0.0.2", &address.sin_addr);
        socklen_t length = sizeof address;
        // The chain stops at the first failure and leaves port_ at 0, which the caller has to
        // check. Listening is enough for a client: the system completes the handshake from the
        // backlog of 4, and since nothing accepts or writes, the client's read just waits.
        if (socket_ >= 0 && ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(socket_, 4) == 0 && ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port_ = ntohs(address.sin_port);
        }
    }
    ~SaveDialogSilentDvr() {
        if (socket_ >= 0) ::close(socket_);
    }
    // The object owns its descriptor; a copy would close the same socket a second time.
    SaveDialogSilentDvr(const SaveDialogSilentDvr&) = delete;
    SaveDialogSilentDvr& operator=(const SaveDialogSilentDvr&) = delete;
    int Port() const { return port_; }

private:
    // Opened by the member initialiser, so the constructor body already finds it set. A failed
    // open leaves -1, which both the constructor and the destructor test for.
    int socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int port_ = 0;
};

}  // namespace

TEST_F(PlaybackWindow, OpensTheRequestedDvrCameraAndMomentOnceItsTimeMapIsThere) {
    // Index 99 is answered with true and index 3 with false, but neither adds a row: the list
    // still counts two entries. The next index that fits without a gap is 2, which the download
    // dialog test uses.
    EXPECT_TRUE(window->AddServer(99, "ignored", "h", 1, "u", "p"));
    EXPECT_FALSE(window->AddServer(3, "gap", "h", 1, "u", "p"));
    EXPECT_EQ(window->COMBOBOX_Server->count(), 2);
    EXPECT_EQ(window->COMBOBOX_Server->itemText(1), "[2]Yard");

    // Leave the view in a mode other than single first, so that the one position seen after
    // DefaultServer is the request's own doing.
    window->CMultiChannelPlaybackView1->ChangeScreenMode(2);
    ASSERT_TRUE(window->DefaultServer(1, 2, 24, 3, 9, 13, 5, 40));
    EXPECT_EQ(Windows(), 1);  // the split button was pressed until one position shows
    EXPECT_TRUE(stream->calls.empty());  // the selection is a queued call
    // Delivers the queued selection. Until this runs the stream has received no call, so the
    // connect can be checked only after it.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(Calls("Connect"), (std::vector<std::string>{"Connect 127.0.0.2:8081 admin"}));
    EXPECT_EQ(stream->Count("SoundDeviceInit"), 1u);
    // The version answer comes in asynchronously, so poll for it. The queried host is compared
    // afterwards, when the question has certainly been asked.
    ASSERT_TRUE(velmora::test::WaitFor([&] { return window->Servers.At(1)->apiVersion == 731; }));
    EXPECT_EQ(queriedHost, "127.0.0.2");

    stream->SetState(RMPB_STATE_CONNECTING);
    EXPECT_EQ(window->LABEL_ServerStatus->text(), "Connecting...");
    EXPECT_FALSE(window->COMBOBOX_Server->isEnabled());
    // Forget the connect calls, so that the exact lists compared below hold just what the pause
    // state causes.
    stream->calls.clear();
    // Reaching the pause state is what carries out the pending request: the flag drops, camera 2
    // goes to position 0, and the seek and the camera configuration are sent.
    stream->SetState(RMPB_STATE_PAUSE);
    EXPECT_TRUE(window->COMBOBOX_Server->isEnabled());
    EXPECT_FALSE(window->RequestedPosition.pending);
    EXPECT_EQ(window->ShownCameras, (std::vector<long>{2}));
    EXPECT_EQ(Shown(0), 2);
    // Second 0 of the requested minute, with the type of hour 13 (0 is sent
    // as 2).
    EXPECT_EQ(Calls("Seek"), (std::vector<std::string>{SeekTo(Day(2024, 3, 9, 13, 5), DST_TYPE_OUT)}));
    EXPECT_EQ(Calls("CameraConfig"), (std::vector<std::string>{"CameraConfig 2 1"}));
    EXPECT_EQ(window->LABEL_ServerStatus->text(), "Downloading...");
    EXPECT_EQ(window->TrackPosition(), 5);
    EXPECT_EQ(window->FCalendar1->DateText(), "240309");

    // The hour tree holds the hours in which camera 2 recorded.
    stream->FireStatusUpdate();
    EXPECT_EQ(HourNodes(), (std::vector<std::string>{"13:00", "15:00"}));
    EXPECT_EQ(window->TREEVIEW_Show->currentItem()->text(0), "13:00");
    // One character for each minute of the hour. Characters 4 to 6 read "012": minute 4 has
    // nothing, minutes 5 and 6 carry the two kinds of recording that the strips paint in different
    // colours.
    EXPECT_EQ(window->MinuteMaps[2].substr(4, 3), "012");

    // Selecting the DVR again connects again: one sink, no second question.
    const std::size_t sinks = stream->Sinks();
    window->COMBOBOX_ServerChange();
    EXPECT_EQ(stream->Sinks(), sinks);
    // Give a wrongly repeated question the chance to start before the count is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(queries.load(), 1);
}

TEST_F(PlaybackWindow, AFailedVersionQuestionIsShownAndAskedAgainAtTheNextOpening) {
    versionKnown = false;
    window->COMBOBOX_ServerChange();
    ASSERT_TRUE(velmora::test::WaitFor([&] { return !dialogs.boxes.empty(); }));
    EXPECT_EQ(dialogs.boxes, (std::vector<std::string>{"Network Error!!: Please check the network situation."}));
    // A failed question leaves the version at 0, and an opening that finds 0 asks again. A known
    // version is not asked for twice, so the second opening here brings the count to 2.
    EXPECT_EQ(window->Servers.At(0)->apiVersion, 0);
    versionKnown = true;
    window->COMBOBOX_ServerChange();
    ASSERT_TRUE(velmora::test::WaitFor([&] { return window->Servers.At(0)->apiVersion == 731; }));
    EXPECT_EQ(queries.load(), 2);
}

TEST_F(PlaybackWindow, WithoutARequestCamera0IsBoundEvenWithoutRecordings) {
    stream->permission = {0, 1};
    window->COMBOBOX_ServerChange();
    // Drops the calls made while connecting; what Connected() triggers is then all that the next
    // checks see.
    stream->calls.clear();
    Connected();
    EXPECT_TRUE(window->ShownCameras.empty());
    EXPECT_EQ(Calls("CameraConfig"), (std::vector<std::string>{"CameraConfig 0 1"}));
    EXPECT_TRUE(Calls("Seek").empty());
    EXPECT_EQ(HourNodes(), (std::vector<std::string>{"No Data"}));
    // The one node does nothing when chosen.
    window->TREEVIEW_Show->setCurrentItem(window->TREEVIEW_Show->topLevelItem(0));
    EXPECT_TRUE(Calls("Seek").empty());
}

TEST_F(PlaybackWindow, SpeedButtonsSendTheNextCodeAndShowWhatTheStreamReports) {
    window->COMBOBOX_ServerChange();
    Connected();
    // The label is written from the speed the stream reports, not from the code that was sent. The
    // test therefore sets the reported speed by hand before each click and checks the two
    // separately.
    stream->speed = RMPB_PLAY_SPEED_RATE_0_100;
    window->IMAGEBTN_SlowClick();
    EXPECT_EQ(Calls("PlaySpeed"), (std::vector<std::string>{"PlaySpeed -1"}));
    EXPECT_EQ(window->LABEL_PlaySpeed->text(), "0.1x");
    stream->speed = RMPB_PLAY_SPEED_RATE_UNLIMTED;
    window->IMAGEBTN_FastClick();
    EXPECT_EQ(Calls("PlaySpeed").back(), "PlaySpeed 9");
    EXPECT_EQ(window->LABEL_PlaySpeed->text(), ">>>");
    stream->speed = RMPB_PLAY_SPEED_RATE_0_200;
    window->IMAGEBTN_FastClick();
    EXPECT_EQ(window->LABEL_PlaySpeed->text(), "0.5");
}

TEST_F(PlaybackWindow, TwentyErrorsKeepTheNewest17ShownTwoSecondsApart) {
    window->COMBOBOX_ServerChange();
    Connected();
    // The queue holds 17 texts, so of cameras 0 to 19 the first three are pushed out and camera 3
    // is the oldest left. Texts count cameras from 1, which makes it "CAM:4".
    for (long camera = 0; camera < 20; ++camera) window->RemotePlaybackStream1ErrorInfo(camera, ORRIN_STATUS_EOD);
    // An OK status must not be queued. If it were, it would push out camera 3 and the first text
    // shown would be "CAM:5".
    window->RemotePlaybackStream1ErrorInfo(1, ORRIN_OK);
    EXPECT_EQ(window->ErrorTextQueue.Size(), 17u);
    Advance(2000);
    EXPECT_EQ(window->LABEL_ServerStatus->text(), "CAM:4 End of File!!");
    // One millisecond short of the next turn, then the last one: this pins the interval to exactly
    // two seconds.
    Advance(1999);
    EXPECT_EQ(window->LABEL_ServerStatus->text(), "CAM:4 End of File!!");
    Advance(1);
    EXPECT_EQ(window->LABEL_ServerStatus->text(), "CAM:5 End of File!!");
    window->RemotePlaybackStream1ErrorInfo(2, ORRIN_STATUS_NETWORK_ERROR);
    // A seek empties the queue, including the network error added just before, so old errors
    // cannot overwrite the "Downloading..." text later.
    window->SeekToSelection();
    EXPECT_EQ(window->ErrorTextQueue.Size(), 0u);
    // The seek's text stays until another replaces it.
    Advance(60000);
    EXPECT_EQ(window->LABEL_ServerStatus->text(), "Downloading...");
}

TEST_F(PlaybackWindow, TheSplitButtonSteps1To4To16AndBack) {
    // The window starts with four positions, so the presses run 4, 16, 1, 4. The scroll bar shows
    // at sixteen and hides at one, where the fourth strip is hidden too.
    ASSERT_EQ(Windows(), 4);
    window->BUTTON_splitmodeClick();
    EXPECT_EQ(Windows(), 16);
    EXPECT_FALSE(window->SCROLLBAR_timamap->isHidden());
    window->BUTTON_splitmodeClick();
    EXPECT_EQ(Windows(), 1);
    EXPECT_TRUE(window->SCROLLBAR_timamap->isHidden());
    EXPECT_TRUE(window->IMAGE_Track[3]->isHidden());
    window->BUTTON_splitmodeClick();
    EXPECT_EQ(Windows(), 4);
    EXPECT_FALSE(window->IMAGE_Track[3]->isHidden());
    EXPECT_EQ(window->SavedScreenMode, 1);
}

TEST_F(PlaybackWindow, ThePlayTimeMovesTheLabelTheMinuteAndTheHour) {
    window->COMBOBOX_ServerChange();
    Connected();
    // The view's binding and the window's own camera list are separate, and tests that bypass the
    // normal selection have to set both to keep them in step.
    window->BindCameras({3});
    window->ShownCameras = {3};
    stream->state = RMPB_STATE_RUNNING;
    window->RemotePlaybackStream1PlayTimeInfo(1709989509040.0);  // 2024-03-09 13:05:09.040
    EXPECT_EQ(window->LABEL_Time->text(), "13:05:09.040");
    EXPECT_EQ(window->CurrentMinute, 5);
    EXPECT_EQ(window->CurrentHour, "13");
    EXPECT_EQ(window->TrackPosition(), 5);
    EXPECT_EQ(window->TREEVIEW_Show->currentItem()->text(0), "13:00");
}

TEST_F(PlaybackWindow, ChoosingAnHourSeeksWithItsDaylightType) {
    window->COMBOBOX_ServerChange();
    Connected();
    window->ShownCameras = {1};
    window->FCalendar1->SetDate(24, 3, 9);
    // Clicking the day rebuilds the hour tree from the recordings of the cameras shown, which is
    // why ShownCameras is filled first.
    window->FCalendar1DrawGrid1Click();
    ASSERT_EQ(HourNodes(), (std::vector<std::string>{"13:00", "15:00"}));
    stream->calls.clear();
    // Hour 15 is recorded with daylight time in force and hour 13 without, so each seek must carry
    // the type of its own hour. Going back to 13 below shows that the type is not left over from
    // the hour before.
    window->TREEVIEW_Show->setCurrentItem(window->TREEVIEW_Show->topLevelItem(1));
    EXPECT_EQ(Calls("Seek"), (std::vector<std::string>{SeekTo(Day(2024, 3, 9, 15, 0), DST_TYPE_IN)}));
    EXPECT_EQ(window->CurrentHour, "15");
    window->TREEVIEW_Show->setCurrentItem(window->TREEVIEW_Show->topLevelItem(0));
    EXPECT_EQ(Calls("Seek").back(), SeekTo(Day(2024, 3, 9, 13, 0), DST_TYPE_OUT));

    // A day without recordings gives no hours; the strips keep their maps.
    window->FCalendar1->SetDate(24, 3, 10);
    window->FCalendar1DrawGrid1Click();
    EXPECT_EQ(HourNodes(), (std::vector<std::string>{"No Data"}));

    // Not playing: nothing seeks.
    stream->state = RMPB_STATE_FAILED;
    stream->calls.clear();
    window->IMAGEBTN_NextClick();
    window->SeekToSelection();
    EXPECT_TRUE(Calls("Seek").empty());
}

TEST_F(PlaybackWindow, MinuteStepsStopAtTheEndsOfTheHour) {
    window->COMBOBOX_ServerChange();
    Connected();
    window->CurrentHour = "13";
    window->TRACKBAR_Track->setValue(59);
    stream->calls.clear();
    // At minute 59 the step has nowhere to go, but the seek is still sent, to 13:59. The step back
    // at minute 0 likewise repeats 13:00.
    window->IMAGEBTN_NextClick();
    EXPECT_EQ(window->TrackPosition(), 59);
    EXPECT_EQ(Calls("Seek"), (std::vector<std::string>{SeekTo(Day(2024, 3, 9, 13, 59), DST_TYPE_OUT)}));
    window->TRACKBAR_Track->setValue(0);
    window->IMAGEBTN_LastClick();
    EXPECT_EQ(window->TrackPosition(), 0);
    EXPECT_EQ(Calls("Seek").back(), SeekTo(Day(2024, 3, 9, 13, 0), DST_TYPE_OUT));
    window->IMAGEBTN_NextClick();
    EXPECT_EQ(window->TrackPosition(), 1);
    // The steps leave the minute to the next play time and the queue alone.
    EXPECT_EQ(window->CurrentMinute, 0);
}

TEST_F(PlaybackWindow, TheScrollBarPagesTheStripsThroughSixteenPositions) {
    window->COMBOBOX_ServerChange();
    Connected();
    window->BUTTON_splitmodeClick();  // 16 positions
    std::vector<long> cameras;
    // Cameras run against the positions, so mixing up a position and a camera number would show in
    // the labels.
    for (long c = 0; c < 16; ++c) cameras.push_back(15 - c);  // position k shows camera 15 - k
    window->BindCameras(cameras);
    window->ShownCameras = cameras;
    window->CurrentHour = "13";
    window->LoadMinuteMaps();
    // The bar's value is the first position plus one. Value 3 starts at position 2, which shows
    // camera 13 (15 - 2), and labels count from 1, hence "Cam14" down to "Cam11".
    window->SCROLLBAR_timamap->setValue(3);  // positions 2 to 5
    std::vector<std::string> labels;
    for (QLabel* l : window->LABEL_ch) labels.push_back(l->text().toStdString());
    EXPECT_EQ(labels, (std::vector<std::string>{"Cam14", "Cam13", "Cam12", "Cam11"}));
    const QImage& strip = window->IMAGE_Track[0]->Pixels();
    // Each minute is five pixels wide: x = 25 is the first column of minute 5 and x = 30 that of
    // minute 6.
    EXPECT_EQ(strip.pixel(25, 4), qRgb(255, 0, 0));  // minute 5 recorded ('1')
    EXPECT_EQ(strip.pixel(30, 4), qRgb(0, 80, 0));   // minute 6 ('2')

    // Past the last position: the empty pattern and a bare label.
    window->SCROLLBAR_timamap->setValue(13);  // positions 12 to 15, then none
    window->BindCameras({0, 1});
    window->ShownCameras = {0, 1};
    // Rebinding leaves the bar at 13, so no change is signalled and the handler is called
    // directly. With two cameras bound, position 12 has none.
    window->SCROLLBAR_timamapChange();
    EXPECT_EQ(window->LABEL_ch[0]->text(), "Cam");
    EXPECT_EQ(window->IMAGE_Track[0]->Pixels().pixel(25, 4), qRgb(0, 0, 80));
}

TEST_F(PlaybackWindow, TheTrackBarSeeksWhereItIsReleased) {
    window->COMBOBOX_ServerChange();
    Connected();
    window->CurrentHour = "15";
    // isVisible is true only for a child of a window that is itself shown, so the checks on
    // PANEL_Pos need the window on screen.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    stream->calls.clear();
    window->TRACKBAR_TrackMouseDown();
    EXPECT_TRUE(window->PANEL_Pos->isVisible());
    window->TRACKBAR_Track->setValue(42);
    window->TRACKBAR_TrackMouseMove(100, 3);
    EXPECT_EQ(window->PANEL_Pos->text(), "42");
    // The play time does not move a bar the operator holds.
    stream->state = RMPB_STATE_RUNNING;
    // This time is 13:05. The held bar stays at 42 instead of jumping to 5, but the hour still
    // follows the play time.
    window->RemotePlaybackStream1PlayTimeInfo(1709989509040.0);
    EXPECT_EQ(window->TrackPosition(), 42);
    window->TRACKBAR_TrackMouseUp();
    EXPECT_FALSE(window->PANEL_Pos->isVisible());
    EXPECT_EQ(window->CurrentMinute, 42);
    // The hour is 13 and not the 15 set at the start, because the play time that arrived during
    // the drag had already changed it. The minute comes from the bar.
    EXPECT_EQ(Calls("Seek"), (std::vector<std::string>{SeekTo(Day(2024, 3, 9, 13, 42), DST_TYPE_OUT)}));
}

TEST_F(PlaybackWindow, AudioFollowsTheEnlargedCameraFromVersion640) {
    // Set before the first opening, since that is when the version is asked for, and a known
    // version is not asked for again.
    dvrVersion = 640;
    window->COMBOBOX_ServerChange();
    ASSERT_TRUE(velmora::test::WaitFor([&] { return window->Servers.At(0)->apiVersion == 640; }));
    Connected();
    EXPECT_TRUE(window->IMAGEBTN_Audio->Down());
    // The second argument tells entering single-camera mode (1) from leaving it (0). Entering
    // releases the button, which turns the sound on; a pressed button means the sound is off.
    window->CMultiChannelPlaybackView1Exclusive(0, 1);
    EXPECT_FALSE(window->IMAGEBTN_Audio->Down());
    EXPECT_EQ(window->IMAGEBTN_Audio->toolTip(), "Audio");
    stream->calls.clear();
    window->IMAGEBTN_AudioClick();
    EXPECT_TRUE(window->IMAGEBTN_Audio->Down());
    // Starts as the opposite of the expected value, so the check fails if get_AudioStatus writes
    // nothing.
    AUDIO_STATUS status = AUDIO_STATUS_OPEN;
    window->CMultiChannelPlaybackView1->get_AudioStatus(&status);
    EXPECT_EQ(status, AUDIO_STATUS_CLOSE);
    window->CMultiChannelPlaybackView1Exclusive(0, 0);
    EXPECT_TRUE(window->IMAGEBTN_Audio->Down());
    EXPECT_EQ(window->IMAGEBTN_Audio->toolTip().toStdString(),
              "Please double click the monitor. (support from DVR 6.40 and above)");
    // Outside single-camera mode the button does nothing.
    window->IMAGEBTN_AudioClick();
    EXPECT_TRUE(window->IMAGEBTN_Audio->Down());
}

TEST_F(PlaybackWindow, TheDeinterlaceMenuActsOnTheRightClickedCameraOfAny64) {
    window->COMBOBOX_ServerChange();
    Connected();
    // The second argument is the camera under the pointer. It is remembered as the target, and the
    // menu handlers below act on it without being told the camera again.
    window->CMultiChannelPlaybackView1MouseDown(1, 40);
    EXPECT_EQ(window->DeinterlaceTarget, 40);
    window->PopupMenu_Deinterlace->hide();
    window->Enable1Click();
    EXPECT_EQ(window->DeinterlaceFlags[40], 1);
    EXPECT_EQ(Calls("CameraDeinterlace"), (std::vector<std::string>{"CameraDeinterlace 40 1"}));
    // Opening the submenu sets the check marks from the flag of the target camera, here 1 for
    // camera 40.
    window->Deinterlace_PlaybackClick();
    EXPECT_TRUE(window->Enable1->isChecked());
    EXPECT_FALSE(window->Disable1->isChecked());
    window->Disable1Click();
    EXPECT_EQ(Calls("CameraDeinterlace").back(), "CameraDeinterlace 40 0");

    // A right click also ends the full screen.
    window->IMAGEBTN_FullscreenClick();
    EXPECT_TRUE(window->PANEL_Right->isHidden());
    window->CMultiChannelPlaybackView1MouseDown(0, 0);
    window->PopupMenu_Deinterlace->hide();
    EXPECT_FALSE(window->PANEL_Right->isHidden());
    EXPECT_FALSE(window->FullScreen);
}

TEST_F(PlaybackWindow, ClosingHidesAndPausesAndDestroyingStops) {
    window->show();
    window->COMBOBOX_ServerChange();
    Connected();
    stream->calls.clear();
    // Closing keeps the window object alive: it is hidden and its stream paused, and Stop is sent
    // only when the object is destroyed.
    window->IMAGEBTN_CloseClick();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(Calls("Pause"), (std::vector<std::string>{"Pause"}));
    // The stream outlives the window, so its calls can still be counted. No sink may remain, or
    // the stream would call into a destroyed window.
    window.reset();
    EXPECT_EQ(stream->Count("Stop"), 1u);
    EXPECT_EQ(stream->Sinks(), 0u);
}

TEST_F(PlaybackWindow, SaveOpensTheDownloadDialogForTheDvrAndTheCalendarsDay) {
    SaveDialogSilentDvr silent;
    // Port 0 means that the listener could not be set up, and going on would test the wrong thing.
    ASSERT_NE(silent.Port(), 0);
    ASSERT_TRUE(window->AddServer(2, "Shed", "127.0.0.2", silent.Port(), "admin", "pw"));
    cams names;
    names.name[0] = "Door";
    names.name[1] = "Hall";
    names.count = 2;
    ASSERT_TRUE(window->Camname(2, names));
    window->COMBOBOX_Server->setCurrentIndex(2);
    window->COMBOBOX_ServerChange();
    Connected();
    // In reverse order on purpose: the dialog must receive the list as shown, not sorted.
    window->ShownCameras = {1, 0};
    stream->calls.clear();
    bool opened = false;
    // The click below blocks while the dialog runs, so the answer has to be registered beforehand.
    dialogs.Then([&](QDialog& d) {
        auto* download = dynamic_cast<TFORM_Download*>(&d);
        // ASSERT_TRUE cannot stand here: it returns without a value, and this lambda returns an
        // int. The check is followed by an explicit return instead.
        EXPECT_TRUE(download);
        if (!download) return int(QDialog::Rejected);
        opened = true;
        EXPECT_EQ(download->Host, "127.0.0.2");
        EXPECT_EQ(download->Port, silent.Port());
        EXPECT_EQ(download->UserName, "admin");
        EXPECT_EQ(download->Password, "pw");
        EXPECT_EQ(download->DayText, "240309");
        EXPECT_EQ(download->ShownCameras, (std::vector<long>{1, 0}));
        EXPECT_EQ(download->CameraNames, (std::vector<std::string>{"Door", "Hall"}));
        EXPECT_EQ(download->COMBOBOX_CamName->count(), 2) << "shown, so its list is being asked for";
        return int(QDialog::Rejected);
    });
    window->IMAGEBTN_SaveClick();
    EXPECT_TRUE(opened);
    EXPECT_EQ(Calls("Pause"), (std::vector<std::string>{"Pause"})) << "the stream waits while the dialog is open";
}

TEST_F(PlaybackWindow, TheStatusLineFollowsTheStreamsStates) {
    window->COMBOBOX_ServerChange();
    struct Case {
        RMPB_STATE state;
        const char* text;
        long long clearedAfterMs;  // 0: stays
        bool listEnabled;
    };
    // The order matters for the list box: the first state disables it, and the second shows that
    // leaving that state enables it again.
    const std::vector<Case> cases = {
        {RMPB_STATE_CONNECTING, "Connecting...", 0, false},
        {RMPB_STATE_INIT, "Init...", 0, true},
        {RMPB_STATE_BUFFERING, "buffering.", 3000, true},
        {RMPB_STATE_FAILED, "Disconnected", 0, true},
        {RMPB_STATE_RUNNING, "", 1000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        window->LABEL_ServerStatus->setText("before");
        stream->SetState(c.state);
        EXPECT_EQ(window->LABEL_ServerStatus->text().toStdString(), c.text);
        EXPECT_EQ(window->COMBOBOX_Server->isEnabled(), c.listEnabled);
        // Replace the state's own text, so that an empty label afterwards can come only from the
        // timer. For RUNNING, whose text is already empty, the two could not be told apart
        // otherwise.
        window->LABEL_ServerStatus->setText("still");
        if (c.clearedAfterMs > 0) {
            Advance(c.clearedAfterMs - 1);
            EXPECT_EQ(window->LABEL_ServerStatus->text(), "still");
            Advance(1);
            EXPECT_EQ(window->LABEL_ServerStatus->text(), "");
            EXPECT_FALSE(window->IsTimerRunning(Thxrplaybackcm::TIMER_ClearStatusText));
        } else {
            // Ten minutes on the manual clock, well past both delays in the table, show that no
            // clearing was scheduled.
            Advance(600000);
            EXPECT_EQ(window->LABEL_ServerStatus->text(), "still");
        }
    }
}

TEST_F(PlaybackWindow, TheHiddenZoomPanelGoesAfterThreeSecondsAndTheTrackBarGivesUpTheFocus) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->IMAGEBTN_ZoomClick();
    EXPECT_TRUE(window->PANEL_Zoom->isVisible());
    EXPECT_EQ(window->PANEL_Zoom->x(), window->width() - window->PANEL_Zoom->width() - 18);
    Advance(2000);
    // A move over the panel keeps it a while longer.
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window->PANEL_Zoom, &move);
    // The move at 2000 ms starts the three seconds anew: the panel is still there at 4000 ms and
    // goes at 5000 ms. Without the move it would have gone at 3000 ms.
    Advance(2000);
    EXPECT_TRUE(window->PANEL_Zoom->isVisible());
    Advance(1000);
    EXPECT_FALSE(window->PANEL_Zoom->isVisible());
    window->IMAGEBTN_ZoomClick();
    // The second click hides the panel at once; the clock does not advance between the two.
    window->IMAGEBTN_ZoomClick();
    EXPECT_FALSE(window->PANEL_Zoom->isVisible());

    // A widget reports focus only in an active window, so without this the last check could pass
    // for the wrong reason.
    window->activateWindow();
    window->TRACKBAR_Track->setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->TRACKBAR_Track->hasFocus());
}
