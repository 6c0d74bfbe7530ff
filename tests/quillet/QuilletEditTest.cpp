// Editing sequences in quillet's window on the offscreen platform: maps from
// picture files, devices and links placed, icons moved, nodes deleted and
// reordered, and what a save keeps.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStatusBar>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>

#include "QuilletTestSupport.h"
#include "libcms/emap/EmapFile.h"
#include "libcms/forms/EmapTree.h"
#include "libcms/forms/TShape.h"
#include "quillet/TFORM_LoadPictureDialog.h"
#include "quillet/PictureFiles.h"
#include "quillet/TFORM_SelectMap.h"

namespace fs = std::filesystem;
using namespace quillet_test;

namespace {

// Opens "Site" (two DVRs) with its read/write password.
void Open(Editor& editor, Script& script) {
    // The answers must be queued before SelectProfile, which asks for the profile and then the
    // password.
    script.Profile("Site").Password("Admin1");
    editor.window->SelectProfile();
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(editor.window->m_ProfileName, "Site");
}

// Gives the first match in tree order, so with two entries named "DI1" the later one cannot be
// reached this way. Returns null if there is none.
QTreeWidgetItem* Entry(TFORM_Map& w, const std::string& name) {
    for (QTreeWidgetItem* item : forms::TreeItemsInOrder(w.TREEVIEW_Map)) {
        if (item->text(0).toStdString() == name) return item;
    }
    return nullptr;
}

// The window reacts to the change of the current entry, so the picture, icons, device marks and
// status text can be read right after this call.
void Select(TFORM_Map& w, const std::string& name) {
    QTreeWidgetItem* entry = Entry(w, name);
    ASSERT_NE(entry, nullptr) << name;
    w.TREEVIEW_Map->setCurrentItem(entry);
}

// The tree as "<indent><name>:<image>" lines.
std::vector<std::string> Tree(TFORM_Map& w) {
    std::vector<std::string> out;
    for (QTreeWidgetItem* item : forms::TreeItemsInOrder(w.TREEVIEW_Map)) {
        int depth = 0;
        for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) ++depth;
        // Two blanks for each level. In the expected trees image 24 is the root, 25 a map, 26 a
        // camera, 27 an input and 29 a link.
        out.push_back(std::string(depth * 2, ' ') + item->text(0).toStdString() + ":" +
                      std::to_string(forms::TreeItemImage(item)));
    }
    return out;
}

// The device tree's images: per DVR, "<cameras>|<inputs>|<outputs>".
std::vector<std::string> Marks(TFORM_Map& w) {
    // The marks refer to the map shown at the moment: 22 is a camera placed on it and 23 one that
    // is not, 14 and 15 the same for inputs. 19 is an output that is not placed.
    std::vector<std::string> out;
    for (int slot = 0; slot < w.TREEVIEW_Server->topLevelItemCount(); ++slot) {
        std::string line;
        for (int group = 0; group < 3; ++group) {
            // Each DVR entry must have its three groups in this order: cameras, inputs, outputs.
            QTreeWidgetItem* g = w.TREEVIEW_Server->topLevelItem(slot)->child(group);
            for (int i = 0; i < g->childCount(); ++i) line += std::to_string(forms::TreeItemImage(g->child(i))) + " ";
            line += "|";
        }
        out.push_back(line);
    }
    return out;
}

Script::Step AddMap(const fs::path& picture, const std::string& name) {
    // The step runs later, when the dialog is open, so it holds copies of its arguments.
    return [picture, name](QDialog& d) {
        // A cast to a reference throws if some other dialog came up, so a step cannot quietly act
        // on the wrong one.
        auto& dialog = dynamic_cast<TFORM_LoadPictureDialog&>(d);
        if (!dialog.LoadPictureFile(picture)) return int(QDialog::Rejected);
        dialog.EDIT_MapName->setText(QString::fromStdString(name));
        dialog.Button1Click();
        // Returned in place of a dialog result, as Button1Click has already accepted or refused.
        return Script::kOpen;
    };
}

Script::Step LinkTo(const std::string& map, const std::string& name) {
    return [map, name](QDialog& d) {
        auto& dialog = dynamic_cast<TFORM_SelectMap&>(d);
        for (QTreeWidgetItem* item : forms::TreeItemsInOrder(dialog.TREEVIEW_LinkMap)) {
            // The loop goes on after a match, so the last map of that name wins. An unknown name
            // leaves the selection as it was.
            if (item->text(0).toStdString() == map) dialog.TREEVIEW_LinkMap->setCurrentItem(item);
        }
        dialog.EDIT_Name->setText(QString::fromStdString(name));
        dialog.BUTTON_OKClick();
        return Script::kOpen;
    };
}

// Drops device (slot, group, index) of the device tree on the picture.
void Place(TFORM_Map& w, Script& script, int slot, int group, int index, QPoint at, int type = 0) {
    // The drag takes the device tree's current entry, so this comes before the start of the drag.
    w.TREEVIEW_Server->setCurrentItem(w.DeviceEntry(slot, group, index));
    ASSERT_TRUE(w.TREEVIEW_ServerStartDrag());
    // The drop opens the device dialog, so its answer is queued first. The empty name keeps the
    // proposed one, such as "Cam 1.1" for slot 0, group 0, index 0.
    script.DeviceOk({}, type);
    w.TREEVIEW_ServerEndDrag(w.IMAGE_Map, at.x(), at.y());
}

quillet::EditorIcon* IconOf(TFORM_Map& w, const std::string& name) {
    // Covers the icons of the shown map only. A slot without an entry is unused and has to be
    // skipped before its text is read.
    for (quillet::EditorIcon* icon : w.m_IMAGE_MapIcons) {
        if (icon->entry && icon->entry->text(0).toStdString() == name) return icon;
    }
    return nullptr;
}

class QuilletEdit : public ::testing::Test {
protected:
    // Runs before the test body, so the profile is on disk by the time a test creates its Editor.
    void SetUp() override {
        profiles.Add("Site", "Admin1", "view");
        profiles.WriteList();
    }
    // The map must be in the tree, since neither the lookup nor the cast is checked. The bytes
    // come back as a copy, so a test can compare them after an edit.
    std::vector<unsigned char> PictureOf(TFORM_Map& w, const std::string& map) {
        return static_cast<CEmapNodeContainer*>(w.EntryNode(Entry(w, map)))->Picture();
    }
    Profiles profiles;
    Script script;
};

}  // namespace

TEST_F(QuilletEdit, AnEditingSequenceIsSavedAndReadBackAsItWasMade) {
    const fs::path bmp = WritePicture("ground.bmp", 400, 300, "BMP");
    const fs::path jpeg = WritePicture("yard.jpg", 600, 400, "JPEG");
    {
        // This editor is gone before the second one opens the profile, so everything read back
        // further down comes from the saved file.
        Editor editor;
        TFORM_Map& w = *editor.window;
        Open(editor, script);
        script.Then(AddMap(bmp, "Ground"));
        w.SPEEDBUTTON_AddClick();
        // The root is still current here. Had the selection moved to Ground, Yard would become its
        // child.
        script.Then(AddMap(jpeg, "Yard"));
        w.SPEEDBUTTON_AddClick();
        EXPECT_EQ(w.TREEVIEW_Map->currentItem()->text(0), "Site") << "the selection stays on the parent";
        const std::vector<unsigned char> ground = PictureOf(w, "Ground");
        ASSERT_GE(ground.size(), 2u);
        EXPECT_EQ(ground[0], 0xFF);
        EXPECT_EQ(ground[1], 0xD8) << "a bitmap is stored as a JPEG";
        std::ifstream in(jpeg, std::ios::binary);
        EXPECT_EQ(PictureOf(w, "Yard"), std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), {}));

        Select(w, "Ground");
        EXPECT_EQ(w.IMAGE_Map->size(), QSize(400, 300));
        // 400 x 300 is limited by the width of 187; the height is 140.25, rounded to 140, and the
        // top (6 + 155 - 140) / 2 = 10.
        EXPECT_EQ(w.IMAGE_Preview->geometry(), QRect(6, 10, 187, 140));
        EXPECT_EQ(w.MEMO_Info->toPlainText(), "NAME: Ground\nSize: 400x300\nNote: \n");
        Place(w, script, 0, 0, 0, {50, 60}, 5);
        Place(w, script, 0, 1, 0, {100, 60});
        Place(w, script, 1, 1, 0, {150, 60});
        // Slot 1, index 1 is "Cam 2.2", as names count from 1. The icon is 26 wide on a picture of
        // 400, so x = 390 is pulled back to 374.
        Place(w, script, 1, 0, 1, {390, 10}, 8);
        EXPECT_EQ(Tree(w), (std::vector<std::string>{"Site:24", "  Ground:25", "    Cam 1.1:26", "    DI1:27",
                                                     "    DI1:27", "    Cam 2.2:26", "  Yard:25"}))
            << "both inputs keep the proposed name";
        ASSERT_NE(IconOf(w, "Cam 2.2"), nullptr);
        EXPECT_EQ(IconOf(w, "Cam 2.2")->pos(), QPoint(374, 10)) << "a drop near the edge ends at the edge";

        ASSERT_TRUE(w.IMAGE_DoorStartDrag());
        // The drop of the door opens the link dialog, so the step has to be waiting before it.
        script.Then(LinkTo("Yard", "To yard"));
        w.IMAGE_DoorEndDrag(w.IMAGE_Map, 200, 200);
        ASSERT_NE(IconOf(w, "To yard"), nullptr);
        EXPECT_EQ(w.StatusPanels[3]->text(), "");

        // Drag the first camera far past the right edge: it stops there.
        quillet::EditorIcon* cam = IconOf(w, "Cam 1.1");
        w.IMAGE_IconrefMouseDown(cam, 5, 5);
        EXPECT_EQ(w.TREEVIEW_Map->currentItem()->text(0), "Cam 1.1");
        EXPECT_EQ(w.SHAPE_Main->geometry(), cam->geometry());
        EXPECT_EQ(w.StatusPanels[3]->text(), "DVR: DVR 1    CAMERA: Cam 1.1");
        // Mouse positions are relative to the icon, so the move is the difference from the press
        // at (5, 5): 2000 to the right and 7 down. From (50, 60), x stops at 400 - 26 = 374 and y
        // becomes 67.
        w.IMAGE_IconrefMouseMove(cam, 5 + 2000, 5 + 7);
        w.IMAGE_IconrefMouseUp(cam);
        EXPECT_EQ(cam->pos(), QPoint(374, 67));
        EXPECT_EQ(w.SHAPE_Main->geometry(), cam->geometry());
        // Saved while the block is still open; the second editor sees nothing that was not written
        // here.
        ASSERT_TRUE(w.Save1Click());
    }
    Editor editor;
    TFORM_Map& w = *editor.window;
    Open(editor, script);
    EXPECT_EQ(Tree(w), (std::vector<std::string>{"Site:24", "  Ground:25", "    Cam 1.1:26", "    DI1:27", "    DI1:27",
                                                 "    Cam 2.2:26", "    To yard:29", "  Yard:25"}));
    Select(w, "Ground");
    // Positions are stored after the limit was applied, so the expected values are 374, not the
    // drop at 390 or the drag beyond 2000.
    struct Placed {
        const char* name;
        QPoint pos;
        int type;
    } placed[] = {{"Cam 1.1", {374, 67}, 5}, {"Cam 2.2", {374, 10}, 8}, {"To yard", {200, 200}, 0}};
    for (const Placed& p : placed) {
        SCOPED_TRACE(p.name);
        const auto* node = static_cast<CEmapNodeEnd*>(w.EntryNode(Entry(w, p.name)));
        EXPECT_EQ(QPoint(node->PosX(), node->PosY()), p.pos);
        int type = 0;
        node->GetCamType(&type);
        EXPECT_EQ(type, p.type);
    }
    const auto* link = static_cast<CEmapNodeLink*>(w.EntryNode(Entry(w, "To yard")));
    // The link stores the UUID of its target, so Yard must get the same UUID back from the file or
    // the link would lead nowhere.
    EXPECT_EQ(link->LinkMap(), w.EntryNode(Entry(w, "Yard"))->NodeUuid());
    // With Ground shown, DVR 1 has camera 1 and input 1 marked, DVR 2 camera 2 and input 1. With
    // Yard shown further down, the same devices are unmarked again.
    EXPECT_EQ(Marks(w), (std::vector<std::string>{"22 23 23 23 |14 15 |19 19 |", "23 22 23 23 |14 15 |19 19 |"}));
    Select(w, "Yard");
    EXPECT_EQ(Marks(w), (std::vector<std::string>{"23 23 23 23 |15 15 |19 19 |", "23 23 23 23 |15 15 |19 19 |"}));
    Select(w, "To yard");
    EXPECT_EQ(w.StatusPanels[3]->text(), "To yard Link to MAP ->Yard");
    EXPECT_TRUE(script.unexpected.empty());
}

TEST_F(QuilletEdit, AMapHoldsAHundredIconsAndRefusesTheNext) {
    CEmapGraph g("Site", "{R}");
    const fs::path jpeg = WritePicture("big.jpg", 800, 600, "JPEG");
    const std::vector<unsigned char> bytes = *quillet::MapPictureBytes(jpeg, nullptr);
    auto* full = new CEmapNodeMap("Full", "{FULL}", "p", bytes.data(), int(bytes.size()), 0);
    g.AddNode(g.Root(), full);
    // The last icon lies at (693, 495), well within 800 x 600, so no position has to be limited.
    for (int i = 0; i < 100; ++i) {
        g.AddNode(full, new CEmapNodeDO(0, i * 7, i * 5, "{DVR-1}", "DO" + std::to_string(i), "{O" + std::to_string(i) + "}",
                                         "123", 0));
    }
    // Full now has 101 children, but a map gets no icon on its parent: the hundredth icon below is
    // still "DO99".
    g.AddNode(full, new CEmapNodeMap("Sub", "{SUB}", "p", bytes.data(), int(bytes.size()), 0));
    // Building the graph directly and saving it before the editor opens avoids a hundred drops by
    // hand.
    ASSERT_TRUE(SaveEmapFile(profiles.root / "Site" / "emap.xml", g));
    Editor editor;
    TFORM_Map& w = *editor.window;
    Open(editor, script);
    Select(w, "Full");
    for (const quillet::EditorIcon* icon : w.m_IMAGE_MapIcons) EXPECT_NE(icon->entry, nullptr);
    EXPECT_EQ(w.m_IMAGE_MapIcons[99]->entry->text(0), "DO99");
    w.TREEVIEW_Server->setCurrentItem(w.DeviceEntry(0, 0, 0));
    // The refusal comes at the start of the drag, before any dialog, with one box for each
    // attempt.
    EXPECT_FALSE(w.TREEVIEW_ServerStartDrag());
    EXPECT_FALSE(w.IMAGE_DoorStartDrag());
    EXPECT_EQ(script.boxes, (std::vector<std::string>{"EMAP Editor: Map could only set 100 components",
                                                      "EMAP Editor: Map could only set 100 components"}));
    Select(w, "Sub");
    // The limit counts the icons of the shown map, not those of its parent.
    EXPECT_TRUE(w.IMAGE_DoorStartDrag()) << "the sub-map is empty";
}

TEST_F(QuilletEdit, DeletingAMapTakesEverythingBelowItAndLinksToItShowNotSet) {
    CEmapGraph g("Site", "{R}");
    const std::vector<unsigned char> bytes = *quillet::MapPictureBytes(WritePicture("m.jpg", 300, 200, "JPEG"), nullptr);
    auto* a = new CEmapNodeMap("A", "{A}", "p", bytes.data(), int(bytes.size()), 0);
    auto* a1 = new CEmapNodeMap("A1", "{A1}", "p", bytes.data(), int(bytes.size()), 0);
    auto* b = new CEmapNodeMap("B", "{B}", "p", bytes.data(), int(bytes.size()), 0);
    g.AddNode(g.Root(), a);
    g.AddNode(g.Root(), b);
    g.AddNode(a, new CEmapNodeCam(0, 1, 1, "{DVR-1}", "Cam", "{C}", "123", 1, 0));
    g.AddNode(a, a1);
    g.AddNode(a1, new CEmapNodeDI(0, 2, 2, "{DVR-1}", "DI1", "{I}", "123", 0));
    g.AddNode(a1, new CEmapNodeLink("{B}", 0, 3, 3, "", "Inner link", "{L1}", "123", 0));
    // This link lies outside A but leads to it, so it outlives its target.
    g.AddNode(b, new CEmapNodeLink("{A}", 0, 3, 3, "", "Back to A", "{L2}", "123", 0));
    ASSERT_TRUE(SaveEmapFile(profiles.root / "Site" / "emap.xml", g));
    Editor editor;
    TFORM_Map& w = *editor.window;
    Open(editor, script);

    Select(w, "A");
    script.Answer(QMessageBox::No);
    w.SPEEDBUTTON_DelClick();
    EXPECT_NE(Entry(w, "A"), nullptr) << "No keeps it";
    // A is still the current entry after the No, so the next click needs no new Select.
    script.Answer(QMessageBox::Yes);
    w.SPEEDBUTTON_DelClick();
    EXPECT_EQ(script.questions.back(), "Delete: Press OK to delete data.");
    EXPECT_EQ(Tree(w), (std::vector<std::string>{"Site:24", "  B:25", "    Back to A:29"}));
    // These lie on A or on A1 below it; none may still be found by UUID once the branch is gone.
    for (const char* uuid : {"{A}", "{A1}", "{C}", "{I}", "{L1}"}) {
        EXPECT_EQ(w.m_EmapGraph->FindNodeByUuid(uuid), nullptr) << uuid;
    }
    Select(w, "Back to A");
    // The link keeps its place and name, and its target is looked up when the text is made; a UUID
    // without a map shows as [Not Set].
    EXPECT_EQ(w.StatusPanels[3]->text(), "Back to A Link to MAP ->[Not Set]");
    Select(w, "B");
    EXPECT_EQ(Marks(w)[0], "23 23 23 23 |15 15 |19 19 |");
}

TEST_F(QuilletEdit, UpAndDownSwapNeighboursAndALaterIconLiesAbove) {
    CEmapGraph g("Site", "{R}");
    const std::vector<unsigned char> bytes = *quillet::MapPictureBytes(WritePicture("m.jpg", 300, 200, "JPEG"), nullptr);
    auto* map = new CEmapNodeMap("M", "{M}", "p", bytes.data(), int(bytes.size()), 0);
    g.AddNode(g.Root(), map);
    for (const char* name : {"First", "Second", "Third"}) {
        // All three lie at the same place and cover 40 to 65 both ways, so the point (50, 50) hits
        // each and only the stacking decides which is found.
        g.AddNode(map, new CEmapNodeCam(0, 40, 40, "{DVR-1}", name, std::string("{") + name + "}", "123", 1, 0));
    }
    ASSERT_TRUE(SaveEmapFile(profiles.root / "Site" / "emap.xml", g));
    Editor editor;
    TFORM_Map& w = *editor.window;
    Open(editor, script);
    // Reads the order from the graph. The tree is compared separately below, since a move has to
    // change both alike.
    auto order = [&] {
        std::vector<std::string> names;
        for (const CEmapNode* c : *w.EntryNode(Entry(w, "M"))->Children()) names.push_back(c->Name());
        return names;
    };
    auto topmost = [&] {
        // The selection frame could otherwise lie over the icon at the tested point and be found
        // in its place.
        Select(w, "M");  // parks the frame
        QWidget* hit = w.MapContent->childAt(50, 50);
        auto* icon = qobject_cast<quillet::EditorIcon*>(hit);
        return icon && icon->entry ? icon->entry->text(0).toStdString() : std::string("<none>");
    };
    EXPECT_EQ(topmost(), "Third");
    Select(w, "First");
    // There is no neighbour above, and the move must not wrap round to the end.
    w.MenuItemUpClick();
    EXPECT_EQ(order(), (std::vector<std::string>{"First", "Second", "Third"})) << "up on the first";
    Select(w, "Third");
    w.MenuItemDownClick();
    EXPECT_EQ(order(), (std::vector<std::string>{"First", "Second", "Third"})) << "down on the last";
    Select(w, "Second");
    w.MenuItemDownClick();
    EXPECT_EQ(order(), (std::vector<std::string>{"First", "Third", "Second"}));
    // The selection follows the moved node, so repeated moves act on the same one.
    EXPECT_EQ(w.TREEVIEW_Map->currentItem()->text(0), "Second");
    EXPECT_EQ(Tree(w), (std::vector<std::string>{"Site:24", "  M:25", "    First:26", "    Third:26", "    Second:26"}));
    EXPECT_EQ(topmost(), "Second") << "a camera moved down lies above the next";
}

TEST_F(QuilletEdit, TheSaveQuestionComesEveryTimeAndAFailedSaveKeepsTheWindowAndTheGraph) {
    Editor editor;
    TFORM_Map& w = *editor.window;
    EXPECT_TRUE(w.FormCloseQuery()) << "no profile: no question";
    EXPECT_TRUE(script.questions.empty());
    Open(editor, script);

    script.Answer(QMessageBox::Cancel);
    EXPECT_FALSE(w.FormCloseQuery());
    // Lets the window close without writing anything, which the missing file confirms below.
    script.Answer(QMessageBox::No);
    EXPECT_TRUE(w.FormCloseQuery());
    EXPECT_EQ(script.questions, (std::vector<std::string>{"Message: Do you want to save ?",
                                                          "Message: Do you want to save ?"}))
        << "asked with no change made";
    EXPECT_FALSE(fs::exists(w.m_EmapPath));

    // A directory of the same name makes the write fail without any change to access rights.
    fs::create_directory(w.m_EmapPath);  // in the way of the save
    script.Answer(QMessageBox::Yes);
    EXPECT_FALSE(w.FormCloseQuery()) << "a failed save keeps the window open";
    ASSERT_EQ(script.boxes.size(), 1u);
    // Only the start of the message is compared; rfind from position 0 gives 0 exactly when the
    // text begins with it.
    EXPECT_EQ(script.boxes[0].rfind("EMAP Editor: cannot write", 0), 0u) << script.boxes[0];
    EXPECT_NE(w.m_EmapGraph, nullptr);
    // remove takes a directory only if it is empty, so the failed save must have left nothing
    // inside.
    fs::remove(w.m_EmapPath);
    // The graph was kept, so the same content can be saved once the way is free.
    script.Answer(QMessageBox::Yes);
    EXPECT_TRUE(w.FormCloseQuery());
    EXPECT_TRUE(fs::is_regular_file(w.m_EmapPath));
}

TEST_F(QuilletEdit, EditingRenamesAndAPictureOfTheWrongKindKeepsTheOldOne) {
    Editor editor;
    TFORM_Map& w = *editor.window;
    Open(editor, script);
    script.Then(AddMap(WritePicture("a.jpg", 300, 200, "JPEG"), "A"));
    w.SPEEDBUTTON_AddClick();
    Select(w, "A");
    const std::vector<unsigned char> before = PictureOf(w, "A");
    // Kept to show later that new picture bytes go under the same GUID.
    const std::string pictureUuid = w.EntryNode(Entry(w, "A"))->PictureUuid();
    script.Then([](QDialog& d) {
        auto& dialog = dynamic_cast<TFORM_LoadPictureDialog&>(d);
        EXPECT_EQ(dialog.MEMO_Info->toPlainText(), "Name:A\nSize:300x200");
        // The dialog loads this JPEG, but the edit then refuses it under the extension .jpeg,
        // while the .bmp further down is taken.
        dialog.LoadPictureFile(WritePicture("b.jpeg", 200, 200, "JPEG"));
        dialog.EDIT_MapName->setText("Renamed");
        dialog.Button1Click();
        return Script::kOpen;
    });
    w.SPEEDBUTTON_EditClick();
    EXPECT_EQ(script.boxes, std::vector<std::string>{"Edit: Picture format is incorrect."});
    // Name and picture are applied separately: the map is found under its new name with its old
    // bytes.
    EXPECT_EQ(PictureOf(w, "Renamed"), before) << "the name still applies";

    script.Then([](QDialog& d) {
        auto& dialog = dynamic_cast<TFORM_LoadPictureDialog&>(d);
        // The name field is left alone this time; "Renamed" is the map's own name and passes the
        // check.
        dialog.LoadPictureFile(WritePicture("c.bmp", 200, 150, "BMP"));
        dialog.Button1Click();
        return Script::kOpen;
    });
    w.SPEEDBUTTON_EditClick();
    EXPECT_EQ(w.IMAGE_Map->size(), QSize(200, 150));
    EXPECT_NE(PictureOf(w, "Renamed"), before);
    EXPECT_EQ(w.EntryNode(Entry(w, "Renamed"))->PictureUuid(), pictureUuid) << "a new picture keeps its GUID";

    // The edited map is still shown, so the camera lands on it. Index 2 gives the proposed name
    // "Cam 1.3".
    Place(w, script, 0, 0, 2, {10, 10});
    Select(w, "Cam 1.3");
    script.DeviceOk("Entrance", 9);
    w.SPEEDBUTTON_EditClick();
    int type = 0;
    w.EntryNode(Entry(w, "Entrance"))->GetCamType(&type);
    EXPECT_EQ(type, 9);
    // The icon is looked up by its new name after the edit, so the frame is compared with the icon
    // now in use.
    EXPECT_EQ(w.SHAPE_Main->geometry(), IconOf(w, "Entrance")->geometry()) << "the frame follows the icon";
}
