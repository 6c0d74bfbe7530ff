// quillet as the operator uses it: the real e-map editor on an X server of the
// test's own, driven only through the pointer and the keys, and checked by
// what it shows and by the emap.xml it saves.
#include <gtest/gtest.h>

#include <QFile>

#include "libcms/emap/CEmapGraph.h"
#include "libcms/emap/EmapFile.h"
#include "roads/support/Road.h"
#include "support/TempHome.h"

namespace {

using roads::Control;
using roads::Find;

TEST(QuilletRoad, AProfileOpensAMapIsAddedACameraPlacedOnItAndTheEmapSaved) {
    if (!roads::HaveTools()) GTEST_SKIP() << "Xvfb and xdotool are needed (scripts/install-deps.sh)";
    roads::Display x;
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    roads::Profile profile;
    // quillet only reads the profile's DVRs: none needs to answer.
    profile.Add(roads::ProfileDvr{"Yard", 9, "admin", 4, false});
    profile.Password("map-keeper");
    ASSERT_TRUE(profile.Write());
    const QString picture = QString::fromStdString(velmora::test::MakeTempDir("pictures")) + "/ground floor.jpg";
    {
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(roads::MapPicture(QSize(640, 400)));
    }

    roads::Program quillet(x, QUILLET_BIN);
    ASSERT_TRUE(quillet.Started());
    // The profile dialog: the profile, Open, its password.
    ASSERT_TRUE(quillet.Click(Find("LISTVIEW_Profile").AnyItem().Text("Site").In("FORM_Profile")))
        << "the profiles are listed";
    ASSERT_TRUE(quillet.Click(Find("SpeedButton6").In("FORM_Profile")));
    ASSERT_TRUE(quillet.Wait(Find("EDIT_Password").In("FORM_Prompt"), [](const Control& c) { return c.current; }))
        << "the password is asked";
    quillet.Type("map-keeper");
    quillet.Key("Return");
    const Find devices = Find("TREEVIEW_Server").AnyItem().In("FORM_Map");
    ASSERT_TRUE(quillet.Wait(devices, [](const Control& c) { return c.text.contains("Yard"); }))
        << "the editor lists the profile's DVR" << quillet.Describe();

    // A map under the e-map's root, its picture chosen in the file dialog.
    const Find maps = Find("TREEVIEW_Map").AnyItem().In("FORM_Map");
    ASSERT_TRUE(quillet.Click(Find("TREEVIEW_Map").Item("0,0").In("FORM_Map")));
    ASSERT_TRUE(quillet.Click(Find("SPEEDBUTTON_Add").In("FORM_Map")));
    ASSERT_TRUE(quillet.Click(Find("BUTTON_Load").In("FORM_LoadPictureDialog"))) << "the map dialog opens";
    ASSERT_TRUE(quillet.Wait(Find("fileNameEdit").In("OpenPictureDialog1"), [](const Control& c) { return c.current; }))
        << "the file dialog asks" << quillet.Describe();
    quillet.Type(picture);
    quillet.Key("Return");
    ASSERT_TRUE(quillet.WaitGone(Find("OpenPictureDialog1")));
    ASSERT_TRUE(quillet.Click(Find("EDIT_MapName").In("FORM_LoadPictureDialog")));
    quillet.Key("ctrl+a");
    quillet.Type("Ground floor");
    ASSERT_TRUE(quillet.Click(Find("Button1").In("FORM_LoadPictureDialog")));
    ASSERT_TRUE(quillet.WaitGone(Find("FORM_LoadPictureDialog"))) << quillet.Describe("FORM_LoadPictureDialog");
    ASSERT_TRUE(quillet.Click(Find(maps).Text("Ground floor"))) << "the tree lists the map" << quillet.Describe();
    const std::optional<Control> map = quillet.Wait(Find("IMAGE_Map").In("FORM_Map"),
                                                    [](const Control& c) { return c.rect.size() == QSize(640, 400); });
    ASSERT_TRUE(map) << "its picture shows" << quillet.Describe("FORM_Map");

    // The DVR's second camera dragged onto the picture; the device dialog
    // proposes its name.
    ASSERT_TRUE(quillet.OpenTreeItem(devices, "[1] Yard", "CAM")) << quillet.Describe("FORM_Map");
    const std::optional<Control> camera = quillet.OpenTreeItem(devices, "CAM", "Camera 2");
    ASSERT_TRUE(camera) << quillet.Describe("FORM_Map");
    const QPoint drop(300, 200);
    quillet.Drag(camera->Centre(), map->rect.topLeft() + drop);
    ASSERT_TRUE(quillet.Click(Find("BITBTN_OK").In("FORM_DeviceEdit"))) << "the device dialog opens";
    ASSERT_TRUE(quillet.WaitGone(Find("FORM_DeviceEdit")));
    const QRect at(map->rect.topLeft() + drop, QSize(1, 1));
    ASSERT_TRUE(quillet.Wait(Find("").In("FORM_Map"),
                             [&](const Control& c) { return c.cls == "quillet::EditorIcon" && c.rect.intersects(at); }))
        << "the camera's icon stands where it was dropped" << quillet.Describe("FORM_Map");

    // File, Save: emap.xml holds the map with the camera where it was put.
    ASSERT_TRUE(quillet.Click(Find("").Part("").Text("File").In("FORM_Map")));
    ASSERT_TRUE(quillet.Click(Find("").Part("").Text("Save"))) << quillet.Describe();
    const std::filesystem::path file = profile.Folder() / "emap.xml";
    std::unique_ptr<CEmapGraph> saved;
    ASSERT_TRUE(roads::WaitFor([&] { return (saved = LoadEmapFile(file, {roads::Profile::DvrUuid(0)})) != nullptr; }))
        << "the e-map is saved";
    ASSERT_EQ(saved->Root()->GetChildList()->size(), 1u);
    CEmapNode* ground = saved->Root()->GetChildList()->front();
    EXPECT_EQ(ground->Name(), "Ground floor");
    ASSERT_EQ(ground->GetChildList()->size(), 1u);
    const auto* placed = dynamic_cast<const CEmapNodeCam*>(ground->GetChildList()->front());
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->Name(), "Camera 2");
    EXPECT_EQ(placed->DeviceNo(), 1);
    EXPECT_EQ(placed->DvrUuid(), roads::Profile::DvrUuid(0));
    EXPECT_NEAR(placed->PosX(), drop.x(), 40);
    EXPECT_NEAR(placed->PosY(), drop.y(), 40);

    // File, Exit: asked whether to save again, No ends the program.
    ASSERT_TRUE(quillet.Click(Find("").Part("").Text("File").In("FORM_Map")));
    ASSERT_TRUE(quillet.Click(Find("").Part("").Text("Exit")));
    ASSERT_TRUE(quillet.Click(Find("").In("QMessageBox").Text("&No"))) << quillet.Describe();
    EXPECT_EQ(quillet.WaitExit(), 0);
}

}  // namespace
