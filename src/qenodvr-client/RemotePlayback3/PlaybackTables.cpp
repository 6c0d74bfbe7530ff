/*
 * Holds the playback window's server and camera name tables and maps states, speeds, statuses and
 * times to what is shown. ServerTable fills its slots in number order, and At hands out only
 * filled ones, while camera names are kept by number whether or not the server was added.
 * MakeRequestedPosition replaces date and time values that are out of range. ErrorTextQueue keeps
 * the newest texts up to its capacity and returns them oldest first.
 */
#include "qenodvr-client/RemotePlayback3/PlaybackTables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace playback {

// Leaves field terminated and its rest zeroed, cutting only between UTF-8 characters. With size 4,
// "ab" followed by a two-byte character is first cut at 3, inside that character, then moved back
// to 2.
void CopyField(char* field, std::size_t size, const std::string& text) {
    if (size == 0) return;
    std::size_t n = std::min(text.size(), size - 1);
    // Back to the start of a character when the cut falls inside one.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, size - n);
}

bool ServerTable::Add(int number, const std::string& name, const std::string& host, int port,
                      const std::string& user, const std::string& password) {
    // Counts as success although nothing is stored.
    if (number == kIgnoredServer) return true;
    // Servers have to arrive in number order without gaps; At relies on every slot below count_
    // being filled.
    if (number != count_ || number >= kMaxServers) return false;
    PLAYBACK_SERVER& s = servers_[static_cast<std::size_t>(number)];
    s = PLAYBACK_SERVER{};
    s.number = number;
    CopyField(s.name, sizeof s.name, name);
    CopyField(s.host, sizeof s.host, host);
    s.port = port;
    CopyField(s.user, sizeof s.user, user);
    CopyField(s.password, sizeof s.password, password);
    ++count_;
    return true;
}

const PLAYBACK_SERVER* ServerTable::At(int number) const {
    return number >= 0 && number < count_ ? &servers_[static_cast<std::size_t>(number)] : nullptr;
}

PLAYBACK_SERVER* ServerTable::At(int number) {
    return number >= 0 && number < count_ ? &servers_[static_cast<std::size_t>(number)] : nullptr;
}

// Shown from 1: server 0 named Gate reads "[1]Gate".
std::string ServerTable::ItemText(const PLAYBACK_SERVER& server) {
    return "[" + std::to_string(server.number + 1) + "]" + server.name;
}

bool ServerTable::SetCameraNames(int number, const std::vector<std::string>& names) {
    if (number < 0 || number >= kMaxServers) return false;
    cams& c = names_[static_cast<std::size_t>(number)];
    // Cleared first, so a shorter list leaves no names of the old one behind. Names beyond
    // kMaxCameras are dropped.
    c = cams{};
    const std::size_t n = std::min<std::size_t>(names.size(), kMaxCameras);
    for (std::size_t i = 0; i < n; ++i) c.name[i] = names[i];
    c.count = static_cast<int32_t>(n);
    return true;
}

const cams& ServerTable::CameraNames(int number) const {
    // Static, so the reference returned for a bad number stays valid after the call.
    static const cams kNone;
    return number >= 0 && number < kMaxServers ? names_[static_cast<std::size_t>(number)] : kNone;
}

RequestedPosition MakeRequestedPosition(int server, int camera, int year2000, int month, int day, int hour,
                                        int minute, int second, const Today& today) {
    RequestedPosition p;
    p.server = server;
    p.camera = camera;
    // One bad month or day replaces the whole date with today's, while the time parts fall back to
    // 0 one by one: month 0 with 25:30:10 becomes today at 00:30:10.
    if (month < 1 || month > 12 || day < 1 || day > 31) {
        p.year2000 = today.year - 2000;
        p.month = today.month;
        p.day = today.day;
    } else {
        p.year2000 = year2000;
        p.month = month;
        p.day = day;
    }
    p.hour = hour >= 0 && hour <= 23 ? hour : 0;
    p.minute = minute >= 0 && minute <= 59 ? minute : 0;
    p.second = second >= 0 && second <= 59 ? second : 0;
    p.pending = true;
    return p;
}

Today LocalToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The C library counts years from 1900 and months from 0.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

// A state gives a text id, a literal text or neither. Running and paused differ only in the fourth
// value, 0 or 1; a state without a case gets the default StateShow.
StateShow ShowForState(RMPB_STATE state) {
    switch (state) {
    case RMPB_STATE_INIT: return {"IDS_0", nullptr, kKeepText, -1, true};
    case RMPB_STATE_CONNECTING: return {nullptr, "Connecting...", kKeepText, -1, false};
    case RMPB_STATE_RUNNING:
    case RMPB_STATE_AV_RUNNING: return {nullptr, nullptr, 1000, 0, true};
    case RMPB_STATE_PAUSE: return {nullptr, nullptr, 1000, 1, true};
    case RMPB_STATE_FAILED: return {"IDS_113", nullptr, kKeepText, -1, true};
    case RMPB_STATE_BUFFERING: return {"IDS_26", nullptr, 3000, -1, true};
    }
    return {};
}

const char* PlaySpeedLabel(long code) {
    static constexpr const char* kLabels[] = {"0.1x", "0.2x", "0.5", "1.0x", "1.5x", "2.0x", "4.0x", "8.0x", ">>>"};
    // The code is the index, so the labels have to follow the order of the speed codes, and the
    // highest code may not exceed 8.
    return code >= 0 && code <= RMPB_PLAY_SPEED_RATE_UNLIMTED ? kLabels[code] : nullptr;
}

std::optional<PlayTime> PlayTimeOf(double ms) {
    // Comes before the cast, as converting NaN or a double too large for long long is undefined.
    if (!std::isfinite(ms) || ms < 0 || ms > 253402300799999.0) return std::nullopt;  // up to year 9999
    const auto whole = static_cast<long long>(ms);
    const std::time_t seconds = static_cast<std::time_t>(whole / 1000);
    std::tm t{};
    // Read as UTC, so no time zone shift is added: 3723004 ms is 3723 s and 4 ms, "01:02:03.004".
    // The date is dropped.
    if (!gmtime_r(&seconds, &t)) return std::nullopt;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", t.tm_hour, t.tm_min, t.tm_sec,
                  static_cast<int>(whole % 1000));
    return PlayTime{t.tm_hour, t.tm_min, text};
}

const char* ErrorTextId(ORRIN_STATUS status) {
    switch (status) {
    case ORRIN_STATUS_DVR_ERROR: return "IDS_3";
    case ORRIN_STATUS_NETWORK_ERROR: return "IDS_4";
    case ORRIN_STATUS_EOD: return "IDS_6";
    // Other statuses have no text, so callers have to expect null.
    default: return nullptr;
    }
}

void ErrorTextQueue::Push(std::string text) {
    // When full, the oldest text gives way to the new one.
    if (texts_.size() >= kCapacity) texts_.pop_front();
    texts_.push_back(std::move(text));
}

std::optional<std::string> ErrorTextQueue::Pop() {
    if (texts_.empty()) return std::nullopt;
    std::string text = std::move(texts_.front());
    texts_.pop_front();
    return text;
}

SplitStep NextSplit(long windowsNow) {
    if (windowsNow == 4) return {2, true, true};
    if (windowsNow == 16) return {0, false, false};
    // Any count other than 4 or 16 ends up here, not just 1.
    return {1, false, true};
}

}  // namespace playback
