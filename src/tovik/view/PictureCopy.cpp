/*
 * Moves pixels between QImages for the views: plain 32-bit pictures go through raw row copies, and
 * other formats fall back to QPainter, which converts as it draws. Pictures can also leave here as
 * packed BGR rows or as an encoded file. The functions keep no picture state between calls; only
 * the column map of the stretch outlives one, separately for each thread. The copy and stretch
 * functions write into a bitmap the caller has already sized, so an empty destination makes them
 * return without drawing.
 */
#include "tovik/view/PictureCopy.h"

#include <QBuffer>
#include <QPainter>

#include "platform/OutputFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tovik::view {

namespace {

bool IsPlain32(const QImage& image) { return image.format() == QImage::Format_RGB32; }

}  // namespace

// Both the record's fields and the image are checked, since they are set separately: a record
// saying 640 x 480 around a 320 x 240 image is refused.
bool IsUsablePicture(const DEVICE_IMAGE& image) {
    return image.Width > 0 && image.Height > 0 && image.Width <= kMaxPictureSide &&
           image.Height <= kMaxPictureSide && !image.Image.isNull() && image.Image.width() == image.Width &&
           image.Image.height() == image.Height;
}

QImage BlankPicture(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::black);
    return img;
}

void CopyPicture(const QImage& src, QImage& dst) {
    const int w = std::min(src.width(), dst.width());
    const int h = std::min(src.height(), dst.height());
    if (w <= 0 || h <= 0) return;
    if (IsPlain32(src) && IsPlain32(dst)) {
        const size_t rowBytes = static_cast<size_t>(w) * 4;
        // The non-const bits() detaches dst if its pixels are shared, so copies of the bitmap held
        // elsewhere keep their content; constBits() reads src without that cost.
        uchar* out = dst.bits();
        const uchar* in = src.constBits();
        const qsizetype inStride = src.bytesPerLine();
        const qsizetype outStride = dst.bytesPerLine();
        // One block copy is right only if both rows have the same length and stride. Heights may
        // still differ, because h is already the smaller one.
        if (inStride == outStride && w == dst.width() && w == src.width()) {
            std::memcpy(out, in, static_cast<size_t>(inStride) * h);
            return;
        }
        for (int y = 0; y < h; ++y) std::memcpy(out + y * outStride, in + y * inStride, rowBytes);
        return;
    }
    // Other formats (24-bit pictures) are converted while drawing.
    QPainter p(&dst);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(0, 0), src, QRect(0, 0, w, h));
}

void StretchPicture(const QImage& src, const PixelRect& source, QImage& dst) {
    const int W = dst.width();
    const int H = dst.height();
    if (W <= 0 || H <= 0 || source.w <= 0 || source.h <= 0) return;
    // The raw loop below has no bounds checks of its own, so a part reaching outside src is
    // dropped here and dst stays as it was.
    if (source.x < 0 || source.y < 0 || source.x + source.w > src.width() ||
        source.y + source.h > src.height()) {
        return;
    }
    if (!IsPlain32(src) || !IsPlain32(dst)) {
        QPainter p(&dst);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QRect(0, 0, W, H), src, QRect(source.x, source.y, source.w, source.h));
        return;
    }
    // The column map's storage is kept between frames, so a stretch
    // allocates nothing once the size is known.
    thread_local std::vector<int> columns;
    if (columns.size() < static_cast<size_t>(W)) columns.resize(W);
    for (int x = 0; x < W; ++x) {
        // Multiplying before dividing keeps the fraction: with source.x 10, source.w 4 and W 8,
        // column 5 reads 10 + 20 / 8 = 12. As x stays below W, the result stays below source.x +
        // source.w.
        columns[x] = source.x + static_cast<int>(static_cast<long long>(x) * source.w / W);
    }
    const qsizetype outStride = dst.bytesPerLine();
    uchar* out = dst.bits();
    for (int y = 0; y < H; ++y) {
        const int sy = source.y + static_cast<int>(static_cast<long long>(y) * source.h / H);
        const auto* in = reinterpret_cast<const quint32*>(src.constScanLine(sy));
        auto* row = reinterpret_cast<quint32*>(out + y * outStride);
        for (int x = 0; x < W; ++x) row[x] = in[columns[x]];
    }
}

void PackBgr24(const QImage& src, std::vector<unsigned char>& out) {
    // QImage copies share their pixels, so the plain case costs no pixel copy.
    const QImage plain = IsPlain32(src) ? src : src.convertToFormat(QImage::Format_RGB32);
    const int w = plain.width();
    const int h = plain.height();
    const std::size_t row = std::size_t(w) * 3;
    out.resize(row * std::size_t(h));
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(plain.constScanLine(y));
        unsigned char* o = out.data() + row * std::size_t(y);
        for (int x = 0; x < w; ++x, o += 3) {
            o[0] = uchar(qBlue(in[x]));
            o[1] = uchar(qGreen(in[x]));
            o[2] = uchar(qRed(in[x]));
        }
    }
}

bool SavePictureFile(const QImage& picture, const std::string& path, const char* kind) {
    if (picture.isNull() || path.empty()) return false;
    // Encoding goes to memory first, so an unknown format or a failed encode returns before the
    // path is touched.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, kind)) return false;
    return platform::WriteOutputFile(path, std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

}  // namespace tovik::view
