/*
 * Turns calls from a container into calls on one widget, and the widget's reports into events on
 * one connection point. Calls go through Forward, which asks View for the widget and answers
 * E_FAIL when there is none. Events return through the sink that View installs and leave through
 * events_, set in the constructor. View and the destructor share view_, which turns null by itself
 * when the widget is deleted elsewhere, and viewMade_ keeps View from making a second widget after
 * that.
 */
#include "tovik/view/CMPCView2.h"

#include "tovik/module/ObjectMap.h"

#include <QApplication>
#include <QThread>

CMPCView2::CMPCView2() : CMPCView2(platform::SystemClock()) {}

// The connection point is set up here, before any widget exists, because a widget may report as
// soon as View has installed the sink. events_ is a plain pointer to it and is not deleted by the
// destructor. The clock is only stored until View passes it on.
CMPCView2::CMPCView2(platform::Clock& clock) : clock_(clock) { events_ = &AddConnectionPoint(DIID__IMPCView2Events); }

// Reads view_ directly, since View() could make a widget just to destroy it. A null view_ means
// that none was made or that it has been deleted already.
CMPCView2::~CMPCView2() {
    if (!view_) return;
    // Must come before both branches: a widget deleted later outlives this object, and its next
    // report would otherwise call into freed memory.
    view_->SetEventSink(nullptr);
    // A container may drop the control from inside one of its events.
    if (view_->IsFiring()) {
        // The deferred deletion waits for the event loop, so the widget is taken off the screen
        // now.
        view_->hide();
        // Deleting at once would destroy the widget while its own reporting code is still on the
        // call stack.
        view_->deleteLater();
    } else {
        delete view_.data();
    }
}

// Null has two meanings. After the widget has been deleted it is final; without a QApplication, or
// on another thread, viewMade_ stays false and a later call can still succeed.
tovik::view::MultiChannelView* CMPCView2::View() {
    if (view_) return view_.data();
    // Made once: a widget the container has deleted is not made again.
    if (viewMade_) return nullptr;
    // The cast also gives null for an application object that is not a QApplication, without which
    // Qt cannot make widgets.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) return nullptr;
    viewMade_ = true;
    // Made without a parent, so until a container places it only this object deletes it.
    view_ = new tovik::view::MultiChannelView(nullptr, clock_);
    view_->SetEventSink(this);
    return view_.data();
}

QWidget* CMPCView2::widget() { return View(); }

// Asks View on every call because the widget can vanish between calls. Once a container has
// deleted it, view_ is null and viewMade_ true, so `call` never runs and the result is E_FAIL. The
// callers' lambdas may capture by reference because they run before Forward returns.
template <typename F>
HRESULT CMPCView2::Forward(F&& call) {
    tovik::view::MultiChannelView* v = View();
    return v ? call(*v) : E_FAIL;
}

// On E_FAIL the lambda has not run and the output is left unwritten, here and in the other
// getters, so callers must check the result first.
HRESULT CMPCView2::get_hwnd(long* pHwnd) {
    return Forward([&](auto& v) { return v.get_hwnd(pHwnd); });
}
HRESULT CMPCView2::ChangeScreenMode(long mode) {
    return Forward([&](auto& v) { return v.ChangeScreenMode(mode); });
}
// Position and channel are passed on untested; the widget's own HRESULT tells the caller whether
// they were accepted.
HRESULT CMPCView2::SetPosCH(long Pos, long ch) {
    return Forward([&](auto& v) { return v.SetPosCH(Pos, ch); });
}
HRESULT CMPCView2::get_PosCH(long Pos, long* pVal) {
    return Forward([&](auto& v) { return v.get_PosCH(Pos, pVal); });
}
HRESULT CMPCView2::DragMode(long mode) {
    return Forward([&](auto& v) { return v.DragMode(mode); });
}
HRESULT CMPCView2::GetMousePosCH(long* Pos, long* ch) {
    return Forward([&](auto& v) { return v.GetMousePosCH(Pos, ch); });
}
HRESULT CMPCView2::ChannelOsdSet(long ViewChannel, const std::string& CameraName, long OsdFlags, long BorderColor) {
    return Forward([&](auto& v) { return v.ChannelOsdSet(ViewChannel, CameraName, OsdFlags, BorderColor); });
}
HRESULT CMPCView2::ChannelCameraSet(long ViewChannel, CAMERA_STATUS CameraStatus, long CameraMotionMark) {
    return Forward([&](auto& v) { return v.ChannelCameraSet(ViewChannel, CameraStatus, CameraMotionMark); });
}
HRESULT CMPCView2::SwapWindow(long win1, long win2) {
    return Forward([&](auto& v) { return v.SwapWindow(win1, win2); });
}
HRESULT CMPCView2::PosSelectCH(long ch) {
    return Forward([&](auto& v) { return v.PosSelectCH(ch); });
}
HRESULT CMPCView2::SnapshotFullView(QPainter* Hdc, unsigned long Width, unsigned long Height) {
    return Forward([&](auto& v) { return v.SnapshotFullView(Hdc, Width, Height); });
}
HRESULT CMPCView2::SetImage(long ViewChannel, const DEVICE_IMAGE* Info) {
    return Forward([&](auto& v) { return v.SetImage(ViewChannel, Info); });
}
HRESULT CMPCView2::SetCHStatus(long ch, long chdata) {
    return Forward([&](auto& v) { return v.SetCHStatus(ch, chdata); });
}
HRESULT CMPCView2::SnapShotEx(long Camera, double* pos_left, double* pos_right, double* pos_top, double* pos_bottom,
                              QImage* Bitmap) {
    return Forward([&](auto& v) { return v.SnapShotEx(Camera, pos_left, pos_right, pos_top, pos_bottom, Bitmap); });
}
HRESULT CMPCView2::GetSplitWindows(long* SplitWindows) {
    return Forward([&](auto& v) { return v.GetSplitWindows(SplitWindows); });
}
HRESULT CMPCView2::SetMotion2Zoom(long serverno, long devno, long duration) {
    return Forward([&](auto& v) { return v.SetMotion2Zoom(serverno, devno, duration); });
}
HRESULT CMPCView2::SetMotion2ZoomLock(long serverno, long devno, long Index) {
    return Forward([&](auto& v) { return v.SetMotion2ZoomLock(serverno, devno, Index); });
}
HRESULT CMPCView2::SetMotion2ZoomUnlock(long serverno, long devno, long Index) {
    return Forward([&](auto& v) { return v.SetMotion2ZoomUnlock(serverno, devno, Index); });
}
HRESULT CMPCView2::GetMotion2ZoomLockPosCH(long Index, long* LockStatus) {
    return Forward([&](auto& v) { return v.GetMotion2ZoomLockPosCH(Index, LockStatus); });
}
// The record is this call's own copy, and it lives until Forward has returned.
HRESULT CMPCView2::SetLineCrossing(long Camera, LINE_CROSSING_INFO info) {
    return Forward([&](auto& v) { return v.SetLineCrossing(Camera, info); });
}
HRESULT CMPCView2::SetMissingObj(long Camera, MISSING_OBJECT_INFO info) {
    return Forward([&](auto& v) { return v.SetMissingObj(Camera, info); });
}
HRESULT CMPCView2::SetUnattendedObj(long Camera, UNATTENDED_OBJECT_INFO info) {
    return Forward([&](auto& v) { return v.SetUnattendedObj(Camera, info); });
}
HRESULT CMPCView2::SetFlowCounting(long Camera, FLOW_COUNTING_INFO info) {
    return Forward([&](auto& v) { return v.SetFlowCounting(Camera, info); });
}
HRESULT CMPCView2::GetChannelResolution(long Channel, CAMERA_RESOLUTION* Resolution) {
    return Forward([&](auto& v) { return v.GetChannelResolution(Channel, Resolution); });
}
HRESULT CMPCView2::get_StretchImage(long Camera, VARIANT_BOOL* pVal) {
    return Forward([&](auto& v) { return v.get_StretchImage(Camera, pVal); });
}
HRESULT CMPCView2::SetStretchImage(long Camera, VARIANT_BOOL newVal) {
    return Forward([&](auto& v) { return v.SetStretchImage(Camera, newVal); });
}
HRESULT CMPCView2::get_StretchImageRate(long Camera, long* percentageRate) {
    return Forward([&](auto& v) { return v.get_StretchImageRate(Camera, percentageRate); });
}
HRESULT CMPCView2::SetStretchImageRate(long Camera, long percentageRate) {
    return Forward([&](auto& v) { return v.SetStretchImageRate(Camera, percentageRate); });
}
HRESULT CMPCView2::ZoomCenterSet(long Camera, float percentageX, float percentageY) {
    return Forward([&](auto& v) { return v.ZoomCenterSet(Camera, percentageX, percentageY); });
}
HRESULT CMPCView2::GetImagePos(long Camera, float* percentageX, float* percentageY) {
    return Forward([&](auto& v) { return v.GetImagePos(Camera, percentageX, percentageY); });
}
HRESULT CMPCView2::SetIntelligentInvalid(VARIANT_BOOL IsIntelligentOpen) {
    return Forward([&](auto& v) { return v.SetIntelligentInvalid(IsIntelligentOpen); });
}

// Events: the widget reports, the connection point fires to every sink.

void CMPCView2::OnSelectChannel(long ch) {
    // A sink may drop the control during Fire, so no handler here touches a member afterwards.
    events_->Fire<_IMPCView2Events>([ch](_IMPCView2Events* s) { return s->OnSelectChannel(ch); });
}
void CMPCView2::OnDeselectChannel(long ch) {
    events_->Fire<_IMPCView2Events>([ch](_IMPCView2Events* s) { return s->OnDeselectChannel(ch); });
}
void CMPCView2::OnExclusive(long ch, long mode) {
    events_->Fire<_IMPCView2Events>([ch, mode](_IMPCView2Events* s) { return s->OnExclusive(ch, mode); });
}
void CMPCView2::OnKeyUp(long w, long l) {
    events_->Fire<_IMPCView2Events>([w, l](_IMPCView2Events* s) { return s->OnKeyUp(w, l); });
}
void CMPCView2::OnKeyDown(long w, long l) {
    events_->Fire<_IMPCView2Events>([w, l](_IMPCView2Events* s) { return s->OnKeyDown(w, l); });
}
void CMPCView2::OnMouseDown(long Pos, long ch) {
    events_->Fire<_IMPCView2Events>([Pos, ch](_IMPCView2Events* s) { return s->OnMouseDown(Pos, ch); });
}
void CMPCView2::OnDeselectMotion2Zoom(long serverno, long devno) {
    events_->Fire<_IMPCView2Events>(
        [serverno, devno](_IMPCView2Events* s) { return s->OnDeselectMotion2Zoom(serverno, devno); });
}

namespace tovik {

// Creating the object makes no widget, so the constructor itself does not need a QApplication.
HRESULT CreateCMPCView2(IUnknown* outer, const IID& iid, void** ppv) {
    return platform::CreateComInstance<CMPCView2>(outer, iid, ppv);
}

}  // namespace tovik
