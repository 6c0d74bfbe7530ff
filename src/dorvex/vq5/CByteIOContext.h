#pragma once

#include <cstddef>
#include <cstdint>

// Buffered little-endian byte reader or writer over a low-level file
// descriptor. It owns neither the buffer nor the descriptor. A write that the
// file takes only in part throws std::runtime_error("Write failed (...)"),
// and what it did not take stays buffered for the next flush;
// reads past the end deliver -1 per byte (all-ones for wider values) and
// never fail.
class CByteIOContext {
public:
    CByteIOContext();

    void Init(std::uint8_t* buffer, int size, bool write, int fd);

    // Write side.
    void PutByte(int value);
    void PutLE16(unsigned value);
    void PutLE32(unsigned value);
    void PutLE64(std::uint64_t value);
    void PutBuffer(const void* data, std::size_t length);
    void PutStrz(const char* text);
    // Writes what is buffered and commits the file to disk.
    void FlushData();
    // Hands what is buffered to the file without committing it, so that the
    // descriptor reads it back.
    void FlushBuffer();
    // Write side: forgets everything put at or after this file offset, as if
    // it had never been put. Bytes still buffered are dropped; when the
    // offset lies before the buffer (those bytes reached the file already),
    // the next write goes to the offset, and the caller cuts the file there
    // when its end must go.
    void DiscardFrom(std::int64_t offset);
    // Write side: the bytes at this file offset while they are still in the
    // buffer, or null.
    const std::uint8_t* BufferedBytes(std::int64_t offset, std::size_t length) const;

    // Read side.
    int GetByte();
    std::size_t GetBuffer(void* buffer, std::size_t length);
    unsigned GetLE16U();
    int GetLE16();
    std::uint32_t GetLE32U();
    std::int32_t GetLE32();
    std::uint64_t GetLE64U();
    // Bytes up to a zero byte or the end of input; at most length - 1 kept,
    // always terminated.
    char* GetStrz(char* buffer, int length);
    bool IsEOF() const { return m_eof; }

    // Both sides. IOSeek's whence is 0 (absolute) or 1 (from IOTell); any
    // other gives -22.
    std::int64_t IOTell() const;
    std::int64_t IOSeek(std::int64_t offset, int whence);
    void IOSkip(std::int64_t count);

    bool IsWriteMode() const { return m_write; }
    int Descriptor() const { return m_fd; }

private:
    void FillBuffer();
    std::uint8_t* Filled() const { return m_current > m_high ? m_current : m_high; }

    std::uint8_t* m_buffer = nullptr;
    int m_size = 0;
    std::uint8_t* m_current = nullptr;
    std::uint8_t* m_end = nullptr;
    // Write side: the end of what was put since the buffer's start, which a
    // seek back leaves beyond the cursor.
    std::uint8_t* m_high = nullptr;
    int m_fd = -1;
    // Write mode: file offset of the buffer's first byte. Read mode: file
    // offset just after the buffer's last valid byte.
    std::int64_t m_position = 0;
    bool m_eof = false;
    bool m_write = false;
};
