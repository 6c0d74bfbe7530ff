#pragma once

#include <QIcon>
#include <QPixmap>
#include <QTreeWidgetItem>

#include <functional>
#include <string>
#include <vector>

#include "controls/Skin.h"

// The nodes of a live window's DVR tree: each keeps the DVR index (and a
// camera node its camera index) it stands for, and its image pair. Handlers
// read the indexes from the node, never from its position.
namespace qenodvr {

inline constexpr int kDvrRole = Qt::UserRole;
inline constexpr int kImageRole = Qt::UserRole + 1;
inline constexpr int kSelectedImageRole = Qt::UserRole + 2;
inline constexpr int kCameraRole = Qt::UserRole + 3;

// Images of the DVR nodes.
inline constexpr int kTreeImageDvrConnected = 0;
inline constexpr int kTreeImageDvrAdded = 4;
// Images of the camera nodes.
inline constexpr int kTreeImageCameraShown = 9;
inline constexpr int kTreeImageCameraHidden = 8;
inline constexpr int kTreeImageCameraHiddenSelected = 11;
inline constexpr int kTreeImageCameraRefused = 10;
inline constexpr int kTreeImageStopped = 7;
inline constexpr int kTreeImageCountMismatch = 6;

inline QIcon TreeIcon(int image, int selectedImage) {
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(controls::DvrTreeImage(image)), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(controls::DvrTreeImage(selectedImage)), QIcon::Selected);
    return icon;
}

inline void SetNodeImages(QTreeWidgetItem* node, int image, int selectedImage) {
    node->setData(0, kImageRole, image);
    node->setData(0, kSelectedImageRole, selectedImage);
    node->setIcon(0, TreeIcon(image, selectedImage));
}

inline int NodeImage(const QTreeWidgetItem* node) { return node ? node->data(0, kImageRole).toInt() : -1; }
inline int NodeSelectedImage(const QTreeWidgetItem* node) {
    return node ? node->data(0, kSelectedImageRole).toInt() : -1;
}
inline bool IsCameraNode(const QTreeWidgetItem* node) { return node && node->parent() != nullptr; }
inline int NodeDvr(const QTreeWidgetItem* node) { return node ? node->data(0, kDvrRole).toInt() : -1; }
inline int NodeCamera(const QTreeWidgetItem* node) {
    return IsCameraNode(node) ? node->data(0, kCameraRole).toInt() : -1;
}

// The tree's node of a DVR (by the index it stores); null when none.
QTreeWidgetItem* FindDvrNode(const QTreeWidget* tree, int dvr);
// A camera node of the DVR (by the camera it stores); null when none.
QTreeWidgetItem* FindCameraNode(const QTreeWidget* tree, int dvr, int camera);
// The DVR's camera nodes made anew, one per name, each showing whether
// `shown` says a window holds it; the DVR node then shows it connected.
void FillCameraNodes(QTreeWidgetItem* dvrNode, int dvr, const std::vector<std::string>& names,
                     const std::function<bool(int camera)>& shown);
// The DVR's camera nodes deleted; the DVR node shows it stopped.
void ClearCameraNodes(QTreeWidgetItem* dvrNode);

}  // namespace qenodvr
