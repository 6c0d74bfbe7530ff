#pragma once

#include <cstdint>
#include <vector>

// A codec descriptor of a VQ5 stream: the system's own codec id, the kind
// (1 video, 2 audio) and the codec's extra data, which it owns.
class CCodec {
public:
    explicit CCodec(int codecId);
    virtual ~CCodec();
    CCodec(const CCodec&) = delete;
    CCodec& operator=(const CCodec&) = delete;

    int GetType() const { return m_type; }
    void SetType(int type) { m_type = type; }
    int GetID() const { return m_id; }

    const std::uint8_t* GetExtraData() const { return m_extra.empty() ? nullptr : m_extra.data(); }
    int GetExtraDataSize() const { return static_cast<int>(m_extra.size()); }
    // Replaces the extra data with `size` bytes, copied from `data` when given
    // (zero otherwise). False for a negative size or when memory runs out.
    bool AllocateExtraData(const void* data, int size);

    // The FourCC (video) or format tag (audio) a reader found in the file; 0
    // for a descriptor made by the program.
    std::uint32_t GetTag() const { return m_tag; }
    std::uint32_t GetFileTag() const { return m_fileTag; }
    void SetTags(std::uint32_t tag) { m_tag = m_fileTag = tag; }

private:
    std::uint32_t m_tag = 0;
    std::uint32_t m_fileTag = 0;
    int m_type = 0;
    int m_id;
    std::vector<std::uint8_t> m_extra;
};
