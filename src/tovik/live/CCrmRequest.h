#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/http/HttpClient.h"
#include "tovik/http/DvrRecords.h"

// What the DVR's hello tells a live session.
struct CRM_HELLO_RESULT {
    std::string product;         // at most 31 bytes
    std::string productVersion;  // at most 15 bytes
    int channelCount = 0;        // 0..64
    int apiVersion = 0;          // "a.b" as a x 100 + b
    int deviceVersion = 0;
    int clientMinVersion = 0;
    std::string token;  // at most 32 bytes
};

// The DVR's answer to a camera's configuration request.
struct CRM_CONFIG_RESULT {
    int code = 0;
    int32_t cameraHandler = -1;
    std::string codec;  // at most 4 bytes
};

// The live session's control client: the hello, the product information of
// old devices and the per-camera and data-flow control requests, each one
// GET on a connection of its own, with the user agent "HARVANE REMOTE
// MONITOR" and HTTP authentication with the stored user name and password.
// Control parameters travel as request headers.
//
// Threads: owned and used by the session thread. Close may be called from
// any thread while the object exists: it ends the request blocked now and
// refuses every later one, so that a stop never waits for a device that
// does not answer. Only the closing requests (dataflow/close and
// control/destroy) still go out after a Close, each under
// kClosingRequestLimit, so a silent device delays a stop by that at most.
class CCrmRequest {
public:
    // Reply callbacks. Each returns false to reject the reply.
    using StatusCallback = std::function<bool(int status, const platform::HttpResponse& reply)>;
    using BodyCallback = std::function<bool(const char* body, std::size_t lengthPlusOne)>;
    // Fills the extra request headers ("Name: value\n" lines).
    using HeaderBuilder = std::function<std::string()>;

    static constexpr const char* kUserAgent = "HARVANE REMOTE MONITOR";
    // Limits of every control request.
    static constexpr std::chrono::milliseconds kConnectTimeout{3000};
    static constexpr std::chrono::milliseconds kSendTimeout{15000};
    static constexpr std::chrono::milliseconds kReceiveTimeout{30000};
    // The longest a closing request may take, from the start of its name
    // lookup to the end of its reply.
    static constexpr std::chrono::milliseconds kClosingRequestLimit{3000};
    // No control reply of a device is anywhere near this long.
    static constexpr std::size_t kMaxReplyBytes = 1u << 20;

    // `hostPort` is "host" or "host:port" (port 80 when it has none); texts
    // are UTF-8.
    CCrmRequest(const std::string& hostPort, const std::string& user, const std::string& password);
    CCrmRequest(const CCrmRequest&) = delete;
    CCrmRequest& operator=(const CCrmRequest&) = delete;

    // One GET of `path`. True when the request was sent and its reply read;
    // Failed() then tells whether a callback rejected it. Without a body
    // callback the body is read and ignored. After Close it fails at once.
    bool Send(const std::string& path, const BodyCallback& body, const HeaderBuilder& headers,
              const StatusCallback& status);
    // Set when a callback rejected the reply or the request failed.
    bool Failed() const { return failed_; }
    // 0 idle, 1 connecting, 2 request sent.
    int Progress() const { return progress_.load(); }

    // GET "/qaxil/crm/hello": status 200 and all seven "CRM-Hello-" headers.
    bool Hello(CRM_HELLO_RESULT& out);
    // GET "/qaxil/info/productinfo.php": the API version of
    // "//supervision/qaxil"; false when it is missing or 0.
    bool QueryApiVersion(int& apiVersion);
    // GET "/qaxil/crm/control/config" for one camera, with "Resolution"
    // when a text is given. True with the result when the request succeeded
    // and was not rejected; otherwise false with handler -1 and no codec.
    bool Config(int32_t dataflowHandler, int camera, const std::optional<std::string>& resolution,
                CRM_CONFIG_RESULT& out);
    // GET "/qaxil/crm/control/play"; true when the device answered 200.
    bool Play(int32_t cameraHandler);
    // GET "/qaxil/crm/control/destroy"; the reply is not judged.
    void Destroy(int32_t cameraHandler);
    // GET "/qaxil/crm/dataflow/close"; true when the device answered 200.
    bool CloseDataflow(int32_t dataflowHandler);

    // From any thread: ends the request running now and refuses later
    // ones, apart from the closing requests. It stays in force for the
    // object's life.
    void Close() { client_.Abort(); }
    bool Closed() const { return client_.IsAborted(); }

    const std::string& Host() const { return host_; }
    uint16_t Port() const { return port_; }
    bool HostValid() const { return hostValid_; }

private:
    enum class Kind { Control, Closing };
    bool Exchange(Kind kind, const std::string& path, const BodyCallback& body, const HeaderBuilder& headers,
                  const StatusCallback& status);
    // The address to connect to: looked up for control requests; a closing
    // request reuses the last one found.
    bool Address(Kind kind, std::string& address);

    std::string host_;
    uint16_t port_ = 80;
    bool hostValid_ = false;
    std::string user_;
    std::string password_;
    std::string path_;
    bool failed_ = false;
    std::atomic<int> progress_{0};
    std::string address_;
    platform::HttpClient client_;
    // Carries the closing requests, which a Close does not refuse.
    platform::HttpClient closingClient_;
};

namespace tovik {

// Splits "host" or "host:port" the way a URL "http://host:port" reads
// (port 80 when none is given); false when it is no such text.
bool SplitHostPort(const std::string& hostPort, std::string& host, uint16_t& port);

// The connection of a device query from a "host" or "host:port" text and a
// login; false when the text is no such text.
bool ConnectInfoFor(const std::string& hostPort, const std::string& user, const std::string& password,
                    DVR_CONNECT_INFO& info);

// The address to connect to for a host name: the looked-up IPv4 address, or
// the name itself when the lookup fails or is given up (`giveUp`, asked
// while the resolver works); false when there is no host.
bool ResolveDeviceHost(const std::string& host, std::string& address, const std::function<bool()>& giveUp = {});

}  // namespace tovik
