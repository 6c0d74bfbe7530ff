/*
 * Writes a stream's payloads, plain or scrambled, and turns packet times and offsets into its two
 * seek indexes. Payload writing and indexing share no state, so the caller runs both for a packet.
 */
#include "dorvex/vq5/CVQ5WriteStream.h"

#include "dorvex/vq5/CByteIOContext.h"
#include "dorvex/vq5/Vq5Scramble.h"

#include <cstring>

CVQ5WriteStream::CVQ5WriteStream(VQ5MEDIA_TYPE type, int number, CVideoCodec* codec)
    : CVQ5Stream(type), m_codec(codec), m_simpleIndex(number), m_keyFrameIndex(number) {
    SetID(number);
}

void CVQ5WriteStream::WritePayload(CByteIOContext* io, const std::uint8_t* data, std::size_t size) {
    io->PutBuffer(data, size);
}

// Adds one simple-index entry for the first frame and one per full second after it, carrying the
// remainder: frames at 0, 2500 and 3000 ms add 1, 2 and 1 entries. Times must not go backwards, or
// the unsigned difference wraps to a huge count.
void CVQ5WriteStream::IndexStep(std::uint64_t time, std::uint32_t offset, bool key) {
    if (key && m_lastKeyPosition < 0) m_lastKeyPosition = offset;
    const auto lastKey = static_cast<std::uint32_t>(m_lastKeyPosition);  // -1 is 0xFFFFFFFF: no key frame yet
    if (m_firstFrame) {
        m_lastFrameTime = time;
        m_simpleIndex.Append(lastKey);
        m_firstFrame = false;
    }
    m_carried += time - m_lastFrameTime;
    std::uint64_t seconds = m_carried / 1000;
    for (std::uint64_t i = 0; i < seconds; ++i) m_simpleIndex.Append(lastKey);
    m_carried -= 1000 * seconds;
    m_lastFrameTime = time;
    // Moved only after the elapsed seconds are filled, so those entries keep pointing to the
    // previous key frame.
    if (key) {
        m_keyFrameIndex.Append(offset);
        m_lastKeyPosition = offset;
    }
}

CVQ5VideoV2WriteStream::CVQ5VideoV2WriteStream(int number, CVideoCodec* codec, const std::uint8_t key[16],
                                               const std::uint8_t iv[16])
    : CVQ5WriteStream(VQ5MEDIA_SCRAMBLED_VIDEO, number, codec) {
    std::memcpy(m_key.data(), key, 16);
    std::memcpy(m_iv.data(), iv, 16);
}

void CVQ5VideoV2WriteStream::SetMask(const std::uint8_t* mask) {
    if (mask) std::memcpy(m_mask.data(), mask, m_mask.size());
}

void CVQ5VideoV2WriteStream::WritePayload(CByteIOContext* io, const std::uint8_t* data, std::size_t size) {
    // The input is const, so scrambling works on a copy.
    m_scratch.assign(data, data + size);
    dorvex::Vq5Scramble(m_mode, m_key.data(), m_iv.data(), m_scratch.data(), size);
    io->PutBuffer(m_scratch.data(), size);
}
