/*
 * Defines how a voice call and its user talk to each other: one interface takes commands and
 * queries, the other is called back on state changes. Queries write their result through a
 * pointer, leaving the return value free for the HRESULT.
 */
#pragma once

// The two-way audio call (CVoiceCall): its states, interface and events.
// Texts are UTF-8.

#include "platform/ComBase.h"
#include "tovik/typelib/TovikTypeLib.h"

#include <cstdint>
#include <string>

enum VOICECALL_STATE : int32_t {
    VOICECALL_STATE_STOP = 0,
    VOICECALL_STATE_CONNECTING = 1,
    VOICECALL_STATE_WAITING_HELLO = 2,
    VOICECALL_STATE_WAITING_ACCEPTED = 3,
    VOICECALL_STATE_RUNNING = 4,
    VOICECALL_STATE_ERROR = 5,
};

inline constexpr long TOVIK_VOICE_DEFAULT_PORT = 9456;

struct IVoiceCall : IUnknown {
    static constexpr IID kIid = IID_IVoiceCall;

    virtual HRESULT ConnecTo(const std::string& HostName, long HostPort, const std::string& UserName,
                             const std::string& UserPassword) = 0;
    // There are two results to look at here: the HRESULT and the number written to Success.
    virtual HRESULT Start(long* Success) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT get_State(VOICECALL_STATE* State) = 0;
    virtual HRESULT get_DefaultHostPort(long* Port) = 0;
    virtual HRESULT get_AudioLoop(long* Loop) = 0;
    virtual HRESULT put_AudioLoop(long Loop) = 0;
};

// The callback carries both states, so a listener can tell CONNECTING to ERROR from RUNNING to
// ERROR without remembering the earlier state itself.
struct _IVoiceCallEvents : IUnknown {
    static constexpr IID kIid = DIID__IVoiceCallEvents;
    virtual HRESULT OnStateChanged(VOICECALL_STATE OldState, VOICECALL_STATE NewState) = 0;
};
