#pragma once

#include "platform/Clock.h"
#include "platform/HResult.h"
#include "platform/Message.h"

namespace tovik {

// Posts a thread message, trying up to three times with a pause of 15 ms
// after each failed attempt (the last one too), for a worker whose queue may
// not exist yet. The outcome is not reported.
void PostThreadMessageRetry(platform::ThreadId thread, UINT message, WPARAM wParam, LPARAM lParam,
                            platform::Clock& clock = platform::SystemClock());

// Leaves the two-way audio call's error information for the calling thread:
// class CVoiceCall, source "Tovik.VoiceCall", the description when given,
// help context 0. Returns E_FAIL, the result the failing call reports.
HRESULT ReportVoiceCallError(const wchar_t* description);

}  // namespace tovik
