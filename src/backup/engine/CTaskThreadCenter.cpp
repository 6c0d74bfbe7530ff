/*
 * Decides when each DVR's backup task starts, repeats its file list, resumes or stops.
 * LoadSchedule fills a slot per DVR from the configuration and sets the DVR count, so it comes
 * before Start, which arms a one-second timer. On each tick CheckSchedule walks order_, a queue of
 * DVR numbers, and creates a TTask for a due DVR if maxTask and the disk allow it. The tasks share
 * the slots and one hidden window with the scheduler and report through posted messages, which
 * OnMessage handles or passes on to the owner through a second post.
 */
#include "backup/engine/CTaskThreadCenter.h"

#include <optional>

#include <QLoggingCategory>

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "backup/data/DateTimeTexts.h"
#include "backup/data/LocalPaths.h"
#include "backup/data/TFORM_ADODataSetCenter.h"
#include "libcms/config/ServerXml.h"

Q_LOGGING_CATEGORY(lcBackupScheduler, "velmora.backup.scheduler")

namespace backup {

namespace {

constexpr UINT_PTR kScheduleTimer = 1;
// A message for the main window, posted so that it arrives from the loop.
constexpr UINT kMsgToOwner = WM_USER + 301;

// One message on its way to the owner. The file is held by value, so it stays valid even if the
// task that raised it is gone on arrival.
struct OwnerMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::optional<StatusFile> file;
};

// An integer text; `fallback` when it is empty or no number.
int IntOf(const std::string& text, int fallback) {
    int value = fallback;
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && *begin == ' ') ++begin;
    // Reading stops at the first character that is no digit: " 12x" gives 12 and "-3" gives -3. An
    // empty text, "x" or a number too large for an int gives the fallback.
    if (std::from_chars(begin, end, value).ec != std::errc()) return fallback;
    return value;
}

}  // namespace

CTaskThreadCenter::CTaskThreadCenter(OwnerHandler owner, std::string configPath, double bandwidthKBs, int maxTasks,
                                     TFORM_ADODataSetCenter& data, Question ask, EngineClock clock,
                                     EngineSettings settings)
    : context_{data, std::move(clock), std::move(settings)},
      owner_(std::move(owner)),
      ask_(std::move(ask)),
      configPath_(std::move(configPath)),
      window_([this](platform::Message& msg) { return OnMessage(msg); }, context_.clock.timers()) {
    // Held in bytes per second: 500 becomes 500000.
    globalBandwidth = bandwidthKBs * 1000;
    // There is one task per slot, so a higher limit would have no meaning.
    maxTask = std::min(maxTasks, kDvrSlots);
    for (int i = 0; i < kDvrSlots; ++i) order_[static_cast<std::size_t>(i)] = i;
    const DATE now = context_.clock.Now();
    // Gives each camera a last run to measure from before any task has run.
    for (int d = 0; d < kDvrSlots; ++d) slots_.Slot(d)->lastRun.fill(now);
}

// The shared flag is cleared first, for an owner handler that deletes the scheduler while
// OnMessage is still on the stack. List threads are joined before their tasks are freed, because
// they use context_. Unlike StopTask, this posts no status.
CTaskThreadCenter::~CTaskThreadCenter() {
    *alive_ = false;
    for (auto& task : tasks_) {
        if (!task) continue;
        task->stopFlag = 1;
        if (CDownloadlist* list = task->listThread()) {
            list->SetStop();
            list->WaitFor();
        }
        task.reset();
    }
}

// Goes through the window's queue again instead of calling owner_ here, so the handler does not
// run in the middle of a scheduler method.
void CTaskThreadCenter::ToOwner(UINT message, WPARAM wParam, LPARAM lParam, const StatusFile* file) {
    OwnerMessage m{message, wParam, lParam, std::nullopt};
    if (file) m.file = *file;
    window_.Post(kMsgToOwner, 0, 0, platform::MakePayload<OwnerMessage>(std::move(m)));
}

LRESULT CTaskThreadCenter::OnMessage(platform::Message& msg) {
    switch (msg.message) {
    case WM_TIMER:
        if (msg.wParam == kScheduleTimer) CheckSchedule();
        return 0;
    case kMsgDiskShort:
    case kMsgNewDate:
        // Through the same two steps as the status codes, so the main window
        // gets everything in the order it was raised.
        ToOwner(msg.message, msg.wParam, msg.lParam);
        return 0;
    case kMsgTaskEnded: OnTaskEnded(static_cast<int>(msg.wParam)); return 0;
    case kMsgStatus:
        OnTaskStatus(static_cast<int>(msg.wParam), msg.lParam, platform::PayloadAs<StatusFile>(msg));
        return 0;
    case kMsgNewFiles:
    case kMsgLocalFileFailed: CheckDiskSpace(); return 0;
    case kMsgRecycleStep: RecycleStep(); return 0;
    case kMsgToOwner:
        if (const OwnerMessage* m = platform::PayloadAs<OwnerMessage>(msg); m && owner_) {
            // The owner may delete the scheduler from inside its handler.
            std::weak_ptr<bool> alive = alive_;
            // Lent to the owner for the length of the call only; the file itself belongs to the
            // message's payload.
            statusFile_ = m->file ? &*m->file : nullptr;
            owner_(m->message, m->wParam, m->lParam);
            // The lock fails or gives false once the destructor has run, and statusFile_ must then
            // not be touched.
            if (auto a = alive.lock(); a && *a) statusFile_ = nullptr;
        }
        return 0;
    default: return 0;
    }
}

// Null before a configuration is loaded and for a number outside the slots, so callers test just
// the pointer. It points into the caller's CMS_CONFIG, which is not copied and must live as long
// as it is used here.
const REMOTE_BACKUP_SCHEDULE* CTaskThreadCenter::Schedule(int dvr) const {
    if (!config_ || !IsDvrSlot(dvr)) return nullptr;
    return &config_->BACKUP_SCHEDULE[static_cast<std::size_t>(dvr)];
}

// Reads the configuration itself, so a change there counts at once, while the slot's enabled field
// keeps the value from LoadSchedule.
bool CTaskThreadCenter::Enabled(int dvr) const {
    const REMOTE_BACKUP_SCHEDULE* r = Schedule(dvr);
    return r && r->BACKUP_ENABLE == "1";
}

// --- the schedule -----------------------------------------------------------

bool CTaskThreadCenter::LoadSchedule(CMS_CONFIG* config, std::string* error) {
    config_ = config;
    // Without a configuration the count is 0 and the loops over the DVRs do nothing; DVRs beyond
    // kDvrSlots are ignored.
    dvrCount_ = config ? std::clamp(config->DVR_COUNT, 0, kDvrSlots) : 0;
    for (int d = 0; d < dvrCount_; ++d) {
        SCHEDULELIST& s = *slots_.Slot(d);
        const REMOTE_BACKUP_SCHEDULE& r = config->BACKUP_SCHEDULE[static_cast<std::size_t>(d)];
        const DVR_CONFIG& c = config->DVR[static_cast<std::size_t>(d)];

        DbRow name;
        // A query that succeeds without a row gives an empty name; one that fails gives the DVR's
        // number as text, such as "3".
        if (context_.data.GetFirstRecord(d, sql::BasicInfoValue("DvrName"), &name, 1) == S_OK) {
            s.dvrName = name.empty() ? std::string() : name[0].Text();
        } else {
            s.dvrName = std::to_string(d);
        }
        std::vector<std::string> aliases;
        context_.data.ReadCamAliasList(d, &aliases);
        for (std::size_t k = 0; k < aliases.size() && k < s.camAlias.size(); ++k) s.camAlias[k] = aliases[k];

        s.suspended = 0;
        s.GetList = IntOf(r.GetList, 0);
        s.connectOk = r.connectState == "OK" ? 1 : 0;
        // 0 makes CheckSchedule wait for the start time and treat the next run as the first.
        s.runCount = 0;
        s.enabled = 0;
        // A disabled DVR gets its name and aliases but none of the settings below, and
        // CheckSchedule passes over it.
        if (r.BACKUP_ENABLE != "1") continue;
        s.enabled = 1;
        for (std::size_t i = 0; i < r.CAMERA_SETTINGS.size() && i < static_cast<std::size_t>(kCameras); ++i) {
            const Camera_Backup_Setting& setting = r.CAMERA_SETTINGS[i];
            auto fail = [&](const char* what, const std::string& text) {
                if (error) {
                    *error = "DVR " + std::to_string(d) + ", camera " + std::to_string(i) + ": " + what + " \"" +
                             text + "\" is no date-time";
                }
                return false;
            };
            // An empty text leaves the slot's value alone and counts as success. An unreadable one
            // ends the whole load with false, when earlier DVRs are already filled and later ones
            // are not.
            auto read = [&](const std::string& text, DATE& into, const char* what) {
                if (text.empty()) return true;
                const std::optional<DATE> value = ParseDateTime(text);
                if (!value) return fail(what, text);
                into = *value;
                return true;
            };
            if (!read(setting.START_DATE_TIME, s.START_DATE_TIME[i], "START_DATE_TIME") ||
                !read(setting.FROM_DATE_TIME, s.FROM_DATE_TIME[i], "FROM_DATE_TIME") ||
                !read(setting.TO_DATE_TIME, s.TO_DATE_TIME[i], "TO_DATE_TIME"))
                return false;
            s.TIME_RANGE[i] = setting.TIME_RANGE;
            s.TASK_TYPE[i] = setting.TASK_TYPE;
            bool valid = true;
            // valid tells a malformed interval, which fails the load, from an absent one, which
            // leaves the slot's value as it was.
            const std::optional<DATE> interval = rules::ReadInterval(setting.INTERVAL, &valid);
            if (!valid) return fail("INTERVAL", setting.INTERVAL);
            if (interval) s.INTERVAL[i] = *interval;
        }
        // Here and below, an empty setting keeps what the slot already holds.
        if (!r.BACKUP_ORDER.empty()) s.BACKUP_ORDER = IntOf(r.BACKUP_ORDER, 0);
        s.dvrIndex = d;
        if (!c.USER_NAME.empty()) s.USER_NAME = c.USER_NAME;
        if (!c.USER_PASSWD.empty()) s.USER_PASSWD = c.USER_PASSWD;
        if (!c.IP.empty()) s.IP = c.IP;
        s.PORT = c.PORT;
        if (!r.BACKUP_CAM.empty()) s.BACKUP_CAM = r.BACKUP_CAM;
        if (!r.DIR.empty()) s.DIR = r.DIR;
        // A thousand times the configured figure, the same scaling as globalBandwidth: 250 becomes
        // 250000.
        s.bandwidth = r.BAND_WIDTH * 1000;
    }
    return true;
}

void CTaskThreadCenter::Start() {
    // Comes before the timer is armed, and so before the first tick can start a task.
    CheckDiskSpace();
    window_.SetTimer(kScheduleTimer, 1000);
    running = 1;
}

int CTaskThreadCenter::Stop() {
    running = 0;
    // With the timer still running a later tick could start tasks again, because StopAllTasks sets
    // their runCount back to 0.
    window_.KillTimer(kScheduleTimer);
    StopAllTasks();
    return 0;
}

// Any value but 0 stops the DVR's task at once. 0 clears runCount, so that the start time applies
// again as for a first run, and arms the timer even if Stop had ended it.
void CTaskThreadCenter::SetSuspend(int dvr, int value) {
    SCHEDULELIST* s = slots_.Slot(dvr);
    if (!s) return;
    s->suspended = value;
    if (value != 0) return StopTask(dvr);
    s->runCount = 0;
    CheckDiskSpace();
    window_.SetTimer(kScheduleTimer, 1000);
    running = 1;
}

int CTaskThreadCenter::IsSuspend(int dvr) const {
    const SCHEDULELIST* s = slots_.Slot(dvr);
    return s ? s->suspended : 0;
}

bool CTaskThreadCenter::SetMaxTask(int count) {
    // Takes effect on the next tick, when CheckSchedule stops running tasks above the new limit.
    maxTask = count;
    return true;
}

void CTaskThreadCenter::SetBandwidth(double kbs) {
    globalBandwidth = kbs * 1000;
    // Shared out again at once, so running tasks need not wait for the next task start to get
    // their new limit.
    AllocateBandwidth();
}

void CTaskThreadCenter::SetGC(int enable, int startSizeMB, int checkNow) {
    gcEnable = enable;
    gcStartSize = startSizeMB;
    if (checkNow) CheckDiskSpace();
}

bool CTaskThreadCenter::IsStartDue(int dvr) const {
    const REMOTE_BACKUP_SCHEDULE* r = Schedule(dvr);
    // Schedule has already refused numbers outside the slots, so the slot pointer needs no test of
    // its own.
    return r && rules::IsStartDue(*slots_.Slot(dvr), r->BACKUP_CAM, context_.clock.Now());
}

bool CTaskThreadCenter::IsIntervalDue(int dvr) const {
    const REMOTE_BACKUP_SCHEDULE* r = Schedule(dvr);
    return r && rules::IsIntervalDue(*slots_.Slot(dvr), r->BACKUP_CAM, context_.clock.Now());
}

void CTaskThreadCenter::MoveToQueueEnd(int position) { rules::MoveToQueueEnd(order_, dvrCount_, position); }
void CTaskThreadCenter::MoveToQueueFront(int dvr) { rules::MoveToQueueFront(order_, dvrCount_, dvr); }

// Describes each DVR to the rule, then writes the shares back to the slots. The slot keeps its
// share even without a task; a running task is told only when the rule asks for it.
void CTaskThreadCenter::AllocateBandwidth() {
    std::vector<rules::BandwidthDvr> dvrs(static_cast<std::size_t>(dvrCount_));
    for (int d = 0; d < dvrCount_; ++d) {
        const REMOTE_BACKUP_SCHEDULE* r = Schedule(d);
        dvrs[static_cast<std::size_t>(d)] = {Enabled(d), task(d) != nullptr, r ? r->BAND_WIDTH : 0,
                                             slots_.Slot(d)->bandwidth};
    }
    const std::vector<rules::BandwidthShare> shares = rules::AllocateBandwidth(globalBandwidth, dvrs);
    for (int d = 0; d < dvrCount_; ++d) {
        const rules::BandwidthShare& share = shares[static_cast<std::size_t>(d)];
        slots_.Slot(d)->bandwidth = share.bandwidth;
        if (share.tellTask && task(d)) task(d)->SetBandwidth(share.bandwidth);
    }
}

void CTaskThreadCenter::CheckSchedule() {
    // While recycling is under way a tick neither starts nor stops a task.
    if (recycling_) return;
    int count = 0;
    for (int p = 0; p < dvrCount_;) {
        const int d = order_[static_cast<std::size_t>(p)];
        SCHEDULELIST& s = *slots_.Slot(d);
        if (s.enabled == 0 || s.suspended != 0 || s.connectOk == 0) {
            ++p;
            continue;
        }
        if (TTask* t = task(d)) {
            // A running task is not started again when its interval comes round; it only reads its
            // file list anew, and only if no earlier list thread is left.
            if (IsIntervalDue(d) && s.runCount > 0 && !t->listThread()) {
                ++s.runCount;
                window_.Post(kMsgStatus, kStatusListStarted, d);
                t->RestartList();
            }
            ++count;
        } else {
            // The tests run in order of precedence: a first start, then a repeat, then a resume.
            // runCount separates the first two, being 0 until a task has started since it was last
            // cleared.
            enum { kNone, kFirst, kRepeat, kResume } due = kNone;
            if (IsStartDue(d) && s.runCount == 0) {
                due = kFirst;
            } else if (IsIntervalDue(d) && s.runCount > 0) {
                due = kRepeat;
            } else if (s.resumePending == 1) {
                due = kResume;
            }
            if (due != kNone && count < maxTask && s.enabled == 1 && diskFull_[static_cast<std::size_t>(d)] == 0) {
                // Cleared only when the task is really made, so a resume held back by the limit or
                // a full disk stays due for a later tick.
                if (due == kResume) s.resumePending = 0;
                // A DVR that gets its turn goes behind the others, so those still waiting are met
                // earlier on the next walk.
                MoveToQueueEnd(p);
                ++s.runCount;
                tasks_[static_cast<std::size_t>(d)] = std::make_unique<TTask>(d, &s, &window_, context_);
                if (due == kResume && CheckDiskSpace() == 1) return;
                // The new task already stands in tasks_, so it is counted in the shares and its
                // slot has a bandwidth before it starts.
                AllocateBandwidth();
                task(d)->Start();
                if (due == kFirst) CheckDiskSpace();
                window_.Post(kMsgStatus, kStatusTaskStarted, d);
                continue;  // position p holds the next DVR now
            }
        }
        // Reached for instance after maxTask was lowered: with a limit of 2 and three running
        // tasks, the third one met raises count to 3 and is stopped. Its cleared runCount makes it
        // wait for its start time again.
        if (count > maxTask && task(d)) {
            StopTask(d);
            s.runCount = 0;
            window_.Post(kMsgStatus, kStatusTaskEnded, d);
        }
        ++p;
    }
}

void CTaskThreadCenter::StopTask(int dvr) {
    TTask* t = task(dvr);
    if (!t) return;
    t->stopFlag = 1;
    // The list thread must have ended before the task is freed. WaitFor blocks the caller, but
    // SetStop has already aborted the exchange it might be waiting in.
    if (CDownloadlist* list = t->listThread()) {
        list->SetStop();
        list->WaitFor();
        window_.Post(kMsgStatus, kStatusListThreadEnded, dvr);
    }
    t->downloaderInfo[0].speed = 0;
    t->Stop();
    tasks_[static_cast<std::size_t>(dvr)].reset();
    window_.Post(kMsgStatus, kStatusTaskEnded, dvr);
}

void CTaskThreadCenter::StopAllTasks() {
    // Puts the queue back into the order of the DVR numbers, undoing the moves made by task
    // starts.
    for (int i = 0; i < kDvrSlots; ++i) order_[static_cast<std::size_t>(i)] = i;
    for (int d = 0; d < dvrCount_; ++d) {
        if (!task(d)) continue;
        // Lets the DVR begin again as a first run once the scheduler is started.
        slots_.Slot(d)->runCount = 0;
        StopTask(d);
    }
}

void CTaskThreadCenter::OnTaskEnded(int dvr) {
    // The task may have been stopped before its own end message arrives; without this test its end
    // would be reported twice.
    if (!task(dvr)) return;
    tasks_[static_cast<std::size_t>(dvr)].reset();
    window_.Post(kMsgStatus, kStatusTaskEnded, dvr);
}

// For kStatusListFinished the value is the DVR's number. That code also raises a stored count;
// each code, this one included, is then passed on to the owner.
void CTaskThreadCenter::OnTaskStatus(int code, LPARAM value, const StatusFile* file) {
    if (code == kStatusListFinished && config_ && IsDvrSlot(static_cast<int>(value))) {
        std::string& getList = config_->BACKUP_SCHEDULE[static_cast<std::size_t>(value)].GetList;
        // The count is kept as text: an empty one becomes "1", "4" becomes "5", and a text that is
        // no number becomes "1". LoadSchedule reads it back into the slot, where a value other
        // than 0 lets a list run look up the last stored file.
        getList = getList.empty() ? "1" : std::to_string(IntOf(getList, 0) + 1);
        // Saved after each finished list if a path was given. A failed save is only logged, and
        // the count in memory stays raised.
        if (!configPath_.empty() && !SaveDataToXml(configPath_, config_))
            qCWarning(lcBackupScheduler) << "the file-list count could not be saved";
    }
    ToOwner(kMsgStatus, static_cast<WPARAM>(code), value, file);
}

}  // namespace backup
