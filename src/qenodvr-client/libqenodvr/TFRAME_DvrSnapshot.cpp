/*
 * Polls a DVR for still pictures without blocking the GUI thread. A timer tick starts a worker
 * thread that downloads and decodes one picture and posts the result to the hidden window, whose
 * handler on the GUI thread shows it and arms the timer for the next tick. Each fetch has a
 * number, and fetching_ holds the one whose result is wanted; clearing it disowns an aborted
 * fetch. Fetch objects stay in fetches_ until their worker is done, so aborting does not wait.
 */
#include "qenodvr-client/libqenodvr/TFRAME_DvrSnapshot.h"

#include <QPainter>

#include <atomic>
#include <thread>

#include "platform/HiddenWindow.h"
#include "platform/http/HttpClient.h"
#include "qenodvr-client/libqenodvr/SnapshotFetch.h"

namespace {

constexpr UINT_PTR kRefreshTimer = 1;
constexpr UINT kFetchDone = WM_USER + 1;

}  // namespace

// One fetch on its own thread. The frame owns it; aborting only wakes the
// client, so a fetch ends within milliseconds once asked.
struct TFRAME_DvrSnapshot::Fetch {
    explicit Fetch(platform::Clock& clock) : client(platform::HttpClient::Connection::CloseAfterEach, clock) {}
    ~Fetch() {
        // Without the abort, join could hold the GUI thread until the request ended by itself.
        client.Abort();
        if (thread.joinable()) thread.join();
    }
    platform::HttpClient client;
    std::thread thread;
    std::atomic<bool> done{false};
};

// What a fetch hands back to the frame's thread.
struct TFRAME_DvrSnapshot::Fetched {
    std::uint64_t number = 0;
    int result = qenodvr::kSnapshotFailed;
    int status = 0;
    bool overLimit = false;
    QImage picture;
};

TFRAME_DvrSnapshot::TFRAME_DvrSnapshot(QWidget* owner, platform::Clock& clock)
    : QFrame(owner),
      clock_(clock),
      window_(std::make_unique<platform::HiddenWindow>([this](platform::Message& m) { return OnMessage(m); }, clock)) {
    setObjectName("TFRAME_DvrSnapshot");
    resize(qenodvr::kSnapshotWidth, qenodvr::kSnapshotHeight);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    setPalette(colours);
    BuildUrl();
}

TFRAME_DvrSnapshot::~TFRAME_DvrSnapshot() {
    // With the window gone, no tick or result can reach the frame while Reap aborts and joins the
    // workers.
    window_.reset();
    fetching_ = 0;
    Reap(true);
}

void TFRAME_DvrSnapshot::SetServer(const std::string& host, int port, const std::string& user,
                                   const std::string& password) {
    host_ = host;
    port_ = port;
    user_ = user;
    password_ = password;
    picture_ = QImage();
    BuildUrl();
    active_ = true;
    // Raised last, so a handler that calls Start finds the new DVR and the active flag in place.
    if (OnLoad) OnLoad(this, lastResult_);
}

bool TFRAME_DvrSnapshot::SetChannel(int n) {
    if (n < 0 || n > 64) return false;
    channel_ = n;
    return true;
}

void TFRAME_DvrSnapshot::SetInterval(int ms) {
    if (ms == 0) {
        singleShot_ = true;
        return;
    }
    singleShot_ = false;
    // Both 5 and a negative value become 10. A timer already armed keeps its old interval until it
    // is set again.
    interval_ = std::clamp(ms, kMinInterval, kMaxInterval);
}

bool TFRAME_DvrSnapshot::Start() {
    // active_ is not set here: after Stop, a tick only raises OnShow until SetServer is called
    // again.
    if (!window_->SetTimer(kRefreshTimer, static_cast<unsigned>(interval_))) return false;
    timerArmed_ = true;
    return true;
}

void TFRAME_DvrSnapshot::Stop() {
    if (active_) {
        AbortFetch();
        if (timerArmed_) {
            window_->KillTimer(kRefreshTimer);
            timerArmed_ = false;
        }
    }
    active_ = false;
}

void TFRAME_DvrSnapshot::Pause() {
    if (!active_) return;
    AbortFetch();
    window_->KillTimer(kRefreshTimer);
    timerArmed_ = false;
}

void TFRAME_DvrSnapshot::BuildUrl() {
    const std::string n = std::to_string(channel_);
    path_ = CameraMode ? "/qaxil/device/camera?camera=" + n + "&control=snapshot&resolution=QVGA&quality=75&motion=show"
                       : "/qaxil/misc/channel-snapshot?channel=" + n;
}

void TFRAME_DvrSnapshot::TimerTick() {
    if (timerArmed_) {
        // The timer serves one tick at a time. FetchDone arms it again, so the interval counts
        // from the end of a fetch: with 1000 ms and a fetch of 300 ms, ticks come about 1300 ms
        // apart.
        window_->KillTimer(kRefreshTimer);
        timerArmed_ = false;
    }
    if (!active_) {
        if (OnShow) OnShow(this);
        return;
    }
    AbortFetch();
    lastStatus_ = 0;
    picture_ = QImage();
    BuildUrl();
    StartFetch();
}

void TFRAME_DvrSnapshot::StartFetch() {
    Reap(false);
    auto fetch = std::make_unique<Fetch>(clock_);
    const std::uint64_t number = ++nextFetch_;
    Fetch* running = fetch.get();
    const platform::WindowHandle target = window_->handle();
    // The worker gets copies of the request's fields, so SetServer can change them meanwhile. Its
    // pointer to the Fetch stays valid because erasing the Fetch joins the thread first.
    running->thread = std::thread([running, number, target, host = host_, port = port_, path = path_, user = user_,
                                   password = password_] {
        Fetched fetched;
        fetched.number = number;
        std::string body;
        fetched.result = qenodvr::HttpGetImage(running->client, host, port, path, user, password, fetched.status,
                                               std::chrono::milliseconds(kFetchTimeoutMs), body, &fetched.overLimit);
        if (fetched.result == qenodvr::kSnapshotFinished && fetched.status == 200 && !running->client.IsAborted()) {
            fetched.picture = qenodvr::CutSnapshotPicture(body);
        }
        platform::HiddenWindow::Post(target, kFetchDone, 0, 0, platform::MakePayload<Fetched>(std::move(fetched)));
        // Set last, so that Reap joins a thread that has nothing left to do.
        running->done.store(true);
    });
    // Setting the number after the thread has started is soon enough: the result is handled on
    // this thread, after this method has returned.
    fetching_ = number;
    fetches_.push_back(std::move(fetch));
}

void TFRAME_DvrSnapshot::AbortFetch() {
    if (!fetching_) return;
    fetching_ = 0;
    for (auto& fetch : fetches_) fetch->client.Abort();
}

void TFRAME_DvrSnapshot::Reap(bool all) {
    for (auto it = fetches_.begin(); it != fetches_.end();) {
        if (all || (*it)->done.load()) {
            it = fetches_.erase(it);  // joins; an aborted or ended fetch returns at once
        } else {
            ++it;
        }
    }
}

LRESULT TFRAME_DvrSnapshot::OnMessage(platform::Message& message) {
    if (message.message == WM_TIMER && message.wParam == kRefreshTimer) {
        TimerTick();
    } else if (message.message == kFetchDone) {
        if (Fetched* fetched = platform::PayloadAs<Fetched>(message)) FetchDone(*fetched);
    }
    return 0;
}

void TFRAME_DvrSnapshot::FetchDone(Fetched& fetched) {
    // If fetch 7 was aborted and 8 is running, the result of 7 is dropped here. Numbers start at
    // 1, so nothing matches while fetching_ is 0.
    if (fetched.number != fetching_) return;  // aborted meanwhile
    fetching_ = 0;
    Reap(false);
    if (fetched.overLimit && OnError) OnError(this, 2);
    lastResult_ = fetched.result;
    lastStatus_ = fetched.status;
    picture_ = std::move(fetched.picture);
    try {
        ShowImage(lastResult_, lastStatus_);
    } catch (...) {
        // A handler that throws ends the tick: no new timer and no OnShow.
        picture_ = QImage();
        return;
    }
    // Failed fetches come here too, so polling goes on while a DVR does not answer.
    if (!singleShot_ && window_->SetTimer(kRefreshTimer, static_cast<unsigned>(interval_))) timerArmed_ = true;
    if (OnShow) OnShow(this);
}

void TFRAME_DvrSnapshot::ShowImage(int result, int status) {
    if (result != qenodvr::kSnapshotFinished || status != 200 || picture_.isNull()) {
        picture_ = QImage();
        return;
    }
    QImage picture = std::move(picture_);
    picture_ = QImage();
    bool handedOver = true;
    if (SelfPaint) {
        painting_ = picture;
        // repaint paints at once, while painting_ is set; update would paint later, when it is
        // empty again.
        repaint();
        painting_ = QImage();
    } else if (OnReceiveImage) {
        try {
            OnReceiveImage(this, picture);
        } catch (...) {
            // An exception from the receiver ends here and becomes OnError 1, so FetchDone can
            // still arm the next tick.
            handedOver = false;
        }
    }
    if (!handedOver && OnError) OnError(this, 1);
}

void TFRAME_DvrSnapshot::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (painting_.isNull()) return;
    QPainter painter(this);
    // The target is one pixel larger each way: in a 320 x 240 frame the picture is stretched to
    // 321 x 241 and its last column and row are cut off.
    painter.drawImage(QRect(0, 0, width() + 1, height() + 1), painting_);
    ++painted_;
}
