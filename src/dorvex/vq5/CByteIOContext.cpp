/*
 * Moves bytes between a caller's buffer and a file descriptor, in the one direction that Init
 * chooses. When writing, the Put methods fill the buffer and FlushBuffer hands it to the file;
 * when reading, the Get methods drain it and FillBuffer loads it again. Wider values pass through
 * PutByte and GetByte, low byte first. Both directions rest on the descriptor's own offset
 * matching m_position, so code that moves the descriptor elsewhere breaks the positions kept here.
 */
#include "dorvex/vq5/CByteIOContext.h"

#include "dorvex/vq5/Vq5Log.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <unistd.h>

CByteIOContext::CByteIOContext() = default;

void CByteIOContext::Init(std::uint8_t* buffer, int size, bool write, int fd) {
    m_buffer = buffer;
    m_size = size;
    m_current = buffer;
    m_high = buffer;
    // When writing, m_end is the buffer's capacity. When reading, it is the end of the valid
    // bytes, so an empty range makes the first read call FillBuffer.
    m_end = write ? buffer + size : buffer;
    m_fd = fd;
    // Positions count from zero, so the descriptor must stand at the start of its file when it is
    // handed over.
    m_position = 0;
    m_write = write;
    m_eof = false;
}

void CByteIOContext::FlushBuffer() {
    std::uint8_t* filled = Filled();
    std::size_t pending = static_cast<std::size_t>(filled - m_buffer);
    // The caller's place can lie before the end of the filled bytes. With m_position 1000, 100
    // bytes filled and the cursor at 20, this is 1020, while the write leaves the descriptor at
    // 1100.
    const std::int64_t at = m_position + (m_current - m_buffer);
    const std::uint8_t* p = m_buffer;
    std::size_t done = 0;
    int err = 0;
    while (done < pending) {
        ssize_t n = ::write(m_fd, p + done, pending - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that takes nothing yet reports no error would repeat without end, so it
            // counts as a full disk.
            err = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (done < pending) {
        // What the file did not take stays buffered, in order, so that a
        // later flush can still write it once the file takes data again.
        m_position += static_cast<std::int64_t>(done);
        std::memmove(m_buffer, m_buffer + done, pending - done);
        m_high = m_buffer + (pending - done);
        m_current = m_current - m_buffer >= static_cast<std::ptrdiff_t>(done) ? m_current - done : m_buffer;
        throw std::runtime_error(dorvex::Vq5FormatText("Write failed (%s)", std::strerror(err)));
    }
    // The next byte goes where the caller stood, which after a seek back
    // lies before the end of what was written.
    if (at != m_position + static_cast<std::int64_t>(pending)) ::lseek(m_fd, at, SEEK_SET);
    m_position = at;
    m_current = m_high = m_buffer;
}

void CByteIOContext::PutByte(int value) {
    // A buffer still full after a refused flush takes nothing more.
    if (m_current >= m_end) FlushBuffer();
    *m_current++ = static_cast<std::uint8_t>(value);
    if (m_current > m_high) m_high = m_current;
    if (m_current >= m_end) FlushBuffer();
}

void CByteIOContext::DiscardFrom(std::int64_t offset) {
    if (offset >= m_position && offset <= m_position + (Filled() - m_buffer)) {
        // Lowering m_high with the cursor is what drops the bytes: with m_position 1000 and 50
        // bytes held, offset 1020 leaves 20 to flush.
        m_current = m_high = m_buffer + (offset - m_position);
        return;
    }
    m_current = m_high = m_buffer;
    m_position = offset;
    ::lseek(m_fd, offset, SEEK_SET);
}

const std::uint8_t* CByteIOContext::BufferedBytes(std::int64_t offset, std::size_t length) const {
    if (!m_write || offset < m_position) return nullptr;
    const std::int64_t filled = Filled() - m_buffer;
    if (offset - m_position + static_cast<std::int64_t>(length) > filled) return nullptr;
    // The pointer looks into the live buffer, so a later put or flush can change what it shows.
    return m_buffer + (offset - m_position);
}

void CByteIOContext::PutLE16(unsigned value) {
    PutByte(static_cast<int>(value & 0xFF));
    PutByte(static_cast<int>((value >> 8) & 0xFF));
}

void CByteIOContext::PutLE32(unsigned value) {
    PutLE16(value & 0xFFFF);
    PutLE16((value >> 16) & 0xFFFF);
}

void CByteIOContext::PutLE64(std::uint64_t value) {
    PutLE32(static_cast<unsigned>(value & 0xFFFFFFFFu));
    PutLE32(static_cast<unsigned>(value >> 32));
}

void CByteIOContext::PutBuffer(const void* data, std::size_t length) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (length > 0) {
        // The room is zero when an earlier flush was refused; then nothing is copied and the flush
        // below is tried again before more data is taken.
        std::size_t room = static_cast<std::size_t>(m_end - m_current);
        std::size_t n = length < room ? length : room;
        std::memcpy(m_current, p, n);
        m_current += n;
        if (m_current > m_high) m_high = m_current;
        p += n;
        length -= n;
        if (m_current >= m_end) FlushBuffer();
    }
}

void CByteIOContext::PutStrz(const char* text) {
    if (text) PutBuffer(text, std::strlen(text));
    PutByte(0);
}

void CByteIOContext::FlushData() {
    FlushBuffer();
    // A descriptor that cannot be committed (a pipe, a device) is not an
    // error; the file system losing the data is.
    if (::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS) {
        throw std::runtime_error(dorvex::Vq5FormatText("Write failed (%s)", std::strerror(errno)));
    }
}

void CByteIOContext::FillBuffer() {
    // Once the end or a read error is met, no further read is tried until a seek clears the flag.
    if (m_eof) return;
    ssize_t n;
    do {
        n = ::read(m_fd, m_buffer, static_cast<std::size_t>(m_size));
    } while (n < 0 && errno == EINTR);
    if (n > 0) {
        m_position += n;
        m_current = m_buffer;
        m_end = m_buffer + n;
    } else {
        m_eof = true;
    }
}

int CByteIOContext::GetByte() {
    if (m_current >= m_end) {
        FillBuffer();
        if (m_current >= m_end) return -1;
    }
    return *m_current++;
}

std::size_t CByteIOContext::GetBuffer(void* buffer, std::size_t length) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < length) {
        std::size_t have = static_cast<std::size_t>(m_end - m_current);
        if (have == 0) {
            FillBuffer();
            have = static_cast<std::size_t>(m_end - m_current);
            if (have == 0) break;
        }
        std::size_t n = length - done < have ? length - done : have;
        std::memcpy(out + done, m_current, n);
        m_current += n;
        done += n;
    }
    return done;
}

unsigned CByteIOContext::GetLE16U() {
    // At the end of input GetByte gives -1, which the mask turns into 0xFF, so a missing value
    // reads as 0xFFFF.
    unsigned lo = static_cast<unsigned>(GetByte()) & 0xFF;
    unsigned hi = static_cast<unsigned>(GetByte()) & 0xFF;
    return lo | (hi << 8);
}

int CByteIOContext::GetLE16() { return static_cast<std::int16_t>(GetLE16U()); }

std::uint32_t CByteIOContext::GetLE32U() {
    std::uint32_t lo = GetLE16U();
    std::uint32_t hi = GetLE16U();
    return lo | (hi << 16);
}

std::int32_t CByteIOContext::GetLE32() { return static_cast<std::int32_t>(GetLE32U()); }

std::uint64_t CByteIOContext::GetLE64U() {
    std::uint64_t lo = GetLE32U();
    std::uint64_t hi = GetLE32U();
    return lo | (hi << 32);
}

char* CByteIOContext::GetStrz(char* buffer, int length) {
    int kept = 0;
    for (;;) {
        int c = GetByte();
        // The end of input ends the text like its terminating zero would.
        if (c <= 0) break;
        // Surplus bytes are dropped but still consumed, so the next read starts after the zero:
        // length 4 keeps "abc" of "abcdef".
        if (kept < length - 1) buffer[kept++] = static_cast<char>(c);
    }
    if (length > 0) buffer[kept] = '\0';
    return buffer;
}

std::int64_t CByteIOContext::IOTell() const {
    if (m_write) return m_position + (m_current - m_buffer);
    // With m_position 5000, 1000 valid bytes and the cursor at 200, the result is 4200.
    return m_position - (m_end - m_buffer) + (m_current - m_buffer);
}

std::int64_t CByteIOContext::IOSeek(std::int64_t offset, int whence) {
    std::int64_t target;
    if (whence == 1) {
        if (offset == 0) return IOTell();
        target = IOTell() + offset;
    } else if (whence == 0) {
        target = offset;
    } else {
        return -EINVAL;
    }
    if (target < 0) return -EINVAL;

    if (m_write) {
        // Within what this buffer holds, a seek only moves the cursor, so a
        // block patched in place (sizes written after their objects) still
        // goes to the file in one write. Anywhere else the buffer is written
        // first; bytes skipped over are never written.
        std::uint8_t* filled = Filled();
        if (target >= m_position && target <= m_position + (filled - m_buffer)) {
            // Fixed before the cursor moves back, so that the bytes beyond it still count as
            // filled and get flushed.
            m_high = filled;
            m_current = m_buffer + (target - m_position);
            return target;
        }
        FlushBuffer();
        if (::lseek(m_fd, target, SEEK_SET) < 0) return -errno;
        m_position = target;
        return target;
    }

    std::int64_t bufferStart = m_position - (m_end - m_buffer);
    // A target equal to m_position is allowed: the cursor then meets m_end and the next read loads
    // more.
    if (target >= bufferStart && target <= m_position) {
        m_current = m_buffer + (target - bufferStart);
        m_eof = false;
        return target;
    }
    // An empty buffer makes IOTell equal m_position, which is set to the target below.
    m_current = m_end = m_buffer;
    off_t length = ::lseek(m_fd, 0, SEEK_END);
    if (::lseek(m_fd, target, SEEK_SET) < 0) return -errno;
    m_eof = length >= 0 && target == length;
    m_position = target;
    return target;
}

void CByteIOContext::IOSkip(std::int64_t count) {
    if (count == 0) return;
    IOSeek(count, 1);
}
