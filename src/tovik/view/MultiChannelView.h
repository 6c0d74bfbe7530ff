#pragma once

// The widget of the multi-channel live view (the CMPCView2 control): up to
// 64 live channels in one of fourteen screen layouts. The container hands
// it pictures, window states, names and camera states per channel (an index
// 0..63 of its own choosing); the view shows channel PosCH(p) in window
// position p, lets the operator select, drag and swap windows, zoom one
// window over the whole control, and draws event marks and video-analytics
// results over the pictures. Its members are those of IMPCView2, its events
// go to one MultiChannelViewEvents sink (the control's object).
//
// Everything runs on the thread that created the view (the GUI thread): its
// members, its events and its timers (on the clock it is given). SetImage
// keeps the picture at once and only schedules the repaint of that
// channel's window; a repaint draws only the windows whose cells changed.
//
// Drops: with DragMode(1) the view highlights the window under a dragged
// camera (see CameraMime.h) and, on the drop, emits dropReceived; the
// container decides what the drop means (GetMousePosCH tells the window,
// SetPosCH assigns it). A container that judges drags by where they come
// from sets a drag judge, asked before any camera drag is accepted.

#include "platform/Clock.h"
#include "platform/HResult.h"
#include "tovik/typelib/IMPCView2.h"
#include "tovik/typelib/StreamTypes.h"
#include "tovik/typelib/ViewTypes.h"
#include "tovik/view/CChannelCanvas.h"
#include "tovik/view/LaidOutText.h"
#include "tovik/view/ScreenLayout.h"

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>

class QDropEvent;
class QMimeData;
class QPainter;

namespace platform {
class HiddenWindow;
struct Message;
}  // namespace platform

namespace tovik::view {

// Where the view's events go; the default bodies ignore them.
class MultiChannelViewEvents {
public:
    virtual ~MultiChannelViewEvents() = default;
    virtual void OnSelectChannel(long /*ch*/) {}
    virtual void OnDeselectChannel(long /*ch*/) {}
    virtual void OnExclusive(long /*ch*/, long /*mode*/) {}
    virtual void OnKeyUp(long /*w*/, long /*l*/) {}
    virtual void OnKeyDown(long /*w*/, long /*l*/) {}
    virtual void OnMouseDown(long /*Pos*/, long /*ch*/) {}
    virtual void OnDeselectMotion2Zoom(long /*serverno*/, long /*devno*/) {}
};

class MultiChannelView : public QWidget {
    Q_OBJECT

public:
    explicit MultiChannelView(QWidget* parent = nullptr, platform::Clock& clock = platform::SystemClock());
    ~MultiChannelView() override;

    // The one sink of the view's events (null: none). Not owned.
    void SetEventSink(MultiChannelViewEvents* sink) { sink_ = sink; }
    // Asked with the drag (its source, its data) before a camera drag is
    // accepted over the view or dropped on it; none: every one is.
    using DragJudge = std::function<bool(const QDropEvent& drag)>;
    void SetDragJudge(DragJudge judge) { dragJudge_ = std::move(judge); }
    // True while an event is being delivered: the view's own code is still
    // on the stack, so whoever wants it gone must use deleteLater.
    bool IsFiring() const { return firing_ > 0; }

    // The native window id, 0 while the widget has none.
    HRESULT get_hwnd(long* pHwnd);

    // --- IMPCView2 ---
    HRESULT ChangeScreenMode(long mode);
    HRESULT SetPosCH(long Pos, long ch);
    HRESULT get_PosCH(long Pos, long* ch);
    HRESULT DragMode(long mode);
    HRESULT GetMousePosCH(long* Pos, long* ch);
    HRESULT ChannelOsdSet(long ViewChannel, const std::string& CameraName, long OsdFlags, long BorderColor);
    HRESULT ChannelCameraSet(long ViewChannel, long CameraStatus, long CameraMotionMark);
    HRESULT SwapWindow(long win1, long win2);
    HRESULT PosSelectCH(long ch);
    // Renders every window (pictures, names, time stamps; no frames or
    // marks) into the caller's painter over Width x Height.
    HRESULT SnapshotFullView(QPainter* Hdc, unsigned long Width, unsigned long Height);
    HRESULT SetImage(long ViewChannel, const DEVICE_IMAGE* Info);
    HRESULT SetCHStatus(long ch, long chdata);
    // One window rendered at its picture's size, with its rectangle in
    // fractions of the view. The image is a copy: the caller may keep it.
    HRESULT SnapShotEx(long Camera, double* pos_left, double* pos_right, double* pos_top, double* pos_bottom,
                       QImage* Bitmap);
    HRESULT GetSplitWindows(long* SplitWindows);
    HRESULT SetMotion2Zoom(long serverno, long devno, long duration);
    HRESULT SetMotion2ZoomLock(long serverno, long devno, long Index);
    HRESULT SetMotion2ZoomUnlock(long serverno, long devno, long Index);
    HRESULT GetMotion2ZoomLockPosCH(long Index, long* LockStatus);
    HRESULT SetLineCrossing(long Camera, const LINE_CROSSING_INFO& info);
    HRESULT SetMissingObj(long Camera, const MISSING_OBJECT_INFO& info);
    HRESULT SetUnattendedObj(long Camera, const UNATTENDED_OBJECT_INFO& info);
    HRESULT SetFlowCounting(long Camera, const FLOW_COUNTING_INFO& info);
    HRESULT GetChannelResolution(long Channel, CAMERA_RESOLUTION* Resolution);
    HRESULT get_StretchImage(long Camera, VARIANT_BOOL* pVal);
    HRESULT SetStretchImage(long Camera, VARIANT_BOOL newVal);
    HRESULT get_StretchImageRate(long Camera, long* percentageRate);
    HRESULT SetStretchImageRate(long Camera, long percentageRate);
    HRESULT ZoomCenterSet(long Camera, float percentageX, float percentageY);
    HRESULT GetImagePos(long Camera, float* percentageX, float* percentageY);
    HRESULT SetIntelligentInvalid(VARIANT_BOOL IsIntelligentOpen);

    // --- state, for the container and tests ---
    int ScreenMode() const { return mode_; }
    int SelectedWindow() const { return selected_; }
    int HoverWindow() const { return hover_; }
    bool IsTracking() const { return tracking_; }
    int ZoomIndex() const { return zoomIndex_; }
    bool IsZoomFull() const { return zoomFull_; }
    bool IsZoomLabelVisible() const { return zoomLabel_; }
    bool IsOsdOn() const { return osd_; }
    bool AreFramesOn() const { return frames_; }
    const CChannelCanvas& Canvas(int ch) const { return canvases_.at(ch); }
    const ScreenLayout& Layout() const { return layout_; }
    // The cell of window position `pos` in widget pixels (empty when the
    // position is not laid out).
    QRect CellRect(int pos) const;
    // The size the channel's picture is drawn at right now: its window's
    // picture area; -1 x -1 when it fills the control in the zoom mode
    // (shown at its own size times the zoom); 0 x 0 when it is not shown.
    QSize ChannelPictureSize(int ch) const;

signals:
    // A camera was dropped on the view; the container decides what it
    // means. The data lives only during the connected calls.
    void dropReceived(const QMimeData* data);

protected:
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
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    static constexpr unsigned kSelectionTimer = 3;
    static constexpr unsigned kZoomLabelTimer = 7;
    static constexpr unsigned kSelectionTimeoutMs = 5000;
    static constexpr unsigned kZoomLabelMs = 1500;
    static constexpr unsigned kMotionLockMs = 86400000;

    template <typename F>
    void Fire(F&& call);
    void OnMessage(platform::Message& msg);
    uint32_t TickCount() const;

    int ChannelAt(int pos) const;
    int PositionOf(int ch) const;
    int HitTest(QPoint p) const;
    bool IsZoomMode() const { return mode_ == kZoomMode; }
    void SelectWindow(int pos, bool timed);
    void Deselect();
    void RestoreSavedMode();
    void LeaveZoom();
    void SetAllAnalytics(bool on);
    void RepaintChannel(int ch);
    void OnTimer(unsigned id);
    void ShowZoomLabel();
    void StepZoom(int delta);
    void UpdateUncovered();
    LayoutRect ZoomedRect() const;
    template <typename Extra>
    void ComposeWindow(QPainter& p, const QRect& dest, const CChannelCanvas& c, Extra&& extra);
    void PaintWindow(QPainter& p, int pos, const CellPlacement& cell);
    static void PaintSeparators(QPainter& p, const CellPlacement& cell);
    void PaintZoom(QPainter& p);
    bool AcceptsDrag(const QDropEvent& drag) const;
    void RenderSnapshot(int ch);

    platform::Clock& clock_;
    // The control's window timers.
    std::unique_ptr<platform::HiddenWindow> timers_;
    MultiChannelViewEvents* sink_ = nullptr;
    DragJudge dragJudge_;
    int firing_ = 0;

    std::array<CChannelCanvas, TOVIK_MAX_CHANNEL> canvases_;
    std::array<int32_t, kWindowCount> posMap_{};
    ScreenLayout layout_;
    int mode_ = 1;
    int savedMode_ = 0;
    int selected_ = kNoWindow;
    int hover_ = 0;
    bool tracking_ = false;
    bool doubleClicked_ = false;
    bool dragMode_ = false;
    bool osd_ = true;
    bool frames_ = true;
    int zoomIndex_ = 6;
    bool zoomLabel_ = false;
    bool zoomFull_ = false;
    std::array<bool, kWindowCount> zoomLocks_{};
    QImage snapshot_;
    QRegion uncovered_;
    LaidOutText zoomLabelText_;

    QPoint cursor_;
    bool cursorKnown_ = false;
};

}  // namespace tovik::view
