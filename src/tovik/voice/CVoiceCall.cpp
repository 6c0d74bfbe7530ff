/*
 * Runs a two-way voice call over TCP: captured sound goes out in packets and received sound goes
 * to the playback device. Start opens the sound devices and the connection; from then on the
 * socket notifiers, the sound callbacks and the lookup thread post messages to a hidden window,
 * and OnMessage does the work. Each message carries its call number, which sorts out leftovers of
 * earlier calls. Incoming bytes pass through ReceivePass, OnPacket and Play, outgoing ones through
 * Queue, DropOldestSound and TrySend. StopCall takes everything down again.
 */
#include "tovik/voice/CVoiceCall.h"

#include <QSocketNotifier>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/sound/SoundDevice.h"
#include "tovik/module/ObjectMap.h"
#include "tovik/module/ThreadHelpers.h"
#include "tovik/util/HostName.h"

using namespace tovik::voice;

namespace {

constexpr std::size_t kReadLimit = 1024;
constexpr std::size_t kStartRoom = 4096;
// The middle of the unsigned 8-bit range, which is zero level for this format; a 0 would be full
// negative swing.
constexpr uint8_t kSilence = 0x80;
// One second of sound; the system doubles it.
constexpr int kSocketSendBytes = 8000;

// One byte a sample at 8000 samples a second, so 800 bytes last 100 ms.
const platform::sound::StreamFormat kCallFormat{8000, 1, platform::sound::SampleType::kUint8};

// A packet travelling in a message; freed with it when nobody takes it.
struct PacketPayload final : platform::MessagePayload {
    explicit PacketPayload(byte_buffer_t* p) : packet(p) {}
    ~PacketPayload() override { byte_buffer_destroy(packet); }
    // Hands ownership to the caller and leaves null behind, so the destructor does not free the
    // packet a second time.
    byte_buffer_t* Take() { return std::exchange(packet, nullptr); }
    byte_buffer_t* packet;
};

}  // namespace

// What the sound callbacks share with the call. Both stream callbacks hold it by shared_ptr, so it
// lives as long as either of them. The window and call number are set before the streams open and
// stay fixed; the lock guards queued and offset, and capturing is atomic because the capture
// callback reads it without the lock.
struct CVoiceCall::Device {
    platform::WindowHandle window = 0;
    WPARAM call = 0;  // the call number, shifted into place
    std::atomic<bool> capturing{false};
    std::mutex lock;
    std::deque<std::pair<int, std::vector<uint8_t>>> queued;  // buffers handed to playback
    // Bytes of the front buffer already played; a buffer may be spread over several pulls.
    std::size_t offset = 0;

    // The capture callback: 100 ms of sound becomes one packet for the call.
    void Captured(const uint8_t* data, std::size_t bytes) {
        // Until the login is accepted capturing is false, and the sound is thrown away here.
        if (!capturing || !bytes) return;
        platform::HiddenWindow::Post(window, kSendPacket, call, 0,
                                     std::make_unique<PacketPayload>(voice_packet_audio(bytes, data)));
    }

    // The playback callback: queued sound, then silence; a buffer played to
    // its end is reported done.
    void Pull(uint8_t* out, std::size_t bytes) {
        std::lock_guard<std::mutex> hold(lock);
        std::size_t done = 0;
        while (done < bytes && !queued.empty()) {
            auto& [index, samples] = queued.front();
            // With 100 bytes asked for, 30 left in the front buffer and 800 in the next, the first
            // round copies 30 and retires the front; the second copies 70 and leaves offset at 70.
            const std::size_t n = std::min(bytes - done, samples.size() - offset);
            std::memcpy(out + done, samples.data() + offset, n);
            done += n;
            offset += n;
            if (offset == samples.size()) {
                // The buffer index sits in the bits below kCallShift, so it must stay smaller than
                // 1 << kCallShift.
                platform::HiddenWindow::Post(window, kPlaybackDone, call | WPARAM(index), 0);
                queued.pop_front();
                offset = 0;
            }
        }
        std::memset(out + done, kSilence, bytes - done);
    }
};

CVoiceCall::CVoiceCall()
    : window_(std::make_unique<platform::HiddenWindow>([this](platform::Message& m) { return OnMessage(m); })) {
    events_ = &AddConnectionPoint(DIID__IVoiceCallEvents);
}

// Fires no event, since the object is already being destroyed. The stop also joins the lookup
// thread and ends the streams, which matters because the thread uses this object.
CVoiceCall::~CVoiceCall() { StopCall(false); }

HRESULT CVoiceCall::ConnecTo(const std::string& HostName, long HostPort, const std::string& UserName,
                             const std::string& UserPassword) {
    // The values are only stored here and used by the next Start; refusing them in other states
    // keeps them from changing under a call.
    if (state_ != VOICECALL_STATE_STOP) return E_FAIL;
    host_ = HostName;
    port_ = HostPort;
    user_ = UserName;
    password_ = UserPassword;
    return S_OK;
}

HRESULT CVoiceCall::get_State(VOICECALL_STATE* State) {
    if (!State) return E_POINTER;
    *State = state_;
    return S_OK;
}

HRESULT CVoiceCall::get_DefaultHostPort(long* Port) {
    if (!Port) return E_POINTER;
    *Port = TOVIK_VOICE_DEFAULT_PORT;
    return S_OK;
}

HRESULT CVoiceCall::get_AudioLoop(long* Loop) {
    if (!Loop) return E_POINTER;
    *Loop = audioLoop_ ? 1 : 0;
    return S_OK;
}

HRESULT CVoiceCall::put_AudioLoop(long Loop) {
    // May change during a call: OnPacket looks at the flag for each audio packet, so the next one
    // already follows it.
    audioLoop_ = Loop != 0;
    return S_OK;
}

// Opens the sound devices before the network. A missing device leaves the state at STOP, so Start
// can be tried again at once, while a connection that cannot begin leaves it at ERROR.
HRESULT CVoiceCall::Start(long* Success) {
    if (Success) *Success = 0;
    // A call under way (or ended in an error) needs a Stop first.
    if (state_ != VOICECALL_STATE_STOP) return E_FAIL;
    // Keeps the object alive through the state events, whose handlers may release the last outside
    // reference.
    platform::ComPtr<IUnknown> hold(static_cast<IVoiceCall*>(this));

    ++callNumber_;
    auto device = std::make_shared<Device>();
    device->window = window_->handle();
    device->call = WPARAM(callNumber_) << kCallShift;
    platform::sound::Backend& sound = platform::sound::CurrentBackend();
    std::unique_ptr<platform::sound::Stream> capture;
    // Takes the first input device that opens, in the order the backend lists them.
    for (const auto& input : sound.InputDevices()) {
        capture = sound.OpenInput(input.index, kCallFormat, kAudioBytes,
                                  [device](const uint8_t* data, std::size_t bytes) { device->Captured(data, bytes); });
        if (capture) break;
    }
    if (!capture) return tovik::ReportVoiceCallError(L"Audio input device not found");
    auto playback = sound.OpenOutput(kCallFormat, kAudioBytes / 10,
                                     [device](uint8_t* out, std::size_t bytes) { device->Pull(out, bytes); });
    if (!playback) return tovik::ReportVoiceCallError(L"Audio output device not found");
    device_ = std::move(device);
    capture_ = std::move(capture);
    playback_ = std::move(playback);
    // Buffer indexes circulate: Play moves one from free_ to playing_, and the playback-done
    // message moves it back. At most kPlaybackBuffers pieces can therefore wait, which bounds the
    // playback delay.
    buffers_.assign(kPlaybackBuffers, std::vector<uint8_t>(kAudioBytes));
    free_.clear();
    playing_.clear();
    for (int i = 0; i < kPlaybackBuffers; ++i) free_.push_back(i);

    // A dotted address connects at once. A name is looked up on a thread of
    // its own: the caller's thread never waits for the resolver, and a Stop
    // meanwhile ends the lookup.
    in_addr dotted{};
    if (inet_pton(AF_INET, host_.c_str(), &dotted) == 1) {
        if (!OpenConnection(host_)) {
            CloseSocket();
            SetState(VOICECALL_STATE_ERROR);
            return E_FAIL;
        }
    } else {
        // Must be reset before the thread starts, or the flag left by the last EndLookup would
        // cancel this lookup too.
        lookupCancelled_ = false;
        lookingUp_ = true;
        const platform::WindowHandle window = window_->handle();
        const WPARAM call = WPARAM(callNumber_) << kCallShift;
        // The host name is copied; this is captured only for the cancel flag, and EndLookup joins
        // the thread before the object can go.
        lookup_ = std::thread([this, host = host_, window, call] {
            char address[256] = "";
            if (ConvertHostName(host.c_str(), address, sizeof address, [this] { return lookupCancelled_.load(); }) !=
                CONVERT_HOSTNAME_RESOLVED) {
                // A failed lookup passes the name itself on. OpenConnection refuses it because it
                // is not a dotted address, and the call goes to ERROR by the usual path.
                std::snprintf(address, sizeof address, "%s", host.c_str());
            }
            platform::HiddenWindow::Post(window, kLookedUp, call, 0, platform::MakePayload<std::string>(address));
        });
    }
    receive_ = byte_buffer_create(kStartRoom);
    ClearOutgoing();
    sending_ = true;
    SetState(VOICECALL_STATE_CONNECTING);
    if (Success) *Success = 1;
    return S_OK;
}

// Begins a non-blocking connect and returns before it completes. On false a socket may already be
// open, so the caller must call CloseSocket.
bool CVoiceCall::OpenConnection(const std::string& address) {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(uint16_t(port_ & 0xFFFF));
    bool begun = inet_pton(AF_INET, address.c_str(), &target.sin_addr) == 1;
    if (begun) socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket_ >= 0) {
        // Sound the DVR does not take waits in the call, where the oldest
        // is dropped, rather than in the socket.
        ::setsockopt(socket_, SOL_SOCKET, SO_SNDBUF, &kSocketSendBytes, sizeof kSocketSendBytes);
    }
    begun = begun && socket_ >= 0 &&
            (::connect(socket_, reinterpret_cast<sockaddr*>(&target), sizeof target) == 0 || errno == EINPROGRESS);
    if (!begun) return false;
    // The connect result comes with the first ready-to-write notice.
    connectPending_ = true;
    receiving_ = true;
    readNotifier_ = new QSocketNotifier(socket_, QSocketNotifier::Read);
    writeNotifier_ = new QSocketNotifier(socket_, QSocketNotifier::Write);
    // Level-triggered notifiers are paused until their notice has been
    // handled, so one pending readiness gives one message.
    QObject::connect(readNotifier_, &QSocketNotifier::activated, [this] {
        readNotifier_->setEnabled(false);
        Post(kSocketNotice, kRead);
    });
    QObject::connect(writeNotifier_, &QSocketNotifier::activated, [this] {
        writeNotifier_->setEnabled(false);
        if (!connectPending_) {
            Post(kSocketNotice, kWrite);
            return;
        }
        connectPending_ = false;
        int error = 0;
        socklen_t size = sizeof error;
        // SO_ERROR holds the outcome of the non-blocking connect, 0 for success; if the query
        // itself fails, its own error is reported instead.
        if (::getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
        Post(kSocketNotice, kConnect, LPARAM(error));
    });
    readNotifier_->setEnabled(false);  // nothing is read before the connection is made
    return true;
}

void CVoiceCall::OnLookedUp(const std::string& address) {
    // Posting the address is the last thing the thread does, so this join hardly waits.
    if (lookup_.joinable()) lookup_.join();
    // EndLookup has cleared the flag if the call was stopped while the message was on its way.
    if (!lookingUp_) return;
    lookingUp_ = false;
    if (!OpenConnection(address)) {
        CloseSocket();
        SetState(VOICECALL_STATE_ERROR);
    }
}

void CVoiceCall::EndLookup() {
    // The flag has to be set before the join, which waits until ConvertHostName returns. Without a
    // lookup running there is nothing to join.
    lookupCancelled_ = true;
    lookingUp_ = false;
    if (lookup_.joinable()) lookup_.join();
}

HRESULT CVoiceCall::Stop() {
    platform::ComPtr<IUnknown> hold(static_cast<IVoiceCall*>(this));
    StopCall(true);
    return S_OK;
}

// The lookup ends first, so that no connection can be opened behind the teardown, and capturing
// goes off before the streams are ended.
void CVoiceCall::StopCall(bool fire) {
    EndLookup();
    CloseSocket();
    byte_buffer_destroy(receive_);
    receive_ = nullptr;
    sending_ = false;
    ClearOutgoing();
    receiving_ = false;
    if (device_) device_->capturing = false;
    // Ending the streams waits for their last callbacks; what they posted
    // meanwhile finds no call and is dropped.
    capture_.reset();
    playback_.reset();
    device_.reset();
    free_.clear();
    playing_.clear();
    buffers_.clear();
    if (fire) {
        // Comes last, so a handler that calls Start again finds the old call fully taken down.
        SetState(VOICECALL_STATE_STOP);
    } else {
        state_ = VOICECALL_STATE_STOP;
    }
}

void CVoiceCall::CloseSocket() {
    // Notifiers go before the descriptor is closed: once closed, its number may be reused, and
    // they would watch a stranger's socket. Their own slots only post, so the state changes that
    // can lead here do not run inside a notifier's signal.
    delete readNotifier_;
    delete writeNotifier_;
    readNotifier_ = writeNotifier_ = nullptr;
    connectPending_ = false;
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
}

void CVoiceCall::SetState(VOICECALL_STATE state) {
    if (state == state_) return;
    const VOICECALL_STATE old = state_;
    // Set before the event, so a sink that asks for the state gets the new one. Setting the
    // current state again fires nothing.
    state_ = state;
    events_->Fire<_IVoiceCallEvents>([&](_IVoiceCallEvents* sink) { return sink->OnStateChanged(old, state); });
}

bool CVoiceCall::Post(UINT message, WPARAM value, LPARAM lParam, std::unique_ptr<platform::MessagePayload> payload) {
    // Packs call number and value into one word: call 3 with value 2 is (3 << kCallShift) | 2,
    // which OnMessage splits into 3 and 2 again.
    return window_->Post(message, (WPARAM(callNumber_) << kCallShift) | value, lParam, std::move(payload));
}

LRESULT CVoiceCall::OnMessage(platform::Message& msg) {
    platform::ComPtr<IUnknown> hold(static_cast<IVoiceCall*>(this));
    // Left over from an earlier call: dropped with its payload.
    if ((msg.wParam >> kCallShift) != callNumber_) return 0;
    // Stop does not change the call number, so late messages of a call just stopped get this far.
    // They are caught below by the checks on socket_, sending_, receiving_, lookingUp_ and
    // playing_.
    const WPARAM value = msg.wParam & ((WPARAM(1) << kCallShift) - 1);
    switch (msg.message) {
        case kSocketNotice:
            OnSocketNotice(value, msg.lParam);
            break;
        case kSendPacket: {
            auto* payload = dynamic_cast<PacketPayload*>(msg.payload.get());
            // Sound captured or looped back after the call ended is dropped.
            if (payload && sending_ && socket_ >= 0) Queue(payload->Take());
            break;
        }
        case kReceivePass:
            ReceivePass();
            break;
        case kLookedUp:
            if (const std::string* address = platform::PayloadAs<std::string>(msg)) OnLookedUp(*address);
            break;
        case kPlaybackDone:
            // Buffers are played in the order they were queued, so a valid notice names the front
            // one; anything else is ignored.
            if (!playing_.empty() && playing_.front() == int(value)) {
                free_.push_back(playing_.front());
                playing_.pop_front();
            }
            break;
        default:
            break;
    }
    return 0;
}

void CVoiceCall::OnSocketNotice(WPARAM event, LPARAM error) {
    if (socket_ < 0) return;
    switch (event) {
        case kConnect:
            if (error != 0) {
                SetState(VOICECALL_STATE_ERROR);
                return;
            }
            SetState(VOICECALL_STATE_WAITING_HELLO);
            readNotifier_->setEnabled(true);
            TrySend();
            break;
        case kRead:
            ReceivePass();
            break;
        case kWrite:
            TrySend();
            break;
        case kClose:
            // A close by the other side ends in STOP with everything released, whereas an error
            // stays in ERROR until Stop is called.
            StopCall(true);
            break;
        default:
            break;
    }
}

// Does one read and then posts itself again, so a long burst of data does not keep other messages
// waiting. The read notifier stays paused through this chain and is enabled again only when the
// socket has run dry.
void CVoiceCall::ReceivePass() {
    if (!receiving_ || !receive_ || socket_ < 0) return;
    uint8_t bytes[kReadLimit];
    uint32_t type = 0, length = 0;
    // Asks first for the rest of the header, then for no more than the rest of this packet, so
    // bytes of the next packet never enter the buffer. With a length of 3000 and 2500 bytes held,
    // 500 are wanted.
    std::size_t want = kHeaderSize - std::min(receive_->len, kHeaderSize);
    if (receive_->len >= kHeaderSize) {
        voice_packet_header(receive_->data, &type, &length);
        want = std::min<std::size_t>(length - receive_->len, kReadLimit);
    }
    const ssize_t got = ::recv(socket_, bytes, want, 0);
    if (got < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
            if (readNotifier_) readNotifier_->setEnabled(true);
            return;
        }
        receiving_ = false;
        SetState(VOICECALL_STATE_ERROR);
        return;
    }
    if (got == 0) {
        // The DVR closed its side: its close notice ends the call.
        receiving_ = false;
        Post(kSocketNotice, kClose);
        return;
    }
    byte_buffer_append(receive_, bytes, std::size_t(got));
    if (receive_->len >= kHeaderSize) {
        voice_packet_header(receive_->data, &type, &length);
        if (length < kHeaderSize) {
            // A length that can never be completed: the stream is lost.
            receiving_ = false;
            SetState(VOICECALL_STATE_ERROR);
            return;
        }
        if (receive_->len == length) {
            if (auto packet = voice_packet_parse(receive_)) {
                // Emptied before the packet is handled, because OnPacket can raise events whose
                // handler calls Stop and so destroys the buffer. The parsed packet has its own
                // payload. For the same reason receive_ is tested again before the next pass is
                // posted.
                byte_buffer_clear(receive_);
                OnPacket(*packet);
            } else {
                byte_buffer_clear(receive_);
            }
        }
    }
    if (receive_) Post(kReceivePass, 0);
}

// Moves the call through its handshake: hello is answered with the login, and accepted opens the
// microphone and makes the call RUNNING. A packet that does not fit the current state is ignored.
void CVoiceCall::OnPacket(const voice_packet_t& packet) {
    if (packet.type == kHello && state_ == VOICECALL_STATE_WAITING_HELLO) {
        Queue(voice_packet_login(user_, password_));
        SetState(VOICECALL_STATE_WAITING_ACCEPTED);
    } else if (packet.type == kAccepted && state_ == VOICECALL_STATE_WAITING_ACCEPTED) {
        if (device_) device_->capturing = true;
        SetState(VOICECALL_STATE_RUNNING);
    } else if (packet.type == kAudio && state_ == VOICECALL_STATE_RUNNING) {
        if (audioLoop_) {
            // Looped sound takes the same message as captured sound, so the same checks and the
            // same send limit apply to it.
            Post(kSendPacket, 0, 0,
                 std::make_unique<PacketPayload>(voice_packet_audio(packet.payload.size(), packet.payload.data())));
        } else {
            Play(packet.payload);
        }
    }
}

void CVoiceCall::Play(const std::vector<uint8_t>& samples) {
    if (!device_) return;
    // A packet plays its own length, in pieces of one playback buffer; a
    // piece without a free buffer is dropped.
    for (std::size_t at = 0; at < samples.size(); at += kAudioBytes) {
        // Leaves the rest of the packet unplayed. If a buffer held 800 bytes, a 2000-byte packet
        // would need three, for 800, 800 and 400 bytes.
        if (free_.empty()) return;
        const int index = free_.front();
        free_.pop_front();
        playing_.push_back(index);
        const std::size_t n = std::min(kAudioBytes, samples.size() - at);
        std::vector<uint8_t>& buffer = buffers_[std::size_t(index)];
        buffer.assign(samples.begin() + long(at), samples.begin() + long(at + n));
        // Held only while the piece is handed over, so the playback callback waits briefly at
        // most. The queue gets a copy, and Pull never touches buffers_.
        std::lock_guard<std::mutex> hold(device_->lock);
        device_->queued.emplace_back(index, buffer);
    }
}

// Takes ownership of the packet and frees it whether or not it was queued, since the queue keeps
// its own copy of the bytes.
void CVoiceCall::Queue(byte_buffer_t* packet) {
    if (!packet) return;
    if (sending_ && packet->len) {
        outgoing_.emplace_back(packet->data, packet->data + packet->len);
        outgoingBytes_ += packet->len;
        DropOldestSound();
    }
    byte_buffer_destroy(packet);
    TrySend();
}

void CVoiceCall::DropOldestSound() {
    // The packet partly sent must go on whole, or the DVR loses the packet
    // boundaries; the newest stays; the login is never dropped.
    std::size_t at = outgoingSent_ > 0 ? 1 : 0;
    // Say the queue is a partly sent packet, the login and sounds A, B, C, and stays over the
    // limit. The search starts at 1, steps over the login, erases A and B and stops with C as the
    // last entry.
    while (outgoingBytes_ > kSendLimitBytes && at + 1 < outgoing_.size()) {
        const std::vector<uint8_t>& packet = outgoing_[at];
        uint32_t type = 0;
        voice_packet_header(packet.data(), &type, nullptr);
        if (type != kAudio) {
            ++at;
            continue;
        }
        // The whole size comes off, because a packet that was partly sent is never erased here.
        outgoingBytes_ -= packet.size();
        outgoing_.erase(outgoing_.begin() + long(at));
    }
}

void CVoiceCall::TrySend() {
    if (socket_ < 0 || connectPending_) return;
    while (!outgoing_.empty()) {
        const std::vector<uint8_t>& packet = outgoing_.front();
        // MSG_NOSIGNAL makes a send on a broken connection return an error instead of raising
        // SIGPIPE, which would end the process by default.
        const ssize_t sent = ::send(socket_, packet.data() + outgoingSent_, packet.size() - outgoingSent_,
                                    MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent <= 0) break;
        outgoingSent_ += std::size_t(sent);
        outgoingBytes_ -= std::size_t(sent);
        // A short send means the socket is full. If 600 of 1000 bytes went out, outgoingSent_ is
        // 600 and the next send goes on from byte 600.
        if (outgoingSent_ < packet.size()) break;
        outgoing_.pop_front();
        outgoingSent_ = 0;
    }
    // What the socket did not take waits for its ready-to-write notice.
    if (!outgoing_.empty() && writeNotifier_) writeNotifier_->setEnabled(true);
}

// The three are reset together: a leftover outgoingSent_ would cut the start off the next call's
// first packet, and a leftover byte count would make sound be dropped too early.
void CVoiceCall::ClearOutgoing() {
    outgoing_.clear();
    outgoingSent_ = 0;
    outgoingBytes_ = 0;
}

namespace tovik {

HRESULT CreateCVoiceCall(IUnknown* outer, const IID& iid, void** ppv) {
    return platform::CreateComInstance<CVoiceCall>(outer, iid, ppv);
}

}  // namespace tovik
