/*
 * Puts a COM object in front of one playback widget: members go in through Forward, and the
 * widget's reports, received pictures among them, come out through the connection point in
 * events_. View makes the widget at the first member call or widget() request and registers this
 * object as its sink. The destructor undoes that registration first, then deletes the widget at
 * once or, during an event, leaves it to the event loop. A widget deleted by its container is not
 * replaced, and members fail from then on.
 */
#include "tovik/view/CMultiChannelPlaybackView.h"

#include "tovik/module/ObjectMap.h"

#include <QApplication>
#include <QThread>

CMultiChannelPlaybackView::CMultiChannelPlaybackView() : CMultiChannelPlaybackView(platform::SystemClock()) {}

// events_ is set before View can install this object as a sink, so no handler meets it unset.
// `clock` is kept by reference and first used when the widget is made.
CMultiChannelPlaybackView::CMultiChannelPlaybackView(platform::Clock& clock) : clock_(clock) {
    events_ = &AddConnectionPoint(DIID__IMultiChannelPlaybackViewEvents);
}

CMultiChannelPlaybackView::~CMultiChannelPlaybackView() {
    if (!view_) return;
    // Comes first so that nothing the widget reports during the steps below reaches an object that
    // is being destroyed.
    view_->SetEventSink(nullptr);
    // A container may drop the control from inside one of its events.
    if (view_->IsFiring()) {
        // Needed only in this branch, where the widget lives on after this object until the event
        // loop deletes it.
        view_->ClearPlaybackStream(nullptr);
        view_->hide();
        view_->deleteLater();
    } else {
        // QPointer does not own its target, so the delete must be explicit.
        delete view_.data();
    }
}

// The order of the tests matters: an existing widget is returned at once, a deleted one ends in
// null for good, and only then are application and thread checked. A call that fails the last
// check leaves viewMade_ false, so the first call on the GUI thread can still make the widget.
tovik::view::PlaybackSplitView* CMultiChannelPlaybackView::View() {
    if (view_) return view_.data();
    // Made once: a widget the container has deleted is not made again.
    if (viewMade_) return nullptr;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) return nullptr;
    viewMade_ = true;
    view_ = new tovik::view::PlaybackSplitView(nullptr, clock_);
    // Pairs with the SetEventSink(nullptr) in the destructor; the widget holds a plain link to
    // this object in between.
    view_->SetEventSink(this);
    return view_.data();
}

// Can be the call that makes the widget, and returns null where the other members answer E_FAIL.
QWidget* CMultiChannelPlaybackView::widget() { return View(); }

// The widget's HRESULT is returned unchanged, so an E_FAIL from here does not by itself prove that
// the widget is missing.
template <typename F>
HRESULT CMultiChannelPlaybackView::Forward(F&& call) {
    tovik::view::PlaybackSplitView* v = View();
    return v ? call(*v) : E_FAIL;
}

HRESULT CMultiChannelPlaybackView::get_hwnd(long* pHwnd) {
    return Forward([&](auto& v) { return v.get_hwnd(pHwnd); });
}
HRESULT CMultiChannelPlaybackView::ChangeScreenMode(long mode) {
    return Forward([&](auto& v) { return v.ChangeScreenMode(mode); });
}
HRESULT CMultiChannelPlaybackView::SetPosCH(long Pos, long ch) {
    return Forward([&](auto& v) { return v.SetPosCH(Pos, ch); });
}
HRESULT CMultiChannelPlaybackView::get_PosCH(long Pos, long* pVal) {
    return Forward([&](auto& v) { return v.get_PosCH(Pos, pVal); });
}
HRESULT CMultiChannelPlaybackView::GetSplitWindows(long* SplitWindows) {
    return Forward([&](auto& v) { return v.GetSplitWindows(SplitWindows); });
}
// This object keeps no reference to `m`; the pointer goes straight to the widget.
HRESULT CMultiChannelPlaybackView::SetPlaybackStream(IUnknown* m, long Camera) {
    return Forward([&](auto& v) { return v.SetPlaybackStream(m, Camera); });
}
HRESULT CMultiChannelPlaybackView::ClearPlaybackStream(IUnknown* m) {
    return Forward([&](auto& v) { return v.ClearPlaybackStream(m); });
}
HRESULT CMultiChannelPlaybackView::Snapshot() {
    return Forward([&](auto& v) { return v.Snapshot(); });
}
HRESULT CMultiChannelPlaybackView::SaveSnapshotPic(const std::string& savePath, SNAPSHOT_FORMAT format) {
    return Forward([&](auto& v) { return v.SaveSnapshotPic(savePath, format); });
}
HRESULT CMultiChannelPlaybackView::get_AudioStatus(AUDIO_STATUS* pVal) {
    return Forward([&](auto& v) { return v.get_AudioStatus(pVal); });
}
HRESULT CMultiChannelPlaybackView::put_AudioStatus(AUDIO_STATUS newVal) {
    return Forward([&](auto& v) { return v.put_AudioStatus(newVal); });
}
// Without a widget neither the picture nor the two sizes are written, so they hold whatever the
// caller put there.
HRESULT CMultiChannelPlaybackView::SnapShotEx(long Camera, QImage* Picture, long* Width, long* Height) {
    return Forward([&](auto& v) { return v.SnapShotEx(Camera, Picture, Width, Height); });
}
HRESULT CMultiChannelPlaybackView::get_StretchImage(long Camera, VARIANT_BOOL* pVal) {
    return Forward([&](auto& v) { return v.get_StretchImage(Camera, pVal); });
}
HRESULT CMultiChannelPlaybackView::SetStretchImage(long Camera, VARIANT_BOOL newVal) {
    return Forward([&](auto& v) { return v.SetStretchImage(Camera, newVal); });
}
HRESULT CMultiChannelPlaybackView::get_StretchImageRate(long Camera, long* percentageRate) {
    return Forward([&](auto& v) { return v.get_StretchImageRate(Camera, percentageRate); });
}
HRESULT CMultiChannelPlaybackView::SetStretchImageRate(long Camera, long percentageRate) {
    return Forward([&](auto& v) { return v.SetStretchImageRate(Camera, percentageRate); });
}
HRESULT CMultiChannelPlaybackView::ZoomCenterSet(long Camera, float percentageX, float percentageY) {
    return Forward([&](auto& v) { return v.ZoomCenterSet(Camera, percentageX, percentageY); });
}
HRESULT CMultiChannelPlaybackView::GetImagePos(long Camera, float* percentageX, float* percentageY) {
    return Forward([&](auto& v) { return v.GetImagePos(Camera, percentageX, percentageY); });
}

// Events: the widget reports, the connection point fires to every sink.

void CMultiChannelPlaybackView::OnSelectChannel(long ch) {
    // The channel is captured by value, so each sink gets the same number whatever an earlier sink
    // has changed.
    events_->Fire<_IMultiChannelPlaybackViewEvents>(
        [ch](_IMultiChannelPlaybackViewEvents* s) { return s->OnSelectChannel(ch); });
}
void CMultiChannelPlaybackView::OnDeselectChannel(long ch) {
    events_->Fire<_IMultiChannelPlaybackViewEvents>(
        [ch](_IMultiChannelPlaybackViewEvents* s) { return s->OnDeselectChannel(ch); });
}
void CMultiChannelPlaybackView::OnExclusive(long ch, long mode) {
    events_->Fire<_IMultiChannelPlaybackViewEvents>(
        [ch, mode](_IMultiChannelPlaybackViewEvents* s) { return s->OnExclusive(ch, mode); });
}
void CMultiChannelPlaybackView::OnKeyUp(long w, long l) {
    events_->Fire<_IMultiChannelPlaybackViewEvents>(
        [w, l](_IMultiChannelPlaybackViewEvents* s) { return s->OnKeyUp(w, l); });
}
void CMultiChannelPlaybackView::OnKeyDown(long w, long l) {
    events_->Fire<_IMultiChannelPlaybackViewEvents>(
        [w, l](_IMultiChannelPlaybackViewEvents* s) { return s->OnKeyDown(w, l); });
}
void CMultiChannelPlaybackView::OnMouseDown(long Pos, long ch) {
    events_->Fire<_IMultiChannelPlaybackViewEvents>(
        [Pos, ch](_IMultiChannelPlaybackViewEvents* s) { return s->OnMouseDown(Pos, ch); });
}
// The picture is not copied: the sinks are handed the address of the widget's own record. This
// code vouches for that address only during the call, so a sink that needs the record later must
// take its own copy.
void CMultiChannelPlaybackView::OnReceivedImage(long camera, const DEVICE_IMAGE& image) {
    events_->Fire<_IMultiChannelPlaybackViewEvents>(
        [camera, &image](_IMultiChannelPlaybackViewEvents* s) { return s->OnReceivedImage(camera, &image); });
}

namespace tovik {

// Only the object is made here; the widget waits for View, so a failure to make one shows up at
// the first member call and not at creation.
HRESULT CreateCMultiChannelPlaybackView(IUnknown* outer, const IID& iid, void** ppv) {
    return platform::CreateComInstance<CMultiChannelPlaybackView>(outer, iid, ppv);
}

}  // namespace tovik
