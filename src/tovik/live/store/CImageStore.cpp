#include "tovik/live/store/CImageStore.h"

#include <QScopeGuard>
#include <QtEndian>

#include "dorvex/codec/video_decoder.h"

#include <cstring>
#include <memory>

namespace tovik {

namespace {

// Video payload layout.
constexpr std::size_t kHandlerAt = 0;
constexpr std::size_t kCameraAt = 4;
constexpr std::size_t kWidthAt = 5;
constexpr std::size_t kHeightAt = 9;
constexpr std::size_t kTimeAt = 13;
constexpr std::size_t kZoneAt = 17;
constexpr std::size_t kFrameAt = 21;
constexpr std::size_t kTrailerBytes = 5;

constexpr uint32_t kMaxWidth = 2560;
constexpr uint32_t kMaxHeight = 1920;
constexpr int kMaxLiveImages = 192;
constexpr int kFirstApiWithOverlays = 141;
// The time-zone word's top 12 bits count minutes east of UTC plus 1441;
// 0 means the time is UTC.
constexpr int kZoneBias = 1441;

struct PictureDeleter {
    void operator()(iop_yuv420_t* p) const { iop_yuv420_destroy(p); }
};

}  // namespace

CImageStore::CImageStore(NoticeCallback notify, platform::Clock& clock) : notify_(std::move(notify)), status_(clock) {
    for (Camera& cam : cameras_) cam.decoder = video_decoder_ffmpeg_mpeg4_create();
}

CImageStore::~CImageStore() {
    for (Camera& cam : cameras_) {
        CAMERA_IMAGE* current = nullptr;
        {
            std::lock_guard<std::mutex> hold(cam.lock);
            current = cam.current;
            cam.current = nullptr;
        }
        ReleaseCameraImage(current);
        video_decoder_destroy(&cam.decoder);
    }
}

void CImageStore::SetCameraWanted(int camera, bool wanted) {
    if (camera >= 0 && camera < TOVIK_MAX_CHANNEL) cameras_[camera].wanted = wanted;
}

bool CImageStore::CameraWanted(int camera) const {
    return camera >= 0 && camera < TOVIK_MAX_CHANNEL && cameras_[camera].wanted;
}

void CImageStore::SetCameraHandler(int camera, int32_t handler) {
    if (camera >= 0 && camera < TOVIK_MAX_CHANNEL) cameras_[camera].handler = handler;
}

int32_t CImageStore::CameraHandler(int camera) const {
    return camera >= 0 && camera < TOVIK_MAX_CHANNEL ? cameras_[camera].handler.load() : -1;
}

bool CImageStore::SetCameraDeinterlace(int camera, int type) {
    if (camera < 0 || camera >= TOVIK_MAX_CHANNEL) return false;
    if (type != CAMERA_DEINTERLACE_DISABLE && type != CAMERA_DEINTERLACE_EVEN_ONLY) return false;
    cameras_[camera].deinterlace = type;
    return true;
}

bool CImageStore::SetCameraPictureSize(int camera, int width, int height) {
    if (camera < 0 || camera >= TOVIK_MAX_CHANNEL) return false;
    const bool own = width == 0 && height == 0;
    if (!own && (width < kMinPictureSide || height < kMinPictureSide || uint32_t(width) > kMaxWidth ||
                 uint32_t(height) > kMaxHeight)) {
        return false;
    }
    cameras_[camera].pictureSize = own ? 0u : (uint32_t(width) << 16 | uint32_t(height));
    return true;
}

void CImageStore::SetDecoderEnabled(bool enabled) {
    decoderEnabled_ = enabled;
}

void CImageStore::SetStopping(bool stopping) {
    stopping_ = stopping;
}

void CImageStore::OnStatusPacket(uint8_t type, const uint8_t* payload, std::size_t length) {
    bool changed = false;
    switch (type) {
        case 2:
            changed = status_.ApplyStatusPacket16(payload, length);
            break;
        case 4:
            changed = status_.ApplyStatusPacket32(payload, length);
            break;
        case 5:
            changed = status_.ApplyStatusPacket64(payload, length);
            break;
        default:
            return;
    }
    if (changed && notify_) notify_(STORE_NOTICE_STATUS_CHANGED, 0);
}

void CImageStore::OnVideoPacket(const uint8_t* payload, std::size_t length) {
    if (!payload || length < kFrameAt + kTrailerBytes) return;
    const int camera = payload[kCameraAt];
    if (camera >= TOVIK_MAX_CHANNEL) return;
    Camera& cam = cameras_[camera];
    if (!cam.wanted) return;

    const uint32_t rawTime = qFromLittleEndian<quint32>(payload + kTimeAt);
    serverTime_ = rawTime;
    // The time stays unsigned: a DVR clock after 2038 is not a negative time.
    int64_t timeSeconds = rawTime;
    int flags = 0;
    const uint32_t zone = qFromLittleEndian<quint32>(payload + kZoneAt) >> 20;
    if (zone != 0) {
        timeSeconds += (int64_t(zone) - kZoneBias) * 60;
        flags |= IMAGE_FEATURE_LOCAL_TIMESTAMP;
    }
    if (status_.ApiVersion() >= kFirstApiWithOverlays) flags |= IMAGE_DRAW_TIME | IMAGE_SHOW_CAMERA_NAME;

    const uint32_t width = qFromLittleEndian<quint32>(payload + kWidthAt);
    const uint32_t height = qFromLittleEndian<quint32>(payload + kHeightAt);
    if (width == 0 || height == 0 || width > kMaxWidth || height > kMaxHeight) return;

    // A frame of an earlier play of the camera is neither counted nor decoded.
    if (!cam.decoder || int32_t(qFromLittleEndian<quint32>(payload + kHandlerAt)) != cam.handler) return;
    // A frame counts once it is handled, its picture stored or not: whoever
    // sees it counted finds that picture (or the one it replaced) in place.
    const auto counted = qScopeGuard([&] {
        if (!stopping_) status_.CountFrame(uint32_t(length - kFrameAt), camera);
    });
    if (!decoderEnabled_ || stopping_) return;

    // Every frame is decoded, even of a camera that is not shown, so that the
    // decoder keeps its reference pictures for the frames that follow.
    video_decoder_io_t io{payload + kFrameAt, int(length - kFrameAt - kTrailerBytes), nullptr};
    video_decoder_decode(cam.decoder, &io);
    const std::unique_ptr<iop_yuv420_t, PictureDeleter> picture(io.image);
    if (!picture) return;
    // The picture's own size decides what is stored; a header that claims
    // another size is not trusted.
    if (uint32_t(picture->width) != width || uint32_t(picture->height) != height) return;
    if (stopping_ || status_.CameraStatus(camera) != CAMERA_STATUS_NORMAL) return;

    if (liveImages_ > kMaxLiveImages) {
        // Refused: the notice makes the container show the previous picture.
        if (notify_) notify_(STORE_NOTICE_NEW_IMAGE, camera);
        return;
    }
    // Half-height pictures (one field of an interlaced camera) are shown at
    // twice their height; a container that asked for the size it shows the
    // camera at gets them scaled here, off its own thread.
    int outWidth = picture->width;
    int outHeight = picture->height < picture->width / 2 ? picture->height * 2 : picture->height;
    const uint32_t wantedSize = cam.pictureSize;
    const bool scaled = wantedSize != 0;
    if (scaled) {
        outWidth = int(wantedSize >> 16);
        outHeight = int(wantedSize & 0xFFFF);
    }
    const bool evenOnly = cam.deinterlace == CAMERA_DEINTERLACE_EVEN_ONLY;
    if (evenOnly && scaled) {
        // A scaled picture mixes neighbouring rows: the odd field goes
        // before scaling, from the brightness the fields differ in.
        uint8_t* luma = picture->data;
        for (int y = 0; y + 1 < picture->height; y += 2) {
            std::memcpy(luma + (y + 1) * picture->width, luma + y * picture->width, picture->width);
        }
    }
    CAMERA_IMAGE* image = CreateCameraImage(outWidth, outHeight, timeSeconds, flags);
    if (!image) return;
    if (!ConvertInto(cam, *picture, image, scaled)) {
        pool_.Recycle(image);
        return;
    }
    if (evenOnly && !scaled) DeinterlaceLineDouble(image);
    StoreCameraImage(camera, image);
    if (notify_) notify_(STORE_NOTICE_NEW_IMAGE, camera);
}

bool CImageStore::ConvertInto(Camera& cam, const iop_yuv420_t& picture, CAMERA_IMAGE* image, bool scaled) {
    const int w = picture.width;
    const int h = picture.height;
    platform::Yuv420Planes planes;
    planes.y = picture.data;
    planes.u = picture.data + w * h;
    planes.v = picture.data + w * h * 5 / 4;
    planes.yStride = w;
    planes.uStride = w / 2;
    planes.vStride = w / 2;
    planes.width = w;
    planes.height = h;
    planes.fullRange = picture.full_range != 0;
    QImage& out = image->picture;
    // Shown sizes are near the frame's own: a linear filter is enough there
    // and costs the read thread a fraction of the finer ones.
    return cam.converter.Convert(planes, out.bits(), int(out.bytesPerLine()), out.width(), out.height(),
                                 platform::PackedFormat::Rgb32,
                                 scaled ? platform::ScaleFilter::Linear : platform::ScaleFilter::Lanczos,
                                 image->capacity);
}

CAMERA_IMAGE* CImageStore::CreateCameraImage(int width, int height, int64_t timeSeconds, int featureFlags) {
    CAMERA_IMAGE* image = pool_.Acquire(width, height);
    if (!image) return nullptr;
    image->timeSeconds = timeSeconds;
    image->featureFlags = featureFlags;
    return image;
}

void CImageStore::StoreCameraImage(int camera, CAMERA_IMAGE* image) {
    if (!image) return;
    if (camera < 0 || camera >= TOVIK_MAX_CHANNEL || liveImages_ > kMaxLiveImages) {
        pool_.Recycle(image);
        return;
    }
    Camera& cam = cameras_[camera];
    CAMERA_IMAGE* previous = nullptr;
    {
        std::lock_guard<std::mutex> hold(cam.lock);
        previous = cam.current;
        image->refCount.fetch_add(1);
        cam.current = image;
        liveImages_.fetch_add(1);
    }
    ReleaseCameraImage(previous);
}

void CImageStore::ReleaseCameraImage(CAMERA_IMAGE* image) {
    if (!image) return;
    if (image->refCount.fetch_sub(1) == 1) {
        liveImages_.fetch_sub(1);
        pool_.Recycle(image);
    }
}

ImageBorrow CImageStore::DeviceImageGet(int camera, DEVICE_IMAGE* out) {
    if (camera < 0 || camera >= TOVIK_MAX_CHANNEL || !out) return ImageBorrow::BadArgument;
    Camera& cam = cameras_[camera];
    std::lock_guard<std::mutex> hold(cam.lock);
    CAMERA_IMAGE* image = cam.current;
    if (!image) return ImageBorrow::NoImage;
    int32_t eventFlags = 0;
    CAMERA_RECORD_STATUS recordStatus = CAMERA_RECORD_NOSUPPORT;
    status_.CameraMarks(camera, &eventFlags, &recordStatus);
    image->refCount.fetch_add(1);
    // Lent as a copy of the record's picture: the pixels stay out of the
    // pool for as long as the container keeps any copy of it.
    out->Source = image;
    out->Camera = camera;
    out->FeatureFlags = image->featureFlags;
    out->EventFlags = eventFlags;
    out->RecordStatus = recordStatus;
    out->Width = image->width;
    out->Height = image->height;
    out->Image = image->picture;
    out->TimeStampSeconds = double(image->timeSeconds);
    return ImageBorrow::Ok;
}

bool CImageStore::DeviceImageRelease(DEVICE_IMAGE* image) {
    if (!image) return false;
    CAMERA_IMAGE* source = image->Source;
    image->Source = nullptr;
    image->Image = QImage();
    ReleaseCameraImage(source);
    return true;
}

}  // namespace tovik
