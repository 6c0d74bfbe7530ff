/*
 * Checks how the table of window arrangements is loaded from and saved to its file, using a fresh
 * temporary directory for each case. Load keeps the raw bytes, cut or zero-filled to the fixed
 * table size, but resets the arrangements to identity. Save then writes the whole table, so bytes
 * that no setter touched survive a load and save.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "qenodvr-client/libqenodvr/PositionTable.h"
#include "platform/AtomicFile.h"
#include "support/TempHome.h"

namespace {

namespace fs = std::filesystem;

void WriteBytes(const fs::path& file, std::size_t size, unsigned char fill) {
    std::string bytes(size, static_cast<char>(fill));
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before a test loads it.
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Identity means that every position of every split type maps to itself.
bool IdentityEverywhere(const qenodvr::PositionTable& t) {
    for (int type = 0; type < qenodvr::kSplitTypes; ++type) {
        for (int p = 0; p < qenodvr::kPositions; ++p) {
            if (t.Arrangement(type, p) != p) return false;
        }
    }
    return true;
}

TEST(PositionTable, ReadsWhatTheFileHoldsButAlwaysStartsWithIdentityArrangements) {
    struct Case {
        const char* name;
        std::size_t size;  // 0: no file
        std::size_t keptBytes;
    };
    // The fill byte 0xAB would give nonsense arrangements if they were taken from the file, so the
    // identity check shows that Load overrides them. Indexes 99 and 100 straddle the end of the
    // 100-byte file.
    for (const Case& c : {Case{"missing", 0, 0}, Case{"100 bytes", 100, 100},
                          Case{"longer than the table", 20000, qenodvr::kPositionFileSize}}) {
        SCOPED_TRACE(c.name);
        const fs::path file = fs::path(velmora::test::MakeTempDir()) / "pos.cfg";
        if (c.size) WriteBytes(file, c.size, 0xAB);
        qenodvr::PositionTable t;
        t.Load(file);
        EXPECT_TRUE(IdentityEverywhere(t));
        const auto& bytes = t.Bytes();
        EXPECT_EQ(bytes[0], c.keptBytes > 0 ? 0xAB : 0);
        EXPECT_EQ(bytes[99], c.keptBytes > 99 ? 0xAB : 0);
        EXPECT_EQ(bytes[100], c.keptBytes > 100 ? 0xAB : 0) << "the rest of a short file reads as zero";
        EXPECT_EQ(bytes[qenodvr::kPositionFileSize - 1], c.keptBytes == qenodvr::kPositionFileSize ? 0xAB : 0);
    }
}

TEST(PositionTable, SavesTheWholeTableWithWhatWasReadAndTheNewArrangement) {
    const fs::path dir = velmora::test::MakeTempDir();
    WriteBytes(dir / "pos.cfg", qenodvr::kPositionFileSize, 0x5A);
    qenodvr::PositionTable t;
    t.Load(dir / "pos.cfg");
    t.SetSplitType(12, 12);
    t.SetArrangement(12, 0, 5);
    t.SetArrangement(12, 5, 0);
    ASSERT_TRUE(t.Save(dir / "pos.cfg"));

    std::optional<std::string> saved = platform::ReadFileBytes(dir / "pos.cfg");
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->size(), qenodvr::kPositionFileSize);
    const std::size_t record = 12 * qenodvr::kSplitRecordSize;
    EXPECT_EQ(static_cast<unsigned char>((*saved)[record + 0]), 0x5A) << "reserved bytes stay as read";
    EXPECT_EQ((*saved)[record + 100], 12);
    EXPECT_EQ((*saved)[record + 616], 5) << "little-endian arrangement at byte 616";
    // Position 1 was never set, so it holds the identity value 1 that Load put there, not the
    // file's 0x5A. Entries are four bytes wide, which puts position 5 at offset 20.
    EXPECT_EQ((*saved)[record + 616 + 4], 1);
    EXPECT_EQ((*saved)[record + 616 + 20], 0);
    struct stat st {};
    ASSERT_EQ(stat((dir / "pos.cfg").c_str(), &st), 0);
    // The mask drops the file type bits; what remains must be read and write for the owner only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
