// Camera selection: the group and push-out rules, the dialog on a stand-in
// stream and the playback window's camera button.
#include "PlaybackWindowFixture.h"

#include "controls/TImageBtn.h"
#include "controls/TImagePlus.h"
#include "qenodvr-client/RemotePlayback3/SelCamLogic.h"
#include "qenodvr-client/RemotePlayback3/TFORM_SelCam.h"

#include <QCheckBox>
#include <QComboBox>
#include <QScrollArea>
#include <QTest>
#include <QTreeWidget>

using namespace playback_test;

namespace {

using Cameras = std::vector<long>;

// Labels count cameras from one and include both ends, so ten cameras in fours end with the short
// group "9 ~ 10" and three cameras in a view of sixteen still make one group, "1 ~ 3". A view of
// one position gives an empty list, which is what makes the dialog hide its group box; no cameras
// gives an empty list too.
TEST(SelCamRules, GroupsOfTheViewsPositions) {
    struct Case {
        const char* name;
        int cameras, limit;
        std::vector<std::string> groups;
    } cases[] = {
        {"ten cameras, four positions", 10, 4, {"1 ~ 4", "5 ~ 8", "9 ~ 10"}},
        {"eight in fours", 8, 4, {"1 ~ 4", "5 ~ 8"}},
        {"sixteen at once", 16, 16, {"1 ~ 16"}},
        {"fewer cameras than positions", 3, 16, {"1 ~ 3"}},
        {"one position offers no groups", 10, 1, {}},
        {"no cameras", 0, 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(playback::CameraGroups(c.cameras, c.limit), c.groups);
    }
    // Unlike the labels, the group number and the cameras returned here count from zero. Group 2
    // starts at 2 * 4 = 8 and stops at the tenth camera, giving {8, 9}; group 3 would start at 12,
    // past the end, and yields nothing.
    EXPECT_EQ(playback::GroupCameras(2, 10, 4), (Cameras{8, 9}));
    EXPECT_EQ(playback::GroupCameras(3, 10, 4), Cameras{});
}

// The vector is kept in the order of ticking, so its front is the earliest choice. TickCamera
// returns the camera it pushed out, for the caller to untick, or nullopt when none had to leave. A
// returned 0 means camera 0, so the result must be compared with nullopt and not with zero.
TEST(SelCamRules, ANewTickPushesOutTheEarliestChoiceOnceFull) {
    Cameras selection;
    for (long camera : {0, 1, 2, 3}) EXPECT_EQ(playback::TickCamera(selection, camera, 4), std::nullopt);
    EXPECT_EQ(playback::TickCamera(selection, 6, 4), 0);
    EXPECT_EQ(selection, (Cameras{1, 2, 3, 6}));
    // Clearing removes by value and closes the gap without reordering, so {1, 2, 3, 6} becomes {1,
    // 3, 6} and camera 1 stays next in line to be pushed out.
    playback::ClearCamera(selection, 2, 4);
    EXPECT_EQ(selection, (Cameras{1, 3, 6}));

    Cameras one{5};
    EXPECT_EQ(playback::TickCamera(one, 7, 1), 5);
    EXPECT_EQ(one, Cameras{7});
    // Three entries against a limit of two: the new camera is neither added nor exchanged. The
    // result is nullopt, the same as for a plain addition, so the return value alone does not tell
    // a caller that the tick was taken.
    Cameras over{1, 2, 3};
    EXPECT_EQ(playback::TickCamera(over, 4, 2), std::nullopt) << "past the limit nothing changes";
    EXPECT_EQ(over, (Cameras{1, 2, 3}));
    playback::ClearCamera(over, 3, 2);
    EXPECT_EQ(over, (Cameras{1, 2, 3})) << "only the first `limit` entries are searched";
}

// The dialog over the window fixture's stand-in stream.
class SelCam : public PlaybackWindow {
protected:
    // The base SetUp comes first because the stream used below is its. Paused is one of the states
    // in which the dialog fills its hours. Sixteen names are prepared although some tests give the
    // stream fewer cameras; the number of rows follows the stream, not this list.
    void SetUp() override {
        PlaybackWindow::SetUp();
        stream->state = RMPB_STATE_PAUSE;
        names.count = 16;
        for (int i = 0; i < 16; ++i) names.name[std::size_t(i)] = "Cam " + std::to_string(i + 1);
    }

    // The dialog writes its choices straight into the fixture's selection and hour, which is how
    // the tests observe it, so both must outlive the dialog. Set the stream and the selection
    // before calling this, since opening already drops cameras that cannot be shown. It is shown
    // without a modal loop, so the test keeps control.
    std::unique_ptr<TFORM_SelCam> Open(int limit, DATE day = Day(2024, 3, 9)) {
        auto dialog = std::make_unique<TFORM_SelCam>(window.get(), stream.get(), names, day, selection, limit, hour);
        dialog->show();
        return dialog;
    }

    // Aims six pixels from the left edge, on the box's indicator. The centre of a wide check box
    // can lie beyond its indicator and text, where a click does not toggle it.
    static void Click(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2)); }

    static std::vector<bool> Ticks(const TFORM_SelCam& d) {
        std::vector<bool> out;
        for (QCheckBox* box : d.CHECKBOX_cam) out.push_back(box->isChecked());
        return out;
    }

    static std::vector<std::string> Hours(const TFORM_SelCam& d) {
        std::vector<std::string> out;
        for (int i = 0; i < d.TREEVIEW_Union->topLevelItemCount(); ++i) {
            out.push_back(d.TREEVIEW_Union->topLevelItem(i)->text(0).toStdString());
        }
        return out;
    }

    cams names;
    Cameras selection;
    // Starts at an hour that differs from the 7 chosen below, so an hour still at 13 shows that a
    // click was ignored.
    int hour = 13;
};

TEST_F(SelCam, OneRowPerCameraWithOnlyRecordedCamerasTickable) {
    stream->cameraCount = 10;
    // Entries count from zero: 7 is the camera captioned 8, which has no recordings, and 12 lies
    // beyond the ten cameras of this stream. That leaves camera index 1.
    selection = {7, 1, 12};
    auto d = Open(4);
    ASSERT_EQ(d->CHECKBOX_cam.size(), 10u);
    EXPECT_EQ(d->CHECKBOX_cam[2]->objectName(), "CHECKBOX_cam3");
    EXPECT_EQ(d->CHECKBOX_cam[2]->text(), "Cam 3");
    EXPECT_EQ(d->CHECKBOX_cam[2]->geometry().topLeft(), QPoint(10, 58));
    EXPECT_EQ(d->IMAGE_Track[2]->objectName(), "IMAGE_Track3");
    // The strip is 300 pixels wide for sixty minutes, five pixels a minute; the pixel checks on
    // the strips below rest on this.
    EXPECT_EQ(d->IMAGE_Track[2]->geometry(), QRect(30, 75, 300, 5));
    EXPECT_FALSE(d->CHECKBOX_cam[7]->isEnabled()) << "camera 8 has no recordings";
    EXPECT_EQ(selection, Cameras{1}) << "cameras without recordings, or outside the DVR, leave at once";
    EXPECT_EQ(Ticks(*d), (std::vector<bool>{false, true, false, false, false, false, false, false, false, false}));
    for (TImageBtn* button : {d->ImageBtn1, d->ImageBtn2}) {
        EXPECT_EQ(button->size(), button->NormalPic().size()) << button->objectName().toStdString() << " squeezed";
    }

    // Closing frees the rows at once although the dialog object lives on, so CHECKBOX_cam must not
    // be indexed after OK or Cancel.
    d->ImageBtn2->OnClick(d->ImageBtn2);
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_TRUE(d->CHECKBOX_cam.empty());
    EXPECT_TRUE(d->ScrollContents->findChildren<QCheckBox*>().isEmpty()) << "rows freed on close";
}

TEST_F(SelCam, OnePositionHidesTheGroupsAndASecondCameraPushesOutTheFirst) {
    auto d = Open(1);
    EXPECT_TRUE(d->COMBOBOX_SelCam->isHidden());
    // The second click makes TickCamera return camera 2, and the dialog has to untick that box
    // itself. Checking both the vector and the boxes catches the two drifting apart.
    Click(d->CHECKBOX_cam[2]);
    Click(d->CHECKBOX_cam[4]);
    EXPECT_EQ(selection, Cameras{4});
    EXPECT_FALSE(d->CHECKBOX_cam[2]->isChecked());
    EXPECT_TRUE(d->CHECKBOX_cam[4]->isChecked());
}

TEST_F(SelCam, AGroupTicksItsRecordedCamerasAndClearsTheRest) {
    stream->cameraCount = 10;
    stream->permission[5] = 0;
    selection = {0, 1, 2, 3};
    auto d = Open(4);
    ASSERT_EQ(d->COMBOBOX_SelCam->count(), 3);
    EXPECT_EQ(d->COMBOBOX_SelCam->itemText(2), "9 ~ 10");
    // The caption shown before a choice is not one of the three items, so an item's index is also
    // its group number.
    EXPECT_EQ(d->COMBOBOX_SelCam->currentText(), "Group Select");
    // Group 1 covers camera indices 4 to 7. Index 5 lost its permission above and index 7 has no
    // recordings, which leaves {4, 6}; the four cameras chosen before are replaced, not added to.
    d->COMBOBOX_SelCamChange(1);
    EXPECT_EQ(selection, (Cameras{4, 6}));
    EXPECT_EQ(Ticks(*d), (std::vector<bool>{false, false, false, false, true, false, true, false, false, false}))
        << "camera 6 has no recordings, camera 8 neither";
}

TEST_F(SelCam, AFullSelectionMakesRoomForTheNewestAndOkSortsIt) {
    selection = {0, 1, 2, 3};
    auto d = Open(4);
    Click(d->CHECKBOX_cam[6]);
    EXPECT_FALSE(d->CHECKBOX_cam[0]->isChecked());
    d->ImageBtn1->OnClick(d->ImageBtn1);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(selection, (Cameras{1, 2, 3, 6}));

    selection.clear();
    auto e = Open(16);
    for (long camera : {5, 2, 9}) Click(e->CHECKBOX_cam[std::size_t(camera)]);
    // While the dialog is open the selection keeps the order of the clicks, because pushing out
    // depends on it. Sorting waits for OK, which turns {5, 2, 9} into {2, 5, 9}.
    EXPECT_EQ(selection, (Cameras{5, 2, 9}));
    e->ImageBtn1->OnClick(e->ImageBtn1);
    EXPECT_EQ(selection, (Cameras{2, 5, 9}));
}

TEST_F(SelCam, TheHoursOfEveryCameraAndTheirStrips) {
    stream->cameraCount = 4;
    // One character stands for each minute of the hour, so index 0 is minute 0. The stream's key
    // counts cameras from zero, which makes 3 the fourth camera.
    std::string seven(60, '0');
    seven[0] = '1';
    stream->hours[{3, long(Day(2024, 3, 9))}].push_back({7, DST_TYPE_OUT, seven});
    auto d = Open(4);
    EXPECT_EQ(Hours(*d), (std::vector<std::string>{"07:00", "13:00", "15:00"})) << "camera 4 alone has 07:00";

    // The list is the sorted union of the cameras' hours, so row 0 is 07:00 although one camera
    // alone has it. Making a row current is enough to store the hour; no OK is needed.
    d->TREEVIEW_Union->setCurrentItem(d->TREEVIEW_Union->topLevelItem(0));
    EXPECT_EQ(hour, 7);
    // Camera 4's strip shows minute 0 recorded (red); camera 1 has no 07:00
    // and keeps its black strip.
    EXPECT_EQ(d->IMAGE_Track[3]->Pixels().pixel(0, 4) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(d->IMAGE_Track[0]->Pixels().pixel(0, 4) & 0xFFFFFF, 0u);

    d->TREEVIEW_Union->setCurrentItem(d->TREEVIEW_Union->topLevelItem(1));
    EXPECT_EQ(hour, 13);
    // At five pixels a minute, x = 25 is the first pixel of minute 5 and x = 30 the first of
    // minute 6, so the two checks sit on either side of a minute's edge. The mask removes the
    // alpha byte.
    EXPECT_EQ(d->IMAGE_Track[0]->Pixels().pixel(25, 4) & 0xFFFFFF, 0xFF0000u) << "minute 5 of 13:00";
    EXPECT_EQ(d->IMAGE_Track[0]->Pixels().pixel(30, 4) & 0xFFFFFF, 0x005000u) << "minute 6 is green";
}

TEST_F(SelCam, NoHourWithRecordingsSaysNoDataAndClickingItDoesNothing) {
    auto d = Open(4, Day(2024, 3, 8));
    EXPECT_EQ(Hours(*d), std::vector<std::string>{"No Data"});
    // The placeholder is a real row and can become current, so the dialog must not read an hour
    // from its text.
    d->TREEVIEW_Union->setCurrentItem(d->TREEVIEW_Union->topLevelItem(0));
    EXPECT_EQ(hour, 13);

    // A stream that is still connecting gives an empty tree, without even the "No Data" row: the
    // dialog says there is no data just when it could ask.
    stream->state = RMPB_STATE_CONNECTING;
    auto e = Open(4);
    EXPECT_EQ(e->TREEVIEW_Union->topLevelItemCount(), 0) << "outside a playing state the hours stay empty";
}

TEST_F(PlaybackWindow, TheCameraButtonShowsTheChosenCamerasFromTheHourChosen) {
    stream->cameraCount = 16;
    std::string seven(60, '0');
    seven[10] = '2';
    for (long camera : {2, 5, 9}) stream->hours[{camera, long(Day(2024, 3, 9))}].push_back({7, DST_TYPE_IN, seven});
    window->COMBOBOX_ServerChange();
    Connected();
    ASSERT_EQ(window->ShownCameras, Cameras{0});
    // The split button steps through the layouts, so it is pressed until sixteen windows show.
    // With a smaller view the limit would push out some of the three cameras ticked below.
    do {
        window->BUTTON_splitmodeClick();
    } while (Windows() != 16);
    // The handler is queued before the button is pressed, because the dialog opens and closes
    // inside that one call. The cast relies on the camera dialog being the next one to run.
    dialogs.Then([](QDialog& dialog) {
        auto& d = static_cast<TFORM_SelCam&>(dialog);
        EXPECT_EQ(d.windowTitle(), "Select Camera");
        d.CHECKBOX_cam[0]->click();  // camera 1, shown before, leaves
        for (long camera : {5, 2, 9}) d.CHECKBOX_cam[std::size_t(camera)]->click();
        // The value(0) call yields a null item when no row matches, so a missing 07:00 would show
        // up in the hour and seek checks below.
        d.TREEVIEW_Union->setCurrentItem(d.TREEVIEW_Union->findItems("07:00", Qt::MatchExactly).value(0));
        d.ImageBtn1->OnClick(d.ImageBtn1);
        return d.result();
    });
    // Dropping the calls made while connecting lets the later check demand exactly one seek, to
    // 07:00 with the time type of that hour's recording.
    stream->calls.clear();
    window->BUTTON_selcamClick();
    EXPECT_EQ(dialogs.runs, std::vector<std::string>{"FORM_SelCam"});
    EXPECT_EQ(window->ShownCameras, (Cameras{2, 5, 9}));
    EXPECT_EQ(Shown(0), 2);
    EXPECT_EQ(Shown(2), 9);
    EXPECT_EQ(Windows(), 16) << "the split chosen last";
    // The window keeps the hour as a plain number in text, "7", while the tree pads it to "07:00".
    EXPECT_EQ(window->CurrentHour, "7");
    EXPECT_EQ(window->TrackPosition(), 0);
    EXPECT_EQ(Calls("Seek"), (std::vector<std::string>{SeekTo(Day(2024, 3, 9, 7, 0), DST_TYPE_IN)}));
    EXPECT_EQ(HourNodes(), (std::vector<std::string>{"07:00", "13:00", "15:00"}));

    // Cancel changes nothing; outside a playing state the button does nothing.
    dialogs.Then([](QDialog& dialog) {
        auto& d = static_cast<TFORM_SelCam&>(dialog);
        // Ticking a camera changes the dialog's selection at once, so the unchanged ShownCameras
        // after Cancel shows that the window takes the result over on OK alone.
        d.CHECKBOX_cam[0]->click();
        d.ImageBtn2->OnClick(d.ImageBtn2);
        return d.result();
    });
    window->BUTTON_selcamClick();
    EXPECT_EQ(window->ShownCameras, (Cameras{2, 5, 9}));
    stream->SetState(RMPB_STATE_FAILED);
    window->BUTTON_selcamClick();
    // Two runs are the OK and the Cancel above; the press in the failed state opened no third
    // dialog.
    EXPECT_EQ(dialogs.runs.size(), 2u);
    EXPECT_TRUE(dialogs.unexpected.empty());
}

}  // namespace
