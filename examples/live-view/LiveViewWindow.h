#pragma once

// The window of the live-view sample: a container of one RemoteMonitorStream
// and one CMPCView2. Every picture the stream announces is borrowed, handed
// to the view and given back at once; device status changes become the
// windows' camera states. Everything runs on the GUI thread, where both
// objects fire their events.

#include <QWidget>

#include <string>

#include "platform/ComBase.h"
#include "tovik/typelib/TovikTypeLib.h"

class LiveViewSink;

class LiveViewWindow : public QWidget {
public:
    // split: 4, 9 or 16 windows.
    LiveViewWindow(const std::string& host, const std::string& port, const std::string& user,
                   const std::string& password, int split);
    ~LiveViewWindow() override;

    // False when the device library could not make its objects.
    bool Start();

    // The stream's events, from the sink.
    void OnReceivedImage(long camera);
    void OnDeviceStatusChanged();
    void OnStatusInfo(long code, long param);
    void OnError(long code, long param);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Stops the stream and lets both objects go; safe to call twice.
    void Shutdown();
    void SetWindows(long status);

    const std::string host_;
    const std::string port_;
    const std::string user_;
    const std::string password_;
    const int split_;
    long shown_;  // windows with a camera of the device
    platform::ComPtr<IRemoteMonitorStream> stream_;
    platform::ComPtr<IMPCView2> view_;
    platform::ComPtr<LiveViewSink> sink_;
    DWORD cookie_ = 0;
};
