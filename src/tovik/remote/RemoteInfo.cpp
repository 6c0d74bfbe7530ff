/*
 * Queries a DVR over HTTP and keeps what it learns in product_, the parsed product document and
 * the time map map_. An operation runs Step methods in order, each sending one request whose reply
 * a Check method parses into those members, and ends with one final status for the event. The
 * product reply comes first because its API number decides between the older plain-text requests
 * and the newer XML ones; after it come camera names, dates, hours and minute maps, each level
 * filling entries made by the one before. The hour and minute steps work on the entry at the three
 * cursor fields, which their callers set. No lock guards this state: members that touch it first
 * join the worker thread.
 */
#include "tovik/remote/RemoteInfo.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "tovik/http/DvrQuery.h"
#include "tovik/module/ObjectMap.h"
#include "tovik/remote/RemoteSupport.h"
#include "tovik/remote/RemoteLog.h"
#include "tovik/util/DecimalText.h"
#include "tovik/util/VersionText.h"
#include "tovik/xml/XmlPath.h"

namespace {

constexpr int kWatchdogSeconds = 5;
// Far above any reply a DVR sends here (a year of dates of 64 cameras is
// well below a megabyte), far below what would strain the process.
constexpr std::size_t kMaxInfoReplyBytes = 8u << 20;
// Posted by the asynchronous worker with its final status in wParam.
constexpr UINT kWorkerDone = WM_USER + 1;
constexpr const char* kPairPath = "supervision\\dvr\\dido\\pair";

// A size of 4 accepts 0 to 3, and a size of 0 accepts nothing, so callers need no separate test
// for an empty list.
bool InRange(long index, std::size_t size) { return index >= 0 && static_cast<unsigned long>(index) < size; }

// "ymd" of the time-map requests: the year after 2000, month and day.
std::string Ymd(const TIMEMAP_DATE& date) {
    // 7 March 2024 gives "240307". The buffer leaves room for three int values at full width, 11
    // characters each, so a strange date from a reply cannot be cut short.
    char text[48];
    std::snprintf(text, sizeof text, "%02d%02d%02d", date.year - 2000, date.month, date.day);
    return text;
}

// Takes the full year, such as 2024, not the two-digit form that Ymd writes.
bool SameDate(const TIMEMAP_DATE& d, long year, long month, long day) {
    return d.year == year && d.month == month && d.day == day;
}

}  // namespace

RemoteInfo::RemoteInfo()
    : messages_([this](platform::Message& msg) { return OnMessage(msg); }), window_([this] {
          // The container took the control's window away: nothing it shows
          // stays valid.
          JoinWorker();
          // The join has to come first, because the worker writes the same fields without a lock.
          ClearAll();
      }) {
    events_ = &AddConnectionPoint(DIID__IRemoteInfoEvents);
    link_.SetWatchdogSeconds(kWatchdogSeconds);
    link_.SetMaxReplyBytes(kMaxInfoReplyBytes);
}

RemoteInfo::~RemoteInfo() {
    // A worker still waiting on the device ends now; nobody is left to
    // receive what it would have read.
    link_.Abort();
    // Without the abort before it, this would wait until the exchange ends by itself. Leaving out
    // the join would end the process, since a std::thread may not be destroyed while joinable.
    JoinWorker();
}

// Does nothing when no worker was started or it was already joined, so it can be called freely. It
// must never run on the worker itself, so nothing that RunGetInfo reaches may call it.
void RemoteInfo::JoinWorker() {
    if (worker_.joinable()) worker_.join();
}

LRESULT RemoteInfo::OnMessage(platform::Message& msg) {
    if (msg.message != kWorkerDone) return 0;
    JoinWorker();
    // The status comes from the message and not from status_, which a later operation may have
    // changed before the message was handled.
    Fire(static_cast<long>(msg.wParam));
    return 1;
}

// Callers store their results before they call this and touch no member afterwards, because the
// object can be gone once the local reference is dropped.
void RemoteInfo::Fire(long status) {
    // A sink may release the object from inside the event.
    platform::ComPtr<IUnknown> hold(static_cast<IRemoteInfo*>(this));
    events_->Fire<_IRemoteInfoEvents>([status](_IRemoteInfoEvents* sink) { return sink->OnStatusInfo(status); });
}

// ---- requests ----

bool RemoteInfo::Request(const std::string& path, Check check) {
    return Request(host_, port_, user_, password_, path, check);
}

bool RemoteInfo::Request(const std::string& host, long port, const std::string& user, const std::string& password,
                         const std::string& path, Check check) {
    // Stays in place when no reply reaches the judge, so Fail() does not see the verdict of an
    // earlier request.
    judged_ = RMINFO_UNKNOWN_ERROR;
    link_.SetReplyCallback(
        [this, check](CRemoteLink*, void*, int httpStatus, const char* body, std::size_t lengthPlusOne, bool* accept) {
            if (httpStatus == 401) {
                status_ = judged_ = RMINFO_AUTH_ERROR;
                return;
            }
            // Set before the check runs and replaced only when it passes, so a refused reply needs
            // no further handling. The link passes the body length plus one, hence the subtraction
            // for the check.
            status_ = judged_ = RMINFO_INFO_ERROR;
            if (httpStatus != 200 || !(this->*check)(body, lengthPlusOne - 1)) return;
            status_ = judged_ = RMINFO_UPDATE_OK;
            *accept = true;
        },
        this);
    const bool ok = link_.Get(host, tovik::LinkPort(port), path, user, password, "");
    // Removes the judge, so that a later exchange on the shared link cannot run this request's
    // check.
    link_.SetReplyCallback(nullptr, nullptr);
    qCDebug(lcTovikRemote) << "info" << path.c_str() << "link status" << link_.LinkStatus();
    return ok;
}

// Combines the link's outcome with judged_, both left by the last request, so call it before
// starting another one. The value returned is the one to fire.
long RemoteInfo::Fail() {
    ClearAll();
    status_ = tovik::FailureStatus(link_.LinkStatus(), judged_);
    return status_;
}

bool RemoteInfo::StepProduct() { return Request("/qaxil/info/productinfo.php", &RemoteInfo::CheckProduct); }

// Fills product_ and apiNumber_ and leaves the parsed document in productDocument_, from which the
// DI/DO pair, expiry and stream-mode members read later.
bool RemoteInfo::CheckProduct(const char* body, std::size_t) {
    return XmlParse(&productDocument_, body) && tovik::ReadProductFields(productDocument_, product_, apiNumber_);
}

// An empty body counts as version 0 and is refused. The number is kept apart from apiNumber_,
// since the device asked may not be the connected one.
bool RemoteInfo::CheckVersion(const char* body, std::size_t length) {
    checkedVersion_ = length > 0 ? VersionTextToNumber(body) : 0;
    return checkedVersion_ > 0;
}

bool RemoteInfo::StepCameraNames() { return Request("/class/fun_camname.php", &RemoteInfo::CheckCameraNames); }

// Rebuilds the map with one entry per name and no dates; the position in the map is the camera
// number used in later requests. A reply without names counts as a failure.
bool RemoteInfo::CheckCameraNames(const char* body, std::size_t length) {
    map_.clear();
    for (std::string& name : tovik::SplitCameraNames(std::string_view(body, length))) map_.push_back({std::move(name), {}});
    return !map_.empty();
}

// The choice rests on apiNumber_, so the product information must have been read from this device
// before.
bool RemoteInfo::StepDates() {
    if (Legacy()) return Request("/lib/php/fun_date.php", &RemoteInfo::CheckLegacyDates);
    return Request("/qaxil/device/storage?type=timemap&control=date-query", &RemoteInfo::CheckTimemapDates);
}

// Accepts the reply whatever dates it holds: a device with no recordings is not an error.
bool RemoteInfo::CheckLegacyDates(const char* body, std::size_t length) {
    tovik::ReadLegacyDates(std::string_view(body, length), map_);
    return true;
}

bool RemoteInfo::CheckTimemapDates(const char* body, std::size_t) {
    if (!XmlParse(&dateDocument_, body)) return false;
    tovik::ReadTimemapDates(dateDocument_, map_);
    return true;
}

// Gives null when the camera or date cursor is outside the map. The pointer leads into map_ and is
// good only until the map or that date list changes.
TIMEMAP_DATE* RemoteInfo::CursorDate() {
    if (!InRange(cursorCamera_, map_.size())) return nullptr;
    auto& dates = map_[static_cast<std::size_t>(cursorCamera_)].dates;
    return InRange(cursorDate_, dates.size()) ? &dates[static_cast<std::size_t>(cursorDate_)] : nullptr;
}

bool RemoteInfo::StepHours() {
    TIMEMAP_DATE* date = CursorDate();
    if (!date) return false;
    // Drops the old hours before asking, so nothing stale remains beside the new reply.
    date->hours.clear();
    char path[160];
    if (Legacy()) {
        // The camera number counts from 0 and is padded to three digits: camera 2 on 7 March 2024
        // asks for "camno=002&ymd=240307". The newer request below sends a plain "camera=2".
        std::snprintf(path, sizeof path, "/lib/php/fun_hour.php?camno=%03d&ymd=%s", cursorCamera_, Ymd(*date).c_str());
        return Request(path, &RemoteInfo::CheckLegacyHours);
    }
    std::snprintf(path, sizeof path, "/qaxil/device/storage?type=timemap&control=hour-query&camera=%d&ymd=%s",
                  cursorCamera_, Ymd(*date).c_str());
    return Request(path, &RemoteInfo::CheckTimemapHours);
}

bool RemoteInfo::CheckLegacyHours(const char* body, std::size_t length) {
    // CursorDate() cannot be null here: StepHours tested it just before the request, and the
    // cursor has not moved since.
    CursorDate()->hours = tovik::ReadLegacyHours(std::string_view(body, length));
    return true;
}

bool RemoteInfo::CheckTimemapHours(const char* body, std::size_t) {
    if (!XmlParse(&hourDocument_, body)) return false;
    CursorDate()->hours = tovik::ReadTimemapHours(hourDocument_);
    return true;
}

bool RemoteInfo::StepMinutes() {
    TIMEMAP_DATE* date = CursorDate();
    if (!date || !InRange(cursorHour_, date->hours.size())) return false;
    char path[160];
    // Sends the hour's value, not its index: if the first recorded hour is 13, cursor 0 asks for
    // "hour=13".
    std::snprintf(path, sizeof path, "/lib/php/fun_scanmap.php?camno=%03d&ymd=%s&hour=%02d", cursorCamera_,
                  Ymd(*date).c_str(), date->hours[static_cast<std::size_t>(cursorHour_)].hour);
    return Request(path, &RemoteInfo::CheckMinutes);
}

bool RemoteInfo::CheckMinutes(const char* body, std::size_t length) {
    std::string map(body, length);
    // Turned round so that the index is the minute: a body "abc" is stored as "cba", and index 0
    // holds the last character sent.
    std::reverse(map.begin(), map.end());
    CursorDate()->hours[static_cast<std::size_t>(cursorHour_)].minuteMap = std::move(map);
    return true;
}

bool RemoteInfo::AllHours() {
    // Resets the cursor first, so that a map without dates leaves no old position behind. Such a
    // map sends no request and counts as success.
    cursorCamera_ = cursorDate_ = cursorHour_ = -1;
    for (std::size_t c = 0; c < map_.size(); ++c) {
        for (std::size_t d = 0; d < map_[c].dates.size(); ++d) {
            cursorCamera_ = static_cast<int>(c);
            cursorDate_ = static_cast<int>(d);
            if (!StepHours()) return false;
        }
    }
    return true;
}

// Sends one blocking request for each recorded hour: 2 cameras with 3 dates of 24 hours make 144
// requests. The first failure ends the walk, and the minute maps read so far stay.
bool RemoteInfo::AllMinutes() {
    cursorCamera_ = cursorDate_ = cursorHour_ = -1;
    for (std::size_t c = 0; c < map_.size(); ++c) {
        for (std::size_t d = 0; d < map_[c].dates.size(); ++d) {
            for (std::size_t h = 0; h < map_[c].dates[d].hours.size(); ++h) {
                cursorCamera_ = static_cast<int>(c);
                cursorDate_ = static_cast<int>(d);
                cursorHour_ = static_cast<int>(h);
                if (!StepMinutes()) return false;
            }
        }
    }
    return true;
}

void RemoteInfo::ClearProduct() { product_ = {}; }

// Pointers into the map are invalid after this. The connection settings, apiNumber_ and the parsed
// documents are kept.
void RemoteInfo::ClearAll() {
    ClearProduct();
    map_.clear();
}

// ---- operations ----

std::optional<long> RemoteInfo::RunGetInfo(long type) {
    if (type == RMINFO_GET_SYSTEM) {
        status_ = RMINFO_UNKNOWN_ERROR;
        ClearProduct();
        if (!StepProduct()) return Fail();
        return status_ = RMINFO_UPDATE_PRODUCT_OK;
    }
    // Other types leave status_ and the stored data alone and give no status, so no event follows.
    if (type < RMINFO_GET_STORAGE_CAMNAME || type > RMINFO_GET_STORAGE_MIN) return std::nullopt;

    status_ = RMINFO_UNKNOWN_ERROR;
    map_.clear();
    if (!StepCameraNames()) return Fail();
    // Each deeper type includes the shallower ones: asking for hours reads names, dates and then
    // hours.
    if (type >= RMINFO_GET_STORAGE_DATE && !StepDates()) return Fail();
    // AllHours() succeeds on an empty map, so emptiness needs its own test.
    if (type >= RMINFO_GET_STORAGE_HOUR && (map_.empty() || !AllHours())) return Fail();
    if (type >= RMINFO_GET_STORAGE_MIN && Legacy()) {
        if (map_.empty()) return Fail();
        // Does not go through Fail(), so the names, dates and hours already read stay usable when
        // only the minute maps could not be fetched.
        if (!AllMinutes()) return status_ = RMINFO_GETMIN_FALSE;
    }
    // Indexed by the distance from the first storage type, so the four types must stay consecutive
    // and in this order: names take entry 0, minutes entry 3.
    static const long kDone[] = {RMINFO_UPDATE_CAMNAME_OK, RMINFO_UPDATE_DATE_OK, RMINFO_UPDATE_HOUR_OK,
                                 RMINFO_UPDATE_MIN_OK};
    return status_ = kDone[type - RMINFO_GET_STORAGE_CAMNAME];
}

long RemoteInfo::RunUpdateInfo() {
    status_ = RMINFO_UNKNOWN_ERROR;
    ClearAll();
    // The order matters: the product reply sets the API number that picks the request form, names
    // create the entries that dates fill, and hours are asked per date. The first failure skips
    // the rest.
    if (!StepProduct() || !StepCameraNames() || !StepDates() || !AllHours()) return Fail();
    if (Legacy() && !AllMinutes()) return status_ = RMINFO_GETMIN_FALSE;
    return status_ = RMINFO_UPDATE_OK;
}

HRESULT RemoteInfo::ConnectTo(const std::string& Host, long Port, const std::string& UserName,
                              const std::string& Password) {
    // The worker reads the connection settings, so it must have ended before they change.
    JoinWorker();
    host_ = Host;
    port_ = Port;
    user_ = UserName;
    password_ = Password;
    ClearAll();
    // Reads and reports the product information only; the time map stays empty until it is asked
    // for.
    return GetInfo(RMINFO_GET_SYSTEM);
}

HRESULT RemoteInfo::UpdateInfo() {
    JoinWorker();
    Fire(RunUpdateInfo());
    return S_OK;
}

HRESULT RemoteInfo::GetInfo(long type) {
    JoinWorker();
    // An unknown type returns S_OK without firing, so a caller must not wait for an event then.
    if (std::optional<long> status = RunGetInfo(type)) Fire(*status);
    return S_OK;
}

HRESULT RemoteInfo::GetInfoEx(long blocking, long type) {
    if (blocking == 1) return GetInfo(type);
    // Values other than 0 and 1 do nothing: no worker starts and no event comes.
    if (blocking != 0) return S_OK;
    // Also needed for the assignment below, because assigning to a std::thread that is still
    // joinable ends the process.
    JoinWorker();
    // Taken on the calling thread and captured by value, so the worker does not touch messages_.
    const platform::WindowHandle window = messages_.handle();
    worker_ = std::thread([this, type, window] {
        map_.clear();
        // Calls RunGetInfo and not GetInfo, which would join the worker from within itself and
        // fire the event on the wrong thread.
        if (std::optional<long> status = RunGetInfo(type)) {
            platform::HiddenWindow::Post(window, kWorkerDone, static_cast<WPARAM>(*status), 0);
        }
    });
    return S_OK;
}

HRESULT RemoteInfo::GetRecordHour(long Year, long Month, long Day) {
    JoinWorker();
    status_ = RMINFO_UNKNOWN_ERROR;
    if (map_.empty()) {
        Fire(Fail());
        return S_OK;
    }
    cursorCamera_ = cursorDate_ = cursorHour_ = -1;
    for (std::size_t c = 0; c < map_.size(); ++c) {
        for (std::size_t d = 0; d < map_[c].dates.size(); ++d) {
            // Cameras without this date are passed over. If none has it, no request is sent and
            // the operation still reports success.
            if (!SameDate(map_[c].dates[d], Year, Month, Day)) continue;
            cursorCamera_ = static_cast<int>(c);
            cursorDate_ = static_cast<int>(d);
            if (!StepHours()) {
                // One failed request clears the whole map, including hours already read for
                // earlier cameras, so the loops must not go on.
                Fire(Fail());
                return S_OK;
            }
        }
    }
    Fire(status_ = RMINFO_UPDATE_HOUR_OK);
    return S_OK;
}

HRESULT RemoteInfo::GetRecordHourByCam(long CamNo, long Year, long Mouth, long Day) {
    JoinWorker();
    // A bad index is an argument error only when there is a map to check it against; with an empty
    // map the failure is reported through the event below.
    if (!map_.empty() && !InRange(CamNo, map_.size())) return E_INVALIDARG;
    status_ = RMINFO_UNKNOWN_ERROR;
    if (map_.empty()) {
        Fire(Fail());
        return S_OK;
    }
    const auto& dates = map_[static_cast<std::size_t>(CamNo)].dates;
    auto found = std::find_if(dates.begin(), dates.end(), [&](const TIMEMAP_DATE& d) { return SameDate(d, Year, Mouth, Day); });
    cursorCamera_ = static_cast<int>(CamNo);
    // The cursor is worked out before ClearAll() below, which makes both found and dates invalid.
    cursorDate_ = found == dates.end() ? -1 : static_cast<int>(found - dates.begin());
    cursorHour_ = -1;
    if (found == dates.end()) {
        ClearAll();
        // Set directly and not through Fail(), because no request was sent whose outcome could be
        // judged. Unlike in GetRecordHour, a missing date is an error here.
        Fire(status_ = RMINFO_INFO_ERROR);
        return S_OK;
    }
    Fire(StepHours() ? (status_ = RMINFO_UPDATE_HOUR_OK) : Fail());
    return S_OK;
}

HRESULT RemoteInfo::GetRecordMin(long Year, long Month, long Day, long hour) {
    JoinWorker();
    status_ = RMINFO_UNKNOWN_ERROR;
    // Newer devices are not asked for minute maps separately, so success is reported at once.
    if (!Legacy()) {
        Fire(status_ = RMINFO_UPDATE_MIN_OK);
        return S_OK;
    }
    if (map_.empty()) {
        Fire(Fail());
        return S_OK;
    }
    cursorCamera_ = cursorDate_ = cursorHour_ = -1;
    for (std::size_t c = 0; c < map_.size(); ++c) {
        for (std::size_t d = 0; d < map_[c].dates.size(); ++d) {
            const TIMEMAP_DATE& date = map_[c].dates[d];
            if (!SameDate(date, Year, Month, Day)) continue;
            auto h = std::find_if(date.hours.begin(), date.hours.end(), [&](const TIMEMAP_HOUR& x) { return x.hour == hour; });
            // A camera without that hour is passed over, its later dates too.
            if (h == date.hours.end()) break;
            cursorCamera_ = static_cast<int>(c);
            cursorDate_ = static_cast<int>(d);
            // Turns the hour's value into its index: with recorded hours 8, 9 and 13, hour 13
            // gives cursor 2.
            cursorHour_ = static_cast<int>(h - date.hours.begin());
            if (!StepMinutes()) {
                // Keeps the map, as the other minute failures do, so dates and hours can still be
                // read.
                Fire(status_ = RMINFO_GETMIN_FALSE);
                return S_OK;
            }
        }
    }
    Fire(status_ = RMINFO_UPDATE_MIN_OK);
    return S_OK;
}

HRESULT RemoteInfo::CheckQAXILVersion(const std::string& Host, long Port, long* Result) {
    JoinWorker();
    if (!Result) return E_POINTER;
    *Result = -1;
    // This request asks whether the device speaks a supported API at all; it
    // needs no login.
    if (!Request(Host, Port, "", "", "/qaxil/version.php?content=qaxil", &RemoteInfo::CheckVersion)) {
        // A failed check also clears the product fields and time map of the connected device.
        Fire(Fail());
        return S_OK;
    }
    *Result = (checkedVersion_ >= tovik::kXmlTimemapVersion && checkedVersion_ <= QAXIL_MAX_SUPPORT_VERSION) ? 1 : 0;
    // Reports that the version was read, whether it is supported or not; the caller learns that
    // from Result, which is 1 or 0 here and -1 after a failure.
    Fire(status_ = RMINFO_UPDATE_OK);
    return S_OK;
}

HRESULT RemoteInfo::GetLog(const unsigned char* log_record, const std::string& language, std::string* log) {
    JoinWorker();
    if (!log_record || !log) return E_POINTER;
    const std::string path = LogMessagePath(language);
    if (path.size() > kLogPathLimit) return E_INVALIDARG;
    status_ = RMINFO_POST_ERROR;

    // Tells a reply that was judged from no reply at all, since judged_ may still hold the verdict
    // of an earlier request.
    bool judged = false;
    link_.SetReplyCallback(
        [this, &judged](CRemoteLink*, void*, int httpStatus, const char* body, std::size_t, bool* accept) {
            judged = true;
            // Only a 200 reply counts: a refused login or a server error is
            // no event text, whatever body it carries.
            if (httpStatus == 200 && XmlParse(&logDocument_, body)) {
                judged_ = RMINFO_POST_OK;
                *accept = true;
            } else {
                // Status 400 keeps a code of its own; other refusals, 401 among them, become
                // RMINFO_INFO_ERROR.
                judged_ = httpStatus == 400 ? HTTP_BAD_REQUEST : RMINFO_INFO_ERROR;
            }
        },
        this);
    link_.SetTarget(host_, tovik::LinkPort(port_), path, user_, password_);
    link_.SetExtraHeaders(LogMessageHeaders());
    // The caller's record must stay readable until SendRequest returns; the pointer is taken back
    // from the link right after.
    link_.SetFixedBody(log_record);
    const bool ok = link_.SendRequest("POST", true);
    link_.SetFixedBody(nullptr);
    link_.SetReplyCallback(nullptr, nullptr);

    if (ok) {
        // A reply without a content attribute leaves the caller's string unchanged but still
        // counts as success.
        if (const char* content = XmlGetAttribute("supervision\\log", &logDocument_, "content")) *log = content;
        status_ = RMINFO_POST_OK;
    } else {
        // A failure here does not use Fail(), so the product fields and the time map survive.
        status_ = judged ? judged_ : static_cast<long>(RMINFO_NETWORK_ERROR);
    }
    Fire(status_);
    return S_OK;
}

// Fires no event and leaves the last status as it was.
HRESULT RemoteInfo::ResetInfo() {
    JoinWorker();
    ClearAll();
    return S_OK;
}

// ---- readers ----

const INFO_CAMERA* RemoteInfo::CameraAt(long camera) const {
    return InRange(camera, map_.size()) ? &map_[static_cast<std::size_t>(camera)] : nullptr;
}

const TIMEMAP_DATE* RemoteInfo::DateAt(long camera, long date) const {
    const INFO_CAMERA* c = CameraAt(camera);
    return c && InRange(date, c->dates.size()) ? &c->dates[static_cast<std::size_t>(date)] : nullptr;
}

// Builds on DateAt and CameraAt, so a bad index at any level gives null. The pointer holds until
// the map changes, so readers copy the values out before returning.
const TIMEMAP_HOUR* RemoteInfo::HourAt(long camera, long date, long hour) const {
    const TIMEMAP_DATE* d = DateAt(camera, date);
    return d && InRange(hour, d->hours.size()) ? &d->hours[static_cast<std::size_t>(hour)] : nullptr;
}

HRESULT RemoteInfo::GetCameraName(long Camera, std::string* pName) {
    JoinWorker();
    if (!pName) return E_POINTER;
    const INFO_CAMERA* c = CameraAt(Camera);
    if (!c) return E_INVALIDARG;
    *pName = c->name;
    return S_OK;
}

HRESULT RemoteInfo::GetAvailableDateCount(long Camera, long* pCount) {
    JoinWorker();
    if (!pCount) return E_POINTER;
    const INFO_CAMERA* c = CameraAt(Camera);
    if (!c) return E_INVALIDARG;
    *pCount = static_cast<long>(c->dates.size());
    return S_OK;
}

HRESULT RemoteInfo::GetAvailableDate(long Camera, long DateIndex, long* pYear, long* pMonth, long* pDay) {
    JoinWorker();
    // All pointers are tested before anything is written, so an error leaves every output
    // untouched.
    if (!pYear || !pMonth || !pDay) return E_POINTER;
    const TIMEMAP_DATE* d = DateAt(Camera, DateIndex);
    if (!d) return E_INVALIDARG;
    *pYear = d->year;
    *pMonth = d->month;
    *pDay = d->day;
    return S_OK;
}

HRESULT RemoteInfo::GetAvailableTimeCount(long Camera, long DateIndex, long* pCount) {
    JoinWorker();
    if (!pCount) return E_POINTER;
    const TIMEMAP_DATE* d = DateAt(Camera, DateIndex);
    if (!d) return E_INVALIDARG;
    *pCount = static_cast<long>(d->hours.size());
    return S_OK;
}

HRESULT RemoteInfo::GetAvailableTime(long Camera, long DateIndex, long TimeIndex, long* pHour, long* pMinute,
                                     std::string* pDaylight) {
    JoinWorker();
    if (!pHour || !pMinute || !pDaylight) return E_POINTER;
    const TIMEMAP_HOUR* h = HourAt(Camera, DateIndex, TimeIndex);
    if (!h) return E_INVALIDARG;
    *pHour = h->hour;
    *pMinute = h->minute;
    *pDaylight = h->daylight;
    return S_OK;
}

HRESULT RemoteInfo::GetAvailableMinute(long Camera, long DateIndex, long TimeIndex, std::string* Minutes) {
    JoinWorker();
    if (!Minutes) return E_POINTER;
    const TIMEMAP_HOUR* h = HourAt(Camera, DateIndex, TimeIndex);
    if (!h) return E_INVALIDARG;
    // Only whole hours have a minute map.
    if (h->minute != 0) return E_FAIL;
    // Older devices send minute 59 first and are stored reversed; this
    // gives them back as sent and an XML minute map in reverse.
    Minutes->assign(h->minuteMap.rbegin(), h->minuteMap.rend());
    return S_OK;
}

HRESULT RemoteInfo::get_hwnd(long* pHwnd) {
    return tovik::GiveOut(pHwnd, window_.Hwnd());
}

HRESULT RemoteInfo::get_DvrProduct(std::string* pProduct) {
    JoinWorker();
    return tovik::GiveOut(pProduct, product_.product);
}

HRESULT RemoteInfo::get_DvrVersion(std::string* pVersion) {
    JoinWorker();
    return tovik::GiveOut(pVersion, product_.version);
}

HRESULT RemoteInfo::get_DvrChannel(long* pChannel) {
    JoinWorker();
    return tovik::GiveOut(pChannel, product_.channel);
}

HRESULT RemoteInfo::get_DvrUptime(double* pUptime) {
    JoinWorker();
    return tovik::GiveOut(pUptime, product_.uptime);
}

HRESULT RemoteInfo::get_UserType(long* pType) {
    JoinWorker();
    return tovik::GiveOut(pType, product_.userType);
}

HRESULT RemoteInfo::get_MonitorOption(long* pOption) {
    JoinWorker();
    return tovik::GiveOut(pOption, product_.monitorOption);
}

HRESULT RemoteInfo::get_SetupOption(long* pOption) {
    JoinWorker();
    return tovik::GiveOut(pOption, product_.setupOption);
}

HRESULT RemoteInfo::get_LastUpdateStatus(long* pStatus) {
    // Reads the atomic without waiting for the worker, so a container can poll it during
    // GetInfoEx. It may then see the status of a single request; the event carries the final one.
    return tovik::GiveOut(pStatus, status_.load());
}

HRESULT RemoteInfo::get_QaxilVersion(unsigned long* pVersion) {
    JoinWorker();
    // A negative number is raised to 0 first; cast directly, -1 would become 4294967295 where
    // unsigned long has 32 bits.
    return tovik::GiveOut(pVersion, static_cast<unsigned long>(std::max(apiNumber_, 0)));
}

HRESULT RemoteInfo::GetInformationValue(const std::string& item, std::string* value) {
    JoinWorker();
    if (!value) return E_FAIL;
    // Only "apiversion" is known; another item returns S_OK and leaves the value unchanged.
    if (item == "apiversion") *value = product_.apiVersionText;
    return S_OK;
}

HRESULT RemoteInfo::GetDIDOPairCount(long* pCount) {
    JoinWorker();
    if (!pCount) return E_POINTER;
    *pCount = XmlCountElements(kPairPath, &productDocument_);
    return S_OK;
}

HRESULT RemoteInfo::GetDIDOPair(long No, unsigned long* pDI, unsigned long* pDO) {
    JoinWorker();
    if (!pDI || !pDO) return E_POINTER;
    // The XML lookup takes an int, so a larger index is refused before the cast could change it.
    if (No < 0 || No > INT_MAX) return E_FAIL;
    const char* di = XmlGetAttributeAt(kPairPath, &productDocument_, static_cast<int>(No), "di");
    const char* out = XmlGetAttributeAt(kPairPath, &productDocument_, static_cast<int>(No), "do");
    // Both attributes must be present before either output is written.
    if (!di || !out) return E_FAIL;
    *pDI = static_cast<unsigned long>(static_cast<unsigned>(ReadDecimal(di)));
    *pDO = static_cast<unsigned long>(static_cast<unsigned>(ReadDecimal(out)));
    return S_OK;
}

HRESULT RemoteInfo::GetExpiration(RMINFO_EXPIRE_STATUS* pStatusCode) {
    JoinWorker();
    if (!pStatusCode) return E_POINTER;
    const char* user = "supervision\\qaxil\\user";
    return tovik::ReadExpiration(XmlGetAttribute(user, &productDocument_, "expire_enable"),
                                 XmlGetAttribute(user, &productDocument_, "expire_diff"), apiNumber_, pStatusCode);
}

HRESULT RemoteInfo::GetStreamModeInitControl(STREAM_MODE_STATUS* StreamModeStatus, unsigned long QaxilVersion,
                                             long* ShowNetworkSavingMode) {
    JoinWorker();
    // Null pointers and version 0 share one error code here. The version is the caller's, not
    // apiNumber_, while the product name comes from the last product reply.
    if (!StreamModeStatus || !ShowNetworkSavingMode || QaxilVersion == 0) return E_INVALIDARG;
    tovik::StreamModeChoices(XmlGetAttribute("supervision\\dvr", &productDocument_, "product"), QaxilVersion,
                             *StreamModeStatus, *ShowNetworkSavingMode);
    return S_OK;
}

HRESULT RemoteInfo::get_RequestTimeout(long* pSeconds) {
    JoinWorker();
    return tovik::GetRequestTimeout(link_, pSeconds);
}

HRESULT RemoteInfo::put_RequestTimeout(long Seconds) {
    JoinWorker();
    // After UseCommandDeadline a new time-out must also move the whole exchange's deadline, so it
    // takes the command form of the setter.
    if (commandDeadline_) return tovik::PutCommandRequestTimeout(link_, Seconds);
    return tovik::PutRequestTimeout(link_, Seconds);
}

void RemoteInfo::UseCommandDeadline() {
    JoinWorker();
    commandDeadline_ = true;
    // Applies the current time-out at once; the flag makes later changes follow the same rule.
    tovik::SetCommandTimes(link_, link_.WatchdogSeconds());
}

namespace tovik {

HRESULT CreateRemoteInfo(IUnknown* outer, const IID& iid, void** ppv) {
    return platform::CreateComInstance<RemoteInfo>(outer, iid, ppv);
}

}  // namespace tovik
