#include "qenodvr-client/RemotePlayback3/SaveImageLogic.h"

#include <QPainter>

namespace playback {

SlotPlace ArrangeSlot(int windowCount, int slot, int width, int height) {
    if (slot < 1 || slot > kSaveSlots) return {};
    const int i = slot - 1;
    int columns = 0;
    if (windowCount == 16) columns = 4;
    if (windowCount == 4) columns = 2;
    if (columns == 0) {
        if (slot != 1) return {};
        return {true, 0, 0, width, height};
    }
    if (i >= columns * columns) return {};
    // The cells leave one pixel between each other and at the edges.
    const int h = (height - (columns + 1)) / columns;
    const int w = (width - (columns + 1)) / columns;
    return {true, (i % columns) * (w + 1) + 1, (i / columns) * (h + 1) + 1, w, h};
}

std::string SlotTarget(const std::string& chosen, int slot) {
    const std::size_t nameStart = chosen.find_last_of('/') == std::string::npos ? 0 : chosen.find_last_of('/') + 1;
    const std::size_t dot = chosen.find_last_of('.');
    std::string base = chosen;
    std::string extension;
    if (dot != std::string::npos && dot >= nameStart) {
        base = chosen.substr(0, dot);
        extension = chosen.substr(dot, 10);
    }
    return base + "-" + std::to_string(slot) + extension;
}

bool IsFieldSize(int width, int height) {
    return (height == 240 && (width == 640 || width == 720 || width == 704)) ||
           (height == 288 && (width == 720 || width == 704));
}

void CrossOut(QImage& picture) {
    if (picture.isNull()) return;
    if (picture.format() != QImage::Format_RGB32) picture = picture.convertToFormat(QImage::Format_RGB32);
    // White hatch lines on black, ANDed over the picture.
    QImage hatch(picture.size(), QImage::Format_RGB32);
    hatch.fill(Qt::black);
    {
        QPainter p(&hatch);
        p.fillRect(hatch.rect(), QBrush(Qt::white, Qt::DiagCrossPattern));
    }
    QPainter p(&picture);
    p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
    p.drawImage(0, 0, hatch);
}

}  // namespace playback
