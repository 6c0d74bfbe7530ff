/*
 * Opens a recorded media file, reads its header objects into streams and properties, and then
 * delivers its packets one at a time. Open calls Parse, which walks the objects up to the packet
 * data, hands each known one to its own parser, tries the index behind the data of a finished
 * file, and returns to the first packet. ReadPacket and Seek then work between m_dataStart and the
 * end of the data. The parsers share m_io and depend on its position, while m_position marks the
 * next packet. A failed Open closes the file again but keeps the error code and text.
 */
#include "dorvex/vq5/CVQ5ReadFile.h"

#include "dorvex/vq5/CAudioCodec.h"
#include "dorvex/vq5/CVideoCodec.h"
#include "dorvex/vq5/Vq5CodecTables.h"
#include "dorvex/vq5/Vq5Keys.h"
#include "dorvex/vq5/Vq5Log.h"
#include "dorvex/vq5/Vq5Scramble.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace dorvex;

namespace {

// This is 131072 bytes. The allocation in the constructor and each m_io.Init use the same constant
// and must stay in step.
constexpr int kReadBufferSize = 0x20000;
// Frames beyond this many pixels a side are no camera's; the decoders would
// allocate from these numbers.
constexpr std::int32_t kMaxPictureSide = 32768;
// No offset or size of a sane file comes near this; keeps sums from wrapping.
constexpr std::uint64_t kMaxObjectSize = std::uint64_t{1} << 62;

// True when an object of `size` bytes at `start` ends by `end`. The size
// comes from the file: compared unsigned, a huge one cannot wrap into a
// small or negative offset.
bool EndsBy(std::int64_t start, std::uint64_t size, std::int64_t end) {
    // The order matters: only when start is not past end is the difference non-negative and fit
    // for the unsigned comparison. From 100 to 150 a size of 50 passes and 51 fails.
    return start <= end && size <= static_cast<std::uint64_t>(end - start);
}

}  // namespace

// ---- streams -------------------------------------------------------------

std::size_t CVQ5ReadStream::ReadPayload(CByteIOContext* io, std::uint8_t* buffer, std::size_t length) {
    return io->GetBuffer(buffer, length);
}

// Copies 16 bytes each of key and iv, so the stream does not depend on how long the caller's
// arrays live.
CVQ5ReadVideoV2Stream::CVQ5ReadVideoV2Stream(const std::uint8_t key[16], const std::uint8_t iv[16])
    : CVQ5ReadStream(VQ5MEDIA_SCRAMBLED_VIDEO) {
    std::memcpy(m_key.data(), key, 16);
    std::memcpy(m_iv.data(), iv, 16);
}

std::size_t CVQ5ReadVideoV2Stream::ReadPayload(CByteIOContext* io, std::uint8_t* buffer, std::size_t length) {
    std::size_t n = io->GetBuffer(buffer, length);
    // A payload cut short is returned as it was read; only a complete one goes through
    // Vq5Scramble, in place. ReadPacket treats the short count as an error.
    if (n < length) return n;
    Vq5Scramble(m_mode, m_key.data(), m_iv.data(), buffer, n);
    return n;
}

// ---- reader --------------------------------------------------------------

CVQ5ReadFile::CVQ5ReadFile() : m_buffer(new std::uint8_t[kReadBufferSize]) {}

CVQ5ReadFile::~CVQ5ReadFile() { Close(); }

// Keys take effect when ParseStream builds a scrambled stream, so they must be set before Open.
// Close leaves them in place, and they serve the files opened afterwards too.
void CVQ5ReadFile::SetKeys(std::shared_ptr<const Vq5Keys> keys) { m_keys = std::move(keys); }

// Everything a file told is forgotten with it: a file opened next that lacks
// an object must not show the values of the one before.
void CVQ5ReadFile::Close() {
    // Also runs at the start of Open and after a failed Parse. The error code and text are left
    // alone, so the caller can still ask why Open failed. Stream pointers given out by GetStreams
    // end here.
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_streams.clear();
    m_fileSize = m_startTime = m_packetCount = m_duration = 0;
    m_reserved = m_flags = 0;
    std::fill(std::begin(m_reserved2), std::end(m_reserved2), 0u);
    m_timeZoneOffset = 0;
    m_cameraInfo.clear();
    m_networkMac.clear();
    m_cameraModel.clear();
    m_cameraName.clear();
    std::fill(std::begin(m_cameraWords), std::end(m_cameraWords), 0u);
    m_minuteBitmap = 0;
    m_resolutionClass = m_daylightStatus = 0;
    m_signature.clear();
    m_signatureType = 0;
    m_signatureOffset = 0;
    m_indexPresent = false;
    m_dataStart = m_dataSize = m_position = 0;
    m_dataPacketCount = 0;
    m_firstPacketTime = 0;
    m_fileLength = 0;
    m_io.Init(m_buffer.get(), kReadBufferSize, false, -1);
}

void CVQ5ReadFile::SetErrorText(const char* text) {
    m_errorText = text;
    Vq5DebugText("%s", text);
}

// False when fewer than 16 bytes were left, in which case the id may be partly filled.
bool CVQ5ReadFile::ReadGuid(Vq5Guid* id) { return m_io.GetBuffer(id->bytes.data(), 16) == 16; }

// Consumes the whole field whatever the text's length, so the next field starts at its proper
// place: a 32-byte field holding "ab" and zeros gives two characters and moves the reader by 32.
std::string CVQ5ReadFile::ReadText(std::size_t fieldSize) {
    std::string field(fieldSize, '\0');
    std::size_t n = m_io.GetBuffer(field.data(), fieldSize);
    field.resize(n);
    // A field filled to its end has no terminating zero; it ends there.
    std::size_t zero = field.find('\0');
    if (zero != std::string::npos) field.resize(zero);
    return field;
}

CVQ5ReadStream* CVQ5ReadFile::StreamById(int id) const {
    // Searched from the back, so when two streams carry the same number the one parsed last is
    // found.
    for (auto it = m_streams.rbegin(); it != m_streams.rend(); ++it) {
        if ((*it)->GetID() == id) return it->get();
    }
    return nullptr;
}

bool CVQ5ReadFile::Open(const char* path) {
    Close();
    m_error = 0;
    m_errorText.clear();
    m_fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        // Saved at once, because the calls that follow may change errno.
        int err = errno;
        m_error = 2;
        std::string text = Vq5FormatText("Error (%d) -- %s\n", err, std::strerror(err));
        if (text.size() > 1023) text.resize(1023);
        SetErrorText(text.c_str());
        return false;
    }
    struct stat st {};
    // If the length cannot be had it counts as zero, and every known object but the packet data
    // then fails its size check in Parse.
    m_fileLength = ::fstat(m_fd, &st) == 0 ? st.st_size : 0;
    m_io.Init(m_buffer.get(), kReadBufferSize, false, m_fd);
    int result;
    try {
        result = Parse();
    } catch (const std::bad_alloc&) {
        // The sizes of the allocations come from the file, so running out of memory is reported as
        // a failed open and does not leave this method as an exception.
        result = 2;
    }
    m_error = result;
    if (result != 0) {
        // Drops whatever was parsed before the failure, including a stream that was added but has
        // no codec yet.
        Close();
        return false;
    }
    return true;
}

int CVQ5ReadFile::Parse() {
    Vq5Guid id;
    if (!ReadGuid(&id) || id != VQ5_Header_Object) {
        SetErrorText("Read header object failed.\n");
        return 2001;
    }
    m_io.GetLE64U();  // header size and object count: the objects themselves tell
    m_io.GetLE32U();

    for (;;) {
        // An object's size counts from its first byte, id and size field included, so the start is
        // kept to find where the next object begins.
        const std::int64_t start = m_io.IOTell();
        bool got = ReadGuid(&id);
        std::uint64_t size = m_io.GetLE64U();
        if (!got) {
            SetErrorText("No data object !\n");
            return 2004;
        }

        struct Kind {
            const Vq5Guid* id;
            const char* sizeText;
            const char* failText;
        };
        static const Kind kKinds[] = {
            {&VQ5_File_Properties, "GUID-VQ5_File_Properties, File size error.\n",
             "Read file properties object failed.\n"},
            {&VQ5_Header_Extension, "GUID-VQ5_Header_Extension, File size error.\n",
             "Read header extension object failed.\n"},
            {&VQ5_Stream_Properties, "GUID-VQ5_Stream_Properties, File size error.\n",
             "Read stream properties object failed.\n"},
            {&VQ5_Digital_Signature, "GUID-VQ5_Digital_Signature, File size error.\n",
             "Read digital signature object failed.\n"},
            {&VQ5_Current_Index_Object, "GUID-VQ5_Current_Index_Object, File size error.\n",
             "Read Current Index object failed.\n"},
            {&VQ5_Data_Object, "GUID-VQ5_Data_Object, File size error.\n", "Read data object failed.\n"},
        };
        const Kind* kind = nullptr;
        for (const Kind& k : kKinds) {
            // Ids are compared by value here. The table holds the addresses of the constants, so
            // the tests further down can compare pointers.
            if (*k.id == id) kind = &k;
        }
        if (!kind) {
            if (m_io.IsEOF()) {
                SetErrorText("No data object !\n");
                return 2004;
            }
            if (size < kVq5ObjectHeadSize) {
                SetErrorText("GUID-Unknown and File size error.\n");
                return 2005;
            }
            if (size > kMaxObjectSize) {
                SetErrorText("No data object !\n");
                return 2004;
            }
            // Unknown objects are stepped over. A size that leads past the end of the file is
            // noticed on the next round, when no id can be read.
            m_io.IOSeek(start + static_cast<std::int64_t>(size), 0);
            continue;
        }
        const bool isData = kind->id == &VQ5_Data_Object;
        // Every object but the packet data must lie within the file; the data
        // of a truncated file is caught packet by packet.
        if (size < kVq5ObjectHeadSize || size > kMaxObjectSize ||
            (!isData && start + static_cast<std::int64_t>(size) > m_fileLength)) {
            SetErrorText(kind->sizeText);
            return 2005;
        }

        int result;
        if (kind->id == &VQ5_File_Properties) {
            result = ParseFileProperties();
        } else if (kind->id == &VQ5_Header_Extension) {
            result = ParseHeaderExtension(start, size);
        } else if (kind->id == &VQ5_Stream_Properties) {
            result = ParseStream(start, size);
        } else if (kind->id == &VQ5_Digital_Signature) {
            result = ParseSignature(start, size);
        } else if (kind->id == &VQ5_Current_Index_Object) {
            result = ParseCurrentIndex(start, size);
        } else {
            result = ParseDataObject(size);
            if (result != 0) {
                SetErrorText(kind->failText);
                return result;
            }
            break;
        }
        // Reads past the end do not fail by themselves, so a parser that consumed more than the
        // object's stated size is caught here, by position.
        if (result == 0 && m_io.IOTell() > start + static_cast<std::int64_t>(size)) result = 2005;
        if (result != 0) {
            // Replaces a more specific text that the parser may have set; that one has already
            // gone to Vq5DebugText.
            SetErrorText(kind->failText);
            return result;
        }
        // Moves to the stated end even when the parser read less, so an object with additional
        // trailing fields is still accepted.
        m_io.IOSeek(start + static_cast<std::int64_t>(size), 0);
    }

    if (IsFinished()) {
        int result = ParseIndexObject();
        if (result != 0) {
            SetErrorText("Read index object failed.\n");
            // Without a usable index the file still opens, with m_indexPresent left false, unless
            // the index was required.
            if (m_indexRequired) return result;
        } else {
            m_indexPresent = true;
        }
    }

    m_firstPacketTime = m_startTime;
    if (m_dataPacketCount != 0) {
        m_io.IOSeek(m_dataStart, 0);
        // A packet begins with a 16-bit word and a 32-bit time. That time is relative, so the
        // start time is added: start 5000 and packet time 40 give 5040. Without a readable packet
        // the start time stands.
        m_io.GetLE16U();
        std::uint32_t t = m_io.GetLE32U();
        if (!m_io.IsEOF()) m_firstPacketTime = m_startTime + t;
    }
    // Besides going back to the first packet, this seek clears the end-of-input flag that a failed
    // index read can leave behind; while it is set, m_io would load nothing more.
    m_io.IOSeek(m_dataStart, 0);
    m_position = m_dataStart;
    return 0;
}

int CVQ5ReadFile::ParseFileProperties() {
    Vq5Guid fileId;
    ReadGuid(&fileId);
    m_fileSize = m_io.GetLE64U();
    m_startTime = m_io.GetLE64U();
    m_packetCount = m_io.GetLE64U();
    m_duration = m_io.GetLE64U();
    m_reserved = m_io.GetLE32U();
    m_flags = m_io.GetLE32U();
    for (auto& w : m_reserved2) w = m_io.GetLE32U();
    // One test after all the fields is enough, because a read past the end leaves the flag set.
    if (m_io.IsEOF()) return 2005;
    if (m_startTime == 0) return 2001;
    return 0;
}

int CVQ5ReadFile::ParseHeaderExtension(std::int64_t start, std::uint64_t size) {
    Vq5Guid reserved;
    ReadGuid(&reserved);
    unsigned six = m_io.GetLE16U();
    if (reserved != ASF_Reserved_1 || six != 6) return 2005;
    std::int64_t left = m_io.GetLE32U();
    if (left == 0) return 0;
    // The 46 bytes are the object's id (16) and size (8), the reserved id (16), the 16-bit six and
    // this 32-bit length. A length of 32 therefore needs an object size of 78.
    if (size != static_cast<std::uint64_t>(left) + 46) return 2005;

    const std::int64_t end = start + static_cast<std::int64_t>(size);
    while (left > 0) {
        const std::int64_t subStart = m_io.IOTell();
        Vq5Guid id;
        ReadGuid(&id);
        std::uint64_t subSize = m_io.GetLE64U();
        // At the end of input the size reads as all ones and is refused here, so ReadGuid's result
        // needs no test. The lower bound makes each round shorten what is left, which ends the
        // loop.
        if (subSize < kVq5ObjectHeadSize || subSize > static_cast<std::uint64_t>(left) ||
            !EndsBy(subStart, subSize, end)) {
            SetErrorText("file corrupted.\n");
            return 2005;
        }
        if (id == VQ5_Time_Zone_Object) {
            m_timeZoneOffset = m_io.GetLE32();
        } else if (id == VQ5_Camera_Info_Object) {
            m_cameraInfo = ReadText(256);
            m_networkMac = ReadText(32);
            m_cameraModel = ReadText(128);
            m_cameraName = ReadText(256);
            for (auto& w : m_cameraWords) w = m_io.GetLE32U();
        } else if (id == VQ5_Minute_Bitmap_Object) {
            m_minuteBitmap = m_io.GetLE64U();
            // The lowest bit must be set for the bitmap to count: 5 is accepted, while 4 is
            // cleared and fails the whole open.
            if ((m_minuteBitmap & 1) == 0) {
                m_minuteBitmap = 0;
                return 1006;
            }
        } else if (id == VQ5_File_Properties_2_Object) {
            m_resolutionClass = m_io.GetLE32U();
            m_daylightStatus = m_io.GetLE32U();
        }
        // A known sub-object whose fields run past its stated size is broken;
        // a larger one is skipped to its end like an unknown one.
        const std::int64_t subEnd = subStart + static_cast<std::int64_t>(subSize);
        if (m_io.IOTell() > subEnd) {
            SetErrorText("file corrupted.\n");
            return 2005;
        }
        m_io.IOSeek(subEnd, 0);
        left -= static_cast<std::int64_t>(subSize);
    }
    return left == 0 ? 0 : 2005;
}

int CVQ5ReadFile::ParseStream(std::int64_t start, std::uint64_t size) {
    const std::int64_t end = start + static_cast<std::int64_t>(size);
    Vq5Guid type;
    ReadGuid(&type);
    std::unique_ptr<CVQ5ReadStream> stream;
    if (type == ASF_Audio_Media) {
        stream = std::make_unique<CVQ5ReadStream>(VQ5MEDIA_AUDIO);
    } else if (type == ASF_Video_Media) {
        stream = std::make_unique<CVQ5ReadStream>(VQ5MEDIA_VIDEO);
    } else if (type == VQ5_Scrambled_Video_Media) {
        // Keys given through SetKeys come first; the installed ones are looked up only when none
        // were set, and are then kept for later streams.
        if (!m_keys) m_keys = Vq5InstalledPublicKeys();
        if (!m_keys) {
            SetErrorText("No scramble key installed.\n");
            return 2011;
        }
        stream = std::make_unique<CVQ5ReadVideoV2Stream>(m_keys->scrambleKey.data(), m_keys->scrambleIv.data());
    } else {
        return 2006;
    }
    m_io.GetLE32U();  // type-specific length: the fields below tell
    m_io.GetLE32U();
    // The number is the low 7 bits, the same mask ReadPacket puts on a packet's word, so 0x8002
    // becomes stream 2.
    stream->SetID(static_cast<int>(m_io.GetLE16U() & 0x7F));
    // The raw pointer stays good after the move below, since only ownership changes hands and the
    // stream object itself stays where it is.
    CVQ5ReadStream* s = stream.get();
    m_streams.push_back(std::move(stream));

    auto readExtra = [&](CCodec* codec, std::int64_t n) {
        if (n <= 0) return true;
        // Checked against the object's end before allocating, so a false length can neither claim
        // memory nor read into the next object.
        if (m_io.IOTell() + n > end) return false;
        std::vector<std::uint8_t> extra(static_cast<std::size_t>(n));
        if (m_io.GetBuffer(extra.data(), extra.size()) != extra.size()) return false;
        return codec->AllocateExtraData(extra.data(), static_cast<int>(n));
    };

    if (s->GetType() == VQ5MEDIA_AUDIO) {
        VQ5_WAVE_FORMAT wf;
        wf.formatTag = static_cast<std::uint16_t>(m_io.GetLE16U());
        wf.channels = static_cast<std::uint16_t>(m_io.GetLE16U());
        wf.samplesPerSec = m_io.GetLE32U();
        wf.avgBytesPerSec = m_io.GetLE32U();
        wf.blockAlign = static_cast<std::uint16_t>(m_io.GetLE16U());
        wf.bitsPerSample = static_cast<std::uint16_t>(m_io.GetLE16U());
        wf.extraSize = static_cast<std::uint16_t>(m_io.GetLE16U());
        int id = AudioCodecIdForTag(wf.formatTag, wf.bitsPerSample);
        if (id == 0) return 2008;
        auto codec = std::make_unique<CAudioCodec>(id);
        codec->SetTags(wf.formatTag);
        // Widened before multiplying by 8: 600,000,000 bytes per second is 4,800,000,000 bits,
        // which does not fit in 32 bits.
        if (!codec->Init(wf.channels, wf.samplesPerSec, std::uint64_t{wf.avgBytesPerSec} * 8, wf.blockAlign)) return 2009;
        if (!readExtra(codec.get(), wf.extraSize)) return 2005;
        s->SetCodec(std::move(codec));
        return 0;
    }

    // Scrambled video has no such pair of fields; reading them there would shift everything that
    // follows.
    if (s->GetType() == VQ5MEDIA_VIDEO) {
        m_io.GetLE32U();  // width and height again; the bitmap header holds them
        m_io.GetLE32U();
    }
    if (m_io.GetByte() != 2) return 2001;
    unsigned formatSize = m_io.GetLE16U();
    VQ5_BITMAP_HEADER h;
    h.size = m_io.GetLE32U();
    h.width = m_io.GetLE32();
    h.height = m_io.GetLE32();
    h.planes = static_cast<std::uint16_t>(m_io.GetLE16U());
    h.bitCount = static_cast<std::uint16_t>(m_io.GetLE16U());
    h.compression = m_io.GetLE32U();
    h.imageSize = m_io.GetLE32U();
    h.xPelsPerMeter = m_io.GetLE32();
    h.yPelsPerMeter = m_io.GetLE32();
    h.colorsUsed = m_io.GetLE32U();
    h.colorsImportant = m_io.GetLE32U();
    int id = VideoCodecIdForFourcc(h.compression);
    if (id == 0) return 2010;
    // Negative sides are refused as well, and a side missing at the end of input reads as -1 and
    // fails here too. Zero passes.
    if (h.width < 0 || h.width > kMaxPictureSide || h.height < 0 || h.height > kMaxPictureSide) return 2001;
    auto codec = std::make_unique<CVideoCodec>(id);
    codec->SetHeader(h);
    codec->Init(h.width, h.height);
    codec->SetTags(h.compression);
    // The bitmap header fields read above take 40 bytes and the format size covers them, so a
    // format size of 50 leaves 10 bytes of extra data.
    if (formatSize > 40 && !readExtra(codec.get(), static_cast<std::int64_t>(formatSize) - 40)) return 2005;
    s->SetCodec(std::move(codec));

    if (s->GetType() == VQ5MEDIA_SCRAMBLED_VIDEO) {
        // The cast holds because ParseStream creates streams of this type only as
        // CVQ5ReadVideoV2Stream.
        auto* v2 = static_cast<CVQ5ReadVideoV2Stream*>(s);
        int mode = m_io.GetByte();
        // A missing byte (-1) or a value above 2 falls back to mode 0.
        v2->SetScrambleMode(mode < 0 || mode > 2 ? 0 : mode);
        m_io.GetBuffer(v2->MaskData(), kVq5MaskSize);
    }
    return 0;
}

int CVQ5ReadFile::ParseSignature(std::int64_t start, std::uint64_t size) {
    m_signatureOffset = start;
    int type = m_io.GetLE32();
    std::uint32_t length = m_io.GetLE32U();
    // The 32 bytes are the object's id and size (24) plus type and length (8). Testing the size
    // first keeps the subtraction from wrapping; an object of 72 bytes can hold a signature of at
    // most 40.
    if (size < 32 || length > size - 32) return 2005;
    // Type 17 signatures are r and s of 20 bytes each; other types are kept
    // only so that the check can name them.
    if (type == kVq5SignatureType && length != static_cast<std::uint32_t>(kVq5SignatureLength)) return 2005;
    m_signatureType = type;
    m_signature.assign(length, 0);
    if (m_io.GetBuffer(m_signature.data(), length) != length) return 2005;
    return 0;
}

int CVQ5ReadFile::ParseCurrentIndex(std::int64_t start, std::uint64_t size) {
    const std::int64_t end = start + static_cast<std::int64_t>(size);
    if (m_io.IsEOF()) return 2002;
    bool first = true;
    for (;;) {
        const std::int64_t subStart = m_io.IOTell();
        Vq5Guid id;
        ReadGuid(&id);
        std::uint64_t subSize = m_io.GetLE64U();
        if (id == VQ5_Current_Simple_Index) {
            if (subSize < 34 || !EndsBy(subStart, subSize, end)) {
                SetErrorText("Current Simple index size error\n");
                return 1002;
            }
            auto index = std::make_unique<CVQ5SimpleIndex>();
            // The limit is the number of 4-byte entries that fit after the first 34 bytes: a size
            // of 74 allows 10. It keeps a false count from reaching past the object.
            if (!index->Read(&m_io, (subSize - 34) / 4)) {
                SetErrorText("Read Current Simple index error\n");
                return 1002;
            }
            // An index naming an unknown stream is dropped, so the stream objects must come before
            // this one in the file.
            if (CVQ5ReadStream* s = StreamById(index->GetStreamID())) s->SetSimpleIndex(std::move(index));
            m_io.IOSeek(subStart + static_cast<std::int64_t>(subSize), 0);
            first = false;
            continue;
        }
        // At least one simple index must come before the end marker.
        if (first) {
            SetErrorText("No Current Simple index\n");
            return 1003;
        }
        if (id != VQ5_Current_Index_End) {
            SetErrorText("Current Index End Objects GUID Error\n");
            return 2005;
        }
        if (subSize < kVq5ObjectHeadSize || !EndsBy(subStart, subSize, end)) {
            SetErrorText("Current Index End Objects Size Error\n");
            return 2005;
        }
        m_io.IOSeek(subStart + static_cast<std::int64_t>(subSize), 0);
        return 0;
    }
}

int CVQ5ReadFile::ParseDataObject(std::uint64_t size) {
    Vq5Guid fileId;
    ReadGuid(&fileId);
    m_dataPacketCount = m_io.GetLE64U();
    // The two packet counts must agree only in a finished file; in any other they may differ.
    if (IsFinished() && m_dataPacketCount != m_packetCount) {
        Vq5DebugText("total packet count (%llu) and header packet count (%llu) mismatched.\n",
                     static_cast<unsigned long long>(m_dataPacketCount),
                     static_cast<unsigned long long>(m_packetCount));
        return 2005;
    }
    int a = m_io.GetByte();
    int b = m_io.GetByte();
    if (a != 1 || b != 1 || m_io.IsEOF()) return 2004;
    // Tested before the subtraction below, which would otherwise wrap to a huge data size.
    if (size < kVq5DataObjectHeadSize) return 2005;
    m_dataStart = m_io.IOTell();
    m_dataSize = static_cast<std::int64_t>(size - kVq5DataObjectHeadSize);
    if (m_dataSize == 0 && m_dataPacketCount != 0) {
        Vq5DebugText("Data size zero but total data packet size not zero ??\n");
        return 2005;
    }
    m_position = m_dataStart;
    // Goes to the end of the packet data, where ParseIndexObject expects the index, but only if
    // the header's file size says that something follows. Otherwise the reader stays at the first
    // packet.
    if (static_cast<std::uint64_t>(m_dataStart + m_dataSize) < m_fileSize) m_io.IOSeek(m_dataStart + m_dataSize, 0);
    return 0;
}

int CVQ5ReadFile::ParseIndexObject() {
    const std::int64_t start = m_io.IOTell();
    Vq5Guid id;
    bool got = ReadGuid(&id);
    std::uint64_t size = m_io.GetLE64U();
    if (!got || m_io.IsEOF() || id != VQ5_Index_Object || size < kVq5ObjectHeadSize ||
        start + static_cast<std::int64_t>(size > kMaxObjectSize ? kMaxObjectSize : size) > m_fileLength) {
        return 2002;
    }
    const std::int64_t end = start + static_cast<std::int64_t>(size);
    std::vector<CVQ5ReadStream*> withSimple;
    std::vector<CVQ5ReadStream*> withKeys;
    // Simple and key-frame indexes of several streams may come in any order.
    while (m_io.IOTell() + kVq5ObjectHeadSize <= end) {
        const std::int64_t subStart = m_io.IOTell();
        ReadGuid(&id);
        std::uint64_t subSize = m_io.GetLE64U();
        if (subSize < kVq5ObjectHeadSize || !EndsBy(subStart, subSize, end)) return 1002;
        if (id == VQ5_Simple_Index) {
            auto index = std::make_unique<CVQ5SimpleIndex>();
            if (subSize < 34 || !index->Read(&m_io, (subSize - 34) / 4)) return 1002;
            if (CVQ5ReadStream* s = StreamById(index->GetStreamID())) {
                s->SetSimpleIndex(std::move(index));
                withSimple.push_back(s);
            }
        } else if (id == VQ5_Key_Frame_Index) {
            auto index = std::make_unique<CVQ5KeyFrameIndex>();
            // The 30 bytes are the object head (24) and the 6 bytes that BodySize counts before
            // the entries, so a size of 42 allows 3 entries.
            if (subSize < 30 || !index->Read(&m_io, (subSize - 30) / 4)) return 1002;
            if (CVQ5ReadStream* s = StreamById(index->GetStreamID())) {
                s->SetKeyFrameIndex(std::move(index));
                withKeys.push_back(s);
            }
        }
        m_io.IOSeek(subStart + static_cast<std::int64_t>(subSize), 0);
    }
    if (withSimple.empty()) return 1003;
    // Each stream with a simple index must have a key-frame index too. The reverse is not
    // required.
    for (CVQ5ReadStream* s : withSimple) {
        bool found = false;
        for (CVQ5ReadStream* k : withKeys) found = found || k == s;
        if (!found) return 1004;
    }
    return 0;
}

// Returns 1 for a packet, 0 at the end of the data or when there is no open file or packet, and a
// negative value on failure. m_position moves only after a complete packet, so after a failure it
// still marks the packet's start while m_io stands further on; Seek(0, 1) brings the two together
// again.
int CVQ5ReadFile::ReadPacket(CVq5Packet* packet) {
    if (m_fd < 0 || !packet) return 0;
    const std::int64_t dataEnd = m_dataStart + m_dataSize;
    if (m_position >= dataEnd) return 0;

    packet->word = static_cast<std::uint16_t>(m_io.GetLE16U());
    CVQ5ReadStream* stream = StreamById(packet->word & 0x7F);
    if (!stream) {
        m_error = 1005;
        return -2000;
    }
    packet->time = m_io.GetLE32();
    std::uint32_t size;
    // The packet says how wide its size field is: 1, 2 or 4 bytes for types 1, 2 and 3. Any other
    // type is refused, since the payload's start could not be found.
    switch (packet->GetPayloadLengthType()) {
    case 1: size = static_cast<std::uint32_t>(m_io.GetByte()) & 0xFF; break;
    case 2: size = m_io.GetLE16U(); break;
    case 3: size = m_io.GetLE32U(); break;
    default: m_error = 1005; return -2000;
    }
    if (size == 0 || size == 0xFFFFFFFFu || size > kVq5MaxPayload || m_io.IsEOF()) {
        m_error = 1005;
        return -2000;
    }
    packet->size = size;

    int m1 = m_io.GetByte();
    int m2 = m_io.GetByte();
    if (m1 == 0x01 || m2 == 0x02) {
        packet->flags = static_cast<std::uint8_t>(m_io.GetByte());
        packet->dsLength = m_io.GetLE32();
    } else {
        // Without the marker the two bytes already belong to the payload, so the reader steps back
        // over them.
        m_io.IOSeek(-2, 1);
        packet->flags = 0;
        packet->dsLength = 0;
    }
    const bool signedPacket = packet->IsDSFrame() && packet->dsLength > 0;
    if (packet->dsLength != 0 && packet->dsLength != kVq5SignatureLength) {
        m_error = 1005;
        return -2000;
    }
    // The payload (and its signature) must lie within the packet data.
    std::int64_t need = static_cast<std::int64_t>(size) + (signedPacket ? 2 + packet->dsLength : 0);
    // A signature adds its own length and two marker bytes: a payload of 1000 with a 40-byte
    // signature needs 1042. Checking before the allocation keeps a false size from claiming
    // memory.
    if (m_io.IOTell() + need > dataEnd) {
        m_error = 1005;
        return -2000;
    }

    if (!packet->MallocPayload(size + 16)) {
        m_error = 1005;
        return -2001;
    }
    // Sixteen zero bytes follow the payload in memory; packet->size does not count them.
    std::memset(packet->payload + size, 0, 16);
    // The stream found by number decides how the bytes are read, so a scrambled payload goes
    // through Vq5Scramble here and a plain one is only copied.
    std::size_t got = stream->ReadPayload(&m_io, packet->payload, size);
    if (got < size) {
        Vq5DebugText("packet size not matched !! (%d/%d)\n", static_cast<int>(got), static_cast<int>(size));
        m_error = 1005;
        return -2002;
    }

    if (signedPacket) {
        if (!packet->MallocDSData(static_cast<std::uint32_t>(packet->dsLength))) {
            m_error = 1005;
            return -2001;
        }
        int s1 = m_io.GetByte();
        int s2 = m_io.GetByte();
        if (s1 != 0x03 || s2 != 0x04) return -2000;
        if (m_io.GetBuffer(packet->dsData, static_cast<std::size_t>(packet->dsLength)) !=
            static_cast<std::size_t>(packet->dsLength)) {
            return -2000;
        }
    } else {
        // A packet object used again must not keep the signature of the packet it held before.
        packet->FreeDSData();
    }
    m_position = m_io.IOTell();
    return 1;
}

void CVQ5ReadFile::GetStreams(std::vector<CVQ5ReadStream*>& streams) {
    if (m_streams.empty()) {
        m_error = 2003;
        SetErrorText("No streams exist!\n");
        return;
    }
    // Appends to what the caller's vector already holds. The reader keeps ownership, so the
    // pointers end with Close or the next Open.
    for (const auto& s : m_streams) streams.push_back(s.get());
}

std::int64_t CVQ5ReadFile::Seek(std::int64_t offset, int whence) {
    std::int64_t target;
    if (whence == 1) {
        // Relative to the next packet, not to where m_io stands, which differs after a failed
        // ReadPacket.
        target = m_position + offset;
    } else if (whence == 0) {
        if (offset < 0) return -EINVAL;
        target = offset;
    } else {
        return -EINVAL;
    }
    // The end of the data is a permitted target, and ReadPacket then returns 0. Nothing tests that
    // the target is the start of a packet; that is up to the caller.
    if (m_fd < 0 || target < m_dataStart || target > m_dataStart + m_dataSize) return -EINVAL;
    m_position = target;
    return m_io.IOSeek(target, 0);
}

int CVQ5ReadFile::GetCameraNameColor(int* red, int* green, int* blue) const {
    // The first three camera words hold the colour; they are zero when the file had no camera info
    // object. Null pointers are skipped.
    if (red) *red = static_cast<int>(m_cameraWords[0]);
    if (green) *green = static_cast<int>(m_cameraWords[1]);
    if (blue) *blue = static_cast<int>(m_cameraWords[2]);
    return 0;
}
