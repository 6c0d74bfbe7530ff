#include "tovik/view/MultiChannelView.h"

#include "platform/HiddenWindow.h"
#include "platform/Message.h"

#include "tovik/view/CameraMime.h"
#include "tovik/view/PictureCopy.h"
#include "tovik/view/ViewFonts.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <climits>

namespace tovik::view {

namespace {

Q_LOGGING_CATEGORY(lcView, "velmora.tovik.view")

// Channel and window arguments are tested as unsigned values, so negative
// ones are out of range too.
bool OutOfRange(long v) { return static_cast<unsigned long>(v) >= static_cast<unsigned long>(kWindowCount); }

// Motion-to-zoom timers are numbered 1000 * server + device + 1001 and the
// expiry event decodes the pair from that number, so only pairs that survive
// the round trip, and never collide with the view's own timers, are taken.
bool MotionTimerId(long serverno, long devno, unsigned* id) {
    if (serverno < 0 || serverno > 1000000 || devno < -1 || devno > 998) return false;
    const long value = 1000 * serverno + devno + 1001;
    if (value <= 1000) return false;
    *id = static_cast<unsigned>(value);
    return true;
}

QRect ToQRect(const PixelRect& r) { return QRect(r.x, r.y, r.w, r.h); }

int ClampToInt(unsigned long v) { return static_cast<int>(std::min<unsigned long>(v, INT_MAX)); }

}  // namespace

MultiChannelView::MultiChannelView(QWidget* parent, platform::Clock& clock)
    : QWidget(parent),
      clock_(clock),
      timers_(std::make_unique<platform::HiddenWindow>(
          [this](platform::Message& m) -> LRESULT {
              OnMessage(m);
              return 0;
          },
          clock)) {
    for (int i = 0; i < kWindowCount; ++i) posMap_[i] = i;
    BuildScreenLayout(mode_, layout_);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAcceptDrops(true);
    UpdateUncovered();
}

MultiChannelView::~MultiChannelView() = default;

template <typename F>
void MultiChannelView::Fire(F&& call) {
    if (!sink_) return;
    ++firing_;
    // Exceptions never cross into the event loop that called us.
    try {
        call(*sink_);
    } catch (...) {
        qCWarning(lcView) << "the view's event sink failed";
    }
    --firing_;
}

uint32_t MultiChannelView::TickCount() const {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(clock_.Now().time_since_epoch()).count();
    return static_cast<uint32_t>(ms);
}

void MultiChannelView::OnMessage(platform::Message& msg) {
    if (msg.message == WM_TIMER) OnTimer(static_cast<unsigned>(msg.wParam));
}

HRESULT MultiChannelView::get_hwnd(long* pHwnd) {
    if (!pHwnd) return E_POINTER;
    *pHwnd = static_cast<long>(internalWinId());
    return S_OK;
}

int MultiChannelView::ChannelAt(int pos) const { return pos >= 0 && pos < kWindowCount ? posMap_[pos] : -1; }

int MultiChannelView::PositionOf(int ch) const {
    const auto it = std::find(posMap_.begin(), posMap_.end(), ch);
    return it == posMap_.end() ? -1 : static_cast<int>(it - posMap_.begin());
}

int MultiChannelView::HitTest(QPoint p) const {
    // The point as the window system reports it: 16-bit signed coordinates.
    return HitTestWindow(layout_, SplitWindows(mode_), width() + 1, height() + 1, static_cast<int16_t>(p.x()),
                         static_cast<int16_t>(p.y()));
}

QRect MultiChannelView::CellRect(int pos) const {
    if (pos < 0 || pos >= kWindowCount) return {};
    const CellPlacement c = PlaceCell(layout_.rect[pos], width(), height(), false);
    return QRect(c.L, c.T, c.R - c.L, c.B - c.T);
}

QSize MultiChannelView::ChannelPictureSize(int ch) const {
    const QSize none(0, 0);
    if (OutOfRange(ch)) return none;
    if (IsZoomMode()) return ChannelAt(selected_) == ch ? QSize(-1, -1) : none;
    const int pos = PositionOf(ch);
    if (pos < 0 || pos >= SplitWindows(mode_)) return none;
    const QRect picture = ToQRect(PlaceCell(layout_.rect[pos], width(), height(), false).picture);
    return picture.isEmpty() ? none : picture.size();
}

void MultiChannelView::UpdateUncovered() {
    QRegion left(rect());
    if (!IsZoomMode()) {
        const int count = SplitWindows(mode_);
        for (int pos = 0; pos < count; ++pos) left -= CellRect(pos);
    }
    uncovered_ = left;
}

void MultiChannelView::SelectWindow(int pos, bool timed) {
    selected_ = pos;
    if (timed) {
        timers_->SetTimer(kSelectionTimer, kSelectionTimeoutMs);
    } else {
        timers_->KillTimer(kSelectionTimer);
    }
    update();
    const long ch = ChannelAt(pos);
    Fire([&](MultiChannelViewEvents& s) { s.OnSelectChannel(ch); });
}

void MultiChannelView::Deselect() {
    if (selected_ == kNoWindow || IsZoomMode()) return;
    const int old = selected_;
    selected_ = kNoWindow;
    timers_->KillTimer(kSelectionTimer);
    update();
    const long ch = ChannelAt(old);
    Fire([&](MultiChannelViewEvents& s) { s.OnDeselectChannel(ch); });
}

void MultiChannelView::SetAllAnalytics(bool on) {
    for (CChannelCanvas& c : canvases_) c.analytics = on;
}

void MultiChannelView::RestoreSavedMode() {
    mode_ = savedMode_;
    savedMode_ = 0;
    // The zoom mode entered by ChangeScreenMode has a layout of its own; the
    // mode it leaves for needs its own back.
    BuildScreenLayout(mode_, layout_);
}

void MultiChannelView::LeaveZoom() {
    RestoreSavedMode();
    SetAllAnalytics(false);
    UpdateUncovered();
    update();
    // With no window selected (zoom mode entered by ChangeScreenMode) there
    // is no channel to report.
    const long ch = ChannelAt(selected_);
    Fire([&](MultiChannelViewEvents& s) { s.OnExclusive(ch, 0); });
}

void MultiChannelView::RepaintChannel(int ch) {
    if (OutOfRange(ch)) return;
    if (IsZoomMode()) {
        if (ChannelAt(selected_) == ch) update();
        return;
    }
    const int pos = PositionOf(ch);
    if (pos < 0 || pos >= SplitWindows(mode_)) return;
    update(CellRect(pos));
}

// --- IMPCView2 ---

HRESULT MultiChannelView::ChangeScreenMode(long mode) {
    if (!IsScreenMode(static_cast<int>(mode))) return S_OK;
    if (IsZoomMode()) LeaveZoom();
    Deselect();
    mode_ = static_cast<int>(mode);
    BuildScreenLayout(mode_, layout_);
    if (IsZoomMode()) layout_.rect[0] = FitPicture(width(), height(), 640, 480, zoomIndex_ == kFullZoomIndex);
    UpdateUncovered();
    update();
    return S_OK;
}

HRESULT MultiChannelView::SetPosCH(long Pos, long ch) {
    if (Pos != kNoWindow && OutOfRange(Pos)) return E_FAIL;
    const int32_t channel = static_cast<int32_t>(ch);
    if (Pos == kNoWindow) {
        const int hit = cursorKnown_ ? HitTest(cursor_) : -1;
        if (hit < 0) return S_OK;
        const int from = PositionOf(channel);
        if (from < 0) return S_OK;
        posMap_[from] = posMap_[hit];
        posMap_[hit] = channel;
        Deselect();
        SelectWindow(hit, true);
    } else {
        if (posMap_[Pos] == channel) return S_OK;
        const int from = PositionOf(channel);
        if (from >= 0) posMap_[from] = posMap_[Pos];
        posMap_[Pos] = channel;
    }
    update();
    return S_OK;
}

HRESULT MultiChannelView::get_PosCH(long Pos, long* ch) {
    if (OutOfRange(Pos)) return E_FAIL;
    if (!ch) return E_POINTER;
    *ch = posMap_[Pos];
    return S_OK;
}

HRESULT MultiChannelView::DragMode(long mode) {
    dragMode_ = mode == 1;
    return S_OK;
}

HRESULT MultiChannelView::GetMousePosCH(long* Pos, long* ch) {
    if (!Pos || !ch) return E_POINTER;
    const int hit = cursorKnown_ ? HitTest(cursor_) : -1;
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
    std::swap(posMap_[win1], posMap_[win2]);
    return S_OK;
}

HRESULT MultiChannelView::PosSelectCH(long ch) {
    if (ch == -1) {
        Deselect();
        return S_OK;
    }
    if (OutOfRange(ch) || IsZoomMode() || canvases_[ch].windowState < STATUS_STOP) return S_OK;
    const int pos = PositionOf(static_cast<int>(ch));
    if (pos < 0) return S_OK;
    const int previous = selected_;
    selected_ = pos;
    RepaintChannel(static_cast<int>(ch));
    RepaintChannel(ChannelAt(previous));
    timers_->SetTimer(kSelectionTimer, kSelectionTimeoutMs);
    return S_OK;
}

void MultiChannelView::RenderSnapshot(int ch) {
    const CChannelCanvas& c = canvases_[ch];
    if (snapshot_.size() != c.bitmap.size()) snapshot_ = QImage(c.bitmap.size(), QImage::Format_RGB32);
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
        const QRect target(static_cast<int>(r.left * w), static_cast<int>(h * r.top),
                           static_cast<int>((r.right - r.left) * w), static_cast<int>((r.bottom - r.top) * h));
        const int ch = posMap_[i];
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
    if (IsZoomMode()) {
        r = {0, 0, 1, 1};
        ch = ChannelAt(selected_);
    } else {
        r = layout_.rect[Camera];
        ch = posMap_[Camera];
    }
    if (OutOfRange(ch)) return E_FAIL;
    RenderSnapshot(ch);
    *pos_left = r.left;
    *pos_right = r.right;
    *pos_top = r.top;
    *pos_bottom = r.bottom;
    *Bitmap = snapshot_;
    return S_OK;
}

HRESULT MultiChannelView::GetSplitWindows(long* SplitWindowsOut) {
    if (!SplitWindowsOut) return E_POINTER;
    *SplitWindowsOut = SplitWindows(mode_);
    return S_OK;
}

HRESULT MultiChannelView::SetMotion2Zoom(long serverno, long devno, long duration) {
    unsigned id;
    if (!MotionTimerId(serverno, devno, &id)) return E_INVALIDARG;
    // Window timers run for at most about 24.8 days.
    const long long ms =
        std::clamp<long long>(static_cast<long long>(duration) * 1000, 0, platform::kTimerMaximumMs);
    timers_->SetTimer(id, static_cast<unsigned>(ms));
    return S_OK;
}

HRESULT MultiChannelView::SetMotion2ZoomLock(long serverno, long devno, long Index) {
    if (OutOfRange(Index)) return E_FAIL;
    unsigned id;
    if (!MotionTimerId(serverno, devno, &id)) return E_INVALIDARG;
    timers_->SetTimer(id, kMotionLockMs);
    zoomLocks_[Index] = true;
    return S_OK;
}

HRESULT MultiChannelView::SetMotion2ZoomUnlock(long serverno, long devno, long Index) {
    if (OutOfRange(Index)) return E_FAIL;
    unsigned id;
    if (!MotionTimerId(serverno, devno, &id)) return E_INVALIDARG;
    timers_->KillTimer(id);
    Fire([&](MultiChannelViewEvents& s) { s.OnDeselectMotion2Zoom(serverno, devno); });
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
    if (percentageRate > 0) canvases_[Camera].zoomRate = static_cast<int32_t>(std::min<long>(percentageRate, INT32_MAX));
    return S_OK;
}

HRESULT MultiChannelView::ZoomCenterSet(long Camera, float percentageX, float percentageY) {
    if (OutOfRange(Camera)) return E_FAIL;
    if (percentageX >= 0 && percentageY >= 0) {
        canvases_[Camera].zoomX = percentageX;
        canvases_[Camera].zoomY = percentageY;
    }
    return S_OK;
}

LayoutRect MultiChannelView::ZoomedRect() const {
    int ch = ChannelAt(selected_);
    if (OutOfRange(ch)) return {0, 0, 1, 1};
    const CChannelCanvas& c = canvases_[ch];
    const double f = ZoomFactor(zoomIndex_);
    return FitPicture(width(), height(), c.Width() * f, c.Height() * f, zoomIndex_ == kFullZoomIndex);
}

HRESULT MultiChannelView::GetImagePos(long Camera, float* percentageX, float* percentageY) {
    if (OutOfRange(Camera)) return E_FAIL;
    if (!percentageX || !percentageY) return E_POINTER;
    // The rectangle the zoomed picture is shown in right now, so the point
    // is the one the operator sees under the cursor.
    const CChannelCanvas& c = canvases_[Camera];
    const QPoint at = cursorKnown_ ? cursor_ : QPoint(width() / 2, height() / 2);
    ImagePosition(ZoomedRect(), width() + 1, height() + 1, static_cast<int16_t>(at.x()),
                  static_cast<int16_t>(at.y()), c.zoomRate, c.zoomX, c.zoomY, percentageX, percentageY);
    return S_OK;
}

HRESULT MultiChannelView::SetIntelligentInvalid(VARIANT_BOOL IsIntelligentOpen) {
    SetAllAnalytics(IsIntelligentOpen != 0);
    return S_OK;
}

// --- timers ---

void MultiChannelView::OnTimer(unsigned id) {
    // Window timers repeat; each of the view's does its work once.
    timers_->KillTimer(id);
    if (id == kSelectionTimer) {
        Deselect();
        update();
    } else if (id == kZoomLabelTimer) {
        zoomLabel_ = false;
        update();
    } else if (id > 1000) {
        const long serverno = static_cast<long>(id / 1000) - 1;
        const long devno = static_cast<long>(id % 1000) - 1;
        Fire([&](MultiChannelViewEvents& s) { s.OnDeselectMotion2Zoom(serverno, devno); });
    }
}

void MultiChannelView::ShowZoomLabel() {
    zoomLabel_ = true;
    timers_->SetTimer(kZoomLabelTimer, kZoomLabelMs);
}

void MultiChannelView::StepZoom(int delta) {
    if (delta < 0) {
        zoomIndex_ = std::max(zoomIndex_ - 1, 0);
    } else if (delta > 0 && !zoomFull_) {
        zoomIndex_ = std::min(zoomIndex_ + 1, kZoomLevelCount - 1);
    }
    zoomFull_ = ZoomFillsControl(zoomIndex_, width(), height());
    update();
}

// --- input ---

void MultiChannelView::mousePressEvent(QMouseEvent* event) {
    cursor_ = event->position().toPoint();
    cursorKnown_ = true;
    if (event->button() == Qt::LeftButton) {
        doubleClicked_ = false;
        setCursor(Qt::SizeAllCursor);
        if (IsZoomMode()) return;
        Deselect();
        const int hit = HitTest(cursor_);
        hover_ = hit;
        tracking_ = true;
        if (hit >= 0) SelectWindow(hit, false);
        update();
        return;
    }
    if (event->button() == Qt::RightButton) {
        if (event->buttons() & Qt::LeftButton) return;
        long pos = -1;
        long ch = -1;
        if (IsZoomMode()) {
            GetMousePosCH(&pos, &ch);
            Fire([&](MultiChannelViewEvents& s) { s.OnMouseDown(pos, ch); });
            return;
        }
        const int hit = HitTest(cursor_);
        if (hit < 0) return;
        Deselect();
        SelectWindow(hit, false);
        update();
        GetMousePosCH(&pos, &ch);
        if (!OutOfRange(ch) && canvases_[ch].windowState >= STATUS_STOP) {
            Fire([&](MultiChannelViewEvents& s) { s.OnMouseDown(pos, ch); });
        }
        timers_->SetTimer(kSelectionTimer, kSelectionTimeoutMs);
    }
}

void MultiChannelView::mouseMoveEvent(QMouseEvent* event) {
    cursor_ = event->position().toPoint();
    cursorKnown_ = true;
    if (!(event->buttons() & Qt::LeftButton) || IsZoomMode()) return;
    const int previous = hover_;
    hover_ = HitTest(cursor_);
    if (hover_ == previous) return;
    RepaintChannel(ChannelAt(previous));
    RepaintChannel(ChannelAt(hover_));
}

void MultiChannelView::mouseReleaseEvent(QMouseEvent* event) {
    cursor_ = event->position().toPoint();
    cursorKnown_ = true;
    if (event->button() != Qt::LeftButton) return;
    unsetCursor();
    tracking_ = false;
    update();
    if (IsZoomMode() || doubleClicked_) return;
    const int hit = HitTest(cursor_);
    if (hit < 0) return;
    if (hit == selected_) {
        timers_->SetTimer(kSelectionTimer, kSelectionTimeoutMs);
    } else {
        SwapWindow(selected_, hit);
        Deselect();
        SelectWindow(hit, true);
    }
}

void MultiChannelView::mouseDoubleClickEvent(QMouseEvent* event) {
    cursor_ = event->position().toPoint();
    cursorKnown_ = true;
    if (event->button() != Qt::LeftButton) return;
    if (IsZoomMode()) {
        RestoreSavedMode();
        timers_->SetTimer(kSelectionTimer, kSelectionTimeoutMs);
        const long ch = ChannelAt(selected_);
        Fire([&](MultiChannelViewEvents& s) { s.OnExclusive(ch, 0); });
        SetAllAnalytics(false);
    } else {
        // Only a window that shows a channel can fill the control.
        const int ch = ChannelAt(selected_);
        if (selected_ == kNoWindow || OutOfRange(ch)) return;
        savedMode_ = mode_;
        mode_ = kZoomMode;
        timers_->KillTimer(kSelectionTimer);
        Fire([&](MultiChannelViewEvents& s) { s.OnExclusive(ch, 1); });
        SetAllAnalytics(true);
    }
    doubleClicked_ = true;
    UpdateUncovered();
    update();
}

void MultiChannelView::wheelEvent(QWheelEvent* event) {
    cursor_ = event->position().toPoint();
    cursorKnown_ = true;
    const int delta = event->angleDelta().y();
    if (!IsZoomMode() || delta == 0) return;
    ShowZoomLabel();
    // Away from the user zooms out, towards the user zooms in.
    StepZoom(delta > 0 ? -1 : 1);
}

void MultiChannelView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F2) {
        osd_ = !osd_;
        update();
    } else if (event->key() == Qt::Key_F3) {
        frames_ = !frames_;
        update();
    }
    if (!IsZoomMode()) {
        Fire([&](MultiChannelViewEvents& s) { s.OnKeyDown(0, 0); });
        update();
        return;
    }
    ShowZoomLabel();
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    int step = 0;
    if (keypad && event->key() == Qt::Key_Minus) step = -1;
    if (keypad && event->key() == Qt::Key_Plus) step = 1;
    StepZoom(step);
}

void MultiChannelView::keyReleaseEvent(QKeyEvent* event) {
    // A held key repeats its press only, as the window system reports it.
    if (event->isAutoRepeat()) return;
    Fire([&](MultiChannelViewEvents& s) { s.OnKeyUp(0, 0); });
}

void MultiChannelView::enterEvent(QEnterEvent* event) {
    cursor_ = event->position().toPoint();
    cursorKnown_ = true;
}

void MultiChannelView::leaveEvent(QEvent*) {
    tracking_ = false;
    cursorKnown_ = false;
    update();
}

bool MultiChannelView::AcceptsDrag(const QDropEvent& drag) const {
    return HasCameraRef(drag.mimeData()) && (!dragJudge_ || dragJudge_(drag));
}

void MultiChannelView::dragEnterEvent(QDragEnterEvent* event) {
    hover_ = kNoWindow;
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
    cursor_ = event->position().toPoint();
    cursorKnown_ = true;
    tracking_ = true;
    event->acceptProposedAction();
    const int hit = HitTest(cursor_);
    if (hit < 0) return;
    const int previous = hover_;
    hover_ = hit;
    if (previous != kNoWindow) RepaintChannel(ChannelAt(previous));
    RepaintChannel(ChannelAt(hover_));
}

void MultiChannelView::dragLeaveEvent(QDragLeaveEvent*) {
    tracking_ = false;
    update();
}

void MultiChannelView::dropEvent(QDropEvent* event) {
    tracking_ = false;
    update();
    if (IsZoomMode() || !dragMode_ || !AcceptsDrag(*event)) {
        event->ignore();
        return;
    }
    cursor_ = event->position().toPoint();
    cursorKnown_ = true;
    event->acceptProposedAction();
    emit dropReceived(event->mimeData());
}

// --- presentation ---

void MultiChannelView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    UpdateUncovered();
}

template <typename Extra>
void MultiChannelView::ComposeWindow(QPainter& p, const QRect& dest, const CChannelCanvas& c, Extra&& extra) {
    const int W = c.Width();
    const int H = c.Height();
    // The window is composed at its picture's size and stretched over its
    // cell: overlays keep their proportions in any layout.
    p.save();
    p.setClipRect(dest);
    p.translate(dest.topLeft());
    p.scale(static_cast<double>(dest.width()) / W, static_cast<double>(dest.height()) / H);
    c.DrawChannel(p, W, H, osd_);
    c.DrawOverlays(p, W, H, osd_, frames_, TickCount());
    extra(W, H);
    p.restore();
}

void MultiChannelView::PaintWindow(QPainter& p, int pos, const CellPlacement& cell) {
    const QRect dest = ToQRect(cell.picture);
    const int ch = posMap_[pos];
    if (!dest.isEmpty()) {
        if (OutOfRange(ch)) {
            p.fillRect(dest, Qt::black);
        } else {
            ComposeWindow(p, dest, canvases_[ch], [&](int W, int H) {
                p.setBrush(Qt::NoBrush);
                if (pos == selected_) {
                    p.setPen(QPen(QColor(255, 0, 0), 8, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
                    p.drawRect(QRect(1, 1, W - 2, H - 2));
                }
                if (pos == hover_ && tracking_) {
                    p.setPen(QPen(QColor(255, 255, 0), 4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
                    p.drawRect(QRect(1, 1, W - 2, H - 2));
                }
            });
        }
    }
    PaintSeparators(p, cell);
}

void MultiChannelView::PaintSeparators(QPainter& p, const CellPlacement& cell) {
    const QColor white(255, 255, 255);
    const int w = cell.R - cell.L;
    const int h = cell.B - cell.T;
    if (w <= 0 || h <= 0) return;
    if (cell.topLine) p.fillRect(cell.L, cell.T, w, 1, white);
    if (cell.leftLine) p.fillRect(cell.L, cell.T, 1, h, white);
    p.fillRect(cell.R - 1, cell.T, 1, h, white);
    p.fillRect(cell.L, cell.B - 1, w, 1, white);
}

void MultiChannelView::PaintZoom(QPainter& p) {
    const int ch = ChannelAt(selected_);
    if (OutOfRange(ch)) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    const int ww = width();
    const int wh = height();
    layout_.rect[kZoomEntry] = ZoomedRect();
    const CellPlacement cell = PlaceCell(layout_.rect[kZoomEntry], ww, wh, true);
    p.fillRect(QRect(0, 0, ww, cell.T), Qt::black);
    p.fillRect(QRect(0, cell.B, ww, wh - cell.B), Qt::black);
    p.fillRect(QRect(0, 0, cell.L, wh), Qt::black);
    p.fillRect(QRect(cell.R, 0, ww - cell.R, wh), Qt::black);

    const QRect dest = ToQRect(cell.picture);
    if (!dest.isEmpty()) {
        ComposeWindow(p, dest, canvases_[ch], [&](int W, int H) {
            if (!zoomLabel_) return;
            const QFont& font = CellFont(FontFace::Arial, 60, 0);
            p.setFont(font);
            const QString label = QString::fromLatin1(ZoomLabel(zoomIndex_, zoomFull_));
            const QFontMetrics fm = p.fontMetrics();
            const int x = (W - fm.horizontalAdvance(label)) / 2;
            const int y = (H - fm.height()) / 2;
            if (x < 0 || y < 0) return;
            zoomLabelText_.Set(label, font);
            for (const QPoint o : {QPoint(1, 1), QPoint(-1, 1), QPoint(-1, -1), QPoint(1, -1), QPoint(-2, 0)}) {
                zoomLabelText_.Draw(p, x + o.x(), y + o.y(), Qt::black);
            }
            zoomLabelText_.Draw(p, x, y, QColor(0, 255, 0));
        });
    }
    PaintSeparators(p, cell);
}

void MultiChannelView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    if (IsZoomMode()) {
        PaintZoom(p);
        return;
    }
    const QRegion& region = event->region();
    for (const QRect& r : uncovered_ & region) p.fillRect(r, Qt::black);
    const int count = SplitWindows(mode_);
    for (int pos = 0; pos < count; ++pos) {
        const CellPlacement cell = PlaceCell(layout_.rect[pos], width(), height(), false);
        const QRect r(cell.L, cell.T, cell.R - cell.L, cell.B - cell.T);
        if (r.isEmpty() || !region.intersects(r)) continue;
        PaintWindow(p, pos, cell);
    }
}

}  // namespace tovik::view
