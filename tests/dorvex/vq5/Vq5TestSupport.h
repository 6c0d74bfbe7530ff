#pragma once

#include "dorvex/vq5/CVQ5ReadFile.h"
#include "dorvex/vq5/CVQ5WriteFile.h"
#include "dorvex/vq5/Vq5Keys.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vq5test {

using Bytes = std::vector<std::uint8_t>;

// One key pair per test process, generated on first use.
std::shared_ptr<const dorvex::Vq5Keys> TestKeys();

// Removes the key files of the default location, so a test starts as a
// fresh installation even when cases share a process.
void RemoveInstalledKeys();

// A fresh path in the test's temporary folder.
std::string TempFile(const std::string& name);

Bytes ReadAll(const std::string& path);
void WriteAll(const std::string& path, const Bytes& bytes);
void CopyFile(const std::string& from, const std::string& to);

std::uint64_t LE64At(const Bytes& b, std::size_t offset);
std::uint32_t LE32At(const Bytes& b, std::size_t offset);
std::uint16_t LE16At(const Bytes& b, std::size_t offset);
void PutLE32At(Bytes& b, std::size_t offset, std::uint32_t v);
void PutLE64At(Bytes& b, std::size_t offset, std::uint64_t v);

// The first offset at or after `from` where this identifier stands; npos
// when none.
std::size_t FindGuid(const Bytes& b, const dorvex::Vq5Guid& id, std::size_t from = 0);

// A whole minute, so minute-bitmap arithmetic is easy to follow.
inline constexpr std::uint64_t kT0 = 1700000040000ull;

// A deterministic payload of this size for frame i.
Bytes Payload(int i, int size);

struct Recording {
    int frames = 10;
    std::uint64_t firstTime = kT0;
    std::uint64_t step = 1000;   // ms between frames
    int keyEvery = 5;            // every n-th frame is a key frame (0: none)
    int payloadSize = 100;
    bool sign = true;
    int interval = 10000;
    bool close = true;
    std::string cameraName = "Gate 1";
};

// Writes a recording with one video stream 0 (codec 9, 352x240) and the test
// keys; returns the payloads written.
std::vector<Bytes> WriteRecording(const std::string& path, const Recording& r);

// Opens a writer with the test keys and one MPEG-4 stream 0 (352x240, with
// this many bytes of codec extra data).
std::unique_ptr<CVQ5WriteFile> OpenWriter(const std::string& path, bool sign, int interval = 10000,
                                          int extraData = 0);

struct PacketInfo {
    std::int64_t position = 0;  // from the data start
    std::uint16_t word = 0;
    int time = 0;
    std::uint32_t size = 0;
    std::uint8_t flags = 0;
    int dsLength = 0;
    Bytes payload;
};

// Reads packets until ReadPacket stops; `rc` gets its last result.
std::vector<PacketInfo> ReadPackets(CVQ5ReadFile& reader, int* rc = nullptr);

// Opens with the test keys; fails the test with the reader's code otherwise.
std::unique_ptr<CVQ5ReadFile> OpenReader(const std::string& path);

}  // namespace vq5test
