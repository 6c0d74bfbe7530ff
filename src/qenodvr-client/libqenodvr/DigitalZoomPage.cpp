/*
 * Drives the zoom of one video window from a rate box, two tools and an overview frame.
 * RateChanged is the common path: it takes the rate from the box and the centre from the frame and
 * hands both to the grid, so the other methods first change those controls and then call it. The
 * grid and channel are asked for on each use and may be missing, in which case only the page's own
 * controls change. Build must come before the methods that use the controls; Arrange and Reset
 * alone tolerate its absence.
 */
#include "qenodvr-client/libqenodvr/DigitalZoomPage.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QWidget>

#include "controls/Skin.h"
#include "controls/TImageBtn.h"
#include "qenodvr-client/libqenodvr/TFRAME_DigitalZoom.h"
#include "qenodvr-client/libqenodvr/ZoomGeometry.h"
#include "tovik/typelib/IMPCView2.h"

namespace dz = qenodvr::digital_zoom;

namespace qenodvr {

namespace {

// Keeps the two tools exclusive. StepAtClick reads their down state to choose its direction, so
// both must be changed together.
void SetTool(TImageBtn* down, TImageBtn* up) {
    down->SetDown(true);
    down->Draw();
    up->SetDown(false);
    up->FMouseLeave(up);
    up->Draw();
}

}  // namespace

void DigitalZoomPage::Build(QWidget* page, const QString& zoomInHint, const QString& zoomOutHint) {
    rate = new QComboBox(page);
    rate->setObjectName("COMBOBOX_DigitalRate");
    for (const char* item : dz::kRateItems) rate->addItem(item);
    zoomIn = new TImageBtn(page);
    zoomIn->setObjectName("IMAGEBTN_ZoomIn");
    controls::LoadButtonSkin(*zoomIn, "main/zoom_in");
    zoomIn->setToolTip(zoomInHint);
    zoomOut = new TImageBtn(page);
    zoomOut->setObjectName("IMAGEBTN_ZoomOut");
    controls::LoadButtonSkin(*zoomOut, "main/zoom_out");
    zoomOut->setToolTip(zoomOutHint);
    frame = new TFRAME_DigitalZoom(page);
    frame->setObjectName("TFRAME_DigitalZoom1");
    zoomIn->SetDown(true);
}

void DigitalZoomPage::Attach(std::function<IMPCView2*()> view, std::function<int()> channel) {
    view_ = std::move(view);
    channel_ = std::move(channel);
}

void DigitalZoomPage::Arrange(int width) {
    if (!rate) return;
    rate->setGeometry(2, 4, 84, 24);
    zoomIn->setGeometry(94, 2, 28, 28);
    zoomOut->setGeometry(126, 2, 28, 28);
    // The overview keeps a 4:3 shape: a width of 160 gives a height of 120.
    frame->setGeometry(2, 36, width, width * 3 / 4);
}

void DigitalZoomPage::RateChanged() {
    const int r = dz::RateFromText(rate->currentText().toStdString());
    // The frame takes the rate before the grid is checked, so the overview follows the box even
    // when no window is zoomed.
    frame->SetZoomRate(r);
    IMPCView2* view = View();
    const int channel = Channel();
    if (channel < 0 || !view) return;
    view->SetStretchImageRate(channel, r);
    // The middle of the picture, in percent, stands in until the frame supplies its centre.
    float x = 50.0f;
    float y = 50.0f;
    frame->GetZoomCenter(&x, &y);
    view->ZoomCenterSet(channel, x, y);
}

void DigitalZoomPage::ZoomIn() {
    SetTool(zoomIn, zoomOut);
    rate->setEnabled(true);
    IMPCView2* view = View();
    const int channel = Channel();
    if (channel >= 0 && view) view->SetStretchImage(channel, VARIANT_TRUE);
    RateChanged();
}

void DigitalZoomPage::ZoomOut() {
    SetTool(zoomOut, zoomIn);
    rate->setEnabled(true);
    IMPCView2* view = View();
    const int channel = Channel();
    if (channel >= 0 && view) view->SetStretchImage(channel, VARIANT_TRUE);
    RateChanged();
}

void DigitalZoomPage::Reset() {
    if (!rate) return;
    {
        // Blocking the box's signals keeps the index change from reaching connected handlers; the
        // explicit RateChanged below does the work instead, also when the index was 0 already and
        // no signal would have come.
        const QSignalBlocker quiet(rate);
        rate->setCurrentIndex(0);
    }
    RateChanged();
    ZoomIn();
}

void DigitalZoomPage::PageShown(bool ptzPage) {
    if (IMPCView2* view = View()) view->SetIntelligentInvalid(ptzPage ? VARIANT_TRUE : VARIANT_FALSE);
    Reset();
}

void DigitalZoomPage::End() {
    IMPCView2* view = View();
    const int channel = Channel();
    if (channel >= 0 && view) view->SetStretchImage(channel, VARIANT_FALSE);
    Reset();
}

// Unlike Reset, this leaves the selected tool as it is.
void DigitalZoomPage::OriginalSize() {
    {
        const QSignalBlocker quiet(rate);
        rate->setCurrentIndex(0);
    }
    RateChanged();
}

// Stores the start point for PanAtDrag. Without a window the earlier values stay.
void DigitalZoomPage::RememberPress() {
    IMPCView2* view = View();
    const int channel = Channel();
    if (channel >= 0 && view) view->GetImagePos(channel, &press[0], &press[1]);
}

void DigitalZoomPage::StepAtClick(bool due) {
    if (!due) return;
    // Stays empty when neither tool is down or StepItem has no item to offer; the click then
    // changes neither rate nor centre.
    std::optional<int> item;
    if (zoomIn->Down()) {
        item = dz::StepItem(rate->currentIndex(), true);
    } else if (zoomOut->Down()) {
        item = dz::StepItem(rate->currentIndex(), false);
    }
    if (!item) return;
    IMPCView2* view = View();
    const int channel = Channel();
    float x = 50.0f;
    float y = 50.0f;
    if (channel >= 0 && view) view->GetImagePos(channel, &x, &y);
    // The centre must be in the frame before RateChanged runs, since that reads it back from there
    // and sends it on with the new rate.
    frame->SetZoomCenter(x, y);
    {
        const QSignalBlocker quiet(rate);
        rate->setCurrentIndex(*item);
    }
    RateChanged();
}

void DigitalZoomPage::PanAtDrag() {
    IMPCView2* view = View();
    const int channel = Channel();
    // Starting from the press position means that without a window the drag is treated as no
    // movement.
    float x = press[0];
    float y = press[1];
    if (channel >= 0 && view) view->GetImagePos(channel, &x, &y);
    x = dz::PanAxis(press[0], x);
    y = dz::PanAxis(press[1], y);
    frame->SetZoomCenter(x, y);
    // The rate is unchanged by a pan, so only the centre is sent and RateChanged is not needed.
    if (channel >= 0 && view) view->ZoomCenterSet(channel, x, y);
    // The result becomes the start of the next call, so a drag is worked out piece by piece and
    // not from the original press.
    press[0] = x;
    press[1] = y;
}

void DigitalZoomPage::FrameMouseMove(int x, int y) {
    if (!frame->m_Dragging) return;
    // The frame moves first; RateChanged then reads its centre and passes it to the grid.
    frame->Shape1MouseMove(x, y);
    RateChanged();
}

void DigitalZoomPage::DrawOverview(const QImage& picture) { frame->DrawImage(picture); }

}  // namespace qenodvr
