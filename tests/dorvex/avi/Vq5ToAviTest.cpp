/*
 * Checks the conversion of VQ5 recordings to AVI, through the converter class and through the
 * command line program. Write encodes a short recording, a test may then damage it or add a sound
 * stream to its header, and the converter's answer is compared with what ReadAvi finds in the
 * output. Progress handlers double as probes: they record the counts, cancel at a chosen call, or
 * look at the output file while the conversion runs. The recording must be closed before a test
 * edits or converts it.
 */
#include <gtest/gtest.h>

#include "AviReader.h"
#include "Vq5TestSupport.h"
#include "dorvex/avi/CVq5ToAvi.h"
#include "dorvex/codec/EncodedVideo.h"
#include "dorvex/vq5/CVQ5ReadFile.h"
#include "dorvex/vq5/CVideoCodec.h"
#include "dorvex/vq5/Vq5Guids.h"

#include <QFileInfo>
#include <QProcess>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using velmora::test::ReadAvi;

namespace {

// The defaults give a plain recording of eight MPEG-4 frames 200 ms apart, so tests that write {}
// rely on these numbers: eight video packets, six AVI indexes between neighbours.
struct Recording {
    int codecId = 9;  // MPEG-4 (7: JPEG)
    int width = 352;
    int height = 240;
    int frames = 8;
    uint64_t step = 200;  // ms
    // Replaces frame i's payload (null: as encoded).
    std::function<void(int, std::vector<uint8_t>&)> spoil;
};

// A recording written by the project's VQ5 writer, MPEG-4 frames every
// `step` ms.
std::string Write(const std::string& name, const Recording& r) {
    // Encodes all frames first, then writes them one by one, so a payload can be changed between
    // the encoder and the file.
    const std::string path = vq5test::TempFile(name);
    velmora::test::EncodeOptions o;
    o.keyInterval = 4;
    // The mjpeg encoder is given full-range YUV, the range JPEG uses.
    if (r.codecId == 7) o.pixelFormat = AV_PIX_FMT_YUVJ420P;
    auto frames = velmora::test::EncodeVideo(r.codecId == 7 ? "mjpeg" : "mpeg4", r.width, r.height, r.frames, o);
    // One packet is needed for each frame, because the loop below takes a packet's place in the
    // list as its frame number and time.
    EXPECT_EQ(int(frames.size()), r.frames);
    CVQ5WriteFile w(path.c_str(), [] { return vq5test::kT0 - 5000; });
    auto* codec = new CVideoCodec(r.codecId);
    codec->Init(r.width, r.height);
    EXPECT_TRUE(w.video_stream_open(0, codec));
    w.SetCameraName("Loading bay");
    w.WriteHeader();
    for (int i = 0; i < int(frames.size()); ++i) {
        auto& f = frames[std::size_t(i)];
        // Calling an empty std::function would throw, hence the test. The size is read only
        // afterwards, so a spoiler may shorten the payload.
        if (r.spoil) r.spoil(i, f.data);
        EXPECT_EQ(w.PushFrame(vq5test::kT0 + r.step * uint64_t(i), 0, f.key, 0, f.data.data(), int(f.data.size())),
                  VQ5_PUSH_WRITTEN);
    }
    w.WriteClose();
    return path;
}

// What OnProgress gathers over one conversion. The total stays at -1 if the handler is not called.
struct Progress {
    std::vector<int> written;
    int total = -1;
    int cancelAt = -1;  // the call that sets cancel
};

void OnProgress(CVq5ToAvi*, void* user, int written, int total, int64_t, bool& cancel) {
    auto* p = static_cast<Progress*>(user);
    p->written.push_back(written);
    p->total = total;
    // The number of this call, counted from 0, is the size of the list after the push less one. It
    // is never negative, so the default cancelAt of -1 matches no call.
    if (int(p->written.size()) - 1 == p->cancelAt) cancel = true;
}

// The recording with a sound stream 1 of this coded format added to its
// header, as a DVR's recording with sound carries it.
void AddSoundStream(const std::string& path, uint16_t tag, uint16_t channels, uint16_t blockAlign, uint16_t bits) {
    // Appends the low byte first: 8000 (0x1F40) in four bytes becomes 40 1F 00 00.
    auto le = [](vq5test::Bytes& out, uint64_t v, int width) {
        for (int i = 0; i < width; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    vq5test::Bytes format;
    le(format, tag, 2);
    le(format, channels, 2);
    le(format, 8000, 4);  // samples a second
    // Bytes a second of the coded sound: 8000 * 1 * 6 / 8 = 6000 for one channel of 6 bits, 4000
    // for 4 bits.
    le(format, 8000u * channels * bits / 8, 4);
    le(format, blockAlign, 2);
    le(format, bits, 2);
    le(format, 0, 2);  // no extra data
    vq5test::Bytes object(VQ5_Stream_Properties.bytes.begin(), VQ5_Stream_Properties.bytes.end());
    // The object's own size covers all of it: 24 for its GUID and this size field, 16 for the
    // media type, 4 + 4 + 2 for the three fields that follow, and the 18 bytes of the format, 68
    // in all.
    le(object, 24 + 16 + 4 + 4 + 2 + format.size(), 8);
    object.insert(object.end(), ASF_Audio_Media.bytes.begin(), ASF_Audio_Media.bytes.end());
    le(object, format.size(), 4);
    le(object, 0, 4);
    le(object, 1, 2);  // stream number
    object.insert(object.end(), format.begin(), format.end());
    vq5test::Bytes file = vq5test::ReadAll(path);
    const std::size_t headerEnd = std::size_t(vq5test::LE64At(file, 16));
    // The object goes in at the offset read from byte 16 of the file, and everything after that
    // point moves back by its length. Only the header gains a sound stream; no sound packets are
    // added.
    file.insert(file.begin() + std::ptrdiff_t(headerEnd), object.begin(), object.end());
    vq5test::WriteAll(path, file);
}

int VideoPackets(const velmora::test::AviContents& avi) {
    int n = 0;
    // The comparison adds 1 or 0. Stream 0 is the video, and ReadAvi has already left out empty
    // packets, so the unused index 0 is not counted.
    for (const auto& p : avi.packets) n += p.stream == 0;
    return n;
}

}  // namespace

// The handler is called with 0 before anything is written and with 8 at the end, so eight frames
// make nine calls.
TEST(Vq5ToAvi, ConvertsEveryFrameWithItsTimeAndReportsProgress) {
    const std::string source = Write("whole.vq5", {});
    const std::string avi = vq5test::TempFile("whole.avi");
    CVq5ToAvi converter;
    Progress progress;
    converter.SetProgressHandler(OnProgress, &progress);
    EXPECT_EQ(converter.GetProgressHandler(), &OnProgress);
    ASSERT_EQ(converter.Convert(source.c_str(), avi), CVq5ToAvi::kConverted);

    const auto contents = ReadAvi(avi);
    ASSERT_TRUE(contents.opened);
    ASSERT_EQ(contents.streams.size(), 1u);
    EXPECT_EQ(contents.streams[0].codec, "mjpeg");
    EXPECT_EQ(contents.streams[0].width, 352);
    EXPECT_EQ(contents.streams[0].height, 240);
    ASSERT_EQ(VideoPackets(contents), 8);
    // 200 ms apart: six indexes each, after the first at index 1.
    EXPECT_EQ(contents.packets[0].pts, 1);
    // The last of eight frames comes 1400 ms after the first, 42 indexes on, at 43.
    EXPECT_EQ(contents.packets[7].pts, 1 + 7 * 6);
    EXPECT_EQ(progress.total, 8);
    EXPECT_EQ(progress.written, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

// At 704 x 240 the picture holds half the rows of a frame, so the AVI is made 480 high. The 352 x
// 240 recording in the test above keeps its 240.
TEST(Vq5ToAvi, ShowsAFieldAtFrameHeight) {
    Recording r;
    r.width = 704;
    r.height = 240;
    r.frames = 3;
    const std::string source = Write("field.vq5", r);
    const std::string avi = vq5test::TempFile("field.avi");
    CVq5ToAvi converter;
    ASSERT_EQ(converter.Convert(source.c_str(), avi), CVq5ToAvi::kConverted);
    const auto contents = ReadAvi(avi);
    ASSERT_TRUE(contents.opened);
    EXPECT_EQ(contents.streams[0].width, 704);
    EXPECT_EQ(contents.streams[0].height, 480);
    EXPECT_EQ(VideoPackets(contents), 3);
}

// Each block stops the conversion at another point and checks both the answer and what is left on
// disk. All but the first use the same intact recording.
TEST(Vq5ToAvi, AnswersWhatStoppedIt) {
    const std::string source = Write("stop.vq5", {});
    {
        SCOPED_TRACE("a missing source makes no AVI file");
        const std::string avi = vq5test::TempFile("missing.avi");
        CVq5ToAvi converter;
        EXPECT_EQ(converter.Convert(vq5test::TempFile("missing.vq5").c_str(), avi), CVq5ToAvi::kSourceNotOpened);
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(avi)));
        // A null source name gets the same answer as a missing file.
        EXPECT_EQ(converter.Convert(nullptr, avi), CVq5ToAvi::kSourceNotOpened);
    }
    {
        SCOPED_TRACE("cancelled on the first call");
        const std::string avi = vq5test::TempFile("cancelled.avi");
        CVq5ToAvi converter;
        Progress progress;
        // Call 0 comes before the first frame, so the output is a valid AVI file without pictures.
        progress.cancelAt = 0;
        converter.SetProgressHandler(OnProgress, &progress);
        EXPECT_EQ(converter.Convert(source.c_str(), avi), CVq5ToAvi::kCancelled);
        const auto contents = ReadAvi(avi);
        EXPECT_TRUE(contents.opened);
        EXPECT_TRUE(contents.packets.empty());
    }
    {
        SCOPED_TRACE("cancelled half way keeps what was written");
        const std::string avi = vq5test::TempFile("half.avi");
        CVq5ToAvi converter;
        Progress progress;
        // Call 4 reports four frames written, and cancelling there keeps exactly those four.
        progress.cancelAt = 4;
        converter.SetProgressHandler(OnProgress, &progress);
        EXPECT_EQ(converter.Convert(source.c_str(), avi), CVq5ToAvi::kCancelled);
        EXPECT_EQ(VideoPackets(ReadAvi(avi)), 4);
    }
    {
        SCOPED_TRACE("no AVI file can be made");
        CVq5ToAvi converter;
        // The source opens here, so the answer points at the output: its folder does not exist.
        EXPECT_EQ(converter.Convert(source.c_str(), vq5test::TempFile("missing/folder.avi")),
                  CVq5ToAvi::kStreamsNotCreated);
    }
}

// A frame that cannot be decoded is passed over, and the conversion still counts as a success. The
// frames after it keep their places: frame i stands at 1 + 6 * i, so leaving out frame 5 leaves a
// hole at 31 between 25 and 37.
TEST(Vq5ToAvi, LeavesOutAFrameThatDoesNotDecode) {
    // A JPEG recording whose frame 5 is cut off after its first bytes.
    Recording r;
    // JPEG frames stand alone, so cutting one short harms no other. In MPEG-4 the frames predicted
    // from it would suffer too.
    r.codecId = 7;
    r.spoil = [](int i, std::vector<uint8_t>& data) {
        if (i == 5) data.resize(20);
    };
    const std::string source = Write("spoilt.vq5", r);
    const std::string avi = vq5test::TempFile("spoilt.avi");
    CVq5ToAvi converter;
    ASSERT_EQ(converter.Convert(source.c_str(), avi), CVq5ToAvi::kConverted);
    const auto contents = ReadAvi(avi);
    ASSERT_TRUE(contents.opened);
    std::vector<int64_t> pts;
    for (const auto& p : contents.packets) pts.push_back(p.pts);
    // Every frame but the sixth, at its own time.
    EXPECT_EQ(pts, (std::vector<int64_t>{1, 7, 13, 19, 25, 37, 43}));
}

// Damage to the packet structure, unlike a bad picture, ends the conversion with a failure. The
// five frames before the damage stay in the output.
TEST(Vq5ToAvi, EndsWithAFailureWhereTheRecordingIsDamaged) {
    const std::string source = Write("damaged.vq5", {});
    // Overwrite the head of the sixth packet.
    CVQ5ReadFile reader;
    ASSERT_TRUE(reader.Open(source.c_str()));
    const auto packets = vq5test::ReadPackets(reader);
    ASSERT_EQ(packets.size(), 8u);
    // A packet's position is relative to the start of the data, so the data start is added to get
    // an offset into the file. Index 5 is the sixth packet.
    const std::size_t at = std::size_t(reader.GetDataStart() + packets[5].position);
    vq5test::Bytes bytes = vq5test::ReadAll(source);
    for (std::size_t i = at; i < at + 8; ++i) bytes[i] = 0xFF;
    vq5test::WriteAll(source, bytes);

    const std::string avi = vq5test::TempFile("damaged.avi");
    CVq5ToAvi converter;
    EXPECT_EQ(converter.Convert(source.c_str(), avi), CVq5ToAvi::kPacketNotWritten);
    EXPECT_EQ(VideoPackets(ReadAvi(avi)), 5);
}

// The sound goes into the AVI file decoded, as 16-bit PCM: its header must
// describe that, not the coded stream, or players step through it wrongly.
TEST(Vq5ToAvi, DescribesTheSoundAsThePcmItStores) {
    struct Case {
        // These are the coded stream's values. Of them only the channel count may reach the AVI
        // header.
        const char* name;
        uint16_t tag, channels, blockAlign, bits;
    } cases[] = {
        {"G.723", 0x0123, 1, 3, 6},
        {"G.726", 0x0011, 1, 1, 4},
        {"mu-law", 0x0007, 1, 1, 8},
        {"A-law, two channels", 0x0006, 2, 2, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recording r;
        r.frames = 2;
        const std::string source = Write("sound.vq5", r);
        // Edits the file on disk, so it has to come after Write has closed the recording.
        AddSoundStream(source, c.tag, c.channels, c.blockAlign, c.bits);
        const std::string avi = vq5test::TempFile("sound.avi");
        CVq5ToAvi converter;
        ASSERT_EQ(converter.Convert(source.c_str(), avi), CVq5ToAvi::kConverted);
        const auto contents = ReadAvi(avi);
        ASSERT_TRUE(contents.opened);
        ASSERT_EQ(contents.streams.size(), 2u);
        const auto& sound = contents.streams[1];
        EXPECT_EQ(sound.codec, "pcm_s16le");
        EXPECT_EQ(sound.channels, c.channels);
        EXPECT_EQ(sound.sampleRate, 8000);
        // Two bytes a sample for each channel: 2 for one channel and 4 for the two-channel A-law
        // case, whatever the coded block size was.
        EXPECT_EQ(sound.blockAlign, 2 * c.channels);
        // 128000 bits a second for one channel. The coded mu-law stream, at 8 bits a sample, would
        // have had 64000.
        EXPECT_EQ(sound.bitRate, 8000 * 16 * c.channels);
    }
}

// A conversion never writes over its own recording, whatever name leads to
// it, and a file of the output's name stays as it was until the new one is
// whole.
TEST(Vq5ToAvi, NeverWritesOverItsRecordingAndReplacesTheOutputOnlyWhenWhole) {
    const std::string source = Write("own.vq5", {});
    const vq5test::Bytes recording = vq5test::ReadAll(source);
    const std::filesystem::path folder = std::filesystem::path(source).parent_path();
    // Links left by an earlier run would make the create calls below throw.
    std::filesystem::remove(folder / "link.avi");
    std::filesystem::remove(folder / "hard.avi");
    // A relative target is looked up from the link's own folder.
    std::filesystem::create_symlink("own.vq5", folder / "link.avi");
    std::filesystem::create_hard_link(source, folder / "hard.avi");
    // The same file under its own path, through a symbolic link and through a hard link. A hard
    // link is an ordinary name with no target to resolve, so comparing resolved paths would miss
    // it; the files themselves must be compared.
    for (const std::string output : {source, (folder / "link.avi").string(), (folder / "hard.avi").string()}) {
        SCOPED_TRACE(output);
        CVq5ToAvi converter;
        EXPECT_EQ(converter.Convert(source.c_str(), output), CVq5ToAvi::kOutputIsSource);
        EXPECT_EQ(vq5test::ReadAll(source), recording);
        // The link must still be a link: putting a new file in its place would spare the recording
        // but lose the link.
        EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.avi"));
    }

    const std::string avi = vq5test::TempFile("earlier.avi");
    vq5test::WriteAll(avi, {'o', 'l', 'd'});
    // Passed as the user pointer, because a lambda that captures cannot become the plain function
    // pointer the handler is.
    struct Watch {
        std::string avi;
        std::vector<std::string> seen;  // the output's file while converting
    } watch{avi, {}};
    CVq5ToAvi converter;
    converter.SetProgressHandler(
        [](CVq5ToAvi*, void* user, int, int, int64_t, bool&) {
            auto* w = static_cast<Watch*>(user);
            // Reads the whole output at every progress call, while frames are still being
            // converted.
            const vq5test::Bytes now = vq5test::ReadAll(w->avi);
            w->seen.emplace_back(now.begin(), now.end());
        },
        &watch);
    ASSERT_EQ(converter.Convert(source.c_str(), avi), CVq5ToAvi::kConverted);
    // Without this check the loop below would pass when the handler had not been called at all.
    ASSERT_FALSE(watch.seen.empty());
    for (const std::string& seen : watch.seen) EXPECT_EQ(seen, "old");
    EXPECT_EQ(VideoPackets(ReadAvi(avi)), 8);
    // No name with the temporary marker may be left in the folder, neither from the finished
    // conversion nor from the refused ones above.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
    }
}

// Runs the built program as a user would and checks its exit code and standard output: 0 for a
// conversion, 1 when the conversion fails, 2 when the arguments are incomplete.
TEST(Vq5ToAviProgram, ConvertsARecordingAndSaysWhyItCannot) {
    const std::string source = Write("program.vq5", {});
    const vq5test::Bytes recording = vq5test::ReadAll(source);
    struct Case {
        const char* name;
        QStringList args;
        int exitCode;
        const char* says;
    } cases[] = {
        {"converts", {QString::fromStdString(source), QString::fromStdString(vq5test::TempFile("program.avi"))}, 0,
         "converted"},
        {"a missing recording", {QString::fromStdString(vq5test::TempFile("none.vq5")), "x.avi"}, 1,
         "cannot be opened"},
        {"no output named", {QString::fromStdString(source)}, 2, ""},
        {"the recording as its own output", {QString::fromStdString(source), QString::fromStdString(source)}, 1,
         "the output is the recording itself"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess program;
        program.start(VQ5TOAVI_PROGRAM, c.args);
        // Waits up to a minute. The result is also false if the program could not be started, so a
        // wrong program path fails here.
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitCode(), c.exitCode);
        EXPECT_TRUE(QString::fromUtf8(program.readAllStandardOutput()).contains(c.says));
    }
    // Checked after all the cases, so it also shows that the failed runs spoilt neither the first
    // run's output nor the recording.
    EXPECT_EQ(VideoPackets(ReadAvi(vq5test::TempFile("program.avi"))), 8);
    EXPECT_EQ(vq5test::ReadAll(source), recording) << "the recording is left as it was";
}
