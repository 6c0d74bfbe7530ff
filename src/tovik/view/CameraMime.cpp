/*
 * Writes a camera reference as two decimal numbers with one space between, so DVR 3 and camera 12
 * travel as "3 12", and reads that form back strictly.
 */
#include "tovik/view/CameraMime.h"

#include <QList>
#include <QMimeData>

namespace tovik::view {

namespace {

constexpr int kLimit = 64;

bool ParseIndex(const QByteArray& text, int* value) {
    if (text.isEmpty() || text.size() > 2) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    // "0" passes but "07" does not, so each index has a single accepted spelling.
    if (text.size() == 2 && text[0] == '0') return false;
    *value = text.toInt();
    return *value < kLimit;
}

}  // namespace

QByteArray EncodeCameraRef(const CameraRef& ref) {
    return QByteArray::number(ref.dvr) + ' ' + QByteArray::number(ref.camera);
}

bool DecodeCameraRef(const QByteArray& data, CameraRef* ref) {
    // split keeps empty parts, so a doubled space gives three parts and is refused. Parsing into a
    // local leaves the caller's reference untouched on failure.
    const QList<QByteArray> parts = data.split(' ');
    CameraRef r;
    if (parts.size() != 2 || !ParseIndex(parts[0], &r.dvr) || !ParseIndex(parts[1], &r.camera)) return false;
    *ref = r;
    return true;
}

QMimeData* MakeCameraMimeData(const CameraRef& ref) {
    auto* data = new QMimeData;
    data->setData(kCameraMimeType, EncodeCameraRef(ref));
    return data;
}

bool HasCameraRef(const QMimeData* data) { return data && data->hasFormat(kCameraMimeType); }

bool ReadCameraRef(const QMimeData* data, CameraRef* ref) {
    return HasCameraRef(data) && DecodeCameraRef(data->data(kCameraMimeType), ref);
}

}  // namespace tovik::view
