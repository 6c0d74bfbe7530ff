/*
 * Helpers that write vq5 recordings, read them back and look at their raw bytes. OpenWriter and
 * OpenReader take their keys from TestKeys, so both sides work with one key pair. WriteRecording
 * returns the payloads it pushed and ReadPackets the packets it found, which lets a test compare
 * the two lists. Expectations in the helpers are nonfatal: a failure is reported, but the writer
 * or reader is still returned.
 */
#include "Vq5TestSupport.h"

#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vq5test {

// The static is set on the first call. If key generation fails the lambda throws, the static stays
// unset and the next call tries again.
std::shared_ptr<const dorvex::Vq5Keys> TestKeys() {
    static std::shared_ptr<const dorvex::Vq5Keys> keys = [] {
        auto k = std::make_shared<dorvex::Vq5Keys>();
        std::string error;
        if (!dorvex::Vq5GenerateKeys(k.get(), &error)) throw std::runtime_error(error);
        return k;
    }();
    return keys;
}

// The error_code overloads do not throw, so a key file that is not there is no failure.
void RemoveInstalledKeys() {
    std::error_code ec;
    std::filesystem::remove(dorvex::Vq5KeyFilePath(), ec);
    std::filesystem::remove(dorvex::Vq5PublicKeyFilePath(), ec);
}

// The folder is made once per process, so the same name gives the same path again and a test that
// reuses a name meets the earlier file.
std::string TempFile(const std::string& name) {
    static std::string dir = velmora::test::MakeTempDir("vq5");
    return dir + "/" + name;
}

Bytes ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void CopyFile(const std::string& from, const std::string& to) { WriteAll(to, ReadAll(from)); }

std::uint64_t LE64At(const Bytes& b, std::size_t o) {
    return static_cast<std::uint64_t>(LE32At(b, o)) | (static_cast<std::uint64_t>(LE32At(b, o + 4)) << 32);
}

// Each byte is widened to 32 unsigned bits before the shift, since a byte of 0x80 or more moved up
// by 24 would not fit a signed int. at() throws when the offset runs past the end.
std::uint32_t LE32At(const Bytes& b, std::size_t o) {
    return static_cast<std::uint32_t>(b.at(o)) | (static_cast<std::uint32_t>(b.at(o + 1)) << 8) |
           (static_cast<std::uint32_t>(b.at(o + 2)) << 16) | (static_cast<std::uint32_t>(b.at(o + 3)) << 24);
}

std::uint16_t LE16At(const Bytes& b, std::size_t o) {
    return static_cast<std::uint16_t>(b.at(o) | (b.at(o + 1) << 8));
}

void PutLE32At(Bytes& b, std::size_t o, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(o + i) = static_cast<std::uint8_t>(v >> (8 * i));
}

void PutLE64At(Bytes& b, std::size_t o, std::uint64_t v) {
    PutLE32At(b, o, static_cast<std::uint32_t>(v));
    PutLE32At(b, o + 4, static_cast<std::uint32_t>(v >> 32));
}

// The result counts from the start of the buffer, not from the search start, which must not exceed
// the size.
std::size_t FindGuid(const Bytes& b, const dorvex::Vq5Guid& id, std::size_t from) {
    auto it = std::search(b.begin() + static_cast<std::ptrdiff_t>(from), b.end(), id.bytes.begin(), id.bytes.end());
    return it == b.end() ? std::string::npos : static_cast<std::size_t>(it - b.begin());
}

// Byte k of frame i is i * 31 + k * 7 modulo 256, so byte 4 of frame 1 is 31 + 28 = 59.
Bytes Payload(int i, int size) {
    Bytes p(static_cast<std::size_t>(size));
    // Starts like an MPEG-4 unit so that readers taking a look accept it.
    for (int k = 0; k < size; ++k) p[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(i * 31 + k * 7);
    // Done after the fill, or the pattern would overwrite the four start bytes.
    if (size >= 4) {
        p[0] = 0;
        p[1] = 0;
        p[2] = 1;
        p[3] = 0xB6;
    }
    return p;
}

std::unique_ptr<CVQ5WriteFile> OpenWriter(const std::string& path, bool sign, int interval, int extraData) {
    // The callback returns five seconds before kT0, so a start time taken from it would differ
    // from the time of a first frame at kT0.
    auto w = std::make_unique<CVQ5WriteFile>(path.c_str(), [] { return kT0 - 5000; });
    w->SetKeys(TestKeys());
    if (sign) {
        EXPECT_TRUE(w->SetDS(17, interval));
    }
    auto* codec = new CVideoCodec(9);
    codec->Init(352, 240);
    codec->AllocateExtraData(nullptr, extraData);
    EXPECT_TRUE(w->video_stream_open(0, codec));
    return w;
}

std::vector<Bytes> WriteRecording(const std::string& path, const Recording& r) {
    auto w = OpenWriter(path, r.sign, r.interval);
    w->SetCameraName(r.cameraName.c_str());
    w->WriteHeader();
    std::vector<Bytes> payloads;
    for (int i = 0; i < r.frames; ++i) {
        payloads.push_back(Payload(i, r.payloadSize));
        // The test for a positive keyEvery also keeps 0 out of the modulo.
        bool key = r.keyEvery > 0 && i % r.keyEvery == 0;
        EXPECT_EQ(VQ5_PUSH_WRITTEN, w->PushFrame(r.firstTime + r.step * static_cast<std::uint64_t>(i), 0, key, 0,
                                                 payloads.back().data(), r.payloadSize));
    }
    if (r.close) w->WriteClose();
    return payloads;
}

std::vector<PacketInfo> ReadPackets(CVQ5ReadFile& reader, int* rc) {
    std::vector<PacketInfo> out;
    CVq5Packet packet;
    int result;
    for (;;) {
        // A move by zero from the current place tells where the packet starts; after ReadPacket
        // the reader has gone past it.
        std::int64_t at = reader.Seek(0, 1);
        result = reader.ReadPacket(&packet);
        if (result != 1) break;
        PacketInfo info;
        info.position = at - reader.GetDataStart();
        info.word = packet.word;
        info.time = packet.time;
        info.size = packet.size;
        info.flags = packet.flags;
        info.dsLength = packet.dsLength;
        // The next read reuses packet, so the payload bytes are copied out.
        info.payload.assign(packet.payload, packet.payload + packet.size);
        out.push_back(std::move(info));
    }
    if (rc) *rc = result;
    return out;
}

std::unique_ptr<CVQ5ReadFile> OpenReader(const std::string& path) {
    auto reader = std::make_unique<CVQ5ReadFile>();
    reader->SetKeys(TestKeys());
    EXPECT_TRUE(reader->Open(path.c_str())) << reader->GetLastError() << " " << reader->GetLastErrorText();
    return reader;
}

}  // namespace vq5test
