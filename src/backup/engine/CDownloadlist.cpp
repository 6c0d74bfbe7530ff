/*
 * Fetches one DVR's lists of recordings over HTTP on a worker thread and stores the files its
 * database lacks. Execute reads the firmware number first, because GetDateList chooses its request
 * by it; SyncFileList then prunes the dates by the schedule and hands them one at a time to
 * MergeDate. SetStop works from another thread: it sets stop_, which the steps test between
 * exchanges, and aborts the request under way. Failed requests are logged and end or skip their
 * step without an exception.
 */
#include "backup/engine/CDownloadlist.h"

#include <QLoggingCategory>

#include "backup/data/DateTimeTexts.h"
#include "backup/data/TFORM_ADODataSetCenter.h"
#include "backup/engine/EngineMessages.h"
#include "backup/engine/ScheduleRules.h"
#include "platform/ConnectionPoint.h"
#include "platform/HiddenWindow.h"
#include "tovik/remote/RemoteInfo.h"

Q_LOGGING_CATEGORY(lcBackupList, "velmora.backup.list")

namespace backup {

namespace {

// The product read's event, which arrives before ConnectTo returns.
class InfoEvents final : public platform::ComObject<InfoEvents, _IRemoteInfoEvents> {
public:
    // Keeps just the latest status, which ReadFirmware looks at after ConnectTo has returned.
    HRESULT OnStatusInfo(long status) override {
        this->status = status;
        return S_OK;
    }
    long status = 0;
};

constexpr int kFileListTries = 3;

}  // namespace

CDownloadlist::CDownloadlist(bool createSuspended, int dvr, const SCHEDULELIST* schedule,
                             platform::WindowHandle owner, const EngineContext& context)
    : dvr_(dvr), schedule_(*schedule), owner_(owner), context_(context) {
    // Done in the body, when the members the new thread uses have all been built.
    if (!createSuspended) Resume();
}

CDownloadlist::~CDownloadlist() {
    // The thread uses this object's members, and destroying a std::thread that is still joinable
    // ends the process, so the run is stopped and joined first.
    SetStop();
    WaitFor();
}

void CDownloadlist::Resume() {
    // A second call must not assign to thread_ while it is joinable, which would end the process.
    if (started_) return;
    started_ = true;
    thread_ = std::thread([this] { Execute(); });
}

void CDownloadlist::SetStop() {
    // The flag is set before info_ is looked at. ReadFirmware publishes info_ under the same lock
    // and then tests the flag, so one side or the other aborts the product read whichever comes
    // first.
    stop_ = true;
    abort_.Abort();
    // The lock also keeps ReadFirmware from withdrawing and releasing the object while
    // AbortRequests is being called on it.
    std::lock_guard<std::mutex> lock(infoMutex_);
    if (info_) info_->AbortRequests();
}

// stop_ stays false, so GetFileList takes the broken exchange for a failed try and may ask again.
void CDownloadlist::CloseRequest() { abort_.Abort(); }

void CDownloadlist::WaitFor() {
    // Not joinable before the start or after an earlier join, so the call can be repeated, as when
    // the destructor follows a caller's own wait.
    if (thread_.joinable()) thread_.join();
}

// The first three characters must all be digits: "420" gives ((4 * 10) + 2) * 10 + 0 = 420, while
// "4.20" and the too short "42" give 0.
int CDownloadlist::FirmwareOf(long status, const std::string& version) {
    if (status != RMINFO_UPDATE_OK && status != RMINFO_UPDATE_PRODUCT_OK) return 0;
    if (version.size() < 3) return 0;
    int n = 0;
    for (int i = 0; i < 3; ++i) {
        const char c = version[static_cast<std::size_t>(i)];
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

void CDownloadlist::ReportError(const std::string& text, int code) {
    qCDebug(lcBackupList) << "list request failed:" << text.c_str() << code;
}

void CDownloadlist::Execute() {
    ReadFirmware();
    SyncFileList();
    platform::HiddenWindow::Post(owner_, kMsgListDone, 0, 0);
}

void CDownloadlist::ReadFirmware() {
    if (stop_) return;
    auto info = platform::MakeComObject<RemoteInfo>();
    auto events = platform::MakeComObject<InfoEvents>();
    if (!info || !events) return;
    DWORD cookie = 0;
    platform::AdviseSink(static_cast<IRemoteInfo*>(info.get()), DIID__IRemoteInfoEvents,
                         static_cast<_IRemoteInfoEvents*>(events.get()), &cookie);
    info->put_RequestTimeout(context_.settings.productTimeoutSeconds);
    info->UseCommandDeadline();
    {
        std::lock_guard<std::mutex> lock(infoMutex_);
        info_ = info.get();
        // A stop asked before the object existed still ends its read.
        if (stop_) info->AbortRequests();
    }
    info->ConnectTo(schedule_.IP, schedule_.PORT, schedule_.USER_NAME, schedule_.USER_PASSWD);
    {
        // Withdrawn before the object is released at the end of this method, so a later SetStop
        // finds null and not a dead pointer.
        std::lock_guard<std::mutex> lock(infoMutex_);
        info_ = nullptr;
    }
    std::string version;
    info->get_DvrVersion(&version);
    // A failed read ends as 0 here, and GetDateList then uses the older address.
    firmware_ = FirmwareOf(events->status, version);
    platform::UnadviseSink(static_cast<IRemoteInfo*>(info.get()), DIID__IRemoteInfoEvents, cookie);
}

int CDownloadlist::HttpGet(const std::string& path, std::string& headers, std::string& body, int& status,
                           long timeoutMs) {
    platform::HttpGetOptions options;
    options.blocksToFirstZero = true;
    const int result = platform::HttpGetWithTimeout(schedule_.IP, schedule_.PORT, path, schedule_.USER_NAME,
                                                    schedule_.USER_PASSWD, headers, body, status, timeoutMs,
                                                    context_.settings.listBodyLimit, context_.clock.network(),
                                                    &abort_, options);
    switch (result) {
    // A reply that was read in full but after a stop counts as failed, so callers do not go on to
    // use its body.
    case platform::kHttpGetRead: return stop_ ? 2 : 0;
    case platform::kHttpGetNoSession: return 1;
    default: return 2;  // timed out, stopped or longer than any list
    }
}

void CDownloadlist::GetDateList() {
    for (auto& list : dates_) list.clear();
    // 420 and above use the time-map query; 419 and below, including 0 for a number that could not
    // be read, use the older script.
    const bool timemap = firmware_ > 419;
    const std::string path =
        timemap ? "/qaxil/device/storage?type=timemap&control=date-query" : "/lib/php/fun_date.php";
    std::string headers, body;
    int status = 0;
    const int result = HttpGet(path, headers, body, status, context_.settings.dateListTimeoutMs);
    TFORM_ADODataSetCenter& data = context_.data;
    if (result == 1) return ReportError(data.Text("IDS_84"), -1);
    if (result == 2) return ReportError(data.Text("IDS_85"), -1);
    if (status == 401) return ReportError(data.Text("IDS_77"), -1);
    if (status == 404) return ReportError(data.Text("IDS_78"), -1);
    // status began as 0, so 0 means no HTTP status came. It is tested before the general case to
    // get its own text.
    if (status == 0) return ReportError(data.Text("IDS_79"), -1);
    if (status != 200) return ReportError(data.Text("IDS_80"), -1);
    if (stop_) return;
    if (timemap) {
        lists::ReadTimemapDates(body, dates_);
    } else if (lists::ReadOlderDateList(body, dates_) == lists::OlderDatesRead::kAccessDenied) {
        // This refusal comes inside a reply with status 200, so it shows only when the body is
        // parsed.
        ReportError(data.Text("IDS_82"), -1);
    }
}

std::optional<std::string> CDownloadlist::GetFileList(int camera, const std::string& ymd,
                                                      const lists::ListWindow& window) {
    const std::string path = lists::FileListPath(camera, ymd, window);
    TFORM_ADODataSetCenter& data = context_.data;
    // Failures use up a try and go round again without a pause, except 401: the same user and
    // password would be sent again, so it ends the tries at once.
    for (int tries = kFileListTries; tries > 0 && !stop_; --tries) {
        std::string headers, body;
        // Fresh for each try: HttpGet leaves it alone when no reply comes, and the last try's code
        // would be taken for this one's.
        int status = 0;
        const int result = HttpGet(path, headers, body, status, context_.settings.fileListTimeoutMs);
        if (result == 1) {
            ReportError(data.Text("IDS_84"), -1);
        } else if (result == 2) {
            ReportError(data.Text("IDS_85"), -1);
        } else if (status == 401) {
            ReportError(data.Text("IDS_77"), -1);
            return std::nullopt;
        } else if (status == 404) {
            ReportError(data.Text("IDS_78"), -1);
        } else if (status == 0) {
            ReportError(data.Text("IDS_79"), -1);
        } else if (status != 200) {
            ReportError(data.Text("IDS_80"), -1);
        } else {
            // A trial parse that accepts each row and stores nothing. It proves the body readable
            // before MergeDate opens a transaction and parses the same body again to store its
            // rows.
            const lists::FileListRead read = lists::ReadFileList(body, [](const lists::FileRow&) { return true; });
            if (read == lists::FileListRead::kRead) return body;
            if (read == lists::FileListRead::kAccessDenied) ReportError(data.Text("IDS_82"), -1);
        }
    }
    return std::nullopt;
}

void CDownloadlist::SyncFileList() {
    if (stop_) return;
    GetDateList();
    TFORM_ADODataSetCenter& data = context_.data;
    std::array<lists::ListCamera, kCameras> cameras;
    std::vector<bool> selected(kCameras);
    for (int c = 0; c < kCameras; ++c) {
        const auto i = static_cast<std::size_t>(c);
        lists::ListCamera& camera = cameras[i];
        camera.selected = selected[i] = rules::CameraSelected(schedule_.BACKUP_CAM, c);
        // The window counts only for this pair of settings; from and to are copied in either case.
        camera.windowed = schedule_.TASK_TYPE[i] == 0 && schedule_.TIME_RANGE[i] == 1;
        camera.from = schedule_.FROM_DATE_TIME[i];
        camera.to = schedule_.TO_DATE_TIME[i];
        // The time of the last stored file is looked up only for a windowed camera with GetList
        // not 0 and at least one stored file. Otherwise, or when a query fails, lastStored keeps
        // its initial value.
        if (camera.windowed && schedule_.GetList != 0) {
            DbRow count;
            if (data.GetFirstRecordForList(dvr_, sql::FileCount(c), &count, 1) == S_OK && !count.empty() &&
                count[0].Int() >= 1) {
                DbRow last;
                if (data.GetFirstRecordForList(dvr_, sql::LastFileTime(c), &last, 1) == S_OK && !last.empty())
                    camera.lastStored = last[0].Time();
            }
        }
        // Shortens the camera's dates in place, which must be done for all cameras before
        // PassOrder lays out the run.
        lists::Prune(dates_[i], camera);
    }
    for (const auto& [camera, date] : lists::PassOrder(dates_, selected)) {
        if (stop_) return;
        MergeDate(camera, date, cameras[static_cast<std::size_t>(camera)]);
    }
}

void CDownloadlist::MergeDate(int camera, const std::string& date, const lists::ListCamera& rules) {
    TFORM_ADODataSetCenter& data = context_.data;
    // The files already stored for this date. Each listed file is looked up here, so that a
    // repeated run does not insert it again.
    ListResult known;
    int rows = 0;
    data.OpenQueryForList(dvr_, sql::FilesOfDate(camera, date), &known, &rows);
    if (stop_) return;
    // Rows that cannot be read would make every file of the date look new.
    if (!known.IsOpen()) return;
    // Taken before anything is inserted, since it later decides whether a statistics row may have
    // to be made.
    const bool newDate = known.rows().rows.empty();
    // Fetched before the transaction is opened, so the tries and their timeouts do not keep it
    // open.
    const std::optional<std::string> body = GetFileList(camera, lists::YmdOf(date), lists::WindowOf(rules, date));

    std::int64_t files = 0, bytes = 0;
    bool committed = true;
    if (body) {
        TFORM_ADODataSetCenter::DvrTransaction transaction(data, dvr_);
        // The callback returns false on an unreadable start time, a failed lookup or a stop, and
        // true for a file that is already known.
        lists::ReadFileList(*body, [&](const lists::FileRow& row) {
            const std::optional<DATE> start = lists::StartDate(row.start);
            if (!start) return false;
            // A file is recognised by date, size and start time, not by its name.
            const HRESULT found = data.LocateForList(known, {date, row.size, *start});
            if (found == E_FAIL) return false;
            if (found == 0) return true;
            sql::ListedFile file{date, *start, row.name, row.size, row.seconds};
            // Only rows really inserted are counted, so the totals below agree with what was
            // stored.
            if (data.ExecuteSQL(dvr_, sql::InsertListedFile(camera, file)) == S_OK) {
                ++files;
                bytes += row.size;
            }
            return !stop_.load();
        });
        if (files > 0) {
            // In units of 1000000 bytes: three files of 1500000 bytes give 4.5.
            const double megabytes = static_cast<double>(bytes) / 1e6;
            bool inserted = false;
            // A date without files can still have a statistics row, so that is queried before one
            // is inserted. If a row exists or the insert fails, the totals are added through
            // AddListedToDate instead.
            if (newDate) {
                ListResult statistics;
                data.OpenQueryForList(dvr_, sql::DateStatistics(camera, date), &statistics, &rows);
                if (statistics.IsOpen() && statistics.rows().rows.empty()) {
                    inserted = data.ExecuteSQL(dvr_, sql::InsertDateStatistics(camera, date, files, megabytes)) == S_OK;
                }
            }
            if (!inserted) data.ExecuteSQL(dvr_, sql::AddListedToDate(camera, date, files, megabytes));
            data.ExecuteSQL(dvr_, sql::AddListedToCamera(camera, files, megabytes));
        }
        // Reached after a stop as well, so rows stored before it are committed together with their
        // totals.
        committed = transaction.Commit() == S_OK;
    }
    if (newDate) platform::HiddenWindow::Post(owner_, kMsgNewDate, static_cast<WPARAM>(dvr_), 1);
    // Sent only after a successful commit, so a receiver that queries at once finds the new rows.
    if (files > 0 && committed) platform::HiddenWindow::Post(owner_, kMsgNewFiles, static_cast<WPARAM>(dvr_), 0);
}

}  // namespace backup
