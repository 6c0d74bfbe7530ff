#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dvrsim {

// How one camera's recordings are made and served.
struct RecordingCamera {
    std::string codec = "mpeg4";  // "mpeg4", "jpeg" or "h264"
    // The INFO record in front of a first-generation frame: -1 none, or the
    // kind 0..3; `infoUnnamed` sends kind 2 without a camera name.
    int info = -1;
    bool infoUnnamed = false;
    // Second generation: frames with a privacy mask (kind 3).
    bool mask = false;
    std::string audio = "none";  // "none", "pcm", "g711u", "g711a" or "g726"
    // Status bits of the frames: 0x1 no signal, 0x10 motion, 0x1000
    // masking, 0x2000 scene change (the INFO numbers follow them).
    std::uint32_t status = 0;
};

// The recording store: what the calendar's recorded minutes ('1' or '2')
// hold. Every such minute is filled with frames at `frameRate`, a key frame
// at least every two seconds, and consecutive recorded minutes of an hour
// make one recording file, named by the first generation's index texts.
// Frame times are the DVR's wall clock counted as milliseconds since 1970
// as if it were UTC.
struct RecordingSetup {
    int width = 176;
    int height = 120;
    int frameRate = 5;
    // Pictures with moving grain, so that frames cost what real recordings
    // cost to decode (the plain test pictures are almost free).
    bool grain = false;
    // The second generation's zone field: seconds east of UTC.
    int zoneOffsetSeconds = 0;
    std::vector<RecordingCamera> cameras;  // by camera; missing ones use the defaults
    // How the first generation ends: "minus2" (the last frame says -2) or
    // "404" (it says -1 and the seek after it is refused).
    std::string end = "minus2";
    // Index texts and cursors with characters that cannot stand in a query.
    bool awkwardCursors = false;

    // Malformed frame replies: each counts the replies it spoils, -1 all.
    int noHxrp = 0;          // first generation: the header's magic is wrong
    int payloadPastEnd = 0;  // the length field runs past the reply
    int lengthTooSmall = 0;  // second generation: L below its kind's fixed part
    int oversized = 0;       // the reply is longer than a handler reads

    // The download page ("/lib/php/fun_getfile.php") and the file list:
    // every file's body is this many bytes instead of its own size (records
    // running on past the file's end, the last one cut); 0: its own.
    std::int64_t fileBytes = 0;
    // The page sends at most this many bytes a second; 0: as fast as it can.
    std::int64_t fileRate = 0;
    // The body ends (the connection closes) after this many bytes, its whole
    // length announced; -1: never.
    std::int64_t fileCutAfter = -1;
    // The body stops after this many bytes until the server is released or
    // stops; -1: never.
    std::int64_t fileStallAfter = -1;

    RecordingCamera Camera(int camera) const {
        return camera >= 0 && static_cast<std::size_t>(camera) < cameras.size() ? cameras[camera] : RecordingCamera{};
    }
    RecordingCamera& EditCamera(int camera) {
        if (cameras.size() <= static_cast<std::size_t>(camera)) cameras.resize(static_cast<std::size_t>(camera) + 1);
        return cameras[static_cast<std::size_t>(camera)];
    }
};

}  // namespace dvrsim
