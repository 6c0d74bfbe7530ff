/*
 * Makes the bytes of a downloadable recording on demand, so that a range can be copied without
 * producing what precedes it. The constructor takes one loop of encoded frames from RecordingMedia
 * and sums their sizes into offsets; Read turns a byte offset into a record number and copies
 * headers and payloads from there. Headers have a fixed length, so the offsets repeat with each
 * loop although the numbers and times in them run on. A frame that cannot be had leaves the body
 * invalid and its size 0.
 */
#include "RecordedFileBody.h"

#include <algorithm>
#include <cstring>

#include "RecordingMedia.h"

namespace dvrsim {

namespace {

void PutText(std::string& out, std::size_t at, const std::string& text, std::size_t field) {
    // Stops one byte short of the field; as the header starts out zero-filled, the text stays
    // NUL-terminated.
    std::memcpy(&out[at], text.data(), std::min(text.size(), field - 1));
}

}  // namespace

RecordedFileBody::Plan RecordedFileBody::PlanFor(const DeviceState& state, const RecordingFile& file) {
    RecordingStore store(state);
    Plan plan;
    plan.file = file;
    plan.codec = state.recording.Camera(file.camera).codec;
    plan.width = state.recording.width;
    plan.height = state.recording.height;
    plan.keyInterval = store.KeyInterval();
    // The store's clamped rate (1 to 60) rather than the raw setting, as Header divides by it.
    plan.frameRate = store.FrameRate();
    plan.grain = state.recording.grain;
    plan.bytes = state.recording.fileBytes;
    return plan;
}

RecordedFileBody::RecordedFileBody(const Plan& plan) : plan_(plan) {
    const int length = RecordingMedia::LoopLength(plan.keyInterval);
    starts_.push_back(0);
    for (int i = 0; i < length; ++i) {
        auto frame = RecordingMedia::Video(plan.codec, plan.file.camera, plan.width, plan.height, plan.keyInterval, i,
                                           plan.grain);
        if (!frame) {
            loop_.clear();
            starts_.assign(1, 0);
            return;
        }
        starts_.push_back(starts_.back() + kHeaderBytes + frame->size());
        loop_.push_back(std::move(frame));
    }
    loopBytes_ = starts_.back();
    if (plan.bytes > 0) {
        size_ = static_cast<std::uint64_t>(plan.bytes);
    } else {
        const auto frames = static_cast<std::uint64_t>((plan.file.endMinute - plan.file.firstMinute) * 60 * plan.frameRate);
        // Whole loops plus the offset of the first record not served: 420 frames over a loop of
        // 300 give loopBytes_ + starts_[120].
        size_ = frames / loop_.size() * loopBytes_ + starts_[frames % loop_.size()];
    }
}

std::string RecordedFileBody::Header(std::uint64_t record) const {
    const std::int64_t time = plan_.file.StartMs() + static_cast<std::int64_t>(record) * 1000 / plan_.frameRate;
    const auto& frame = *loop_[record % loop_.size()];
    std::string header(kHeaderBytes, '\0');
    std::memcpy(&header[0], "HXRP", 4);
    PutText(header, 4, plan_.file.Name(), 64);
    PutText(header, 68, std::to_string(record), 16);
    PutText(header, 84, std::to_string(frame.size()), 16);
    PutText(header, 100, std::to_string(time / 1000), 20);
    // The part below a second, in microseconds: record 7 at 5 frames a second lies 1400 ms in and
    // gives 400000.
    PutText(header, 120, std::to_string((time % 1000) * 1000), 8);
    return header;
}

void RecordedFileBody::Read(std::uint64_t offset, char* out, std::size_t size) const {
    if (!Valid()) return;
    std::uint64_t record = offset / loopBytes_ * loop_.size();
    const std::uint64_t inLoop = offset % loopBytes_;
    // With starts_ {0, 1128, 1628}, offset 1200 finds 1628 and steps back to record 1, 72 bytes
    // into its header. The loop's length at the end guarantees that a larger entry exists.
    const auto next = std::upper_bound(starts_.begin(), starts_.end(), inLoop);
    const auto index = static_cast<std::size_t>(next - starts_.begin() - 1);
    record += index;
    std::uint64_t within = inLoop - starts_[index];
    while (size > 0) {
        const auto& frame = *loop_[record % loop_.size()];
        if (within < kHeaderBytes) {
            const std::string header = Header(record);
            const std::size_t n = std::min<std::size_t>(size, kHeaderBytes - within);
            std::memcpy(out, header.data() + within, n);
            out += n;
            size -= n;
            within += n;
        }
        if (size > 0 && within >= kHeaderBytes) {
            const std::size_t at = static_cast<std::size_t>(within - kHeaderBytes);
            const std::size_t n = std::min(size, frame.size() - at);
            std::memcpy(out, frame.data() + at, n);
            out += n;
            size -= n;
            within += n;
        }
        if (within == kHeaderBytes + frame.size()) {
            ++record;
            within = 0;
        }
    }
}

std::string RecordedFileBody::All() const {
    std::string body(static_cast<std::size_t>(size_), '\0');
    Read(0, body.data(), body.size());
    return body;
}

}  // namespace dvrsim
