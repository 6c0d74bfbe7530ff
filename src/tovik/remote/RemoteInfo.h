#pragma once

// The device-information object (ProgID "Tovik.RemoteInfo"): what a DVR is
// (product, firmware, channels, uptime, API version, the user's rights, the
// DI/DO pairs), its recording time map (camera names, recorded dates, hours
// and minute maps), the expiry state of the account, the stream-mode
// choices and the readable text of an event record.
//
// Threads: every operation runs on the container's thread, blocks it until
// its requests are done and fires OnStatusInfo exactly once on that thread
// before it returns; the HRESULT is S_OK for every operation and only
// reports argument errors. GetInfoEx with blocking 0 runs GetInfo on one
// worker thread instead; its OnStatusInfo reaches the container through the
// object's hidden window, on the creating thread. Every member but hwnd and
// LastUpdateStatus first waits for such a worker to end, so the container
// never sees a time map being written.

#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "platform/ConnectionPoint.h"
#include "platform/HiddenWindow.h"
#include "platform/IQtWidget.h"
#include "tovik/http/CRemoteLink.h"
#include "tovik/module/TovikObject.h"
#include "tovik/remote/ControlWidget.h"
#include "tovik/remote/RemoteInfoReplies.h"
#include "tovik/typelib/RemoteTypes.h"

class RemoteInfo final
    : public tovik::TovikObject<RemoteInfo, IRemoteInfo, IQtWidget, platform::ConnectionPointContainerImpl> {
public:
    RemoteInfo();
    ~RemoteInfo() override;

    // IQtWidget
    QWidget* widget() override { return window_.Widget(); }

    // IRemoteInfo
    HRESULT get_hwnd(long* pHwnd) override;
    HRESULT ConnectTo(const std::string& Host, long Port, const std::string& UserName,
                      const std::string& Password) override;
    HRESULT UpdateInfo() override;
    HRESULT GetCameraName(long Camera, std::string* pName) override;
    HRESULT GetAvailableDateCount(long Camera, long* pCount) override;
    HRESULT GetAvailableDate(long Camera, long DateIndex, long* pYear, long* pMonth, long* pDay) override;
    HRESULT GetAvailableTimeCount(long Camera, long DateIndex, long* pCount) override;
    HRESULT GetAvailableTime(long Camera, long DateIndex, long TimeIndex, long* pHour, long* pMinute,
                             std::string* pDaylight) override;
    HRESULT get_DvrProduct(std::string* pProduct) override;
    HRESULT get_DvrVersion(std::string* pVersion) override;
    HRESULT get_DvrChannel(long* pChannel) override;
    HRESULT get_DvrUptime(double* pUptime) override;
    HRESULT get_UserType(long* pType) override;
    HRESULT get_MonitorOption(long* pOption) override;
    HRESULT get_SetupOption(long* pOption) override;
    HRESULT get_LastUpdateStatus(long* pStatus) override;
    HRESULT GetInfo(long type) override;
    HRESULT GetInfoEx(long blocking, long type) override;
    HRESULT GetInformationValue(const std::string& item, std::string* value) override;
    HRESULT GetDIDOPairCount(long* pCount) override;
    HRESULT GetDIDOPair(long No, unsigned long* pDI, unsigned long* pDO) override;
    HRESULT GetLog(const unsigned char* log_record, const std::string& language, std::string* log) override;
    HRESULT GetAvailableMinute(long Camera, long DateIndex, long TimeIndex, std::string* Minutes) override;
    HRESULT ResetInfo() override;
    HRESULT GetRecordMin(long Year, long Month, long Day, long hour) override;
    HRESULT GetRecordHour(long Year, long Month, long Day) override;
    HRESULT CheckQAXILVersion(const std::string& Host, long Port, long* Result) override;
    HRESULT GetRecordHourByCam(long CamNo, long Year, long Mouth, long Day) override;
    HRESULT GetExpiration(RMINFO_EXPIRE_STATUS* pStatusCode) override;
    HRESULT get_QaxilVersion(unsigned long* pVersion) override;
    HRESULT GetStreamModeInitControl(STREAM_MODE_STATUS* StreamModeStatus, unsigned long QaxilVersion,
                                     long* ShowNetworkSavingMode) override;
    HRESULT get_RequestTimeout(long* pSeconds) override;
    HRESULT put_RequestTimeout(long Seconds) override;

    // From any thread: ends the exchange under way and refuses every later
    // one at once, for the object's owner that is letting it go.
    void AbortRequests() { link_.Abort(); }

    // From the container's thread: every later exchange, body included,
    // ends by a DVR command's deadline (tovik::CommandDeadline of the
    // request time-out, which it then follows) instead of the link's longer
    // one; for owners that ask for the product information only, whose
    // reply is small.
    void UseCommandDeadline();

    // The longest path of the event-text request; a longer language text is
    // refused before sending.
    static constexpr std::size_t kLogPathLimit = 255;

private:
    // What a reply judge checks of a 200 reply it was given.
    using Check = bool (RemoteInfo::*)(const char* body, std::size_t length);

    // The operations without their event: the final status, or nullopt when
    // the operation does nothing.
    std::optional<long> RunGetInfo(long type);
    long RunUpdateInfo();

    // One request with the reply-judge convention: 401 gives
    // RMINFO_AUTH_ERROR, a 200 reply that passes `check` RMINFO_UPDATE_OK,
    // anything else RMINFO_INFO_ERROR. True when it was accepted.
    bool Request(const std::string& path, Check check);
    // The same to another target.
    bool Request(const std::string& host, long port, const std::string& user, const std::string& password,
                 const std::string& path, Check check);
    // The failure rule: everything read is cleared and the link's outcome
    // becomes the status.
    long Fail();

    bool StepProduct();
    bool StepCameraNames();
    bool StepDates();
    // The hours of the date at the cursor, and the minute map of the hour at
    // the cursor.
    bool StepHours();
    bool StepMinutes();
    // Every camera's dates' hours; every hour's minute map (older devices).
    bool AllHours();
    bool AllMinutes();

    bool CheckProduct(const char* body, std::size_t length);
    bool CheckVersion(const char* body, std::size_t length);
    bool CheckCameraNames(const char* body, std::size_t length);
    bool CheckLegacyDates(const char* body, std::size_t length);
    bool CheckTimemapDates(const char* body, std::size_t length);
    bool CheckLegacyHours(const char* body, std::size_t length);
    bool CheckTimemapHours(const char* body, std::size_t length);
    bool CheckMinutes(const char* body, std::size_t length);

    void ClearProduct();
    void ClearAll();
    bool Legacy() const { return apiNumber_ < tovik::kXmlTimemapVersion; }
    TIMEMAP_DATE* CursorDate();
    // The time-map entries the readers address; null outside the map.
    const INFO_CAMERA* CameraAt(long camera) const;
    const TIMEMAP_DATE* DateAt(long camera, long date) const;
    const TIMEMAP_HOUR* HourAt(long camera, long date, long hour) const;

    void Fire(long status);
    void JoinWorker();
    LRESULT OnMessage(platform::Message& msg);

    std::string host_;
    long port_ = 80;
    std::string user_;
    std::string password_;

    std::atomic<long> status_{RMINFO_INIT};
    // What the last reply judge decided.
    long judged_ = RMINFO_UNKNOWN_ERROR;

    tovik::InfoProduct product_;
    int apiNumber_ = 0;
    // The API version number CheckQAXILVersion's reply told.
    int checkedVersion_ = 0;
    tovik::InfoTimeMap map_;
    int cursorCamera_ = -1;
    int cursorDate_ = -1;
    int cursorHour_ = -1;

    TiXmlDocument productDocument_;
    TiXmlDocument logDocument_;
    TiXmlDocument dateDocument_;
    TiXmlDocument hourDocument_;

    CRemoteLink link_;
    bool commandDeadline_ = false;
    std::thread worker_;
    platform::HiddenWindow messages_;
    tovik::ControlWidget window_;
    platform::ConnectionPoint* events_;
};
