#pragma once

// What is dragged when a camera of a DVR is dragged: velmora's device tree
// puts it on the drag, the live views accept drags that carry it, and the
// view's container reads it on the drop.

#include <QByteArray>
#include <QString>

class QMimeData;

namespace tovik::view {

inline const QString kCameraMimeType = QStringLiteral("application/x-velmora-camera");

struct CameraRef {
    int dvr = 0;     // the DVR's slot in the profile, 0..63
    int camera = 0;  // the camera on that DVR, 0..63
    bool operator==(const CameraRef&) const = default;
};

QByteArray EncodeCameraRef(const CameraRef& ref);
// False for anything but two decimal numbers in 0..63 as EncodeCameraRef
// writes them.
bool DecodeCameraRef(const QByteArray& data, CameraRef* ref);

// A new mime-data object for a drag (the drag takes ownership).
QMimeData* MakeCameraMimeData(const CameraRef& ref);
bool HasCameraRef(const QMimeData* data);
bool ReadCameraRef(const QMimeData* data, CameraRef* ref);

}  // namespace tovik::view
