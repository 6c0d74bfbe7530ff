// The editor's dialogs, its picture rules and what a selection offers.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>

#include "QuilletTestSupport.h"
#include "libcms/forms/EmapTree.h"
#include "libcms/forms/TImage.h"
#include "quillet/EditorLogic.h"
#include "quillet/PictureFiles.h"
#include "quillet/TFORM_DeviceEdit.h"
#include "quillet/TFORM_LoadPictureDialog.h"
#include "quillet/TFORM_SelectMap.h"

namespace fs = std::filesystem;
using namespace quillet_test;

namespace {

// Root "Site" with maps "Hall" (holding camera "Door cam" and map "Store")
// and "Yard".
struct Graph {
    Graph() {
        // The maps carry no picture bytes; these tests need only their names, UUIDs and places in
        // the tree.
        hall = new CEmapNodeMap("Hall", "{HALL}", "p", nullptr, 0, 0);
        yard = new CEmapNodeMap("Yard", "{YARD}", "p", nullptr, 0, 0);
        store = new CEmapNodeMap("Store", "{STORE}", "p", nullptr, 0, 0);
        graph.AddNode(graph.Root(), hall);
        graph.AddNode(graph.Root(), yard);
        graph.AddNode(hall, new CEmapNodeCam(0, 0, 0, "{DVR-1}", "Door cam", "{C}", "123", 3, 0));
        graph.AddNode(hall, store);
        // The first argument is the UUID of the target map, so this link lies on Hall and leads to
        // Yard.
        link = new CEmapNodeLink("{YARD}", 0, 5, 5, "", "To yard", "{L}", "123", 0);
        graph.AddNode(hall, link);
    }
    CEmapGraph graph{"Site", "{R}"};
    CEmapNodeMap* hall;
    CEmapNodeMap* yard;
    CEmapNodeMap* store;
    CEmapNodeLink* link;
};

// Gives the first entry of that name in tree order, or null. The callers pass the result on
// unchecked, so the name must be in the tree.
QTreeWidgetItem* EntryNamed(QTreeWidget* tree, const char* name) {
    for (QTreeWidgetItem* item : forms::TreeItemsInOrder(tree)) {
        if (item->text(0) == name) return item;
    }
    return nullptr;
}

}  // namespace

TEST(QuilletPictures, PreviewsAndThePicturePanelKeepTheAspectRatio) {
    // A Fit is left, top, width, height. The preview area is 187 x 155 at (6, 6), the panel 231 x
    // 151 at (24, 8). The limiting side fills its area and keeps the corner; the other is rounded
    // and starts at half of corner + area - size. For 800 x 400 in the preview, the height is
    // 93.5, rounded to 94, and the top (6 + 155 - 94) / 2 = 33. Equal proportions count as limited
    // by height, so 187 x 155 starts at left 3, not 6.
    struct Case {
        int width, height;
        quillet::Fit preview, panel;
    } cases[] = {
        {400, 400, {19, 6, 155, 155}, {52, 8, 151, 151}},
        {800, 400, {6, 33, 187, 94}, {24, 21, 231, 116}},
        {300, 600, {57, 6, 78, 155}, {89, 8, 76, 151}},
        {187, 155, {3, 6, 187, 155}, {36, 8, 182, 151}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(quillet::FitPreview(c.width, c.height), c.preview);
        EXPECT_EQ(quillet::FitPicturePanel(c.width, c.height), c.panel);
    }
    // Zero sizes have no ratio to work with, so a default Fit comes back.
    EXPECT_EQ(quillet::FitPreview(0, 0), quillet::Fit{}) << "an empty picture changes nothing";
}

TEST(QuilletPictures, MapsKeepJpegBytesOnlyAndTheExtensionSaysHowAFileDecodes) {
    // The upper-case extension has to be recognised too.
    const fs::path bmp = WritePicture("floor.BMP", 120, 100, "BMP");
    std::string problem;
    auto bytes = quillet::MapPictureBytes(bmp, &problem);
    ASSERT_TRUE(bytes) << problem;
    ASSERT_GE(bytes->size(), 2u);
    // A JPEG stream starts with the bytes FF D8, a BMP file with the letters BM, so two bytes are
    // enough to show the conversion.
    EXPECT_EQ((*bytes)[0], 0xFF);
    EXPECT_EQ((*bytes)[1], 0xD8) << "a bitmap is stored as a JPEG";

    const fs::path jpeg = WritePicture("yard.jpeg", 120, 100, "JPEG");
    bytes = quillet::MapPictureBytes(jpeg, &problem);
    ASSERT_TRUE(bytes);
    std::ifstream in(jpeg, std::ios::binary);
    // Comparing the whole file shows that a JPEG is not decoded and encoded again, which would
    // change its bytes.
    const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(*bytes, file) << "a JPEG file's bytes are kept as they are";

    // The content is a sound PNG under a JPEG extension. It fails because the extension picks the
    // decoder and the content is not probed.
    const fs::path png = WritePicture("disguised.jpg", 120, 100, "PNG");
    EXPECT_FALSE(quillet::ReadPictureFile(png, &problem)) << "a .jpg is read as JPEG only";
    EXPECT_FALSE(quillet::MapPictureBytes(png, &problem));
    EXPECT_FALSE(quillet::ReadPictureFile(WritePicture("plan.png", 120, 100, "PNG"), &problem));
}

TEST(QuilletDialogs, ThePictureDialogTakesPicturesOfAtLeast100x100AndAFreeName) {
    Graph g;
    Script script;
    // boxes lists the expected message boxes in order, each as "title: text".
    struct Case {
        const char* name;
        int width, height;
        const char* mapName;
        const char* startName;
        std::vector<std::string> boxes;
        bool accepted;
    } cases[] = {
        {"100 x 100 is accepted", 100, 100, "Cellar", "", {}, true},
        {"99 x 300 is refused", 99, 300, "Cellar", "",
         {"EMAP Editor: Map size must > 100 x 100", "EMAP Editor: Map width x height must > 100 x 100"}, false},
        {"a sibling's name is refused", 200, 200, "Yard", "", {"Message: Name is dulpicated"}, false},
        {"its case variant is accepted", 200, 200, "YARD", "", {}, true},
        {"the own name is kept", 200, 200, "Hall", "Hall", {}, true},
        {"an empty name", 200, 200, "", "", {"EMAP Editor: Please enter map name"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The script outlives the cases, so the boxes of the case before must be dropped.
        script.boxes.clear();
        TFORM_LoadPictureDialog dialog(nullptr, g.graph.Root(), &g.graph);
        // The name the map already has. "Hall" is taken under the root, yet passes when it equals
        // this start name; names are compared with case, so "YARD" does not clash with "Yard".
        dialog.m_StartName = c.startName;
        // Loading succeeds even for 99 x 300; the refusal shows only in the boxes and in the
        // result after the click.
        ASSERT_TRUE(dialog.LoadPictureFile(WritePicture("map.jpg", c.width, c.height, "JPEG")));
        dialog.EDIT_MapName->setText(c.mapName);
        // -1 is neither Accepted nor Rejected, so an Accepted result can only come from the click
        // below.
        dialog.setResult(-1);
        dialog.Button1Click();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(script.boxes, c.boxes);
    }
    TFORM_LoadPictureDialog empty(nullptr, g.graph.Root(), &g.graph);
    // The name is free, so the missing picture alone stops this one.
    empty.EDIT_MapName->setText("New");
    empty.Button1Click();
    EXPECT_EQ(script.boxes.back(), "EMAP Editor: Please load map");
    EXPECT_EQ(empty.IMAGE_Load->geometry(), QRect(24, 8, 231, 151)) << "no picture, no fitting";

    TFORM_LoadPictureDialog square(nullptr, g.graph.Root(), &g.graph);
    square.LoadPictureFile(WritePicture("square.bmp", 300, 300, "BMP"));
    // A square gets the panel's full height of 151, and its left edge is (24 + 231 - 151) / 2 =
    // 52.
    EXPECT_EQ(square.IMAGE_Load->geometry(), QRect(52, 8, 151, 151));
}

TEST(QuilletDialogs, TheLinkDialogOffersEveryMapButItsOwnAndTheRootSelectsNothing) {
    Graph g;
    Script script;
    // The null link asks for a new one; g.hall is the map it will lie on, which decides both the
    // forbidden target and the names already taken.
    TFORM_SelectMap dialog(nullptr, nullptr, g.hall, &g.graph);
    std::vector<std::string> entries;
    for (QTreeWidgetItem* item : forms::TreeItemsInOrder(dialog.TREEVIEW_LinkMap)) entries.push_back(item->text(0).toStdString());
    // Parents come before their children, and Hall's camera and link are left out.
    EXPECT_EQ(entries, (std::vector<std::string>{"Site", "Hall", "Store", "Yard"})) << "the root and the maps only";
    EXPECT_EQ(dialog.EDIT_Name->text(), "");
    // "0" stands for no target until a map is selected.
    EXPECT_EQ(dialog.GetTargetUuid(), "0");

    dialog.TREEVIEW_LinkMap->setCurrentItem(EntryNamed(dialog.TREEVIEW_LinkMap, "Site"));
    EXPECT_EQ(dialog.m_SelectedEntry, nullptr) << "the root selects nothing";
    // The root can be made current in the tree, but OK then answers as if nothing were selected.
    dialog.BUTTON_OKClick();
    EXPECT_EQ(script.boxes.back(), "EMAP Editor: Please select map");

    dialog.TREEVIEW_LinkMap->setCurrentItem(EntryNamed(dialog.TREEVIEW_LinkMap, "Hall"));
    EXPECT_FALSE(dialog.BUTTON_OK->isEnabled()) << "the link's own map";
    // Calling the handler directly goes past the disabled button and shows that the handler
    // refuses the link's own map by itself.
    dialog.BUTTON_OKClick();
    EXPECT_EQ(script.boxes.back(), "EMAP Editor: Don't select current map");

    dialog.TREEVIEW_LinkMap->setCurrentItem(EntryNamed(dialog.TREEVIEW_LinkMap, "Store"));
    EXPECT_TRUE(dialog.BUTTON_OK->isEnabled());
    dialog.BUTTON_OKClick();
    EXPECT_EQ(script.boxes.back(), "Message: Please input a name");
    // A camera on Hall has this name. A link's name must be free among all kinds of nodes on its
    // map, not just among links.
    dialog.EDIT_Name->setText("Door cam");
    dialog.BUTTON_OKClick();
    EXPECT_EQ(script.boxes.back(), "Message: Name is dulpicated.");
    dialog.EDIT_Name->setText("To store");
    dialog.setResult(-1);
    dialog.BUTTON_OKClick();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetTargetUuid(), "{STORE}");

    // An existing link starts on its target and keeps its own name.
    TFORM_SelectMap edit(nullptr, g.link, g.hall, &g.graph);
    // "To yard" is already a child of Hall, yet OK accepts it below: an edited link does not clash
    // with itself.
    EXPECT_EQ(edit.EDIT_Name->text(), "To yard");
    EXPECT_EQ(edit.TREEVIEW_LinkMap->currentItem()->text(0), "Yard");
    edit.setResult(-1);
    edit.BUTTON_OKClick();
    EXPECT_EQ(edit.result(), QDialog::Accepted);
}

TEST(QuilletDialogs, TheDeviceDialogShowsItsGroupAndChecksChangedNames) {
    Graph g;
    Script script;
    // Declared outside the loop because every dialog is set up with this window and must not
    // outlive it.
    Editor editor;  // its templates give the dialog its pictures
    // Group 0 is a camera, 1 an input, 2 an output. The name is checked against siblings only if
    // it differs from start: "Door cam" is taken on Hall but passes when it was the proposal, and
    // is refused when typed over "Cam 1.1". Inputs and outputs report icon type 0 whatever type
    // was passed in.
    struct Case {
        const char* name;
        int group;
        int type;
        const char* start;
        const char* typed;
        bool accepted;
        int iconType, width, height;
    } cases[] = {
        {"a camera keeps its type", 0, 7, "Cam 1.1", "Cam 1.1", true, 7, 26, 26},
        {"a type outside 1..9 preselects 1", 0, 42, "Odd", "Odd", true, 1, 26, 26},
        {"the proposed name equal to a sibling's passes", 0, 1, "Door cam", "Door cam", true, 1, 26, 26},
        {"another sibling's name is refused", 0, 1, "Cam 1.1", "Door cam", false, 1, 26, 26},
        {"an empty name is refused", 0, 1, "Cam 1.1", "", false, 1, 26, 26},
        {"an input", 1, 1, "DI1", "DI1", true, 0, 15, 17},
        {"an output", 2, 1, "DO1", "Siren", true, 0, 15, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFORM_DeviceEdit dialog(nullptr);
        dialog.Setup(editor.window.get(), &g.graph, c.type, c.start, c.group, g.hall);
        EXPECT_EQ(dialog.PANEL_Cam->isHidden(), c.group != 0);
        EXPECT_EQ(dialog.PANEL_DIDO->isHidden(), c.group == 0);
        // Button 10 is the input choice and button 11 the output choice; the one that does not fit
        // the group is disabled.
        if (c.group == 1) {
            EXPECT_FALSE(dialog.RADIOBUTTON[11]->isEnabled()) << "only the input choice";
        }
        if (c.group == 2) {
            EXPECT_FALSE(dialog.RADIOBUTTON[10]->isEnabled());
        }
        EXPECT_FALSE(dialog.IMAGE_IconCam[0]->Picture().isNull());
        dialog.EDIT_Name->setText(c.typed);
        dialog.setResult(-1);
        dialog.BITBTN_OKClick();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        // Read after refusals as well: a refused name leaves the chosen icon as it was.
        const TFORM_DeviceEdit::Icon icon = dialog.GetIcon();
        EXPECT_EQ(icon.type, c.iconType);
        EXPECT_EQ(icon.width, c.width);
        EXPECT_EQ(icon.height, c.height);
    }
}

TEST(QuilletDialogs, EachKindOfNodeOffersItsCommands) {
    struct Case {
        EmapNodeType type;
        // The root and maps share the first and last flags, which the other kinds lack. The two
        // middle flags are on for everything except the root.
        quillet::Commands commands;
    } cases[] = {
        {TYPE_ROOT, {true, false, false, true}}, {TYPE_MAP, {true, true, true, true}},
        {TYPE_CAM, {false, true, true, false}},  {TYPE_DI, {false, true, true, false}},
        {TYPE_DO, {false, true, true, false}},   {TYPE_LINK, {false, true, true, false}},
    };
    for (const Case& c : cases) {
        // The cast makes the trace print the node type as a number.
        SCOPED_TRACE(int(c.type));
        EXPECT_EQ(quillet::CommandsFor(c.type), c.commands);
    }
}
