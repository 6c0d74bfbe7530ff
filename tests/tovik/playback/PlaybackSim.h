#pragma once

// A simulated DVR with recordings on a fixed calendar, for the handler and
// stream tests.
//
// Camera 0's recordings on 2024-03-09 (hour 0): minutes 0..7 and 10..17 are
// files of their own ("c00_20240309_00_00-08", "c00_20240309_00_10-18"),
// five frames a second, a key frame every two seconds (ten frames).

#include <memory>
#include <string>

#include "DvrServer.h"
#include "RecordingStore.h"
#include "tovik/playback/CRecordFetcher.h"

namespace playback_test {

inline constexpr int kYear = 2024, kMonth = 3, kDay = 9;

inline dvrsim::DeviceState Recorder(const char* api, int channels = 4) {
    dvrsim::DeviceState s;
    s.apiVersion = api;
    s.channels = channels;
    s.calendar.end = "2024-03-09";
    s.calendar.days = 2;
    s.live.statusIntervalMs = 3600 * 1000;
    return s;
}

inline std::unique_ptr<dvrsim::DvrServer> StartRecorder(const dvrsim::DeviceState& state) {
    auto dvr = std::make_unique<dvrsim::DvrServer>(state);
    if (!dvr->Start()) return nullptr;
    return dvr;
}

inline DVR_CONNECT_INFO ConnectionTo(const dvrsim::DvrServer& dvr) {
    DVR_CONNECT_INFO info;
    info.host = "127.0.0.1";
    info.port = static_cast<unsigned short>(dvr.Port());
    info.user = "admin";
    info.password = "admin";
    return info;
}

// A seek record of 2024-03-09 at the given time.
inline SEEK_TIME At(int hour, int minute, int second, bool dstIn = false) {
    return SEEK_TIME{second, minute, hour, kDay, kMonth, kYear - 2000, 0, 0, dstIn ? 1 : 0};
}

inline std::int64_t WallMs(int hour, int minute, int second) {
    return dvrsim::RecordingStore::WallMs(kYear, kMonth, kDay, hour, minute, second);
}

// The device's requests whose path starts with the prefix, without the
// first tries that the authentication challenge answered.
inline std::vector<dvrsim::JournalEntry> Sent(const dvrsim::DvrServer& dvr, const std::string& prefix) {
    std::vector<dvrsim::JournalEntry> out;
    for (dvrsim::JournalEntry& e : dvr.Requests(prefix)) {
        if (e.status != 401) out.push_back(std::move(e));
    }
    return out;
}

// Their targets, path and query.
inline std::vector<std::string> Queries(const dvrsim::DvrServer& dvr, const std::string& prefix) {
    std::vector<std::string> out;
    for (const dvrsim::JournalEntry& e : Sent(dvr, prefix)) out.push_back(e.path + "?" + e.query);
    return out;
}

}  // namespace playback_test
