#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "tovik/playback/PlaybackRecords.h"

namespace tovik {

class PlaybackSound;

// Turns the playback stream's queue of decoded PCM blocks into the sound
// output's chunks. A block that does not fit whole gives the bytes needed
// and keeps the rest for the next chunk; when the queue runs dry part way
// the gathered bytes wait in the chunk, so no sound is dropped and no chunk
// goes out half full (which the output would take as the end).
class PcmChunker {
public:
    static constexpr std::size_t kBlocksToFill = 10;
    static constexpr std::int64_t kOutputLeadMs = 2500;

    struct Outcome {
        bool rebuffer = false;  // fewer blocks than kBlocksToFill: nothing filled
        int chunks = 0;         // chunks handed over
        bool clockSet = false;  // a block was taken: `clock` is the new audio clock
        std::int64_t clock = 0;
    };

    void SetChunkSize(std::size_t bytes);
    // Forgets the partly used block and the gathered bytes.
    void Reset();
    // One fill request: at most two chunks while the output takes them.
    Outcome Fill(std::deque<AudioRecordPtr>& queue, PlaybackSound& sound);

    std::size_t PartialBytes() const;
    std::size_t GatheredBytes() const { return fill_; }

private:
    std::vector<char> chunk_;
    std::size_t fill_ = 0;
    AudioRecordPtr partial_;
    std::size_t used_ = 0;
};

}  // namespace tovik
