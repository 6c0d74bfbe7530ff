/*
 * Finds, builds and clears the nodes of a two-level tree, with DVRs at the top and cameras below.
 * The lookups compare indexes stored in the nodes, so they do not depend on the order of the rows.
 * Filling and clearing both replace the whole set of children and set the DVR node's images to
 * match.
 */
#include "qenodvr-client/libqenodvr/DvrTreeNodes.h"

#include <QTreeWidget>

namespace qenodvr {

QTreeWidgetItem* FindDvrNode(const QTreeWidget* tree, int dvr) {
    if (!tree) return nullptr;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = tree->topLevelItem(i);
        // A node without a stored index reads as 0, so top-level nodes need kDvrRole set or they
        // answer for DVR 0.
        if (NodeDvr(node) == dvr) return node;
    }
    return nullptr;
}

QTreeWidgetItem* FindCameraNode(const QTreeWidget* tree, int dvr, int camera) {
    QTreeWidgetItem* dvrNode = FindDvrNode(tree, dvr);
    if (!dvrNode) return nullptr;
    for (int i = 0; i < dvrNode->childCount(); ++i) {
        QTreeWidgetItem* node = dvrNode->child(i);
        if (NodeCamera(node) == camera) return node;
    }
    return nullptr;
}

void FillCameraNodes(QTreeWidgetItem* dvrNode, int dvr, const std::vector<std::string>& names,
                     const std::function<bool(int camera)>& shown) {
    if (!dvrNode) return;
    // takeChildren only detaches the nodes, so they are deleted here. Pointers to the old camera
    // nodes are invalid afterwards.
    qDeleteAll(dvrNode->takeChildren());
    for (std::size_t c = 0; c < names.size(); ++c) {
        const int camera = static_cast<int>(c);
        // The constructor appends the node to dvrNode, which then owns it.
        auto* node = new QTreeWidgetItem(dvrNode, QStringList(QString::fromStdString(names[c])));
        node->setData(0, kDvrRole, dvr);
        node->setData(0, kCameraRole, camera);
        // With no callback given, each camera is shown as hidden.
        if (shown && shown(camera)) {
            SetNodeImages(node, kTreeImageCameraShown, kTreeImageCameraShown);
        } else {
            SetNodeImages(node, kTreeImageCameraHidden, kTreeImageCameraHiddenSelected);
        }
    }
    SetNodeImages(dvrNode, kTreeImageDvrConnected, kTreeImageDvrConnected);
}

void ClearCameraNodes(QTreeWidgetItem* dvrNode) {
    if (!dvrNode) return;
    qDeleteAll(dvrNode->takeChildren());
    SetNodeImages(dvrNode, kTreeImageStopped, kTreeImageStopped);
}

}  // namespace qenodvr
