#pragma once

#include "platform/imaging/Yuv420Converter.h"
#include "tovik/live/store/CameraImage.h"
#include "tovik/live/store/StreamStatusBlock.h"
#include "tovik/typelib/StreamTypes.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

struct video_decoder_t;
struct iop_yuv420_t;

namespace tovik {

// Notices the store raises; the data link posts them to the stream's window
// as WM_USER with wParam = notice and lParam = param.
enum StoreNotice : uint32_t {
    STORE_NOTICE_STATUS_CHANGED = 0x9000,  // param 0
    STORE_NOTICE_NEW_IMAGE = 0x9002,       // param: the camera
};

// Outcome of lending a camera's picture.
enum class ImageBorrow {
    Ok,
    BadArgument,  // camera outside 0..63 or no record
    NoImage,      // the camera has no picture yet
};

// The live stream's per-camera picture store: 64 camera slots, each with its
// own lock and current picture, the MPEG-4 decoder of every camera, and the
// stream's status block.
//
// Threads:
// - The data link's read thread calls OnVideoPacket and OnStatusPacket with
//   the payloads of packet types 1, 2, 4 and 5. A video frame is decoded,
//   converted and scaled there, before any lock; the slot lock is held only
//   to swap the current picture, so DeviceImageGet never waits on a
//   conversion. The notice callback runs on that thread, after the picture
//   is stored.
// - The container's thread lends pictures (DeviceImageGet,
//   DeviceImageRelease) and copies the status.
// - The session and the stream object set the per-camera switches
//   (wanted, handler, deinterlace) and the stream switches (decoder enabled,
//   stopping) from any thread.
// Lock order: a slot lock first, then the status block's lock or the image
// pool's lock, never the other way round.
class CImageStore {
public:
    using NoticeCallback = std::function<void(uint32_t notice, int param)>;

    // Makes the 64 decoders up front, so the read thread never creates one.
    explicit CImageStore(NoticeCallback notify, platform::Clock& clock = platform::SystemClock());
    // Releases every slot's picture and destroys the decoders. The read
    // thread must have ended.
    ~CImageStore();
    CImageStore(const CImageStore&) = delete;
    CImageStore& operator=(const CImageStore&) = delete;

    // --- read thread ---

    // One type-1 packet's payload: handler (4 bytes), camera (1), width (4),
    // height (4), time in seconds (4), time-zone word (4), then the frame;
    // the last 5 bytes of the payload are not part of the frame. Shorter
    // than 26 bytes, an unwanted camera, a header size outside 1..2560 x
    // 1..1920 or disagreeing with the decoded picture: dropped.
    void OnVideoPacket(const uint8_t* payload, std::size_t length);

    // A status packet of type 2 (16 channels), 4 (32) or 5 (64); raises
    // STORE_NOTICE_STATUS_CHANGED when a word changed. Other types are
    // ignored.
    void OnStatusPacket(uint8_t type, const uint8_t* payload, std::size_t length);

    // --- switches ---

    void SetCameraWanted(int camera, bool wanted);
    bool CameraWanted(int camera) const;
    // The handler of the camera's current play; -1 when none.
    void SetCameraHandler(int camera, int32_t handler);
    int32_t CameraHandler(int camera) const;
    // CAMERA_DEINTERLACE_TYPE; false (nothing stored) for another camera or
    // type.
    bool SetCameraDeinterlace(int camera, int type);
    // The size the camera's pictures are stored at (scaled on the read
    // thread); 0 x 0 the frame's own size. False (nothing stored) for another
    // camera or a side outside kMinPictureSide..2560 x 1920.
    bool SetCameraPictureSize(int camera, int width, int height);
    static constexpr int kMinPictureSide = 16;
    void SetDecoderEnabled(bool enabled);
    void SetStopping(bool stopping);
    // The raw time of the last video frame of a wanted camera.
    uint32_t ServerTime() const { return serverTime_.load(); }

    STREAM_STATUS_BLOCK& StatusBlock() { return status_; }
    const STREAM_STATUS_BLOCK& StatusBlock() const { return status_; }

    // --- container's thread ---

    // Lends the camera's current picture with the camera's event flags and
    // record status; the picture stays alive until DeviceImageRelease.
    ImageBorrow DeviceImageGet(int camera, DEVICE_IMAGE* out);
    // Gives a lent picture back; the record is cleared, so handing it back
    // twice does nothing the second time. False for a null record.
    bool DeviceImageRelease(DEVICE_IMAGE* image);

    // --- picture records ---

    // A record of width x height from the pool with the time and flags set.
    CAMERA_IMAGE* CreateCameraImage(int width, int height, int64_t timeSeconds, int featureFlags);
    // Makes the image the camera's current one and releases the previous
    // one. Refused (the image goes back to the pool) while more than 192
    // pictures are alive.
    void StoreCameraImage(int camera, CAMERA_IMAGE* image);
    // Drops one reference; the last one returns the image to the pool.
    void ReleaseCameraImage(CAMERA_IMAGE* image);
    // Pictures stored and not yet freed.
    int LiveImageCount() const { return liveImages_.load(); }
    // Pixel buffers made for pictures so far.
    int PixelBuffersMade() const { return pool_.PixelBuffersMade(); }

private:
    struct Camera {
        std::mutex lock;
        CAMERA_IMAGE* current = nullptr;  // guarded by lock
        video_decoder_t* decoder = nullptr;
        platform::Yuv420Converter converter;  // read thread only
        std::atomic<bool> wanted{false};
        std::atomic<int32_t> handler{-1};
        std::atomic<int> deinterlace{CAMERA_DEINTERLACE_DISABLE};
        std::atomic<uint32_t> pictureSize{0};  // width << 16 | height; 0 the frame's own
    };

    bool ConvertInto(Camera& cam, const iop_yuv420_t& picture, CAMERA_IMAGE* image, bool scaled);

    NoticeCallback notify_;
    STREAM_STATUS_BLOCK status_;
    CCameraImagePool pool_;
    std::array<Camera, TOVIK_MAX_CHANNEL> cameras_;
    std::atomic<int> liveImages_{0};
    std::atomic<uint32_t> serverTime_{0};
    std::atomic<bool> decoderEnabled_{true};
    std::atomic<bool> stopping_{false};
};

}  // namespace tovik
