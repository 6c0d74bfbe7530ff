/*
 * Plays one camera of a recorded stream in a widget and downloads a time range of it to an AVI or
 * VQ5 file. Each frame event puts the picture into picture_, posts a download step to a hidden
 * window if a download runs, and repaints. OnMessage later takes the steps in turn, and
 * EndDownload closes the download and reports its outcome. downloadMode_ ties these together: 0 is
 * idle, 1 AVI, 2 VQ5, and a step whose mode no longer matches does nothing. SetPlaybackStream must
 * have bound a camera before a download can start.
 */
#include "tovik/view/SingleChannelPlaybackView.h"

#include "dorvex/avi/CStreamToAvi.h"
#include "platform/HiddenWindow.h"
#include "platform/Message.h"
#include "tovik/module/ObjectMap.h"
#include "tovik/view/PaintedWidget.h"
#include "tovik/view/PictureCopy.h"
#include "tovik/view/PlaybackStreamSink.h"
#include "tovik/view/ScreenLayout.h"

#include <QApplication>
#include <QPainter>
#include <QThread>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

constexpr DATE kUnixEpochDate = 25569.0;  // 1970-01-01 as a DATE
constexpr double kMsPerDay = 86400000.0;

// In other states Paint shows black, even if picture_ still holds the last frame.
bool ShowsPicture(RMPB_STATE state) {
    return state == RMPB_STATE_RUNNING || state == RMPB_STATE_PAUSE || state == RMPB_STATE_BUFFERING ||
           state == RMPB_STATE_AV_RUNNING;
}

// "yymmdd": six digits, the year counted from 2000.
bool ParseDay(const std::string& text, int* year, int* month, int* day) {
    // Only the first six characters count, so longer text is accepted. "240315" gives 2024, 3 and
    // 15. Month and day are not checked against the calendar here; StartDownload leaves that to
    // PartsToDate. On failure the outputs stay untouched.
    if (text.size() < 6) return false;
    for (int i = 0; i < 6; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
    }
    const auto two = [&](int at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    *year = 2000 + two(0);
    *month = two(2);
    *day = two(4);
    return true;
}

}  // namespace

// The hidden window serves as a queue: download steps posted from a stream event run later, from
// the message loop, and not inside the stream's own call.
SingleChannelPlaybackView::SingleChannelPlaybackView()
    : window_(std::make_unique<platform::HiddenWindow>([this](platform::Message& m) -> LRESULT {
          OnMessage(m);
          return 0;
      })) {
    events_ = &AddConnectionPoint(DIID__ISingleChannelPlaybackViewEvents);
}

SingleChannelPlaybackView::~SingleChannelPlaybackView() {
    // The stream is released first so that no frame arrives during the teardown. Cutting the
    // signal connections before the delete keeps the destroyed handler from calling Unbind again.
    Unbind();
    writer_.reset();
    if (auto* w = static_cast<tovik::view::PaintedWidget*>(widget_.data())) {
        w->Detach();
        QObject::disconnect(w, nullptr, nullptr, nullptr);
        delete w;
    }
}

QWidget* SingleChannelPlaybackView::Widget() {
    if (widget_) return widget_.data();
    // Made once: a widget the container has deleted is not made again.
    if (widgetMade_) return nullptr;
    // These refusals come before widgetMade_ is set, so a call made too early or on the wrong
    // thread does not rule out a later one.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) return nullptr;
    widgetMade_ = true;
    auto* w = new tovik::view::PaintedWidget([this](QPainter& p, const QRect& r) { Paint(p, r); });
    // If the container deletes the window, the camera is switched off and the stream is released.
    QObject::connect(w, &QObject::destroyed, [this] { Unbind(); });
    widget_ = w;
    return w;
}

QWidget* SingleChannelPlaybackView::widget() { return Widget(); }

void SingleChannelPlaybackView::Repaint() {
    if (widget_) widget_->update();
}

void SingleChannelPlaybackView::Notify(DOWNLOAD_EXECSTATE status) {
    // A container's handler may stop or restart the download from within this call. Code that goes
    // on after it must test the download state again, as WriteAviFrame does.
    events_->Fire<_ISingleChannelPlaybackViewEvents>(
        [status](_ISingleChannelPlaybackViewEvents* s) { return s->OnDownloadStatus(status); });
}

// --- stock properties ---

HRESULT SingleChannelPlaybackView::put_AutoSize(VARIANT_BOOL newVal) {
    autoSize_ = newVal;
    return S_OK;
}

HRESULT SingleChannelPlaybackView::get_AutoSize(VARIANT_BOOL* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = autoSize_;
    return S_OK;
}

HRESULT SingleChannelPlaybackView::get_hwnd(long* pHwnd) {
    if (!pHwnd) return E_POINTER;
    QWidget* w = Widget();
    *pHwnd = w ? static_cast<long>(w->internalWinId()) : 0;
    return S_OK;
}

// --- binding ---

void SingleChannelPlaybackView::Unbind() {
    // The camera is switched off while stream_ and camera_ are still known. The sink is detached
    // before it is unadvised, and the stream goes last because both steps need it. Each step tests
    // its own precondition, so a partial binding can be undone too.
    if (stream_ && camera_ >= 0) stream_->CameraConfig(camera_, 0);
    camera_ = -1;
    if (sink_) sink_->Detach();
    if (stream_ && cookie_) platform::UnadviseSink(stream_.get(), DIID__IRemotePlaybackStreamEvents, cookie_);
    cookie_ = 0;
    sink_.reset();
    stream_.reset();
}

HRESULT SingleChannelPlaybackView::SetPlaybackStream(IUnknown* m, long Camera) {
    Widget();
    Unbind();
    if (m) {
        camera_ = Camera;
        platform::ComPtr<IRemotePlaybackStream> stream;
        if (FAILED(m->QueryInterface(IID_IRemotePlaybackStream, stream.put_void())) || !stream) return E_FAIL;
        // Stored before the camera is switched on, so that the next Unbind can switch it off again
        // even if a later step here fails.
        stream_ = stream;
        // Binding also picks the camera's sound.
        if (FAILED(stream_->CameraConfig(Camera, 1)) || FAILED(stream_->AudioConfig(Camera))) return E_FAIL;
        sink_ = platform::MakeComObject<tovik::view::PlaybackStreamSink>();
        if (!sink_) return E_FAIL;
        // The callbacks hold the view by plain pointer, which is why Unbind detaches the sink and
        // the destructor begins with Unbind.
        sink_->onFrameReady = [this] { OnStreamFrameReady(); };
        sink_->onStateChanged = [this](RMPB_STATE o, RMPB_STATE n) { OnStreamStateChanged(o, n); };
        if (FAILED(platform::AdviseSink(stream_.get(), DIID__IRemotePlaybackStreamEvents, sink_.get(), &cookie_))) {
            cookie_ = 0;
            sink_->Detach();
            sink_.reset();
            return E_FAIL;
        }
    }
    Repaint();
    return S_OK;
}

// --- frames ---

void SingleChannelPlaybackView::OnStreamStateChanged(RMPB_STATE oldState, RMPB_STATE newState) {
    // A new run or a failure drops the old picture, so Paint shows black until a frame comes. A
    // pause keeps the last picture.
    if (newState == RMPB_STATE_INIT || newState == RMPB_STATE_CONNECTING || newState == RMPB_STATE_FAILED) {
        picture_ = QImage();
    }
    // A stream that pauses by itself has played out the recordings: no later
    // frame will end the range. Queued behind the frames already taken.
    if (downloadMode_ != 0 && newState == RMPB_STATE_PAUSE &&
        (oldState == RMPB_STATE_RUNNING || oldState == RMPB_STATE_AV_RUNNING || oldState == RMPB_STATE_BUFFERING)) {
        // By the time this message is handled, the earlier frames have been counted, and
        // EndAtPause can tell a finished range from an empty one.
        window_->Post(kStreamPaused, 0, 0);
    }
    Repaint();
}

void SingleChannelPlaybackView::OnStreamFrameReady() {
    // The local reference keeps the stream alive for the whole call, even if stream_ is reset
    // meanwhile.
    const platform::ComPtr<IRemotePlaybackStream> stream = stream_;
    if (!stream) return;
    DEVICE_IMAGE image;
    long camera = TOVIK_MAX_CHANNEL;
    // A null or oversized picture is skipped and takes no part in a download; the window is still
    // repainted with the previous one.
    if (SUCCEEDED(stream->NextFrame(&camera, &image)) && !image.Image.isNull() &&
        image.Image.width() <= tovik::view::kMaxPictureSide && image.Image.height() <= tovik::view::kMaxPictureSide) {
        const int W = image.Image.width();
        const int H = image.Image.height();
        if (picture_.width() != W || picture_.height() != H) picture_ = tovik::view::BlankPicture(W, H);
        if (stretch_) {
            // The settings are long and the parameters int. Where long has 64 bits, a rate of
            // 3000000000 becomes INT_MAX here instead of wrapping to a negative number.
            tovik::view::StretchPicture(
                image.Image,
                tovik::view::OffscreenZoomSource(W, H, static_cast<int>(std::clamp<long>(rate_, 1, INT_MAX)),
                                                 static_cast<int>(std::clamp<long>(zoomX_, 0, INT_MAX / 2)),
                                                 static_cast<int>(std::clamp<long>(zoomY_, 0, INT_MAX / 2))),
                picture_);
        } else {
            tovik::view::CopyPicture(image.Image, picture_);
        }
        const std::int64_t timeMs = std::llround(image.TimeStampMilliseconds);
        if (downloadMode_ == 1) {
            // The pixels as they are now: the stream writes its next frame
            // into the same picture before the queued step runs.
            AviFrame frame;
            // Reuses a pixel buffer that OnMessage gave back, which spares an allocation per
            // frame.
            if (!spare_.empty()) {
                frame.bgr = std::move(spare_.back());
                spare_.pop_back();
            }
            // The file gets the stream's picture, not picture_, so the digital zoom does not
            // affect an AVI download.
            tovik::view::PackBgr24(image.Image, frame.bgr);
            frame.width = W;
            frame.height = H;
            frame.timeMs = timeMs;
            window_->Post(kWriteAviFrame, 0, 0, platform::MakePayload<AviFrame>(std::move(frame)));
        } else if (downloadMode_ == 2) {
            // The stream writes the VQ5 file itself. The view needs just the frame's time, to
            // notice when the range has ended.
            window_->Post(kCheckVq5End, 0, 0, platform::MakePayload<std::int64_t>(timeMs));
        }
    }
    if (widget_) widget_->repaint();
}

void SingleChannelPlaybackView::Paint(QPainter& p, const QRect& r) {
    RMPB_STATE state = RMPB_STATE_INIT;
    const bool shown = stream_ && SUCCEEDED(stream_->get_State(&state)) && ShowsPicture(state) && !picture_.isNull();
    if (!shown) {
        p.fillRect(r, Qt::black);
        return;
    }
    // The picture is stretched over the whole window without keeping its proportions, and without
    // smoothing.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawImage(r, picture_);
}

// --- snapshots ---

HRESULT SingleChannelPlaybackView::Snapshot() {
    // A deep copy is needed because the next frame is written into picture_. With the zoom on,
    // picture_ holds the zoomed part, so that is what the snapshot shows.
    if (!picture_.isNull()) snapshot_ = picture_.copy();
    return S_OK;
}

HRESULT SingleChannelPlaybackView::SaveSnapshotPic(const std::string& savePath, SNAPSHOT_FORMAT format) {
    const char* kind = format == SNAPSHOT_FORMAT_JPEG ? "JPG" : format == SNAPSHOT_FORMAT_PNG ? "PNG" : nullptr;
    if (!kind) return E_FAIL;
    // A failed write is not reported: the control's contract says so.
    if (!snapshot_.isNull()) tovik::view::SavePictureFile(snapshot_, savePath, kind);
    return S_OK;
}

// --- downloads ---

HRESULT SingleChannelPlaybackView::StartDownload(int mode, const std::string& savePath, const std::string& YYMMDD,
                                                 long startHour, long startMinute, long startSecond, long Daylight,
                                                 long Catched_Minute) {
    // S_FALSE passes a SUCCEEDED test, so a caller has to compare with S_OK to learn that nothing
    // was started.
    if (camera_ < 0 || !stream_) return S_FALSE;
    platform::DateParts parts;
    if (!ParseDay(YYMMDD, &parts.year, &parts.month, &parts.day)) return E_INVALIDARG;
    // The limits lie just outside the clock's ranges, so a wrong value still reaches PartsToDate
    // as wrong. With a 64-bit long, a plain cast would turn hour 4294967303 into 7; here it
    // becomes 24.
    parts.hour = static_cast<int>(std::clamp<long>(startHour, -1, 24));
    parts.minute = static_cast<int>(std::clamp<long>(startMinute, -1, 60));
    parts.second = static_cast<int>(std::clamp<long>(startSecond, -1, 60));
    const std::optional<DATE> start = platform::PartsToDate(parts);
    if (!start) return E_INVALIDARG;

    // The download's state is set before the stream is told to seek, so a frame from the new
    // position already finds its mode, start and length.
    downloadMode_ = mode;
    path_ = savePath;
    minutes_ = Catched_Minute;
    start_ = *start;
    // Converts days to milliseconds since 1970, the scale InRange compares frame times on.
    // 2000-01-01 is day 36526: 10957 days later, or 946684800000 ms. Rounding removes the error of
    // the fractional day.
    startMs_ = std::llround((*start - kUnixEpochDate) * kMsPerDay);
    framesTaken_ = 0;
    const platform::ComPtr<IRemotePlaybackStream> stream = stream_;
    if (mode == 1) {
        // The AVI file is not opened yet, because its frame size is known only when the first
        // frame arrives.
        openAtNextFrame_ = true;
        stream->Seek(start_, static_cast<_DST_TYPE>(Daylight));
        stream->put_PlaySpeed(RMPB_PLAY_SPEED_RATE_UNLIMTED);
    } else {
        stream->Seek(start_, static_cast<_DST_TYPE>(Daylight));
        stream->put_PlaySpeed(RMPB_PLAY_SPEED_RATE_8_000);
        stream->StartDownloadVq5(path_, start_, static_cast<int>(std::clamp<long>(minutes_, INT_MIN, INT_MAX)));
    }
    return S_OK;
}

HRESULT SingleChannelPlaybackView::DownloadToAvi(const std::string& savePath, const std::string& YYMMDD,
                                                 long startHour, long startMinute, long startSecond, long Daylight,
                                                 long Catched_Minute) {
    return StartDownload(1, savePath, YYMMDD, startHour, startMinute, startSecond, Daylight, Catched_Minute);
}

HRESULT SingleChannelPlaybackView::DownloadToVq5(const std::string& savePath, const std::string& YYMMDD,
                                                 long startHour, long startMinute, long startSecond, long Daylight,
                                                 long Catched_Minute) {
    return StartDownload(2, savePath, YYMMDD, startHour, startMinute, startSecond, Daylight, Catched_Minute);
}

bool SingleChannelPlaybackView::InRange(std::int64_t timeMs) const {
    // The end is inclusive: for 2 minutes a frame 120000 ms after the start is in, one at 120001
    // ms is out. Frames before the start give a negative distance and count as in. Widening before
    // the multiplication avoids overflow.
    return static_cast<std::int64_t>(minutes_) * 60000 >= timeMs - startMs_;
}

void SingleChannelPlaybackView::EndDownload(DOWNLOAD_EXECSTATE outcome, bool cancelled) {
    // The download is over before the stream stops: Stop runs the caller's
    // events while it waits, and frames queued behind this one must find
    // nothing to do.
    const bool capturing = downloadMode_ == 2;
    downloadMode_ = 0;
    openAtNextFrame_ = false;
    // The AVI writer is destroyed before the outcome is announced, so a handler that hears of the
    // end no longer finds the file being written.
    writer_.reset();
    // The handlers run during Stop may unbind the view; the local reference keeps the stream alive
    // until Stop returns.
    const platform::ComPtr<IRemotePlaybackStream> stream = stream_;
    if (stream) {
        if (cancelled) {
            // A cancelled capture leaves no file that looks finished.
            stream->AbortDownloadVq5();
        } else if (capturing && stream->StopDownloadVq5() != S_OK) {
            // Nothing was saved (no frame, another codec, a failed write):
            // the stream tells why.
            outcome = RMPV_DL_STATE_CANCELED;
        }
        stream->Stop();
    }
    // Comes last because a handler may start a new download at once, and its state must not be
    // cleared by the end of this one.
    Notify(outcome);
}

void SingleChannelPlaybackView::WriteAviFrame(AviFrame& frame) {
    // Drops frames that were still queued when their download ended.
    if (downloadMode_ != 1) return;
    if (openAtNextFrame_) {
        writer_.reset();
        // The writer stays local until its video stream exists, since the handler told of INIT may
        // end the download in between. writer_ then never holds a half-opened file.
        auto writer = std::make_unique<CStreamToAvi>();
        if (!writer->Init(nullptr, path_)) {
            EndDownload(RMPV_DL_STATE_CANCELED);
            return;
        }
        Notify(RMPV_DL_STATE_INIT);
        if (downloadMode_ != 1) return;
        if (!writer->CreateVideoStream(frame.width, frame.height, frame.width, frame.height, false)) {
            EndDownload(RMPV_DL_STATE_CANCELED);
            return;
        }
        writer_ = std::move(writer);
        openAtNextFrame_ = false;
        Notify(RMPV_DL_STATE_READY);
        // A handler that stops and restarts an AVI download leaves mode 1 but no writer. The new
        // download opens its own file at a later frame.
        if (downloadMode_ != 1 || !writer_) return;
    }
    // The first frame past the range ends the download and is not written.
    if (!InRange(frame.timeMs)) {
        EndDownload(RMPV_DL_STATE_FINISHED);
        return;
    }
    // Frames before the start count from it.
    const std::int64_t elapsed = std::clamp<std::int64_t>(frame.timeMs - startMs_, 0, INT_MAX);
    long written = 0;
    // The file has one frame size, so a frame of another size ends the download as cancelled, just
    // like a failed write.
    const bool stored = frame.width == writer_->TargetWidth() && frame.height == writer_->TargetHeight() &&
                        writer_->PushVideo(frame.bgr.data(), static_cast<int>(frame.bgr.size()),
                                           static_cast<int>(elapsed), true, &written);
    if (!stored) {
        EndDownload(RMPV_DL_STATE_CANCELED);
        return;
    }
    ++framesTaken_;
    Notify(RMPV_DL_STATE_DOWNLOADING);
}

void SingleChannelPlaybackView::CheckVq5End(std::int64_t timeMs) {
    if (downloadMode_ != 2) return;
    // A capture that takes no more frames (another codec, a failed write)
    // ends now, not after the rest of the range has played.
    VQ5_CAPTURE_RESULT result = VQ5_CAPTURE_NONE;
    const platform::ComPtr<IRemotePlaybackStream> stream = stream_;
    if (stream && SUCCEEDED(stream->get_DownloadVq5Result(&result, nullptr)) &&
        (result == VQ5_CAPTURE_NOT_MPEG4 || result == VQ5_CAPTURE_WRITE_FAILED)) {
        // FINISHED is provisional: EndDownload changes it to CANCELED unless StopDownloadVq5
        // returns S_OK.
        EndDownload(RMPV_DL_STATE_FINISHED);
        return;
    }
    if (InRange(timeMs)) {
        // Counted for EndAtPause, which reports a range without frames as cancelled.
        ++framesTaken_;
        Notify(RMPV_DL_STATE_DOWNLOADING);
        return;
    }
    EndDownload(RMPV_DL_STATE_FINISHED);
}

void SingleChannelPlaybackView::EndAtPause() {
    // The pause message may arrive after a frame has already ended the download; the outcome is
    // then not reported twice.
    if (downloadMode_ == 0) return;
    EndDownload(framesTaken_ > 0 ? RMPV_DL_STATE_FINISHED : RMPV_DL_STATE_CANCELED);
}

void SingleChannelPlaybackView::OnMessage(platform::Message& msg) {
    switch (msg.message) {
    case kWriteAviFrame:
        if (AviFrame* frame = platform::PayloadAs<AviFrame>(msg)) {
            // The frame is passed by reference and its pixels are only read, so the buffer can be
            // kept afterwards. At most four are held for reuse.
            WriteAviFrame(*frame);
            // The buffer serves a later frame.
            if (spare_.size() < 4) spare_.push_back(std::move(frame->bgr));
        }
        break;
    case kCheckVq5End:
        if (std::int64_t* t = platform::PayloadAs<std::int64_t>(msg)) CheckVq5End(*t);
        break;
    case kStreamPaused:
        EndAtPause();
        break;
    default:
        break;
    }
}

HRESULT SingleChannelPlaybackView::StopDownloadToAvi() {
    // Also ends a VQ5 capture, removing what it wrote.
    EndDownload(RMPV_DL_STATE_CANCELED, true);
    return S_OK;
}

// --- digital zoom ---

HRESULT SingleChannelPlaybackView::get_StretchImage(VARIANT_BOOL* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = stretch_;
    return S_OK;
}

HRESULT SingleChannelPlaybackView::put_StretchImage(VARIANT_BOOL newVal) {
    // No repaint is asked for: the zoom is applied when a frame is taken, so a new setting shows
    // with the next frame.
    stretch_ = newVal;
    return S_OK;
}

HRESULT SingleChannelPlaybackView::get_StretchImageRate(long* percentageRate) {
    if (percentageRate) *percentageRate = rate_;
    return S_OK;
}

HRESULT SingleChannelPlaybackView::put_StretchImageRate(long percentageRate) {
    // Zero and negative rates are ignored with S_OK, and the old rate stays.
    if (percentageRate > 0) rate_ = percentageRate;
    return S_OK;
}

HRESULT SingleChannelPlaybackView::ZoomCenterSet(long percentageX, long percentageY) {
    // Both values must be positive or neither is taken.
    if (percentageX > 0 && percentageY > 0) {
        zoomX_ = percentageX;
        zoomY_ = percentageY;
    }
    return S_OK;
}

namespace tovik {

// Views are created unbound; SetPlaybackStream gives them their stream.
HRESULT CreateSingleChannelPlaybackView(IUnknown* outer, const IID& iid, void** ppv) {
    return platform::CreateComInstance<SingleChannelPlaybackView>(outer, iid, ppv);
}

}  // namespace tovik
