#pragma once

#include "tovik/playback/CRecordFetcher.h"

namespace tovik {

// One camera's fetcher for DVRs below API 6.40: frame after frame over
// "/qaxil/crp/seek" and "/qaxil/crp/read" (CrpReply.h), video only. The
// fetch thread asks while the handler runs and less than 1 MiB of frames is
// queued; the end of the recordings (frame index -2 or HTTP 404) and a
// refusal stop it until the next Seek.
class CDataHandler final : public CRecordFetcher {
public:
    explicit CDataHandler(FetchContext context) : CRecordFetcher(std::move(context)) {}
    ~CDataHandler() override;

    int Seek(int camera, const SEEK_TIME& start) override;
    std::size_t DecodeAudio(const AUDIO_RECORD&, std::uint8_t*, std::size_t) override { return 0; }
    AUDIO_RECORD* PeekAudio() override { return nullptr; }
    int PopAudio() override { return 0; }
    void SkipVideoTo(std::int64_t) override {}
    void SkipAudioToVideo() override {}

protected:
    int DecoderFor(int codec) const override;
    bool WantsRequest() const override;
    bool TakeReply(std::string_view body) override;
};

}  // namespace tovik
