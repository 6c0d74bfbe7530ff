/*
 * Runs one recording through CVQ5WriteFile and turns the writer's exceptions and result codes into
 * null or false for the caller. Opening sets up signing, the codec and the stream before the
 * header is written; pushing appends frames until a failure marks the record, after which it
 * refuses them all. Closing finishes the file where it can and frees the record in either case, so
 * a record must be closed once and not used afterwards.
 */
#include "tovik/recorder/Vq5Recorder.h"

#include "dorvex/vq5/CVQ5WriteFile.h"
#include "dorvex/vq5/CVideoCodec.h"
#include "dorvex/vq5/Vq5Guids.h"

#include <QLoggingCategory>

#include <exception>

Q_LOGGING_CATEGORY(lcVq5Recorder, "velmora.tovik.recorder")

namespace {

constexpr int kMpeg4CodecId = 9;
constexpr int kSignatureInterval = 10000;

}  // namespace

int Vq5ResolutionClass(const std::string& model, int width, int height) {
    // Later tests override earlier ones. No model at 640 x 480 gives 0, and any real model at that
    // size 1; "HX55" at 720 x 576 starts as 1 and ends as 2; 720 x 240 ends as 4 whatever the
    // model.
    int result = ((!model.empty() && model != "Null camera") || (width == 320 && height == 240)) ? 1 : 0;
    const bool d1 = width == 720 && (height == 480 || height == 576);
    if (model == "HX55" && d1) result = 2;
    if (model == "HX59" && d1) result = 3;
    if ((width == 640 && height == 240) || (width == 720 && (height == 240 || height == 288))) result = 4;
    return result;
}

VQ5_RECORDER* Vq5RecorderOpen(const std::string& path, int width, int height, std::uint64_t startTime,
                              int timeZoneOffset, const std::string& networkMac, const std::string& cameraName,
                              const std::string& cameraModel, std::uint32_t cameraNameCorner,
                              std::uint32_t timeStampCorner) {
    auto* recorder = new VQ5_RECORDER;
    try {
        recorder->writer = new CVQ5WriteFile(path.c_str());
        // A refusal here does not stop the recording; it only sets the flag that Vq5Capture later
        // reports as a file saved unsigned.
        if (!recorder->writer->SetDS(dorvex::kVq5SignatureType, kSignatureInterval)) {
            qCWarning(lcVq5Recorder) << "no recording key could be used; the recording is not signed";
            recorder->unsignedRecording = true;
        }
        recorder->codec = new CVideoCodec(kMpeg4CodecId);
        recorder->codec->SetType(1);
        recorder->codec->Init(width, height);
        if (!recorder->writer->video_stream_open(0, recorder->codec)) {
            // The failed open has released the descriptor already.
            recorder->codec = nullptr;
            delete recorder->writer;
            delete recorder;
            return nullptr;
        }
        CVQ5WriteFile* w = recorder->writer;
        // Start time, zone, MAC and camera name are handed over before WriteHeader, the model,
        // resolution class and corners after it.
        w->start_time = startTime;
        w->SetTimeZoneOffset(timeZoneOffset);
        w->SetNetworkMac(networkMac.c_str());
        w->SetCameraName(cameraName.c_str());
        w->WriteHeader();
        w->SetCameraModel(cameraModel.c_str());
        w->SetFileProperties_2(static_cast<unsigned>(Vq5ResolutionClass(cameraModel, width, height)), 0);
        w->camera_name_corner = cameraNameCorner;
        w->time_stamp_corner = timeStampCorner;
        w->SetCameraNameColor(0, 0, 0);
    } catch (const std::exception& e) {
        qCWarning(lcVq5Recorder).noquote() << "cannot record:" << e.what();
        // If the writer's constructor threw, writer is still null and this delete does nothing.
        delete recorder->writer;
        delete recorder;
        return nullptr;
    }
    return recorder;
}

bool Vq5RecorderPushFrame(VQ5_RECORDER* recorder, std::uint64_t time, bool keyFrame, const std::uint8_t* data,
                          int size) {
    if (!recorder || !recorder->writer || recorder->failed) return false;
    // With lastTime at 5000, a frame of time 4960 is written as 5000. lastTime starts at 0, so the
    // first frame keeps its own time.
    if (time < recorder->lastTime) time = recorder->lastTime;
    try {
        switch (recorder->writer->PushFrame(time, 0, keyFrame, 0, data, size)) {
        case VQ5_PUSH_WRITTEN:
            // Moved only by a written frame; a refused one leaves the lower bound for the next
            // frame as it was.
            recorder->lastTime = time;
            return true;
        case VQ5_PUSH_REJECTED:
            ++recorder->refusedFrames;
            return true;
        case VQ5_PUSH_FULL:
            qCWarning(lcVq5Recorder) << "the recording reached the size limit of its format";
            // Makes every later push return at the first check, without touching the writer again.
            recorder->failed = true;
            return false;
        }
    } catch (const std::exception& e) {
        qCWarning(lcVq5Recorder).noquote() << "recording stopped:" << e.what();
        recorder->failed = true;
    }
    return false;
}

bool Vq5RecorderClose(VQ5_RECORDER* recorder) {
    if (!recorder) return false;
    bool finished = false;
    if (recorder->writer) {
        try {
            // The finishing step rewrites the header from the stream's
            // descriptor; the writer frees it afterwards.
            recorder->writer->WriteClose();
            // Reached only when WriteClose did not throw. The writer and the record are freed
            // either way, and the caller uses this value to choose between committing the file and
            // keeping it as a part.
            finished = true;
        } catch (const std::exception& e) {
            qCWarning(lcVq5Recorder).noquote() << "the recording could not be finished:" << e.what();
        }
        delete recorder->writer;
    }
    recorder->writer = nullptr;
    recorder->codec = nullptr;
    delete recorder;
    return finished;
}
