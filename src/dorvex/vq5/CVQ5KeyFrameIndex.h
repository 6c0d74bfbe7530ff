#pragma once

#include <cstdint>
#include <vector>

class CByteIOContext;

// The position of every key-frame packet of one video stream, in file order.
class CVQ5KeyFrameIndex {
public:
    CVQ5KeyFrameIndex() = default;
    explicit CVQ5KeyFrameIndex(int streamId) : m_streamId(static_cast<short>(streamId)) {}
    virtual ~CVQ5KeyFrameIndex() = default;

    // Reads stream number, count and entries; false when the count is above
    // maxEntries or the input ends early.
    bool Read(CByteIOContext* io, std::uint64_t maxEntries);
    void Write(CByteIOContext* io) const;
    std::uint64_t BodySize() const { return 6 + 4 * static_cast<std::uint64_t>(m_entries.size()); }

    void Append(std::uint32_t entry) { m_entries.push_back(entry); }
    std::size_t Count() const { return m_entries.size(); }
    std::uint32_t Entry(std::size_t i) const { return m_entries.at(i); }
    short GetStreamID() const { return m_streamId; }

private:
    short m_streamId = -1;
    std::vector<std::uint32_t> m_entries;
};
