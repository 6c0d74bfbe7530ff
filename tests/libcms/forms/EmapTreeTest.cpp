/*
 * Checks how an emap graph is loaded into a QTreeWidget and how the TShape selection frame paints.
 * The tree test builds the same small graph for each flag setting, loads it and flattens the
 * widget into indented text lines, so one vector comparison covers order, nesting, text and image
 * number. The frame test grabs a host widget into an image and compares single pixels.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTreeWidget>

#include <memory>
#include <string>
#include <vector>

#include "libcms/emap/CEmapGraph.h"
#include "libcms/forms/EmapTree.h"
#include "libcms/forms/TShape.h"

namespace {

// Root "Site": map A (camera, invalid input, link, map A1 (output)), map B.
std::unique_ptr<CEmapGraph> Graph() {
    auto g = std::make_unique<CEmapGraph>("Site", "{R}");
    auto* a = new CEmapNodeMap("A", "{A}", "p", nullptr, 0, 0);
    auto* a1 = new CEmapNodeMap("A1", "{A1}", "p", nullptr, 0, 0);
    g->AddNode(g->Root(), a);
    g->AddNode(a, new CEmapNodeCam(0, 0, 0, "d", "cam", "{C}", "123", 1, 0));
    g->AddNode(a, new CEmapNodeDI(0, 0, 0, "gone", "in", "{I}", "123", 1));
    // The link is built with {B}, the id of the map added last, so it exists before its target
    // does.
    g->AddNode(a, new CEmapNodeLink("{B}", 0, 0, 0, "", "door", "{L}", "123", 0));
    g->AddNode(a, a1);
    g->AddNode(a1, new CEmapNodeDO(0, 0, 0, "d", "out", "{O}", "123", 0));
    g->AddNode(g->Root(), new CEmapNodeMap("B", "{B}", "p", nullptr, 0, 0));
    return g;
}

// Each entry as "<indent><text>:<image>".
std::vector<std::string> Entries(QTreeWidget& tree) {
    std::vector<std::string> out;
    for (QTreeWidgetItem* item : forms::TreeItemsInOrder(&tree)) {
        int depth = 0;
        // A top-level item has no parent and gets no indent. With flags 3, "out" has A1, A and
        // Site above it, which makes six spaces.
        for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) ++depth;
        out.push_back(std::string(depth * 2, ' ') + item->text(0).toStdString() + ":" +
                      std::to_string(forms::TreeItemImage(item)));
    }
    return out;
}

}  // namespace

TEST(EmapTree, TheFlagsChooseWhetherTheRootAndTheLinksGetEntries) {
    // Flags 0 leaves out both Site and "door", 1 brings Site and moves the maps one level down,
    // and 3 brings both. containersOnly drops the cameras, inputs and outputs.
    struct Case {
        const char* name;
        int flags;
        bool containersOnly;
        std::vector<std::string> entries;
    } cases[] = {
        {"viewer: flags 0, maps at the top",
         0,
         false,
         {"A:25", "  cam:26", "  in:31", "  A1:25", "    out:28", "B:25"}},
        {"link dialog: flags 1, containers only", 1, true, {"Site:24", "  A:25", "    A1:25", "  B:25"}},
        {"editor: flags 3, everything",
         3,
         false,
         {"Site:24", "  A:25", "    cam:26", "    in:31", "    door:29", "    A1:25", "      out:28", "  B:25"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CEmapGraph> g = Graph();
        // Declared after the graph, so it is destroyed first and its entries do not outlive the
        // nodes they point to.
        QTreeWidget tree;
        forms::LoadFromGraph(g->Root(), nullptr, &tree, c.flags, c.containersOnly);
        EXPECT_EQ(Entries(tree), c.entries);
        for (QTreeWidgetItem* item : forms::TreeItemsInOrder(&tree)) {
            CEmapNode* node = forms::TreeItemNode(item);
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(item->text(0).toStdString(), node->Name()) << "each entry carries its node";
            EXPECT_FALSE(item->icon(0).isNull()) << item->text(0).toStdString();
        }
    }
}

// Merge-not-pen: each pixel becomes the background ORed with the colour's
// inverse, so a yellow frame tints white nothing and black blue.
TEST(EmapTree, TheSelectionFrameMergesTheInverseOfItsColoursIntoWhatLiesUnder) {
    QWidget host;
    host.resize(40, 20);
    host.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x20, 0x40, 0x80));
    host.setPalette(palette);
    // Also destroyed before its parent, so the host does not try to delete an object on the stack.
    TShape shape(&host);
    shape.PenWidth = 3;
    // Covers x 5 to 34 and y 5 to 16. With a pen of 3, (6,6) lies in the pen and (20,10) well
    // inside it.
    shape.setGeometry(5, 5, 30, 12);
    QImage shot = host.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(QColor(shot.pixel(1, 1)), QColor(0x20, 0x40, 0x80)) << "outside the frame";
    // Yellow is FFFF00 and its inverse 0000FF, so only blue rises, from 80 to FF. In the pen, the
    // inverse of red, 00FFFF, lifts green as well.
    EXPECT_EQ(QColor(shot.pixel(20, 10)), QColor(0x20, 0x40, 0xFF)) << "inside: background | ~yellow";
    EXPECT_EQ(QColor(shot.pixel(6, 6)), QColor(0x20, 0xFF, 0xFF)) << "pen: background | ~yellow | ~red";
}
