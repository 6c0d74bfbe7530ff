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
#include "tovik/view/SplitView.h"

#include <QImage>

#include <array>
#include <functional>
#include <string>

class QDropEvent;
class QMimeData;
class QPainter;

namespace tovik::view {

// Where the view's events go; the default bodies ignore them.
class MultiChannelViewEvents : public SplitViewEvents {
public:
    virtual void OnDeselectMotion2Zoom(long /*serverno*/, long /*devno*/) {}
};

class MultiChannelView : public SplitView {
    Q_OBJECT

public:
    explicit MultiChannelView(QWidget* parent = nullptr, platform::Clock& clock = platform::SystemClock());
    ~MultiChannelView() override;

    // The one sink of the view's events (null: none). Not owned.
    void SetEventSink(MultiChannelViewEvents* sink) {
        sink_ = sink;
        SetSink(sink);
    }
    // Asked with the drag (its source, its data) before a camera drag is
    // accepted over the view or dropped on it; none: every one is.
    using DragJudge = std::function<bool(const QDropEvent& drag)>;
    void SetDragJudge(DragJudge judge) { dragJudge_ = std::move(judge); }

    // --- IMPCView2 (the members the playback view shares are SplitView's) ---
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
    bool IsOsdOn() const { return osd_; }
    bool AreFramesOn() const { return frames_; }
    const CChannelCanvas& Canvas(int ch) const { return canvases_.at(ch); }
    // The size the channel's picture is drawn at right now: its window's
    // picture area; -1 x -1 when it fills the control in the zoom mode
    // (shown at its own size times the zoom); 0 x 0 when it is not shown.
    QSize ChannelPictureSize(int ch) const;

signals:
    // A camera was dropped on the view; the container decides what it
    // means. The data lives only during the connected calls.
    void dropReceived(const QMimeData* data);

protected:
    // The live view's side of SplitView: fourteen modes, the canvases with
    // texts and marks, F2 and F3, analytics while enlarged, right clicks
    // only on opened windows.
    int WindowCount(int mode) const override;
    bool SettableMode(int mode) const override;
    void LayOut(int mode) override;
    QSize PictureSize(int ch) const override;
    void DrawPicture(QPainter& p, int ch, int W, int H) override;
    QSize ZoomReference() const override { return QSize(320, 240); }
    bool CanEnlarge(int ch) const override;
    bool ReportsRightClick(int ch) const override;
    void ZoomSwitched(long ch, bool on, bool byDoubleClick) override;
    void KeyPressed(int key) override;
    void OtherTimer(unsigned id) override;

    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    static constexpr unsigned kMotionLockMs = 86400000;

    void SetAllAnalytics(bool on);
    bool AcceptsDrag(const QDropEvent& drag) const;
    void RenderSnapshot(int ch);

    MultiChannelViewEvents* sink_ = nullptr;
    DragJudge dragJudge_;

    std::array<CChannelCanvas, TOVIK_MAX_CHANNEL> canvases_;
    bool dragMode_ = false;
    bool osd_ = true;
    bool frames_ = true;
    std::array<bool, kWindowCount> zoomLocks_{};
    QImage snapshot_;
};

}  // namespace tovik::view
