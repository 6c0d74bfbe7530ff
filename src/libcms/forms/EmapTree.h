#pragma once

#include <QIcon>
#include <QImage>

#include <string_view>

#include "libcms/emap/CEmapNode.h"

class QTreeWidget;
class QTreeWidgetItem;

// The e-map graph in a tree view, shared by velmora's viewer and quillet.
// Each entry carries its node and the index of its image in the e-map
// windows' image list. GUI thread only.
namespace forms {

// LoadFromGraph's flags: which nodes get an entry besides maps and devices.
inline constexpr int kTreeShowRoot = 1;
inline constexpr int kTreeShowLinks = 2;

// The image list of the e-map windows' trees by index: 24 root, 25 map,
// 26 camera, 27 input, 28 output, 29 link, 30 to 32 a camera, input or
// output of no DVR of the profile; quillet's device tree 8 camera, 12 input
// (also the "DI" group), 16 output (also "DO"), 20 the "CAM" group, 22, 14, 18
// a camera, input, output placed on the shown map, 23, 15, 19 one that is
// not. Other indexes have no picture.
inline constexpr int kImageRoot = 24;
inline constexpr int kImageMap = 25;
inline constexpr int kImageCamera = 26;
inline constexpr int kImageInput = 27;
inline constexpr int kImageOutput = 28;
inline constexpr int kImageLink = 29;
inline constexpr int kImageInvalidOffset = 4;  // 26..28 -> 30..32
std::string_view EmapImageName(int index);
QIcon EmapImageIcon(int index);

// The map-tree image of a node.
int EmapNodeImage(const CEmapNode& node);

// Adds node and its subtree to the tree: as the last child of parent, or at
// the top level without one. The root gets an entry only with kTreeShowRoot
// and links only with kTreeShowLinks; the children of a node without an
// entry go to the top level. containersOnly leaves out every leaf.
void LoadFromGraph(CEmapNode* node, QTreeWidgetItem* parent, QTreeWidget* tree, int flags, bool containersOnly);

// The node and image index an entry carries; null and -1 for none.
CEmapNode* TreeItemNode(const QTreeWidgetItem* item);
int TreeItemImage(const QTreeWidgetItem* item);
// Gives an entry its node and image.
void SetTreeItem(QTreeWidgetItem* item, CEmapNode* node, int image);
// Gives an entry an image of the list (the node stays).
void SetTreeItemImage(QTreeWidgetItem* item, int image);

// The entries in the tree's full order: each before its children.
std::vector<QTreeWidgetItem*> TreeItemsInOrder(QTreeWidget* tree);

}  // namespace forms
