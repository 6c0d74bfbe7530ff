#pragma once

#include <cstdint>

// One packet of a VQ5 data object. The payload and signature buffers are
// freed by the packet only while it owns them; packets are never copied.
class CVq5Packet {
public:
    CVq5Packet();
    ~CVq5Packet();
    CVq5Packet(const CVq5Packet&) = delete;
    CVq5Packet& operator=(const CVq5Packet&) = delete;

    bool IsKeyFrame() const { return (word & 0x80) != 0; }
    int GetStreamID() const { return word & 0x7F; }
    int GetPayloadLengthType() const { return (word >> 8) & 0x03; }
    bool IsDSFrame() const { return (flags & 0x01) != 0; }
    bool IsMotionFrame() const { return GetStreamID() == 0 && (flags & 0x02) != 0; }
    bool IsDetectMaskFrame() const { return GetStreamID() == 0 && (flags & 0x04) != 0; }
    bool IsDetectSceneChangeFrame() const { return GetStreamID() == 0 && (flags & 0x08) != 0; }
    bool IsNoSignal() const { return GetStreamID() == 0 && (flags >> 4) == 1; }

    bool MallocPayload(std::uint32_t size);
    bool MallocDSData(std::uint32_t size);
    void FreePayload();
    void FreeDSData();
    void ResetData();

    std::uint16_t word = 0;      // stream number, key bit, length code
    int time = 0;                // ms since the file's start time
    std::uint32_t size = 0;      // payload bytes
    std::uint8_t flags = 0;
    int dsLength = 0;            // signature bytes
    std::uint8_t* dsData = nullptr;
    std::uint8_t* payload = nullptr;

private:
    bool m_ownPayload = false;
    bool m_ownDSData = false;
};
