/*
 * Fills a tree widget from the e-map graph and reads back what each entry carries. LoadFromGraph
 * walks the nodes depth first, picks an image index for each and hands both to SetTreeItem, which
 * stores them as item data and derives the icon from the index through a shared cache. Entries
 * hold a bare node pointer and do not own it, so a node must outlive every use made of it through
 * its entry.
 */
#include "libcms/forms/EmapTree.h"

#include <QHash>
#include <QTreeWidget>

#include "controls/Skin.h"
#include "libcms/forms/FormsLog.h"

namespace forms {

namespace {
constexpr int kNodeRole = Qt::UserRole;
// The index is kept beside the icon because a QIcon cannot be turned back into its index.
constexpr int kImageRole = Qt::UserRole + 1;
}  // namespace

std::string_view EmapImageName(int index) {
    switch (index) {
        case 8: return "emap/device_camera";
        case 12: return "emap/device_di";
        case 14: return "emap/device_di_placed";
        case 15: return "emap/device_di_free";
        case 16: return "emap/device_do";
        case 18: return "emap/device_do_placed";
        case 19: return "emap/device_do_free";
        case 20: return "emap/device_cameras";
        case 22: return "emap/device_camera_placed";
        case 23: return "emap/device_camera_free";
        case kImageRoot: return "emap/tree_root";
        case kImageMap: return "emap/tree_map";
        case kImageCamera: return "emap/tree_camera";
        case kImageInput: return "emap/tree_di";
        case kImageOutput: return "emap/tree_do";
        case kImageLink: return "emap/tree_link";
        // These sums are 30, 31 and 32. An offset of 3 would make the camera's sum 29, the link's
        // own case, and the switch would not compile.
        case kImageCamera + kImageInvalidOffset: return "emap/tree_camera_invalid";
        case kImageInput + kImageInvalidOffset: return "emap/tree_di_invalid";
        case kImageOutput + kImageInvalidOffset: return "emap/tree_do_invalid";
        default: return {};
    }
}

QIcon EmapImageIcon(int index) {
    // Trees ask for the same few pictures again and again.
    static QHash<int, QIcon> cache;
    auto it = cache.find(index);
    if (it != cache.end()) return *it;
    const std::string_view name = EmapImageName(index);
    QIcon icon = name.empty() ? QIcon() : QIcon(QPixmap::fromImage(controls::SkinImage(name)));
    // Null icons of unknown indexes are cached too, and entries stay until the program ends.
    cache.insert(index, icon);
    return icon;
}

int EmapNodeImage(const CEmapNode& node) {
    // Only devices have an invalid picture, so root, map and link ignore this offset.
    const int invalid = node.Invalid() ? kImageInvalidOffset : 0;
    switch (node.GetType()) {
        case TYPE_ROOT: return kImageRoot;
        case TYPE_MAP: return kImageMap;
        case TYPE_CAM: return kImageCamera + invalid;
        case TYPE_DI: return kImageInput + invalid;
        case TYPE_DO: return kImageOutput + invalid;
        case TYPE_LINK: return kImageLink;
    }
    return -1;
}

void LoadFromGraph(CEmapNode* node, QTreeWidgetItem* parent, QTreeWidget* tree, int flags, bool containersOnly) {
    if (!node || !tree) {
        qCDebug(lcForms, "LoadFromGraph (): Occur fail, with EmapChildNode->GetName fail");
        return;
    }
    // Returning here also drops whatever lies below the node.
    if (containersOnly && !node->IsContainer()) return;
    const bool skip = (node->GetType() == TYPE_ROOT && !(flags & kTreeShowRoot)) ||
                      (node->GetType() == TYPE_LINK && !(flags & kTreeShowLinks));
    QTreeWidgetItem* entry = nullptr;
    if (!skip) {
        const QStringList text(QString::fromStdString(node->Name()));
        entry = parent ? new QTreeWidgetItem(parent, text) : new QTreeWidgetItem(tree, text);
        SetTreeItem(entry, node, EmapNodeImage(*node));
    }
    if (const EmapChildList* children = node->GetChildList()) {
        // A skipped node leaves entry null, which sends its children to the top level. Nothing
        // records visited nodes, so a child list must never lead back to an ancestor.
        for (CEmapNode* child : *children) LoadFromGraph(child, entry, tree, flags, containersOnly);
    }
}

CEmapNode* TreeItemNode(const QTreeWidgetItem* item) {
    if (!item) return nullptr;
    // An entry that was given no node yields an invalid variant, which reads as 0 and so as null.
    return reinterpret_cast<CEmapNode*>(item->data(0, kNodeRole).value<quintptr>());
}

int TreeItemImage(const QTreeWidgetItem* item) {
    if (!item) return -1;
    const QVariant image = item->data(0, kImageRole);
    // Without the validity test an unset image would read as index 0 instead of -1.
    return image.isValid() ? image.toInt() : -1;
}

void SetTreeItem(QTreeWidgetItem* item, CEmapNode* node, int image) {
    item->setData(0, kNodeRole, QVariant::fromValue(reinterpret_cast<quintptr>(node)));
    SetTreeItemImage(item, image);
}

void SetTreeItemImage(QTreeWidgetItem* item, int image) {
    item->setData(0, kImageRole, image);
    // Index and icon change together; an index without a picture, such as -1, clears the old icon.
    item->setIcon(0, EmapImageIcon(image));
}

std::vector<QTreeWidgetItem*> TreeItemsInOrder(QTreeWidget* tree) {
    std::vector<QTreeWidgetItem*> items;
    // The iterator also visits collapsed and hidden entries. The tree still owns the items, so the
    // pointers last only until their entries are deleted.
    for (QTreeWidgetItemIterator it(tree); *it; ++it) items.push_back(*it);
    return items;
}

}  // namespace forms
