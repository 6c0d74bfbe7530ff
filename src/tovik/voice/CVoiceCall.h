#pragma once

// The two-way audio call (ProgID "Tovik.VoiceCall"): captures the
// microphone, sends it to the DVR, and plays what the DVR sends, over one TCP
// connection (VoiceProtocol.h).
//
// Threads: apartment-threaded. Calls, socket notices (QSocketNotifier on the
// creating thread, turned into WM_USER messages of the object's hidden
// window), the receive passes (WM_USER+2), the playback's done notices and
// OnStateChanged all run on the creating thread's event loop. Only the sound
// layer's capture callback runs elsewhere: it builds a packet and posts it
// (WM_USER+1); the playback callback takes queued sound and posts the done
// notices; and a host name is looked up on a thread of its own, which posts
// the address (WM_USER+3) so that Start never waits for the resolver.
//
// A DVR that stops reading never makes sound pile up: the call keeps at
// most kSendLimitBytes waiting (and the socket's own buffer is kept small),
// dropping the oldest sound first, since a late voice is worse than a gap.

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ConnectionPoint.h"
#include "platform/HiddenWindow.h"
#include "tovik/module/TovikObject.h"
#include "tovik/typelib/VoiceTypes.h"
#include "tovik/voice/VoiceProtocol.h"

class QSocketNotifier;

namespace platform::sound {
class Stream;
}

class CVoiceCall final
    : public tovik::TovikObject<CVoiceCall, IVoiceCall, platform::ConnectionPointContainerImpl> {
public:
    // The window messages of the call. Each carries the number of the call
    // it belongs to (kCallShift up in wParam), so what a call posted before a
    // Stop never acts on the next one.
    static constexpr UINT kSocketNotice = WM_USER;       // wParam: event, lParam: error
    static constexpr UINT kSendPacket = WM_USER + 1;     // payload: the packet
    static constexpr UINT kReceivePass = WM_USER + 2;
    static constexpr UINT kLookedUp = WM_USER + 3;       // payload: the address to connect to
    static constexpr UINT kPlaybackDone = 0x3BD;         // wParam: the buffer played
    static constexpr int kCallShift = 32;
    enum SocketEvent : WPARAM { kRead = 1, kWrite = 2, kConnect = 16, kClose = 32 };
    static constexpr int kPlaybackBuffers = 16;
    // Three seconds of sound (with the packets' headers) may wait for the
    // DVR beyond the packet going out and the newest one.
    static constexpr std::size_t kSendLimitBytes = 3 * 10 * (tovik::voice::kAudioBytes + tovik::voice::kHeaderSize);

    CVoiceCall();
    ~CVoiceCall() override;

    // IVoiceCall
    HRESULT ConnecTo(const std::string& HostName, long HostPort, const std::string& UserName,
                     const std::string& UserPassword) override;
    HRESULT Start(long* Success) override;
    HRESULT Stop() override;
    HRESULT get_State(VOICECALL_STATE* State) override;
    HRESULT get_DefaultHostPort(long* Port) override;
    HRESULT get_AudioLoop(long* Loop) override;
    HRESULT put_AudioLoop(long Loop) override;

    // Playback buffers now free and playing (for tests and diagnostics).
    int FreeBuffers() const { return int(free_.size()); }
    int PlayingBuffers() const { return int(playing_.size()); }
    // Bytes waiting to go to the DVR.
    std::size_t QueuedSendBytes() const { return outgoingBytes_; }

private:
    struct Device;  // the playback side shared with the sound layer's thread

    LRESULT OnMessage(platform::Message& msg);
    void OnSocketNotice(WPARAM event, LPARAM error);
    void ReceivePass();
    void OnPacket(const voice_packet_t& packet);
    void Queue(byte_buffer_t* packet);
    void DropOldestSound();
    void TrySend();
    void ClearOutgoing();
    void Play(const std::vector<uint8_t>& samples);
    void SetState(VOICECALL_STATE state);
    // Makes the socket and begins connecting to a dotted address; false
    // when that could not begin.
    bool OpenConnection(const std::string& address);
    void OnLookedUp(const std::string& address);
    void EndLookup();
    void CloseSocket();
    void StopCall(bool fire);
    bool Post(UINT message, WPARAM value, LPARAM lParam = 0, std::unique_ptr<platform::MessagePayload> payload = {});

    std::string host_;
    long port_ = TOVIK_VOICE_DEFAULT_PORT;
    std::string user_;
    std::string password_;
    VOICECALL_STATE state_ = VOICECALL_STATE_STOP;
    bool audioLoop_ = false;

    uint32_t callNumber_ = 0;
    int socket_ = -1;
    bool connectPending_ = false;
    bool receiving_ = false;
    // The host's name being looked up for the call under way.
    std::thread lookup_;
    std::atomic<bool> lookupCancelled_{false};
    bool lookingUp_ = false;
    QSocketNotifier* readNotifier_ = nullptr;
    QSocketNotifier* writeNotifier_ = nullptr;
    byte_buffer_t* receive_ = nullptr;
    // What waits to go to the DVR, whole packets in order; the first may be
    // partly sent. `sending_` while a call has its connection.
    bool sending_ = false;
    std::deque<std::vector<uint8_t>> outgoing_;
    std::size_t outgoingSent_ = 0;
    std::size_t outgoingBytes_ = 0;

    std::unique_ptr<platform::sound::Stream> capture_;
    std::unique_ptr<platform::sound::Stream> playback_;
    std::shared_ptr<Device> device_;
    std::deque<int> free_;
    std::deque<int> playing_;
    std::vector<std::vector<uint8_t>> buffers_;

    std::unique_ptr<platform::HiddenWindow> window_;
    platform::ConnectionPoint* events_;
};
