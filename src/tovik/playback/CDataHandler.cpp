/*
 * Turns first-generation replies into queued video records and works out the request that follows.
 * Seek() hands the base class the first request; TakeReply() then parses a body, fills a record
 * obtained against budget_, updates request_ or the end state, and queues the record.
 * WantsRequest() closes the loop by looking at the handler state and the queued video bytes, so a
 * full queue or the end of the recordings holds back the next request.
 */
#include "tovik/playback/CDataHandler.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "dorvex/codec/video_decoder.h"
#include "tovik/playback/CrpReply.h"

namespace tovik {

namespace {

// Milliseconds east of UTC of the host's standard time: a first-generation
// reply carries no zone, and the DVR is taken to keep the host's.
std::int64_t HostZoneMs() {
    tzset();
    // The POSIX timezone global counts seconds west of UTC, hence the sign: one hour east gives
    // -3600 there and 3600000 here. tzset() has to run first to fill it.
    return -std::int64_t(timezone) * 1000;
}

}  // namespace

// Stops the fetch while this object is still a CDataHandler; in the base destructor the overrides
// it relies on, such as TakeReply(), would no longer be reachable.
CDataHandler::~CDataHandler() { StopFetching(); }

int CDataHandler::Seek(int camera, const SEEK_TIME& start) {
    StartFetching(camera, CrpSeekRequest(camera, start));
    return 0;
}

int CDataHandler::DecoderFor(int codec) const {
    switch (codec) {
    case SNIFFED_MPEG4: return VIDEO_CODEC_ID_MPEG4;
    case SNIFFED_JPEG: return VIDEO_CODEC_ID_MJPEG;
    case SNIFFED_H264: return VIDEO_CODEC_ID_H264;
    default: return 0;
    }
}

bool CDataHandler::WantsRequest() const { return state_ == RECEIVER_RUNNING && budget_.video < kFetchPauseBytes; }

bool CDataHandler::TakeReply(std::string_view body) {
    CrpFrame frame;
    if (!ParseCrpReply(body, frame)) return false;
    VideoRecordPtr record = NewVideoRecord(frame.payloadLength, budget_);
    if (!record) return false;
    record->width = frame.info.width;
    record->height = frame.info.height;
    record->camera = static_cast<std::uint16_t>(camera_);
    // Leaves the last byte of cameraName unwritten, so a longer name is cut.
    const std::size_t nameLength = std::min(frame.info.cameraName.size(), sizeof record->cameraName - 1);
    std::memcpy(record->cameraName, frame.info.cameraName.data(), nameLength);
    record->nameCorner = frame.info.nameCorner;
    record->timeStampCorner = frame.info.timeStampCorner;
    record->noSignal = frame.info.noSignal;
    record->motion = frame.info.motion;
    record->masking = frame.info.masking;
    record->sceneChange = frame.info.sceneChange;
    record->nextIndex = static_cast<std::int32_t>(std::clamp<std::int64_t>(frame.frameIndex, INT32_MIN, INT32_MAX));
    // Bounded so that the stream's time arithmetic cannot overflow.
    record->seconds = std::clamp<std::int64_t>(frame.seconds, 0, 0xFFFFFFFFll);
    record->milliseconds = std::clamp<std::int64_t>(frame.microseconds / 1000, 0, 999);
    std::memcpy(record->data.get(), body.data() + frame.payloadOffset, frame.payloadLength);
    record->codec = frame.codec;
    record->key = frame.key;

    // A parsed reply that also marks the end still carries a frame: the state changes, but the
    // record is queued below all the same.
    const CrpNext next = NextCrpRequest(frame, camera_);
    if (next.end) {
        state_ = RECEIVER_END;
    } else {
        request_ = next.request;
    }
    // Has to precede Queue(), which takes the record over by move.
    Capture(*record, HostZoneMs());
    Queue(std::move(record));
    return true;
}

}  // namespace tovik
