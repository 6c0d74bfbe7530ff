#pragma once

#include "dorvex/vq5/CByteIOContext.h"
#include "dorvex/vq5/CVQ5ReadStream.h"
#include "dorvex/vq5/CVq5Packet.h"
#include "dorvex/vq5/Vq5Guids.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dorvex {
struct Vq5Keys;
}

// Opens a VQ5 file, checks and parses its header, current index, data object
// head and final indexes, then hands out packets one by one (descrambled).
// One thread at a time.
//
// Error codes (GetLastError):
//    0 no error
//    2 the file cannot be opened, or an index cannot be allocated
//  1002 an index sub-object too small or larger than its room
//  1003 no simple index
//  1004 a simple index without key-frame index
//  1005 a packet cannot be read
//  1006 the minute bitmap lacks bit 0
//  2001 wrong header identifier, start time 0, or a malformed video stream
//  2002 the index object is missing or too small
//  2003 no streams
//  2004 no data object, or its two fixed bytes are not 0x01 0x01
//  2005 an object too small or larger than the file, a malformed header
//       extension, a packet count mismatch, or an empty data object with
//       packets
//  2006 unknown stream type
//  2008 audio format tag not in the audio table
//  2009 the audio descriptor cannot be set up
//  2010 video FourCC not in the video table
//  2011 a scrambled stream and no scramble key installed
class CVQ5ReadFile {
public:
    CVQ5ReadFile();
    virtual ~CVQ5ReadFile();
    CVQ5ReadFile(const CVQ5ReadFile&) = delete;
    CVQ5ReadFile& operator=(const CVQ5ReadFile&) = delete;

    // The settings scrambled streams are read with; without them the
    // installation's public settings are loaded when such a stream appears.
    void SetKeys(std::shared_ptr<const dorvex::Vq5Keys> keys);
    // A finished file without its final index object opens anyway when not
    // required (HasIndex() then says false); the signature check reads such
    // a truncated file as far as it goes.
    void SetIndexRequired(bool required) { m_indexRequired = required; }

    virtual bool Open(const char* path);
    // 1 a packet was read, 0 end of data, -2000 damaged packet, -2001 out of
    // memory, -2002 short payload.
    virtual int ReadPacket(CVq5Packet* packet);
    virtual std::int64_t GetDataStart() const { return m_dataStart; }
    virtual std::int64_t GetDataSize() const { return m_dataSize; }
    virtual std::uint64_t GetPacketCount() const { return m_packetCount; }
    virtual std::uint64_t GetDuration() const { return m_duration; }
    virtual std::uint64_t GetFirstPacketTime() const { return m_firstPacketTime; }
    virtual std::uint64_t GetEndTime() const { return m_firstPacketTime + m_duration; }
    virtual std::uint64_t GetStartTime() const { return m_startTime; }
    virtual std::uint64_t GetMinuteBitmap() const { return m_minuteBitmap; }

    // Appends every stream; the reader keeps them.
    void GetStreams(std::vector<CVQ5ReadStream*>& streams);
    // whence 0: absolute file offset; 1: from the current packet position.
    // The target must lie within the packet data; otherwise -22.
    std::int64_t Seek(std::int64_t offset, int whence);
    int GetCameraNameColor(int* red, int* green, int* blue) const;

    int GetLastError() const { return m_error; }
    const std::string& GetLastErrorText() const { return m_errorText; }

    std::uint64_t GetFileSize() const { return m_fileSize; }
    std::uint32_t GetFlags() const { return m_flags; }
    bool IsFinished() const { return (m_flags & 1) == 0; }
    bool HasIndex() const { return m_indexPresent; }
    std::uint64_t GetDataPacketCount() const { return m_dataPacketCount; }
    int GetTimeZoneOffset() const { return m_timeZoneOffset; }
    const std::string& GetCameraInfoText() const { return m_cameraInfo; }
    const std::string& GetNetworkMac() const { return m_networkMac; }
    const std::string& GetCameraModel() const { return m_cameraModel; }
    const std::string& GetCameraName() const { return m_cameraName; }
    int GetCameraNameCorner() const { return static_cast<int>(m_cameraWords[3]); }
    int GetTimeStampCorner() const { return static_cast<int>(m_cameraWords[4]); }
    std::uint32_t GetResolutionClass() const { return m_resolutionClass; }
    std::uint32_t GetDaylightStatus() const { return m_daylightStatus; }

    // 0 when the file has no signature object.
    int GetSignatureType() const { return m_signatureType; }
    std::int64_t GetSignatureOffset() const { return m_signatureOffset; }
    std::int64_t GetSignedAreaStart() const { return 28; }
    const std::vector<std::uint8_t>& GetSignature() const { return m_signature; }

private:
    int Parse();
    int ParseFileProperties();
    int ParseHeaderExtension(std::int64_t start, std::uint64_t size);
    int ParseStream(std::int64_t start, std::uint64_t size);
    int ParseSignature(std::int64_t start, std::uint64_t size);
    int ParseCurrentIndex(std::int64_t start, std::uint64_t size);
    int ParseDataObject(std::uint64_t size);
    int ParseIndexObject();
    bool ReadGuid(dorvex::Vq5Guid* id);
    std::string ReadText(std::size_t fieldSize);
    CVQ5ReadStream* StreamById(int id) const;
    void SetErrorText(const char* text);
    void Close();

    std::vector<std::unique_ptr<CVQ5ReadStream>> m_streams;
    std::shared_ptr<const dorvex::Vq5Keys> m_keys;
    bool m_indexRequired = true;
    int m_error = 0;
    std::string m_errorText;

    std::uint64_t m_fileSize = 0;
    std::uint64_t m_startTime = 0;
    std::uint64_t m_packetCount = 0;
    std::uint64_t m_duration = 0;
    std::uint32_t m_reserved = 0;
    std::uint32_t m_flags = 0;
    std::uint32_t m_reserved2[3] = {0, 0, 0};

    int m_timeZoneOffset = 0;
    std::string m_cameraInfo;
    std::string m_networkMac;
    std::string m_cameraModel;
    std::string m_cameraName;
    std::uint32_t m_cameraWords[5] = {0, 0, 0, 0, 0};
    std::uint64_t m_minuteBitmap = 0;
    std::uint32_t m_resolutionClass = 0;
    std::uint32_t m_daylightStatus = 0;

    int m_signatureType = 0;
    std::int64_t m_signatureOffset = 0;
    std::vector<std::uint8_t> m_signature;

    bool m_indexPresent = false;
    std::uint64_t m_dataPacketCount = 0;
    std::int64_t m_dataStart = 0;
    std::int64_t m_dataSize = 0;
    std::int64_t m_position = 0;
    std::uint64_t m_firstPacketTime = 0;

    std::int64_t m_fileLength = 0;
    int m_fd = -1;
    CByteIOContext m_io;
    std::unique_ptr<std::uint8_t[]> m_buffer;
};
