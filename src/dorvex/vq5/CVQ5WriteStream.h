#pragma once

#include "dorvex/vq5/CVQ5KeyFrameIndex.h"
#include "dorvex/vq5/CVQ5SimpleIndex.h"
#include "dorvex/vq5/CVQ5Stream.h"
#include "dorvex/vq5/CVideoCodec.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CByteIOContext;

// A stream of a file being written: its codec descriptor and the two seek
// indexes it builds as packets arrive, all owned.
class CVQ5WriteStream : public CVQ5Stream {
public:
    // Takes ownership of the descriptor.
    CVQ5WriteStream(VQ5MEDIA_TYPE type, int number, CVideoCodec* codec);

    virtual void WritePayload(CByteIOContext* io, const std::uint8_t* data, std::size_t size);

    // Records a packet at `offset` (from the data start) with this time.
    void IndexStep(std::uint64_t time, std::uint32_t offset, bool key);

    CVideoCodec* GetCodec() const { return m_codec.get(); }
    const CVQ5SimpleIndex& GetSimpleIndex() const { return m_simpleIndex; }
    const CVQ5KeyFrameIndex& GetKeyFrameIndex() const { return m_keyFrameIndex; }

private:
    std::unique_ptr<CVideoCodec> m_codec;
    CVQ5SimpleIndex m_simpleIndex;
    CVQ5KeyFrameIndex m_keyFrameIndex;
    std::int64_t m_lastKeyPosition = -1;
    std::uint64_t m_lastFrameTime = 0;
    std::uint64_t m_carried = 0;
    bool m_firstFrame = true;
};

// A scrambled-video stream: payloads are scrambled on their way to the file
// and its properties carry the scramble mode and the privacy mask.
class CVQ5VideoV2WriteStream : public CVQ5WriteStream {
public:
    CVQ5VideoV2WriteStream(int number, CVideoCodec* codec, const std::uint8_t key[16], const std::uint8_t iv[16]);

    void WritePayload(CByteIOContext* io, const std::uint8_t* data, std::size_t size) override;

    int GetScrambleMode() const { return m_mode; }
    void SetScrambleMode(int mode) { m_mode = mode; }
    const std::uint8_t* GetMask() const { return m_mask.data(); }
    void SetMask(const std::uint8_t* mask);

private:
    int m_mode = 1;
    std::array<std::uint8_t, 16> m_key{};
    std::array<std::uint8_t, 16> m_iv{};
    std::array<std::uint8_t, 150> m_mask{};
    std::vector<std::uint8_t> m_scratch;
};
