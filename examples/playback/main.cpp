// A sample container of the playback stream, not part of velmora: plays the
// recordings of up to four cameras of one DVR from a moment (the DVR's
// newest recorded day at 00:00 unless given), with the sound of the first.
//
//   playback HOST PORT USER PASSWORD [--at "YYYY-MM-DD HH:MM:SS"]
//            [--cameras 0,1,2,3] [--snapshot FILE --after N]
//
// With --snapshot it saves the window once N pictures have been shown and
// ends. SIGINT and SIGTERM end it cleanly.

#include <QApplication>
#include <QDateTime>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimeZone>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "PlaybackWindow.h"
#include "platform/ComRuntime.h"
#include "platform/ConnectionPoint.h"
#include "tovik/module/DllExports.h"

namespace {

// The sink between stream and window: it turns the stream's events into calls on the window and
// keeps no state of its own. An error is only printed; what ends the program is the FAILED state,
// through the window's onState.
class Events : public platform::ComObject<Events, _IRemotePlaybackStreamEvents> {
public:
    // Must be set before the sink is advised, as the handlers use it without a test.
    PlaybackWindow* window = nullptr;
    HRESULT OnPlayTimeInfo(DATE t) override {
        window->OnPlayTime(t);
        return S_OK;
    }
    HRESULT OnStatusUpdate(RMPB_STATUS_UPDATED) override { return S_OK; }
    HRESULT OnStateChanged(RMPB_STATE, RMPB_STATE now) override {
        window->OnState(now);
        return S_OK;
    }
    // The event carries no picture; the window fetches it with NextFrame.
    HRESULT OnFrameReady() override {
        window->OnFrameReady();
        return S_OK;
    }
    HRESULT OnErrorInfo(long camera, ORRIN_STATUS status) override {
        std::printf("camera %ld: %s\n", camera, status == ORRIN_STATUS_EOD ? "end of its recordings" : "the DVR failed");
        std::fflush(stdout);
        return S_OK;
    }
};

// A socket pair: the signal handler writes to [1] and the event loop watches [0].
int g_signalPipe[2];

// A signal handler may call only async-signal-safe functions, which write is and Qt's are not, so
// quitting is left to the event loop.
void OnSignal(int) {
    const char c = 1;
    (void)!write(g_signalPipe[1], &c, 1);
}

}  // namespace

int main(int argc, char** argv) {
    // Made before the arguments are counted, because QApplication removes the options meant for Qt
    // itself from argc and argv.
    QApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: playback HOST PORT USER PASSWORD [--at \"YYYY-MM-DD HH:MM:SS\"] [--cameras 0,1,2,3] "
                     "[--snapshot FILE --after N]\n");
        return 2;
    }
    QString at, snapshot;
    int after = 0;
    std::vector<long> cameras = {0, 1, 2, 3};
    // Options are read as name and value pairs; a last name without a value is ignored.
    for (int i = 5; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--at") == 0) at = argv[i + 1];
        if (std::strcmp(argv[i], "--snapshot") == 0) snapshot = argv[i + 1];
        if (std::strcmp(argv[i], "--after") == 0) after = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--cameras") == 0) {
            cameras.clear();
            // Limited to the window's four cells: 7 becomes 3, and text that is not a number
            // becomes 0.
            for (const QString& c : QString(argv[i + 1]).split(',')) cameras.push_back(std::clamp(c.toLong(), 0L, 3L));
        }
    }

    // Created by its ProgID, as a container does.
    DllRegisterServer();
    platform::ComPtr<IRemotePlaybackStream> stream;
    if (platform::CoCreateInstance("Tovik.RemotePlaybackStream", nullptr, IID_IRemotePlaybackStream,
                                   stream.put_void()) != S_OK) {
        std::fprintf(stderr, "the playback stream cannot be made\n");
        return 1;
    }
    PlaybackWindow window(stream.get());
    auto events = platform::MakeComObject<Events>();
    events->window = &window;
    DWORD cookie = 0;
    platform::AdviseSink(stream.get(), DIID__IRemotePlaybackStreamEvents, events.get(), &cookie);

    bool started = false;
    // The first PAUSE is the cue to choose cameras, sound and moment and to seek. The started flag
    // keeps later pauses, such as those from the space key, from seeking back to the beginning.
    window.onState = [&](RMPB_STATE state) {
        std::printf("state %d\n", int(state));
        std::fflush(stdout);
        if (state == RMPB_STATE_FAILED) app.exit(1);
        if (state != RMPB_STATE_PAUSE || started) return;
        started = true;
        DATE when = 0;
        if (!at.isEmpty()) {
            const QDateTime t = QDateTime::fromString(at, "yyyy-MM-dd HH:mm:ss");
            platform::DateParts p{t.date().year(), t.date().month(), t.date().day(), t.time().hour(), t.time().minute(),
                                  t.time().second(), 0};
            // A moment that PartsToDate refuses leaves the date at 0.
            when = platform::PartsToDate(p).value_or(0);
        } else {
            stream->get_DateCurrent(&when);
        }
        // Cameras and sound are configured before the seek; the first camera listed gives the
        // sound.
        for (long c : cameras) stream->CameraConfig(c, 1);
        stream->AudioConfig(cameras.empty() ? -1 : cameras.front());
        stream->Seek(when, DST_TYPE_OUT);
    };
    stream->SoundDeviceInit(0);
    // Connecting comes after the sink and onState are in place, so that no early state change is
    // missed.
    stream->Connect(argv[1], std::atoi(argv[2]), argv[3], argv[4]);
    window.show();

    QTimer snapshotTimer;
    if (!snapshot.isEmpty()) {
        QObject::connect(&snapshotTimer, &QTimer::timeout, [&] {
            // Checked every 50 ms; without --after the limit is 0, so the first tick already saves
            // the window and quits.
            if (window.Pictures() < after) return;
            window.Grab().save(snapshot);
            app.quit();
        });
        snapshotTimer.start(50);
    }

    ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe);
    QSocketNotifier quitNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&quitNotifier, &QSocketNotifier::activated, [&] { app.quit(); });
    // Installed only once the socket pair exists, since OnSignal writes to it.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    const int result = app.exec();
    // Stopped while the window, to which the sink forwards events, still exists.
    stream->Stop();
    events = nullptr;
    return result;
}
