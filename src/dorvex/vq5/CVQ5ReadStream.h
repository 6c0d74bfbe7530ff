#pragma once

#include "dorvex/vq5/CCodec.h"
#include "dorvex/vq5/CVQ5KeyFrameIndex.h"
#include "dorvex/vq5/CVQ5SimpleIndex.h"
#include "dorvex/vq5/CVQ5Stream.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

class CByteIOContext;

// A stream of a file being read: its codec descriptor and indexes, all owned.
class CVQ5ReadStream : public CVQ5Stream {
public:
    explicit CVQ5ReadStream(VQ5MEDIA_TYPE type) : CVQ5Stream(type) {}

    // Reads a payload; returns the bytes delivered.
    virtual std::size_t ReadPayload(CByteIOContext* io, std::uint8_t* buffer, std::size_t length);

    CCodec* GetCodec() const { return m_codec.get(); }
    void SetCodec(std::unique_ptr<CCodec> codec) { m_codec = std::move(codec); }
    CVQ5SimpleIndex* GetSimpleIndex() const { return m_simpleIndex.get(); }
    void SetSimpleIndex(std::unique_ptr<CVQ5SimpleIndex> index) { m_simpleIndex = std::move(index); }
    CVQ5KeyFrameIndex* GetKeyFrameIndex() const { return m_keyFrameIndex.get(); }
    void SetKeyFrameIndex(std::unique_ptr<CVQ5KeyFrameIndex> index) { m_keyFrameIndex = std::move(index); }

private:
    std::unique_ptr<CCodec> m_codec;
    std::unique_ptr<CVQ5SimpleIndex> m_simpleIndex;
    std::unique_ptr<CVQ5KeyFrameIndex> m_keyFrameIndex;
};

// A scrambled-video stream: it carries a privacy mask, and its payloads are
// descrambled as they are read.
class CVQ5ReadVideoV2Stream : public CVQ5ReadStream {
public:
    CVQ5ReadVideoV2Stream(const std::uint8_t key[16], const std::uint8_t iv[16]);

    std::size_t ReadPayload(CByteIOContext* io, std::uint8_t* buffer, std::size_t length) override;

    int GetScrambleMode() const { return m_mode; }
    void SetScrambleMode(int mode) { m_mode = mode; }
    const std::uint8_t* GetMask() const { return m_mask.data(); }
    std::uint8_t* MaskData() { return m_mask.data(); }

private:
    int m_mode = 1;
    std::array<std::uint8_t, 16> m_key{};
    std::array<std::uint8_t, 16> m_iv{};
    std::array<std::uint8_t, 150> m_mask{};
};
