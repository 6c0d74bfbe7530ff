/*
 * Posts messages to other threads with a bounded number of retries, and fills in the error
 * information for a failed voice call; the two functions share no state.
 */
#include "tovik/module/ThreadHelpers.h"

#include <QString>

#include "platform/ErrorInfo.h"
#include "platform/ThreadMessageQueue.h"
#include "tovik/typelib/TovikTypeLib.h"

namespace tovik {

namespace {
constexpr int kPostAttempts = 3;
constexpr auto kRetryPause = std::chrono::milliseconds(15);
}  // namespace

void PostThreadMessageRetry(platform::ThreadId thread, UINT message, WPARAM wParam, LPARAM lParam,
                            platform::Clock& clock) {
    for (int attempt = 0; attempt < kPostAttempts; ++attempt) {
        if (platform::ThreadMessageQueue::Post(thread, message, wParam, lParam)) return;
        // Sleeping through the given clock lets a caller substitute its own. Three failed posts
        // hold the caller for 3 * 15 = 45 ms.
        clock.SleepFor(kRetryPause);
    }
}

HRESULT ReportVoiceCallError(const wchar_t* description) {
    platform::ErrorInfo info;
    info.guid = CLSID_CVoiceCall;
    info.source = "Tovik.VoiceCall";
    // A null description leaves the field as ErrorInfo initialises it.
    if (description) info.description = QString::fromWCharArray(description).toStdString();
    info.helpContext = 0;
    platform::SetErrorInfo(std::move(info));
    return E_FAIL;
}

}  // namespace tovik
