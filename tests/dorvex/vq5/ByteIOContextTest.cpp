#include "dorvex/vq5/CByteIOContext.h"

#include "Vq5TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <vector>

using namespace vq5test;

namespace {

constexpr int kBuf = 0x20000;

off_t FileSize(int fd) {
    struct stat st {};
    fstat(fd, &st);
    return st.st_size;
}

struct Fd {
    explicit Fd(const std::string& path, int flags = O_RDWR | O_CREAT | O_TRUNC) : fd(open(path.c_str(), flags, 0600)) {}
    ~Fd() {
        if (fd >= 0) close(fd);
    }
    int fd;
};

}  // namespace

TEST(ByteIOContext, BufferFlushesOnceWhenTheLastByteFillsIt) {
    Fd f(TempFile("fill"));
    std::vector<std::uint8_t> buffer(kBuf);
    CByteIOContext io;
    io.Init(buffer.data(), kBuf, true, f.fd);
    for (int i = 0; i < kBuf - 1; ++i) io.PutByte(i);
    EXPECT_EQ(0, FileSize(f.fd));
    io.PutByte(0xAB);
    EXPECT_EQ(kBuf, FileSize(f.fd));
    EXPECT_EQ(kBuf, io.IOTell());
    io.PutLE32(0x01020304);
    EXPECT_EQ(kBuf, FileSize(f.fd));
    io.FlushData();
    EXPECT_EQ(kBuf + 4, FileSize(f.fd));
}

TEST(ByteIOContext, LittleEndianRoundTripAndReadsPastTheEnd) {
    const std::string path = TempFile("le");
    {
        Fd f(path);
        std::vector<std::uint8_t> buffer(64);  // small, so values straddle flushes
        CByteIOContext io;
        io.Init(buffer.data(), 64, true, f.fd);
        io.PutByte(0x1FF);
        io.PutLE16(0xBEEF);
        io.PutLE32(0xDEADBEEF);
        io.PutLE64(0x0123456789ABCDEFull);
        io.PutStrz("camera");
        io.PutStrz(nullptr);
        const char long_text[] = "0123456789";
        io.PutBuffer(long_text, 10);
        io.PutByte(0);
        io.PutLE16(0x8001);
        io.FlushData();
    }
    Bytes raw = ReadAll(path);
    EXPECT_EQ(0xFF, raw[0]);
    EXPECT_EQ(0xEF, raw[1]);  // low byte first
    EXPECT_EQ(0xBE, raw[2]);

    Fd f(path, O_RDONLY);
    std::vector<std::uint8_t> buffer(16);
    CByteIOContext io;
    io.Init(buffer.data(), 16, false, f.fd);
    EXPECT_EQ(0xFF, io.GetByte());
    EXPECT_EQ(0xBEEFu, io.GetLE16U());
    EXPECT_EQ(0xDEADBEEFu, io.GetLE32U());
    EXPECT_EQ(0x0123456789ABCDEFull, io.GetLE64U());
    char text[16];
    EXPECT_STREQ("camera", io.GetStrz(text, sizeof text));
    EXPECT_STREQ("", io.GetStrz(text, sizeof text));
    EXPECT_STREQ("0123", io.GetStrz(text, 5));  // at most length - 1 kept, the rest consumed
    EXPECT_EQ(-32767, io.GetLE16());
    EXPECT_FALSE(io.IsEOF());

    // Past the end: -1 per byte, all ones for wider values, never a failure.
    EXPECT_EQ(-1, io.GetByte());
    EXPECT_TRUE(io.IsEOF());
    EXPECT_EQ(0xFFFFu, io.GetLE16U());
    EXPECT_EQ(0xFFFFFFFFu, io.GetLE32U());
    EXPECT_EQ(~0ull, io.GetLE64U());
    EXPECT_STREQ("", io.GetStrz(text, sizeof text));
    std::uint8_t block[8];
    EXPECT_EQ(0u, io.GetBuffer(block, sizeof block));
}

TEST(ByteIOContext, ReadSeeksTrackTheEndOfFile) {
    const std::string path = TempFile("seek");
    Bytes data(100);
    for (int i = 0; i < 100; ++i) data[i] = static_cast<std::uint8_t>(i);
    WriteAll(path, data);
    Fd f(path, O_RDONLY);
    std::vector<std::uint8_t> buffer(32);
    CByteIOContext io;
    io.Init(buffer.data(), 32, false, f.fd);

    EXPECT_EQ(100, io.IOSeek(100, 0));
    EXPECT_TRUE(io.IsEOF());
    EXPECT_EQ(-1, io.GetByte());
    EXPECT_EQ(40, io.IOSeek(40, 0));
    EXPECT_FALSE(io.IsEOF());
    EXPECT_EQ(40, io.GetByte());
    EXPECT_EQ(41, io.IOTell());
    // Within the buffered range: only the pointer moves, end of file cleared.
    io.IOSeek(70, 0);
    io.GetByte();
    EXPECT_EQ(71, io.IOTell());
    EXPECT_EQ(70, io.IOSeek(-1, 1));
    EXPECT_EQ(70, io.GetByte());
    EXPECT_EQ(71, io.IOSeek(0, 1));
    io.IOSkip(9);
    EXPECT_EQ(80, io.GetByte());
    EXPECT_EQ(-22, io.IOSeek(0, 2));
    EXPECT_EQ(81, io.IOTell());
    EXPECT_EQ(-22, io.IOSeek(-5, 0));
}

// Seeks within what the buffer holds only move the cursor, so a block
// patched in place goes out in one write; a seek anywhere else writes the
// buffer first, and bytes skipped over are never written.
TEST(ByteIOContext, WriteSeeksInsideTheBufferWriteNothingUntilOneLeavesIt) {
    Fd f(TempFile("wseek"));
    std::vector<std::uint8_t> buffer(1024);
    CByteIOContext io;
    io.Init(buffer.data(), 1024, true, f.fd);
    for (int i = 0; i < 100; ++i) io.PutByte(i);
    io.IOSeek(10, 0);
    io.PutLE32(0xAABBCCDD);
    io.IOSeek(100, 0);
    EXPECT_EQ(0, FileSize(f.fd));  // patched in place, nothing written yet
    EXPECT_NE(io.BufferedBytes(10, 4), nullptr);
    EXPECT_EQ(io.BufferedBytes(10, 91), nullptr);

    io.IOSeek(5000, 0);  // beyond what the buffer holds: written, then moved
    EXPECT_EQ(100, FileSize(f.fd));
    io.PutByte(1);
    io.PutByte(9);
    io.IOSeek(5000, 0);  // back within the buffer: nothing written
    EXPECT_EQ(100, FileSize(f.fd));
    io.PutByte(2);
    io.IOSeek(4000, 0);  // before the buffer: both bytes written first
    EXPECT_EQ(5002, FileSize(f.fd));
    io.PutByte(7);
    io.FlushData();
    io.PutByte(3);
    io.PutByte(4);
    io.IOSeek(4001, 0);
    io.PutByte(5);
    io.FlushData();  // the bytes after the cursor go too; the cursor stays
    EXPECT_EQ(4002, io.IOTell());
    Bytes raw = ReadAll(TempFile("wseek"));
    ASSERT_EQ(5002u, raw.size());
    EXPECT_EQ(0xDDu, raw[10]);
    EXPECT_EQ(0xAAu, raw[13]);
    EXPECT_EQ(0u, raw[100]);  // skipped bytes are left as the file has them
    EXPECT_EQ(7u, raw[4000]);
    EXPECT_EQ(5u, raw[4001]);
    EXPECT_EQ(4u, raw[4002]);
    EXPECT_EQ(2u, raw[5000]);
    EXPECT_EQ(9u, raw[5001]);
}

// A refused write loses nothing that was put: it stays buffered for a later
// flush, and only DiscardFrom drops it.
TEST(ByteIOContext, AShortWriteThrowsAndKeepsWhatWasNotWritten) {
    int fd = open("/dev/full", O_WRONLY);
    if (fd < 0) GTEST_SKIP() << "no /dev/full";
    std::vector<std::uint8_t> buffer(16);
    CByteIOContext io;
    io.Init(buffer.data(), 16, true, fd);
    for (int i = 0; i < 10; ++i) io.PutByte(i);
    try {
        io.FlushData();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Write failed (No space left on device)", e.what());
    }
    EXPECT_EQ(10, io.IOTell());
    // Still full after the refused flush: a further byte is refused too,
    // never written past the buffer.
    for (int i = 10; i < 16; ++i) {
        try {
            io.PutByte(i);
        } catch (const std::runtime_error&) {
        }
    }
    EXPECT_THROW(io.PutByte(16), std::runtime_error);
    EXPECT_EQ(16, io.IOTell());
    io.DiscardFrom(4);
    EXPECT_EQ(4, io.IOTell());
    close(fd);
}
