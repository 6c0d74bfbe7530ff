#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DeviceModel.h"
#include "RecordingStore.h"

namespace dvrsim {

// A recording file as the download page serves it: one record per frame,
// each the 128-byte "HXRP" header of the first generation's frame replies
// (file name, frame number, payload length, seconds and microseconds) and
// the frame. The bytes are made as they are read, so a body of any size
// costs no memory beyond one loop of frames.
class RecordedFileBody {
public:
    // What the body needs of the device; read under the server's lock.
    struct Plan {
        RecordingFile file;
        std::string codec;
        int width = 0;
        int height = 0;
        int keyInterval = 1;
        int frameRate = 1;
        bool grain = false;
        // Serve this many bytes instead of the file's own size (records run
        // on past the file's end, the last one cut); 0: its own.
        std::int64_t bytes = 0;
    };
    static Plan PlanFor(const DeviceState& state, const RecordingFile& file);

    // Encodes the frame loop when first needed (outside any lock).
    explicit RecordedFileBody(const Plan& plan);

    bool Valid() const { return loopBytes_ > 0; }
    std::uint64_t Size() const { return size_; }
    // Copies bytes [offset, offset + size) of the body, which must lie
    // inside it.
    void Read(std::uint64_t offset, char* out, std::size_t size) const;
    // The whole body (for small files and tests).
    std::string All() const;

    static constexpr std::size_t kHeaderBytes = 128;

private:
    std::string Header(std::uint64_t record) const;

    Plan plan_;
    std::vector<std::shared_ptr<const std::vector<std::uint8_t>>> loop_;
    std::vector<std::uint64_t> starts_;  // record offsets within one loop, and the loop's length last
    std::uint64_t loopBytes_ = 0;
    std::uint64_t size_ = 0;
};

}  // namespace dvrsim
