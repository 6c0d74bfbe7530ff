/*
 * Records small files with the real writer, damages chosen bytes and checks what the reader makes
 * of them: the error code and text from opening, or the result of successive packet reads. Other
 * tests cover seeking, reuse of one reader, several streams and audio stream descriptions. Damage
 * is applied to bytes in memory and written to a separate file, because the signed base recording
 * is shared between tests. The fixed offsets hold only for the layout that the recording helper
 * produces, so a change in the writer's header layout shifts them.
 */
#include "dorvex/vq5/CAudioCodec.h"
#include "dorvex/vq5/CVQ5ReadFile.h"
#include "dorvex/vq5/CVQ5WriteFile.h"
#include "dorvex/vq5/Vq5CodecTables.h"
#include "dorvex/vq5/Vq5Guids.h"

#include "Vq5TestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vq5test;

namespace {

// Offsets in a signed one-stream recording (see the writer's layout test).
constexpr std::size_t kStartTime = 76;
// The extension's own fields take 46 bytes, so its first sub-object starts at 120 + 46 = 166.
constexpr std::size_t kExtension = 120;
constexpr std::size_t kFirstSubObject = 166;
constexpr std::size_t kBitmapValue = 934;
constexpr std::size_t kStream = 974;
constexpr std::size_t kSignature = 1075;
constexpr std::size_t kArea = 1171;
// The data object has 50 bytes of fields before the first packet: 6029 + 50 = 6079. Its packet
// count sits at offset 40 and its two marker bytes at 48 and 49.
constexpr std::size_t kData = 6029;
constexpr std::size_t kPackets = 6079;

// The static initialiser records the file on the first call and later calls return the same path.
// Callers must leave that file unchanged, since other tests read it too.
const std::string& SignedRecording() {
    static const std::string path = [] {
        std::string p = TempFile("reader-base.vq5");
        Recording r;
        r.frames = 3;
        WriteRecording(p, r);
        return p;
    }();
    return path;
}

// Without signatures the packets have a fixed size for a given payload, which lets tests compute
// packet offsets.
std::string UnsignedRecording(const std::string& name, int frames) {
    const std::string path = TempFile(name);
    Recording r;
    r.sign = false;
    r.frames = frames;
    WriteRecording(path, r);
    return path;
}

struct OpenResult {
    bool ok;
    int code;
    std::string text;
};

// Overwrites the same scratch file on every call. Code and text are copied into the result because
// the reader is destroyed on return.
OpenResult OpenBytes(const Bytes& bytes) {
    const std::string path = TempFile("mutated.vq5");
    WriteAll(path, bytes);
    CVQ5ReadFile reader;
    reader.SetKeys(TestKeys());
    bool ok = reader.Open(path.c_str());
    return {ok, reader.GetLastError(), reader.GetLastErrorText()};
}

Bytes Guid(const dorvex::Vq5Guid& id) { return Bytes(id.bytes.begin(), id.bytes.end()); }

void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }
// Writes the lowest byte first: 8000 (0x1F40) with width 4 becomes 40 1F 00 00.
void AppendLE(Bytes& out, std::uint64_t v, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

TEST(Vq5Reader, OpenReportsWhatIsWrongWithTheFile) {
    const Bytes base = ReadAll(SignedRecording());
    // The starting offsets matter because the same identifiers can occur in more than one place.
    // The current index area in front of the data also holds a simple index, so the search for the
    // final one starts at the index object behind the packets.
    const std::size_t endObject = FindGuid(base, VQ5_Current_Index_End, kArea);
    const std::size_t index = FindGuid(base, VQ5_Index_Object, kPackets);
    const std::size_t simple = FindGuid(base, VQ5_Simple_Index, index);
    ASSERT_NE(std::string::npos, endObject);
    ASSERT_NE(std::string::npos, simple);

    struct Case {
        const char* what;
        std::function<void(Bytes&)> mutate;
        int code;
        const char* text;  // null: not checked
    };
    // Each entry changes as little as possible, so that one check is responsible for the code. For
    // example, the extension runs from 120 to the stream object at 974, which is 854 bytes; less
    // 46 that leaves 808 bytes of data, and the case writes 807. The untouched entry shows that
    // the base itself opens.
    const Case cases[] = {
        {"untouched", [](Bytes&) {}, 0, nullptr},
        {"wrong header identifier", [](Bytes& b) { b[0] ^= 1; }, 2001, "Read header object failed.\n"},
        {"start time 0", [](Bytes& b) { PutLE64At(b, kStartTime, 0); }, 2001, "Read file properties object failed.\n"},
        {"file properties below 24 bytes", [](Bytes& b) { PutLE64At(b, 44, 10); }, 2005,
         "GUID-VQ5_File_Properties, File size error.\n"},
        {"extension value not 6", [](Bytes& b) { b[kExtension + 40] = 7; }, 2005,
         "Read header extension object failed.\n"},
        {"extension size not data size + 46", [](Bytes& b) { PutLE32At(b, kExtension + 42, 807); }, 2005, nullptr},
        {"extension sub-object below 24 bytes", [](Bytes& b) { PutLE64At(b, kFirstSubObject + 16, 10); }, 2005,
         "Read header extension object failed.\n"},
        {"extension sub-object beyond the extension", [](Bytes& b) { PutLE64At(b, kFirstSubObject + 16, 5000); },
         2005, nullptr},
        {"minute bitmap without bit 0", [](Bytes& b) { PutLE64At(b, kBitmapValue, 2); }, 1006,
         "Read header extension object failed.\n"},
        {"unknown stream type", [](Bytes& b) { b[kStream + 24] ^= 1; }, 2006, "Read stream properties object failed.\n"},
        {"video byte not 2", [](Bytes& b) { b[kStream + 58] = 3; }, 2001, nullptr},
        {"unknown FourCC", [](Bytes& b) { PutLE32At(b, kStream + 77, dorvex::MakeFourcc('A', 'B', 'C', 'D')); }, 2010,
         nullptr},
        {"absurd picture width", [](Bytes& b) { PutLE32At(b, kStream + 65, 0x7FFFFFFF); }, 2001, nullptr},
        {"stream properties larger than the file", [](Bytes& b) { PutLE64At(b, kStream + 16, 1ull << 40); }, 2005,
         "GUID-VQ5_Stream_Properties, File size error.\n"},
        {"signature length 39", [](Bytes& b) { PutLE32At(b, kSignature + 28, 39); }, 2005,
         "Read digital signature object failed.\n"},
        {"unknown object below 24 bytes",
         [](Bytes& b) {
             // Flipping one bit turns the signature object into one the reader does not know. Such
             // an object is passed over by its size, as the next case shows, so a size smaller
             // than the 24 bytes of identifier and size must be refused.
             b[kSignature] ^= 1;
             PutLE64At(b, kSignature + 16, 10);
         },
         2005, "GUID-Unknown and File size error.\n"},
        {"unknown object skipped", [](Bytes& b) { b[kSignature] ^= 1; }, 0, nullptr},
        {"current index all zero", [](Bytes& b) { std::fill(b.begin() + kArea, b.begin() + kData, 0); }, 1003,
         "Read Current Index object failed.\n"},
        {"current index entries beyond its size", [](Bytes& b) { PutLE32At(b, kArea + 30, 5000); }, 1002, nullptr},
        {"current simple index larger than any file", [](Bytes& b) { PutLE64At(b, kArea + 16, 1ull << 63); }, 1002,
         "Read Current Index object failed.\n"},
        {"current index end with a wrong identifier", [&](Bytes& b) { b[endObject] ^= 1; }, 2005,
         "Read Current Index object failed.\n"},
        {"no data object",
         [](Bytes& b) {
             // Both identifiers are damaged, so neither the data object nor the index object can
             // be recognised. This lambda captures nothing and therefore searches its own copy for
             // the index object.
             b[kData] ^= 1;
             b[FindGuid(b, VQ5_Index_Object, kPackets)] ^= 1;
         },
         2004, "No data object !\n"},
        {"data bytes not 0x01 0x01", [](Bytes& b) { b[kPackets - 1] = 2; }, 2004, "Read data object failed.\n"},
        {"data packet count differs from the header's", [](Bytes& b) { PutLE64At(b, kData + 40, 4); }, 2005, nullptr},
        {"index object missing", [&](Bytes& b) { b.resize(index); }, 2002, "Read index object failed.\n"},
        {"index entries beyond their object", [&](Bytes& b) { PutLE32At(b, simple + 30, 1000000); }, 1002, nullptr},
        {"index sub-object larger than any file", [&](Bytes& b) { PutLE64At(b, simple + 16, 1ull << 63); }, 1002,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a new copy, so changes do not add up.
        Bytes b = base;
        c.mutate(b);
        OpenResult r = OpenBytes(b);
        // Success and code 0 must go together; a failed open that leaves code 0, or the reverse,
        // fails here.
        EXPECT_EQ(c.code == 0, r.ok);
        EXPECT_EQ(c.code, r.code);
        if (c.text) {
            EXPECT_EQ(c.text, r.text);
        }
    }

    // A missing file is reported with the system's own error number, ENOENT (2), and its message,
    // not with one of the format codes.
    CVQ5ReadFile reader;
    EXPECT_FALSE(reader.Open(TempFile("missing.vq5").c_str()));
    EXPECT_EQ(2, reader.GetLastError());
    EXPECT_EQ("Error (2) -- No such file or directory\n", reader.GetLastErrorText());
}

TEST(Vq5Reader, FilesWithoutFramesOrKeyFramesDoNotOpen) {
    const std::string headerOnly = TempFile("header-only.vq5");
    {
        // The inner scope destroys the writer before the file is read. No frame is pushed and
        // WriteClose is not called, so the file ends with what the header step wrote.
        auto w = OpenWriter(headerOnly, true);
        w->WriteHeader();
    }
    OpenResult r = OpenBytes(ReadAll(headerOnly));
    // This is the same code and text as for a minute bitmap without bit 0.
    EXPECT_EQ(1006, r.code);
    EXPECT_EQ("Read header extension object failed.\n", r.text);

    const std::string noKeys = TempFile("no-keys.vq5");
    Recording rec;
    // Zero means that no frame is marked as a key frame; the file then has packets, but opening it
    // fails at the index object.
    rec.keyEvery = 0;
    WriteRecording(noKeys, rec);
    r = OpenBytes(ReadAll(noKeys));
    EXPECT_EQ(1004, r.code);
    EXPECT_EQ("Read index object failed.\n", r.text);
}

TEST(Vq5Reader, PacketsAreCheckedAgainstTheirRoom) {
    const std::string plain = UnsignedRecording("packets.vq5", 3);
    const Bytes base = ReadAll(plain);
    auto reader = OpenReader(plain);
    const std::size_t data = static_cast<std::size_t>(reader->GetDataStart());
    // The 14 bytes before the payload are a 2-byte header word, 4 of time, 1 of size, 2 of marker,
    // 1 of flags and 4 of signature length. Offset 6 is thus the payload size, 8 the second marker
    // byte and 10 the signature length. The third packet starts 228 bytes into the data.
    const std::size_t last = data + 2 * 114;  // 100-byte payloads take 114 bytes a packet

    struct Case {
        const char* what;
        std::function<void(Bytes&)> mutate;
        // ReadPacket gives 1 for a packet, 0 at the end of the data and -2000 for a damaged
        // packet.
        std::vector<int> results;  // of successive ReadPacket calls
    };
    // In the second case the last packet claims 200 payload bytes while 100 remain, so two reads
    // succeed and the third fails. Damage at the start of the data makes the very first read fail,
    // although the file still opens.
    const Case cases[] = {
        {"untouched", [](Bytes&) {}, {1, 1, 1, 0}},
        {"payload beyond the data", [&](Bytes& b) { b[last + 6] = 200; }, {1, 1, -2000}},
        {"signature length 39", [&](Bytes& b) { PutLE32At(b, data + 10, 39); }, {-2000}},
        {"length code 0", [&](Bytes& b) { b[data + 1] &= 0xFC; }, {-2000}},
        {"stream that does not exist", [&](Bytes& b) { b[data] = 5; }, {-2000}},
        {"marker 0x01 0x00 still carries flags", [&](Bytes& b) { b[data + 8] = 0; }, {1, 1, 1, 0}},
        {"signed bit without signature bytes", [&](Bytes& b) { b[data + 9] = 0x01; }, {1, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = base;
        c.mutate(b);
        const std::string path = TempFile("packet-case.vq5");
        WriteAll(path, b);
        auto r = OpenReader(path);
        CVq5Packet packet;
        std::vector<int> results;
        // Reads as many times as results are expected, so a listed failure is the last call made.
        for (std::size_t i = 0; i < c.results.size(); ++i) results.push_back(r->ReadPacket(&packet));
        EXPECT_EQ(c.results, results);
        if (c.results.back() < 0) {
            EXPECT_EQ(1005, r->GetLastError());
        }
    }

    // A signed packet whose signature marker is damaged.
    const std::string one = TempFile("one-signed.vq5");
    Recording single;
    single.frames = 1;
    WriteRecording(one, single);
    Bytes b = ReadAll(one);
    // Skips the 14 leading bytes and the 100-byte payload, landing on the first byte of the
    // signature part.
    b[kPackets + 14 + 100] = 0x05;
    WriteAll(one, b);
    auto r = OpenReader(one);
    CVq5Packet packet;
    EXPECT_EQ(-2000, r->ReadPacket(&packet));
}

TEST(Vq5Reader, AReusedReaderTellsOnlyOfTheFileItHolds) {
    // Sub-objects a file lacks are skipped; nothing of the file read before
    // may stand in for them.
    Bytes bare = ReadAll(UnsignedRecording("bare.vq5", 2));
    // A changed identifier makes the reader skip the sub-object. The first is 28 bytes long, 24 of
    // identifier and size plus a 4-byte value, so the next begins at +28. Both lie before the
    // signature object, so the offsets also hold for this unsigned file.
    bare[kFirstSubObject] ^= 1;       // time zone
    bare[kFirstSubObject + 28] ^= 1;  // camera info
    const std::string barePath = TempFile("bare-mutated.vq5");
    WriteAll(barePath, bare);

    CVQ5ReadFile reader;
    reader.SetKeys(TestKeys());
    // The complete recording goes first to fill the reader's fields; without values such as 28800
    // seconds (8 hours) in place, the zero checks below could not reveal leftovers.
    ASSERT_TRUE(reader.Open(SignedRecording().c_str()));
    ASSERT_EQ("Gate 1", reader.GetCameraName());
    ASSERT_EQ(28800, reader.GetTimeZoneOffset());

    ASSERT_TRUE(reader.Open(barePath.c_str())) << reader.GetLastError();
    EXPECT_EQ("", reader.GetCameraName());
    EXPECT_EQ(0, reader.GetTimeZoneOffset());
    EXPECT_EQ(0, reader.GetSignatureType());
    EXPECT_EQ(2u, ReadPackets(reader).size());

    // A failed open must clear the old state as well, so the reader is filled once more before the
    // missing file is tried.
    ASSERT_TRUE(reader.Open(SignedRecording().c_str()));
    EXPECT_FALSE(reader.Open(TempFile("gone.vq5").c_str()));
    EXPECT_EQ("", reader.GetCameraName());
    EXPECT_EQ(0u, reader.GetStartTime());
    EXPECT_EQ(0u, reader.GetPacketCount());
    EXPECT_EQ(0u, reader.GetMinuteBitmap());
}

TEST(Vq5Reader, SeekStaysWithinThePacketData) {
    auto reader = OpenReader(SignedRecording());
    const std::int64_t start = reader->GetDataStart();
    const std::int64_t end = start + reader->GetDataSize();
    CVq5Packet packet;
    ASSERT_EQ(1, reader->ReadPacket(&packet));
    // Whence 1 is relative to the current position, so an offset of 0 reports the position without
    // moving. After one read that is the file offset of the second packet.
    const std::int64_t second = reader->Seek(0, 1);
    EXPECT_GT(second, start);
    ASSERT_EQ(1, reader->ReadPacket(&packet));
    EXPECT_EQ(1000, packet.time);

    EXPECT_EQ(second, reader->Seek(second, 0));
    ASSERT_EQ(1, reader->ReadPacket(&packet));
    EXPECT_EQ(1000, packet.time);  // the same packet again

    // The end is a valid position where reading gives 0; one byte further, or one byte before the
    // start, is refused with -22. Whence 2 is not supported.
    EXPECT_EQ(end, reader->Seek(end, 0));
    EXPECT_EQ(0, reader->ReadPacket(&packet));
    EXPECT_EQ(-22, reader->Seek(end + 1, 0));
    EXPECT_EQ(-22, reader->Seek(start - 1, 0));
    EXPECT_EQ(-22, reader->Seek(-1, 0));
    EXPECT_EQ(-22, reader->Seek(0, 2));
    EXPECT_EQ(end, reader->Seek(0, 1));  // nothing changed
    // The position is still the end, so the negative distance start - end leads back to the first
    // packet.
    EXPECT_EQ(start, reader->Seek(start - end, 1));
    ASSERT_EQ(1, reader->ReadPacket(&packet));
    EXPECT_EQ(0, packet.time);
    // Packet times count from the start of the recording, while the first packet time is absolute.
    EXPECT_EQ(kT0, reader->GetFirstPacketTime());
}

TEST(Vq5Reader, SeveralStreamsKeepTheirOwnIndexes) {
    const std::string path = TempFile("two-streams.vq5");
    CVQ5WriteFile w(path.c_str());
    w.SetKeys(TestKeys());
    ASSERT_TRUE(w.SetDS(17, 10000));
    for (int n : {0, 1}) {
        auto* codec = new CVideoCodec(n == 0 ? 9 : 36);
        codec->Init(352, 240);
        ASSERT_TRUE(w.video_stream_open(n, codec));
    }
    w.WriteHeader();
    for (int i = 0; i < 12; ++i) {
        Bytes p = Payload(i, 40);
        // i % 2 alternates between the streams, and frames 0 to 3 are key frames. Each stream
        // therefore gets 6 frames, 2 of them key frames, which is the count expected from the key
        // frame index below.
        ASSERT_EQ(VQ5_PUSH_WRITTEN, w.PushFrame(kT0 + 500 * i, i % 2, i < 4, 0, p.data(), 40));
    }
    // Mid-recording the current index area holds one simple index per stream.
    const std::string copy = TempFile("two-streams-copy.vq5");
    CopyFile(path, copy);
    w.WriteClose();

    // The copy was taken before WriteClose and the other file after it; both must give each stream
    // a simple index that carries its own number.
    for (const std::string& p : {copy, path}) {
        SCOPED_TRACE(p);
        auto reader = OpenReader(p);
        std::vector<CVQ5ReadStream*> streams;
        reader->GetStreams(streams);
        ASSERT_EQ(2u, streams.size());
        for (CVQ5ReadStream* s : streams) {
            ASSERT_NE(nullptr, s->GetSimpleIndex());
            EXPECT_EQ(s->GetID(), s->GetSimpleIndex()->GetStreamID());
        }
        EXPECT_EQ(36, streams[1]->GetCodec()->GetID());
        EXPECT_EQ(17, reader->GetSignatureType());
    }
    // The key frame indexes are checked only on the closed recording.
    auto reader = OpenReader(path);
    std::vector<CVQ5ReadStream*> streams;
    reader->GetStreams(streams);
    for (CVQ5ReadStream* s : streams) {
        ASSERT_NE(nullptr, s->GetKeyFrameIndex());
        EXPECT_EQ(2u, s->GetKeyFrameIndex()->Count());
    }
    EXPECT_EQ(12u, ReadPackets(*reader).size());
}

TEST(Vq5Reader, StreamsSharingANumberLeaveTheIndexesToTheLaterOne) {
    const std::string path = TempFile("same-number.vq5");
    CVQ5WriteFile w(path.c_str());
    w.SetKeys(TestKeys());
    // Both streams are opened under number 0, so an index naming stream 0 fits either of them.
    for (int i = 0; i < 2; ++i) {
        auto* codec = new CVideoCodec(9);
        codec->Init(352, 240);
        ASSERT_TRUE(w.video_stream_open(0, codec));
    }
    w.WriteHeader();
    Bytes p = Payload(0, 40);
    w.PushFrame(kT0, 0, true, 0, p.data(), 40);
    w.WriteClose();
    auto reader = OpenReader(path);
    std::vector<CVQ5ReadStream*> streams;
    reader->GetStreams(streams);
    ASSERT_EQ(2u, streams.size());
    EXPECT_NE(nullptr, streams[1]->GetSimpleIndex());
    EXPECT_NE(nullptr, streams[1]->GetKeyFrameIndex());
    EXPECT_EQ(1u, ReadPackets(*reader).size());
}

TEST(Vq5Reader, AudioStreamsAreDescribedByTheirWaveFormat) {
    const Bytes base = ReadAll(UnsignedRecording("audio-base.vq5", 2));
    // The header object starts at offset 0, so its size field at 16 is also the offset just behind
    // it. The audio object is inserted there, which moves all later bytes.
    const std::size_t headerEnd = LE64At(base, 16);

    // The extra argument is only the announced length; two bytes are appended whatever it says.
    // That lets a case claim 300 bytes. The type-specific part is 18 + 2 = 20 bytes, so the whole
    // object is 50 + 20 = 70.
    auto audioObject = [](std::uint16_t tag, std::uint16_t bits, std::uint16_t extra) {
        Bytes tsd;
        AppendLE(tsd, tag, 2);
        AppendLE(tsd, 1, 2);     // channels
        AppendLE(tsd, 8000, 4);  // samples per second
        AppendLE(tsd, 8000, 4);  // average bytes per second
        AppendLE(tsd, 1, 2);     // block align
        AppendLE(tsd, bits, 2);
        AppendLE(tsd, extra, 2);
        tsd.push_back(0xAA);  // two bytes of extra data
        tsd.push_back(0xBB);
        Bytes o = Guid(VQ5_Stream_Properties);
        AppendLE(o, 24 + 16 + 4 + 4 + 2 + tsd.size(), 8);
        Append(o, Guid(ASF_Audio_Media));
        AppendLE(o, 18 + 2, 4);
        AppendLE(o, 0, 4);
        AppendLE(o, 1, 2);  // stream number
        Append(o, tsd);
        return o;
    };
    struct Case {
        const char* what;
        std::uint16_t tag, bits, extra;
        int code;
        int id;
    };
    // The format tag selects the codec number: 0x0007 gives 31, and 0x0001 with 8 bits gives 30.
    const Case cases[] = {
        {"mu-law", 0x0007, 8, 2, 0, 31},
        {"8-bit PCM", 0x0001, 8, 2, 0, 30},
        {"unknown format tag", 0x9999, 16, 2, 2008, 0},
        {"extra data beyond the object", 0x0007, 8, 300, 2005, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = base;
        Bytes o = audioObject(c.tag, c.bits, c.extra);
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(headerEnd), o.begin(), o.end());
        const std::string path = TempFile("audio.vq5");
        WriteAll(path, b);
        CVQ5ReadFile reader;
        EXPECT_EQ(c.code == 0, reader.Open(path.c_str()));
        EXPECT_EQ(c.code, reader.GetLastError());
        if (c.code != 0) continue;
        std::vector<CVQ5ReadStream*> streams;
        reader.GetStreams(streams);
        ASSERT_EQ(2u, streams.size());
        EXPECT_EQ(VQ5MEDIA_AUDIO, streams[1]->GetType());
        // The cast yields null if the reader built some other codec class, and the assertion stops
        // the test before it is used.
        auto* audio = dynamic_cast<CAudioCodec*>(streams[1]->GetCodec());
        ASSERT_NE(nullptr, audio);
        EXPECT_EQ(c.id, audio->GetID());
        EXPECT_EQ(c.tag, audio->GetTag());
        EXPECT_EQ(8000u, audio->GetFormat().samplesPerSec);
        EXPECT_EQ(2, audio->GetExtraDataSize());
        EXPECT_EQ(0xBB, audio->GetExtraData()[1]);
        EXPECT_EQ(2u, ReadPackets(reader).size());  // packet positions are relative to the data
    }
}
