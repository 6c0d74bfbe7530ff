#pragma once

// The outside alarm server as velmora reaches it: a COM class with a fixed
// class identifier, a default interface whose first two methods are the
// set-up call and the notice call, and an event interface the main window
// connects to and never listens on. Texts are UTF-8.

#include <cstdint>
#include <string>

#include "platform/ComBase.h"

inline constexpr CLSID CLSID_CAlarmServer = platform::MakeGuid("{B1422615-48BD-4E52-A9E1-4B564B099F31}");
inline constexpr IID IID_CAlarmServerInterface = platform::MakeGuid("{FCFAE8B4-42D7-4441-8554-3E0CC9DA563B}");
inline constexpr IID DIID__CAlarmServerEvents = platform::MakeGuid("{12EBF9F5-1777-4642-BA9F-9D2E9AB3702D}");

struct CAlarmServerInterface : IUnknown {
    static constexpr IID kIid = IID_CAlarmServerInterface;

    virtual HRESULT ConfigureAlarmServer(const std::string& phone1, const std::string& phone2,
                                         const std::string& phone3, const std::string& comPort,
                                         const std::string& baudRate, const std::string& duration) = 0;
    virtual HRESULT SendAlarmNotice(const std::string& text, int64_t kind, int64_t dvr, int64_t channel) = 0;
};

// The server's events; velmora's sink ignores whatever arrives.
struct _CAlarmServerEvents : IUnknown {
    static constexpr IID kIid = DIID__CAlarmServerEvents;
};

// Where the default alarm server keeps its log; velmora hands it the profile
// folder when the server answers for this interface (another server need
// not).
struct IAlarmServerLog : IUnknown {
    static constexpr IID kIid = platform::MakeGuid("{D3571981-2080-4D31-A8E7-0F9BF8D9092B}");

    virtual HRESULT SetLogFolder(const std::string& folder) = 0;
};

// One queued alarm notice: made by the sender, owned by the message that
// carries it to the main window. Kinds: 0 system warning, 1 system error,
// 2 motion, 3 no signal, 4 digital input.
struct SMS_MSG {
    std::string text;
    int kind = 0;
    int DVR = 0;
    int channel = 0;
};
