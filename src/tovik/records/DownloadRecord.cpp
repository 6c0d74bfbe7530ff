/*
 * Downloads one recorded file over HTTP on its own thread and reports progress and outcome to
 * event sinks. DownloadFile fills a Job and starts Run, which writes the body block by block to a
 * temporary file beside the target and renames it at the end. Run works from the shared Job alone
 * and posts messages to the hidden window; OnMessage turns them into events. One download exists
 * at a time: starting another stops and joins the one before, and the job number tells its
 * leftover messages apart.
 */
#include "tovik/records/DownloadRecord.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include "platform/http/HttpClient.h"
#include "platform/http/PercentEncode.h"
#include "tovik/module/ObjectMap.h"
#include "tovik/records/RecordsLog.h"

namespace {

// Result codes of kDownloadMessage, as the download thread posts them.
enum Code : WPARAM {
    // The one code that can come repeatedly during a download; each of the others ends it.
    kBlock = 0,
    kEnd = 1,
    kCancelled = 2,
    kNoSaveFile = 3,
    kWriteFailed = 4,
    kNetwork = 5,
    kUrl = 6,
    kAuth = 7,
};

// A file beside `target` that nobody else uses, created empty with the
// permissions of any new file (umask applied); -1 when the folder refuses.
int CreateBeside(const std::filesystem::path& target, std::filesystem::path& made) {
    std::random_device random;
    // A bare file name has no parent path, so the current folder is used. Staying in the target's
    // folder lets the final rename work within one file system.
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", random());
        made = folder / ("." + target.filename().string() + ".part-" + suffix);
        // O_EXCL makes the call fail on a name that exists instead of opening that file. Only such
        // a clash is tried again with a new suffix; any other error returns -1 at once.
        const int fd = ::open(made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // write may take less than it was given: of 65536 bytes it may accept 40000, and the loop
        // then offers the other 25536. A call interrupted by a signal is repeated.
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// One download: what its thread needs, and the flag and client through which
// the object stops it.
struct DownloadRecord::Job {
    // A copy, so a ConnectTo during the download affects only the next one.
    DVR_CONNECT_INFO connection;
    std::string path;
    std::filesystem::path target;
    platform::WindowHandle window = 0;
    std::uint64_t number = 0;
    // Cleared on the object's side and read by the thread, which also uses it to tell a stop from
    // a network error.
    std::atomic<bool> running{true};
    std::unique_ptr<platform::HttpClient> client;
    tovik::DownloadOptions options;
    // Borrowed from the object, which joins the thread in Cancel before it goes away.
    platform::Clock* clock = nullptr;
    // The throttle: the limit, and the bytes counted since the body began
    // or the limit last changed.
    std::atomic<std::uint32_t> bandwidth{0};
    // Kept apart from the total that is reported, because a new limit sets this count back to 0.
    std::atomic<std::int64_t> rateBytes{0};
    // A block report waits for the owner's thread.
    std::atomic<bool> reportPending{false};
};

struct DownloadRecord::Report {
    std::uint64_t job = 0;
    // The total written so far, not the size of one block.
    long bytes = 0;
};

DownloadRecord::DownloadRecord(platform::Clock& clock, tovik::DownloadOptions options)
    : clock_(clock),
      options_(options),
      window_(std::make_unique<platform::HiddenWindow>([this](platform::Message& msg) { return OnMessage(msg); })) {
    events_ = &AddConnectionPoint(DIID__IDownloadRecordEvents);
}

DownloadRecord::~DownloadRecord() {
    // The window goes first, because its handler captures this and must not run while the object
    // is being taken down; Cancel then waits for the thread.
    window_.reset();
    Cancel();
}

std::string DownloadRecord::RequestPath(int camera, int year, int month, int day, const std::string& fileName) {
    char head[96];
    // Camera 7 on day 5 of month 3 in year 9 gives "camno=007&year=09&mon=03&day=05". Only the
    // file name is free text, so only it is percent-encoded.
    std::snprintf(head, sizeof head, "/lib/php/fun_getfile.php?camno=%03d&year=%02d&mon=%02d&day=%02d&filename=", camera,
                  year, month, day);
    return head + platform::PercentEncode(fileName);
}

HRESULT DownloadRecord::ConnectTo(const std::string& Ip, long Port, const std::string& UserName,
                                  const std::string& Password) {
    // Checked before anything is stored, so a bad port leaves the earlier connection data as it
    // was. No connection is made here; the values wait for DownloadFile.
    if (Port < 0 || Port > 65535) return E_FAIL;
    connection_.host = Ip;
    connection_.port = static_cast<unsigned short>(Port);
    connection_.user = UserName;
    connection_.password = Password;
    FireStatus(DL_RECORD_INIT);
    return S_OK;
}

HRESULT DownloadRecord::DownloadFile(const std::string& SaveFileName, long CamNo, long Year, long Month, long Day,
                                     const std::string& DownloadFileName) {
    // The year has two digits, as the request path expects.
    if (CamNo < 0 || CamNo > 63 || Year < 1 || Year > 99 || Month < 1 || Month > 12 || Day < 1 || Day > 31 ||
        SaveFileName.empty())
        return E_FAIL;
    // A sink may release its reference during the event; this one keeps the object alive until the
    // method returns.
    platform::ComPtr<IUnknown> hold(static_cast<IDownloadRecord*>(this));
    FireStatus(DL_RECORD_CONNECTING);
    // Blocks until the earlier thread has ended, which is needed before thread_ can be assigned
    // again.
    Cancel();
    auto job = std::make_shared<Job>();
    job->connection = connection_;
    job->path = RequestPath(static_cast<int>(CamNo), static_cast<int>(Year), static_cast<int>(Month),
                            static_cast<int>(Day), DownloadFileName);
    job->target = SaveFileName;
    job->window = window_->handle();
    job->number = ++jobs_;
    job->client = std::make_unique<platform::HttpClient>(platform::HttpClient::Connection::CloseAfterEach, clock_);
    job->options = options_;
    job->clock = &clock_;
    job->bandwidth = bandwidth_;
    job_ = job;
    // The lambda owns a share of the job, so the job lives until Run returns even if job_ is
    // reset.
    thread_ = std::thread([job] { Run(job); });
    return S_OK;
}

HRESULT DownloadRecord::StopDownload() {
    if (job_) {
        // Set before the abort, so that the thread reads the broken transfer as cancelled. There
        // is no join here: job_ stays, and the cancelled status arrives later through OnMessage.
        job_->running = false;
        job_->client->Abort();
    }
    return S_OK;
}

void DownloadRecord::SetBandwidth(std::uint32_t bytesPerSecond) {
    bandwidth_ = bytesPerSecond;
    if (job_) {
        // Takes effect on the running download, since the throttle reads the limit again on each
        // round.
        job_->bandwidth = bytesPerSecond;
        job_->rateBytes = 0;
    }
}

void DownloadRecord::Cancel() {
    if (job_) {
        job_->running = false;
        job_->client->Abort();
    }
    if (thread_.joinable()) thread_.join();
    // Without job_, messages this download left in the queue are ignored by OnMessage, so its
    // outcome is not reported.
    job_.reset();
}

void DownloadRecord::Run(const std::shared_ptr<Job>& job) {
    auto post = [&](Code code, long bytes) {
        platform::HiddenWindow::Post(job->window, kDownloadMessage, code, 0,
                                     platform::MakePayload<Report>(Report{job->number, bytes}));
    };

    platform::HttpRequest request;
    request.verb = kVerb;
    request.host = job->connection.host;
    request.port = job->connection.port;
    request.path = job->path;
    request.userAgent = job->options.userAgent;
    request.user = job->connection.user;
    request.password = job->connection.password;
    request.timeouts.connect = job->options.connectTimeout;
    request.timeouts.send = job->options.receiveTimeout;
    request.timeouts.receive = job->options.receiveTimeout;
    // At least 1, since with a block size of 0 the chunk loop would take nothing and never end.
    const std::size_t blockBytes = std::max<std::size_t>(1, job->options.blockBytes);
    request.chunkSize = blockBytes;

    std::filesystem::path partial;
    int fd = -1;
    bool noSaveFile = false;
    bool writeFailed = false;
    std::vector<char> block;
    block.reserve(blockBytes);
    long total = 0;
    platform::Clock& clock = *job->clock;
    platform::Clock::TimePoint bodyStart{};
    // Holds the transfer until the average rate since the body began is
    // within the limit; a stop ends the wait.
    auto throttle = [&](std::size_t bytes) {
        job->rateBytes += static_cast<std::int64_t>(bytes);
        for (;;) {
            const std::uint32_t limit = job->bandwidth.load();
            if (limit == 0 || !job->running) return;
            const double ms = std::chrono::duration<double, std::milli>(clock.Now() - bodyStart).count();
            // At a limit of 100000 bytes per second, 65536 counted bytes hold the transfer until
            // about 655 ms after the body began. The tiny addend avoids a division by zero when no
            // time has passed.
            const double rate = static_cast<double>(job->rateBytes.load()) * 1000.0 / (ms + 1e-10);
            if (static_cast<std::int64_t>(rate) <= static_cast<std::int64_t>(limit)) return;
            clock.SleepFor(std::chrono::milliseconds(1));
        }
    };
    auto report = [&] {
        // With progressWhenTaken set, a block is not reported while an earlier report is still
        // waiting. Nothing is lost, as the next report carries the whole total.
        if (job->options.progressWhenTaken && job->reportPending.exchange(true)) return;
        post(kBlock, total);
    };
    auto flush = [&] {
        // An empty block writes nothing and succeeds, which is the case at the end of a body that
        // fills its last block exactly.
        if (!WriteAll(fd, block.data(), block.size())) {
            writeFailed = true;
            return false;
        }
        total += static_cast<long>(block.size());
        block.clear();
        return true;
    };

    platform::HttpHandlers handlers;
    handlers.onHeaders = [&](const platform::HttpResponse& head) {
        // Any other status ends the transfer before a file is made, so fd stays -1 and partial
        // stays empty.
        if (head.status != 200) return false;
        fd = CreateBeside(job->target, partial);
        if (fd < 0) {
            noSaveFile = true;
            return false;
        }
        // The clock starts with the body, so time spent connecting does not count toward the rate.
        bodyStart = clock.Now();
        job->rateBytes = 0;
        return job->running.load();
    };
    handlers.onChunk = [&](const char* data, std::size_t size) {
        while (size > 0) {
            // With blocks of 1000 bytes, 900 held and a chunk of 250, the first 100 complete the
            // block and the other 150 begin the next.
            const std::size_t take = std::min(size, blockBytes - block.size());
            block.insert(block.end(), data, data + take);
            data += take;
            size -= take;
            if (block.size() == blockBytes) {
                throttle(blockBytes);
                if (!flush()) return false;
                report();
                // A stop asked meanwhile ends the transfer after this block.
                if (!job->running) return false;
            }
        }
        return true;
    };
    const platform::HttpResponse response = job->client->Perform(request, handlers);

    Code outcome = kEnd;
    // The order decides the outcome. A stop or a handler returning false also breaks off the
    // transfer, so these causes are tested before the response, and 401 and 404 before the general
    // network error. The last, partly filled block is written only when all of that has passed.
    if (!job->running) {
        outcome = kCancelled;
    } else if (noSaveFile) {
        outcome = kNoSaveFile;
    } else if (writeFailed) {
        outcome = kWriteFailed;
    } else if (response.headersReceived && response.status == 401) {
        outcome = kAuth;
    } else if (response.headersReceived && response.status == 404) {
        outcome = kUrl;
    } else if (!response.ok() || response.status != 200) {
        outcome = kNetwork;
    } else if (!flush()) {
        outcome = kWriteFailed;
    }
    // Closing can report a write error that came late; it turns a success into a failure but does
    // not replace an earlier outcome.
    if (fd >= 0 && ::close(fd) != 0 && outcome == kEnd) outcome = kWriteFailed;
    if (outcome == kEnd) {
        std::error_code error;
        // Replaces a file of that name in one step; until then an older file there is untouched.
        std::filesystem::rename(partial, job->target, error);
        if (error) outcome = kWriteFailed;
    }
    if (outcome != kEnd && !partial.empty()) {
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
    }
    qCDebug(lcTovikRecords) << "download" << job->path.c_str() << "status" << response.status
                            << platform::HttpErrorName(response.error) << "bytes" << total << "result" << outcome;
    // Posted after the rename, so a sink told of the finish finds the file under its own name.
    post(outcome, total);
}

LRESULT DownloadRecord::OnMessage(platform::Message& msg) {
    if (msg.message != kDownloadMessage) return 0;
    const Report* report = platform::PayloadAs<Report>(msg);
    // A download that a later one replaced says nothing more.
    if (!report || !job_ || report->job != job_->number) return 1;
    // Cleared before the event fires, so the thread can post its next report while the sinks
    // handle this one.
    if (msg.wParam == kBlock) job_->reportPending = false;
    platform::ComPtr<IUnknown> hold(static_cast<IDownloadRecord*>(this));
    // The outcome is the thread's last word.
    if (msg.wParam != kBlock && thread_.joinable()) thread_.join();
    switch (msg.wParam) {
    case kBlock: FireBytes(report->bytes); break;
    case kEnd:
        // The last partial block was written without a report, so the full total goes out ahead of
        // the finished status.
        FireBytes(report->bytes);
        FireStatus(DL_RECORD_FINISHED);
        break;
    case kCancelled: FireStatus(DL_RECORD_CANCEL); break;
    case kNoSaveFile: FireStatus(DL_RECORD_ERR_SAVEPATH); break;
    case kWriteFailed: FireStatus(DL_RECORD_ERR_SAVEFILE); break;
    case kNetwork: FireStatus(DL_RECORD_ERR_NETWROK); break;
    case kUrl: FireStatus(DL_RECORD_ERR_URLFAIL); break;
    case kAuth: FireStatus(DL_RECORD_ERR_AUTH); break;
    default: break;
    }
    return 1;
}

void DownloadRecord::FireStatus(DL_RECORD_STATUS status) {
    // Keeps the object alive while the sinks run, in case one of them releases it.
    platform::ComPtr<IUnknown> hold(static_cast<IDownloadRecord*>(this));
    events_->Fire<_IDownloadRecordEvents>([status](_IDownloadRecordEvents* sink) { return sink->OnStatus(status); });
}

void DownloadRecord::FireBytes(long bytes) {
    events_->Fire<_IDownloadRecordEvents>([bytes](_IDownloadRecordEvents* sink) { return sink->OnRecevieBytes(bytes); });
}

namespace tovik {

HRESULT CreateDownloadRecord(IUnknown* outer, const IID& iid, void** ppv) {
    return platform::CreateComInstance<DownloadRecord>(outer, iid, ppv);
}

}  // namespace tovik
