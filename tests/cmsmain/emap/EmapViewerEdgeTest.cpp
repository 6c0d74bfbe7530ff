// The viewer alone over files that quillet would not write, with no devices.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <memory>

#include "cmsmain/TFORM_Map.h"
#include "controls/Skin.h"
#include "libcms/emap/EmapFile.h"
#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;

class NoDevices final : public cmsmain::EmapViewerHost {
public:
    fs::path folder = velmora::test::MakeTempDir("profile");
    platform::ManualClock clock;
    int closed = 0;

    fs::path EmapProfileFolder() const override { return folder; }
    CDvrDevice* EmapDevice(int) const override { return nullptr; }
    bool EmapMotionSwitch(int, int) const override { return true; }
    QRect EmapVideoArea() const override { return QRect(10, 10, 800, 600); }
    void EmapViewerClosed() override { ++closed; }
    platform::Clock& EmapClock() const override { return const_cast<platform::ManualClock&>(clock); }
};

struct Viewer {
    explicit Viewer(NoDevices& host) {
        dvrs->at(0).UUID = "{DVR}";
        dvrs->at(0).NAME = "Lobby";
        view = std::make_unique<TFORM_Map>(nullptr, 1, *dvrs, host);
        view->PANEL_Main->resize(800, 600);
        view->PANEL_Main->show();
        view->SPEEDBUTTON_LoadProfileClick();
    }
    std::unique_ptr<DVR_LIST> dvrs = std::make_unique<DVR_LIST>();
    std::unique_ptr<TFORM_Map> view;
};

}  // namespace

TEST(EmapViewerAlone, AFileChangedSinceTheCheckShowsAnEmptyEmap) {
    NoDevices host;
    std::ofstream(host.folder / "emap.xml") << "<EMAP NAME='x'>broken";
    Viewer v(host);
    EXPECT_EQ(v.view->m_EmapGraph, nullptr);
    EXPECT_EQ(v.view->TREEVIEW_Map->topLevelItemCount(), 0);
    v.view->TIMER_AlarmTimer();
    EXPECT_EQ(v.view->m_IMAGE_MapIcons[0]->pos(), QPoint(-3000, -3000));
    v.view->FormCloseQuery();
    v.view->FormClose();
    EXPECT_TRUE(v.view->m_Closing);
    EXPECT_EQ(host.closed, 1);
}

TEST(EmapViewerAlone, OddFilesStillShowWhatTheyCan) {
    NoDevices host;
    CEmapGraph g("Site", "{R}");
    const char notJpeg[] = "not a picture";
    auto* map = new CEmapNodeMap("Busy", "{M}", "p", notJpeg, sizeof notJpeg, 0);
    g.AddNode(g.Root(), map);
    g.AddNode(map, new CEmapNodeCam(0, 5, 5, "{DVR}", "type 42", "{C42}", "123", 42, 0));
    g.AddNode(map, new CEmapNodeCam(0, 5, 5, "{GONE}", "type 11, invalid", "{C11}", "123", 11, 1));
    g.AddNode(map, new CEmapNodeCam(0, 5, 5, "{DVR}", "type 12", "{C12}", "123", 12, 0));
    for (int i = 3; i < 105; ++i) {
        g.AddNode(map, new CEmapNodeDI(i % 16, i, i, "{DVR}", "DI" + std::to_string(i), "{I" + std::to_string(i) + "}", "123", 0));
    }
    ASSERT_TRUE(SaveEmapFile(host.folder / "emap.xml", g));
    Viewer v(host);

    EXPECT_TRUE(v.view->IMAGE_Map->Picture().isNull()) << "a picture that does not decode is left empty";
    EXPECT_EQ(v.view->m_IMAGE_MapIcons[0]->Picture(), controls::SkinImage("emap/camera_1")) << "no template for 42";
    EXPECT_EQ(v.view->m_IMAGE_MapIcons[1]->Picture(), controls::SkinImage("emap/camera_1_invalid"));
    EXPECT_EQ(v.view->m_IMAGE_MapIcons[2]->Picture(), controls::SkinImage("emap/camera_12"));
    for (int k = 0; k < TFORM_Map::kPoolSize; ++k) {
        ASSERT_NE(v.view->m_IMAGE_MapIcons[static_cast<std::size_t>(k)]->tag.node, nullptr) << k;
    }
    EXPECT_EQ(v.view->m_IMAGE_MapIcons[99]->tag.node->Name(), "DI99") << "the first 100 show, the rest do not";
    // A device without a device object counts as not connected.
    v.view->TIMER_AlarmTimer();
    EXPECT_EQ(v.view->Marks->At(0).letter, 'X');
    EXPECT_EQ(v.view->Marks->At(99).letter, 'X');
    EXPECT_FALSE(v.view->Marks->At(1).shown) << "the DVR is not in the profile";
}
