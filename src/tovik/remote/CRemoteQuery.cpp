/*
 * Reads an event log on a worker thread and brings the results back to the container's thread as
 * window messages. QueryEvent copies the settings into a Job and starts Run, which feeds the HTTP
 * chunks to a CQueryContentHandler and posts each record; OnMessage appends it to queries_ and
 * fires the events. The worker never touches queries_ or pageCounter_, so they need no lock. Call
 * put_QueryDate before QueryEvent, because without an entry in queries_ no worker starts.
 */
#include "tovik/remote/CRemoteQuery.h"

#include <algorithm>

#include "platform/http/PercentEncode.h"
#include "tovik/http/CRemoteLink.h"
#include "tovik/module/ObjectMap.h"
#include "tovik/remote/RemoteSupport.h"
#include "tovik/remote/RemoteLog.h"

namespace {

// The worker's notices to the object's window: wParam says which.
constexpr UINT kQueryMessage = WM_USER + 1;
constexpr WPARAM kQueryRecord = 1;     // payload: the EVENT_LOG_RECORD
constexpr WPARAM kQueryEnded = 2;      // the whole log was read
constexpr WPARAM kQueryFailed = 3;     // payload: QueryFailure

// hadRecords travels with the result so that OnMessage can announce the records already delivered
// before it reports the failure.
struct QueryFailure {
    QUERY_RESULT result;
    bool hadRecords;
};

}  // namespace

// Holds copies of the settings, so a ConnectTo during a run does not disturb the worker. The
// shared pointer keeps the HTTP client alive for as long as the job exists.
struct CRemoteQuery::Job {
    std::string host;
    int port;
    std::string user;
    std::string password;
    std::string path;
    platform::WindowHandle window;
    std::shared_ptr<platform::HttpClient> client;
};

CRemoteQuery::CRemoteQuery()
    : client_(std::make_shared<platform::HttpClient>()),
      window_(std::make_unique<platform::HiddenWindow>([this](platform::Message& msg) { return OnMessage(msg); })) {
    events_ = &AddConnectionPoint(DIID__IRemoteQueryEvents);
}

CRemoteQuery::~CRemoteQuery() {
    // Records still on their way find no window and are dropped.
    window_.reset();
    // The abort has to precede the join; the other way round the destructor would wait for the
    // request to run its full course.
    client_->Abort();
    JoinWorker();
}

const char* CRemoteQuery::LanguageWord(long language) {
    switch (language) {
    case 2: return "chn";
    case 4: return "jpn";
    case 5: return "frn";
    case 6: return "grm";
    case 7: return "ptg";
    case 8: return "spn";
    default: return "eng";
    }
}

const char* CRemoteQuery::ControlWord(QUERY_TYPE type) {
    switch (type) {
    case QUERY_TYPE_SYS: return "log-view-system";
    case QUERY_TYPE_DEV: return "log-view-device";
    case QUERY_TYPE_POS: return "log-view-pos";
    default: return "log-view-all";
    }
}

// Only stores the values; nothing is sent until QueryEvent copies them into a job.
HRESULT CRemoteQuery::ConnectTo(const std::string& Host, long Port, const std::string& UserName,
                                const std::string& Password, long language) {
    host_ = Host;
    port_ = Port;
    user_ = UserName;
    password_ = Password;
    language_ = LanguageWord(language);
    return S_OK;
}

HRESULT CRemoteQuery::put_QueryDate(const std::string& Date) {
    // The list holds at most this one entry, which is why OnMessage can append to the front one.
    queries_.clear();
    queries_.push_back({Date, {}});
    return S_OK;
}

HRESULT CRemoteQuery::put_RefreshCount(int Count) {
    // Page bounds are multiples of this count, so 0 would make every page empty.
    if (Count <= 0) return E_FAIL;
    refreshCount_ = Count;
    return S_OK;
}

HRESULT CRemoteQuery::QueryEvent(QUERY_TYPE QueryType, long RetryTimes) {
    // The records already held stay; only a new date removes them.
    pageCounter_ = 0;
    if (RetryTimes <= 0) {
        Fire(QUERY_ERR_UNKNOW);
        return S_OK;
    }
    for (const QueryEntry& entry : queries_) {
        // The date is free text from the container and is percent-encoded so that a character such
        // as & cannot start a new parameter. The control and language words come from fixed lists.
        Job job{host_,
                tovik::LinkPort(port_),
                user_,
                password_,
                std::string("/qaxil/device/storage?type=log&control=") + ControlWord(QueryType) +
                    "&ymd=" + platform::PercentEncode(entry.date) + "&language=" + language_,
                window_->handle(),
                client_};
        // Assigning to a std::thread that is still joinable ends the program, so the previous
        // worker is joined first. The calling thread waits here until that run is over.
        JoinWorker();
        worker_ = std::thread([job = std::move(job)] { Run(job); });
    }
    // The worker may have posted records by now, but OnMessage handles them on this thread's event
    // loop, so the sink still gets QUERY_START first.
    Fire(QUERY_START);
    return S_OK;
}

void CRemoteQuery::JoinWorker() {
    if (worker_.joinable()) worker_.join();
}

// Static, so it works from the job alone. It ends by posting either kQueryEnded or kQueryFailed,
// after any records.
void CRemoteQuery::Run(const Job& job) {
    bool hadRecords = false;
    // hadRecords is captured by reference, so the notice carries its value at the moment of
    // failure.
    auto fail = [&](QUERY_RESULT result) {
        platform::HiddenWindow::Post(job.window, kQueryMessage, kQueryFailed, 0,
                                     platform::MakePayload<QueryFailure>(QueryFailure{result, hadRecords}));
    };
    // Tested before the cast to 16 bits below, which would turn 65616 into port 80. The -1 from
    // LinkPort is caught here too.
    if (job.port <= 0 || job.port > 65535) return fail(QUERY_ERR_NETWORK);

    CQueryContentHandler handler([&](EVENT_LOG_RECORD&& record) {
        hadRecords = true;
        platform::HiddenWindow::Post(job.window, kQueryMessage, kQueryRecord, 0,
                                     platform::MakePayload<EVENT_LOG_RECORD>(std::move(record)));
    });

    platform::HttpRequest request;
    request.host = job.host;
    request.port = static_cast<std::uint16_t>(job.port);
    request.path = job.path;
    request.userAgent = CRemoteLink::kUserAgent;
    request.user = job.user;
    request.password = job.password;
    std::uint64_t received = 0;
    bool tooLarge = false;
    platform::HttpHandlers handlers;
    handlers.onHeaders = [](const platform::HttpResponse& head) { return head.status == 200; };
    handlers.onChunk = [&](const char* data, std::size_t size) {
        received += size;
        // The piece is counted before it is parsed, so the one that crosses the limit yields no
        // records. A reply of exactly kMaxReplyBytes still passes.
        if (received > kMaxReplyBytes) {
            tooLarge = true;
            return false;
        }
        return handler.Feed(data, size);
    };
    const platform::HttpResponse response = job.client->Perform(request, handlers);
    qCDebug(lcTovikRemote) << "event log" << job.path.c_str() << "status" << response.status
                           << platform::HttpErrorName(response.error);

    // Asked before the response, so a reply given up in onChunk is reported as unreadable even if
    // stopping the transfer also made the response fail.
    if (handler.Failed() || tooLarge) return fail(QUERY_ERR_UNKNOW);
    if (!response.ok()) return fail(QUERY_ERR_NETWORK);
    // Covers a transfer that went well but whose XML stops before the root's end tag.
    if (!handler.Finish()) return fail(QUERY_ERR_UNKNOW);
    platform::HiddenWindow::Post(job.window, kQueryMessage, kQueryEnded, 0);
}

LRESULT CRemoteQuery::OnMessage(platform::Message& msg) {
    if (msg.message != kQueryMessage) return 0;
    // A sink may release the object from inside the event.
    platform::ComPtr<IUnknown> hold(static_cast<IRemoteQuery*>(this));
    switch (msg.wParam) {
    case kQueryRecord:
        if (EVENT_LOG_RECORD* record = platform::PayloadAs<EVENT_LOG_RECORD>(msg); record && !queries_.empty()) {
            auto& records = queries_.front().records;
            records.push_back(std::move(*record));
            // With pages of 10 and none read yet, this fires at the 10th record. If the container
            // then calls get_EventLogList, the next one comes at the 20th; if it does not, the
            // count never matches again and the next QUERY_UPDATE comes when the reply ends.
            if ((pageCounter_ + 1) * refreshCount_ == static_cast<long long>(records.size())) Fire(QUERY_UPDATE);
        }
        break;
    case kQueryEnded:
        // The last, partial page.
        Fire(QUERY_UPDATE);
        break;
    case kQueryFailed:
        if (const QueryFailure* failure = platform::PayloadAs<QueryFailure>(msg)) {
            if (failure->hadRecords) Fire(QUERY_UPDATE);
            Fire(failure->result);
        }
        break;
    default: break;
    }
    return 1;
}

void CRemoteQuery::Fire(QUERY_RESULT result) {
    // QueryEvent calls Fire directly, without the reference OnMessage holds, so Fire takes its
    // own.
    platform::ComPtr<IUnknown> hold(static_cast<IRemoteQuery*>(this));
    events_->Fire<_IRemoteQueryEvents>([result](_IRemoteQueryEvents* sink) { return sink->OnQueryResult(result); });
}

HRESULT CRemoteQuery::get_EventLogList(EventLogColumn* pLogNo, EventLogColumn* pLogEventType, EventLogColumn* pLogType,
                                       EventLogColumn* pEventTime, EventLogColumn* pContent, EventLogColumn* pCamNo) {
    EventLogColumn* const columns[] = {pLogNo, pLogEventType, pLogType, pEventTime, pContent, pCamNo};
    // Cleared first, so a column does not keep the caller's old value when the page turns out
    // empty. Null pointers are allowed for columns the caller does not want.
    for (EventLogColumn* c : columns) {
        if (c) *c = std::monostate{};
    }
    std::vector<int32_t> numbers;
    std::vector<std::string> texts[5];
    for (const QueryEntry& entry : queries_) {
        const auto count = static_cast<long long>(entry.records.size());
        // With 25 records and pages of 10, the third call gives first 20 and end 25, so five rows.
        // A fourth gives 25 and 25, so none.
        const long long first = std::min(pageCounter_ * refreshCount_, count);
        const long long end = std::min(count, (pageCounter_ + 1) * refreshCount_);
        for (long long i = first; i < end; ++i) {
            const EVENT_LOG_RECORD& r = entry.records[static_cast<std::size_t>(i)];
            numbers.push_back(r.number);
            texts[0].push_back(r.eventType);
            texts[1].push_back(r.logType);
            texts[2].push_back(r.time);
            texts[3].push_back(r.content);
            texts[4].push_back(r.camera);
        }
    }
    // Reading is what turns the page, and it also raises the count at which OnMessage fires the
    // next QUERY_UPDATE.
    ++pageCounter_;
    if (numbers.empty()) return S_OK;
    if (pLogNo) *pLogNo = std::move(numbers);
    for (int i = 0; i < 5; ++i) {
        // Column 0 holds the numbers, so text list i belongs to column i + 1.
        if (columns[i + 1]) *columns[i + 1] = std::move(texts[i]);
    }
    return S_OK;
}

namespace tovik {

HRESULT CreateCRemoteQuery(IUnknown* outer, const IID& iid, void** ppv) {
    return platform::CreateComInstance<CRemoteQuery>(outer, iid, ppv);
}

}  // namespace tovik
