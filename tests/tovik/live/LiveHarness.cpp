/*
 * Collects the messages a live session posts into a list of notices that tests can search. The
 * window's callback runs when Pump dispatches the queue of the thread that built the StreamWindow,
 * so nothing is recorded until a test pumps or waits. The query methods read that list alone and
 * see what earlier pumps delivered.
 */
#include "LiveHarness.h"

#include <thread>

#include "tovik/live/CLiveSession.h"
#include "tovik/live/LiveMessages.h"

namespace velmora::test {

StreamWindow::StreamWindow()
    : queue_(platform::ThreadMessageQueue::ForCurrentThread()), window_([this](platform::Message& m) -> LRESULT {
          if (m.message != WM_USER) return 0;
          StreamNotice notice{m.wParam, m.lParam, std::nullopt, {}};
          if (auto* text = platform::PayloadAs<EVENT_LOG_TEXT>(m)) {
              notice.text = *text;
              // The text is copied into the notice before the session hears that it was taken.
              if (session_) session_->EventTextTaken();
          }
          if (auto* packet = platform::PayloadAs<tovik::LiveAnalyticsPacket>(m)) notice.packet = packet->bytes;
          notices_.push_back(std::move(notice));
          return 0;
      }) {}

void StreamWindow::Pump() {
    platform::Message msg;
    while (queue_.Peek(msg, true)) platform::ThreadMessageQueue::Dispatch(msg);
}

bool StreamWindow::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Pumping comes first, so messages already queued count and `done` is tried at least once,
        // even with a zero timeout.
        Pump();
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool StreamWindow::Has(WPARAM code) const { return Count(code) > 0; }

std::size_t StreamWindow::Count(WPARAM code) const {
    std::size_t n = 0;
    for (const StreamNotice& notice : notices_) n += notice.code == code;
    return n;
}

std::vector<std::pair<WPARAM, LPARAM>> StreamWindow::SessionCodes() const {
    std::vector<std::pair<WPARAM, LPARAM>> codes;
    for (const StreamNotice& notice : notices_) {
        // Codes from 0x9000 up, such as the status and analytics notices, stay out.
        if (notice.code >= 0x2000 && notice.code < 0x9000) codes.emplace_back(notice.code, notice.param);
    }
    return codes;
}

}  // namespace velmora::test
