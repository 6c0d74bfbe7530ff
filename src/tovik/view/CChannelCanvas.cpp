/*
 * Keeps what one video window shows and paints it. Pictures, status changes and analytics records
 * are stored by separate calls; DrawChannel then paints either the picture or a status page, and
 * DrawOverlays adds event marks, analytics and the recording dot. The window state decides first,
 * and the camera status counts only while the window plays. The draw methods are const, yet they
 * update cached texts and layouts, so they share state with one another.
 */
#include "tovik/view/CChannelCanvas.h"

#include "tovik/live/store/CameraImage.h"
#include "tovik/view/AnalyticsGeometry.h"
#include "tovik/view/PictureCopy.h"
#include "tovik/view/ScreenLayout.h"
#include "tovik/view/ViewFonts.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <ctime>

using tovik::view::APoint;
using tovik::view::CellFont;
using tovik::view::FontFace;
using tovik::view::LaidOutText;

namespace {

constexpr int kDefaultWidth = 320;
constexpr int kDefaultHeight = 240;

const QColor kStatusGray(115, 113, 115);
const QColor kOsdGreen(100, 255, 100);
const QColor kRed(255, 0, 0);
const QColor kYellow(255, 255, 0);
const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);

// Red sits in the lowest byte: 0x000080FF gives red 255, green 128, blue 0.
QColor FromColorRef(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Analytics coordinates come from the DVR: scaled, and kept far inside the
// integer range whatever they were.
int Scaled(long long v, float s) {
    // Clamped while still a double, since converting an out-of-range double to int is undefined.
    // The 64-bit parameter lets callers pass sums such as x + w unshortened.
    const double r = static_cast<double>(v) * s;
    return static_cast<int>(std::clamp(r, -16777216.0, 16777216.0));
}

QPoint ScaledPoint(long long x, long long y, float s) { return {Scaled(x, s), Scaled(y, s)}; }

}  // namespace

// Blackens the whole area before anything else, so a text that is empty or too large for the
// target still leaves a plain black page rather than an old picture.
void CChannelCanvas::DrawStatusText(QPainter& p, int W, int H, const char* text, const QColor& color) const {
    p.fillRect(0, 0, W, H, Qt::black);
    const QFont& font = CellFont(FontFace::TimesNewRoman, static_cast<int>(H * 0.19), 0);
    p.setFont(font);
    const QString s = QString::fromLatin1(text);
    // The metrics come from the painter, so the font has to be set before this line.
    const QFontMetrics fm = p.fontMetrics();
    const int x = (W - fm.horizontalAdvance(s)) / 2;
    const int y = (H - fm.height()) / 2;
    if (x < 0 || y < 0 || s.isEmpty()) return;
    status_.Set(s, font);
    status_.Draw(p, x, y, color);
}

CChannelCanvas::CChannelCanvas() { RecreateBitmap(kDefaultWidth, kDefaultHeight); }

void CChannelCanvas::RecreateBitmap(int w, int h) {
    // Windows without a picture all share one black bitmap of the default
    // size: a view of 64 windows costs no memory until pictures arrive.
    static const QImage blank = tovik::view::BlankPicture(kDefaultWidth, kDefaultHeight);
    // Assigning blank only shares its pixels, which is one reason why CopyImageToChannel tests
    // isDetached before it writes into the bitmap.
    bitmap = w == kDefaultWidth && h == kDefaultHeight ? blank : tovik::view::BlankPicture(w, h);
}

// Returns true only when the bitmap has taken the new picture. The first usable picture moves a
// waiting window to PLAY; a stopped or uninitialised one refuses it, though its bitmap may already
// have been recreated as black in the new size.
bool CChannelCanvas::CopyImageToChannel(const DEVICE_IMAGE& image) {
    if (!tovik::view::IsUsablePicture(image)) return false;
    if (bitmap.width() != image.Width || bitmap.height() != image.Height) {
        RecreateBitmap(image.Width, image.Height);
    }
    if (windowState == STATUS_WAIT) windowState = STATUS_PLAY;
    if (windowState != STATUS_PLAY) return false;

    // The stamp is a second count; anything that is not a number counts as 0.
    const double t = image.TimeStampSeconds;
    // The bound of 9.0e18 lies just under the 64-bit limit, so the inner cast is defined; the
    // result is then cut to 32 bits.
    pictureTime = std::isfinite(t) && std::fabs(t) < 9.0e18
                      ? static_cast<uint32_t>(static_cast<long long>(t))
                      : 0;
    eventFlags = image.EventFlags;
    featureFlags = image.FeatureFlags;
    recordStatus = image.RecordStatus;

    // A picture a stream lent (DeviceImageGet) shares its record's pixels,
    // which the stream never writes while anyone shares them: keeping a
    // reference is the copy. Any other picture is the caller's, free to go
    // as soon as the call returns: its pixels are copied.
    const bool lent = image.Source && image.Source->picture.constBits() == image.Image.constBits();
    // A zoomed picture needs pixels of its own because it is stretched, and a lent one in another
    // format has to be converted first.
    if (!zoom && lent && image.Image.format() == QImage::Format_RGB32) {
        bitmap = image.Image;
        return true;
    }
    // Pixels of our own: never write through into the caller's picture.
    if (!bitmap.isDetached() || bitmap.format() != QImage::Format_RGB32) {
        bitmap = QImage(image.Width, image.Height, QImage::Format_RGB32);
    }
    if (!zoom) {
        tovik::view::CopyPicture(image.Image, bitmap);
    } else {
        // The zoom picks a source rectangle of the picture and stretches it over the bitmap, so
        // zooming does not change the bitmap's size.
        tovik::view::StretchPicture(
            image.Image, tovik::view::CanvasZoomSource(image.Width, image.Height, zoomRate, zoomX, zoomY),
            bitmap);
    }
    return true;
}

// Returns whether the state changed; setting the same state again does nothing. Only STOP clears
// data: the picture turns black at its present size, and events and analytics records go, so that
// old ones do not reappear when the window plays again.
bool CChannelCanvas::SetChannelStatus(int32_t state) {
    if (state == windowState) return false;
    windowState = state;
    if (state == STATUS_STOP) {
        cameraStatus = CAMERA_STATUS_NORMAL;
        eventFlags = 0;
        RecreateBitmap(bitmap.width(), bitmap.height());
        lineCrossing = {};
        missingObjects = {};
        unattendedObjects = {};
        flowCounting = {};
    }
    return true;
}

bool CChannelCanvas::SetCameraStatus(int32_t status, int32_t mark) {
    // Compared before the members are overwritten; afterwards the difference would be lost.
    const bool changed = status != cameraStatus || mark != motionMark;
    cameraStatus = status;
    motionMark = mark;
    // A waiting window shows its camera's trouble even when that trouble is
    // what it last knew (a window waiting again after a reconnect).
    if (windowState == STATUS_WAIT && status != CAMERA_STATUS_NORMAL) {
        // DrawChannel looks at the camera status only in PLAY, so without this switch the window
        // would go on showing "Waiting ...".
        windowState = STATUS_PLAY;
        return true;
    }
    return changed;
}

// The formatted text is kept and rebuilt only when the second or the local flag changes, so
// repaints of the same picture skip the time conversion. Both belong to the key, since one stamp
// reads differently with and without the flag.
void CChannelCanvas::DrawTimeStamp(QPainter& p, int W, int H) const {
    const int32_t local = featureFlags & IMAGE_FEATURE_LOCAL_TIMESTAMP;
    if (stampTime_ != pictureTime || stampFlags_ != local) {
        // A stamp flagged local is already local: format it as it is.
        const time_t t = pictureTime;
        struct tm parts {};
        const bool ok = local ? gmtime_r(&t, &parts) != nullptr : localtime_r(&t, &parts) != nullptr;
        char text[64] = {};
        // If the conversion failed, text keeps its zeros and the stamp becomes an empty string.
        if (ok) strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
        stampString_ = QString::fromLatin1(text);
        stampTime_ = pictureTime;
        stampFlags_ = local;
    }
    // H / 15 and W / 15 are integer divisions: a 320 x 240 target gives 16 * 1.5 = 24 and 21 * 0.5
    // = 10 after truncation.
    const QFont& font = CellFont(FontFace::Arial, static_cast<int>((H / 15) * 1.5), static_cast<int>((W / 15) * 0.5));
    stamp_.Set(stampString_, font);
    p.setFont(font);
    // Measured back from the lower right corner, so Set must have run first. A target smaller than
    // the text gets no stamp.
    const int a = W - stamp_.Width() - 1;
    const int b = H - stamp_.Height() - 1;
    if (a < 0 || b < 0) return;
    // The black copy one pixel further left and lower stays visible beside the green text and sets
    // it off from bright pictures.
    stamp_.Draw(p, a - 10, b - 3, kBlack);
    stamp_.Draw(p, a - 9, b - 4, kBlack);
    stamp_.Draw(p, a - 9, b - 4, kOsdGreen);
}

// w and h only set the font size; the name stays at the top left. The converted string is kept
// until cameraName changes.
void CChannelCanvas::DrawCameraName(QPainter& p, int w, int h, bool osd) const {
    const QFont& font = CellFont(FontFace::Arial, static_cast<int>((h / 15) * 1.7), static_cast<int>((w / 15) * 0.7));
    p.setFont(font);
    // The feature flag comes from the last accepted picture, so both it and the caller's OSD
    // switch have to allow the name.
    if (!osd || !(featureFlags & IMAGE_SHOW_CAMERA_NAME) || cameraName.empty()) return;
    if (nameSource_ != cameraName) {
        nameSource_ = cameraName;
        nameString_ = QString::fromStdString(cameraName);
    }
    name_.Set(nameString_, font);
    name_.Draw(p, 3, 0, kBlack);
    name_.Draw(p, 4, 1, kBlack);
    name_.Draw(p, 4, 1, kOsdGreen);
}

// A window state that is not listed paints nothing at all, not even a black background.
void CChannelCanvas::DrawChannel(QPainter& p, int W, int H, bool osd) const {
    switch (windowState) {
    case STATUS_NOTINIT:
    case STATUS_STOP:
        DrawStatusText(p, W, H, "STOP", kStatusGray);
        return;
    case STATUS_WAIT:
        DrawStatusText(p, W, H, "Waiting ...", kStatusGray);
        // Status pages size the name for 320 x 240 whatever the target, giving font values 27 and
        // 14; over a live picture it grows with the window.
        DrawCameraName(p, kDefaultWidth, kDefaultHeight, osd);
        return;
    case STATUS_PLAY:
        break;
    default:
        return;
    }

    switch (cameraStatus) {
    case CAMERA_STATUS_NORMAL:
        p.drawImage(QRect(0, 0, W, H), bitmap);
        if (osd && (featureFlags & IMAGE_DRAW_TIME)) DrawTimeStamp(p, W, H);
        DrawCameraName(p, W, H, osd);
        return;
    case CAMERA_STATUS_NOSIGNAL: DrawStatusText(p, W, H, "No Signal", kWhite); break;
    case CAMERA_STATUS_DISABLE: DrawStatusText(p, W, H, "Disable", kStatusGray); break;
    case CAMERA_STATUS_FAILED:
    // The empty text makes this a black page without words.
    case CAMERA_STATUS_OTHER_FAIL: DrawStatusText(p, W, H, "", kRed); break;
    case CAMERA_STATUS_CONNECTION: DrawStatusText(p, W, H, "Connecting...", kRed); break;
    case CAMERA_STATUS_AUTHENTICATE_FAIL: DrawStatusText(p, W, H, "Authentication Fail", kRed); break;
    case CAMERA_STATUS_RESOLUTION_FAIL: DrawStatusText(p, W, H, "Resolution Fail", kRed); break;
    // An unknown camera status paints no background, only the camera name below.
    default: break;
    }
    DrawCameraName(p, kDefaultWidth, kDefaultHeight, osd);
}

// Adds the marks of a playing window and puts the painter's state back at the end. Missing signal
// suppresses event marks and analytics but not the recording dot, which has its own test.
void CChannelCanvas::DrawOverlays(QPainter& p, int W, int H, bool osd, bool frame, uint32_t nowTick) const {
    if (windowState != STATUS_PLAY) return;
    const float s = W / 320.0f;
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The width follows the target: 12 at W 640. Below W 54 it truncates to 0, which Qt draws as a
    // one-pixel line.
    const QPen borderPen(FromColorRef(borderColor), static_cast<int>(s * 6), Qt::SolidLine, Qt::SquareCap,
                         Qt::MiterJoin);

    if (cameraStatus != CAMERA_STATUS_NOSIGNAL) {
        const QFont& font = CellFont(FontFace::Arial, static_cast<int>((H / 15) * 1.5), static_cast<int>((W / 15) * 0.5));
        p.setFont(font);
        auto drawFrame = [&] {
            p.setPen(borderPen);
            p.drawRect(QRect(1, 1, W - 3, H - 3));
        };
        // The parameter s is the text here and hides the scale s outside. Rows are fractions of H,
        // at 24, 48 and 72 for H 240, so all three marks can show together. Black copies at x 3
        // and 4 form an edge left of the coloured one at 5.
        auto mark = [&](LaidOutText& text, const char* s, double row, const QColor& color) {
            text.Set(QString::fromLatin1(s), font);
            const int y = static_cast<int>(H * row);
            text.Draw(p, 3, y, kBlack);
            text.Draw(p, 4, y, kBlack);
            text.Draw(p, 5, y, color);
        };
        // Motion needs the picture's event flag and a non-zero motionMark together; either one
        // alone shows nothing.
        if ((eventFlags & CAMERA_EVENT_FLAG_MOTION) && motionMark != 0) {
            if (frame) drawFrame();
            if (osd) mark(marks_[0], "Motion", 0.1, kRed);
        }
        // Masking and scene changes are shown whatever the OSD switch: an
        // operator must always see that the picture is not the scene.
        if (eventFlags & CAMERA_EVENT_FLAG_MASK) {
            if (frame) drawFrame();
            mark(marks_[1], "Masking", 0.2, kWhite);
        }
        if (eventFlags & CAMERA_EVENT_FLAG_SCENE_CHANGED) {
            if (frame) drawFrame();
            mark(marks_[2], "Scene Changed", 0.3, kWhite);
        }
        if (analytics) DrawAnalytics(p, W, H, nowTick);
    }

    if (osd && recordStatus != 0) {
        // A default QColor is invalid. An unlisted record status leaves it so, and no dot is
        // drawn.
        QColor dot;
        switch (recordStatus) {
        case CAMERA_RECORD_NO_RECORD: dot = QColor(128, 128, 128); break;
        case CAMERA_RECORD_FULL_RECORD: dot = QColor(255, 128, 64); break;
        case CAMERA_RECORD_EVENT_NO_RECORD: dot = QColor(0, 255, 0); break;
        case CAMERA_RECORD_EVENT_RECORD: dot = QColor(255, 0, 0); break;
        default: break;
        }
        if (dot.isValid()) {
            // Both axes are derived from W, which keeps the dot round in a window of any shape.
            // For W 320, r is 5 and the corners are (293, 5) and (315, 27), a dot 22 pixels
            // across.
            const int r = static_cast<int>(s * 5);
            const int x1 = W - r;
            const int x2 = static_cast<int>(W - 0.1 * W + r);
            const int y1 = r;
            const int y2 = static_cast<int>(0.1 * W - r);
            p.setPen(QPen(kBlack, 1));
            p.setBrush(dot);
            // QRect built from two points includes the second one, hence the - 1; min and max keep
            // the corners in order for tiny targets.
            p.drawEllipse(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                                QPoint(std::max(x1, x2) - 1, std::max(y1, y2) - 1)));
        }
    }
    p.restore();
}

// Records use a space 320 units wide, and the one scale s applies to x and y alike. Lines whose
// arrows cannot be placed are skipped whole, without stopping the rest.
void CChannelCanvas::DrawAnalytics(QPainter& p, int W, int H, uint32_t nowTick) const {
    using namespace tovik::view;
    const float s = W / 320.0f;
    p.setBrush(Qt::NoBrush);
    auto arrowPolyline = [&](const Triangle& t, const QColor& color) {
        p.setPen(QPen(color, 1));
        const QPoint pts[4] = {ScaledPoint(t[0].x, t[0].y, s), ScaledPoint(t[1].x, t[1].y, s),
                               ScaledPoint(t[2].x, t[2].y, s), ScaledPoint(t[0].x, t[0].y, s)};
        p.drawPolyline(pts, 4);
    };
    auto line = [&](int x1, int y1, int x2, int y2, const QColor& color) {
        p.setPen(QPen(color, 1));
        p.drawLine(ScaledPoint(x1, y1, s), ScaledPoint(x2, y2, s));
    };

    // Line crossing: only for `duration` seconds after it was reported.
    const long long elapsed = static_cast<uint32_t>(nowTick - lineCrossingTick);
    // Ticks are milliseconds here. The 64-bit product cannot overflow for any duration, and a
    // negative duration shows nothing.
    if (elapsed <= static_cast<long long>(lineCrossing.duration) * 1000) {
        const LINE_CROSSING_INFO& lc = lineCrossing;
        struct Half {
            int ori, x1, y1, x2, y2;
            QColor color;
        };
        const Half halves[2] = {
            {lc.start_line_ori, lc.start_line_start_x, lc.start_line_start_y, lc.start_line_end_x,
             lc.start_line_end_y, kYellow},
            {lc.finish_line_ori, lc.finish_line_start_x, lc.finish_line_start_y, lc.finish_line_end_x,
             lc.finish_line_end_y, kRed},
        };
        for (const Half& h : halves) {
            LineKind kind;
            DirectionArrows arrows;
            if (!ClassifyLine(h.x1, h.y1, h.x2, h.y2, &kind)) continue;
            if (!MakeDirectionArrows(kind, h.ori, h.x1, h.y1, h.x2, h.y2, W, H, &arrows)) continue;
            arrowPolyline(arrows.arrows[0], h.color);
            line(h.x1, h.y1, h.x2, h.y2, h.color);
        }
    }

    auto areas = [&](const OBJECT_AERA* objects, int32_t count, const QColor& inner) {
        // The count is limited again here because the arrays hold 8 entries and a larger count
        // would read past them.
        const int n = std::clamp(count, 0, 8);
        for (int i = 0; i < n; ++i) {
            // Widened to 64 bits so that x + w and y + h cannot overflow on extreme device values;
            // Scaled clamps the result.
            const long long x = objects[i].x, y = objects[i].y, w = objects[i].w, h = objects[i].h;
            auto outline = [&](long long l, long long t, long long r, long long b, const QColor& c) {
                p.setPen(QPen(c, 1));
                const QPoint pts[5] = {ScaledPoint(l, t, s), ScaledPoint(r, t, s), ScaledPoint(r, b, s),
                                       ScaledPoint(l, b, s), ScaledPoint(l, t, s)};
                p.drawPolyline(pts, 5);
            };
            outline(x, y, x + w, y + h, kRed);
            // The second outline lies one analytics unit further in, not one pixel: at W 640 the
            // two are 2 pixels apart.
            outline(x + 1, y + 1, x + w - 1, y + h - 1, inner);
        }
    };
    areas(missingObjects.object, missingObjects.Count, kYellow);
    areas(unattendedObjects.object, unattendedObjects.Count, kWhite);

    const int lines = std::clamp(flowCounting.Count, 0, 2);
    if (lines == 0) return;
    const QFont& labelFont = ContextDefaultFont();
    p.setFont(labelFont);
    const QFontMetrics fm = p.fontMetrics();
    for (int i = 0; i < lines; ++i) {
        const FLOW_COUNT_LINE& fl = flowCounting.ref_line[i];
        LineKind kind;
        DirectionArrows arrows;
        if (!ClassifyLine(fl.start_x, fl.start_y, fl.end_x, fl.end_y, &kind)) continue;
        if (!MakeDirectionArrows(kind, fl.ori, fl.start_x, fl.start_y, fl.end_x, fl.end_y, W, H, &arrows)) {
            continue;
        }
        // The mask keeps each part in the 0 to 255 that QColor accepts; 256 becomes 0.
        line(fl.start_x, fl.start_y, fl.end_x, fl.end_y,
             QColor(fl.color_r & 0xFF, fl.color_g & 0xFF, fl.color_b & 0xFF));
        // Colours follow the direction in both branches: negative is red and positive yellow.
        if (fl.ori == ORI_TWO_WAY) {
            arrowPolyline(arrows.arrows[0], kRed);
            arrowPolyline(arrows.arrows[1], kYellow);
        } else {
            arrowPolyline(arrows.arrows[0], fl.ori == ORI_NEGATIVE ? kRed : kYellow);
        }

        // Places one count at an end of the line, "B" below and right of the end point, "A" above
        // and left of the start point, so that the texts keep off the line's ends.
        auto label = [&](int32_t count, int px, int py, bool atEnd) {
            const QString text = QString::fromLatin1(atEnd ? "B %1" : "A %1").arg(count);
            LaidOutText& laid = flowLabels_[2 * i + (atEnd ? 1 : 0)];
            laid.Set(text, labelFont);
            // The width is an estimate, characters times average width; the same value serves the
            // clamp and the shift of "A" to the left.
            const int tw = static_cast<int>(text.size()) * fm.averageCharWidth();
            const int th = fm.height();
            const int x = ClampLabel(W, px, tw);
            const int y = ClampLabel(H, py, th);
            if (atEnd) {
                // The black copies surround (4, 4), where the white text follows, and give it a
                // dark outline.
                for (const QPoint o : {QPoint(5, 5), QPoint(3, 5), QPoint(3, 3), QPoint(5, 3), QPoint(2, 4),
                                       QPoint(2, 4)}) {
                    laid.Draw(p, x + o.x(), y + o.y(), kBlack);
                }
                laid.Draw(p, x + 4, y + 4, kWhite);
            } else {
                const int X = x - tw;
                const int Y = y - th;
                for (const QPoint o : {QPoint(-3, -3), QPoint(-5, -3), QPoint(-5, -5), QPoint(-3, -5),
                                       QPoint(-6, -4), QPoint(-6, -4)}) {
                    laid.Draw(p, X + o.x(), Y + o.y(), kBlack);
                }
                laid.Draw(p, X - 4, Y - 4, kWhite);
            }
        };
        // A negative count suppresses its label, while 0 is shown.
        if (fl.positive_count >= 0) label(fl.positive_count, Scaled(fl.end_x, s), Scaled(fl.end_y, s), true);
        if (fl.negative_count >= 0) label(fl.negative_count, Scaled(fl.start_x, s), Scaled(fl.start_y, s), false);
    }
}

// The tick is stored with the record because DrawAnalytics measures the duration from it; a new
// report restarts the time. A camera number out of range leaves the previous record and tick in
// place.
void CChannelCanvas::StoreLineCrossing(const LINE_CROSSING_INFO& info, uint32_t nowTick) {
    if (info.Camera < 0 || info.Camera >= TOVIK_MAX_CHANNEL) return;
    lineCrossingTick = nowTick;
    lineCrossing = info;
}

namespace {

// Clears the target first, so entries beyond the new count hold zeros. For that reason info must
// not be the same object as into. A count of 12 is stored as 8, and one of 0 or less empties the
// record.
template <typename Info>
void StoreAreas(Info& into, const Info& info) {
    if (info.Camera < 0 || info.Camera >= TOVIK_MAX_CHANNEL) return;
    into = {};
    into.Camera = info.Camera;
    into.Count = std::clamp(info.Count, 0, 8);
    std::copy_n(info.object, into.Count, into.object);
}

}  // namespace

void CChannelCanvas::StoreMissingObjects(const MISSING_OBJECT_INFO& info) { StoreAreas(missingObjects, info); }

void CChannelCanvas::StoreUnattendedObjects(const UNATTENDED_OBJECT_INFO& info) {
    StoreAreas(unattendedObjects, info);
}

// Follows the same steps as StoreAreas, with room for 2 lines instead of 8 areas.
void CChannelCanvas::StoreFlowCounting(const FLOW_COUNTING_INFO& info) {
    if (info.Camera < 0 || info.Camera >= TOVIK_MAX_CHANNEL) return;
    flowCounting = {};
    flowCounting.Camera = info.Camera;
    flowCounting.Count = std::clamp(info.Count, 0, 2);
    std::copy_n(info.ref_line, flowCounting.Count, flowCounting.ref_line);
}
