/*
 * Converts a decoded picture to packed pixels and draws the on-screen text over them. SetDimension
 * fixes the source size and rebuilds the bitmap, so it has to come before the first frame of a new
 * size. SetFrame writes to the sink's own bitmap and SetFrameInto to the caller's pixels; both
 * check the packet with Fits, then use Convert and DrawOSDOn. The name, corners and time-stamp
 * options persist between frames, while drawn_ holds the texts of the latest picture only.
 */
#include "dorvex/sink/CVideoFrameSink.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>
#include <ctime>

#include "platform/imaging/Yuv420Converter.h"

namespace {

constexpr int kMargin = 10;

// "Arial" at a character height and an average character width in pixels,
// semi-bold, antialiased: Liberation Sans, its width reached by stretching.
QFont MakeFont(int height, int averageWidth) {
    QFont f(QStringLiteral("Liberation Sans"));
    f.setWeight(QFont::DemiBold);
    f.setPixelSize(height);
    f.setStyleStrategy(QFont::PreferAntialias);
    const double natural = QFontMetricsF(f).averageCharWidth();
    // Stretch is a percentage of the natural width: an average of 8 with 7 wanted gives 87.5,
    // rounded to 88. Qt accepts 1 to 4000.
    if (natural > 0) f.setStretch(std::clamp(int(std::lround(averageWidth * 100.0 / natural)), 1, 4000));
    return f;
}

bool IsField(int width, int height) {
    return (width == 640 || width == 704 || width == 720) && (height == 240 || height == 288);
}

int CornerOrDefault(int corner) { return corner >= 0 && corner <= 3 ? corner : 0; }

}  // namespace

CVideoFrameSink::CVideoFrameSink() : converter_(std::make_unique<platform::Yuv420Converter>()) {
    AllocateBitmap();
}

CVideoFrameSink::~CVideoFrameSink() = default;

bool CVideoFrameSink::AllocateBitmap() {
    bitmap_.assign(std::size_t(bitmapWidth_) * std::size_t(bitmapHeight_) * 3, 0);
    // image_ wraps bitmap_'s memory without copying it, so whenever the vector is resized the
    // QImage must be built again. The stride is passed because Qt would otherwise assume rows
    // padded to 4 bytes.
    image_ = QImage(bitmap_.data(), bitmapWidth_, bitmapHeight_, bitmapWidth_ * 3, QImage::Format_BGR888);
    smallFont_ = MakeFont(15, 7);
    largeFont_ = MakeFont(40, 20);
    return !image_.isNull();
}

void CVideoFrameSink::DeallocateBitmap() {
    // The QImage goes first, since it points into the buffer released below.
    image_ = QImage();
    bitmap_.clear();
    bitmap_.shrink_to_fit();
}

bool CVideoFrameSink::SetDimension(int width, int height) {
    // Zero is accepted: image_ is then null, and SetFrame skips converting and drawing.
    if (width < 0 || height < 0) return false;
    if (width == sourceWidth_ && height == sourceHeight_) return true;
    sourceWidth_ = width;
    sourceHeight_ = height;
    bitmapWidth_ = width;
    // A 704x240 field gets a 704x480 bitmap, while Fits and Convert still read 240 source lines.
    bitmapHeight_ = IsField(width, height) ? height * 2 : height;
    DeallocateBitmap();
    AllocateBitmap();
    return true;
}

bool CVideoFrameSink::Fits(const DATA_PACKET* packet) const {
    if (!packet || packet->media_type != DATA_PACKET::kPicture || !packet->data) return false;
    const int w = sourceWidth_, h = sourceHeight_;
    const std::size_t luma = std::size_t(w) * std::size_t(h);
    // At 704x480 this asks for 337920 + 2 * 84480 = 506880 bytes. Odd sizes round the chroma
    // planes down, as Convert does.
    return packet->size >= luma + 2 * (std::size_t(w / 2) * std::size_t(h / 2));
}

void CVideoFrameSink::Convert(const DATA_PACKET* packet, uint8_t* dst, int stride, bool rgb32, std::size_t capacity) {
    const int w = sourceWidth_, h = sourceHeight_;
    if (w <= 0 || h <= 0) return;
    const std::size_t luma = std::size_t(w) * std::size_t(h);
    platform::Yuv420Planes planes;
    planes.y = packet->data;
    planes.u = packet->data + luma;
    planes.v = planes.u + std::size_t(w / 2) * std::size_t(h / 2);
    planes.yStride = w;
    planes.uStride = planes.vStride = w / 2;
    planes.width = w;
    planes.height = h;
    // Conversion and the doubling of a field in one pass.
    converter_->Convert(planes, dst, stride, bitmapWidth_, bitmapHeight_,
                        rgb32 ? platform::PackedFormat::Rgb32 : platform::PackedFormat::Bgr24,
                        platform::ScaleFilter::Linear, capacity);
}

bool CVideoFrameSink::SetFrame(const DATA_PACKET* packet) {
    if (!Fits(packet)) return false;
    // Cleared only after Fits, so a refused packet leaves the earlier picture and its text list in
    // place.
    drawn_.clear();
    if (!image_.isNull()) Convert(packet, bitmap_.data(), bitmapWidth_ * 3, false, 0);
    DrawOSD(packet);
    return true;
}

bool CVideoFrameSink::SetFrameInto(const DATA_PACKET* packet, uint8_t* pixels, int stride, std::size_t capacity) {
    // A negative stride fails here, before it is cast to an unsigned type for the capacity
    // product. A 704x480 target needs a stride of at least 2816 and, at that stride, 1351680
    // bytes.
    if (!Fits(packet) || !pixels || stride < bitmapWidth_ * 4 ||
        capacity < std::size_t(stride) * std::size_t(bitmapHeight_)) {
        return false;
    }
    drawn_.clear();
    QImage target(pixels, bitmapWidth_, bitmapHeight_, stride, QImage::Format_RGB32);
    if (target.isNull()) return false;
    Convert(packet, pixels, stride, true, capacity);
    DrawOSDOn(target, packet);
    return true;
}

bool CVideoFrameSink::SetCameraName(const char* utf8Name, int corner) {
    hasName_ = utf8Name && *utf8Name;
    name_ = hasName_ ? QString::fromUtf8(utf8Name) : QString();
    // Clearing the name keeps the corner that was set last.
    if (hasName_) nameCorner_ = corner;
    return true;
}

bool CVideoFrameSink::SetTimeStamp(int corner, int daylight, bool showMilliseconds) {
    timeCorner_ = corner;
    daylight_ = daylight;
    showMilliseconds_ = showMilliseconds;
    return true;
}

std::string CVideoFrameSink::TimeStampText(const DATA_PACKET& packet, bool showMilliseconds) {
    // The offset is added first and gmtime_r splits the sum, so the text shows the recording's
    // local time whatever zone this machine is in: 0 s with an offset of 3600 gives "70-01-01
    // 01:00:00".
    const std::time_t t = std::time_t(packet.seconds) + packet.timezone_offset;
    std::tm parts{};
    char text[128] = "";
    if (gmtime_r(&t, &parts)) std::strftime(text, sizeof text, "%y-%m-%d %H:%M:%S", &parts);
    if (!showMilliseconds) return text;
    char withMs[160];
    // The division truncates, so 999999 microseconds show as ".999" and never carry into the
    // seconds.
    std::snprintf(withMs, sizeof withMs, "%s.%03d", text, packet.microseconds / 1000);
    return withMs;
}

void CVideoFrameSink::DrawOSD(const DATA_PACKET* packet) { DrawOSDOn(image_, packet); }

void CVideoFrameSink::DrawOSDOn(QImage& target, const DATA_PACKET* packet) {
    if (!hasName_ || target.isNull()) return;
    const int W = bitmapWidth_, H = bitmapHeight_;
    QPainter painter(&target);
    painter.setRenderHint(QPainter::TextAntialiasing);

    auto drawShadowed = [&](const QString& text, int x, int y, const QFontMetrics& m) {
        // y is the top of the text box, but drawText wants the baseline.
        const int base = y + m.ascent();
        painter.setPen(Qt::black);
        // Four black copies, each one pixel off diagonally, outline the white text, which must be
        // painted last.
        for (auto [dx, dy] : {std::pair{1, 1}, std::pair{-1, 1}, std::pair{-1, -1}, std::pair{1, -1}}) {
            painter.drawText(QPoint(x + dx, base + dy), text);
        }
        painter.setPen(Qt::white);
        painter.drawText(QPoint(x, base), text);
        drawn_.push_back({text, QRect(x, y, m.horizontalAdvance(text), m.height()), false});
    };

    // Time stamp.
    painter.setFont(smallFont_);
    const QFontMetrics small(smallFont_);
    QString stamp = QString::fromStdString(TimeStampText(*packet, showMilliseconds_));
    const int stampWidth = small.horizontalAdvance(stamp);
    const int stampHeight = small.height();
    const int tc = CornerOrDefault(timeCorner_);
    int x = (tc == kTopRight || tc == kBottomRight) ? W - stampWidth - kMargin : kMargin;
    int y = (tc == kBottomLeft || tc == kBottomRight) ? H - stampHeight - kMargin : kMargin;
    // Text too large for the picture starts at the margin instead of at a negative position.
    x = std::max(x, kMargin);
    y = std::max(y, kMargin);
    if (daylight_ == 1) stamp += QStringLiteral(", DST");
    drawShadowed(stamp, x, y, small);

    // Camera name: below or above the time stamp when they would collide.
    const int nameWidth = small.horizontalAdvance(name_);
    const int nameHeight = small.height();
    const int nc = CornerOrDefault(nameCorner_);
    const bool bothBottom = nc >= 2 && tc >= 2;
    const bool bothTop = nc <= 1 && tc <= 1;
    int offset = kMargin;
    // The name moves when both texts share a corner, or share an edge and cannot sit side by side:
    // 200 + 150 + 10 = 360 is too much for a width of 352. With a stamp 18 high the offset becomes
    // 33, 5 pixels clear of the stamp's far edge at 28.
    if (nc == tc || (nameWidth + stampWidth + kMargin >= W && (bothBottom || bothTop))) {
        offset = stampHeight + 15;
    }
    x = (nc == kTopRight || nc == kBottomRight) ? W - nameWidth - kMargin : kMargin;
    y = (nc == kBottomLeft || nc == kBottomRight) ? H - nameHeight - offset : offset;
    drawShadowed(name_, std::max(x, kMargin), std::max(y, kMargin), small);

    // Picture status, centred in the large font.
    QString status;
    if (packet->no_signal) status = QStringLiteral("No Signal");
    // Conditions that hold together are joined in a fixed order, as in "No Signal & Masking".
    if (packet->mask_detected) status = status.isEmpty() ? QStringLiteral("Masking") : status + " & Masking";
    if (packet->scene_change) {
        status = status.isEmpty() ? QStringLiteral("Scene Changed") : status + " & Scene Changed";
    }
    if (status.isEmpty()) return;
    painter.setFont(largeFont_);
    const QFontMetrics large(largeFont_);
    const int sw = large.horizontalAdvance(status);
    const int sh = large.height();
    const int sx = (W - sw) / 2;
    const int sy = (H - sh) / 2;
    // A status too big for the picture is neither drawn nor listed. An excess of a single pixel
    // still passes, because -1 / 2 is 0.
    if (sx < 0 || sy < 0) return;
    painter.setPen(Qt::white);
    painter.drawText(QPoint(sx, sy + large.ascent()), status);
    drawn_.push_back({status, QRect(sx, sy, sw, sh), true});
}
