/*
 * Paints a set of channel pictures in a split layout, or one picture fitted to the whole widget in
 * zoom mode, and turns mouse, key and timer input into selection, channel swaps and events.
 * posMap_ gives the channel at each position, layout_ the cell rectangles and mode_ which of them
 * are in use; painting, hit testing and partial repaints all read these. A change of mode or size
 * therefore has to be followed by UpdateUncovered(), after any new layout, so that the black
 * filling matches the cells. Selection runs through SelectWindow() and Deselect(), which change
 * the state first and fire their event last.
 */
#include "tovik/view/SplitView.h"

#include "platform/HiddenWindow.h"
#include "platform/Message.h"

#include "tovik/view/ViewFonts.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

namespace tovik::view {

namespace {

Q_LOGGING_CATEGORY(lcSplitView, "velmora.tovik.view")

bool OutOfSplitRange(long v) { return static_cast<unsigned long>(v) >= static_cast<unsigned long>(kWindowCount); }

QRect ToSplitQRect(const PixelRect& r) { return QRect(r.x, r.y, r.w, r.h); }

}  // namespace

// The hidden window exists to receive WM_TIMER, which the lambda hands to OnMessage(). The map
// starts as the identity, so position 3 shows channel 3 until a swap or SetPosCH().
SplitView::SplitView(QWidget* parent, platform::Clock& clock, int zoomMode)
    : QWidget(parent),
      clock_(clock),
      zoomMode_(zoomMode),
      timers_(std::make_unique<platform::HiddenWindow>(
          [this](platform::Message& m) -> LRESULT {
              OnMessage(m);
              return 0;
          },
          clock)) {
    for (int i = 0; i < kWindowCount; ++i) posMap_[i] = i;
    // With these two attributes Qt clears nothing before a paint, so paintEvent() has to cover the
    // whole exposed area itself, gaps between cells included.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // Moves without a pressed button are needed too: they keep cursor_ current for SetPosCH(),
    // which can place a channel under the mouse.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

SplitView::~SplitView() = default;

void SplitView::NoteSinkFailure() { qCWarning(lcSplitView) << "the view's event sink failed"; }

// The cast keeps the low 32 bits, so the count wraps after 2^32 ms, about 49.7 days. Unsigned
// subtraction of two counts still gives the right span across one wrap.
uint32_t SplitView::TickCount() const {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(clock_.Now().time_since_epoch()).count();
    return static_cast<uint32_t>(ms);
}

void SplitView::OnMessage(platform::Message& msg) {
    if (msg.message == WM_TIMER) OnTimer(static_cast<unsigned>(msg.wParam));
}

// internalWinId() does not create a native window, so the handle is 0 while the widget has none.
HRESULT SplitView::get_hwnd(long* pHwnd) {
    if (!pHwnd) return E_POINTER;
    *pHwnd = static_cast<long>(internalWinId());
    return S_OK;
}

// Positions outside the map give -1, which lets callers pass a missed hit without checking it
// first.
int SplitView::ChannelAt(int pos) const { return pos >= 0 && pos < kWindowCount ? posMap_[pos] : -1; }

int SplitView::PositionOf(int ch) const {
    const auto it = std::find(posMap_.begin(), posMap_.end(), ch);
    return it == posMap_.end() ? -1 : static_cast<int>(it - posMap_.begin());
}

int SplitView::HitTest(QPoint p) const {
    // The point as the window system reports it: 16-bit signed coordinates.
    return HitTestWindow(layout_, WindowCount(mode_), width() + 1, height() + 1, static_cast<int16_t>(p.x()),
                         static_cast<int16_t>(p.y()));
}

// R and B lie one past the cell, so R - L is its width. A position outside the map gives an empty
// rectangle, which changes nothing when subtracted from a region.
QRect SplitView::CellRect(int pos) const {
    if (pos < 0 || pos >= kWindowCount) return {};
    const CellPlacement c = PlaceCell(layout_.rect[pos], width(), height(), false);
    return QRect(c.L, c.T, c.R - c.L, c.B - c.T);
}

std::optional<QPoint> SplitView::Cursor() const {
    if (!cursorKnown_) return std::nullopt;
    return cursor_;
}

void SplitView::NoteCursor(QPoint p) {
    cursor_ = p;
    cursorKnown_ = true;
}

// In zoom mode the picture shown is that of the selected window; no value means the split layout
// is to be painted.
std::optional<SplitView::Fitted> SplitView::FittedPicture() const {
    if (!IsZoomMode()) return std::nullopt;
    return Fitted{ChannelAt(selected_), ZoomFactor(zoomIndex_), zoomIndex_ == kFullZoomIndex, true};
}

// The zoom factor enlarges the picture's size before the fit: 704 x 576 at a factor of 2 is fitted
// as 1408 x 1152. A channel without a picture gets a 1 x 1 rectangle rather than an empty one.
LayoutRect SplitView::FittedRect(const Fitted& f) const {
    const QSize size = OutOfSplitRange(f.ch) ? QSize() : PictureSize(f.ch);
    if (size.isEmpty()) return {0, 0, 1, 1};
    return FitPicture(width(), height(), size.width() * f.factor, size.height() * f.factor, f.fullIndex);
}

// Keeps the part of the widget that no visible cell covers. In zoom mode nothing is subtracted,
// but paintEvent() does not read the region then, as PaintFitted() blackens its own borders.
void SplitView::UpdateUncovered() {
    QRegion left(rect());
    if (!FittedPicture()) {
        const int count = WindowCount(mode_);
        for (int pos = 0; pos < count; ++pos) left -= CellRect(pos);
    }
    uncovered_ = left;
}

// A timed selection is dropped by OnTimer() when kSelectionTimer fires. An untimed one also stops
// a timer left from before, so it holds for as long as a button is down.
void SplitView::SelectWindow(int pos, bool timed) {
    selected_ = pos;
    if (timed) {
        timers_->SetTimer(kSelectionTimer, kSelectionTimeoutMs);
    } else {
        timers_->KillTimer(kSelectionTimer);
    }
    update();
    const long ch = ChannelAt(pos);
    Fire([&](SplitViewEvents& s) { s.OnSelectChannel(ch); });
}

// Does nothing in zoom mode, where the selected window is the one enlarged. The channel is looked
// up in the map as it is now, so a caller that has just swapped two entries gets the event for the
// channel that moved into the old position.
void SplitView::Deselect() {
    if (selected_ == kNoWindow || IsZoomMode()) return;
    const int old = selected_;
    selected_ = kNoWindow;
    timers_->KillTimer(kSelectionTimer);
    update();
    const long ch = ChannelAt(old);
    Fire([&](SplitViewEvents& s) { s.OnDeselectChannel(ch); });
}

void SplitView::RestoreSavedMode() {
    mode_ = savedMode_;
    savedMode_ = 0;
    // The zoom mode entered by ChangeScreenMode has a layout of its own; the
    // mode it leaves for needs its own back.
    LayOut(mode_);
}

// The channel is read first and the event fired last, when mode, layout and uncovered area already
// belong to the split view again.
void SplitView::LeaveZoom() {
    // With no window selected (zoom mode entered by ChangeScreenMode) there
    // is no channel to report.
    const long ch = ChannelAt(selected_);
    ZoomSwitched(ch, false, false);
    RestoreSavedMode();
    UpdateUncovered();
    update();
    Fire([&](SplitViewEvents& s) { s.OnExclusive(ch, 0); });
}

// In zoom mode only the enlarged channel matters, and it takes the whole widget. Otherwise just
// its cell is repainted, and nothing if it sits beyond the visible windows, such as position 6 in
// a layout of four.
void SplitView::RepaintChannel(int ch) {
    if (OutOfSplitRange(ch)) return;
    if (const std::optional<Fitted> f = FittedPicture()) {
        if (f->ch == ch) update();
        return;
    }
    const int pos = PositionOf(ch);
    if (pos < 0 || pos >= WindowCount(mode_)) return;
    update(CellRect(pos));
}

// A mode that cannot be set is ignored and still answers S_OK. Zoom mode has to be left before
// Deselect(), which would otherwise return without clearing the selection.
HRESULT SplitView::ChangeScreenMode(long mode) {
    if (!SettableMode(static_cast<int>(mode))) return S_OK;
    if (IsZoomMode()) LeaveZoom();
    Deselect();
    mode_ = static_cast<int>(mode);
    LayOut(mode_);
    UpdateUncovered();
    update();
    return S_OK;
}

// With kNoWindow the channel trades places with the one under the cursor and is selected for a
// limited time; without a known cursor, a cell under it or a place in the map, nothing changes.
// With a position, the channel is put there and the selection stays as it is.
HRESULT SplitView::SetPosCH(long Pos, long ch) {
    if (Pos != kNoWindow && OutOfSplitRange(Pos)) return E_FAIL;
    const int32_t channel = static_cast<int32_t>(ch);
    if (Pos == kNoWindow) {
        const int hit = cursorKnown_ ? HitTest(cursor_) : -1;
        if (hit < 0) return S_OK;
        const int from = PositionOf(channel);
        if (from < 0) return S_OK;
        // The channel under the cursor has to move out before its entry is overwritten, or it
        // would be lost from the map.
        posMap_[from] = posMap_[hit];
        posMap_[hit] = channel;
        Deselect();
        SelectWindow(hit, true);
    } else {
        if (posMap_[Pos] == channel) return S_OK;
        const int from = PositionOf(channel);
        // Swapping keeps a channel from appearing twice: with 0, 1, 2 in the first positions,
        // SetPosCH(0, 2) gives 2, 1, 0. A channel not yet in the map simply replaces the one at
        // Pos.
        if (from >= 0) posMap_[from] = posMap_[Pos];
        posMap_[Pos] = channel;
    }
    update();
    return S_OK;
}

HRESULT SplitView::get_PosCH(long Pos, long* ch) {
    if (OutOfSplitRange(Pos)) return E_FAIL;
    if (!ch) return E_POINTER;
    *ch = posMap_[Pos];
    return S_OK;
}

HRESULT SplitView::GetSplitWindows(long* SplitWindowsOut) {
    if (!SplitWindowsOut) return E_POINTER;
    *SplitWindowsOut = WindowCount(mode_);
    return S_OK;
}

// --- timers ---

void SplitView::OnTimer(unsigned id) {
    // Window timers repeat; each of the view's does its work once.
    timers_->KillTimer(id);
    if (id == kSelectionTimer) {
        Deselect();
        update();
    } else if (id == kZoomLabelTimer) {
        zoomLabel_ = false;
        update();
    } else {
        OtherTimer(id);
    }
}

// The flag is cleared again in OnTimer() when kZoomLabelTimer fires.
void SplitView::ShowZoomLabel() {
    zoomLabel_ = true;
    timers_->SetTimer(kZoomLabelTimer, kZoomLabelMs);
}

// Only the sign of delta counts, and the index stays within 0 and kZoomLevelCount - 1. Zooming in
// stops once zoomFull_ is set, while zooming out still works. A delta of 0 just brings zoomFull_
// up to date and repaints.
void SplitView::StepZoom(int delta) {
    if (delta < 0) {
        zoomIndex_ = std::max(zoomIndex_ - 1, 0);
    } else if (delta > 0 && !zoomFull_) {
        zoomIndex_ = std::min(zoomIndex_ + 1, kZoomLevelCount - 1);
    }
    const QSize reference = ZoomReference();
    // Worked out after the step and for the present widget size, as it decides whether the next
    // step in is allowed.
    zoomFull_ = ZoomFillsControl(zoomIndex_, width(), height(), reference.width(), reference.height());
    update();
}

// --- input ---

void SplitView::mousePressEvent(QMouseEvent* event) {
    NoteCursor(event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        doubleClicked_ = false;
        setCursor(Qt::SizeAllCursor);
        if (IsZoomMode()) return;
        // The old selection goes first, so that its deselect event precedes the select event of
        // the window pressed.
        Deselect();
        const int hit = HitTest(cursor_);
        hover_ = hit;
        tracking_ = true;
        // Untimed, because the selection marks the source of a possible drag and must last until
        // mouseReleaseEvent() starts the timer.
        if (hit >= 0) SelectWindow(hit, false);
        update();
        return;
    }
    if (event->button() == Qt::RightButton) {
        // A right press during a left-button drag is ignored, since it would change the selection
        // the drag relies on.
        if (event->buttons() & Qt::LeftButton) return;
        const int hit = HitTest(cursor_);
        const long pos = hit;
        const long ch = hit >= 0 ? posMap_[hit] : -1;
        // In zoom mode the press is reported even when no cell is hit, with -1 for both values,
        // and the selection is left alone.
        if (IsZoomMode()) {
            Fire([&](SplitViewEvents& s) { s.OnMouseDown(pos, ch); });
            return;
        }
        if (hit < 0) return;
        Deselect();
        SelectWindow(hit, false);
        update();
        if (ReportsRightClick(static_cast<int>(ch))) {
            Fire([&](SplitViewEvents& s) { s.OnMouseDown(pos, ch); });
        }
        // Started only after the event, so time spent in the sinks does not shorten the selection.
        timers_->SetTimer(kSelectionTimer, kSelectionTimeoutMs);
    }
}

void SplitView::mouseMoveEvent(QMouseEvent* event) {
    NoteCursor(event->position().toPoint());
    if (!(event->buttons() & Qt::LeftButton) || IsZoomMode()) return;
    const int previous = hover_;
    hover_ = HitTest(cursor_);
    // Only a change of cell needs painting, and then just the cell left and the cell entered. A
    // hover of -1 becomes channel -1, which RepaintChannel() ignores.
    if (hover_ == previous) return;
    RepaintChannel(ChannelAt(previous));
    RepaintChannel(ChannelAt(hover_));
}

void SplitView::mouseReleaseEvent(QMouseEvent* event) {
    NoteCursor(event->position().toPoint());
    if (event->button() != Qt::LeftButton) return;
    unsetCursor();
    tracking_ = false;
    update();
    // A double click ends with a release of its own. Without the flag, the release after leaving
    // zoom mode would count as the end of a drag and could swap channels.
    if (IsZoomMode() || doubleClicked_) return;
    const int hit = HitTest(cursor_);
    if (hit < 0) return;
    if (hit == selected_) {
        timers_->SetTimer(kSelectionTimer, kSelectionTimeoutMs);
    } else {
        // Dropping on another cell swaps the two channels: dragging from position 0 to 2 turns 0,
        // 1, 2 into 2, 1, 0. The selection then follows the dragged channel to its new position.
        if (selected_ >= 0 && selected_ < kWindowCount) std::swap(posMap_[selected_], posMap_[hit]);
        Deselect();
        SelectWindow(hit, true);
    }
}

void SplitView::mouseDoubleClickEvent(QMouseEvent* event) {
    NoteCursor(event->position().toPoint());
    if (event->button() != Qt::LeftButton) return;
    if (IsZoomMode()) {
        RestoreSavedMode();
        // The selection outlived zoom mode and needs its timeout back, since entering stopped the
        // timer.
        timers_->SetTimer(kSelectionTimer, kSelectionTimeoutMs);
        const long ch = ChannelAt(selected_);
        Fire([&](SplitViewEvents& s) { s.OnExclusive(ch, 0); });
        ZoomSwitched(ch, false, true);
    } else {
        const int ch = ChannelAt(selected_);
        // The first press of the double click has selected the window by now; with none under the
        // mouse there is nothing to enlarge.
        if (selected_ == kNoWindow || !CanEnlarge(ch)) return;
        // RestoreSavedMode() returns to this mode, so it has to be kept before mode_ is
        // overwritten.
        savedMode_ = mode_;
        mode_ = zoomMode_;
        timers_->KillTimer(kSelectionTimer);
        Fire([&](SplitViewEvents& s) { s.OnExclusive(ch, 1); });
        ZoomSwitched(ch, true, true);
    }
    doubleClicked_ = true;
    UpdateUncovered();
    update();
}

void SplitView::wheelEvent(QWheelEvent* event) {
    NoteCursor(event->position().toPoint());
    const int delta = event->angleDelta().y();
    if (!IsZoomMode() || delta == 0) return;
    ShowZoomLabel();
    // Away from the user zooms out, towards the user zooms in.
    StepZoom(delta > 0 ? -1 : 1);
}

void SplitView::keyPressEvent(QKeyEvent* event) {
    KeyPressed(event->key());
    if (!IsZoomMode()) {
        Fire([&](SplitViewEvents& s) { s.OnKeyDown(0, 0); });
        update();
        return;
    }
    // Any key brings up the label in zoom mode, but only the keypad's plus and minus change the
    // level; the others pass a step of 0, which still repaints.
    ShowZoomLabel();
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    int step = 0;
    if (keypad && event->key() == Qt::Key_Minus) step = -1;
    if (keypad && event->key() == Qt::Key_Plus) step = 1;
    StepZoom(step);
}

void SplitView::keyReleaseEvent(QKeyEvent* event) {
    // A held key repeats its press only, as the window system reports it.
    if (event->isAutoRepeat()) return;
    Fire([&](SplitViewEvents& s) { s.OnKeyUp(0, 0); });
}

void SplitView::enterEvent(QEnterEvent* event) { NoteCursor(event->position().toPoint()); }

// Forgetting the cursor keeps SetPosCH() from placing a channel under a mouse that has gone, and
// ending the tracking removes the hover frame.
void SplitView::leaveEvent(QEvent*) {
    tracking_ = false;
    cursorKnown_ = false;
    update();
}

// --- presentation ---

void SplitView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The layout itself can stay, as PlaceCell() is given the current size at each call, but the
    // gaps between the cells move.
    UpdateUncovered();
}

// The picture must not be empty, as its size is divided by; both callers check that. The callback
// draws in picture units: a 704 x 576 picture in a 352 x 288 cell is scaled by 0.5, so a pen 8
// wide shows 4 pixels wide.
template <typename Extra>
void SplitView::ComposeWindow(QPainter& p, const QRect& dest, int ch, Extra&& extra) {
    const QSize size = PictureSize(ch);
    const int W = size.width();
    const int H = size.height();
    // The window is composed at its picture's size and stretched over its
    // cell: frames and texts keep their proportions in any layout.
    p.save();
    // Set before the translation and scaling, while coordinates are still the widget's; it cuts
    // off what the frames' wide pens draw beyond the cell.
    p.setClipRect(dest);
    p.translate(dest.topLeft());
    p.scale(static_cast<double>(dest.width()) / W, static_cast<double>(dest.height()) / H);
    DrawPicture(p, ch, W, H);
    extra(W, H);
    p.restore();
}

void SplitView::PaintWindow(QPainter& p, int pos, const CellPlacement& cell) {
    const QRect dest = ToSplitQRect(cell.picture);
    const int ch = posMap_[pos];
    if (!dest.isEmpty()) {
        // SetPosCH() stores the channel number without a range check, so it is checked here before
        // a picture is asked for.
        if (OutOfSplitRange(ch) || PictureSize(ch).isEmpty()) {
            p.fillRect(dest, Qt::black);
        } else {
            ComposeWindow(p, dest, ch, [&](int W, int H) {
                p.setBrush(Qt::NoBrush);
                if (pos == selected_) {
                    p.setPen(QPen(QColor(255, 0, 0), 8, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
                    p.drawRect(QRect(1, 1, W - 2, H - 2));
                }
                // Drawn after the red frame on the same rectangle but with a narrower pen, so a
                // cell both selected and hovered shows yellow with red still visible inside it.
                if (pos == hover_ && tracking_) {
                    p.setPen(QPen(QColor(255, 255, 0), 4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
                    p.drawRect(QRect(1, 1, W - 2, H - 2));
                }
            });
        }
    }
    // Painted outside the scaled composition and on top of it, which keeps the lines one pixel
    // wide at any cell size.
    PaintSeparators(p, cell);
}

void SplitView::PaintSeparators(QPainter& p, const CellPlacement& cell) {
    const QColor white(255, 255, 255);
    const int w = cell.R - cell.L;
    const int h = cell.B - cell.T;
    if (w <= 0 || h <= 0) return;
    if (cell.topLine) p.fillRect(cell.L, cell.T, w, 1, white);
    if (cell.leftLine) p.fillRect(cell.L, cell.T, 1, h, white);
    // The right and bottom lines are drawn for every cell that is not empty, the top and left ones
    // only where the placement asks for them. R and B are exclusive, hence the - 1.
    p.fillRect(cell.R - 1, cell.T, 1, h, white);
    p.fillRect(cell.L, cell.B - 1, w, 1, white);
}

void SplitView::DrawZoomLabel(QPainter& p, int W, int H) {
    const QFont& font = CellFont(FontFace::Arial, 60, 0);
    p.setFont(font);
    const QString label = QString::fromLatin1(ZoomLabel(zoomIndex_, zoomFull_));
    const QFontMetrics fm = p.fontMetrics();
    const int x = (W - fm.horizontalAdvance(label)) / 2;
    const int y = (H - fm.height()) / 2;
    // The label is left out when it does not fit: text 340 wide in a picture 300 wide gives x =
    // -20.
    if (x < 0 || y < 0) return;
    zoomLabelText_.Set(label, font);
    // Black copies shifted by a pixel or two form an outline that keeps the green text readable on
    // any picture.
    for (const QPoint o : {QPoint(1, 1), QPoint(-1, 1), QPoint(-1, -1), QPoint(1, -1), QPoint(-2, 0)}) {
        zoomLabelText_.Draw(p, x + o.x(), y + o.y(), Qt::black);
    }
    zoomLabelText_.Draw(p, x, y, QColor(0, 255, 0));
}

void SplitView::PaintFitted(QPainter& p, const Fitted& f) {
    if (OutOfSplitRange(f.ch) || PictureSize(f.ch).isEmpty()) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    const int ww = width();
    const int wh = height();
    // The fit is computed at each paint, so a new zoom level, widget size or picture size takes
    // effect without a call to LayOut().
    layout_.rect[kZoomEntry] = FittedRect(f);
    const CellPlacement cell = PlaceCell(layout_.rect[kZoomEntry], ww, wh, true);
    // Four black bars around the cell stand in for the background Qt does not paint.
    p.fillRect(QRect(0, 0, ww, cell.T), Qt::black);
    p.fillRect(QRect(0, cell.B, ww, wh - cell.B), Qt::black);
    p.fillRect(QRect(0, 0, cell.L, wh), Qt::black);
    p.fillRect(QRect(cell.R, 0, ww - cell.R, wh), Qt::black);

    const QRect dest = ToSplitQRect(cell.picture);
    if (!dest.isEmpty()) {
        ComposeWindow(p, dest, f.ch, [&](int W, int H) {
            if (f.label && zoomLabel_) DrawZoomLabel(p, W, H);
        });
    }
    PaintSeparators(p, cell);
}

void SplitView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    if (const std::optional<Fitted> f = FittedPicture()) {
        PaintFitted(p, *f);
        return;
    }
    const QRegion& region = event->region();
    for (const QRect& r : uncovered_ & region) p.fillRect(r, Qt::black);
    const int count = WindowCount(mode_);
    for (int pos = 0; pos < count; ++pos) {
        // Placed with the same arguments as in CellRect(), so the cells drawn here and the gaps
        // filled from uncovered_ meet exactly.
        const CellPlacement cell = PlaceCell(layout_.rect[pos], width(), height(), false);
        const QRect r(cell.L, cell.T, cell.R - cell.L, cell.B - cell.T);
        if (r.isEmpty() || !region.intersects(r)) continue;
        PaintWindow(p, pos, cell);
    }
}

}  // namespace tovik::view
