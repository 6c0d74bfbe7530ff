// Every form and dialog quillet opens, at the default font on a 1280x1024
// screen: no label, button, header or combo item may cut its text. A form
// added to the program gets a row in Forms() below.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>

#include <memory>
#include <string>
#include <vector>

#include "TextFit.h"
#include "libcms/config/CmsConfig.h"
#include "libcms/emap/CEmapGraph.h"
#include "quillet/TFORM_DeviceEdit.h"
#include "quillet/TFORM_LoadPictureDialog.h"
#include "quillet/TFORM_Map.h"
#include "quillet/TFORM_Profile.h"
#include "quillet/TFORM_SelectMap.h"

namespace {

using velmora::test::FormBag;
using velmora::test::FormOpener;
using velmora::test::OpenedWindows;
using velmora::test::Shown;

// A site with two maps, a camera and a link, as the dialogs show it.
struct Site {
    Site() {
        hall = new CEmapNodeMap("Hall", "{HALL}", "p", nullptr, 0, 0);
        graph.AddNode(graph.Root(), hall);
        graph.AddNode(graph.Root(), new CEmapNodeMap("Car Park North", "{YARD}", "p", nullptr, 0, 0));
        graph.AddNode(hall, new CEmapNodeCam(0, 0, 0, "{DVR-1}", "Door camera", "{C}", "123", 3, 0));
        link = new CEmapNodeLink("{YARD}", 0, 5, 5, "", "To the car park", "{L}", "123", 0);
        graph.AddNode(hall, link);
    }
    CEmapGraph graph{"Site", "{R}"};
    CEmapNodeMap* hall;
    CEmapNodeLink* link;
};

TFORM_Map* Editor(FormBag& bag) {
    quillet::EditorServices services;
    services.endProgram = [] {};
    services.selectProfileOnActivate = false;
    auto* editor = bag.Make<TFORM_Map>(nullptr, services);
    editor->show();
    return editor;
}

// The device dialog of a group: 0 cameras, 1 inputs, 2 outputs.
OpenedWindows DeviceDialog(FormBag& bag, int group) {
    auto* site = bag.Make<Site>();
    TFORM_Map* editor = Editor(bag);
    auto* dialog = bag.Make<TFORM_DeviceEdit>(nullptr);
    dialog->Setup(editor, &site->graph, 1, group == 0 ? "Camera 1" : group == 1 ? "DI1" : "DO1", group, site->hall);
    return Shown(dialog);
}

std::vector<FormOpener> Forms() {
    return {
        {"editor", [](FormBag& bag) { return Shown(Editor(bag)); }},
        {"profile", [](FormBag& bag) { return Shown(bag.Make<TFORM_Profile>(nullptr, bag.Make<CMS_CONFIG>())); }},
        {"camera", [](FormBag& bag) { return DeviceDialog(bag, 0); }},
        {"input", [](FormBag& bag) { return DeviceDialog(bag, 1); }},
        {"output", [](FormBag& bag) { return DeviceDialog(bag, 2); }},
        {"map picture",
         [](FormBag& bag) {
             auto* site = bag.Make<Site>();
             return Shown(bag.Make<TFORM_LoadPictureDialog>(nullptr, site->graph.Root(), &site->graph));
         }},
        {"link",
         [](FormBag& bag) {
             auto* site = bag.Make<Site>();
             return Shown(bag.Make<TFORM_SelectMap>(nullptr, site->link, site->hall, &site->graph));
         }},
    };
}

TEST(QuilletForms, EveryFormShowsItsTextsWhole) {
    ASSERT_EQ(QApplication::primaryScreen()->geometry(), QRect(0, 0, 1280, 1024));
    const velmora::test::FormsWalked walked = velmora::test::WalkForms(Forms());
    for (const auto& [form, texts] : walked.checked) EXPECT_GT(texts, 0) << form << " showed no text";
    EXPECT_TRUE(walked.clipped.empty()) << walked.clipped.size() << " cut texts:\n"
                                        << velmora::test::Describe(walked.clipped);
}

}  // namespace
