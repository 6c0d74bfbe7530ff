/*
 * Runs the backup of one DVR as a chain of window messages and ticks of a single timer. The
 * constructor starts a list run, whose messages reach OnMessage and set the timer. A tick calls
 * NextDownload, which takes one file from the queue, refilled from the database when empty, starts
 * its download and turns the timer off; OnDownloadResult records the outcome and sets the timer
 * again. The database row holds a file's state, so the queue can be dropped and read again without
 * losing a file.
 */
#include "backup/engine/TTask.h"

#include <QLoggingCategory>

#include <algorithm>
#include <filesystem>

#include "backup/data/DateTimeTexts.h"
#include "backup/data/LocalPaths.h"
#include "backup/data/TFORM_ADODataSetCenter.h"
#include "backup/engine/ScheduleRules.h"

Q_LOGGING_CATEGORY(lcBackupTask, "velmora.backup.task")

namespace backup {

namespace {

constexpr UINT_PTR kTimer = 0;

struct Outcome {
    int code;
    std::optional<FileState> state;  // the row's new state; none: back to waiting
};

// Complete, not found and wrong size are final and give the row a new state. The other results,
// unknown ones included, carry none, so the row goes back to waiting and a later fill can take it
// again.
Outcome OutcomeOf(int result) {
    switch (result) {
    case kDownloadComplete: return {kStatusDownloaded, FileState::kComplete};
    case kDownloadNotFound: return {kStatusNotFound, FileState::kNotFound};
    case kDownloadWrongSize: return {kStatusFileError, FileState::kFailed};
    case kDownloadNotAuthorized: return {kStatusNotAuthorized, std::nullopt};
    case kDownloadNoLocalFile: return {kStatusFileError, std::nullopt};
    default: return {kStatusDownloadFailed, std::nullopt};
    }
}

}  // namespace

TTask::TTask(int dvr, SCHEDULELIST* schedule, platform::HiddenWindow* owner, const EngineContext& context)
    : dvrIndex_(dvr),
      schedule_(schedule),
      owner_(owner),
      context_(context),
      bandwidth_(schedule->bandwidth),
      window_([this](platform::Message& msg) { return OnMessage(msg); }, context.clock.timers()) {
    StartList();
}

// The runs must end here in the body: window_ is the last member and so is destroyed first, while
// the list run and the download were given its handle or address.
TTask::~TTask() {
    queue_.clear();
    stopFlag = 1;
    Stop();
    if (listThread_) {
        listThread_->SetStop();
        listThread_->WaitFor();
        listThread_.reset();
    }
}

void TTask::StartList() {
    listThread_ = std::make_unique<CDownloadlist>(true, dvrIndex_, schedule_, window_.handle(), context_);
    listThread_->Resume();
    owner_->Post(kMsgStatus, kStatusListStarted, dvrIndex_);
}

void TTask::Start() { window_.SetTimer(kTimer, 1000); }

// The value is kept even when no download runs; NextDownload hands it on through AllocateBandwidth
// before the next one is resumed.
void TTask::SetBandwidth(int bytesPerSecond) {
    bandwidth_ = bytesPerSecond;
    if (downloads_[0]) downloads_[0]->SetBandwidth(bytesPerSecond);
}

void TTask::AllocateBandwidth() {
    const int running = downloads_[0] ? 1 : 0;
    if (running) downloads_[0]->SetBandwidth(bandwidth_ / running);
}

int TTask::RestartList() {
    StartList();
    return 0;
}

// Breaks off the running download and returns its row to waiting, so that a later fill can take it
// again. The flag stays set, so the next tick turns the timer off instead of starting a file. The
// list run is not touched.
void TTask::Stop() {
    stopFlag = 1;
    for (int slot = 0; slot < kSlots; ++slot) {
        std::unique_ptr<CDownload>& download = downloads_[static_cast<std::size_t>(slot)];
        if (!download) continue;
        download->Abort();
        // Its transfer ends with the object; what it wrote was never put
        // under the file's name, so nothing is left to delete.
        download.reset();
        const DOWNLOADERINFO& info = downloaderInfo[static_cast<std::size_t>(slot)];
        context_.data.ExecuteSQL(dvrIndex_, sql::SetFileState(info.camera, info.fileIndex, FileState::kWaiting));
    }
}

LRESULT TTask::OnMessage(platform::Message& msg) {
    switch (msg.message) {
    case WM_TIMER: NextDownload(); return 0;
    case kMsgNewDate: OnNewDate(msg.wParam, msg.lParam); return 0;
    case kMsgNewFiles: OnNewFiles(); return 0;
    case kMsgListDone: OnListDone(); return 0;
    case kMsgDownloadResult: OnDownloadResult(static_cast<int>(msg.wParam), static_cast<int>(msg.lParam)); return 0;
    default: return 0;
    }
}

// Appends without clearing, so the queue should be empty before the call; otherwise files still
// waiting would be queued twice. A camera whose query fails and a row that cannot be read are
// skipped.
void TTask::FillQueue() {
    const DATE now = context_.clock.Now();
    const bool newestFirst = schedule_->BACKUP_ORDER != 0;
    for (int camera = 0; camera < kCameras; ++camera) {
        if (!rules::CameraQueued(schedule_->BACKUP_CAM, camera)) continue;
        int rows = 0;
        const sql::FileWindow window = rules::QueueWindow(*schedule_, camera, now);
        if (context_.data.OpenQuery(dvrIndex_, sql::WaitingFiles(camera, window, newestFirst), &rows) != S_OK) continue;
        for (int i = 0; i < rows; ++i) {
            DbRow row;
            if (context_.data.GetNextRecord(dvrIndex_, &row, 7) != S_OK) break;
            const std::optional<sql::QueuedFile> file = sql::ReadQueuedFile(row);
            if (!file) continue;
            queue_.push_back({file->fCam, file->fFileSizeH, file->fFileSec, file->fInd, file->fFileName,
                              file->fDateTime, file->fDate});
        }
    }
    // Each query covers one camera, so the joined rows are sorted again by start. The sort is
    // stable, which keeps the lower camera first on equal starts: oldest first, camera 0 with
    // 10:00 and 12:00 and camera 1 with 10:00 and 11:00 are taken in the order 0, 1, 1, 0.
    std::stable_sort(queue_.begin(), queue_.end(), [newestFirst](const LISTSTORAGE& a, const LISTSTORAGE& b) {
        return newestFirst ? a.fDateTime > b.fDateTime : a.fDateTime < b.fDateTime;
    });
}

void TTask::NextDownload() {
    if (downloads_[0]) return;
    if (stopFlag) {
        window_.KillTimer(kTimer);
        return;
    }
    if (queue_.empty()) FillQueue();
    if (queue_.empty()) {
        window_.KillTimer(kTimer);
        // While a list run goes on, the end is not reported yet: OnListDone drops the thread and
        // sets the timer, and that tick comes back here if there is still nothing waiting.
        if (!listThread_) owner_->Post(kMsgTaskEnded, static_cast<WPARAM>(dvrIndex_), 0);
        downloaderInfo[0].speed = 0;
        return;
    }

    const LISTSTORAGE e = queue_.front();
    queue_.pop_front();
    const int c = e.fCam;
    const std::optional<DATE> day = DownloadDate(e.fDateTime, e.fFileSec);
    const auto parts = day ? platform::DateToParts(*day) : std::nullopt;
    // Stamped at the start of each download, whatever its result; IsIntervalDue and QueueWindow
    // count the interval from it.
    if (IsCamera(c)) schedule_->lastRun[static_cast<std::size_t>(c)] = context_.clock.Now();

    // The DVR's folder below the backup folder, which must be there: an
    // unmounted disk must not fill the disk beneath it.
    const std::filesystem::path dir = schedule_->DIR;
    std::error_code error;
    const bool dirThere = !dir.empty() && std::filesystem::is_directory(dir, error);
    const std::filesystem::path dvrFolder = dir / SafePathPart(schedule_->dvrName);
    const std::string alias = IsCamera(c) ? schedule_->camAlias[static_cast<std::size_t>(c)] : std::string();
    const std::optional<std::filesystem::path> local =
        LocalFilePath(dvrFolder, c, alias, e.fDateTime, e.fFileSec, e.fFileName);
    // A missing folder does not end the method: it is passed on in the request, and the row is
    // marked and the download created all the same.
    bool folderReady = dirThere && local && parts;
    if (folderReady) {
        std::filesystem::create_directories(local->parent_path(), error);
        folderReady = !error;
    }

    // From here on the row counts as downloading, and Stop or OnDownloadResult has to give it its
    // next state.
    context_.data.ExecuteSQL(dvrIndex_, sql::SetFileState(c, e.fInd, FileState::kDownloading));

    DOWNLOADERINFO& info = downloaderInfo[0];
    info.videoDate = day ? DateKey(*day) : std::string();
    info.slot = 0;
    info.camera = c;
    info.fileIndex = e.fInd;
    info.fileSize = e.fFileSizeH;
    info.received = 0;
    info.fileName = e.fFileName;
    info.secondsLeft = 0;
    info.bandwidth = bandwidth_;
    info.localPath = local ? local->string() : std::string();
    // The statistics are moved under the listed date; the day worked out from the start is used
    // only when the row has none.
    rowDates_[0] = e.fDate.empty() ? info.videoDate : e.fDate;

    CDownload::Request request;
    request.host = schedule_->IP;
    request.port = schedule_->PORT;
    request.user = schedule_->USER_NAME;
    request.password = schedule_->USER_PASSWD;
    request.camera = c;
    if (parts) {
        request.year = parts->year;
        request.month = parts->month;
        request.day = parts->day;
    }
    request.fileName = e.fFileName;
    request.localPath = info.localPath;
    request.folderReady = folderReady;
    downloads_[0] = std::make_unique<CDownload>(true, &window_, std::move(request), &info, context_);

    owner_->Send(kMsgStatus, kStatusDownloadStarted, dvrIndex_,
                 platform::MakePayload<StatusFile>(StatusFile{info.camera, info.videoDate, info.fileName}));
    AllocateBandwidth();
    downloads_[0]->Resume();
    window_.KillTimer(kTimer);
}

void TTask::OnDownloadResult(int slot, int result) {
    // A result that arrives after Stop has emptied the slot is dropped, so it cannot overwrite the
    // waiting state that Stop has written.
    if (slot < 0 || slot >= kSlots || !downloads_[static_cast<std::size_t>(slot)]) return;
    const auto s = static_cast<std::size_t>(slot);
    const DOWNLOADERINFO& info = downloaderInfo[s];
    const Outcome outcome = OutcomeOf(result);
    owner_->Send(kMsgStatus, outcome.code, dvrIndex_,
                 platform::MakePayload<StatusFile>(StatusFile{info.camera, info.videoDate, info.fileName}));
    // Frees the slot for the next tick; info stays valid because it lies in downloaderInfo, not in
    // the download.
    downloads_[s].reset();

    // A whole file of another size than listed took the old copy's place
    // and is no copy either.
    if (result == kDownloadWrongSize && !info.localPath.empty()) {
        std::error_code ignored;
        std::filesystem::remove(info.localPath, ignored);
    }
    const double megabytes = static_cast<double>(info.fileSize) / 1e6;
    {
        TFORM_ADODataSetCenter::DvrTransaction transaction(context_.data, dvrIndex_);
        const FileState state = outcome.state.value_or(FileState::kWaiting);
        context_.data.ExecuteSQL(dvrIndex_, sql::SetFileState(info.camera, info.fileIndex, state));
        // The statistics still count a downloading file as waiting, since NextDownload changes
        // only the row. A final state is therefore moved from kWaiting, and a file that goes back
        // to waiting needs no move.
        if (outcome.state) {
            context_.data.ExecuteSQL(dvrIndex_, sql::MoveDateStatistics(info.camera, rowDates_[s], FileState::kWaiting,
                                                                        state, megabytes));
            context_.data.ExecuteSQL(dvrIndex_,
                                     sql::MoveCameraStatistics(info.camera, FileState::kWaiting, state, megabytes));
        }
        transaction.Commit();
    }
    if (result == kDownloadComplete) {
        owner_->Post(kMsgNewFiles, 0, 0);
    } else {
        qCDebug(lcBackupTask) << "Error Message" << result;
        if (result == kDownloadNoLocalFile) owner_->Post(kMsgLocalFileFailed, static_cast<WPARAM>(slot), 6);
    }
    window_.SetTimer(kTimer, 500);
}

void TTask::OnListDone() {
    if (listThread_) {
        // The thread must have finished before it is freed; the empty pointer is then what lets
        // NextDownload report the task's end.
        listThread_->WaitFor();
        listThread_.reset();
    }
    ++schedule_->GetList;
    owner_->Post(kMsgStatus, kStatusListFinished, dvrIndex_);
    window_.SetTimer(kTimer, 500);
}

void TTask::OnNewDate(WPARAM wParam, LPARAM lParam) {
    owner_->Post(kMsgNewDate, wParam, lParam);
    // Drops only the copies: their rows are still waiting, so the next fill can read them again
    // together with the new date's files, in one order.
    queue_.clear();
}

void TTask::OnNewFiles() { window_.SetTimer(kTimer, 500); }

}  // namespace backup
