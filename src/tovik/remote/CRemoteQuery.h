#pragma once

// The event-log query (ProgID "Tovik.RemoteQuery"): one day of a DVR's event
// log, read while it streams in and handed to the container page by page.
//
// Threads: the container's thread (the creating one) calls the members,
// receives the records through the object's hidden window and gets
// OnQueryResult there; one worker thread at a time runs the request and the
// parse and only posts records and its end to the window. The login goes
// to the HTTP layer, never into the URL.
//
// Results: QUERY_START when a query starts, QUERY_UPDATE each time the
// records held reach the next full page and once more when the reply has
// ended. A query that cannot reach the device or is refused by it ends with
// QUERY_ERR_NETWORK, one whose reply is no well-formed event log with
// QUERY_ERR_UNKNOW; records that arrived before are delivered by one
// QUERY_UPDATE first.

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/ConnectionPoint.h"
#include "platform/HiddenWindow.h"
#include "platform/http/HttpClient.h"
#include "tovik/module/TovikObject.h"
#include "tovik/remote/CQueryContentHandler.h"
#include "tovik/typelib/RemoteTypes.h"

class CRemoteQuery final : public tovik::TovikObject<CRemoteQuery, IRemoteQuery, platform::ConnectionPointContainerImpl> {
public:
    CRemoteQuery();
    ~CRemoteQuery() override;

    // IRemoteQuery
    HRESULT ConnectTo(const std::string& Host, long Port, const std::string& UserName, const std::string& Password,
                      long language) override;
    HRESULT QueryEvent(QUERY_TYPE QueryType, long RetryTimes) override;
    HRESULT get_EventLogList(EventLogColumn* pLogNo, EventLogColumn* pLogEventType, EventLogColumn* pLogType,
                             EventLogColumn* pEventTime, EventLogColumn* pContent, EventLogColumn* pCamNo) override;
    HRESULT put_QueryDate(const std::string& Date) override;
    HRESULT put_RefreshCount(int Count) override;

    // The device's word for the program's language number, and the control
    // word of a query type.
    static const char* LanguageWord(long language);
    static const char* ControlWord(QUERY_TYPE type);

    // The longest reply read; a longer one ends the query as unreadable.
    static constexpr std::uint64_t kMaxReplyBytes = 64u << 20;

private:
    struct QueryEntry {
        std::string date;
        std::vector<EVENT_LOG_RECORD> records;
    };
    struct Job;

    static void Run(const Job& job);
    void JoinWorker();
    LRESULT OnMessage(platform::Message& msg);
    void Fire(QUERY_RESULT result);

    std::string host_;
    long port_ = 80;
    std::string user_;
    std::string password_;
    std::string language_ = "eng";

    std::vector<QueryEntry> queries_;
    long long pageCounter_ = 0;
    long long refreshCount_ = 10;

    std::shared_ptr<platform::HttpClient> client_;
    std::thread worker_;
    std::unique_ptr<platform::HiddenWindow> window_;
    platform::ConnectionPoint* events_;
};
