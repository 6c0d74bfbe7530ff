#pragma once

// The export object (ProgID "Tovik.RemoteExport"): writes 24-bit pictures
// its caller pushes into an AVI file (MJPEG, 30 frames a second) through
// dorvex's CStreamToAvi. It keeps DVR connection data but uses them for no
// transfer; it has no events.
//
// Stopped -> started (Start) -> stopped (Stop). While started, SetDvr,
// SetResolution, the save path, Test and Start are refused with E_ABORT.
//
// Threads: one thread at a time; every member runs on the caller's.

#include <memory>
#include <string>

#include "platform/ConnectionPoint.h"
#include "tovik/http/DvrRecords.h"
#include "tovik/module/TovikObject.h"
#include "tovik/typelib/RecordTypes.h"

class CStreamToAvi;

class RemoteExport final
    : public tovik::TovikObject<RemoteExport, IRemoteExport, platform::ConnectionPointContainerImpl> {
public:
    // Where Test finds its DVR: the values "TestDvr" (address), "TestPassword"
    // and "TestSavePath" of this key of the current user's settings. No
    // password is built in.
    static constexpr const char* kTestSettingsKey = "SOFTWARE\\DVR\\DVR\\Tovik\\RemoteExport";
    static constexpr long kMaxWidth = 1280;
    static constexpr long kMaxHeight = 1024;

    RemoteExport();
    ~RemoteExport() override;

    // IRemoteExport
    HRESULT SetDvr(const std::string* Ip, long Port, const std::string* UserName, const std::string* Password) override;
    HRESULT Start() override;
    HRESULT Stop() override;
    HRESULT PushVideo(unsigned char* data, long length, long Width, long Height, long TimeStamp) override;
    HRESULT SetResolution(long Width, long Height) override;
    HRESULT put_SavePath(const std::string& Path) override;
    HRESULT get_SavePath(std::string* pPath) override;
    HRESULT Test() override;

    // For tests.
    const DVR_CONNECT_INFO& Connection() const { return connection_; }
    bool Started() const { return started_; }

private:
    DVR_CONNECT_INFO connection_;
    bool started_ = false;
    std::unique_ptr<CStreamToAvi> writer_;
    long width_ = 0;
    long height_ = 0;
    std::string savePath_;
};
