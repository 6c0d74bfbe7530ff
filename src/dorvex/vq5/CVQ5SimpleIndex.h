#pragma once

#include <cstdint>
#include <vector>

class CByteIOContext;

// Seek index of one video stream: one entry per whole second of the stream's
// media time (plus the first), each the position of the key frame to start
// decoding from, or 0xFFFFFFFF before the stream's first key frame.
class CVQ5SimpleIndex {
public:
    CVQ5SimpleIndex() = default;
    explicit CVQ5SimpleIndex(int streamId) : m_streamId(static_cast<short>(streamId)), m_interval(1000) {}
    virtual ~CVQ5SimpleIndex() = default;

    // Reads stream number, interval, count and entries; false when the count
    // is above maxEntries or the input ends early.
    bool Read(CByteIOContext* io, std::uint64_t maxEntries);
    void Write(CByteIOContext* io) const;
    // Bytes Write puts.
    std::uint64_t BodySize() const { return 10 + 4 * static_cast<std::uint64_t>(m_entries.size()); }

    void Append(std::uint32_t entry) { m_entries.push_back(entry); }
    std::size_t Count() const { return m_entries.size(); }
    std::uint32_t Entry(std::size_t i) const { return m_entries.at(i); }
    short GetStreamID() const { return m_streamId; }
    std::uint32_t GetInterval() const { return m_interval; }

private:
    short m_streamId = -1;
    std::uint32_t m_interval = 0;
    std::vector<std::uint32_t> m_entries;
};
