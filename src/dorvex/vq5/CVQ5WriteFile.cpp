/*
 * Writes a VQ5 recording to disk: a header, a fixed-size area for the current index, the packets,
 * and at close a final index object. Streams and signing are set up first, because WriteHeader
 * fixes the layout; PushFrame then appends packets, and WriteClose finishes the file. As media
 * time advances, the current index and the header are rewritten in place through the same m_io
 * that appends packets, so code that seeks away must return to the packet end before the next
 * packet. A refused packet write is rolled back from a mark taken beforehand, after which the file
 * takes no more frames.
 */
#include "dorvex/vq5/CVQ5WriteFile.h"

#include "dorvex/vq5/Vq5Keys.h"
#include "dorvex/vq5/Vq5Log.h"
#include "dorvex/vq5/Vq5Signature.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <new>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

using namespace dorvex;

namespace {

// 128 KiB. SignHeader reads the header straight from this buffer while it is still held there, so
// the size has a bearing on whether header and signature go out together.
constexpr int kWriteBufferSize = 0x20000;
// Milliseconds of frame time, not of wall clock time, between two rewrites of the current index
// and header.
constexpr std::uint64_t kIndexUpdateInterval = 2000;

// A null text leaves the field as it was, while an empty one clears it. Longer texts are cut by
// bytes so that a terminating zero remains: 40 characters for a 32-byte field keep the first 31.
// The field is zeroed first, so nothing of a longer earlier text stays behind the new one.
void CopyText(char* field, std::size_t fieldSize, const char* text) {
    if (!text) return;
    std::memset(field, 0, fieldSize);
    std::size_t n = std::strlen(text);
    if (n > fieldSize - 1) n = fieldSize - 1;
    std::memcpy(field, text, n);
}

}  // namespace

// Follows the system clock, so it can jump when that clock is set. Here it only supplies the
// provisional start time; packet times come from the caller of PushFrame.
std::uint64_t dorvex::Vq5SystemTimeMs() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

// An existing file at the path is emptied by the open. Failure is reported by std::runtime_error,
// and since the destructor does not run then, nothing that needs closing may be held before a
// throw.
CVQ5WriteFile::CVQ5WriteFile(const char* path, Vq5Clock clock) {
    try {
        m_path = path ? path : "";
        // Zeroed, so that a header written before any frame leaves the
        // current index area all zero.
        m_buffer = std::make_unique<std::uint8_t[]>(kWriteBufferSize);
    } catch (const std::bad_alloc&) {
        throw std::runtime_error("Not enough memory.");
    }
    m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        // Saved at once, because building the message may change errno.
        int err = errno;
        throw std::runtime_error(Vq5FormatText("Open \"%s\" failed (%s)", m_path.c_str(), std::strerror(err)));
    }
    m_io.Init(m_buffer.get(), kWriteBufferSize, true, m_fd);
    // Provisional: WritePacket replaces it with the time of the first frame. Until then the header
    // carries this value.
    start_time = clock ? clock() : Vq5SystemTimeMs();
}

// Does not finish the recording. Without an earlier WriteClose the file has no final index and its
// header still marks it as being recorded.
CVQ5WriteFile::~CVQ5WriteFile() {
    if (m_fd >= 0) ::close(m_fd);
    ds_destroy(m_signer);
    ds_destroy(m_signerMark);
}

// Call this before SetDS and before opening a scrambled stream. Both take the keys held at that
// moment, whereas SignHeader reads m_keys anew at each header write, so a later change would sign
// header and packets with different keys.
void CVQ5WriteFile::SetKeys(std::shared_ptr<const Vq5Keys> keys) { m_keys = std::move(keys); }

// Loads the installation's keys on first need and keeps them. After a failed load m_keys is still
// null, so the next call tries again.
std::shared_ptr<const Vq5Keys> CVQ5WriteFile::Keys(std::string* error) {
    if (!m_keys) m_keys = Vq5InstalledSigningKeys(error);
    return m_keys;
}

// Numbers are not checked for duplicates when streams are added; with two alike, the one added
// first gets the frames.
CVQ5WriteStream* CVQ5WriteFile::StreamById(int id) const {
    for (const auto& s : m_streams) {
        if (s->GetID() == id) return s.get();
    }
    return nullptr;
}

bool CVQ5WriteFile::AddStream(std::unique_ptr<CVQ5WriteStream> stream) {
    // The header is rewritten in place while recording: one more stream
    // object would lengthen it over the current index and the packets.
    if (m_headerWritten) return false;
    try {
        m_streams.push_back(std::move(stream));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The caller gives up the codec by calling. A null codec is refused, and so is any stream once the
// header is written.
bool CVQ5WriteFile::video_stream_open(int number, CVideoCodec* codec) {
    std::unique_ptr<CVideoCodec> owned(codec);
    if (!owned) return false;
    try {
        auto stream = std::make_unique<CVQ5WriteStream>(VQ5MEDIA_VIDEO, number, owned.release());
        return AddStream(std::move(stream));
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Modes 0 to 2 are accepted. The codec is taken over before the checks, so a bad mode or a missing
// key deletes it and the caller must not use it after false.
bool CVQ5WriteFile::scrambled_video_stream_open(int number, CVideoCodec* codec, int mode, const std::uint8_t* mask) {
    std::unique_ptr<CVideoCodec> owned(codec);
    if (!owned || mode < 0 || mode > 2) return false;
    std::string why;
    auto keys = Keys(&why);
    if (!keys) {
        Vq5DebugText("no scramble key: %s", why.c_str());
        return false;
    }
    try {
        auto stream = std::make_unique<CVQ5VideoV2WriteStream>(number, owned.release(), keys->scrambleKey.data(),
                                                               keys->scrambleIv.data());
        stream->SetScrambleMode(mode);
        stream->SetMask(mask);
        return AddStream(std::move(stream));
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The interval is in milliseconds, from one second to one hour. It must be set before the header
// is written, since signing adds a signature object to the header and would move the index area
// and the packets.
bool CVQ5WriteFile::SetDS(int type, int interval) {
    if (interval < 1000 || interval > 3600000 || m_headerWritten) return false;
    if (type != kVq5SignatureType) return false;
    std::string why;
    auto keys = Keys(&why);
    if (!keys || !keys->HasPrivate()) {
        Vq5DebugText("no signing key: %s", why.c_str());
        return false;
    }
    // Two contexts: m_signer digests the running packets, and m_signerMark holds a copy of that
    // digest from before the current packet, for Restore. Both are made before the old pair is
    // destroyed, so a failure leaves an earlier setup in force.
    ds_context* signer = ds_signer_create(&keys->key, type);
    ds_context* mark = ds_signer_create(&keys->key, type);
    if (!signer || !mark) {
        ds_destroy(signer);
        ds_destroy(mark);
        return false;
    }
    ds_destroy(m_signer);
    ds_destroy(m_signerMark);
    m_signer = signer;
    m_signerMark = mark;
    m_dsType = type;
    m_dsInterval = interval;
    return true;
}

// These fields have a fixed size in the header, so they can also change while recording; the next
// header rewrite carries the new values.
void CVQ5WriteFile::SetNetworkMac(const char* text) { CopyText(m_networkMac, sizeof m_networkMac, text); }
void CVQ5WriteFile::SetCameraModel(const char* text) { CopyText(m_cameraModel, sizeof m_cameraModel, text); }
void CVQ5WriteFile::SetCameraName(const char* text) { CopyText(m_cameraName, sizeof m_cameraName, text); }

void CVQ5WriteFile::SetCameraNameColor(unsigned red, unsigned green, unsigned blue) {
    m_nameColor[0] = red;
    m_nameColor[1] = green;
    m_nameColor[2] = blue;
}

void CVQ5WriteFile::SetFileProperties_2(unsigned resolutionClass, unsigned daylightStatus) {
    m_resolutionClass = resolutionClass;
    m_daylightStatus = daylightStatus;
}

void CVQ5WriteFile::PutGuid(const Vq5Guid& id) { m_io.PutBuffer(id.bytes.data(), id.bytes.size()); }

// Call it with the position at the end of the object, to which it returns. The size counts the
// object's own head and sits behind the 16-byte identifier: an object from 100 to 300 gets 200
// written at 116.
void CVQ5WriteFile::PatchSize(std::int64_t objectStart) {
    std::int64_t end = m_io.IOTell();
    m_io.IOSeek(objectStart + 16, 0);
    m_io.PutLE64(static_cast<std::uint64_t>(end - objectStart));
    m_io.IOSeek(end, 0);
}

void CVQ5WriteFile::WriteStreamProperties(const CVQ5WriteStream& stream) {
    const CVideoCodec* codec = stream.GetCodec();
    const VQ5_BITMAP_HEADER& h = codec->GetHeader();
    const unsigned extra = static_cast<unsigned>(codec->GetExtraDataSize());
    const bool scrambled = stream.GetType() == VQ5MEDIA_SCRAMBLED_VIDEO;

    std::int64_t start = m_io.IOTell();
    PutGuid(VQ5_Stream_Properties);
    m_io.PutLE64(0);
    PutGuid(scrambled ? VQ5_Scrambled_Video_Media : ASF_Video_Media);
    // The length of the type-specific data that follows. Readers skip by
    // the object size, so only its truth matters.
    m_io.PutLE32(scrambled ? 1 + 2 + 40 + extra + 1 + kVq5MaskSize : 51 + extra);
    m_io.PutLE32(0);
    m_io.PutLE16(static_cast<unsigned>(stream.GetID()) & 0xFFFF);
    // Plain video starts with width and height, while scrambled video leaves them out and ends
    // with mode and mask. With 10 extra bytes, plain video has 4 + 4 + 1 + 2 + 40 + 10 = 61 bytes
    // here, and scrambled video 1 + 2 + 40 + 10 + 1 = 54 plus the mask.
    if (!scrambled) {
        m_io.PutLE32(static_cast<unsigned>(h.width));
        m_io.PutLE32(static_cast<unsigned>(h.height));
    }
    m_io.PutByte(2);
    m_io.PutLE16((40 + extra) & 0xFFFF);
    m_io.PutLE32(h.size);
    m_io.PutLE32(static_cast<unsigned>(h.width));
    m_io.PutLE32(static_cast<unsigned>(h.height));
    m_io.PutLE16(h.planes);
    m_io.PutLE16(h.bitCount);
    m_io.PutLE32(h.compression);
    m_io.PutLE32(h.imageSize);
    m_io.PutLE32(static_cast<unsigned>(h.xPelsPerMeter));
    m_io.PutLE32(static_cast<unsigned>(h.yPelsPerMeter));
    m_io.PutLE32(h.colorsUsed);
    m_io.PutLE32(h.colorsImportant);
    if (extra > 0) m_io.PutBuffer(codec->GetExtraData(), extra);
    if (scrambled) {
        // The cast rests on GetType() alone: a stream that reports scrambled video must be a
        // CVQ5VideoV2WriteStream.
        const auto& v2 = static_cast<const CVQ5VideoV2WriteStream&>(stream);
        m_io.PutByte(v2.GetScrambleMode());
        m_io.PutBuffer(v2.GetMask(), kVq5MaskSize);
    }
    PatchSize(start);
}

// Signs the header objects as they stand on disk, so the signature covers
// exactly the bytes a reader will see.
void CVQ5WriteFile::SignHeader() {
    const std::int64_t end = m_io.IOTell();
    // The signed range runs from behind the header object's head to the current position, where
    // the signature object will start. The head stays out because its size field is still a
    // placeholder at this point.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(end - kVq5HeaderObjectHeadSize));
    std::size_t done = 0;
    // The header is signed from the buffer, so that it reaches the file in
    // one write with its signature: a program killed while rewriting it
    // leaves the old header or the new one, never a mix.
    if (const std::uint8_t* buffered = m_io.BufferedBytes(kVq5HeaderObjectHeadSize, bytes.size())) {
        std::memcpy(bytes.data(), buffered, bytes.size());
        done = bytes.size();
    } else {
        m_io.FlushBuffer();
    }
    // pread leaves the descriptor's file offset alone. Short reads go on where they stopped and
    // interrupted ones are repeated; an error or an early end leaves done too small, so length
    // stays -1 and a zero signature is written.
    while (done < bytes.size()) {
        ssize_t n = ::pread(m_fd, bytes.data() + done, bytes.size() - done,
                            static_cast<off_t>(kVq5HeaderObjectHeadSize + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    unsigned char sig[64] = {};
    int length = -1;
    if (done == bytes.size()) {
        // A context of its own, because the header is rewritten in the middle of a run of packets
        // and its bytes must not enter the digest that m_signer is building.
        ds_context* signer = ds_signer_create(&m_keys->key, m_dsType);
        ds_update(signer, bytes.data(), bytes.size());
        length = ds_sign(signer, sig, sizeof sig);
        ds_destroy(signer);
    }
    if (length != kVq5SignatureLength) {
        // The header keeps its length whatever happens; a zero signature
        // simply fails the check.
        Vq5DebugText("signlen < 0 !");
        std::memset(sig, 0, sizeof sig);
    }
    PutGuid(VQ5_Digital_Signature);
    // 32 is the identifier (16), the size (8), the type (4) and the signature length (4).
    m_io.PutLE64(32 + kVq5SignatureLength);
    m_io.PutLE32(static_cast<unsigned>(m_dsType));
    m_io.PutLE32(kVq5SignatureLength);
    m_io.PutBuffer(sig, kVq5SignatureLength);
}

// Writes from offset 0 through the head of the data object and leaves the position at m_dataStart.
// It serves the first header, each update and the close, so its length must be the same each time:
// a field of varying length would push it over the packets.
void CVQ5WriteFile::WriteHeaderBlock() {
    m_io.IOSeek(0, 0);
    PutGuid(VQ5_Header_Object);
    // Placeholder; the true size is known only once streams and signature are written, and is
    // patched in below.
    m_io.PutLE64(~std::uint64_t{0});
    // The two added objects are the file properties and the header extension. A signature object
    // is not counted.
    m_io.PutLE32(static_cast<unsigned>(m_streams.size() + 2));

    std::int64_t start = m_io.IOTell();
    PutGuid(VQ5_File_Properties);
    m_io.PutLE64(0);
    for (int i = 0; i < 16; ++i) m_io.PutByte(0);
    m_io.PutLE64(m_fileSize);
    m_io.PutLE64(start_time);
    m_io.PutLE64(m_packetCount);
    m_io.PutLE64(m_duration);
    m_io.PutLE32(m_reserved);
    m_io.PutLE32(m_flags);
    for (std::uint32_t w : m_reserved2) m_io.PutLE32(w);
    PatchSize(start);

    start = m_io.IOTell();
    PutGuid(VQ5_Header_Extension);
    m_io.PutLE64(0);
    PutGuid(ASF_Reserved_1);
    m_io.PutLE16(6);
    // Remembered because this length counts only the bytes behind its own four.
    const std::int64_t dataSizeAt = m_io.IOTell();
    m_io.PutLE32(0);
    PutGuid(VQ5_Time_Zone_Object);
    m_io.PutLE64(28);
    m_io.PutLE32(static_cast<unsigned>(m_timeZoneOffset));
    PutGuid(VQ5_Camera_Info_Object);
    // Fixed size: 24 for the head, 20 for the three colour words and two corners, which leaves 672
    // bytes that the four text arrays must fill exactly.
    m_io.PutLE64(716);
    m_io.PutBuffer(m_cameraInfo, sizeof m_cameraInfo);
    m_io.PutBuffer(m_networkMac, sizeof m_networkMac);
    m_io.PutBuffer(m_cameraModel, sizeof m_cameraModel);
    m_io.PutBuffer(m_cameraName, sizeof m_cameraName);
    for (std::uint32_t c : m_nameColor) m_io.PutLE32(c);
    m_io.PutLE32(camera_name_corner);
    m_io.PutLE32(time_stamp_corner);
    PutGuid(VQ5_Minute_Bitmap_Object);
    m_io.PutLE64(32);
    m_io.PutLE64(m_minuteBitmap);
    PutGuid(VQ5_File_Properties_2_Object);
    m_io.PutLE64(32);
    m_io.PutLE32(m_resolutionClass);
    m_io.PutLE32(m_daylightStatus);
    std::int64_t end = m_io.IOTell();
    m_io.IOSeek(dataSizeAt, 0);
    // The four objects take 28 + 716 + 32 + 32 = 808 bytes; the position is then 812 past
    // dataSizeAt, less 4 for the length field itself.
    m_io.PutLE32(static_cast<unsigned>(end - dataSizeAt - 4));
    m_io.IOSeek(end, 0);
    PatchSize(start);

    for (const auto& s : m_streams) WriteStreamProperties(*s);

    // Must follow the streams and the patched sizes, since it signs those bytes as they stand.
    // Counts and duration lie in the signed range, so each rewrite needs a new signature.
    if (m_signer) SignHeader();

    end = m_io.IOTell();
    // The header object's size covers the signature too and sits behind the 16-byte identifier at
    // offset 0.
    m_io.IOSeek(16, 0);
    m_io.PutLE64(static_cast<std::uint64_t>(end));
    m_io.IOSeek(end, 0);

    PutGuid(VQ5_Current_Index_Object);
    m_io.PutLE64(kVq5CurrentIndexObjectSize);
    m_areaStart = m_io.IOTell();
    // Skipped rather than written, so that a header rewrite keeps the index set that
    // CurrentIndexUpdate has put there.
    m_io.IOSkip(kVq5CurrentIndexAreaSize);

    PutGuid(VQ5_Data_Object);
    m_io.PutLE64(m_totalBytes + kVq5DataObjectHeadSize);
    for (int i = 0; i < 16; ++i) m_io.PutByte(0);
    m_io.PutLE64(m_packetCount);
    m_io.PutByte(1);
    m_io.PutByte(1);
    // Zero point of the packet positions stored in the indexes.
    m_dataStart = m_io.IOTell();
}

// Further calls do nothing. m_headerWritten is set last, so a write that throws does not open the
// file to PushFrame; once set, it bars new streams and changes to signing.
void CVQ5WriteFile::WriteHeader() {
    if (m_headerWritten) return;
    WriteHeaderBlock();
    m_io.FlushData();
    m_countdown = m_dsInterval;
    m_headerWritten = true;
}

// A rejected frame changes nothing and the next one may still succeed. VQ5_PUSH_FULL is final,
// though WriteClose still works. A failed write throws, and later valid frames throw the same text
// again.
VQ5_PUSH_RESULT CVQ5WriteFile::PushFrame(std::uint64_t time, int streamId, bool keyFrame, std::uint8_t flags,
                                         const std::uint8_t* data, int size) {
    if (!m_headerWritten || m_closed || streamId < 0 || streamId >= 128 || size < 1 ||
        size > static_cast<int>(kVq5MaxPayload) || !data) {
        Vq5DebugText("Error! m_header_written (%d), stream_id(%d), size(%d)", m_headerWritten ? 1 : 0, streamId,
                     size);
        return VQ5_PUSH_REJECTED;
    }
    // The first frame's time becomes the start time in the header, and a reader refuses a file
    // whose start time is 0.
    if (time == 0) {
        Vq5DebugText("timestamp <= 0 !");
        return VQ5_PUSH_REJECTED;
    }
    if (m_failed) throw std::runtime_error(m_failure);
    if (m_full) return VQ5_PUSH_FULL;
    CVQ5WriteStream* stream = StreamById(streamId);
    if (!stream) {
        Vq5DebugText("no stream [%d] is open", streamId);
        return VQ5_PUSH_REJECTED;
    }
    // Going back in time would wrap the index bookkeeping and the signing
    // countdown.
    if (!m_firstFrame && time < m_lastFrameTime) {
        Vq5DebugText("timestamp goes back (%llu < %llu)", static_cast<unsigned long long>(time),
                     static_cast<unsigned long long>(m_lastFrameTime));
        return VQ5_PUSH_REJECTED;
    }
    // The first frame is measured against itself, because start_time still holds the clock value
    // from the constructor, which may be later than the frame.
    const std::uint64_t base = m_firstFrame ? time : start_time;
    if (time < base) {
        Vq5DebugText("timestamp before the start time");
        return VQ5_PUSH_REJECTED;
    }
    // INT_MAX milliseconds are about 24.8 days from the first frame.
    if (time - base > static_cast<std::uint64_t>(INT_MAX)) {
        Vq5DebugText("packet time beyond 32 bits; the file takes no more frames");
        m_full = true;
        return VQ5_PUSH_FULL;
    }
    const std::int64_t packetStart = m_io.IOTell();
    const std::int64_t relative = packetStart - m_dataStart;
    if (relative < 0) {
        Vq5DebugText("rel_offset < 0 !");
        return VQ5_PUSH_REJECTED;
    }
    // Index entries are 32-bit offsets in which 0xFFFFFFFF means that no key frame has come yet,
    // so m_positionLimit must stay below that. Only the packet's start is checked; its end may lie
    // beyond the limit.
    if (relative > static_cast<std::int64_t>(m_positionLimit)) {
        Vq5DebugText("packet position beyond 32 bits; the file takes no more frames");
        m_full = true;
        return VQ5_PUSH_FULL;
    }

    // Taken before WritePacket touches any state, so a refused write can be undone as a whole.
    const PacketMark mark = Mark(packetStart);
    try {
        WritePacket(time, *stream, streamId, keyFrame, flags, data, size, relative);
    } catch (const std::exception& e) {
        // The file keeps every packet before this one and nothing of it.
        Restore(mark);
        m_failure = e.what();
        throw;
    }
    // Counted from the frame that caused the last update, not on a fixed grid: after an update at
    // 10000, a frame at 11990 causes none, one at 12030 does, and the next is due from 14030 on.
    if (time - m_lastIndexUpdate >= kIndexUpdateInterval) {
        m_lastIndexUpdate = time;
        const std::int64_t packetEnd = m_io.IOTell();
        try {
            CurrentIndexUpdate();
        } catch (const std::exception& e) {
            // The packet is whole and counted; only the update after it was
            // refused, which WriteClose makes good. The next frame is
            // refused with this error.
            m_failed = true;
            m_failure = e.what();
            m_io.DiscardFrom(packetEnd);
        }
    }
    return VQ5_PUSH_WRITTEN;
}

// Packet count and total bytes are left out because WritePacket changes them only after the whole
// packet is put. A new field that WritePacket changes earlier must be added both here and in
// Restore.
CVQ5WriteFile::PacketMark CVQ5WriteFile::Mark(std::int64_t packetStart) {
    PacketMark mark;
    mark.packetStart = packetStart;
    mark.firstFrame = m_firstFrame;
    mark.firstFrameTime = m_firstFrameTime;
    mark.lastFrameTime = m_lastFrameTime;
    mark.duration = m_duration;
    mark.minuteBitmap = m_minuteBitmap;
    mark.startTime = start_time;
    mark.countdown = m_countdown;
    mark.prevPacketTime = m_prevPacketTime;
    mark.unsignedPackets = m_unsignedPackets;
    mark.lastFlagsOffset = m_lastFlagsOffset;
    // The digest goes to m_signerMark, not into the mark itself, so only the latest mark can be
    // restored.
    if (m_signer) mark.digestKept = ds_copy_digest(m_signerMark, m_signer);
    return mark;
}

void CVQ5WriteFile::Restore(const PacketMark& mark) {
    m_failed = true;
    m_io.DiscardFrom(mark.packetStart);
    m_firstFrame = mark.firstFrame;
    m_firstFrameTime = mark.firstFrameTime;
    m_lastFrameTime = mark.lastFrameTime;
    m_duration = mark.duration;
    m_minuteBitmap = mark.minuteBitmap;
    start_time = mark.startTime;
    m_countdown = mark.countdown;
    m_prevPacketTime = mark.prevPacketTime;
    m_unsignedPackets = mark.unsignedPackets;
    m_lastFlagsOffset = mark.lastFlagsOffset;
    // Without the digest from before the packet the open run cannot be
    // signed truly any more: it is left unsigned rather than signed wrong.
    if (m_signer && !(mark.digestKept && ds_copy_digest(m_signer, m_signerMark))) m_tailUnsignable = true;
}

// The signature is made before anything is put, because the flags and the signature length stand
// ahead of the payload in the packet while the signature itself follows it.
void CVQ5WriteFile::WritePacket(std::uint64_t time, CVQ5WriteStream& stream, int streamId, bool keyFrame,
                                std::uint8_t flags, const std::uint8_t* data, int size, std::int64_t relative) {
    if (m_firstFrame) {
        m_firstFrameTime = time;
        m_firstFrame = false;
    }
    m_lastFrameTime = time;
    m_duration = time - m_firstFrameTime;
    // Counts clock minutes touched, not minutes elapsed: with a first frame at 59000, a frame at
    // 61000 gives 1 - 0 = 1 and sets bit 1 after only two seconds. The first frame sets bit 0,
    // which readers require. Minutes from 64 on leave no bit.
    std::uint64_t minute = time / 60000 - m_firstFrameTime / 60000;
    if (minute < 64) m_minuteBitmap |= std::uint64_t{1} << minute;

    std::uint32_t packetTime;
    // Later frames with the same time as the first also get packet time 0.
    if (time == m_firstFrameTime) {
        start_time = m_firstFrameTime;
        packetTime = 0;
    } else {
        packetTime = static_cast<std::uint32_t>(time - start_time);
    }

    const auto usize = static_cast<std::uint32_t>(size);
    const unsigned lengthCode = usize <= 0xFF ? 1 : usize <= 0xFFFF ? 2 : 3;
    // Bits 0 to 6 hold the stream, bit 7 the key frame mark, and the bits from 8 up the width of
    // the length field: code 1 is one byte, 2 is two, 3 is four. A 300-byte key frame of stream 2
    // gives 0x02 | 0x80 | 0x200 = 0x0282. PushFrame's limit of 128 streams keeps bit 7 free.
    const auto word = static_cast<std::uint16_t>((streamId & 0x7F) | (keyFrame ? 0x80 : 0) | (lengthCode << 8));
    // Bit 0 says that a signature follows the payload, so the caller's value for it is dropped.
    std::uint8_t packetFlags = flags & 0xFE;
    int signatureLength = 0;
    unsigned char signature[64];

    if (m_signer) {
        // The digest takes this fixed block, not the packet head as stored: the size enters with
        // its low 16 bits whatever the width in the file. The payload follows as the caller gave
        // it, before WritePayload. A checker must rebuild the same bytes.
        const std::uint8_t block[8] = {
            static_cast<std::uint8_t>(word),        static_cast<std::uint8_t>(word >> 8),
            static_cast<std::uint8_t>(usize),       static_cast<std::uint8_t>(usize >> 8),
            static_cast<std::uint8_t>(packetTime),  static_cast<std::uint8_t>(packetTime >> 8),
            static_cast<std::uint8_t>(packetTime >> 16), static_cast<std::uint8_t>(packetTime >> 24),
        };
        ds_update(m_signer, block, sizeof block);
        ds_update(m_signer, data, usize);
        ++m_unsignedPackets;
        // With an interval of 1000 and 1000 left at time 0, packets at 400, 800 and 1200 leave
        // 600, 200 and -200, so the third one carries the signature, which covers that packet too.
        // The countdown then restarts at the full interval; the overshoot is not carried over.
        m_countdown -= static_cast<std::int64_t>(packetTime) - static_cast<std::int64_t>(m_prevPacketTime);
        if (m_countdown <= 0) {
            int length = ds_sign(m_signer, signature, sizeof signature);
            // The packet then goes out without a signature, and m_unsignedPackets keeps its count
            // so that WriteClose still sees an open run.
            if (length < 0) {
                Vq5DebugText("signlen < 0 !");
            } else {
                packetFlags |= 0x01;
                signatureLength = length;
                m_unsignedPackets = 0;
            }
            m_countdown = m_dsInterval;
        }
        m_prevPacketTime = packetTime;
    }

    const std::int64_t packetStart = m_io.IOTell();
    m_io.PutLE16(word);
    m_io.PutLE32(packetTime);
    if (lengthCode == 1) {
        m_io.PutByte(static_cast<int>(usize));
    } else if (lengthCode == 2) {
        m_io.PutLE16(usize);
    } else {
        m_io.PutLE32(usize);
    }
    m_io.PutByte(0x01);
    m_io.PutByte(0x02);
    // WriteClose returns here to add a signature to the last packet, so the flags byte and the
    // four-byte signature length must stay next to each other.
    m_lastFlagsOffset = m_io.IOTell();
    m_io.PutByte(packetFlags);
    m_io.PutLE32(static_cast<unsigned>(signatureLength));
    stream.WritePayload(&m_io, data, usize);
    if ((packetFlags & 0x01) && signatureLength > 0) {
        m_io.PutByte(0x03);
        m_io.PutByte(0x04);
        m_io.PutBuffer(signature, static_cast<std::size_t>(signatureLength));
    }
    // Counted and indexed once all of it is put, so a refused write leaves
    // the counts and indexes as they were.
    stream.IndexStep(time, static_cast<std::uint32_t>(relative), keyFrame);
    m_totalBytes += static_cast<std::uint64_t>(m_io.IOTell() - packetStart);
    ++m_packetCount;
}

// Writes one object for each video stream that has entries and returns how many. A stream without
// a simple index gets no key-frame index either, as readers treat the two as a pair. BodySize must
// equal what Write puts, or the next object is looked for at the wrong place.
template <typename Index>
int CVQ5WriteFile::PutIndexObjects(const Vq5Guid& id, const Index& (CVQ5WriteStream::*which)() const) {
    int count = 0;
    for (const auto& s : m_streams) {
        const Index& index = (s.get()->*which)();
        if (!s->IsVideo() || s->GetSimpleIndex().Count() == 0 || index.Count() == 0) continue;
        PutGuid(id);
        m_io.PutLE64(kVq5ObjectHeadSize + index.BodySize());
        index.Write(&m_io);
        ++count;
    }
    return count;
}

// Runs between two packets. The header is rewritten even when the index area is frozen, so counts,
// duration and signature stay current.
void CVQ5WriteFile::CurrentIndexUpdate() {
    const std::int64_t resume = m_io.IOTell();

    std::uint64_t needed = kVq5ObjectHeadSize;  // the closing filler
    for (const auto& s : m_streams) {
        // The same choice of streams as in PutIndexObjects; the two must agree, or the objects
        // could run past the area. One video stream with 600 entries needs 24 + 24 + 10 + 2400 =
        // 2458 bytes, filler head included.
        if (s->IsVideo() && s->GetSimpleIndex().Count() > 0) {
            needed += kVq5ObjectHeadSize + s->GetSimpleIndex().BodySize();
        }
    }
    // The area has a fixed size between header and data. Once the indexes
    // outgrow it, it keeps the last set that fitted; the final index written
    // at close covers the whole recording.
    if (needed > static_cast<std::uint64_t>(kVq5CurrentIndexAreaSize)) {
        if (!m_indexFrozen) Vq5DebugText("MSG : current index area full; it stays as last written.\n");
        m_indexFrozen = true;
    }

    if (!m_indexFrozen) {
        m_io.IOSeek(m_areaStart, 0);
        const int count = PutIndexObjects(VQ5_Current_Simple_Index, &CVQ5WriteStream::GetSimpleIndex);
        if (count == 0) Vq5DebugText("WARNING: no current simple index.\n");
        if (count > 1) Vq5DebugText("MSG : there are %d current simple index objects.\n", count);
        std::int64_t at = m_io.IOTell();
        PutGuid(VQ5_Current_Index_End);
        // The filler's size reaches to the end of the area, so a reader that steps by object sizes
        // passes over leftovers and lands on the data object.
        m_io.PutLE64(static_cast<std::uint64_t>(m_areaStart + kVq5CurrentIndexAreaSize - at));
    }
    // Packets and index are flushed before the header that counts them is written.
    m_io.FlushData();
    WriteHeaderBlock();
    // WriteHeaderBlock ends at m_dataStart; without this seek the next packet would overwrite the
    // first one.
    m_io.IOSeek(resume, 0);
}

// Signs the open run, appends the final index, cuts the file to length and rewrites the header
// last. m_closed is set before the work, so a call that throws is not repeated by a second one.
void CVQ5WriteFile::WriteClose() {
    if (!m_headerWritten || m_closed) return;
    m_closed = true;

    // After a refused write the whole packets held back go first. While the
    // file still refuses them this throws, and the file stays unfinished,
    // readable as far as its last header update.
    if (m_failed) m_io.FlushBuffer();

    // Every packet since the last signature is covered, however the countdown
    // stands: a one-frame recording or frames sharing the last signed time
    // are signed too.
    if (m_signer && m_unsignedPackets > 0 && !m_tailUnsignable) {
        unsigned char signature[64];
        int length = ds_sign(m_signer, signature, sizeof signature);
        if (length > 0) {
            const std::int64_t end = m_io.IOTell();
            // With unsigned packets left, the last packet has no signature and its length field
            // holds 0. Both fields are overwritten in place and the signature is appended behind
            // the payload, where the position stood.
            m_io.IOSeek(m_lastFlagsOffset, 0);
            m_io.PutByte(0x01);
            m_io.PutLE32(static_cast<unsigned>(length));
            m_io.IOSeek(end, 0);
            m_io.PutByte(0x03);
            m_io.PutByte(0x04);
            m_io.PutBuffer(signature, static_cast<std::size_t>(length));
            // Only the two marker bytes and the signature are new; the flags and length were
            // counted with their packet.
            m_totalBytes += 2 + static_cast<std::uint64_t>(length);
            m_unsignedPackets = 0;
        } else {
            Vq5DebugText("signlen < 0 !");
        }
    }

    const std::int64_t start = m_io.IOTell();
    PutGuid(VQ5_Index_Object);
    // The index object encloses both sets of indexes; PatchSize fills in its size once they are
    // written.
    m_io.PutLE64(0);
    const int simple = PutIndexObjects(VQ5_Simple_Index, &CVQ5WriteStream::GetSimpleIndex);
    m_io.FlushData();
    if (simple == 0) Vq5DebugText("WARNING: no simple index.\n");
    if (simple > 1) Vq5DebugText("MSG : there are %d simple index objects.\n", simple);
    const int keys = PutIndexObjects(VQ5_Key_Frame_Index, &CVQ5WriteStream::GetKeyFrameIndex);
    m_io.FlushData();
    if (keys == 0) Vq5DebugText("WARNING: no key frame index.\n");
    if (keys > 1) Vq5DebugText("MSG : there are %d key frame index objects.\n", keys);
    PatchSize(start);

    // Bit 0 marks a file still being recorded. It is cleared only here, with packets and index
    // already flushed.
    m_flags &= ~1u;
    // Relies on PatchSize having returned to the end of the index object. It must be set before
    // the final header, which stores it.
    m_fileSize = static_cast<std::uint64_t>(m_io.IOTell());
    // Bytes of a packet the file took only in part may lie beyond the end.
    if (::ftruncate(m_fd, static_cast<off_t>(m_fileSize)) != 0) {
        throw std::runtime_error(Vq5FormatText("Write failed (%s)", std::strerror(errno)));
    }
    WriteHeaderBlock();
    m_io.FlushData();
}
