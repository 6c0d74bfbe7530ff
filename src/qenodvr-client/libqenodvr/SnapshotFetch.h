#pragma once

// One still picture of a camera over HTTP, as the snapshot frame fetches it:
// the request and its result codes, and the picture cut to the frame's size.
// Plain functions without widgets; they run on the frame's worker.

#include <QImage>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

namespace platform {
class HttpClient;
}

namespace qenodvr {

// Result codes of a fetch, as the frame reports them through OnLoad.
enum SnapshotResult : int {
    kSnapshotFinished = 0,      // a picture came when the status is 200
    kSnapshotNoConnection = 1,  // refused, unreachable or an unknown name
    kSnapshotTimedOut = 2,      // no progress within the time-out
    kSnapshotFailed = 3,        // sending or reading failed, or the body was too large
    kSnapshotNotFound = 4,      // HTTP 404
    kSnapshotForbidden = 5,     // HTTP 403
    kSnapshotBadRequest = 6,    // HTTP 400
    kSnapshotOtherStatus = 7,   // any other HTTP status
    kSnapshotNoStatus = 8,      // HTTP status 0
    kSnapshotUnauthorized = 9,  // HTTP 401: wrong user or password
};

inline constexpr const char* kSnapshotUserAgent = "DVRSnapshot /1.2";
// A snapshot is a few tens of kilobytes; a body above this is no snapshot.
inline constexpr std::size_t kSnapshotBodyLimit = 4u << 20;
// The watchdog restarts with every block of this size.
inline constexpr std::size_t kSnapshotBlockBytes = 4096;
inline constexpr int kSnapshotWidth = 320;
inline constexpr int kSnapshotHeight = 240;

// The result code of a reply with this status that is not 200.
int SnapshotResultForStatus(int status);

// One GET of `path`, with the user and password answering HTTP
// authentication. The watchdog bounds the time to the reply's headers and
// then every pause between blocks of the body. The body goes into `buffer`
// (cleared first); `status` receives the HTTP status (0 when none was read).
// A body above kSnapshotBodyLimit ends the fetch with kSnapshotFailed and
// sets `overLimit`. A host name is looked up first; the lookup gives up when
// the client is aborted. Runs on the caller's thread until done; the
// client's Abort ends it at once (with kSnapshotFailed).
int HttpGetImage(platform::HttpClient& client, const std::string& host, int port, const std::string& path,
                 const std::string& user, const std::string& password, int& status, std::chrono::milliseconds timeout,
                 std::string& buffer, bool* overLimit = nullptr);

// The picture of a JPEG file as the frame shows it: the top-left 320 x 240
// pixels (RGB32), black where the picture is smaller; a null image when the
// bytes do not decode whole (cut short or corrupt).
QImage CutSnapshotPicture(const std::string& jpeg);

}  // namespace qenodvr
