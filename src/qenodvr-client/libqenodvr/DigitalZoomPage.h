#pragma once

// The digital-zoom page of an enlarged camera, shared by the main window and
// the monitor windows: the rate box (16 rates from 100% to 1600%), the zoom
// in and zoom out tools, the overview frame, and what each does to the
// zoomed window of the video grid: rate and centre, a step at a click into
// the picture, a pan at a drag, the overview's rectangle moved.

#include <QString>

#include <cstdint>
#include <functional>

class QComboBox;
class QImage;
class QWidget;
class TImageBtn;
class TFRAME_DigitalZoom;
struct IMPCView2;

namespace qenodvr {

class DigitalZoomPage {
public:
    // The controls on `page`; the zoom-in tool is down from the start.
    void Build(QWidget* page, const QString& zoomInHint, const QString& zoomOutHint);
    // The grid and the window it zooms (-1 none), both asked each time.
    void Attach(std::function<IMPCView2*()> view, std::function<int()> channel);
    void Arrange(int width);

    // The rate box's rate and the overview's centre onto the window.
    void RateChanged();
    void ZoomIn();
    void ZoomOut();
    // Back to the first rate with the zoom-in tool.
    void Reset();
    // A page of the panel shown: the grid's analytics drawing on the PTZ
    // page and off on this one, then the reset.
    void PageShown(bool ptzPage);
    // The window's picture at its normal size again, then the reset.
    void End();
    void OriginalSize();

    // The grid's input, as its filter decided: a press remembered, a click
    // stepping the rate (when `due`, within the click's time), a drag
    // moving the centre. Only while the page is the active one.
    void RememberPress();
    void StepAtClick(bool due);
    void PanAtDrag();
    // The overview's rectangle dragged.
    void FrameMouseMove(int x, int y);
    void DrawOverview(const QImage& picture);

    QComboBox* rate = nullptr;
    TImageBtn* zoomIn = nullptr;
    TImageBtn* zoomOut = nullptr;
    TFRAME_DigitalZoom* frame = nullptr;
    // The picture position (percent) under the last press.
    float press[2] = {50.0f, 50.0f};

private:
    IMPCView2* View() const { return view_ ? view_() : nullptr; }
    int Channel() const { return channel_ ? channel_() : -1; }

    std::function<IMPCView2*()> view_;
    std::function<int()> channel_;
};

}  // namespace qenodvr
