/*
 * Stands in for a remote stream under a test's control: the test fills the public fields and the
 * frame queue, then fires an event through the connection point, and the container under test
 * calls back into the interface, for instance NextFrame to take a frame. Control calls such as
 * Play or Seek add a line to `calls`, which Count and Take read; they do not move `state`, which
 * the test changes through SetState. Queries answer from the fields and leave no line. Nothing is
 * locked, so test and container should share one thread.
 */
#pragma once

// A playback stream for tests of its containers: it hands out the frames a
// test queues, fires the events a test asks for, answers the time map from
// plain tables and writes every call into a journal.

#include "platform/ComBase.h"
#include "platform/ConnectionPoint.h"
#include "tovik/typelib/PlaybackTypes.h"
#include "tovik/typelib/StreamTypes.h"

#include <QImage>

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

class FakePlaybackStream final
    : public platform::ComObject<FakePlaybackStream, IRemotePlaybackStream, platform::ConnectionPointContainerImpl> {
public:
    struct Frame {
        long camera = 0;
        QImage picture;
        double timeMs = 0;
    };
    // One camera's recordings of one day: hour -> 60-character minute map,
    // with the daylight type reported for the hour.
    struct Hour {
        // Only reported by RecordHourList; RecordMinutes picks an entry by its place in the
        // vector, not by this number.
        long hour = 0;
        long daylight = DST_TYPE_OUT;
        std::string minutes;
    };

    FakePlaybackStream() { events_ = &AddConnectionPoint(DIID__IRemotePlaybackStreamEvents); }

    // --- what the test sets and reads ---
    std::vector<std::string> calls;
    std::deque<Frame> frames;
    RMPB_STATE state = RMPB_STATE_PAUSE;
    RMPB_PLAY_SPEED speed = RMPB_PLAY_SPEED_RATE_1_000;
    std::vector<DATE> dates;
    std::vector<long> permission;
    long cameraCount = 16;
    std::map<std::pair<long, long>, std::vector<Hour>> hours;  // (camera, whole day) -> hours
    // The call is still noted or counted before it fails.
    bool failCameraConfig = false;
    // Hands every frame out in one picture whose pixels the next frame
    // overwrites in place, as the stream's single bitmap is: a container
    // that reads a frame late reads the newer one.
    bool onePicture = false;

    void Queue(long camera, const QImage& picture, double timeMs = 0) { frames.push_back({camera, picture, timeMs}); }
    // Fires OnFrameReady once per queued frame.
    void DeliverAll() {
        // A frame may stay in the queue after the event, for example while no sink is attached; it
        // is then dropped so that the loop ends. Three frames nobody takes mean three events and
        // an empty queue.
        while (!frames.empty()) {
            const std::size_t before = frames.size();
            FireFrameReady();
            if (frames.size() == before) frames.pop_front();
        }
    }
    void FireFrameReady() {
        events_->Fire<_IRemotePlaybackStreamEvents>([](_IRemotePlaybackStreamEvents* s) { return s->OnFrameReady(); });
    }
    void SetState(RMPB_STATE next) {
        const RMPB_STATE old = state;
        // Stored before the event so that a sink asking get_State from its handler gets the new
        // state. The event fires even when old and new are equal.
        state = next;
        events_->Fire<_IRemotePlaybackStreamEvents>(
            [old, next](_IRemotePlaybackStreamEvents* s) { return s->OnStateChanged(old, next); });
    }
    void FireStatusUpdate() {
        events_->Fire<_IRemotePlaybackStreamEvents>(
            [](_IRemotePlaybackStreamEvents* s) { return s->OnStatusUpdate(RMPB_STATUS_DATELIST); });
    }
    void FirePlayTime(double ms) {
        events_->Fire<_IRemotePlaybackStreamEvents>(
            [ms](_IRemotePlaybackStreamEvents* s) { return s->OnPlayTimeInfo(ms); });
    }
    void FireError(long camera, ORRIN_STATUS status) {
        events_->Fire<_IRemotePlaybackStreamEvents>(
            [camera, status](_IRemotePlaybackStreamEvents* s) { return s->OnErrorInfo(camera, status); });
    }
    std::size_t Sinks() const { return events_->Sinks().size(); }
    std::size_t Count(const std::string& call) const {
        std::size_t n = 0;
        // Whole lines are compared, arguments included: "CameraConfig 3 1" can match,
        // "CameraConfig" alone finds nothing.
        for (const std::string& c : calls) n += c == call ? 1 : 0;
        return n;
    }
    // Empties the journal, so the next check sees only later calls; disabledCameras and lastSeek
    // keep their values.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }

    // --- IRemotePlaybackStream ---
    HRESULT Connect(const std::string& host, int port, const std::string& user, const std::string&) override {
        calls.push_back("Connect " + host + ":" + std::to_string(port) + " " + user);
        return S_OK;
    }
    HRESULT Play() override { return Note("Play"); }
    HRESULT Stop() override { return Note("Stop"); }
    HRESULT Pause() override { return Note("Pause"); }
    HRESULT Seek(DATE Day, _DST_TYPE DstType) override {
        // The text rounds the day to six decimals, about 0.09 seconds; lastSeek keeps the exact
        // value for comparison.
        calls.push_back("Seek " + std::to_string(Day) + " " + std::to_string(int(DstType)));
        lastSeek = Day;
        lastSeekDst = DstType;
        return S_OK;
    }
    HRESULT NextFrame(long* Camera, DEVICE_IMAGE* DeviceImage) override {
        if (!Camera || !DeviceImage) return E_INVALIDARG;
        *Camera = TOVIK_MAX_CHANNEL;
        DeviceImage->Image = QImage();
        // An empty queue is no error: the caller gets S_OK, a null picture and TOVIK_MAX_CHANNEL
        // as camera, and must tell by these that no frame came. The time stamps stay untouched.
        if (frames.empty()) return S_OK;
        const Frame f = frames.front();
        frames.pop_front();
        *Camera = f.camera;
        // The stream's own picture, as the real one hands it out: the record
        // carries only the picture and its time.
        if (onePicture) {
            const QImage in = f.picture.convertToFormat(QImage::Format_RGB32);
            // A new buffer is made only when the size changes; whoever holds the picture of the
            // former size then keeps its pixels.
            if (shared_.size() != in.size()) shared_ = QImage(in.size(), QImage::Format_RGB32);
            // Written through the constant pointer so that no holder of the
            // picture keeps the older pixels.
            auto* bits = const_cast<uchar*>(shared_.constBits());
            // Copied row by row, since the two images may pad their lines differently. RGB32 takes
            // 4 bytes a pixel, so a row of 352 pixels copies 1408.
            for (int y = 0; y < in.height(); ++y) {
                std::memcpy(bits + y * shared_.bytesPerLine(), in.constScanLine(y), std::size_t(in.width()) * 4);
            }
            // QImage copies share their pixels, so this hands out the very buffer the next frame
            // overwrites.
            DeviceImage->Image = shared_;
        } else {
            DeviceImage->Image = f.picture;
        }
        DeviceImage->TimeStampMilliseconds = f.timeMs;
        DeviceImage->TimeStampSeconds = f.timeMs / 1000;
        return S_OK;
    }
    HRESULT get_PlaySpeed(RMPB_PLAY_SPEED* pVal) override {
        *pVal = speed;
        return S_OK;
    }
    HRESULT put_PlaySpeed(RMPB_PLAY_SPEED newVal) override {
        // The journal keeps the code as asked, `speed` the one after limiting: -1 is noted as
        // "PlaySpeed -1" and stored as RMPB_PLAY_SPEED_RATE_0_100.
        calls.push_back("PlaySpeed " + std::to_string(int(newVal)));
        // The real stream maps codes outside its table onto its ends.
        speed = newVal < 0 ? RMPB_PLAY_SPEED_RATE_0_100
                           : newVal > RMPB_PLAY_SPEED_RATE_UNLIMTED ? RMPB_PLAY_SPEED_RATE_UNLIMTED : newVal;
        return S_OK;
    }
    HRESULT get_State(RMPB_STATE* pVal) override {
        *pVal = state;
        return S_OK;
    }
    HRESULT DateList(std::vector<DATE>* pvar) override {
        *pvar = dates;
        return S_OK;
    }
    HRESULT get_DateCurrent(DATE* pVal) override {
        *pVal = dates.empty() ? 0 : dates.back();
        return S_OK;
    }
    HRESULT get_CameraCount(long* pVal) override {
        *pVal = cameraCount;
        return S_OK;
    }
    HRESULT get_CameraState(long, RMPB_CAMERA_STATE* pVal) override {
        *pVal = RMPB_CAMERA_STATE_DISABLED;
        return S_OK;
    }
    HRESULT CameraConfig(long Camera, long Enabled) override {
        // Only enabling is written to the journal, with 1 for any nonzero value; disabling just
        // counts.
        if (Enabled) calls.push_back("CameraConfig " + std::to_string(Camera) + " 1");
        else ++disabledCameras;
        return failCameraConfig ? E_FAIL : S_OK;
    }
    HRESULT VB6NextFrame(long*, long*, long*, QImage*) override { return E_NOTIMPL; }
    HRESULT RecordHourList(long Camera, DATE Day, std::vector<long>* pHourList, std::vector<long>* pDaylight) override {
        // The cast drops the time of day, so 45000.75 finds the entry for day 45000. A day without
        // an entry gives S_OK and two empty lists.
        const auto it = hours.find({Camera, static_cast<long>(Day)});
        pHourList->clear();
        pDaylight->clear();
        if (it == hours.end()) return S_OK;
        for (const Hour& h : it->second) {
            pHourList->push_back(h.hour);
            pDaylight->push_back(h.daylight);
        }
        return S_OK;
    }
    HRESULT RecordMinutes(long Camera, DATE Day, long TimeIndex, std::string* pMinutes) override {
        const auto it = hours.find({Camera, static_cast<long>(Day)});
        // TimeIndex is the position in the list RecordHourList gave: with hours 8 and 14, index 1
        // reads the minutes of hour 14 and index 2 fails.
        if (it == hours.end() || TimeIndex < 0 || TimeIndex >= long(it->second.size())) return E_FAIL;
        *pMinutes = it->second[std::size_t(TimeIndex)].minutes;
        return S_OK;
    }
    HRESULT SoundDeviceInit(std::intptr_t) override { return Note("SoundDeviceInit"); }
    HRESULT AudioConfig(long Camera) override {
        calls.push_back("AudioConfig " + std::to_string(Camera));
        return S_OK;
    }
    HRESULT CameraPermission(std::vector<long>* pPermissionList) override {
        *pPermissionList = permission;
        return S_OK;
    }
    HRESULT StartDownloadVq5(const std::string& path, double, int minutes) override {
        // No file is written and the second argument is ignored; only the journal and `capturing`
        // change.
        calls.push_back("StartDownloadVq5 " + path + " " + std::to_string(minutes));
        capturing = true;
        return S_OK;
    }
    HRESULT StopDownloadVq5() override {
        Note("StopDownloadVq5");
        capturing = false;
        // S_FALSE still passes SUCCEEDED, so a caller has to compare with S_OK to learn that the
        // capture was not saved.
        return captureResult == VQ5_CAPTURE_SAVED || captureResult == VQ5_CAPTURE_SAVED_UNSIGNED ? S_OK : S_FALSE;
    }
    HRESULT put_CameraDeinterlace(long Camera, CAMERA_DEINTERLACE_TYPE newVal) override {
        calls.push_back("CameraDeinterlace " + std::to_string(Camera) + " " + std::to_string(int(newVal)));
        return S_OK;
    }
    HRESULT AbortDownloadVq5() override {
        capturing = false;
        return Note("AbortDownloadVq5");
    }
    HRESULT get_DownloadVq5Result(VQ5_CAPTURE_RESULT* pResult, std::string* pFile) override {
        *pResult = capturing ? runningResult : captureResult;
        if (pFile) pFile->clear();
        return S_OK;
    }

    // What StopDownloadVq5 and, after it, get_DownloadVq5Result tell; what
    // the latter tells while a capture runs.
    VQ5_CAPTURE_RESULT captureResult = VQ5_CAPTURE_SAVED;
    VQ5_CAPTURE_RESULT runningResult = VQ5_CAPTURE_NONE;
    bool capturing = false;

    DATE lastSeek = 0;
    _DST_TYPE lastSeekDst = DST_TYPE_UNKNOWN;
    // Counts calls, so switching the same camera off twice gives 2.
    int disabledCameras = 0;

private:
    HRESULT Note(const char* call) {
        calls.push_back(call);
        return S_OK;
    }

    platform::ConnectionPoint* events_ = nullptr;
    QImage shared_;
};

}  // namespace testing_support
