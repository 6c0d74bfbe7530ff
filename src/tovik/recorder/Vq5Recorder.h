#pragma once

#include <cstdint>
#include <string>

class CVQ5WriteFile;
class CVideoCodec;

// One recording in progress. The writer belongs to the record; the codec
// descriptor belongs to the writer (it is kept here for reference only).
struct VQ5_RECORDER {
    CVQ5WriteFile* writer = nullptr;
    CVideoCodec* codec = nullptr;
    // Set after a write failed or the file filled up: frames are refused from
    // then on, and the capture stops.
    bool failed = false;
    // No signing key could be used: the recording is written unsigned, and
    // the caller can tell the operator so.
    bool unsignedRecording = false;
    // Frames the writer refused (empty, or beyond the format's packet size);
    // the capture goes on without them.
    int refusedFrames = 0;
    // The time of the last frame written. A device clock that steps back
    // gives frames older than it; they are written with this time, since
    // only the index needs time to go forward.
    std::uint64_t lastTime = 0;
};

// The resolution class a recording stores: 0 unknown, 1 ordinary, 2 and 3
// full D1 frames of the two camera models that need them, 4 half-height
// frames. Model texts are compared whole.
int Vq5ResolutionClass(const std::string& cameraModel, int width, int height);

// Opens a signed recording (DSA, a signature every 10 s) of one MPEG-4 video
// stream; without a usable signing key it is written unsigned and
// unsignedRecording is set. None when the file cannot be created or its
// header written; the reason goes to the log.
VQ5_RECORDER* Vq5RecorderOpen(const std::string& path, int width, int height, std::uint64_t startTime,
                              int timeZoneOffset, const std::string& networkMac, const std::string& cameraName,
                              const std::string& cameraModel, std::uint32_t cameraNameCorner,
                              std::uint32_t timeStampCorner);

// Appends one frame (time in ms since 1970 UTC). A frame older than the
// previous one is written with the previous one's time. A frame the writer
// refuses is counted in refusedFrames (true). False when the file cannot
// take it (a write error, a full disk, the size limit of the format): the
// capture should stop; every later call is false too.
bool Vq5RecorderPushFrame(VQ5_RECORDER* recorder, std::uint64_t time, bool keyFrame, const std::uint8_t* data,
                          int size);

// Finishes the file as far as the disk allows and frees the record. True
// when the file was finished (indexes and header written); false when it
// stays unfinished, readable as far as its last header update.
bool Vq5RecorderClose(VQ5_RECORDER* recorder);
