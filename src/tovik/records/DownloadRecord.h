#pragma once

// The recorded-file download (ProgID "Tovik.DownloadRecord"): one file of one
// camera, as the DVR stores it ("/lib/php/fun_getfile.php"), into a local
// file.
//
// The file is written under a temporary name beside the target and renamed
// over it only once the whole body has arrived, so a failed or cancelled
// download leaves neither a partial file nor a damaged earlier one.
// Outcomes: 401 DL_RECORD_ERR_AUTH, 404 DL_RECORD_ERR_URLFAIL, any other
// status, a transport or read error, a stall past the receive time-out and a
// body short of its Content-Length DL_RECORD_ERR_NETWROK; a folder where the
// file cannot be made DL_RECORD_ERR_SAVEPATH, a failed write or rename
// DL_RECORD_ERR_SAVEFILE.
//
// Threads: the container's thread (the creating one) calls the members and
// receives the events from the object's hidden window. Each download runs on
// a thread of its own that reads the body in blocks (kBlockBytes unless the
// options say otherwise), holds it to the bandwidth limit and posts
// its progress after each block. StopDownload and a second DownloadFile
// abort the transfer at once; a second DownloadFile and the release join the
// aborted thread (milliseconds), and an aborted download's outcome never
// reaches the container once a later one has started.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "platform/Clock.h"
#include "platform/ConnectionPoint.h"
#include "platform/HiddenWindow.h"
#include "tovik/http/DvrRecords.h"
#include "tovik/module/TovikObject.h"
#include "tovik/typelib/RecordTypes.h"

namespace platform {
class HttpClient;
}

namespace tovik {

// What tests, benchmarks and other owners set differently from the
// playback window's download.
struct DownloadOptions {
    std::chrono::milliseconds connectTimeout{10000};
    // Longest silence of the DVR while the request goes out or the body
    // comes in.
    std::chrono::milliseconds receiveTimeout{60000};
    // The body is written and reported in blocks of this size.
    std::size_t blockBytes = 102400;
    std::string userAgent = "Client Download";
    // Report a block only when the owner has taken the last report, with the
    // bytes received by then: small blocks of a fast transfer would flood the
    // owner's thread otherwise.
    bool progressWhenTaken = false;
};

}  // namespace tovik

class DownloadRecord final
    : public tovik::TovikObject<DownloadRecord, IDownloadRecord, platform::ConnectionPointContainerImpl> {
public:
    static constexpr UINT kDownloadMessage = 0x8001;  // wParam: the result code
    static constexpr std::size_t kBlockBytes = 102400;
    static constexpr const char* kUserAgent = "Client Download";
    // HTTP methods are case-sensitive: a server that follows the standard
    // answers any other spelling of GET with 501, and every device takes
    // GET.
    static constexpr const char* kVerb = "GET";

    explicit DownloadRecord(platform::Clock& clock = platform::SystemClock(), tovik::DownloadOptions options = {});
    ~DownloadRecord() override;

    // IDownloadRecord
    HRESULT ConnectTo(const std::string& Ip, long Port, const std::string& UserName,
                      const std::string& Password) override;
    HRESULT DownloadFile(const std::string& SaveFileName, long CamNo, long Year, long Month, long Day,
                         const std::string& DownloadFileName) override;
    HRESULT StopDownload() override;

    // The transfer's limit in bytes a second, 0 none; from the creating
    // thread, also while a download runs. The average rate since the body
    // began stays at or just below it (the rate counts again from the
    // change, its start stays), so short bursts above it pass.
    void SetBandwidth(std::uint32_t bytesPerSecond);

    // The request of a file; the name is percent-encoded.
    static std::string RequestPath(int camera, int year, int month, int day, const std::string& fileName);

private:
    struct Job;
    struct Report;

    static void Run(const std::shared_ptr<Job>& job);
    void Cancel();
    LRESULT OnMessage(platform::Message& msg);
    void FireStatus(DL_RECORD_STATUS status);
    void FireBytes(long bytes);

    platform::Clock& clock_;
    const tovik::DownloadOptions options_;
    DVR_CONNECT_INFO connection_;
    std::shared_ptr<Job> job_;
    std::thread thread_;
    std::uint64_t jobs_ = 0;
    std::uint32_t bandwidth_ = 0;
    std::unique_ptr<platform::HiddenWindow> window_;
    platform::ConnectionPoint* events_;
};
