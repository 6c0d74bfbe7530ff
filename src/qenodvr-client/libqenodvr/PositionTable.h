#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

// The arrangement of view channels on screen positions for each split type,
// and its file pos.cfg: 13 records of 1136 bytes, one per split type 0..12,
// every integer 32-bit little-endian. A record holds the split type at byte
// 100 and the arrangement (view channel per screen position, 64 entries) at
// byte 616; every other byte is kept as read and written back unchanged.
namespace qenodvr {

inline constexpr int kSplitTypes = 13;
inline constexpr int kPositions = 64;
inline constexpr std::size_t kSplitRecordSize = 1136;
inline constexpr std::size_t kPositionFileSize = kSplitTypes * kSplitRecordSize;  // 14768

class PositionTable {
public:
    // Zero, with every arrangement the identity.
    PositionTable();

    // Reads up to kPositionFileSize bytes of the file into the zeroed table
    // (a missing or short file leaves the rest zero), then sets every
    // arrangement to the identity: stored arrangements are not applied at
    // start.
    void Load(const std::filesystem::path& file);
    // The same for the file's bytes in memory.
    void Read(std::string_view fileBytes);
    // Writes the whole table; false when the file cannot be written.
    bool Save(const std::filesystem::path& file) const;

    int32_t SplitType(int type) const;
    void SetSplitType(int type, int32_t value);
    int32_t Arrangement(int type, int position) const;
    void SetArrangement(int type, int position, int32_t channel);

    const std::array<unsigned char, kPositionFileSize>& Bytes() const { return bytes_; }

private:
    int32_t Get(std::size_t offset) const;
    void Put(std::size_t offset, int32_t value);
    void SetIdentity();

    std::array<unsigned char, kPositionFileSize> bytes_{};
};

}  // namespace qenodvr
