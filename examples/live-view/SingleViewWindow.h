#pragma once

// The single-camera window of the live-view sample: a container of one
// RemoteMonitorStream and one SingleChannelMonitorView bound to one of its
// cameras. R starts and stops recording the window into an AVI file, S saves
// a snapshot, Z switches the zoom (the whole plain picture) off and on.

#include <QTimer>
#include <QWidget>

#include <string>

#include "platform/ComBase.h"
#include "tovik/typelib/TovikTypeLib.h"

class SingleViewWindow : public QWidget {
public:
    // camera: 0..63.
    SingleViewWindow(const std::string& host, const std::string& port, const std::string& user,
                     const std::string& password, long camera);
    ~SingleViewWindow() override;

    // False when the device library could not make its objects.
    bool Start();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Shutdown();
    void Watch();

    const std::string host_;
    const std::string port_;
    const std::string user_;
    const std::string password_;
    const long camera_;
    platform::ComPtr<IRemoteMonitorStream> stream_;
    platform::ComPtr<IRemoteMonitorView> view_;
    QTimer watch_;
    bool streaming_ = false;
    int files_ = 0;
};
