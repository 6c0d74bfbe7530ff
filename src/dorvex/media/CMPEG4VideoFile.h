#pragma once

#include <cstdio>
#include <vector>

#include "dorvex/media/CMediaFile.h"

struct m4vdec_t;

// A raw MPEG-4 Part 2 elementary stream cut into units at its start codes,
// decoded with xvidcore; pictures are 33 ms apart.
class CMPEG4VideoFile final : public CMediaFile {
public:
    static constexpr std::size_t kFirstUnitLimit = 131072;
    static constexpr std::size_t kUnitLimit = 262144;

    explicit CMPEG4VideoFile(CDataPacketAllocator* allocator) : CMediaFile(allocator) {}
    ~CMPEG4VideoFile() override;

    bool Open(const char* path) override;
    DATA_PACKET* ReadPacket(const void*, const void*) override { return ReadPacket(); }
    DATA_PACKET* ReadPacket() override;
    int GetBeginTime(int*, int*) override { return 0; }
    int GetEndTime(int*, int*) override { return 0; }
    int GetCurrentTime(int*, int*) override { return 0; }
    int SeekTime(int, int) override { return 0; }
    int SeekKeyFrame(int) override { return 0; }
    bool IsEOF() override { return false; }
    bool HasIndex() override { return false; }
    int GetLastError() override { return 0; }
    const char* GetCameraInfoText() override { return nullptr; }
    const char* GetNetworkMac() override { return nullptr; }
    const char* GetCameraModel() override { return nullptr; }
    const char* GetCameraName() override { return nullptr; }
    int GetCameraNameCorner() override { return -1; }
    int GetCameraNameColor(int*, int*, int*) override { return -1; }
    int GetTimeStampCorner() override { return -1; }
    uint64_t GetMinuteBitmap() override { return 0; }
    uint64_t GetPacketCount() override { return 0; }
    int GetResolutionClass() override { return 0; }
    int GetDaylightStatus() override { return 0; }

private:
    // The next unit, at most `limit` bytes; false at the end of the file or
    // for a unit that does not start as allowed or is too long.
    bool ReadUnit(std::size_t limit, bool first, std::vector<uint8_t>& unit);
    bool Fill(std::size_t want);

    std::FILE* file_ = nullptr;
    m4vdec_t* decoder_ = nullptr;
    std::vector<uint8_t> pending_;  // read from the file, not yet handed out
    bool eof_ = false;
    int frames_ = 0;
};
