/*
 * Implements the live view on top of SplitView, whose overrides here supply layout, pictures, keys
 * and timers. Two numberings run through the code: a channel picks a canvas in canvases_, a window
 * position picks an entry of posMap_ and layout_, and posMap_ leads from position to channel.
 * Setters store into a channel's canvas, which DrawPicture and the snapshot members read later.
 * Motion-to-zoom timers carry their server and device in the timer number, built by MotionTimerId
 * and taken apart by OtherTimer.
 */
#include "tovik/view/MultiChannelView.h"

#include "platform/HiddenWindow.h"

#include "tovik/view/CameraMime.h"
#include "tovik/view/PictureCopy.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QPainter>

#include <algorithm>
#include <climits>

namespace tovik::view {

namespace {

// Channel and window arguments are tested as unsigned values, so negative
// ones are out of range too.
bool OutOfRange(long v) { return static_cast<unsigned long>(v) >= static_cast<unsigned long>(kWindowCount); }

// Motion-to-zoom timers are numbered 1000 * server + device + 1001 and the
// expiry event decodes the pair from that number, so only pairs that survive
// the round trip, and never collide with the view's own timers, are taken.
bool MotionTimerId(long serverno, long devno, unsigned* id) {
    // Server 3 with device 5 gives 4006. Device 998 is the last that fits: 999 on server 3 would
    // give 5000, which decodes as server 4, device -1. The server limit keeps the number within a
    // 32-bit long.
    if (serverno < 0 || serverno > 1000000 || devno < -1 || devno > 998) return false;
    const long value = 1000 * serverno + devno + 1001;
    // Server 0 with device -1 passes the test above but gives exactly 1000, which OtherTimer
    // skips.
    if (value <= 1000) return false;
    *id = static_cast<unsigned>(value);
    return true;
}

QRect ToQRect(const PixelRect& r) { return QRect(r.x, r.y, r.w, r.h); }

// Caps the value before the cast, so a huge unsigned size does not turn into a negative int.
int ClampToInt(unsigned long v) { return static_cast<int>(std::min<unsigned long>(v, INT_MAX)); }

}  // namespace

MultiChannelView::MultiChannelView(QWidget* parent, platform::Clock& clock)
    : SplitView(parent, clock, kZoomMode) {
    // While the SplitView constructor runs, virtual calls do not reach the overrides of this
    // class, so the first layout is built here.
    LayOut(mode_);
    setAcceptDrops(true);
    UpdateUncovered();
}

MultiChannelView::~MultiChannelView() = default;

QSize MultiChannelView::ChannelPictureSize(int ch) const {
    const QSize none(0, 0);
    if (OutOfRange(ch)) return none;
    if (IsZoomMode()) return ChannelAt(selected_) == ch ? QSize(-1, -1) : none;
    const int pos = PositionOf(ch);
    // A channel may hold a position beyond the windows of the current mode. It keeps that position
    // but is not shown.
    if (pos < 0 || pos >= SplitWindows(mode_)) return none;
    const QRect picture = ToQRect(PlaceCell(layout_.rect[pos], width(), height(), false).picture);
    return picture.isEmpty() ? none : picture.size();
}

void MultiChannelView::SetAllAnalytics(bool on) {
    for (CChannelCanvas& c : canvases_) c.analytics = on;
}

// --- the live view's side of SplitView ---

int MultiChannelView::WindowCount(int mode) const { return SplitWindows(mode); }

bool MultiChannelView::SettableMode(int mode) const { return IsScreenMode(mode); }

void MultiChannelView::LayOut(int mode) {
    BuildScreenLayout(mode, layout_);
    // The zoom mode entered by ChangeScreenMode shows no window until it is
    // left; its one rectangle is a 640 x 480 picture fitted in.
    if (mode == kZoomMode) layout_.rect[0] = FitPicture(width(), height(), 640, 480, zoomIndex_ == kFullZoomIndex);
}

QSize MultiChannelView::PictureSize(int ch) const {
    if (OutOfRange(ch)) return {};
    return QSize(canvases_[ch].Width(), canvases_[ch].Height());
}

void MultiChannelView::DrawPicture(QPainter& p, int ch, int W, int H) {
    const CChannelCanvas& c = canvases_[ch];
    c.DrawChannel(p, W, H, osd_);
    // The overlays come second so that they lie over the picture. Snapshots call DrawChannel alone
    // and so carry no overlays.
    c.DrawOverlays(p, W, H, osd_, frames_, TickCount());
}

bool MultiChannelView::CanEnlarge(int ch) const { return !OutOfRange(ch); }

bool MultiChannelView::ReportsRightClick(int ch) const {
    return !OutOfRange(ch) && canvases_[ch].windowState >= STATUS_STOP;
}

void MultiChannelView::ZoomSwitched(long, bool on, bool) { SetAllAnalytics(on); }

void MultiChannelView::KeyPressed(int key) {
    if (key == Qt::Key_F2) {
        osd_ = !osd_;
        update();
    } else if (key == Qt::Key_F3) {
        frames_ = !frames_;
        update();
    }
}

void MultiChannelView::OtherTimer(unsigned id) {
    if (id <= 1000) return;
    // Reverses MotionTimerId: 4006 gives 4 - 1 = 3 for the server and 6 - 1 = 5 for the device;
    // 2000 gives server 1, device -1.
    const long serverno = static_cast<long>(id / 1000) - 1;
    const long devno = static_cast<long>(id % 1000) - 1;
    FireTo(sink_, [&](MultiChannelViewEvents& s) { s.OnDeselectMotion2Zoom(serverno, devno); });
}

// --- IMPCView2 ---

HRESULT MultiChannelView::DragMode(long mode) {
    dragMode_ = mode == 1;
    return S_OK;
}

HRESULT MultiChannelView::GetMousePosCH(long* Pos, long* ch) {
    if (!Pos || !ch) return E_POINTER;
    const std::optional<QPoint> at = Cursor();
    // With no known cursor, or none over a window, Pos is negative and ch is -1. The call still
    // succeeds, so callers must test the values.
    const int hit = at ? HitTest(*at) : -1;
    *Pos = hit;
    *ch = hit >= 0 ? posMap_[hit] : -1;
    return S_OK;
}

HRESULT MultiChannelView::ChannelOsdSet(long ViewChannel, const std::string& CameraName, long OsdFlags, long BorderColor) {
    if (OutOfRange(ViewChannel)) return E_FAIL;
    CChannelCanvas& c = canvases_[ViewChannel];
    c.cameraName = CameraName;
    c.osdFlags = static_cast<int32_t>(OsdFlags);
    c.borderColor = static_cast<uint32_t>(BorderColor);
    return S_OK;
}

HRESULT MultiChannelView::ChannelCameraSet(long ViewChannel, long CameraStatus, long CameraMotionMark) {
    if (OutOfRange(ViewChannel)) return E_FAIL;
    // Containers restate every camera's state whenever a device reports; an
    // unchanged state leaves the window as it is drawn.
    if (canvases_[ViewChannel].SetCameraStatus(static_cast<int32_t>(CameraStatus),
                                               static_cast<int32_t>(CameraMotionMark))) {
        RepaintChannel(static_cast<int>(ViewChannel));
    }
    return S_OK;
}

HRESULT MultiChannelView::SwapWindow(long win1, long win2) {
    if (OutOfRange(win1) || OutOfRange(win2)) return S_OK;
    // Only the position map changes: each channel keeps its canvas, with its picture and zoom
    // settings. Windows out of range are ignored with S_OK.
    std::swap(posMap_[win1], posMap_[win2]);
    return S_OK;
}

HRESULT MultiChannelView::PosSelectCH(long ch) {
    if (ch == -1) {
        Deselect();
        return S_OK;
    }
    // A channel that cannot be selected now is no error: the selection stays as it was and the
    // caller gets S_OK.
    if (OutOfRange(ch) || IsZoomMode() || canvases_[ch].windowState < STATUS_STOP) return S_OK;
    const int pos = PositionOf(static_cast<int>(ch));
    if (pos < 0) return S_OK;
    // The old position is kept because its window must be repainted too, to lose its selection
    // mark.
    const int previous = selected_;
    selected_ = pos;
    RepaintChannel(static_cast<int>(ch));
    RepaintChannel(ChannelAt(previous));
    Timers().SetTimer(kSelectionTimer, kSelectionTimeoutMs);
    return S_OK;
}

void MultiChannelView::RenderSnapshot(int ch) {
    const CChannelCanvas& c = canvases_[ch];
    // snapshot_ is a working image shared by both snapshot members and is allocated again only
    // when the picture size changes. Its content lasts until the next call.
    if (snapshot_.size() != c.bitmap.size()) snapshot_ = QImage(c.bitmap.size(), QImage::Format_RGB32);
    // QImage copies on write, so painting here detaches snapshot_ from an image that SnapShotEx
    // handed out earlier, and the caller's picture does not change.
    QPainter p(&snapshot_);
    c.DrawChannel(p, c.Width(), c.Height(), osd_);
}

HRESULT MultiChannelView::SnapshotFullView(QPainter* Hdc, unsigned long Width, unsigned long Height) {
    if (!Hdc || Width == 0 || Height == 0) return E_INVALIDARG;
    const double w = ClampToInt(Width);
    const double h = ClampToInt(Height);
    const int count = SplitWindows(mode_);
    for (int i = 0; i < count; ++i) {
        const LayoutRect& r = layout_.rect[i];
        // The layout holds fractions of the view: left 0.5 and right 1 on a width of 704 give x
        // 352 and width 352. Results are cut to whole pixels.
        const QRect target(static_cast<int>(r.left * w), static_cast<int>(h * r.top),
                           static_cast<int>((r.right - r.left) * w), static_cast<int>((r.bottom - r.top) * h));
        const int ch = posMap_[i];
        // A window without a channel is still filled, so that earlier content of the caller's
        // surface does not show through.
        if (OutOfRange(ch)) {
            Hdc->fillRect(target, Qt::black);
            continue;
        }
        RenderSnapshot(ch);
        Hdc->drawImage(target, snapshot_);
    }
    return S_OK;
}

HRESULT MultiChannelView::SetImage(long ViewChannel, const DEVICE_IMAGE* Info) {
    if (OutOfRange(ViewChannel)) return E_FAIL;
    if (!Info) return E_POINTER;
    // The record is tested before the canvas is touched, so an unusable frame leaves the previous
    // picture in place.
    if (!IsUsablePicture(*Info)) return E_INVALIDARG;
    canvases_[ViewChannel].CopyImageToChannel(*Info);
    RepaintChannel(static_cast<int>(ViewChannel));
    return S_OK;
}

HRESULT MultiChannelView::SetCHStatus(long ch, long chdata) {
    if (OutOfRange(ch)) return E_FAIL;
    if (canvases_[ch].SetChannelStatus(static_cast<int32_t>(chdata))) RepaintChannel(static_cast<int>(ch));
    return S_OK;
}

HRESULT MultiChannelView::SnapShotEx(long Camera, double* pos_left, double* pos_right, double* pos_top,
                              double* pos_bottom, QImage* Bitmap) {
    if (OutOfRange(Camera)) return E_FAIL;
    if (!pos_left || !pos_right || !pos_top || !pos_bottom || !Bitmap) return E_POINTER;
    LayoutRect r;
    int ch;
    // Outside the zoom mode Camera is a window position, not a channel: if posMap_[2] is 7, Camera
    // 2 yields the picture of channel 7. In the zoom mode Camera is only range-checked, and the
    // selected window's channel is returned with the whole view as its rectangle.
    if (IsZoomMode()) {
        r = {0, 0, 1, 1};
        ch = ChannelAt(selected_);
    } else {
        r = layout_.rect[Camera];
        ch = posMap_[Camera];
    }
    // A position can be without a channel. The outputs are written only after this test, so they
    // stay unchanged on failure.
    if (OutOfRange(ch)) return E_FAIL;
    RenderSnapshot(ch);
    *pos_left = r.left;
    *pos_right = r.right;
    *pos_top = r.top;
    *pos_bottom = r.bottom;
    *Bitmap = snapshot_;
    return S_OK;
}

// The duration is in seconds: 30 sets a timer of 30000 ms. The product is formed in 64 bits
// because a 32-bit long would overflow above 2147483 seconds. Negative durations become 0.
HRESULT MultiChannelView::SetMotion2Zoom(long serverno, long devno, long duration) {
    unsigned id;
    if (!MotionTimerId(serverno, devno, &id)) return E_INVALIDARG;
    // Window timers run for at most about 24.8 days.
    const long long ms =
        std::clamp<long long>(static_cast<long long>(duration) * 1000, 0, platform::kTimerMaximumMs);
    Timers().SetTimer(id, static_cast<unsigned>(ms));
    return S_OK;
}

HRESULT MultiChannelView::SetMotion2ZoomLock(long serverno, long devno, long Index) {
    if (OutOfRange(Index)) return E_FAIL;
    unsigned id;
    if (!MotionTimerId(serverno, devno, &id)) return E_INVALIDARG;
    // The timer number is the one SetMotion2Zoom uses for the same pair, so a pair has one timer
    // for both purposes. The lock time of 86400000 ms is 24 hours.
    Timers().SetTimer(id, kMotionLockMs);
    // Index selects only the flag that GetMotion2ZoomLockPosCH reports. Nothing ties it to the
    // server and device, so the unlock call must repeat all three values.
    zoomLocks_[Index] = true;
    return S_OK;
}

HRESULT MultiChannelView::SetMotion2ZoomUnlock(long serverno, long devno, long Index) {
    if (OutOfRange(Index)) return E_FAIL;
    unsigned id;
    if (!MotionTimerId(serverno, devno, &id)) return E_INVALIDARG;
    // The timer goes first, so that its expiry does not report the same pair again after the event
    // below.
    Timers().KillTimer(id);
    // This is the event an expired timer sends, fired here whether or not the pair was locked. The
    // flag is cleared afterwards, so a handler that reads the lock status still gets 1 for a
    // locked window.
    FireTo(sink_, [&](MultiChannelViewEvents& s) { s.OnDeselectMotion2Zoom(serverno, devno); });
    zoomLocks_[Index] = false;
    return S_OK;
}

HRESULT MultiChannelView::GetMotion2ZoomLockPosCH(long Index, long* LockStatus) {
    if (OutOfRange(Index)) return E_FAIL;
    if (!LockStatus) return E_POINTER;
    *LockStatus = zoomLocks_[Index] ? 1 : 0;
    return S_OK;
}

HRESULT MultiChannelView::SetLineCrossing(long Camera, const LINE_CROSSING_INFO& info) {
    if (OutOfRange(Camera)) return E_FAIL;
    // Of the four analytics setters this one alone passes the time, on the same tick count that
    // DrawPicture hands to DrawOverlays. None of the four requests a repaint, so a result waits
    // for the window's next painting.
    canvases_[Camera].StoreLineCrossing(info, TickCount());
    return S_OK;
}

HRESULT MultiChannelView::SetMissingObj(long Camera, const MISSING_OBJECT_INFO& info) {
    if (OutOfRange(Camera)) return E_FAIL;
    canvases_[Camera].StoreMissingObjects(info);
    return S_OK;
}

HRESULT MultiChannelView::SetUnattendedObj(long Camera, const UNATTENDED_OBJECT_INFO& info) {
    if (OutOfRange(Camera)) return E_FAIL;
    canvases_[Camera].StoreUnattendedObjects(info);
    return S_OK;
}

HRESULT MultiChannelView::SetFlowCounting(long Camera, const FLOW_COUNTING_INFO& info) {
    if (OutOfRange(Camera)) return E_FAIL;
    canvases_[Camera].StoreFlowCounting(info);
    return S_OK;
}

HRESULT MultiChannelView::GetChannelResolution(long Channel, CAMERA_RESOLUTION* Resolution) {
    if (OutOfRange(Channel)) return E_FAIL;
    if (!Resolution) return E_POINTER;
    // An enlarged window covers the control, so its channel gets a fixed answer instead of the
    // value from the layout.
    if (IsZoomMode() && selected_ != kNoWindow && Channel == ChannelAt(selected_)) {
        *Resolution = CAMERA_RESOLUTION_XGA;
    } else {
        *Resolution = static_cast<CAMERA_RESOLUTION>(layout_.resolution[Channel]);
    }
    return S_OK;
}

HRESULT MultiChannelView::get_StretchImage(long Camera, VARIANT_BOOL* pVal) {
    if (OutOfRange(Camera)) return E_FAIL;
    if (!pVal) return E_POINTER;
    *pVal = canvases_[Camera].zoom ? 1 : 0;
    return S_OK;
}

HRESULT MultiChannelView::SetStretchImage(long Camera, VARIANT_BOOL newVal) {
    if (OutOfRange(Camera)) return E_FAIL;
    canvases_[Camera].zoom = newVal != 0;
    return S_OK;
}

HRESULT MultiChannelView::get_StretchImageRate(long Camera, long* percentageRate) {
    if (OutOfRange(Camera)) return E_FAIL;
    if (percentageRate) *percentageRate = canvases_[Camera].zoomRate;
    return S_OK;
}

HRESULT MultiChannelView::SetStretchImageRate(long Camera, long percentageRate) {
    if (OutOfRange(Camera)) return E_FAIL;
    // Rates of 0 or less are ignored with S_OK. The cap comes before the cast because a 64-bit
    // long could lose its upper bits in it.
    if (percentageRate > 0) canvases_[Camera].zoomRate = static_cast<int32_t>(std::min<long>(percentageRate, INT32_MAX));
    return S_OK;
}

HRESULT MultiChannelView::ZoomCenterSet(long Camera, float percentageX, float percentageY) {
    if (OutOfRange(Camera)) return E_FAIL;
    // The centre is taken as a pair or not at all: (-1, 40) changes neither value. NaN fails the
    // comparison and is ignored as well.
    if (percentageX >= 0 && percentageY >= 0) {
        canvases_[Camera].zoomX = percentageX;
        canvases_[Camera].zoomY = percentageY;
    }
    return S_OK;
}

HRESULT MultiChannelView::GetImagePos(long Camera, float* percentageX, float* percentageY) {
    if (OutOfRange(Camera)) return E_FAIL;
    if (!percentageX || !percentageY) return E_POINTER;
    // The rectangle the zoomed picture is shown in right now, so the point
    // is the one the operator sees under the cursor.
    const CChannelCanvas& c = canvases_[Camera];
    // Without a known cursor the middle of the control stands in, which is (400, 300) for 800 x
    // 600.
    const QPoint at = Cursor().value_or(QPoint(width() / 2, height() / 2));
    const Fitted zoomed{ChannelAt(selected_), ZoomFactor(zoomIndex_), zoomIndex_ == kFullZoomIndex, true};
    ImagePosition(FittedRect(zoomed), width() + 1, height() + 1, static_cast<int16_t>(at.x()),
                  static_cast<int16_t>(at.y()), c.zoomRate, c.zoomX, c.zoomY, percentageX, percentageY);
    return S_OK;
}

HRESULT MultiChannelView::SetIntelligentInvalid(VARIANT_BOOL IsIntelligentOpen) {
    // A non-zero argument turns analytics on, not off. ZoomSwitched writes the same flags, so the
    // later of the two calls wins.
    SetAllAnalytics(IsIntelligentOpen != 0);
    return S_OK;
}

// --- drops ---

bool MultiChannelView::AcceptsDrag(const QDropEvent& drag) const {
    // The format test comes first, so the judge is asked only about drags that offer camera data.
    // Decoding that data is left to the receiver of dropReceived.
    return HasCameraRef(drag.mimeData()) && (!dragJudge_ || dragJudge_(drag));
}

void MultiChannelView::dragEnterEvent(QDragEnterEvent* event) {
    // Forgets the window of an earlier drag, so that the first move does not treat it as the one
    // just left.
    hover_ = kNoWindow;
    // Qt sends moves and the drop only to a widget that accepted the enter event. The zoom mode
    // and the drag mode are therefore tested on each move and on the drop, where a change during
    // the drag still counts.
    if (AcceptsDrag(*event)) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void MultiChannelView::dragMoveEvent(QDragMoveEvent* event) {
    if (IsZoomMode() || !dragMode_ || !AcceptsDrag(*event)) {
        event->ignore();
        return;
    }
    NoteCursor(event->position().toPoint());
    tracking_ = true;
    event->acceptProposedAction();
    const int hit = HitTest(event->position().toPoint());
    // Over a gap between windows hover_ keeps the last window hit.
    if (hit < 0) return;
    const int previous = hover_;
    hover_ = hit;
    // The window just left is repainted as well as the new one, since one loses the highlight and
    // the other gains it.
    if (previous != kNoWindow) RepaintChannel(ChannelAt(previous));
    RepaintChannel(ChannelAt(hover_));
}

void MultiChannelView::dragLeaveEvent(QDragLeaveEvent*) {
    tracking_ = false;
    update();
}

void MultiChannelView::dropEvent(QDropEvent* event) {
    // Tracking ends before the tests below, so a refused drop also removes the highlight.
    tracking_ = false;
    update();
    if (IsZoomMode() || !dragMode_ || !AcceptsDrag(*event)) {
        event->ignore();
        return;
    }
    // The drop point must be noted before the signal, because the connected container asks
    // GetMousePosCH which window was hit.
    NoteCursor(event->position().toPoint());
    event->acceptProposedAction();
    emit dropReceived(event->mimeData());
}

}  // namespace tovik::view
