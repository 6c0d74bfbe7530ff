#pragma once

// The messages between the live stream object, its session thread and the
// data link, with the payloads they carry.
//
// Everything the session and the data link tell the stream object arrives at
// the object's window as WM_USER with wParam = code and lParam = parameter:
// the RMMSG codes of tovik/typelib/LiveTypes.h and the notices below. A
// payload, when there is one, travels with the message (platform::Payload)
// and is freed with it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Message.h"
#include "tovik/http/DvrRecords.h"
#include "tovik/live/store/CImageStore.h"

namespace tovik {

// Thread messages of the session thread (platform::ThreadMessageQueue::Post
// to CLiveSession::SessionThreadId()).
enum LiveSessionMessage : UINT {
    LIVE_SESSION_CLOSE = 0x8064,           // also posted by the session itself
    LIVE_SESSION_HELLO = 0x8065,
    LIVE_SESSION_PRODUCT_INFO = 0x8066,
    LIVE_SESSION_OPEN_DATALINK = 0x8067,
    LIVE_SESSION_DATALINK_EVENT = 0x8068,  // wParam: DataLinkEvent
    LIVE_SESSION_PLAY_CAMERA = 0x8069,     // wParam camera, lParam CAMERA_RESOLUTION
    LIVE_SESSION_STOP_CAMERA = 0x806A,     // wParam camera
    LIVE_SESSION_QUIT = 0x806B,
    LIVE_SESSION_EVENT_NOTICE = 0x806C,    // payload LiveBlock: the 128-byte event record
    LIVE_SESSION_EVENT_TEXT = 0x806D,      // payload LiveBlock: the "log" element text
    LIVE_SESSION_PTZ_COMMAND = 0x806F,     // handed to the stream's command handler
    LIVE_SESSION_DO_COMMAND = 0x8070,      // handed to the stream's command handler
    LIVE_SESSION_RESTART_CAMERA = 0x8071,  // wParam camera, lParam CAMERA_RESOLUTION
};

// wParam of LIVE_SESSION_DATALINK_EVENT.
enum DataLinkEvent : WPARAM {
    DATALINK_EVENT_READY = 0,
    DATALINK_EVENT_ENDED = 1,
    DATALINK_EVENT_STOP_REQUESTED = 99,
};

// Notices of the data flow to the stream's window (wParam; lParam as noted).
enum LiveNotice : WPARAM {
    LIVE_NOTICE_STATUS_CHANGED = 0x9000,     // 0
    LIVE_NOTICE_EVENT_TEXT = 0x9001,         // 0; payload EVENT_LOG_TEXT
    LIVE_NOTICE_NEW_IMAGE = 0x9002,          // the camera
    LIVE_NOTICE_SETUP_CHANGED = 0x9003,      // 0
    LIVE_NOTICE_LINE_CROSSING = 0x9004,      // 0; payload LiveAnalyticsPacket, 47 bytes
    LIVE_NOTICE_MISSING_OBJECT = 0x9005,     // 0; payload LiveAnalyticsPacket, 141 bytes
    LIVE_NOTICE_UNATTENDED_OBJECT = 0x9006,  // 0; payload LiveAnalyticsPacket, 141 bytes
    LIVE_NOTICE_FLOW_COUNTING = 0x9007,      // 0; payload LiveAnalyticsPacket, 87 bytes
};
static_assert(WPARAM(LIVE_NOTICE_STATUS_CHANGED) == WPARAM(STORE_NOTICE_STATUS_CHANGED));
static_assert(WPARAM(LIVE_NOTICE_NEW_IMAGE) == WPARAM(STORE_NOTICE_NEW_IMAGE));

// A block of an event record or event text on its way to the session
// thread. Always zero after `length` bytes, so the text is terminated.
struct LiveBlock {
    static constexpr std::size_t kSize = 512;
    std::array<uint8_t, kSize + 1> bytes{};
    std::size_t length = 0;
};

// An analytics packet as it arrived: its 5 header bytes, then the part of
// its payload the packet kind defines (42, 136 or 82 bytes).
struct LiveAnalyticsPacket {
    std::vector<uint8_t> bytes;
};

}  // namespace tovik
