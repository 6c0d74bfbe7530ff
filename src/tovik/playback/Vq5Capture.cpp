/*
 * Copies the MPEG-4 frames of one time range into a recording file, which is created only when a
 * usable frame arrives. Start resets the state, Take filters each frame, opens the recorder when
 * there is none and pushes into it, and Finish reduces what happened to one result code. Once
 * writeFailed_ or notMpeg4_ is set, Take drops every frame until the next Start. The recorder
 * writes to the temporary path of output_, so it is closed before output_ is committed, kept or
 * dropped.
 */
#include "tovik/playback/Vq5Capture.h"

#include <QLoggingCategory>

#include <cmath>
#include <filesystem>

#include "platform/OutputFile.h"
#include "tovik/playback/Mpeg4Headers.h"
#include "tovik/recorder/Vq5Recorder.h"

Q_LOGGING_CATEGORY(lcTovikCapture, "velmora.tovik.capture")

namespace tovik {

namespace {

constexpr double kUnixEpochDate = 25569.0;  // 1970-01-01 as a DATE
constexpr double kMsPerDay = 86400000.0;

}  // namespace

Vq5Capture::Vq5Capture() = default;

Vq5Capture::~Vq5Capture() {
    std::lock_guard<std::mutex> lock(mutex_);
    // A capture still running is finished as by Stop, so its file gets its final name instead of
    // being dropped with output_.
    if (running_) Finish();
}

// Only the last extension moves behind the suffix: "/rec/a.b.vq5" becomes
// "/rec/a.b-incomplete.vq5", and "/rec/cam" becomes "/rec/cam-incomplete.vq5".
std::string Vq5Capture::IncompleteName(const std::string& path) {
    std::filesystem::path p(path);
    const std::string extension = p.extension().string();
    p.replace_extension();
    return p.string() + "-incomplete" + (extension.empty() ? std::string(".vq5") : extension);
}

void Vq5Capture::Start(const std::string& path, DATE start, int minutes) {
    std::lock_guard<std::mutex> lock(mutex_);
    // This comes before path_ changes, because Finish commits the earlier file under the path_ it
    // was started with.
    if (running_) Finish();
    path_ = path;
    output_.reset();
    // A DATE counts days, so 25569.5 gives 0.5 * 86400000 = 43200000 ms, noon on 1 January 1970.
    // Rounding absorbs the error of day fractions that a double cannot hold exactly; a start that
    // is not finite becomes 0.
    startMs_ = std::isfinite(start) ? static_cast<std::int64_t>(std::llround((start - kUnixEpochDate) * kMsPerDay)) : 0;
    // The minutes are widened first: 36000 minutes are 2160000000 ms, more than a 32-bit int
    // holds.
    endMs_ = startMs_ + std::int64_t(minutes) * 60000;
    models_.clear();
    sizes_.clear();
    notMpeg4_ = openFailed_ = writeFailed_ = false;
    result_ = VQ5_CAPTURE_NONE;
    resultFile_.clear();
    running_ = true;
    active_ = true;
}

VQ5_CAPTURE_RESULT Vq5Capture::Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    return running_ ? Finish() : result_;
}

void Vq5Capture::Abort() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_) return;
    active_ = false;
    running_ = false;
    // The recorder lets go of the file before the uncommitted output_ is dropped.
    if (recorder_) {
        Vq5RecorderClose(recorder_);
        recorder_ = nullptr;
    }
    output_.reset();
    result_ = VQ5_CAPTURE_ABORTED;
    resultFile_.clear();
}

VQ5_CAPTURE_RESULT Vq5Capture::Result(std::string* file) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (file) *file = resultFile_;
    // Either takes no more frames: the capture can only end so, and whoever
    // drives it need not play the rest of the range to learn it.
    if (running_ && writeFailed_) return VQ5_CAPTURE_WRITE_FAILED;
    if (running_ && notMpeg4_) return VQ5_CAPTURE_NOT_MPEG4;
    return result_;
}

void Vq5Capture::SetNetworkMac(const std::string& mac) {
    std::lock_guard<std::mutex> lock(mutex_);
    mac_ = mac;
}

bool Vq5Capture::InRange(const CapturedFrame& frame) const {
    // Both ends belong to the range. The zone is not subtracted here, since startMs_ is on the
    // DVR's clock as well.
    return frame.timeMs >= startMs_ && frame.timeMs <= endMs_;
}

bool Vq5Capture::NeedsCameraModel(const CapturedFrame& frame) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // The model is used only when the file is opened, so nobody asks once recorder_ exists. An
    // empty answer stored in models_ also counts as an answer and is not asked for again.
    return running_ && !recorder_ && !writeFailed_ && !notMpeg4_ && frame.mpeg4 && InRange(frame) &&
           models_.find(frame.camera) == models_.end();
}

void Vq5Capture::SetCameraModel(int camera, const std::string& model) {
    std::lock_guard<std::mutex> lock(mutex_);
    // An answer that comes after the capture has ended is dropped.
    if (running_) models_[camera] = model;
}

void Vq5Capture::Take(const CapturedFrame& frame) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_ || writeFailed_ || notMpeg4_) return;
    if (frame.mpeg4) {
        int w = 0, h = 0;
        // Done before the range check, so that a sequence header seen ahead of the range can give
        // the size for the first frame inside it.
        if (Mpeg4FrameSize(frame.payload.data(), frame.payload.size(), w, h)) sizes_[frame.camera] = {w, h};
    }
    if (!InRange(frame)) return;
    if (!frame.mpeg4) {
        // The file's only stream is MPEG-4.
        if (!recorder_) {
            qCWarning(lcTovikCapture) << "camera" << frame.camera << "does not record MPEG-4; nothing is captured";
            notMpeg4_ = true;
            active_ = false;
        }
        // With a file already open, the foreign frame is just skipped and the capture goes on.
        return;
    }
    // Clamped at 0, since a negative difference would turn into a huge unsigned time.
    const std::uint64_t time = static_cast<std::uint64_t>(std::max<std::int64_t>(0, frame.timeMs - frame.zoneMs));
    if (!recorder_) {
        // After a refused file only a key frame tries again.
        if (openFailed_ && !frame.key) return;
        // The size the frame itself carries wins; the one from the camera's sequence header is the
        // fallback.
        int width = frame.width, height = frame.height;
        if (width <= 0 || height <= 0) {
            auto size = sizes_.find(frame.camera);
            if (size == sizes_.end()) return;  // no size known yet: never a 0 x 0 file
            width = size->second.first;
            height = size->second.second;
        }
        auto model = models_.find(frame.camera);
        // Held locally until the recorder is open, so that either early return below drops it and
        // output_ stays null.
        auto output = std::make_unique<platform::OutputFile>(path_);
        std::string why;
        if (!output->Create(&why)) {
            qCWarning(lcTovikCapture).noquote() << "cannot record:" << QString::fromStdString(why);
            openFailed_ = true;
            return;
        }
        // The zone goes from milliseconds to seconds: 7200000 becomes 7200. A camera whose model
        // was not stored is recorded with an empty one.
        recorder_ = Vq5RecorderOpen(output->TempPath().string(), width, height, time, static_cast<int>(frame.zoneMs / 1000), mac_,
                                    frame.cameraName, model == models_.end() ? std::string() : model->second,
                                    static_cast<std::uint32_t>(frame.nameCorner),
                                    static_cast<std::uint32_t>(frame.timeStampCorner));
        if (!recorder_) {
            openFailed_ = true;
            return;
        }
        output_ = std::move(output);
        openFailed_ = false;
    }
    // False is final here; a single frame the writer refuses comes back as true.
    if (!Vq5RecorderPushFrame(recorder_, time, frame.key, frame.payload.data(), static_cast<int>(frame.payload.size()))) {
        writeFailed_ = true;
        active_ = false;
        KeepIncomplete();
    }
}

// Leaves running_ set, so that a later Stop still passes through Finish and reports the write
// failure with the kept file's name.
void Vq5Capture::KeepIncomplete() {
    Vq5RecorderClose(recorder_);
    recorder_ = nullptr;
    KeepPart();
    qCWarning(lcTovikCapture).noquote() << "the capture stopped after a failed write; the part written is"
                                        << QString::fromStdString(resultFile_);
}

void Vq5Capture::KeepPart() {
    if (!output_) return;
    const std::string kept = IncompleteName(path_);
    if (output_->CommitAs(kept)) {
        resultFile_ = kept;
    } else {
        // Under its temporary name when even that fails: hidden, not lost.
        resultFile_ = output_->TempPath().string();
        output_->Keep();
    }
    output_.reset();
}

VQ5_CAPTURE_RESULT Vq5Capture::Finish() {
    active_ = false;
    running_ = false;
    if (recorder_) {
        // Read before the close, which frees the record.
        const bool unsignedRecording = recorder_->unsignedRecording;
        VQ5_RECORDER* recorder = recorder_;
        recorder_ = nullptr;
        if (Vq5RecorderClose(recorder)) {
            std::string why;
            if (output_->Commit(&why)) {
                output_.reset();
                resultFile_ = path_;
                return result_ = unsignedRecording ? VQ5_CAPTURE_SAVED_UNSIGNED : VQ5_CAPTURE_SAVED;
            }
            qCWarning(lcTovikCapture).noquote() << "the finished capture cannot take its name:"
                                                << QString::fromStdString(why);
        }
        // Reached when the file could not be finished or could not take its name. Either counts as
        // a write failure, and the data is kept under another name.
        writeFailed_ = true;
        KeepPart();
    }
    // Checked first because it must leave resultFile_ alone, which names the kept part; the
    // outcomes below have no file and clear it.
    if (writeFailed_) return result_ = VQ5_CAPTURE_WRITE_FAILED;
    resultFile_.clear();
    if (notMpeg4_) return result_ = VQ5_CAPTURE_NOT_MPEG4;
    if (openFailed_) return result_ = VQ5_CAPTURE_CANNOT_CREATE;
    return result_ = VQ5_CAPTURE_NO_FRAMES;
}

}  // namespace tovik
