#pragma once

// What the multi-channel live view and the multi-channel playback view
// share: windows laid out by a screen mode, a position map from window to
// channel, selection with its 5-s time-out, the drag that swaps two
// windows, one window enlarged over the whole control (the zoom mode) with
// its ten zoom levels, keypad and wheel, the zoom label, the red and yellow
// frames and the white separators. A view fills in what differs through the
// protected hooks: its modes and their layouts, what a window's picture is
// and how it is drawn, when a window may be enlarged or report a right
// click, and what happens when the zoom mode starts or ends.
//
// Everything runs on the thread that created the view (the GUI thread): its
// members, its events and its timers (on the clock it is given).

#include "platform/Clock.h"
#include "platform/HResult.h"
#include "tovik/view/LaidOutText.h"
#include "tovik/view/ScreenLayout.h"

#include <QPoint>
#include <QRegion>
#include <QSize>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class QPainter;

namespace platform {
class HiddenWindow;
struct Message;
}  // namespace platform

namespace tovik::view {

// The events both views raise; the default bodies ignore them.
class SplitViewEvents {
public:
    virtual ~SplitViewEvents() = default;
    virtual void OnSelectChannel(long /*ch*/) {}
    virtual void OnDeselectChannel(long /*ch*/) {}
    virtual void OnExclusive(long /*ch*/, long /*mode*/) {}
    virtual void OnKeyUp(long /*w*/, long /*l*/) {}
    virtual void OnKeyDown(long /*w*/, long /*l*/) {}
    virtual void OnMouseDown(long /*Pos*/, long /*ch*/) {}
};

class SplitView : public QWidget {
    Q_OBJECT

public:
    ~SplitView() override;

    // True while an event is being delivered: the view's own code is still
    // on the stack, so whoever wants it gone must use deleteLater.
    bool IsFiring() const { return firing_ > 0; }

    // The native window id, 0 while the widget has none.
    HRESULT get_hwnd(long* pHwnd);
    // A mode the view does not have is ignored (S_OK, nothing changes).
    HRESULT ChangeScreenMode(long mode);
    HRESULT SetPosCH(long Pos, long ch);
    HRESULT get_PosCH(long Pos, long* ch);
    HRESULT GetSplitWindows(long* SplitWindows);

    // --- state, for the container and tests ---
    int ScreenMode() const { return mode_; }
    int SelectedWindow() const { return selected_; }
    int HoverWindow() const { return hover_; }
    bool IsTracking() const { return tracking_; }
    int ZoomIndex() const { return zoomIndex_; }
    bool IsZoomFull() const { return zoomFull_; }
    bool IsZoomLabelVisible() const { return zoomLabel_; }
    const ScreenLayout& Layout() const { return layout_; }
    // The cell of window position `pos` in widget pixels (empty when the
    // position is not laid out).
    QRect CellRect(int pos) const;

protected:
    static constexpr unsigned kSelectionTimer = 3;
    static constexpr unsigned kZoomLabelTimer = 7;
    static constexpr unsigned kSelectionTimeoutMs = 5000;
    static constexpr unsigned kZoomLabelMs = 1500;

    // zoomMode: the number of the mode that shows one window enlarged.
    SplitView(QWidget* parent, platform::Clock& clock, int zoomMode);

    // --- what a view fills in ---
    // Windows of a mode; 0 for a mode the view does not have.
    virtual int WindowCount(int mode) const = 0;
    // Modes ChangeScreenMode takes.
    virtual bool SettableMode(int mode) const = 0;
    // Fills layout_ for the mode (ChangeScreenMode, and the mode the zoom
    // mode returns to).
    virtual void LayOut(int mode) = 0;
    // The size a window of the channel is composed at; empty: the window is
    // black, without frames.
    virtual QSize PictureSize(int ch) const = 0;
    // Draws the channel's picture over 0,0..W,H of the painter.
    virtual void DrawPicture(QPainter& p, int ch, int W, int H) = 0;
    // The picture the full flag measures against the control.
    virtual QSize ZoomReference() const = 0;
    // A double click may enlarge the selected window of this channel.
    virtual bool CanEnlarge(int ch) const = 0;
    // A right click on a window of this channel is reported.
    virtual bool ReportsRightClick(int ch) const = 0;
    // The zoom mode started (on) or ended; byDoubleClick is false when
    // ChangeScreenMode ends it, which calls this before the mode changes.
    virtual void ZoomSwitched(long /*ch*/, bool /*on*/, bool /*byDoubleClick*/) {}
    // A key was pressed, before the view's own reaction.
    virtual void KeyPressed(int /*key*/) {}
    // A window timer the view does not own itself.
    virtual void OtherTimer(unsigned /*id*/) {}

    // One picture fitted into the whole control instead of the windows: the
    // zoom mode's selected channel at the zoom factor, or what a view adds.
    struct Fitted {
        int ch = -1;
        double factor = 1.0;
        bool fullIndex = false;  // fills the control whatever its size
        bool label = false;      // the zoom label may show
    };
    virtual std::optional<Fitted> FittedPicture() const;

    // --- for the views ---
    template <typename Sink, typename F>
    void FireTo(Sink* sink, F&& call);
    template <typename F>
    void Fire(F&& call) {
        FireTo(sink_, std::forward<F>(call));
    }
    void SetSink(SplitViewEvents* sink) { sink_ = sink; }
    platform::HiddenWindow& Timers() { return *timers_; }
    platform::Clock& ViewClock() const { return clock_; }
    uint32_t TickCount() const;

    bool IsZoomMode() const { return mode_ == zoomMode_; }
    int ChannelAt(int pos) const;
    int PositionOf(int ch) const;
    int HitTest(QPoint p) const;
    void SelectWindow(int pos, bool timed);
    void Deselect();
    void RepaintChannel(int ch);
    void UpdateUncovered();
    // The rectangle the fitted picture takes now (fractions of the control).
    LayoutRect FittedRect(const Fitted& f) const;
    // Where the cursor was last seen over the view.
    std::optional<QPoint> Cursor() const;
    void NoteCursor(QPoint p);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

    std::array<int32_t, kWindowCount> posMap_{};
    ScreenLayout layout_;
    int mode_ = 1;
    int savedMode_ = 0;
    int selected_ = kNoWindow;
    int hover_ = 0;
    bool tracking_ = false;
    int zoomIndex_ = 6;

private:
    static void NoteSinkFailure();
    void OnMessage(platform::Message& msg);
    void OnTimer(unsigned id);
    void RestoreSavedMode();
    void LeaveZoom();
    void ShowZoomLabel();
    void StepZoom(int delta);
    template <typename Extra>
    void ComposeWindow(QPainter& p, const QRect& dest, int ch, Extra&& extra);
    void PaintWindow(QPainter& p, int pos, const CellPlacement& cell);
    static void PaintSeparators(QPainter& p, const CellPlacement& cell);
    void PaintFitted(QPainter& p, const Fitted& f);
    void DrawZoomLabel(QPainter& p, int W, int H);

    platform::Clock& clock_;
    const int zoomMode_;
    std::unique_ptr<platform::HiddenWindow> timers_;
    SplitViewEvents* sink_ = nullptr;
    int firing_ = 0;
    bool doubleClicked_ = false;
    bool zoomLabel_ = false;
    bool zoomFull_ = false;
    QRegion uncovered_;
    LaidOutText zoomLabelText_;
    QPoint cursor_;
    bool cursorKnown_ = false;
};

template <typename Sink, typename F>
void SplitView::FireTo(Sink* sink, F&& call) {
    if (!sink) return;
    ++firing_;
    // Exceptions never cross into the event loop that called us.
    try {
        call(*sink);
    } catch (...) {
        NoteSinkFailure();
    }
    --firing_;
}

}  // namespace tovik::view
