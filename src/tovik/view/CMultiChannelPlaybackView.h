#pragma once

// The multi-channel playback view control (ProgID
// "Tovik.MultiChannelPlaybackView"): the COM object a container creates by
// class identifier. It answers for IMultiChannelPlaybackView, IQtWidget and
// IConnectionPointContainer (source _IMultiChannelPlaybackViewEvents) and
// hands every member to its widget, a PlaybackSplitView.
//
// The widget is made on first use, on the thread that uses the control,
// which must be the GUI thread of a QApplication; without one every member
// fails with E_FAIL. The object owns the widget and deletes it when it goes;
// a container that places the widget in its own windows may delete it with
// them, after which the members fail with E_FAIL too. Events reach every
// advised sink in turn on the GUI thread.

#include "platform/ConnectionPoint.h"
#include "platform/IQtWidget.h"
#include "tovik/module/TovikObject.h"
#include "tovik/typelib/IPlaybackViews.h"
#include "tovik/view/PlaybackSplitView.h"

#include <QPointer>

class CMultiChannelPlaybackView final
    : public tovik::TovikObject<CMultiChannelPlaybackView, IMultiChannelPlaybackView, IQtWidget,
                                platform::ConnectionPointContainerImpl>,
      private tovik::view::PlaybackViewEvents {
public:
    CMultiChannelPlaybackView();
    // The widget's timers (selection and zoom-label time-outs) run on
    // `clock`, which must outlive the control.
    explicit CMultiChannelPlaybackView(platform::Clock& clock);
    ~CMultiChannelPlaybackView() override;

    // IQtWidget
    QWidget* widget() override;

    // IMultiChannelPlaybackView
    HRESULT get_hwnd(long* pHwnd) override;
    HRESULT ChangeScreenMode(long mode) override;
    HRESULT SetPosCH(long Pos, long ch) override;
    HRESULT get_PosCH(long Pos, long* pVal) override;
    HRESULT GetSplitWindows(long* SplitWindows) override;
    HRESULT SetPlaybackStream(IUnknown* m, long Camera) override;
    HRESULT ClearPlaybackStream(IUnknown* m) override;
    HRESULT Snapshot() override;
    HRESULT SaveSnapshotPic(const std::string& savePath, SNAPSHOT_FORMAT format) override;
    HRESULT get_AudioStatus(AUDIO_STATUS* pVal) override;
    HRESULT put_AudioStatus(AUDIO_STATUS newVal) override;
    HRESULT SnapShotEx(long Camera, QImage* Picture, long* Width, long* Height) override;
    HRESULT get_StretchImage(long Camera, VARIANT_BOOL* pVal) override;
    HRESULT SetStretchImage(long Camera, VARIANT_BOOL newVal) override;
    HRESULT get_StretchImageRate(long Camera, long* percentageRate) override;
    HRESULT SetStretchImageRate(long Camera, long percentageRate) override;
    HRESULT ZoomCenterSet(long Camera, float percentageX, float percentageY) override;
    HRESULT GetImagePos(long Camera, float* percentageX, float* percentageY) override;

    // The widget, for containers and tests of this library; null when it
    // cannot exist here.
    tovik::view::PlaybackSplitView* View();

private:
    template <typename F>
    HRESULT Forward(F&& call);

    void OnSelectChannel(long ch) override;
    void OnDeselectChannel(long ch) override;
    void OnExclusive(long ch, long mode) override;
    void OnKeyUp(long w, long l) override;
    void OnKeyDown(long w, long l) override;
    void OnMouseDown(long Pos, long ch) override;
    void OnReceivedImage(long camera, const DEVICE_IMAGE& image) override;

    QPointer<tovik::view::PlaybackSplitView> view_;
    bool viewMade_ = false;
    platform::ConnectionPoint* events_;
    platform::Clock& clock_;
};
