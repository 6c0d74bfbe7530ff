#pragma once

// The drawing state of one window of the live views: the window's last
// picture in a 32-bit bitmap of the picture's own size, the window state,
// the camera's status and name, the event and recording flags of the last
// picture, the digital-zoom settings and the camera's video-analytics
// results. DrawChannel and DrawOverlays compose the window into a target of
// W x H pixels through any QPainter: a bitmap, or a widget with a transform
// that maps W x H onto the window's cell.
//
// Used on the thread that owns the view (the GUI thread) only.

#include "tovik/typelib/StreamTypes.h"
#include "tovik/typelib/TovikTypeLib.h"
#include "tovik/typelib/ViewTypes.h"
#include "tovik/view/LaidOutText.h"

#include <QFont>
#include <QImage>

#include <array>
#include <cstdint>
#include <string>

class QPainter;

class CChannelCanvas {
public:
    CChannelCanvas();

    // Takes over a picture, its time and flags. The picture is dropped
    // (returns false) unless the window waits for or plays video; a waiting
    // window starts playing. The bitmap follows the picture's size either
    // way. Unusable records change nothing. A picture lent by a stream is
    // kept by reference; any other is copied, so its owner may free it as
    // soon as the call returns.
    bool CopyImageToChannel(const DEVICE_IMAGE& image);

    // True when the state changed. Stopping blanks the bitmap and forgets
    // the camera's status, events and analytics.
    bool SetChannelStatus(int32_t state);

    // True when the status or the motion mark changed, or the window
    // changed: a waiting window whose camera reports trouble starts
    // "playing" so the trouble shows, whether or not it was known before.
    bool SetCameraStatus(int32_t status, int32_t motionMark);

    // The picture (or a status text), time stamp and camera name.
    void DrawChannel(QPainter& p, int W, int H, bool osd) const;
    // Event marks and frames, analytics, the recording dot. `nowTick` is the
    // millisecond tick against which a line crossing expires.
    void DrawOverlays(QPainter& p, int W, int H, bool osd, bool frame, uint32_t nowTick) const;

    // Analytics records; each is ignored unless its own Camera is 0..63.
    void StoreLineCrossing(const LINE_CROSSING_INFO& info, uint32_t nowTick);
    void StoreMissingObjects(const MISSING_OBJECT_INFO& info);
    void StoreUnattendedObjects(const UNATTENDED_OBJECT_INFO& info);
    void StoreFlowCounting(const FLOW_COUNTING_INFO& info);

    int Width() const { return bitmap.width(); }
    int Height() const { return bitmap.height(); }

    std::string cameraName;
    int32_t osdFlags = CHANNEL_OSD_ALL;  // kept for the container; the drawing does not consult it
    uint32_t borderColor = 0;            // COLORREF: 0x00BBGGRR
    int32_t windowState = STATUS_STOP;
    QImage bitmap;                       // Format_RGB32, the picture's size
    uint32_t pictureTime = 0;            // seconds since 1970
    int32_t cameraStatus = CAMERA_STATUS_DISABLE;
    int32_t recordStatus = CAMERA_RECORD_NOSUPPORT;
    int32_t eventFlags = 0;
    int32_t featureFlags = 0;
    int32_t motionMark = 0;
    bool analytics = false;
    uint32_t lineCrossingTick = 0;
    LINE_CROSSING_INFO lineCrossing{};
    MISSING_OBJECT_INFO missingObjects{};
    UNATTENDED_OBJECT_INFO unattendedObjects{};
    FLOW_COUNTING_INFO flowCounting{};
    bool zoom = false;
    int32_t zoomRate = 100;
    float zoomX = 50.0f;
    float zoomY = 50.0f;

private:
    void RecreateBitmap(int w, int h);
    void DrawAnalytics(QPainter& p, int W, int H, uint32_t nowTick) const;
    void DrawTimeStamp(QPainter& p, int W, int H) const;
    void DrawCameraName(QPainter& p, int w, int h, bool osd) const;
    void DrawStatusText(QPainter& p, int W, int H, const char* text, const QColor& color) const;

    mutable tovik::view::LaidOutText stamp_;
    mutable QString stampString_;
    mutable uint32_t stampTime_ = 0;
    mutable int32_t stampFlags_ = -1;
    mutable tovik::view::LaidOutText name_;
    mutable std::string nameSource_;
    mutable QString nameString_;
    mutable tovik::view::LaidOutText status_;
    mutable std::array<tovik::view::LaidOutText, 3> marks_;       // motion, masking, scene change
    mutable std::array<tovik::view::LaidOutText, 4> flowLabels_;  // "A" and "B" of each flow line
};
