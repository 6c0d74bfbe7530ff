/*
 * Reads and writes the two index objects as little-endian fields: a stream id, for the simple
 * index also an interval, then a 32-bit count and that many 32-bit entries.
 */
#include "dorvex/vq5/CByteIOContext.h"
#include "dorvex/vq5/CVQ5KeyFrameIndex.h"
#include "dorvex/vq5/CVQ5SimpleIndex.h"

namespace {

bool ReadEntries(CByteIOContext* io, std::uint64_t maxEntries, std::vector<std::uint32_t>* entries) {
    std::uint32_t count = io->GetLE32U();
    // The count is checked before reserve, so a damaged one cannot ask for more memory than the
    // caller's limit allows.
    if (io->IsEOF() || count > maxEntries) return false;
    entries->clear();
    entries->reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) entries->push_back(io->GetLE32U());
    return !io->IsEOF();
}

void WriteEntries(CByteIOContext* io, const std::vector<std::uint32_t>& entries) {
    io->PutLE32(static_cast<unsigned>(entries.size()));
    for (std::uint32_t e : entries) io->PutLE32(e);
}

}  // namespace

bool CVQ5SimpleIndex::Read(CByteIOContext* io, std::uint64_t maxEntries) {
    m_streamId = static_cast<short>(io->GetLE16U());
    m_interval = io->GetLE32U();
    return ReadEntries(io, maxEntries, &m_entries);
}

void CVQ5SimpleIndex::Write(CByteIOContext* io) const {
    // The mask undoes sign extension: a stream id of -1 is written as 0xFFFF.
    io->PutLE16(static_cast<unsigned>(m_streamId) & 0xFFFF);
    io->PutLE32(m_interval);
    WriteEntries(io, m_entries);
}

bool CVQ5KeyFrameIndex::Read(CByteIOContext* io, std::uint64_t maxEntries) {
    m_streamId = static_cast<short>(io->GetLE16U());
    return ReadEntries(io, maxEntries, &m_entries);
}

void CVQ5KeyFrameIndex::Write(CByteIOContext* io) const {
    io->PutLE16(static_cast<unsigned>(m_streamId) & 0xFFFF);
    WriteEntries(io, m_entries);
}
