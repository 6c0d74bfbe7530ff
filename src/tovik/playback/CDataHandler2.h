#pragma once

#include <deque>
#include <memory>

#include "tovik/playback/AudioBlockDecoder.h"
#include "tovik/playback/CRecordFetcher.h"

namespace tovik {

// One camera's fetcher for DVRs from API 6.40: video and audio over
// "/qaxil/crp2" (Crp2Reply.h), each reply naming the cursor the next read
// hands back. The fetch thread asks whenever either queue holds less than
// 1 MiB, whatever the handler state, so it goes on asking after the end of
// the recordings (at the retry pace) until the next Seek.
class CDataHandler2 final : public CRecordFetcher {
public:
    static constexpr std::size_t kReplyBufferSize = 0x100000;

    explicit CDataHandler2(FetchContext context);
    ~CDataHandler2() override;

    int Seek(int camera, const SEEK_TIME& start) override;
    std::size_t DecodeAudio(const AUDIO_RECORD& record, std::uint8_t* output, std::size_t capacity) override;
    AUDIO_RECORD* PeekAudio() override;
    int PopAudio() override;
    void SkipVideoTo(std::int64_t clockMs) override;
    void SkipAudioToVideo() override;

    std::size_t QueuedAudio() const;
    // Queues a cleared record as if it had been received, for tests and
    // benchmarks; false when the budget refuses it.
    bool QueueReceivedVideo(std::int64_t timeMs, bool key, std::uint32_t length = 16);
    bool QueueReceivedAudio(std::int64_t timeMs, std::int32_t codec, std::uint32_t length = 16);

protected:
    int DecoderFor(int codec) const override;
    bool WantsRequest() const override;
    bool TakeReply(std::string_view body) override;
    void ReleaseQueued() override;

private:
    bool TakeVideo(const struct Crp2Reply& reply);
    bool TakeAudio(const struct Crp2Reply& reply);

    std::unique_ptr<std::uint8_t[]> reply_;
    std::deque<AudioRecordPtr> audio_;
    const char* readDaylight_ = "in";
    // Cleared once SkipVideoTo dropped a frame; set again by a key frame.
    bool synchronised_ = true;
    AudioBlockDecoder audioDecoder_;
};

}  // namespace tovik
