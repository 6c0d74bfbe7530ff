/*
 * Builds a live window's video grid and connects it to the window's handlers. Control events
 * arrive through a COM event sink, while drags and drops come from the Qt view; both look their
 * handlers up in the same sink object. Emptying that object's handlers is therefore enough to
 * silence both routes when the window goes. The remaining functions answer questions about drags
 * and picture sizes and keep nothing.
 */
#include "qenodvr-client/libqenodvr/LiveVideoGrid.h"

#include <QDropEvent>
#include <QMimeData>
#include <QLoggingCategory>
#include <QWidget>

#include "platform/ComRuntime.h"
#include "platform/ConnectionPoint.h"
#include "platform/IQtWidget.h"
#include "tovik/view/MultiChannelView.h"

Q_LOGGING_CATEGORY(lcLiveGrid, "velmora.qenodvr.grid")

namespace qenodvr {

namespace {

class GridSink final : public platform::ComObject<GridSink, _IMPCView2Events> {
public:
    explicit GridSink(VideoGridEvents events) : events_(std::move(events)) {}
    // Assigning an empty set destroys the stored functions while the sink stays connected; later
    // events find empty handlers and just return S_OK.
    void Disconnect() { events_ = {}; }
    HRESULT OnSelectChannel(long ch) override {
        if (auto h = events_.selectChannel) h(ch);
        return S_OK;
    }
    HRESULT OnDeselectChannel(long) override { return S_OK; }
    HRESULT OnExclusive(long ch, long mode) override {
        if (auto h = events_.exclusive) h(ch, mode);
        return S_OK;
    }
    HRESULT OnKeyUp(long, long) override {
        if (auto h = events_.keyUp) h();
        return S_OK;
    }
    HRESULT OnKeyDown(long, long) override { return S_OK; }
    HRESULT OnMouseDown(long pos, long ch) override {
        if (auto h = events_.mouseDown) h(pos, ch);
        return S_OK;
    }
    HRESULT OnMouseUp(long, long) override { return S_OK; }
    HRESULT OnDeselectMotion2Zoom(long dvr, long camera) override {
        if (auto h = events_.deselectMotion2Zoom) h(dvr, camera);
        return S_OK;
    }
    const VideoGridEvents& Events() const { return events_; }

private:
    // Each handler is copied before it runs: it may disconnect the sink.
    VideoGridEvents events_;
};

}  // namespace

VideoGrid MakeVideoGrid(const std::function<HRESULT(IMPCView2**)>& factory, QWidget* parent, const char* name,
                        VideoGridEvents events) {
    VideoGrid grid;
    // Either route fills the same pointer, so the failure check below serves both.
    HRESULT hr = factory ? factory(grid.control.put())
                         : platform::CoCreateInstance(CLSID_CMPCView2, nullptr, IID_IMPCView2, grid.control.put_void());
    if (FAILED(hr)) {
        qCWarning(lcLiveGrid, "the video grid cannot be created (0x%08X)", static_cast<unsigned>(hr));
        grid.control = {};
        return grid;
    }
    platform::ComPtr<IQtWidget> widget;
    // The widget stays null when the control offers no IQtWidget; the steps that need it are then
    // skipped, but the control is still returned.
    if (SUCCEEDED(grid.control.As(&widget))) grid.widget = widget->widget();
    if (grid.widget) {
        grid.widget->setParent(parent);
        grid.widget->setObjectName(name);
        // setParent hides a widget, so it has to be shown again afterwards.
        grid.widget->show();
    }
    auto sink = platform::MakeComObject<GridSink>(std::move(events));
    DWORD cookie = 0;
    if (sink && SUCCEEDED(platform::AdviseSink(grid.control.get(), DIID__IMPCView2Events, sink.get(), &cookie))) {
        grid.sink = sink;
    }
    // The cast gives null for a null widget or one of another class, and such a grid gets no drag
    // and drop handling.
    if (auto* view = qobject_cast<tovik::view::MultiChannelView*>(grid.widget); view && sink) {
        GridSink* raw = sink.get();
        view->SetDragJudge([raw](const QDropEvent& drag) {
            // The handler is fetched at each drag rather than captured, so a disconnect takes
            // effect here too; with no handler the drag is refused.
            auto judge = raw->Events().dragJudge;
            return judge && judge(drag.source());
        });
        QObject::connect(view, &tovik::view::MultiChannelView::dropReceived, view, [raw] {
            if (auto dropped = raw->Events().dropped) dropped();
        });
    }
    return grid;
}

void DisconnectVideoGrid(VideoGrid& grid) {
    // The cast relies on MakeVideoGrid being the one that filled the sink, always with a GridSink.
    // A grid without a sink is left alone.
    if (auto* sink = static_cast<GridSink*>(grid.sink.get())) sink->Disconnect();
}

bool AcceptsCameraDrag(const QObject* source, const CameraDragState& state) {
    // Rejecting a null source first also keeps it from matching an event list or tree that is null
    // in the state.
    if (!state.treeSelection || state.exclusive || !source) return false;
    if (source == state.eventList) return true;
    const bool camera = source == state.tree || source->property("emapCameraIcon").toBool();
    return camera && state.selectedDvrReady;
}

bool ChannelPictureSize(QWidget* gridWidget, int channel, int32_t* width, int32_t* height) {
    auto* view = qobject_cast<tovik::view::MultiChannelView*>(gridWidget);
    // On false the caller's width and height are left untouched.
    if (!view || channel < 0) return false;
    const QSize size = view->ChannelPictureSize(channel);
    *width = size.width();
    *height = size.height();
    return true;
}

}  // namespace qenodvr
