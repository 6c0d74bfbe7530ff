// The playback window's digital zoom of an enlarged camera: the zoom tab
// with its rate list, Zoom In / Out and the thumbnail, the view's clicks and
// drags that step and pan, and the two right-button menus.
#include "qenodvr-client/RemotePlayback3/Thxrplaybackcm.h"

#include "controls/TImageBtn.h"
#include "qenodvr-client/libqenodvr/TFRAME_DigitalZoom.h"
#include "qenodvr-client/libqenodvr/ZoomGeometry.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTabWidget>

#include <chrono>
#include <optional>

namespace dz = qenodvr::digital_zoom;

// The millisecond count is cut to 32 bits, so it wraps after about 49.7 days. A count that lands
// exactly on 0 is returned as 1, which keeps a real press apart from the empty mark.
std::uint32_t Thxrplaybackcm::TickNow() const {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(clock_.Now().time_since_epoch()).count();
    // 0 stands for no press.
    const auto tick = static_cast<std::uint32_t>(ms);
    return tick ? tick : 1;
}

// The zoom tab being current does not mean the zoom panel is visible. ZoomExclusive swaps the
// panels separately, so callers that need both test both.
bool Thxrplaybackcm::ZoomTabShowing() const { return PageControl1->currentWidget() == TABSHEET_DigitalZoom; }

// A nonzero mode starts zooming the given camera and 0 ends it. ZoomCamera is set first because
// COMBOBOX_DigitalRateChange below addresses the view through it.
void Thxrplaybackcm::ZoomExclusive(long channel, long mode) {
    if (mode != 0) {
        ZoomCamera = channel;
        PANEL_DigitalZoomNoSupport->hide();
        PANEL_DigitalZoom->show();
        if (CMultiChannelPlaybackView1) {
            CMultiChannelPlaybackView1->SetStretchImage(channel, 1);
            // The 100 is replaced at once by the rate the list shows, when
            // COMBOBOX_DigitalRateChange runs.
            CMultiChannelPlaybackView1->SetStretchImageRate(channel, 100);
        }
        COMBOBOX_DigitalRateChange();
        // The thumbnail goes black at its present picture size, so the camera shown before does
        // not linger there.
        QImage black(TFRAME_DigitalZoom1->Picture().size(), QImage::Format_RGB32);
        black.fill(Qt::black);
        TFRAME_DigitalZoom1->DrawImage(black);
        return;
    }
    PANEL_DigitalZoomNoSupport->show();
    PANEL_DigitalZoom->hide();
    if (CMultiChannelPlaybackView1) CMultiChannelPlaybackView1->SetStretchImage(channel, 0);
    // With -1 stored, later rate changes address no camera.
    ZoomCamera = -1;
}

// Carries the list's rate to the thumbnail and the view, then hands the thumbnail's centre to the
// view. A caller that wants a new centre must therefore set it in the thumbnail before calling
// this.
void Thxrplaybackcm::COMBOBOX_DigitalRateChange() {
    const int rate = dz::RateFromText(COMBOBOX_DigitalRate->currentText().toStdString());
    TFRAME_DigitalZoom1->SetZoomRate(rate);
    if (!CMultiChannelPlaybackView1) return;
    // Outside single-camera mode the camera is -1, which the view refuses.
    CMultiChannelPlaybackView1->SetStretchImageRate(ZoomCamera, rate);
    float x = 0;
    float y = 0;
    TFRAME_DigitalZoom1->GetZoomCenter(&x, &y);
    // The centre goes out in whole pixels with the fraction dropped, 12.9 as 12. DigitalZoomPan
    // sends its centre uncut.
    CMultiChannelPlaybackView1->ZoomCenterSet(ZoomCamera, static_cast<float>(static_cast<int>(x)),
                                              static_cast<float>(static_cast<int>(y)));
}

// Keeps one of the two buttons down and the other up. DigitalZoomStep reads that state to choose
// its direction.
void Thxrplaybackcm::SetZoomButtons(bool zoomIn) {
    IMAGEBTN_ZoomIn->SetDown(zoomIn);
    IMAGEBTN_ZoomIn->Draw();
    IMAGEBTN_ZoomOut->SetDown(!zoomIn);
    IMAGEBTN_ZoomOut->Draw();
    COMBOBOX_DigitalRate->setEnabled(true);
    if (CMultiChannelPlaybackView1) CMultiChannelPlaybackView1->SetStretchImage(ZoomCamera, 1);
    COMBOBOX_DigitalRateChange();
}

void Thxrplaybackcm::ZoomIn1Click() { SetZoomButtons(true); }

void Thxrplaybackcm::ZoomOut1Click() { SetZoomButtons(false); }

void Thxrplaybackcm::OriginalSize1Click() {
    COMBOBOX_DigitalRate->setCurrentIndex(0);
    COMBOBOX_DigitalRateChange();
}

// Both tabs run this when shown, so every visit starts at the first rate with Zoom In down and the
// next click steps with StepItem's true direction.
void Thxrplaybackcm::ResetDigitalZoom() {
    COMBOBOX_DigitalRate->setCurrentIndex(0);
    COMBOBOX_DigitalRateChange();
    ZoomIn1Click();
}

void Thxrplaybackcm::TABSHEET_TimemapShow() { ResetDigitalZoom(); }

void Thxrplaybackcm::TABSHEET_DigitalZoomShow() { ResetDigitalZoom(); }

void Thxrplaybackcm::ChangetoTimemapClick() { PageControl1->setCurrentWidget(TABSHEET_Timemap); }

void Thxrplaybackcm::DigitalZoom1Click() { PageControl1->setCurrentWidget(TABSHEET_DigitalZoom); }

void Thxrplaybackcm::ExitDigitalZoomMode1Click() {
    if (CMultiChannelPlaybackView1) CMultiChannelPlaybackView1->ChangeScreenMode(SavedScreenMode);
}

// The rate change after the move is what brings the dragged centre to the view. While playback is
// paused the drag is dropped.
void Thxrplaybackcm::TFRAME_DigitalZoom1Shape1MouseMove(int x, int y) {
    if (!TFRAME_DigitalZoom1->m_Dragging || StreamState() == RMPB_STATE_PAUSE) return;
    TFRAME_DigitalZoom1->Shape1MouseMove(x, y);
    COMBOBOX_DigitalRateChange();
}

// A missing stream or a failed query reads as RMPB_STATE_INIT. Callers test only for pause, so
// they then go on as if not paused.
RMPB_STATE Thxrplaybackcm::StreamState() const {
    RMPB_STATE state = RMPB_STATE_INIT;
    if (!RemotePlaybackStream1 || FAILED(RemotePlaybackStream1->get_State(&state))) return RMPB_STATE_INIT;
    return state;
}

// The point is zeroed first because both zoom actions ignore the result and use x and y either
// way.
bool Thxrplaybackcm::ImagePointUnderCursor(float* x, float* y) const {
    *x = 0;
    *y = 0;
    return CMultiChannelPlaybackView1 && SUCCEEDED(CMultiChannelPlaybackView1->GetImagePos(ZoomCamera, x, y));
}

// Moves the list one item towards the button that is down, centred on the point under the cursor.
// When StepItem gives no item, neither the centre nor the rate changes.
void Thxrplaybackcm::DigitalZoomStep() {
    if (PANEL_DigitalZoom->isHidden()) return;
    const int item = COMBOBOX_DigitalRate->currentIndex();
    std::optional<int> next;
    if (IMAGEBTN_ZoomIn->Down()) {
        next = dz::StepItem(item, true);
    } else if (IMAGEBTN_ZoomOut->Down()) {
        next = dz::StepItem(item, false);
    }
    if (!next) return;
    float x = 0;
    float y = 0;
    ImagePointUnderCursor(&x, &y);
    // The centre must be in the thumbnail before the rate change, which reads it back for the
    // view.
    TFRAME_DigitalZoom1->SetZoomCenter(x, y);
    COMBOBOX_DigitalRate->setCurrentIndex(*next);
    COMBOBOX_DigitalRateChange();
}

// PanAxis combines the press point with the release point on each axis. The results overwrite
// ZoomPressX and ZoomPressY, which then hold the new centre until the next press.
void Thxrplaybackcm::DigitalZoomPan() {
    if (PANEL_DigitalZoom->isHidden()) return;
    float x1 = 0;
    float y1 = 0;
    ImagePointUnderCursor(&x1, &y1);
    ZoomPressX = dz::PanAxis(ZoomPressX, x1, dz::PanDistance::kCut);
    ZoomPressY = dz::PanAxis(ZoomPressY, y1, dz::PanDistance::kCut);
    TFRAME_DigitalZoom1->SetZoomCenter(ZoomPressX, ZoomPressY);
    if (CMultiChannelPlaybackView1) CMultiChannelPlaybackView1->ZoomCenterSet(ZoomCamera, ZoomPressX, ZoomPressY);
}

// Watches the left button on the view: a press notes time and picture point, and the release uses
// them to step, pan or do nothing. Only a double click can return true, which withholds it from
// the view; presses and releases return false so the view still handles them.
bool Thxrplaybackcm::PlaybackViewWndProc(QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick) {
        return false;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    const bool zoomPanel = !PANEL_DigitalZoom->isHidden();
    if (type == QEvent::MouseButtonDblClick) {
        // No leaving single-camera mode while a click zooms.
        return IMAGEBTN_ZoomOut->Down() || (ZoomTabShowing() && zoomPanel && IMAGEBTN_ZoomIn->Down());
    }
    // The view reads the picture point under the cursor where it last saw
    // the mouse; it sees this event only after us.
    NoteViewCursor(*mouse);
    if (type == QEvent::MouseButtonPress) {
        if (zoomPanel) {
            ZoomPressTick = TickNow();
            ImagePointUnderCursor(&ZoomPressX, &ZoomPressY);
        }
        return false;
    }
    if (!ZoomTabShowing() || !zoomPanel) return false;
    switch (dz::ActionAtRelease(ZoomPressTick, TickNow())) {
    case dz::ReleaseAction::kStep:
        // Pause blocks a step but not a pan.
        if (StreamState() != RMPB_STATE_PAUSE) DigitalZoomStep();
        break;
    case dz::ReleaseAction::kPan: DigitalZoomPan(); break;
    case dz::ReleaseAction::kNone: break;
    }
    return false;
}

// Sends the view a made-up move with no button held, so it reads as plain hovering. sendEvent
// delivers before it returns, which the event on the stack needs. PlaybackViewWndProc turns moves
// away at its first test, so this cannot start a loop.
void Thxrplaybackcm::NoteViewCursor(const QMouseEvent& mouse) {
    QMouseEvent hover(QEvent::MouseMove, mouse.position(), mouse.globalPosition(), Qt::NoButton, Qt::NoButton,
                      mouse.modifiers());
    QCoreApplication::sendEvent(ViewWidget, &hover);
}
