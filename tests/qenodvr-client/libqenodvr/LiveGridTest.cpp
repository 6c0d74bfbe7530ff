// The live placement tables over real devices with recording streams and a
// grid without a widget.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "qenodvr-client/libqenodvr/CDvrDevice.h"
#include "qenodvr-client/libqenodvr/CLiveGrid.h"
#include "qenodvr-client/libqenodvr/GridInputFilter.h"
#include "qenodvr-client/libqenodvr/RecordingGrid.h"
#include "qenodvr-client/libqenodvr/RecordingStream.h"
#include "qenodvr-client/libqenodvr/SavedViews.h"

namespace {

using device_test::RecordingGrid;
using device_test::RecordingStream;
using qenodvr::CameraCode;
using qenodvr::CLiveGrid;

// The window around the grid: what its tree and rows were told, and its
// answer to the devices.
struct Host final : qenodvr::LiveGridHost {
    void CameraShown(int d, int c) override { tree.push_back("shown " + Name(d, c)); }
    void CameraHidden(int d, int c) override { tree.push_back("hidden " + Name(d, c)); }
    void ResetCameraIcons() override { tree.push_back("reset"); }
    // The select flag is folded into the sign, so -10 means window 10 with its row selected.
    // Window 0 gives 0 either way, so the sign says something only for higher windows.
    void ChannelRowChanged(int w, bool select) override { rows.push_back(w * (select ? -1 : 1)); }
    void PostDeviceStatus(int d) override { posted.push_back(d); }
    void ShowStatusAnew() override { ++forgotten; }
    void SaveLastView() override { ++lastViews; }
    // Bound to each device as its channel query handler. A device's question thus reaches the
    // placement tables under the device's own index, which is how they tell equal camera numbers
    // of two DVRs apart.
    bool Query(CDvrDevice* device, int32_t camera, bool* shown, CAMERA_RESOLUTION* resolution) {
        return grid->HandleChannelQuery(device->index, camera, shown, resolution);
    }
    static std::string Name(int d, int c) { return std::to_string(d) + "/" + std::to_string(c); }

    // Not owned: it points at the fixture's own placement tables.
    CLiveGrid* grid = nullptr;
    std::vector<std::string> tree;
    std::vector<int> rows;
    std::vector<int> posted;
    int forgotten = 0;
    int lastViews = 0;
};

// Builds DVRs 0 to dvrs-1 over recording streams, joins them to one recording grid and puts that
// grid into the 64-window layout. Tests place cameras through it and then compare the tables in
// live with what the streams, the grid and the host were told. Cameras, windows and DVRs are
// counted from 0, while the names and addresses given here count from 1.
struct LiveGridFixture {
    explicit LiveGridFixture(int dvrs = 2, long cameras = 16) {
        host.grid = &live;
        for (int d = 0; d < dvrs; ++d) {
            auto stream = platform::MakeComObject<RecordingStream>();
            stream->cameraCount = cameras;
            DEVICEINFO info;
            info.host = "10.0.0." + std::to_string(d + 1);
            for (int c = 0; c < cameras; ++c) info.cameras.push_back({"cam" + std::to_string(c + 1), 0});
            auto* device = new CDvrDevice(info, device_test::FactoryFor(stream),
                                          [](const DVR_CONNECT_INFO&, CRemoteLinkW&, const std::atomic<bool>&, long&) {
                                              return false;
                                          });
            // Query passes the index on to the tables, so it is set before the handler that reads
            // it is hooked up.
            device->index = d;
            device->AddChannelQueryHandler(qenodvr::Bind(&host, &Host::Query));
            device->Start();
            // Set by hand after Start. Under the main window's rules a camera is placed only on a
            // READY stream, so a test that wants a connecting or stopped DVR overwrites this state
            // itself.
            stream->state = STREAM_STATE_READY;
            streams.push_back(stream);
            devices.push_back(device);
        }
        live.Attach(grid.get(), &devices, &host);
        live.SetMotionColour(0x80FF);
        grid->ChangeScreenMode(12);
        // Drops what start-up recorded, so that a test sees only the stream calls it caused. The
        // grid's log is not cleared and still holds the layout change above; tests that count grid
        // calls have to allow for that.
        for (auto& s : streams) s->calls.clear();
    }
    // The devices hold handlers bound to host, which in turn reaches live. Deleting them in the
    // destructor body means both still exist, because the members are destroyed only afterwards.
    ~LiveGridFixture() {
        for (CDvrDevice* d : devices) DeleteDvrDevice(d);
    }
    // Uses the same name the fixture gave the device's camera, so camera 3 is "cam4" whether the
    // text comes from the caller or from the device.
    void Place(int d, int c, int w) { live.AssignCameraToWindow(d, c, "cam" + std::to_string(c + 1), w); }
    // The camera a window shows, as one number, with 0 for an empty window. Camera 3 of DVR 1
    // reads 1004: the DVR in the thousands, then the camera counted from 1, which keeps camera 0
    // of DVR 0 apart from an empty window.
    int32_t Code(int w) const { return live.m_WindowCamera[w]; }

    platform::ComPtr<RecordingGrid> grid = platform::MakeComObject<RecordingGrid>();
    std::vector<platform::ComPtr<RecordingStream>> streams;
    std::vector<CDvrDevice*> devices;
    Host host;
    CLiveGrid live;
};

TEST(LiveGrid, PlacingACameraWaitsForItsPicturesAndAsksTheDeviceForIt) {
    LiveGridFixture f;
    // Stored before the camera is placed, so the put_CameraDeinterlace call expected below can
    // come only from the placement picking the stored switch up.
    f.live.SetDeinterlace(1, 3, CAMERA_DEINTERLACE_EVEN_ONLY);
    f.live.AssignCameraToWindow(1, 3, "Door", 7);

    EXPECT_EQ(f.Code(7), 1004);
    EXPECT_EQ(f.live.m_WindowCameraRestore[7], 1004);
    // The reverse table holds the window plus one, so window 7 is stored as 8 and 0 means that no
    // window shows the camera.
    EXPECT_EQ(f.live.m_CameraWindow[1][3], 8);
    EXPECT_EQ(f.grid->status[7], STATUS_WAIT);
    EXPECT_EQ(f.grid->names[7], "Door");
    EXPECT_EQ(f.grid->selected, 7);
    // The last argument is the fixture's motion colour in decimal: 0x80FF is 33023.
    EXPECT_EQ(f.grid->CountOf("ChannelOsdSet(7,Door,15,33023)"), 1u);
    // In the 64-window layout every window is small.
    EXPECT_TRUE(f.streams[1]->Called("SetMonitorCH(3,1,0)"));
    EXPECT_TRUE(f.streams[1]->Called("put_CameraDeinterlace(3,1)"));
    EXPECT_EQ(f.host.tree, (std::vector<std::string>{"shown 1/3"}));
    EXPECT_EQ(f.host.posted, (std::vector<int>{1}));

    // Removing returns 0 when a camera was taken out and 1 when it was not shown. It clears the
    // restore entry as well, so a later reconnection does not bring the camera back; a stopped
    // device, in contrast, leaves that entry in place.
    EXPECT_EQ(f.live.RemoveCameraFromWindow(1, 3), 0);
    EXPECT_EQ(f.Code(7), 0);
    EXPECT_EQ(f.live.m_WindowCameraRestore[7], 0);
    EXPECT_EQ(f.grid->status[7], STATUS_STOP);
    EXPECT_TRUE(f.streams[1]->Called("SetMonitorCH(3,0,0)"));
    EXPECT_EQ(f.host.tree.back(), "hidden 1/3");
    EXPECT_EQ(f.live.RemoveCameraFromWindow(1, 3), 1) << "nothing left to remove";
}

TEST(LiveGrid, TheOperatorsDeinterlaceSwitchIsKeptAndPutOnTheStreamAtOnce) {
    LiveGridFixture f;
    // No window shows the camera here, yet the switch is both stored and sent. It does not wait
    // for a placement as SetDeinterlace does.
    f.live.SwitchDeinterlace(CameraCode(1, 3), CAMERA_DEINTERLACE_EVEN_ONLY);
    EXPECT_EQ(f.live.Deinterlace(1, 3), CAMERA_DEINTERLACE_EVEN_ONLY);
    EXPECT_TRUE(f.streams[1]->Called("put_CameraDeinterlace(3,1)"));

    f.streams[1]->calls.clear();
    // Code 0 is what an empty window holds. It must not be taken apart into a DVR and a camera, so
    // neither the stored switch nor the stream may change.
    f.live.SwitchDeinterlace(0, CAMERA_DEINTERLACE_DISABLE);
    EXPECT_EQ(f.live.Deinterlace(1, 3), CAMERA_DEINTERLACE_EVEN_ONLY) << "an empty window changes nothing";
    EXPECT_TRUE(f.streams[1]->calls.empty());
}

// A window's answer to the size question.
struct SizeWindow {
    // In the cases below 0 by 0 stands for a window that does not show the camera, and -1 by -1
    // for one that shows it enlarged.
    int32_t w = 0, h = 0;
    void Size(CDvrDevice*, int32_t, int32_t* width, int32_t* height) {
        *width = w;
        *height = h;
    }
};

TEST(LiveGrid, TheStreamScalesACameraToTheLargestSizeAnyWindowShowsItAt) {
    LiveGridFixture f(1);
    SizeWindow main, monitor;
    // Both handlers write to the outputs they are given, so the device has to combine the answers
    // one by one. Reading only what the last handler left would give 846 by 120 in the second case
    // and lose the height of 226.
    f.devices[0]->AddPictureSizeHandler(qenodvr::Bind(&main, &SizeWindow::Size));
    f.devices[0]->AddPictureSizeHandler(qenodvr::Bind(&monitor, &SizeWindow::Size));
    // Width and height are compared separately: 422 by 226 and 846 by 120 give 846 by 226, a size
    // neither window has. An enlarged window outweighs any finite size and asks for 0 by 0, where
    // a plain maximum of 422 and -1 would have kept 422.
    const struct Case {
        const char* what;
        int32_t mainW, mainH, monitorW, monitorH;
        const char* call;  // null: the size is left as it is
    } cases[] = {
        {"one window", 422, 226, 0, 0, "SetCameraPictureSize(2,422,226)"},
        {"the larger of two", 422, 226, 846, 120, "SetCameraPictureSize(2,846,226)"},
        {"one shows it enlarged", 422, 226, -1, -1, "SetCameraPictureSize(2,0,0)"},
        {"nobody shows it", 0, 0, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        main = {c.mainW, c.mainH};
        monitor = {c.monitorW, c.monitorH};
        f.streams[0]->calls.clear();
        f.devices[0]->UpdateMonitorChannel(2);
        // Counting by the bare call name also catches a call with other sizes, so the last case
        // proves that nothing was sent at all.
        EXPECT_EQ(f.streams[0]->CountOf("SetCameraPictureSize"), c.call ? 1u : 0u);
        if (c.call) {
            EXPECT_TRUE(f.streams[0]->Called(c.call));
        }
    }
}

TEST(LiveGrid, RefusesWhatCannotBePlacedAndLeavesEverythingAsItWas) {
    // The numbers sit right at the limits: 16 is the first camera beyond a count of 16, 64 the
    // first window beyond 63, and 2 the first index beyond two devices.
    const struct Case {
        const char* what;
        int dvr, camera, window;
        STREAM_STATE state;
    } cases[] = {
        {"device still connecting", 0, 2, 5, STREAM_STATE_CONNECTING},
        {"camera beyond the count", 0, 16, 5, STREAM_STATE_READY},
        {"negative camera", 0, -1, 5, STREAM_STATE_READY},
        {"camera already shown", 0, 1, 5, STREAM_STATE_READY},
        {"window outside 0..63", 0, 2, 64, STREAM_STATE_READY},
        {"window showing another camera", 0, 2, 9, STREAM_STATE_READY},
        {"no such device", 2, 0, 5, STREAM_STATE_READY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LiveGridFixture f;
        // This one placement serves two cases: camera 1 is the one already shown, and window 9 the
        // one already taken. It has to come before the state is changed, since a connecting stream
        // would refuse it too.
        f.Place(0, 1, 9);
        f.host.tree.clear();
        f.streams[0]->state = c.state;
        // A copy of the whole table, so a refused call that wrote to some other window would be
        // noticed as well.
        const auto before = f.live.m_WindowCamera;
        f.live.AssignCameraToWindow(c.dvr, c.camera, "x", c.window);
        EXPECT_EQ(f.live.m_WindowCamera, before);
        EXPECT_TRUE(f.host.tree.empty());
        EXPECT_EQ(f.grid->status[5], STATUS_STOP);
    }
}

TEST(LiveGrid, ADropMovesACameraAndReplacesWhatTheWindowShowed) {
    LiveGridFixture f;
    f.Place(0, 3, 3);
    f.Place(1, 0, 7);
    f.host.tree.clear();

    // The camera comes from window 3 and the target shows another one, so a single drop has to
    // empty two windows before it fills one.
    f.live.DropCamera(0, 3, "cam4", 7);
    EXPECT_EQ(f.Code(3), 0) << "moved out of window 3";
    EXPECT_EQ(f.grid->status[3], STATUS_STOP);
    EXPECT_EQ(f.Code(7), CameraCode(0, 3));
    EXPECT_EQ(f.grid->status[7], STATUS_WAIT);
    EXPECT_EQ(f.live.m_CameraWindow[1][0], 0) << "the replaced camera is no longer shown";
    // The order matters to the tree: the replaced camera is hidden first, then the moved one
    // leaves its old window, and only then is it shown again. With the last two swapped, the tree
    // would end with a visible camera marked as hidden.
    EXPECT_EQ(f.host.tree, (std::vector<std::string>{"hidden 1/0", "hidden 0/3", "shown 0/3"}));
}

// Mode 7 is the 16-window layout and mode 1 the 4-window layout. Leaving a layout stores the
// grid's present positions under that layout's number, and entering one puts its stored positions
// back, so swaps made in one do not show up in the other.
TEST(LiveGrid, SwitchingLayoutsKeepsEachArrangementAndWritesLastOnlyOnAChange) {
    LiveGridFixture f;
    ASSERT_TRUE(f.live.SetSplitMode(7));
    EXPECT_EQ(f.host.lastViews, 1);
    // The operator swaps two windows of the 16-window layout.
    f.grid->SwapWindow(0, 5);
    ASSERT_TRUE(f.live.SetSplitMode(1));
    EXPECT_EQ(f.grid->pos[0], 0) << "the 4-window layout has its own arrangement";
    f.grid->SwapWindow(1, 2);
    ASSERT_TRUE(f.live.SetSplitMode(7));
    EXPECT_EQ(f.grid->pos[0], 5);
    EXPECT_EQ(f.grid->pos[5], 0);
    EXPECT_EQ(f.grid->pos[1], 1);
    ASSERT_TRUE(f.live.SetSplitMode(1));
    EXPECT_EQ(f.grid->pos[1], 2);
    EXPECT_EQ(f.grid->pos[2], 1);
    EXPECT_EQ(f.live.m_PositionTable.SplitType(7), 7);

    const int written = f.host.lastViews;
    // Mode 1 has been sent before in this test, so the check below is relative to this count and
    // not to zero.
    const std::size_t modes = f.grid->CountOf("ChangeScreenMode(1)");
    // False here means that the layout was already in use, not that nothing happened: the mode
    // still goes to the grid once more.
    EXPECT_FALSE(f.live.SetSplitMode(1));
    EXPECT_EQ(f.host.lastViews, written) << "re-selecting writes no [Last]";
    EXPECT_EQ(f.grid->CountOf("ChangeScreenMode(1)"), modes + 1) << "only the mode is sent again";

    // Storing reports success although the layout stays as it was. The refusal of 13 gives the
    // same false as re-selecting the current layout, so a caller cannot tell those two apart by
    // the result.
    EXPECT_TRUE(f.live.SetSplitMode(qenodvr::kStoreSplitOnly));
    EXPECT_EQ(f.live.SplitMode(), 1) << "99 only stores";
    EXPECT_FALSE(f.live.SetSplitMode(13));
}

TEST(LiveGrid, NetworkSavingStopsTheCamerasASmallerLayoutHidesAndBringsThemBack) {
    LiveGridFixture f;
    // Saving is switched on for DVR 0 only, so DVR 1 serves as the control for every step below.
    f.live.SetNetworkSaving(0, 1);
    ASSERT_TRUE(f.live.SetSplitMode(7));
    for (int w = 0; w < 8; ++w) f.Place(0, w, w);      // saving DVR
    for (int w = 8; w < 16; ++w) f.Place(1, w, w);     // streams whatever is hidden
    f.streams[0]->calls.clear();

    ASSERT_TRUE(f.live.SetSplitMode(1));
    // The 4-window layout shows windows 0 to 3. Of the hidden ones, 4 to 7 belong to the saving
    // DVR and are emptied, while 8 to 15 keep their codes and go on streaming.
    for (int w = 4; w < 8; ++w) EXPECT_EQ(f.Code(w), 0) << w;
    for (int w = 8; w < 16; ++w) EXPECT_EQ(f.Code(w), CameraCode(1, w)) << w;
    EXPECT_TRUE(f.streams[0]->Called("SetMonitorCH(5,0,0)")) << "the device stops streaming it";
    EXPECT_EQ(f.Code(0), CameraCode(0, 0));

    // The codes emptied above must have been kept aside by window, because nothing is placed again
    // here. The returned windows wait for a picture as freshly placed ones do.
    ASSERT_TRUE(f.live.SetSplitMode(7));
    for (int w = 0; w < 16; ++w) EXPECT_EQ(f.Code(w), CameraCode(w < 8 ? 0 : 1, w)) << "back in window " << w;
    EXPECT_EQ(f.grid->status[5], STATUS_WAIT);
}

TEST(LiveGrid, ChannelQueriesAnswerForTheWindowsOfTheCurrentLayout) {
    LiveGridFixture f;
    ASSERT_TRUE(f.live.SetSplitMode(1));
    f.Place(0, 2, 3);
    // The placement itself succeeds, since windows 0 to 63 can be filled in any layout. Only the
    // answers to the device depend on whether the layout shows the window.
    f.Place(0, 5, 9);  // a window the 4-window layout does not show
    EXPECT_TRUE(f.streams[0]->Called("SetMonitorCH(2,1,2)")) << "2SIF for each window of four";

    // The two results are independent: a camera in a hidden window counts as shown, yet the query
    // is not answered and leaves the resolution alone.
    struct Case {
        const char* what;
        int camera;
        bool shown;
        bool answered;
        CAMERA_RESOLUTION resolution;
    } cases[] = {
        {"shown in the layout", 2, true, true, CAMERA_RESOLUTION_2SIF},
        {"beyond the layout", 5, true, false, CAMERA_RESOLUTION_D1},
        {"not shown", 7, false, false, CAMERA_RESOLUTION_D1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts as the opposite of the expected value, so the check fails if the query does not
        // write it. D1 plays the same part for the resolution: it comes back only when nothing was
        // written.
        bool shown = !c.shown;
        CAMERA_RESOLUTION r = CAMERA_RESOLUTION_D1;
        EXPECT_EQ(f.live.HandleChannelQuery(0, c.camera, &shown, &r), c.answered);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(r, c.resolution);
    }
    // The same placement is answered once the layout reaches window 9, and with a lower resolution
    // than in the 4-window layout because each window is smaller.
    ASSERT_TRUE(f.live.SetSplitMode(7));
    bool shown = false;
    CAMERA_RESOLUTION r = CAMERA_RESOLUTION_D1;
    EXPECT_TRUE(f.live.HandleChannelQuery(0, 5, &shown, &r));
    EXPECT_EQ(r, CAMERA_RESOLUTION_OVGA);

    // From here on the usual lookup is bypassed: camera 9 of DVR 1 is in no window, and still the
    // query answers, with the enlarged resolution, while the shown flag truthfully stays false.
    f.live.EnterExclusive(3);
    r = CAMERA_RESOLUTION_OVGA;
    EXPECT_TRUE(f.live.HandleChannelQuery(1, 9, &shown, &r)) << "enlarged: any camera, shown or not";
    EXPECT_FALSE(shown);
    EXPECT_EQ(r, CAMERA_RESOLUTION_XGA);
}

TEST(LiveGrid, AddAllFillsTheEmptyPositionsInOrderWithTheCamerasNotShown) {
    LiveGridFixture f;
    // Writes the table directly, without asking a device, because only the pattern of taken and
    // empty windows counts here. One code may then stand in 60 windows, which real placements
    // refuse.
    for (int w = 0; w < 64; ++w) f.live.m_WindowCamera[w] = CameraCode(1, 0);
    for (int w : {5, 6, 41, 63}) f.live.m_WindowCamera[w] = 0;
    // A swap exchanges two positions, so position 41 now shows window 40 in return. Walking the
    // positions upwards meets the empty windows as 5, 6, 41 (at position 40) and 63.
    f.grid->SwapWindow(40, 41);  // position 40 shows window 41
    std::vector<int> taken;
    // Six cameras are offered for four empty windows. The callback hears of each camera as it is
    // placed, so 4 and 5 are not reported and the result is 4.
    const int placed = f.live.AddAll(0, {0, 1, 2, 3, 4, 5}, [&](int c) { taken.push_back(c); });
    EXPECT_EQ(placed, 4);
    EXPECT_EQ(taken, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(f.Code(5), CameraCode(0, 0));
    EXPECT_EQ(f.Code(6), CameraCode(0, 1));
    EXPECT_EQ(f.Code(41), CameraCode(0, 2)) << "in position order, not window order";
    EXPECT_EQ(f.Code(63), CameraCode(0, 3));
    // The kept codes are indexed by window, not by position, and windows that were already taken
    // are stored too.
    EXPECT_EQ(f.live.m_SavedWindowCamera[40], CameraCode(1, 0)) << "every window visited is kept aside";
}

TEST(LiveGrid, AnEnlargedWindowStopsTheOtherCamerasOfSavingDvrsUntilItIsLeft) {
    LiveGridFixture f(3);
    // Two different saving modes and one DVR without saving, so that the test covers each way a
    // DVR can be treated.
    f.live.SetNetworkSaving(0, 1);
    f.live.SetNetworkSaving(2, 2);
    ASSERT_TRUE(f.live.SetSplitMode(7));
    f.Place(0, 0, 0);
    f.Place(0, 1, 1);
    f.Place(1, 0, 2);
    f.Place(2, 0, 3);
    f.Place(2, 1, 4);

    // Window 0 keeps its camera although its DVR saves: the enlarged camera is the one exception.
    // The other windows of DVRs 0 and 2 are emptied but remembered for LeaveExclusive.
    f.live.EnterExclusive(0);
    EXPECT_EQ(f.live.m_ExclusiveDvr, 0);
    EXPECT_EQ(f.live.m_ExclusiveCamera, 0);
    EXPECT_TRUE(f.streams[0]->Called("SetPostProcessLevel(0,10)"));
    EXPECT_TRUE(f.grid->stretch[0]);
    EXPECT_TRUE(f.grid->analytics);
    EXPECT_EQ(f.Code(0), CameraCode(0, 0));
    EXPECT_EQ(f.Code(1), 0) << "the same saving DVR's other camera stops";
    EXPECT_EQ(f.Code(2), CameraCode(1, 0)) << "a DVR without saving keeps streaming";
    EXPECT_EQ(f.Code(3), 0) << "any saving mode but 0 counts";
    EXPECT_EQ(f.Code(4), 0);
    EXPECT_TRUE(f.streams[0]->Called("SetMonitorCH(0,1,4)")) << "the enlarged camera at full size";

    // "Disable" meanwhile: that camera stays out.
    f.live.DisableWindow(3);
    f.live.LeaveExclusive();
    EXPECT_EQ(f.live.m_ExclusiveDvr, -1);
    EXPECT_FALSE(f.grid->stretch[0]);
    EXPECT_EQ(f.Code(1), CameraCode(0, 1));
    EXPECT_EQ(f.Code(3), 0);
    EXPECT_EQ(f.Code(4), CameraCode(2, 1));
    EXPECT_EQ(f.grid->status[1], STATUS_WAIT);
}

TEST(LiveGrid, EnlargingAnEmptyWindowRecordsNoCamera) {
    LiveGridFixture f;
    f.live.EnterExclusive(5);
    // Being enlarged is a state of its own and cannot be read off m_ExclusiveDvr, which stays -1
    // when the window holds no camera.
    EXPECT_TRUE(f.live.Exclusive());
    EXPECT_EQ(f.live.m_ExclusiveDvr, -1);
    EXPECT_FALSE(f.grid->stretch[5]);
    f.live.LeaveExclusive();
    EXPECT_FALSE(f.live.Exclusive());
}

TEST(LiveGrid, AStoppedDeviceEmptiesItsWindowsAndGetsThemBackWhenItConnectsAgain) {
    LiveGridFixture f;
    f.Place(0, 1, 2);
    f.Place(0, 4, 10);
    f.Place(1, 0, 11);
    // Placing may have reported rows already; only those of the stop are compared below, in window
    // order.
    f.host.rows.clear();

    // Empties the windows of this DVR but leaves their restore entries, the only record from which
    // the next call can refill them. Window 11 belongs to DVR 1 and has to come through both calls
    // unchanged.
    f.live.DeviceStopped(0);
    EXPECT_EQ(f.Code(2), 0);
    EXPECT_EQ(f.Code(10), 0);
    EXPECT_EQ(f.grid->status[10], STATUS_STOP);
    EXPECT_EQ(f.host.rows, (std::vector<int>{-2, -10})) << "each row refreshed and selected";
    EXPECT_EQ(f.live.m_WindowCameraRestore[10], CameraCode(0, 4)) << "kept for the reconnection";

    f.live.RestoreDeviceWindows(0);
    EXPECT_EQ(f.Code(2), CameraCode(0, 1));
    EXPECT_EQ(f.Code(10), CameraCode(0, 4));
    EXPECT_EQ(f.Code(11), CameraCode(1, 0));
    EXPECT_EQ(f.grid->status[10], STATUS_WAIT);
}

TEST(LiveGrid, ClearingEmptiesEveryWindowEvenOfARebuiltDeviceWithoutStream) {
    LiveGridFixture f;
    f.Place(0, 1, 2);
    f.Place(1, 2, 3);
    // A camera kept aside with no window showing it. Clearing has to drop it too, or a later
    // return from a smaller layout or an enlarged window could bring it back.
    f.live.m_SavedWindowCamera[4] = CameraCode(1, 5);
    // The devices were rebuilt: the new ones have no stream yet.
    std::vector<CDvrDevice*> rebuilt;
    for (int d = 0; d < 2; ++d) rebuilt.push_back(new CDvrDevice(DEVICEINFO{}));
    // Only the device list is exchanged; the placements made through the old devices stay in the
    // tables. Clearing must therefore work from the tables and not depend on a stream to stop.
    f.live.Attach(f.grid.get(), &rebuilt, &f.host);
    f.live.ClearAllWindows();
    EXPECT_EQ(f.grid->status[2], STATUS_STOP);
    EXPECT_EQ(f.grid->status[3], STATUS_STOP);
    EXPECT_EQ(f.Code(2), 0);
    EXPECT_EQ(f.live.m_CameraWindow[1][2], 0);
    // An entry with nothing kept aside is -1 and not 0, unlike the other window tables, where 0
    // means empty.
    EXPECT_EQ(f.live.m_SavedWindowCamera[4], -1);
    EXPECT_EQ(f.host.forgotten, 1);
    EXPECT_EQ(f.host.tree.back(), "reset");
    for (CDvrDevice* d : rebuilt) DeleteDvrDevice(d);
    // The rebuilt list is local to this test, so live is pointed back at the fixture's devices
    // before the list goes away.
    f.live.Attach(f.grid.get(), &f.devices, &f.host);
}

TEST(LiveGrid, AStatusPlaysWindowsWhoseSignalReturnedAndShowsEveryShownCamerasState) {
    LiveGridFixture f;
    f.Place(0, 0, 0);
    f.Place(0, 1, 1);
    f.Place(0, 2, 2);
    // Both start zeroed, so a channel not mentioned has no enable flag. Channel 2 is set only in
    // the latest status and therefore counts as newly enabled, which starts its window just as a
    // returned signal does.
    DEVICE_STATUS handled{}, latest{};
    handled.ChannelStatus[0] = CHANNEL_SIGNAL_NOSIGNAL | CHANNEL_SIGNAL_ENABLEFLAG;
    latest.ChannelStatus[0] = CHANNEL_SIGNAL_NORMAL | CHANNEL_SIGNAL_ENABLEFLAG;  // back to normal
    handled.ChannelStatus[1] = CHANNEL_SIGNAL_ENABLEFLAG;
    // Motion alone is no reason to play: the signal part is the same in both, so window 1 keeps
    // waiting for its picture. Its camera status and motion mark are still shown.
    latest.ChannelStatus[1] = CHANNEL_SIGNAL_ENABLEFLAG | CHANNEL_SIGNAL_MOTION;  // unchanged signal
    latest.CameraStatus[1] = CAMERA_STATUS_NOSIGNAL;
    latest.ChannelStatus[2] = CHANNEL_SIGNAL_ENABLEFLAG;  // enabled
    std::array<int32_t, TOVIK_MAX_CHANNEL> marks{};
    marks[1] = 1;
    // The latest status goes in before the handled one. Swapped, channel 0 would read as a signal
    // just lost and not as one that returned.
    f.live.ShowDeviceStatus(0, latest, handled, 16, marks);
    EXPECT_EQ(f.grid->status[0], STATUS_PLAY);
    EXPECT_EQ(f.grid->status[1], STATUS_WAIT);
    EXPECT_EQ(f.grid->cameraStatus[1], CAMERA_STATUS_NOSIGNAL);
    EXPECT_EQ(f.grid->motionMark[1], 1);
    EXPECT_EQ(f.grid->status[2], STATUS_PLAY);
}

TEST(LiveGrid, AViewPlacesItsCamerasByHostAndRefusesWhatItCannotUse) {
    LiveGridFixture f(3);
    POS_SET_DATA view;
    view.SPLIT_MODE = 1;
    // Gives each layout the plain order, where position p shows window p, so that the two rows
    // changed below are the only special ones.
    for (auto& row : view.DRAWER_SPLIT) {
        for (int p = 0; p < 64; ++p) row[p] = p;
    }
    std::swap(view.DRAWER_SPLIT[1][0], view.DRAWER_SPLIT[1][3]);
    // Taken literally, this row would put window 0 at all 64 positions, so it has to be recognised
    // as missing and replaced.
    view.DRAWER_SPLIT[7].fill(0);  // an older file: no arrangement
    view.POS[0] = {"10.0.0.2", 4};
    view.POS[1] = {"10.0.0.9", 0};   // no such DVR
    view.POS[2] = {"", 0};           // an empty host names no DVR
    view.POS[3] = {"10.0.0.1", 64};  // no such camera
    view.POS[4] = {"10.0.0.1", -1};
    view.POS[5] = {"10.0.0.1", 1};
    // Slots 1 and 2 share a host: the lower one counts.
    DVR_LIST dvrs{};
    dvrs[0].IP = "10.0.0.1";
    dvrs[1].IP = "10.0.0.2";
    dvrs[2].IP = "10.0.0.2";
    // Hosts are turned into DVR indexes by the caller's function, which is how a view survives a
    // changed DVR order. An entry whose host or camera does not resolve leaves its window empty
    // and does not stop the entries after it.
    f.live.ApplyView(view, [&](const std::string& host) { return qenodvr::FindDvrByHost(dvrs, 3, host); });

    EXPECT_EQ(f.Code(0), CameraCode(1, 4));
    for (int w : {1, 2, 3, 4}) EXPECT_EQ(f.Code(w), 0) << w;
    EXPECT_EQ(f.Code(5), CameraCode(0, 1));
    EXPECT_EQ(f.grid->pos[0], 3) << "the view's arrangement is on the grid";
    EXPECT_EQ(f.live.m_PositionTable.Arrangement(7, 9), 9) << "a row of zeros counts as the plain order";

    POS_SET_DATA captured = qenodvr::EmptyView("x");
    // Set directly and not through SetSplitMode, so that no layout change comes between applying
    // the view and capturing it.
    f.live.m_SplitMode = 1;
    f.live.CaptureView(captured, [&](int d) { return dvrs[d].IP; });
    EXPECT_EQ(captured.SPLIT_MODE, 1);
    EXPECT_EQ(captured.POS[0], (POS_DATA{"10.0.0.2", 4}));
    // An empty window is written with camera -1, since 0 would be a real camera. The refused host
    // of window 1 is not carried over.
    EXPECT_EQ(captured.POS[1], (POS_DATA{"", -1}));
    EXPECT_EQ(captured.DRAWER_SPLIT[1][0], 3);
    // Capturing writes the replaced order and not the zeros that were read, so a view saved again
    // holds a complete row.
    EXPECT_EQ(captured.DRAWER_SPLIT[7][9], 9);
}

TEST(LiveGrid, AViewsWindowsWaitForTheirDvrAndStartAsItConnects) {
    LiveGridFixture f(3);
    // Together with DVR 0, which is ready, this gives the three situations a view can meet: place
    // at once, wait for the connection, or show the name only.
    f.streams[1]->state = STREAM_STATE_CONNECTING;
    f.streams[2]->state = STREAM_STATE_STOP;  // gave up; a refresh may bring it back
    POS_SET_DATA view = qenodvr::EmptyView("v");
    view.SPLIT_MODE = 1;
    view.POS[0] = {"10.0.0.1", 2};
    view.POS[1] = {"10.0.0.2", 3};
    view.POS[2] = {"10.0.0.2", 20};  // more cameras than the DVR turns out to have
    view.POS[3] = {"10.0.0.3", 0};
    // Yields the same addresses the fixture gave its devices, and serves both directions: finding
    // a DVR for a host and naming the host when capturing.
    const auto hostOf = [](int d) { return "10.0.0." + std::to_string(d + 1); };
    f.live.ApplyView(view, [&](const std::string& host) {
        for (int d = 0; d < 3; ++d) {
            if (hostOf(d) == host) return d;
        }
        return -1;
    });

    EXPECT_EQ(f.Code(0), CameraCode(0, 2));
    EXPECT_EQ(f.Code(1), 0) << "nothing is asked of a DVR that is not connected";
    EXPECT_FALSE(f.streams[1]->Called("SetMonitorCH(3,1,0)"));
    // Both windows are empty and carry a name, but the status tells them apart: a DVR that is
    // still connecting makes its window wait, a stopped one leaves it stopped.
    EXPECT_EQ(f.grid->status[1], STATUS_WAIT);
    EXPECT_EQ(f.grid->names[1], "cam4");
    EXPECT_EQ(f.grid->status[3], STATUS_STOP);
    EXPECT_EQ(f.grid->names[3], "cam1");
    // Windows 1 to 3 hold code 0 at this moment. A capture that looked only at the codes would
    // save them as empty, and cameras would vanish from the view just because a DVR was slow to
    // connect.
    POS_SET_DATA captured = qenodvr::EmptyView("[Last]");
    f.live.CaptureView(captured, hostOf);
    EXPECT_EQ(captured.POS[1], (POS_DATA{"10.0.0.2", 3})) << "a waiting window keeps its camera in the view";
    EXPECT_EQ(captured.POS[2], (POS_DATA{"10.0.0.2", 20}));
    EXPECT_EQ(captured.POS[3], (POS_DATA{"10.0.0.3", 0}));

    f.streams[1]->state = STREAM_STATE_READY;
    // The device turns out to have 8 cameras instead of the 16 it was set up with. Index 3 fits
    // and is placed; index 20 does not, so its restore entry is erased and the next connection
    // does not try it again.
    f.streams[1]->cameraCount = 8;
    f.live.RestoreDeviceWindows(1);
    EXPECT_EQ(f.Code(1), CameraCode(1, 3));
    EXPECT_TRUE(f.streams[1]->Called("SetMonitorCH(3,1,0)"));
    EXPECT_EQ(f.Code(2), 0);
    EXPECT_EQ(f.grid->status[2], STATUS_STOP) << "camera 21 of 8 waits no more";
    EXPECT_EQ(f.live.m_WindowCameraRestore[2], 0);

    // A new view empties the windows still waiting.
    f.live.ClearAllWindows();
    EXPECT_EQ(f.live.m_WindowCameraRestore[3], 0);
    // Window 3 was meant for this DVR. Even with the stream ready nothing may be placed, because
    // clearing removed the restore entry that named it.
    f.streams[2]->state = STREAM_STATE_READY;
    f.live.RestoreDeviceWindows(2);
    EXPECT_EQ(f.Code(3), 0);
}

// Screens with views as a profile's view file holds them.
CMS_CONFIG_DATA Screens() {
    // Both screens hold the same three view names, as saving, renaming and deleting work on all
    // screens at once. Tours are set on the first screen only, with a different value in each
    // view, so that a test can tell whose tours a saved view received.
    CMS_CONFIG_DATA data;
    for (const char* name : {"CMS Main", "Wall"}) {
        USER_MONITOR_DATA screen;
        screen.NAME = name;
        for (const char* view : {"[Last]", "Night", "Gate"}) screen.POS_SET_LIST.push_back(qenodvr::EmptyView(view));
        data.MONITOR_LIST.push_back(screen);
    }
    data.MONITOR_LIST[0].POS_SET_LIST[0].SEQ_SPLIT = 7;       // the [Last] view's tours
    data.MONITOR_LIST[0].POS_SET_LIST[1].SEQ_SPLIT = 1;       // Night's own
    data.MONITOR_LIST[0].POS_SET_LIST[1].SEQUENCER_GROUP[0][0] = {"10.0.0.1", 2, 5};
    data.DEF_POS = "Night";
    return data;
}

std::vector<std::string> Names(const CMS_CONFIG_DATA& data, int screen) {
    std::vector<std::string> names;
    for (const POS_SET_DATA& v : data.MONITOR_LIST[screen].POS_SET_LIST) names.push_back(v.NAME);
    return names;
}

TEST(SavedViews, SavingReplacesAViewOfTheSameNameKeepingItsToursAndMovesItToTheEnd) {
    CMS_CONFIG_DATA data = Screens();
    std::vector<std::size_t> filled;
    // The function is called once per screen with the view about to be stored, so each screen can
    // fill in its own windows. It changes only screen 0 here.
    qenodvr::SaveViews(data, "Night", "[Last]", [&](std::size_t k, const USER_MONITOR_DATA&, POS_SET_DATA& v) {
        filled.push_back(k);
        if (k == 0) v.SPLIT_MODE = 7;
    });
    EXPECT_EQ(filled, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(Names(data, 0), (std::vector<std::string>{"[Last]", "Gate", "Night"}));
    EXPECT_EQ(Names(data, 1), (std::vector<std::string>{"[Last]", "Gate", "Night"}));
    const POS_SET_DATA& night = data.MONITOR_LIST[0].POS_SET_LIST[2];
    EXPECT_EQ(night.SPLIT_MODE, 7);
    // The 1 is Night's own value. A view built from [Last] without looking up the old one would
    // carry 7 and lose the tour entry checked next.
    EXPECT_EQ(night.SEQ_SPLIT, 1);
    EXPECT_EQ(night.SEQUENCER_GROUP[0][0].DVR, "10.0.0.1");

    // Without a fill function the view is stored as prepared. No Lobby exists to take tours from,
    // so they come from the view named by the third argument.
    qenodvr::SaveViews(data, "Lobby", "[Last]", nullptr);
    EXPECT_EQ(data.MONITOR_LIST[0].POS_SET_LIST.back().SEQ_SPLIT, 7) << "a new view takes the tours of [Last]";
    // The exception to moving a saved view to the end. The size of 4 (Last, Gate, Night and Lobby)
    // shows that the old entry was replaced and not doubled.
    qenodvr::SaveViews(data, "[Last]", "[Last]", nullptr);
    EXPECT_EQ(data.MONITOR_LIST[0].POS_SET_LIST.front().NAME, "[Last]") << "[Last] stays first";
    EXPECT_EQ(data.MONITOR_LIST[0].POS_SET_LIST.size(), 4u);
}

TEST(SavedViews, RenamingRefusesADuplicateAndFollowsTheDefaultSwitch) {
    const struct Case {
        const char* what;
        int index;
        const char* from;
        const char* to;
        bool makeDefault;
        qenodvr::RenameOutcome outcome;
        const char* defaultAfter;
        const char* secondName;
    } cases[] = {
        {"duplicate", 1, "Night", "Gate", true, qenodvr::RenameOutcome::kDuplicate, "Night", "Night"},
        {"renamed default", 1, "Night", "Dusk", true, qenodvr::RenameOutcome::kRenamed, "Dusk", "Dusk"},
        {"unticked, name kept", 1, "Night", "Night", false, qenodvr::RenameOutcome::kRenamed, "", "Night"},
        {"unticked, name changed", 1, "Night", "Dusk", false, qenodvr::RenameOutcome::kRenamed, "Night", "Dusk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMS_CONFIG_DATA data = Screens();
        EXPECT_EQ(qenodvr::RenameViews(data, c.index, c.from, c.to, c.makeDefault), c.outcome);
        EXPECT_EQ(data.DEF_POS, c.defaultAfter);
        EXPECT_EQ(data.MONITOR_LIST[0].POS_SET_LIST[1].NAME, c.secondName);
        EXPECT_EQ(data.MONITOR_LIST[1].POS_SET_LIST[1].NAME, c.secondName) << "every screen";
    }
}

TEST(SavedViews, DeletingRemovesTheNameFromEveryScreenAndLastIsReserved) {
    CMS_CONFIG_DATA data = Screens();
    qenodvr::DeleteViewByName(data, "Gate");
    EXPECT_EQ(Names(data, 0), (std::vector<std::string>{"[Last]", "Night"}));
    EXPECT_EQ(Names(data, 1), (std::vector<std::string>{"[Last]", "Night"}));
    // The second argument is the name shown in the current language. The fixed text "[Last]" is
    // reserved whatever that language is, because it is the name used in the stored data.
    EXPECT_TRUE(qenodvr::IsReservedViewName("[Last]", "[Letzte]"));
    EXPECT_TRUE(qenodvr::IsReservedViewName("[Letzte]", "[Letzte]"));
    EXPECT_FALSE(qenodvr::IsReservedViewName("[Dernier]", "[Letzte]")) << "another language's text is a name";
}

TEST(GridInputFilter, DecidesEachInputFromTheWindowsState) {
    using qenodvr::GridDecision;
    using qenodvr::GridInput;
    using qenodvr::ZoomAction;
    qenodvr::GridInputState zoom;
    zoom.zoomPageActive = true;
    zoom.pressTick = 1000;
    qenodvr::GridInputState sequencer;
    sequencer.sequencerDown = true;
    const GridDecision pass{};
    const GridDecision swallow{true, ZoomAction::kNone};
    // Builds the state at a release that comes the given number of milliseconds after the press,
    // to try both sides of the 400 ms limit.
    auto at = [&](uint32_t elapsed) {
        qenodvr::GridInputState s = zoom;
        s.nowTick = s.pressTick + elapsed;
        return s;
    };
    auto zoomIn = zoom;
    zoomIn.zoomInDown = true;
    auto noPress = zoom;
    // A press tick of 0 means that no press was seen. With the clock at 5 the difference is only 5
    // ms, so without a check for 0 this release would pass for a quick click and zoom.
    noPress.pressTick = 0;
    noPress.nowTick = 5;
    // Starts from a fresh state, so the zoom page is not active, unlike in zoomIn. The double
    // click is swallowed all the same.
    qenodvr::GridInputState zoomOut;
    zoomOut.zoomOutDown = true;
    // A press on the zoom page is remembered and its release decides: under 400 ms is a click that
    // steps the zoom, over 400 ms is a drag that pans, and exactly 400 ms does neither. These
    // decisions do not swallow the input. The middle button is swallowed only when it is the sole
    // key, so adding shift lets it through.
    const struct Case {
        const char* what;
        GridInput input;
        unsigned keys;
        qenodvr::GridInputState state;
        GridDecision decision;
    } cases[] = {
        {"focus loss", GridInput::kKillFocus, 0, {}, swallow},
        {"move, sequencer", GridInput::kMouseMove, 0, sequencer, swallow},
        {"move", GridInput::kMouseMove, 0, {}, pass},
        {"press, sequencer", GridInput::kLeftDown, 0, sequencer, swallow},
        {"press on the zoom page", GridInput::kLeftDown, 0, zoom, {false, ZoomAction::kRememberPress}},
        {"release after 399 ms", GridInput::kLeftUp, 0, at(399), {false, ZoomAction::kStepAtClick}},
        {"release after 400 ms", GridInput::kLeftUp, 0, at(400), pass},
        {"release after 401 ms", GridInput::kLeftUp, 0, at(401), {false, ZoomAction::kPanAtDrag}},
        {"release, no press", GridInput::kLeftUp, 0, noPress, pass},
        {"double click, zoom in down", GridInput::kLeftDoubleClick, 0, zoomIn, swallow},
        {"double click, zoom out down anywhere", GridInput::kLeftDoubleClick, 0, zoomOut, swallow},
        {"right double click, sequencer", GridInput::kRightDoubleClick, 0, sequencer, swallow},
        {"middle alone", GridInput::kMiddleDown, qenodvr::kMkMiddle, {}, swallow},
        {"middle with shift", GridInput::kMiddleDown, qenodvr::kMkMiddle | qenodvr::kMkShift, {}, pass},
        {"middle double click alone", GridInput::kMiddleDoubleClick, qenodvr::kMkMiddle, {}, swallow},
        {"anything else", GridInput::kOther, 0, sequencer, pass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // No rule set is passed, so this checks the default, which is the main window's. The
        // monitor window's rules have their own test further down.
        EXPECT_EQ(qenodvr::DecideGridInput(c.input, c.keys, c.state), c.decision);
    }
}

// The two window kinds side by side: each row is a difference the shared
// code or a window's form reads.
TEST(LiveViewPolicy, EachRowSaysHowTheMonitorWindowDiffersFromTheMainWindow) {
    using namespace qenodvr;
    const LiveViewPolicy& main = kMainWindowPolicy;
    const LiveViewPolicy& monitor = kMonitorWindowPolicy;
    // Plain integers let enums, flags and numbers share one table: the enums are cast by hand, and
    // the flags turn into 1 or 0. Expecting both sides in each row means that a policy changed by
    // accident fails under the name of the rule it touched.
    const struct Row {
        const char* what;
        int mainValue, monitorValue;
        int expectedMain, expectedMonitor;
    } rows[] = {
        {"DVR facts", int(main.dvrFacts), int(monitor.dvrFacts), int(DvrFacts::kProfileSlot), int(DvrFacts::kDevice)},
        {"on-screen names", int(main.onScreenName), int(monitor.onScreenName), int(OnScreenName::kCallerText),
         int(OnScreenName::kDeviceCamera)},
        {"tree fill", int(main.treeFill), int(monitor.treeFill), int(TreeFill::kSlotCameras),
         int(TreeFill::kStreamCameras)},
        {"de-interlace key", int(main.deinterlace), int(monitor.deinterlace), int(DeinterlaceKey::kDvrAndCamera),
         int(DeinterlaceKey::kCameraNumber)},
        {"reconnection", int(main.reconnect), int(monitor.reconnect), int(Reconnect::kRestoreWindows),
         int(Reconnect::kReapplyView)},
        {"grid input", int(main.gridInput), int(monitor.gridInput), int(GridInputRules::kMainWindow),
         int(GridInputRules::kMonitorWindow)},
        {"position tables", int(main.positions), int(monitor.positions), int(PositionStore::kPosCfgFile),
         int(PositionStore::kMemory)},
        {"PLAY before each picture", main.playBeforeImage, monitor.playBeforeImage, 1, 0},
        {"PLAY on a status change", main.statusSetsPlay, monitor.statusSetsPlay, 1, 0},
        {"tree image of a busy call-up", main.busyCallUpImage, monitor.busyCallUpImage, 20, 12},
        {"placed only when ready", main.placeOnlyWhenReady, monitor.placeOnlyWhenReady, 1, 0},
        {"re-request rewrites the window", main.requestRewritesCameraWindow, monitor.requestRewritesCameraWindow, 0,
         1},
        {"any click leaves full screen", main.anyClickLeavesFullScreen, monitor.anyClickLeavesFullScreen, 0, 1},
        {"quick-select box", main.quickSelectBox, monitor.quickSelectBox, 1, 0},
        {"view buttons", main.viewButtons, monitor.viewButtons, 1, 0},
        {"application hook", main.applicationHook, monitor.applicationHook, 1, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(r.mainValue, r.expectedMain);
        EXPECT_EQ(r.monitorValue, r.expectedMonitor);
    }
}

TEST(LiveViewPolicy, AMonitorGridPlacesOnAConnectingDvrUnderTheDevicesNameAndKeysDeinterlacingByCamera) {
    LiveGridFixture f;
    f.live.SetPolicy(qenodvr::kMonitorWindowPolicy);
    f.streams[1]->state = STREAM_STATE_CONNECTING;
    // The switch set through DVR 0 serves camera 3 of every DVR.
    f.live.SetDeinterlace(0, 3, CAMERA_DEINTERLACE_EVEN_ONLY);
    EXPECT_EQ(f.live.Deinterlace(1, 3), CAMERA_DEINTERLACE_EVEN_ONLY);

    // The caller's text differs from the device's name on purpose, so that the name on the grid
    // shows which of the two was used.
    f.live.DropCamera(1, 3, "tree text", 5);
    EXPECT_EQ(f.Code(5), CameraCode(1, 3)) << "the drop itself checks the stream";
    EXPECT_EQ(f.grid->names[5], "cam4") << "the device's camera name, not the caller's";
    EXPECT_TRUE(f.streams[1]->Called("put_CameraDeinterlace(3,1)"));

    // A second fixture without SetPolicy, whose tables follow the main window's rules by default.
    // It repeats the same steps to show that each result above comes from the policy.
    LiveGridFixture m;
    m.streams[1]->state = STREAM_STATE_CONNECTING;
    m.live.SetDeinterlace(0, 3, CAMERA_DEINTERLACE_EVEN_ONLY);
    EXPECT_EQ(m.live.Deinterlace(1, 3), 0) << "the main window keeps one switch per DVR and camera";
    m.live.DropCamera(1, 3, "tree text", 5);
    EXPECT_EQ(m.Code(5), 0) << "the main window waits for a ready stream";
    m.streams[1]->state = STREAM_STATE_READY;
    m.live.DropCamera(1, 3, "tree text", 5);
    EXPECT_EQ(m.grid->names[5], "tree text");
}

TEST(LiveViewPolicy, OnlyTheMainWindowPlaysAWindowBeforeHandingItAPicture) {
    for (const qenodvr::LiveViewPolicy* policy : {&qenodvr::kMainWindowPolicy, &qenodvr::kMonitorWindowPolicy}) {
        SCOPED_TRACE(policy->kind);
        LiveGridFixture f;
        f.live.SetPolicy(*policy);
        // A recognisable width lets the callback below confirm that it was handed the picture of
        // this stream.
        f.streams[0]->imageWidth = 352;
        f.streams[0]->imageHeight = 240;
        f.Place(0, 2, 6);
        // Placing has already set a status on the grid; clearing here allows the whole log to be
        // compared, so an extra call or a wrong order fails too.
        f.grid->calls.clear();
        int seen = 0;
        EXPECT_TRUE(f.live.RelayImage(0, 2, [&](const DEVICE_IMAGE& p) { seen += p.Width == 352; }));
        EXPECT_EQ(seen, 1);
        const std::vector<std::string> expected =
            policy->playBeforeImage ? std::vector<std::string>{"SetCHStatus(6,102)", "SetImage(6)"}
                                    : std::vector<std::string>{"SetImage(6)"};
        EXPECT_EQ(f.grid->calls, expected);
        // The stream's picture has to be given back after the relay under either policy, also when
        // a callback looked at it.
        EXPECT_TRUE(f.streams[0]->Called("DeviceImageRelease()"));
        // Neither request has a window to go to: camera 3 of DVR 0 is not placed, and DVR 1 shows
        // nothing, although its camera number 2 equals the one placed.
        EXPECT_FALSE(f.live.RelayImage(0, 3)) << "a camera no window of this grid shows";
        EXPECT_FALSE(f.live.RelayImage(1, 2));
    }
}

TEST(LiveViewPolicy, AReconnectedDvrGetsItsWindowsBackOrItsWindowsViewAgain) {
    for (const qenodvr::LiveViewPolicy* policy : {&qenodvr::kMainWindowPolicy, &qenodvr::kMonitorWindowPolicy}) {
        SCOPED_TRACE(policy->kind);
        LiveGridFixture f;
        f.live.SetPolicy(*policy);
        f.Place(1, 4, 9);
        f.live.DeviceStopped(1);
        ASSERT_EQ(f.Code(9), 0);
        int views = 0;
        // The function stands for applying the window's view again. Here it only counts, so under
        // the monitor's policy window 9 stays empty; that shows the restore entries are not used
        // as well.
        f.live.DeviceConnected(1, [&] { ++views; });
        EXPECT_EQ(views, policy->reconnect == qenodvr::Reconnect::kReapplyView ? 1 : 0);
        EXPECT_EQ(f.Code(9), policy->reconnect == qenodvr::Reconnect::kRestoreWindows ? CameraCode(1, 4) : 0);
    }
}

TEST(LiveViewPolicy, AMonitorsRequestWritesEachShownCamerasWindowAgain) {
    LiveGridFixture f;
    f.live.SetPolicy(qenodvr::kMonitorWindowPolicy);
    f.Place(0, 5, 2);
    f.live.m_CameraWindow[0][5] = 0;  // as a stopped device's leave it
    // Window 2 still holds the camera's code, so the reverse entry can be rebuilt from it as 2 + 1
    // = 3. Under the main window's policy the same request leaves the entry at 0.
    f.live.RequestWindowCameras(4);
    EXPECT_EQ(f.live.m_CameraWindow[0][5], 3);
    f.live.SetPolicy(qenodvr::kMainWindowPolicy);
    f.live.m_CameraWindow[0][5] = 0;
    f.live.RequestWindowCameras(4);
    EXPECT_EQ(f.live.m_CameraWindow[0][5], 0);
}

TEST(GridInputFilter, AMonitorWindowLeavesFullScreenOnARightDoubleClickAndKeepsNoOtherInput) {
    using qenodvr::GridDecision;
    using qenodvr::GridInput;
    using qenodvr::ZoomAction;
    qenodvr::GridInputState full;
    full.fullScreen = true;
    qenodvr::GridInputState sequencer;
    sequencer.sequencerDown = true;
    qenodvr::GridInputState zoom;
    zoom.zoomPageActive = true;
    zoom.pressTick = 1000;
    // 1399 - 1000 is 399 ms, just inside the time for a click, so the zoom step works as it does
    // in the main window.
    zoom.nowTick = 1399;
    const GridDecision pass{};
    // The third value of a decision asks to leave full screen. Focus loss, the middle button and a
    // right double click with the sequencer down are swallowed in the main window but pass here,
    // while moves and drops are still held back as long as the sequencer is down.
    const struct Case {
        const char* what;
        GridInput input;
        unsigned keys;
        qenodvr::GridInputState state;
        GridDecision decision;
    } cases[] = {
        {"right double click in full screen", GridInput::kRightDoubleClick, 0, full, {true, ZoomAction::kNone, true}},
        {"right double click otherwise", GridInput::kRightDoubleClick, 0, sequencer, pass},
        {"focus loss", GridInput::kKillFocus, 0, {}, pass},
        {"middle alone", GridInput::kMiddleDown, qenodvr::kMkMiddle, {}, pass},
        {"move, sequencer", GridInput::kMouseMove, 0, sequencer, {true, ZoomAction::kNone}},
        {"release after 399 ms", GridInput::kLeftUp, 0, zoom, {false, ZoomAction::kStepAtClick}},
        {"drop, sequencer", GridInput::kDropFiles, 0, sequencer, {true, ZoomAction::kNone}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(qenodvr::DecideGridInput(c.input, c.keys, c.state, qenodvr::GridInputRules::kMonitorWindow),
                  c.decision);
    }
}

}  // namespace
