/*
 * Cuts queued PCM blocks of differing lengths into chunks of one fixed size for a sound output.
 * SetChunkSize must run first, since Fill does nothing while the chunk is empty. Bytes move from
 * the queue's front block through partial_ into chunk_, and both keep their place between calls to
 * Fill.
 */
#include "tovik/playback/PcmChunker.h"

#include <algorithm>
#include <cstring>

#include "tovik/playback/PlaybackSound.h"

namespace tovik {

void PcmChunker::SetChunkSize(std::size_t bytes) {
    chunk_.assign(bytes, 0);
    Reset();
}

void PcmChunker::Reset() {
    std::fill(chunk_.begin(), chunk_.end(), 0);
    fill_ = 0;
    partial_.reset();
    used_ = 0;
}

std::size_t PcmChunker::PartialBytes() const {
    return partial_ ? static_cast<std::size_t>(partial_->length) - used_ : 0;
}

PcmChunker::Outcome PcmChunker::Fill(std::deque<AudioRecordPtr>& queue, PlaybackSound& sound) {
    Outcome out;
    if (chunk_.empty()) return out;
    if (queue.size() < kBlocksToFill) {
        out.rebuffer = true;
        return out;
    }
    for (int round = 0; round < 2; ++round) {
        if (!sound.CheckIfPutTheChunk()) return out;
        bool tookBlock = false;
        while (fill_ < chunk_.size()) {
            if (partial_) {
                const std::size_t n = std::min(PartialBytes(), chunk_.size() - fill_);
                std::memcpy(chunk_.data() + fill_, partial_->data.get() + used_, n);
                fill_ += n;
                used_ += n;
                // A zero-length block also ends here, as 0 >= 0, so the loop cannot stall on it.
                if (used_ >= static_cast<std::size_t>(partial_->length)) partial_.reset();
                continue;
            }
            if (queue.empty()) return out;
            partial_ = std::move(queue.front());
            queue.pop_front();
            used_ = 0;
            tookBlock = true;
            out.clockSet = true;
            // The last block taken sets the clock: one stamped 10000 ms gives 7500.
            out.clock = partial_->TimeMs() - kOutputLeadMs;
        }
        const std::uint16_t taken = sound.FilledWithOneChunk(chunk_.data(), static_cast<int>(chunk_.size()), 3);
        ++out.chunks;
        std::fill(chunk_.begin(), chunk_.end(), 0);
        fill_ = 0;
        // A second chunk is tried only if the first was accepted and used a new block.
        if (taken != 1 || !tookBlock) return out;
    }
    return out;
}

}  // namespace tovik
