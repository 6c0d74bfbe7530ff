// The disk guard of the scheduler: the check of the target drives, the
// recycling pass and its candidates.
#include <QLoggingCategory>

#include <algorithm>
#include <filesystem>

#include "backup/data/DateTimeTexts.h"
#include "backup/data/LocalPaths.h"
#include "backup/data/TFORM_ADODataSetCenter.h"
#include "backup/engine/CTaskThreadCenter.h"

// Keeps the target drives from filling up by comparing each enabled DVR's free space with a
// threshold. With gcEnable set, CheckDiskSpace stops the DVRs on short drives and starts a
// recycling pass; otherwise it suspends the drive's DVRs and asks the user. The pass runs as a
// chain of posted kMsgRecycleStep messages, one day of files per step, its place held in
// recycleDvr_, recycled_ and recycledFiles_ between them. While recycling_ is set no new check
// starts, and EndRecycling posts the end status that the check left out. CheckRecycleLimit keeps
// diskFull_ current, which the pass uses to find other short DVRs on the same drive.
Q_DECLARE_LOGGING_CATEGORY(lcBackupScheduler)

namespace backup {

namespace {

constexpr int kCandidates = 100;
constexpr std::int64_t kFixedThresholdMB = 100;
constexpr int kRecycleMarginMB = 1000;

}  // namespace

std::optional<Volume> CTaskThreadCenter::VolumeOf(int dvr) const {
    const REMOTE_BACKUP_SCHEDULE* r = Schedule(dvr);
    // A DVR without a schedule or folder gives nullopt silently; only a probe that fails is
    // logged. Nothing is cached, so a reading taken after a deletion shows the space it freed.
    if (!r || r->DIR.empty() || !context_.settings.probe) return std::nullopt;
    std::optional<Volume> volume = context_.settings.probe(r->DIR);
    if (!volume) qCWarning(lcBackupScheduler) << "the free space of DVR" << dvr << "'s folder cannot be read";
    return volume;
}

int CTaskThreadCenter::DriveNumber(const Volume& volume) {
    // Volumes are matched by device id, not by folder, so two DVRs on one drive share a number.
    // Both vectors grow together here, which DriveName relies on; removing or reordering entries
    // would change numbers already posted.
    auto at = std::find(volumes_.begin(), volumes_.end(), volume.id);
    if (at == volumes_.end()) {
        at = volumes_.insert(volumes_.end(), volume.id);
        volumeNames_.push_back(volume.mountPoint);
    }
    return static_cast<int>(at - volumes_.begin()) + 1;
}

std::string CTaskThreadCenter::DriveName(int number) const {
    if (number < 1 || static_cast<std::size_t>(number) > volumeNames_.size()) return {};
    return volumeNames_[static_cast<std::size_t>(number) - 1];
}

HRESULT CTaskThreadCenter::CheckRecycleLimit(int dvr, int marginMB) {
    const REMOTE_BACKUP_SCHEDULE* r = Schedule(dvr);
    if (!r || r->DIR.empty()) return S_OK;
    const std::optional<Volume> volume = VolumeOf(dvr);
    // A drive that does not answer is never recycled on its account.
    if (!volume) return S_OK;
    // The sum is clamped at zero before the unsigned cast, as a negative value would turn into a
    // huge limit. With gcStartSize 2000, a margin of 1000 and the default megabyte, the limit is
    // 3000 * 1048576 = 3,145,728,000 bytes.
    const std::uint64_t limit =
        static_cast<std::uint64_t>(std::max<std::int64_t>(0, std::int64_t(gcStartSize) + marginMB)) *
        static_cast<std::uint64_t>(context_.settings.megabyte);
    const bool short_ = volume->freeBytes < limit;
    // The flag is written in both directions, so this check also clears it once there is room. The
    // early returns above leave it as it was.
    diskFull_[static_cast<std::size_t>(dvr)] = short_ ? 1 : 0;
    return short_ ? E_FAIL : S_OK;
}

int CTaskThreadCenter::CheckDiskSpace() {
    // A check during a pass would stop tasks and restart the pass's counters, so it reports
    // nothing short instead.
    if (dvrCount_ == 0 || recycling_) return 0;
    window_.Post(kMsgStatus, kStatusDiskCheckBegins, 0);
    std::array<bool, kDvrSlots> done{};
    int result = 0;
    bool recycle = false;
    // The question box is modal, and the scheduler may be destroyed while it is open. This local
    // weak pointer can still be tested afterwards without touching a member.
    const std::weak_ptr<bool> alive = alive_;
    for (int d = 0; d < dvrCount_; ++d) {
        // done holds the DVRs already handled together with an earlier one on the same drive, so
        // one drive raises one question per check.
        if (done[static_cast<std::size_t>(d)] || !Enabled(d)) continue;
        const std::optional<Volume> volume = VolumeOf(d);
        if (!volume) continue;
        const auto megabyte = static_cast<std::uint64_t>(context_.settings.megabyte);
        SCHEDULELIST& s = *slots_.Slot(d);
        if (gcEnable != 0) {
            // Free space equal to the limit is enough. A start size of zero or less gives a limit
            // of zero, which no drive falls below.
            if (volume->freeBytes >= static_cast<std::uint64_t>(std::max(0, gcStartSize)) * megabyte) continue;
            // Only a DVR that has a task is marked to resume and moved to the front; this must
            // come before StopTask, while the task can still be seen.
            if (task(d)) {
                s.resumePending = 1;
                MoveToQueueFront(d);
            }
            recycle = true;
            window_.Post(kMsgStatus, kStatusDriveShort, DriveNumber(*volume));
            diskFull_[static_cast<std::size_t>(d)] = 1;
            StopTask(d);
            result = 1;
            continue;
        }
        // Without recycling the user's start size plays no part: the limit is 100 * 1048576 =
        // 104,857,600 bytes with the default megabyte.
        if (volume->freeBytes >= static_cast<std::uint64_t>(kFixedThresholdMB) * megabyte) continue;
        if (TTask* t = task(d)) {
            t->stopFlag = 1;
            s.resumePending = 1;
            MoveToQueueFront(d);
        }
        diskFull_[static_cast<std::size_t>(d)] = 1;
        done[static_cast<std::size_t>(d)] = true;
        std::vector<int> drive;
        for (int j = d; j < dvrCount_; ++j) {
            if (!Enabled(j)) continue;
            // For d itself the reading already taken is used again, so d is in the list even if a
            // second probe would fail.
            const std::optional<Volume> other = j == d ? volume : VolumeOf(j);
            if (!other || other->id != volume->id) continue;
            drive.push_back(j);
            StopTask(j);
            done[static_cast<std::size_t>(j)] = true;
            SetSuspend(j, 1);
        }
        const bool retried = AskAboutDrive(d, *volume);
        // From here on members may be gone, so the function leaves without posting or reading any.
        if (alive.expired()) return 1;
        if (retried) {
            // Retry succeeded, so exactly the DVRs suspended above are released. After Cancel they
            // stay suspended.
            for (int j : drive) {
                SetSuspend(j, 0);
                diskFull_[static_cast<std::size_t>(j)] = 0;
            }
        } else {
            diskFull_[static_cast<std::size_t>(d)] = 0;
            s.resumePending = 1;
        }
        result = 1;
        window_.Post(kMsgDiskShort, 0, 0);
    }
    if (recycle) {
        qCDebug(lcBackupScheduler) << "GC Start";
        // Started only after the loop, when the DVRs found short have all been told to stop.
        StartRecycling();
        return result;  // the pass reports the end of the check
    }
    window_.Post(kMsgStatus, kStatusDiskCheckEnds, 0);
    return result;
}

bool CTaskThreadCenter::AskAboutDrive(int dvr, const Volume& volume) {
    // One box a drive: a check made while it is open leaves the drive's
    // DVRs suspended.
    if (!ask_ || asking_.count(volume.id)) return false;
    asking_.insert(volume.id);
    const std::weak_ptr<bool> alive = alive_;
    const std::string text = context_.data.Text("IDS_70");
    bool retried = false;
    for (;;) {
        // Cancel is the only answer that ends the loop at once. After Retry, a drive that is still
        // short or cannot be read brings the box up again.
        if (!ask_(text, volume.mountPoint)) break;
        if (alive.expired()) return false;
        // Retry asks again while the drive is still short, without a new
        // check for every answer.
        const std::optional<Volume> now = VolumeOf(dvr);
        if (now && now->freeBytes >= static_cast<std::uint64_t>(kFixedThresholdMB) *
                                         static_cast<std::uint64_t>(context_.settings.megabyte)) {
            retried = true;
            break;
        }
    }
    // Cancel leaves the loop without a test of its own, so the scheduler must be seen to exist
    // before asking_ is touched.
    if (alive.expired()) return false;
    asking_.erase(volume.id);
    return retried;
}

void CTaskThreadCenter::BuildRecycleList(int dvr, std::vector<RecycleCandidate>& list) {
    const SCHEDULELIST& s = *slots_.Slot(dvr);
    std::array<std::vector<FIELD_LIST>, 2> parts;
    for (int half = 0; half < 2; ++half) {
        int rows = 0;
        // A half whose query fails stays empty, and the list is then made from the other half
        // alone.
        if (context_.data.OpenQuery(dvr, sql::RecycleCandidates(half * 32), &rows) != S_OK) continue;
        for (int i = 0; i < rows; ++i) {
            DbRow row;
            if (context_.data.GetNextRecord(dvr, &row, 7) != S_OK) break;
            const std::optional<sql::QueuedFile> f = sql::ReadQueuedFile(row);
            if (!f) continue;
            parts[static_cast<std::size_t>(half)].push_back(
                {f->fCam, f->fDateTime, f->fFileName, f->fInd, f->fFileSizeH, f->fFileSec, f->fDate});
        }
    }
    const std::filesystem::path dvrFolder = std::filesystem::path(s.DIR) / SafePathPart(s.dvrName);
    std::size_t low = 0, high = 0;
    // Merges the two halves by start time, which relies on each half arriving oldest first. Starts
    // of 10 and 12 in the low half and 10 and 11 in the high half come out as high 10, low 10,
    // high 11, low 12. The cap of 100 counts per call, and entries are appended, so RecycleStep
    // can add several DVRs to one list.
    for (int made = 0; made < kCandidates && (low < parts[0].size() || high < parts[1].size()); ++made) {
        // On equal starts the cameras 32 to 63 come first.
        const bool takeHigh = high < parts[1].size() &&
                              (low >= parts[0].size() || parts[1][high].fDateTime <= parts[0][low].fDateTime);
        const FIELD_LIST& f = takeHigh ? parts[1][high++] : parts[0][low++];
        RecycleCandidate c;
        c.dvr = dvr;
        c.file = f;
        const std::optional<DATE> day = DownloadDate(f.fDateTime, f.fFileSec);
        c.day = day ? DateKey(*day) : std::string();
        const std::string alias = IsCamera(f.fCam) ? s.camAlias[static_cast<std::size_t>(f.fCam)] : std::string();
        if (auto path = LocalFilePath(dvrFolder, f.fCam, alias, f.fDateTime, f.fFileSec, f.fFileName))
            c.path = path->string();
        list.push_back(std::move(c));
    }
}

void CTaskThreadCenter::StartRecycling() {
    recycling_ = 1;
    recycleDvr_ = 0;
    recycled_ = 0;
    recycledFiles_.clear();
    // Posted rather than called, so CheckDiskSpace returns before the first file is deleted.
    window_.Post(kMsgRecycleStep, 0, 0);
}

void CTaskThreadCenter::EndRecycling() {
    recycling_ = 0;
    recycledFiles_.clear();
    qCDebug(lcBackupScheduler) << "GC End";
    window_.Post(kMsgStatus, kStatusRecycled, recycled_);
    window_.Post(kMsgStatus, kStatusDiskCheckEnds, 0);
}

// One day of the pass; the next goes on from the event loop.
void CTaskThreadCenter::RecycleStep() {
    if (!recycling_) return;
    // A reference to the member: each increment is kept for the next step, which carries on at
    // that DVR.
    int& d = recycleDvr_;
    while (d < dvrCount_) {
        // The pass frees 1000 MB beyond the start size, so a drive just recycled does not fall
        // short again at once.
        if (!Enabled(d) || CheckRecycleLimit(d, kRecycleMarginMB) == S_OK) {
            ++d;
            continue;
        }
        const std::optional<Volume> drive = VolumeOf(d);
        std::vector<RecycleCandidate> list;
        BuildRecycleList(d, list);
        for (int j = d + 1; j < dvrCount_ && drive; ++j) {
            if (diskFull_[static_cast<std::size_t>(j)] != 1 || !Enabled(j)) continue;
            const std::optional<Volume> other = VolumeOf(j);
            if (other && other->id == drive->id) BuildRecycleList(j, list);
        }
        // A file met again was not marked (its statement failed): nothing
        // is left that this pass can take.
        const bool stale = !list.empty() && recycledFiles_.count({list.front().dvr,
                                                                   {list.front().file.fCam, list.front().file.fInd}});
        if (list.empty() || stale) {
            // Nothing more can be taken, so the margin is dropped. A drive at or above the plain
            // start size counts as done and the next DVR follows; one below it is reported and
            // ends the whole pass.
            if (CheckRecycleLimit(d, 0) != S_OK) {
                window_.Post(kMsgDiskShort, kDiskShortNothingLeft, drive ? DriveNumber(*drive) : 0);
                break;
            }
            ++d;
            continue;
        }
        // The front is this DVR's own oldest file whenever it has candidates, and its day bounds
        // the work of this step.
        const std::string day = list.front().day;
        for (const RecycleCandidate& c : list) {
            if (c.day != day) break;
            if (!recycledFiles_.insert({c.dvr, {c.file.fCam, c.file.fInd}}).second) continue;
            if (!c.path.empty()) {
                // The error is ignored so that a file already gone still has its row marked;
                // otherwise the row would come back as a candidate.
                std::error_code ignored;
                std::filesystem::remove(c.path, ignored);
            }
            ++recycled_;
            // Statistics count megabytes of 1,000,000 bytes, unlike the disk limits: 250,000,000
            // bytes move 250.
            const double megabytes = static_cast<double>(c.file.fFileSizeH) / 1e6;
            {
                // The file's state and both statistics change in one transaction, closed before
                // the drive is measured again.
                TFORM_ADODataSetCenter::DvrTransaction transaction(context_.data, c.dvr);
                context_.data.ExecuteSQL(c.dvr, sql::SetFileState(c.file.fCam, c.file.fInd, FileState::kRecycled));
                context_.data.ExecuteSQL(c.dvr, sql::MoveDateStatistics(c.file.fCam, c.file.fDate, FileState::kComplete,
                                                                        FileState::kRecycled, megabytes));
                context_.data.ExecuteSQL(c.dvr, sql::MoveCameraStatistics(c.file.fCam, FileState::kComplete,
                                                                          FileState::kRecycled, megabytes));
                transaction.Commit();
            }
            // Measured after each file, so a day may be left partly recycled once there is enough
            // room.
            if (CheckRecycleLimit(d, kRecycleMarginMB) == S_OK) {
                ++d;
                break;
            }
        }
        if (progress_) progress_(recycled_);
        window_.Post(kMsgRecycleStep, 0, 0);
        return;
    }
    EndRecycling();
}

}  // namespace backup
