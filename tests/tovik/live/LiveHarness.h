#pragma once

// Plays the live stream object's part around a CLiveSession: its window
// receives what the session and the data flow post, on the test thread.

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "platform/HiddenWindow.h"
#include "platform/ThreadMessageQueue.h"
#include "tovik/http/DvrRecords.h"

namespace tovik {
class CLiveSession;
}

namespace velmora::test {

struct StreamNotice {
    WPARAM code = 0;
    LPARAM param = 0;
    std::optional<EVENT_LOG_TEXT> text;  // LIVE_NOTICE_EVENT_TEXT
    std::vector<uint8_t> packet;         // analytics notices
};

class StreamWindow {
public:
    StreamWindow();

    platform::WindowHandle handle() const { return window_.handle(); }
    // Event texts are handed back to this session as the stream would.
    void SetSession(tovik::CLiveSession* session) { session_ = session; }

    // Runs the test thread's messages until `done` holds; false after
    // `timeout`.
    bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Runs the messages that are waiting now.
    void Pump();

    const std::vector<StreamNotice>& Notices() const { return notices_; }
    // Forgets what arrived so far, including what is still on its way.
    void Clear() {
        Pump();
        notices_.clear();
    }
    bool Has(WPARAM code) const;
    std::size_t Count(WPARAM code) const;
    // The session's progress and error codes (0x2000..0x8FFF) with their
    // parameters, in arrival order.
    std::vector<std::pair<WPARAM, LPARAM>> SessionCodes() const;

private:
    platform::ThreadMessageQueue& queue_;
    platform::HiddenWindow window_;
    tovik::CLiveSession* session_ = nullptr;
    std::vector<StreamNotice> notices_;
};

}  // namespace velmora::test
