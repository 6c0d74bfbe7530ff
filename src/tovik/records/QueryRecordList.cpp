/*
 * Runs the file list and day list queries on worker threads and hands their results to the
 * container's thread. A query copies the connection data, starts a thread with its own link and
 * returns; the thread posts an Outcome, which OnMessage stores before it fires the status. The
 * getters then read the stored results. A number drawn from one counter ties each outcome to its
 * query, so that a late one from a replaced query is recognised and dropped.
 */
#include "tovik/records/QueryRecordList.h"

#include "tovik/http/CRemoteLinkW.h"
#include "tovik/module/ObjectMap.h"
#include "tovik/playback/TimeMap.h"
#include "tovik/records/RecordsLog.h"

Q_LOGGING_CATEGORY(lcTovikRecords, "velmora.tovik.records")

namespace {

// Result codes of kQueryMessage.
constexpr WPARAM kLoaded = 0;
constexpr WPARAM kNotAList = 1;
constexpr WPARAM kFailed = 2;

constexpr std::size_t kMaxDayListBytes = 16u << 20;

// The size limit is set before the link is shared with a worker, so it already holds for the first
// request.
std::shared_ptr<CRemoteLinkW> MakeLink(std::size_t maxReply) {
    auto link = std::make_shared<CRemoteLinkW>();
    link->SetMaxReplyBytes(maxReply);
    return link;
}

}  // namespace

// What a worker hands to the window with its result code.
struct QueryRecordList::Outcome {
    // Tells OnMessage which worker the outcome belongs to and which of the other fields count: map
    // and product if true, files if false.
    bool dayList = false;
    std::vector<tovik::RecordFile> files;
    TIMEMAP_LIST map;
    DVR_PRODUCT_INFO product;
};

QueryRecordList::QueryRecordList()
    : window_(std::make_unique<platform::HiddenWindow>([this](platform::Message& msg) { return OnMessage(msg); })) {
    events_ = &AddConnectionPoint(DIID__IQueryRecordListEvents);
}

QueryRecordList::~QueryRecordList() {
    // Outcomes still on their way find no window and are dropped.
    window_.reset();
    // Cancel aborts and joins both workers before the members go. The threads hold copies and the
    // window's handle, not this object, so a worker may still post while it is being joined.
    Cancel(list_);
    Cancel(days_);
}

// Also works on an idle worker, which has no link and no joinable thread. The abort must come
// before the join, or the join would wait for the device. Number 0 matches no query, since
// numbering starts at 1, so an outcome already in the message queue is dropped too.
void QueryRecordList::Cancel(Worker& worker) {
    if (worker.link) worker.link->Abort();
    if (worker.thread.joinable()) worker.thread.join();
    worker.link.reset();
    worker.number = 0;
}

// Only stores the data; no device is contacted. A running query keeps the copy it started with, so
// a change takes effect from the next query on.
HRESULT QueryRecordList::ConnectTo(const std::string& Ip, long Port, const std::string& UserName,
                                   const std::string& Password) {
    if (Port < 0 || Port > 65535) return E_FAIL;
    connection_.host = Ip;
    connection_.port = static_cast<unsigned short>(Port);
    connection_.user = UserName;
    connection_.password = Password;
    Fire(QUERY_LIST_INIT);
    return S_OK;
}

// S_OK means only that the query has started; its result comes with OnStatus. The range checks
// come first, so a refused call fires no event and leaves a running query alone.
HRESULT QueryRecordList::QueryList(long CamNo, const std::string& YYMMDD, long fromHour, long fromMinute,
                                   long fromSecond, long toHour, long toMinute, long toSecond) {
    auto within = [](long v, long high) { return v >= 0 && v <= high; };
    if (!within(CamNo, 63) || !within(fromHour, 23) || !within(toHour, 23) || !within(fromMinute, 59) ||
        !within(toMinute, 59) || !within(fromSecond, 59) || !within(toSecond, 59) || !tovik::IsDayText(YYMMDD))
        return E_FAIL;
    const std::string path = tovik::FileListPath(static_cast<int>(CamNo), YYMMDD, static_cast<int>(fromHour),
                                                 static_cast<int>(fromMinute), static_cast<int>(fromSecond),
                                                 static_cast<int>(toHour), static_cast<int>(toMinute),
                                                 static_cast<int>(toSecond));
    // Fire holds the object only during its own call, while the code below still uses members
    // after a sink may have released the last reference.
    platform::ComPtr<IUnknown> hold(static_cast<IQueryRecordList*>(this));
    Fire(QUERY_LIST_CONNECTING);
    // Cancelling after the event also covers a query that a sink started from within it: assigning
    // to a std::thread that is still joinable would end the process.
    Cancel(list_);
    list_.link = MakeLink(tovik::kMaxFileListBytes);
    list_.number = ++queries_;
    list_.thread = std::thread([link = list_.link, info = connection_, path, number = list_.number,
                                window = window_->handle()] {
        Outcome outcome;
        WPARAM code = kFailed;
        if (link->Connect(info) && link->Get(std::string(), path)) {
            // An error page is no file list, whatever its status.
            code = tovik::ReadFileList(link->ResponseBody(), outcome.files) == tovik::FileListRead::List ? kLoaded
                                                                                                     : kNotAList;
        }
        qCDebug(lcTovikRecords) << "file list" << path.c_str() << "status" << link->HttpStatus() << "result" << code;
        platform::HiddenWindow::Post(window, kQueryMessage, code, static_cast<LPARAM>(number),
                                     platform::MakePayload<Outcome>(std::move(outcome)));
    });
    return S_OK;
}

HRESULT QueryRecordList::get_RecordList(std::vector<std::string>* pFileName, std::vector<long>* pFileSize,
                                        std::vector<std::string>* pStartTime, std::vector<long>* pPlayTime) {
    if (pFileName) pFileName->clear();
    if (pFileSize) pFileSize->clear();
    if (pStartTime) pStartTime->clear();
    if (pPlayTime) pPlayTime->clear();
    // The filled vectors run in parallel: index i means the same file in each. A null pointer
    // leaves out that column.
    for (const tovik::RecordFile& f : files_) {
        if (pFileName) pFileName->push_back(f.name);
        if (pFileSize) pFileSize->push_back(f.sizeKb);
        if (pStartTime) pStartTime->push_back(f.start);
        if (pPlayTime) pPlayTime->push_back(f.playTime);
    }
    return S_OK;
}

HRESULT QueryRecordList::QueryDateList(int Year, int Month, int Day) {
    platform::ComPtr<IUnknown> hold(static_cast<IQueryRecordList*>(this));
    Fire(QUERY_LIST_CONNECTING);
    Cancel(days_);
    // Cleared at the start, so after a failed query the day list is empty, unlike the file list,
    // which keeps its earlier entries on a network error.
    dayList_.clear();
    product_ = DVR_PRODUCT_INFO{};
    // The Part's day list blocks the caller; here it runs on a worker like
    // the file list, so the container's thread never waits for the device.
    days_.link = MakeLink(kMaxDayListBytes);
    days_.number = ++queries_;
    days_.thread = std::thread([link = days_.link, info = connection_, day = tovik::CalendarDay{Year, Month, Day},
                                number = days_.number, window = window_->handle()] {
        Outcome outcome;
        outcome.dayList = true;
        const bool ok = link->Connect(info) && tovik::QueryDayHours(*link, outcome.product, outcome.map, day);
        platform::HiddenWindow::Post(window, kQueryMessage, ok ? kLoaded : kFailed, static_cast<LPARAM>(number),
                                     platform::MakePayload<Outcome>(std::move(outcome)));
    });
    return S_OK;
}

HRESULT QueryRecordList::get_QueryDateListByCamera(long Camera, std::vector<DATE>* pvar) {
    if (!pvar || Camera < 0 || Camera > TOVIK_MAX_CHANNEL) return E_INVALIDARG;
    // No day list has been loaded: none was asked for, the query is still running or it failed.
    // The caller's vector stays as it was.
    if (dayList_.empty()) return S_OK;
    // The loaded map may hold fewer cameras than the fixed limit allows: with 4 entries, cameras 0
    // to 3 are accepted.
    if (static_cast<std::size_t>(Camera) >= dayList_.size()) return E_INVALIDARG;
    *pvar = tovik::DateListOf(TIMEMAP_LIST{dayList_[static_cast<std::size_t>(Camera)]});
    return S_OK;
}

LRESULT QueryRecordList::OnMessage(platform::Message& msg) {
    if (msg.message != kQueryMessage) return 0;
    Outcome* payload = platform::PayloadAs<Outcome>(msg);
    if (!payload) return 1;
    Outcome& outcome = *payload;
    Worker& worker = outcome.dayList ? days_ : list_;
    // The outcome of a query that a later one replaced.
    if (static_cast<std::uint64_t>(msg.lParam) != worker.number) return 1;
    // Posting is the worker's last step, so this join is short. It also leaves the worker idle
    // before the event, and a sink may start the next query at once.
    if (worker.thread.joinable()) worker.thread.join();
    worker.link.reset();

    // Stands for kFailed of either kind; only the branches below replace it.
    QUERY_LIST_STATUS status = QUERY_LIST_ERR_NETWROK;
    if (outcome.dayList) {
        if (msg.wParam == kLoaded) {
            dayList_ = std::move(outcome.map);
            product_ = std::move(outcome.product);
            status = QUERY_LIST_SUCESSFUL;
        }
    } else if (msg.wParam == kLoaded) {
        files_ = std::move(outcome.files);
        status = QUERY_LIST_SUCESSFUL;
    } else if (msg.wParam == kNotAList) {
        // The device did answer, so the earlier files are dropped, whereas a failed transfer
        // leaves them in place.
        files_.clear();
        status = QUERY_LIST_NO_LIST;
    }
    // Fired last, so that a sink calling a getter from OnStatus already sees the new data.
    Fire(status);
    return 1;
}

void QueryRecordList::Fire(QUERY_LIST_STATUS status) {
    // A sink may release the object during the event; this reference keeps it alive until the call
    // returns.
    platform::ComPtr<IUnknown> hold(static_cast<IQueryRecordList*>(this));
    events_->Fire<_IQueryRecordListEvents>([status](_IQueryRecordListEvents* sink) { return sink->OnStatus(status); });
}

namespace tovik {

HRESULT CreateQueryRecordList(IUnknown* outer, const IID& iid, void** ppv) {
    return platform::CreateComInstance<QueryRecordList>(outer, iid, ppv);
}

}  // namespace tovik
