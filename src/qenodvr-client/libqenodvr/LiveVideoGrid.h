#pragma once

#include <functional>

#include "platform/ComBase.h"
#include "tovik/typelib/TovikTypeLib.h"

class QDropEvent;
class QObject;
class QWidget;

// The video grid of a live window (tovik's CMPCView2): the control made by
// a factory or by its class identifier, its widget put into the window, its
// events and its drops handed to the window's handlers.
namespace qenodvr {

// The window's handlers of the grid's events; an empty one ignores its
// event.
struct VideoGridEvents {
    std::function<void(long ch)> selectChannel;
    std::function<void(long ch, long mode)> exclusive;
    std::function<void()> keyUp;
    std::function<void(long pos, long ch)> mouseDown;
    std::function<void(long dvr, long camera)> deselectMotion2Zoom;
    // Asked before a camera drag is taken over the grid; a camera dropped.
    std::function<bool(QObject* source)> dragJudge;
    std::function<void()> dropped;
};

struct VideoGrid {
    platform::ComPtr<IMPCView2> control;
    QWidget* widget = nullptr;
    // Keeps the connection; its handlers stop when `Disconnect` is called.
    platform::ComPtr<IUnknown> sink;
};

// Null `factory`: tovik's control. A grid that cannot be made is empty.
VideoGrid MakeVideoGrid(const std::function<HRESULT(IMPCView2**)>& factory, QWidget* parent, const char* name,
                        VideoGridEvents events);
// The window is going: the grid's events reach none of its handlers.
void DisconnectVideoGrid(VideoGrid& grid);

// Whether a camera dragged from `source` may come over the grid: only with
// a node of the window's tree selected and no window enlarged; from the
// event list always, from the tree or an e-map camera icon (dynamic property
// "emapCameraIcon") only while the selected camera's DVR is connected.
struct CameraDragState {
    bool treeSelection = false;
    bool exclusive = false;
    const QObject* eventList = nullptr;
    const QObject* tree = nullptr;
    bool selectedDvrReady = false;
};
bool AcceptsCameraDrag(const QObject* source, const CameraDragState& state);

// The size the grid draws a channel's picture at, for a device's stream to
// scale to; false when the widget is no video grid.
bool ChannelPictureSize(QWidget* gridWidget, int channel, int32_t* width, int32_t* height);

}  // namespace qenodvr
