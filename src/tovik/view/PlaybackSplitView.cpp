/*
 * Connects one playback stream to a split view. SetPlaybackStream advises a sink whose handler
 * pulls each frame into the camera's bitmap, from which painting, snapshots and the digital zoom
 * calls work. The stream pointer, the sink and the cookie belong together: Disconnect ends the
 * event connection but leaves the stream bound, so callers reset the stream afterwards when they
 * mean to let it go. Camera numbers from outside are range-checked before they index the bitmaps.
 */
#include "tovik/view/PlaybackSplitView.h"

#include "platform/ConnectionPoint.h"
#include "tovik/view/PictureCopy.h"
#include "tovik/view/PlaybackStreamSink.h"

#include <QCursor>
#include <QPainter>

#include <algorithm>
#include <climits>

namespace tovik::view {

namespace {

// The unsigned cast turns a negative number into a huge one, so a single comparison rejects both
// -1 and numbers past the end.
bool OutOfPlaybackRange(long v) { return static_cast<unsigned long>(v) >= static_cast<unsigned long>(kWindowCount); }

// COM guarantees a stable pointer only for IUnknown; two other interface pointers of one object
// may differ, so both sides are asked for IUnknown before comparing.
bool SameObject(IUnknown* a, IUnknown* b) {
    platform::ComPtr<IUnknown> ua;
    platform::ComPtr<IUnknown> ub;
    a->QueryInterface(IID_IUnknown, ua.put_void());
    b->QueryInterface(IID_IUnknown, ub.put_void());
    return ua && ua.get() == ub.get();
}

}  // namespace

PlaybackSplitView::PlaybackSplitView(QWidget* parent, platform::Clock& clock)
    : SplitView(parent, clock, kPlaybackZoomMode) {
    // Virtual calls made while SplitView is being constructed cannot reach this class's overrides,
    // so the first layout is built here.
    LayOut(mode_);
    UpdateUncovered();
}

PlaybackSplitView::~PlaybackSplitView() {
    // Must run while stream_ is still set, since the sink is unadvised through it.
    Disconnect();
    stream_.reset();
}

void PlaybackSplitView::Disconnect() {
    // Handlers are cleared first: the stream may keep its own reference to the sink, and
    // onFrameReady captures a bare this.
    if (sink_) sink_->Detach();
    if (stream_ && cookie_) platform::UnadviseSink(stream_.get(), DIID__IRemotePlaybackStreamEvents, cookie_);
    cookie_ = 0;
    sink_.reset();
}

// --- the playback view's side of SplitView ---

int PlaybackSplitView::WindowCount(int mode) const { return PlaybackSplitWindows(mode); }

// The zoom mode itself is not settable; only modes 0 to 2 pass.
bool PlaybackSplitView::SettableMode(int mode) const { return mode >= 0 && mode < kPlaybackZoomMode; }

void PlaybackSplitView::LayOut(int mode) { BuildPlaybackLayout(mode, layout_); }

void PlaybackSplitView::DrawPicture(QPainter& p, int ch, int W, int H) {
    if (OutOfPlaybackRange(ch)) {
        p.fillRect(QRect(0, 0, W, H), Qt::black);
        return;
    }
    bitmaps_[ch].BlitTo(p, W, H);
}

// Does nothing without a stream. When a double click enlarges camera 3 with audio open,
// AudioConfig(3) is called, and AudioConfig(-1) when it shrinks again.
void PlaybackSplitView::ZoomSwitched(long ch, bool on, bool byDoubleClick) {
    if (!stream_) return;
    // Leaving through ChangeScreenMode always silences the camera; a double
    // click follows the operator's audio switch.
    if (!byDoubleClick) {
        stream_->AudioConfig(-1);
    } else if (audio_ == AUDIO_STATUS_OPEN) {
        stream_->AudioConfig(on ? ch : -1);
    }
}

std::optional<SplitView::Fitted> PlaybackSplitView::FittedPicture() const {
    // The one window of mode 0 is fitted like the zoom mode, at its size.
    if (mode_ == 0) return Fitted{ChannelAt(0), 1.0, false, false};
    return SplitView::FittedPicture();
}

// --- frames ---

void PlaybackSplitView::OnStreamFrameReady() {
    // The container may unbind from inside OnReceivedImage.
    const platform::ComPtr<IRemotePlaybackStream> stream = stream_;
    if (!stream) return;
    DEVICE_IMAGE image;
    long camera = TOVIK_MAX_CHANNEL;
    // A failed fetch or an empty picture ends here, before the bitmap, the repaint or the event.
    if (FAILED(stream->NextFrame(&camera, &image)) || image.Image.isNull()) return;
    // The stream's picture carries its size; the record's fields follow it.
    image.Width = image.Image.width();
    image.Height = image.Image.height();
    const int w = image.Width;
    const int h = image.Height;
    // Both sides must be larger: from 320 x 240, a 640 x 480 frame raises the compose size, while
    // 640 x 240 does not. In the zoom mode the size stays put, as it is also the reference the
    // zoom is measured against.
    if (w > compose_.width() && h > compose_.height() && w <= kMaxPictureSide && h <= kMaxPictureSide &&
        !IsZoomMode()) {
        compose_ = QSize(w, h);
        update();
    }
    if (!OutOfPlaybackRange(camera)) bitmaps_[camera].CopyFrom(image);
    RepaintChannel(static_cast<int>(camera));
    // Comes last because the handler may rebind or clear the stream; no member is used after it.
    FireTo(events_, [&](PlaybackViewEvents& s) { s.OnReceivedImage(camera, image); });
}

// --- binding ---

HRESULT PlaybackSplitView::SetPlaybackStream(IUnknown* m, long Camera) {
    if (!m) {
        update();
        return S_OK;
    }
    platform::ComPtr<IRemotePlaybackStream> stream;
    // Checked before the old binding is touched, so an object of the wrong kind leaves the current
    // stream running.
    if (FAILED(m->QueryInterface(IID_IRemotePlaybackStream, stream.put_void())) || !stream) return E_FAIL;
    if (stream_ && !SameObject(stream_.get(), stream.get())) {
        // One stream at a time: the one bound before stops reaching us.
        Disconnect();
        stream_.reset();
    }
    if (!stream_) stream_ = stream;
    // Drops the earlier connection of the same stream; with two sinks advised, one frame would be
    // announced twice.
    if (cookie_) Disconnect();
    if (FAILED(stream_->CameraConfig(Camera, 1))) return E_FAIL;
    sink_ = platform::MakeComObject<PlaybackStreamSink>();
    if (!sink_) return E_FAIL;
    sink_->onFrameReady = [this] { OnStreamFrameReady(); };
    // If advising fails, the half-made connection is undone here, so a zero cookie and an empty
    // sink go together.
    if (FAILED(platform::AdviseSink(stream_.get(), DIID__IRemotePlaybackStreamEvents, sink_.get(), &cookie_))) {
        cookie_ = 0;
        sink_->Detach();
        sink_.reset();
        return E_FAIL;
    }
    update();
    return S_OK;
}

// The argument is ignored, as there is at most one bound stream. Clearing without one still
// succeeds and only repaints.
HRESULT PlaybackSplitView::ClearPlaybackStream(IUnknown*) {
    if (stream_) {
        // This reference keeps the stream alive through the calls below, even if one of them leads
        // back here and resets stream_.
        const platform::ComPtr<IRemotePlaybackStream> stream = stream_;
        stream->Pause();
        Disconnect();
        for (long i = 0; i < kWindowCount; ++i) stream->CameraConfig(i, 0);
        for (COffscreenBitmap& b : bitmaps_) b.Clear();
        // Undoes drag swaps, so the next stream starts with camera i in window i.
        for (int i = 0; i < kWindowCount; ++i) posMap_[i] = i;
        stream_.reset();
    }
    update();
    return S_OK;
}

// --- sound ---

HRESULT PlaybackSplitView::get_AudioStatus(AUDIO_STATUS* pVal) {
    if (!pVal) return E_POINTER;
    *pVal = audio_;
    return S_OK;
}

HRESULT PlaybackSplitView::put_AudioStatus(AUDIO_STATUS newVal) {
    RMPB_STATE state = RMPB_STATE_INIT;
    const bool known = stream_ && SUCCEEDED(stream_->get_State(&state));
    // Stored before any check, so the choice is kept even when this call returns E_FAIL, and the
    // next double-click zoom follows it.
    audio_ = newVal;
    // Outside the zoom mode, or while the stream is paused, the new value is only remembered and
    // no AudioConfig call is made.
    if (!IsZoomMode() || (known && state == RMPB_STATE_PAUSE)) return S_OK;
    if (!stream_) return E_FAIL;
    if (newVal == AUDIO_STATUS_OPEN) return stream_->AudioConfig(ChannelAt(selected_));
    if (newVal == AUDIO_STATUS_CLOSE) return stream_->AudioConfig(-1);
    return E_FAIL;
}

// --- snapshots ---

HRESULT PlaybackSplitView::Snapshot() {
    // Replaces the previous snapshot with a fixed 640 x 480 one. Each camera is first drawn at the
    // compose size into one reused image, then scaled into its window's share.
    snapshot_ = BlankPicture(640, 480);
    QImage compose = BlankPicture(compose_.width(), compose_.height());
    const auto composeCamera = [&](int ch) {
        if (OutOfPlaybackRange(ch)) {
            compose.fill(Qt::black);
        } else {
            bitmaps_[ch].BlitTo(compose);
        }
    };
    QPainter p(&snapshot_);
    if (IsZoomMode()) {
        composeCamera(ChannelAt(selected_));
        p.drawImage(snapshot_.rect(), compose);
        return S_OK;
    }
    const int count = WindowCount(mode_);
    for (int k = 0; k < count; ++k) {
        const LayoutRect& r = layout_.rect[k];
        composeCamera(posMap_[k]);
        // In mode 1 the last window has left and top 0.5, giving a target of 320 x 240 at (320,
        // 240).
        const QRect target(static_cast<int>(r.left * 640), static_cast<int>(r.top * 480),
                           static_cast<int>((r.right - r.left) * 640), static_cast<int>((r.bottom - r.top) * 480));
        p.drawImage(target, compose);
    }
    return S_OK;
}

HRESULT PlaybackSplitView::SaveSnapshotPic(const std::string& savePath, SNAPSHOT_FORMAT format) {
    // An unknown format is the only failure; with no snapshot taken, nothing is written and the
    // result is still S_OK.
    const char* kind = format == SNAPSHOT_FORMAT_JPEG ? "JPG" : format == SNAPSHOT_FORMAT_PNG ? "PNG" : nullptr;
    if (!kind) return E_FAIL;
    // A failed write is not reported: the control's contract says so.
    if (!snapshot_.isNull()) tovik::view::SavePictureFile(snapshot_, savePath, kind);
    return S_OK;
}

HRESULT PlaybackSplitView::SnapShotEx(long Camera, QImage* Picture, long* Width, long* Height) {
    if (OutOfPlaybackRange(Camera)) return E_FAIL;
    if (!Width || !Height) return E_POINTER;
    const COffscreenBitmap& bitmap = bitmaps_[Camera];
    // A null Picture makes this a size query: the bitmap's own size is returned and no pixels are
    // drawn.
    if (!Picture) {
        *Width = bitmap.width();
        *Height = bitmap.height();
        return S_OK;
    }
    if (*Width <= 0 || *Height <= 0 || *Width > kMaxPictureSide || *Height > kMaxPictureSide) return E_INVALIDARG;
    const int w = static_cast<int>(*Width);
    const int h = static_cast<int>(*Height);
    QImage drawn = BlankPicture(w, h);
    bitmap.BlitTo(drawn);
    // A picture too small in either direction is replaced by one of w x h. A larger one keeps its
    // size, and its pixels outside the top-left w x h stay unchanged.
    if (Picture->width() < w || Picture->height() < h) {
        *Picture = drawn;
    } else {
        QPainter p(Picture);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(0, 0), drawn);
    }
    return S_OK;
}

// --- digital zoom ---

HRESULT PlaybackSplitView::get_StretchImage(long Camera, VARIANT_BOOL* pVal) {
    if (OutOfPlaybackRange(Camera)) return E_FAIL;
    if (!pVal) return E_POINTER;
    *pVal = bitmaps_[Camera].zoom ? 1 : 0;
    return S_OK;
}

HRESULT PlaybackSplitView::SetStretchImage(long Camera, VARIANT_BOOL newVal) {
    if (OutOfPlaybackRange(Camera)) return E_FAIL;
    bitmaps_[Camera].zoom = newVal != 0;
    return S_OK;
}

HRESULT PlaybackSplitView::get_StretchImageRate(long Camera, long* percentageRate) {
    if (OutOfPlaybackRange(Camera)) return E_FAIL;
    // A null pointer is tolerated here, unlike in get_StretchImage.
    if (percentageRate) *percentageRate = bitmaps_[Camera].zoomRate;
    return S_OK;
}

HRESULT PlaybackSplitView::SetStretchImageRate(long Camera, long percentageRate) {
    if (OutOfPlaybackRange(Camera)) return E_FAIL;
    // Zero and negative rates are ignored with S_OK. The cap matters where long is 64 bits wide
    // and would not fit the 32-bit field.
    if (percentageRate > 0) bitmaps_[Camera].zoomRate = static_cast<int32_t>(std::min<long>(percentageRate, INT32_MAX));
    return S_OK;
}

HRESULT PlaybackSplitView::ZoomCenterSet(long Camera, float percentageX, float percentageY) {
    if (OutOfPlaybackRange(Camera)) return E_FAIL;
    // A negative or NaN value in either direction leaves both centres as they were. The caps below
    // keep the float-to-int casts in range, and 33.9 is kept as 33.
    if (percentageX >= 0 && percentageY >= 0) {
        // Whole percentages, as the bitmap keeps them.
        bitmaps_[Camera].zoomX = static_cast<int32_t>(std::min(percentageX, static_cast<float>(INT32_MAX / 2)));
        bitmaps_[Camera].zoomY = static_cast<int32_t>(std::min(percentageY, static_cast<float>(INT32_MAX / 2)));
    }
    return S_OK;
}

HRESULT PlaybackSplitView::GetImagePos(long Camera, float* percentageX, float* percentageY) {
    if (OutOfPlaybackRange(Camera)) return E_FAIL;
    if (!percentageX || !percentageY) return E_POINTER;
    const QPoint at = Cursor().value_or(mapFromGlobal(QCursor::pos()));
    // A reference, so a fit computed below is stored in the layout and later calls can reuse it.
    LayoutRect& shown = layout_.rect[kZoomEntry];
    if (shown.top == 0 || shown.left == 0 || shown.right == 0 || shown.bottom == 0) {
        // Nothing fitted yet: the selected window's picture at its own size.
        // Without a selected window there is no picture to fit.
        const int ch = ChannelAt(selected_);
        if (OutOfPlaybackRange(ch)) return E_FAIL;
        shown = FitPicture(width(), height(), bitmaps_[ch].width(), bitmaps_[ch].height(),
                           zoomIndex_ == kFullZoomIndex);
    }
    const COffscreenBitmap& b = bitmaps_[Camera];
    // The final false turns clamping off: a cursor beside the picture gives values below 0 or
    // above 100.
    ImagePosition(shown, width() + 1, height() + 1, static_cast<int16_t>(at.x()), static_cast<int16_t>(at.y()),
                  b.zoomRate, static_cast<float>(b.zoomX), static_cast<float>(b.zoomY), percentageX, percentageY,
                  false);
    return S_OK;
}

}  // namespace tovik::view
