// The viewer alone over files that quillet would not write, with no devices.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QScrollArea>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <filesystem>
#include <fstream>
#include <memory>

#include "cmsmain/TFORM_Map.h"
#include "controls/Skin.h"
#include "libcms/emap/EmapFile.h"
#include "libcms/forms/EmapTree.h"
#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;

// Answers the viewer's questions about its surroundings with fixed values. EmapDevice returns null
// for any index, so known DVRs count as not connected, and closed counts how often the viewer
// reported its end.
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
    // The interface asks for a changeable clock from a const method, hence the cast. The host
    // objects in these tests are not const themselves.
    platform::Clock& EmapClock() const override { return const_cast<platform::ManualClock&>(clock); }
};

// Fills one DVR entry with the UUID "{DVR}" and loads the host's emap.xml through the load
// button's handler. The file must therefore be written before a Viewer is made, and the host must
// outlive it.
struct Viewer {
    explicit Viewer(NoDevices& host) {
        dvrs->at(0).UUID = "{DVR}";
        dvrs->at(0).NAME = "Lobby";
        view = std::make_unique<TFORM_Map>(nullptr, 1, *dvrs, host);
        view->PANEL_Main->resize(800, 600);
        view->PANEL_Main->show();
        view->SPEEDBUTTON_LoadProfileClick();
    }
    // Declared before view, so it is destroyed after it: the form is handed a reference to this
    // list.
    std::unique_ptr<DVR_LIST> dvrs = std::make_unique<DVR_LIST>();
    std::unique_ptr<TFORM_Map> view;
};

}  // namespace

TEST(EmapViewerAlone, AFileChangedSinceTheCheckShowsAnEmptyEmap) {
    NoDevices host;
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the viewer reads it.
    std::ofstream(host.folder / "emap.xml") << "<EMAP NAME='x'>broken";
    Viewer v(host);
    EXPECT_EQ(v.view->m_EmapGraph, nullptr);
    EXPECT_EQ(v.view->TREEVIEW_Map->topLevelItemCount(), 0);
    // A tick must also cope with a missing graph. The icon stays at -3000, -3000, the place where
    // unused icons are parked.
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
    // sizeof counts the closing zero as well, so the map carries 14 bytes that are no JPEG.
    auto* map = new CEmapNodeMap("Busy", "{M}", "p", notJpeg, sizeof notJpeg, 0);
    g.AddNode(g.Root(), map);
    g.AddNode(map, new CEmapNodeCam(0, 5, 5, "{DVR}", "type 42", "{C42}", "123", 42, 0));
    g.AddNode(map, new CEmapNodeCam(0, 5, 5, "{GONE}", "type 11, invalid", "{C11}", "123", 11, 1));
    g.AddNode(map, new CEmapNodeCam(0, 5, 5, "{DVR}", "type 12", "{C12}", "123", 12, 0));
    // Three cameras and 102 inputs make 105 nodes, five more than the pool holds. The cameras take
    // icons 0 to 2, so input i lands on icon i, and i % 16 keeps the contact number between 0 and
    // 15.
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
    // Its DVR "{GONE}" matches no entry of the list, so it gets no mark at all, unlike a known DVR
    // without a device, which gets an X.
    EXPECT_FALSE(v.view->Marks->At(1).shown) << "the DVR is not in the profile";
}

// A file whose IMAGE texts run past IMAGE_SIZE, as other writers leave them,
// or hold no JPEG: every map loads, a good picture shows, and a map whose
// picture does not decode shows empty with its icons.
TEST(EmapViewerAlone, MapsShowWhateverTheirPictureTextHolds) {
    NoDevices host;
    QImage drawn(40, 30, QImage::Format_RGB32);
    drawn.fill(Qt::darkGreen);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    // The buffer has to be open for writing before the image is saved; the encoded bytes then end
    // up in jpeg.
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(drawn.save(&buffer, "JPEG"));
    const std::string hex =
        StreamToHexText({reinterpret_cast<const unsigned char*>(jpeg.constData()), std::size_t(jpeg.size())});
    const std::string cam = R"(<CAM NAME="C" NODE_UUID="{C}" DEVICE_NO="0" POS_X="5" POS_Y="6" DVR_UUID="{DVR}" )"
                            R"(PICTURE_UUID="123" CAM_TYPE="1"/>)";
    // The first map declares the true JPEG size but has four more bytes of hex text behind it. The
    // second declares 40 bytes, while its text is shorter and ends in letters that are not hex
    // digits.
    std::ofstream(host.folder / "emap.xml")
        << R"(<?xml version="1.0"?><EMAP NAME="Site" NODE_UUID="{R}">)"
        << R"(<MAP NAME="Long" NODE_UUID="{M1}" PICTURE_UUID="p" IMAGE_SIZE=")" << jpeg.size() << R"(" IMAGE=")"
        << hex << "00FF00FF" << R"(">)" << cam << "</MAP>"
        << R"(<MAP NAME="Garbled" NODE_UUID="{M2}" PICTURE_UUID="p" IMAGE_SIZE="40" IMAGE="FFD8FFE0ZZ">)"
        << R"(<DI NAME="I" NODE_UUID="{I}" PICTURE_UUID="123" DEVICE_NO="0" POS_X="7" POS_Y="8" DVR_UUID="{DVR}"/>)"
        << "</MAP></EMAP>";
    Viewer v(host);
    ASSERT_NE(v.view->m_EmapGraph, nullptr) << "the file loads";
    EXPECT_EQ(v.view->IMAGE_Map->Picture().size(), QSize(40, 30));
    EXPECT_EQ(v.view->m_IMAGE_MapIcons[0]->tag.node, v.view->m_EmapGraph->FindNodeByUuid("{C}"));

    CEmapNode* garbled = v.view->m_EmapGraph->FindNodeByUuid("{M2}");
    ASSERT_NE(garbled, nullptr);
    QTreeWidgetItem* entry = nullptr;
    // Finds the tree entry through the node stored in it, not through its text or position.
    for (QTreeWidgetItemIterator it(v.view->TREEVIEW_Map); *it; ++it) {
        if (forms::TreeItemNode(*it) == garbled) entry = *it;
    }
    ASSERT_NE(entry, nullptr);
    // Choosing the entry is enough to switch maps. Icon 0 then belongs to the new map's first
    // node.
    v.view->TREEVIEW_Map->setCurrentItem(entry);
    EXPECT_TRUE(v.view->IMAGE_Map->Picture().isNull());
    EXPECT_EQ(v.view->m_IMAGE_MapIcons[0]->tag.node, v.view->m_EmapGraph->FindNodeByUuid("{I}"));
    // Icons are placed relative to the image control, so they keep their positions on the map even
    // when it has no picture.
    EXPECT_EQ(v.view->m_IMAGE_MapIcons[0]->pos(), v.view->IMAGE_Map->pos() + QPoint(7, 8));
}
