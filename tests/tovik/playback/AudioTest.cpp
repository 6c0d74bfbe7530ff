// Playback audio: decoding the device's blocks, turning PCM into the sound
// output's chunks, and the stream's states with a fake output and with the
// silent output of a machine without sound devices.
#include <QCoreApplication>

#include <cstring>

#include "StreamSupport.h"
#include "platform/sound/FakeSoundBackend.h"
#include "tovik/playback/AudioBlockDecoder.h"
#include "tovik/playback/PcmChunker.h"

using namespace std::chrono_literals;
using namespace playback_test;
using namespace tovik;

namespace {

AudioRecordPtr Block(std::uint32_t bytes, std::int64_t timeMs, std::uint8_t fill = 1) {
    AudioRecordPtr r = NewUncountedAudioRecord(bytes);
    std::memset(r->data.get(), fill, bytes);
    r->seconds = timeMs / 1000;
    r->milliseconds = timeMs % 1000;
    return r;
}

TEST(AudioDecoding, PcmSizesAndDecodedBytes) {
    struct Case {
        const char* name;
        std::int32_t codec;
        std::size_t in;
        long long size;          // what a block is made for
        std::size_t decoded;     // what the decoder wrote
    };
    const Case cases[] = {
        {"G.726: 100 bytes, 200 samples", AUDIO_CODEC_G726, 100, 400, 400},
        {"G.723: 10 bytes, room for 27 samples, 26 written", AUDIO_CODEC_G723, 10, 54, 52},
        {"G.723: 3 bytes, 8 samples", AUDIO_CODEC_G723, 3, 16, 16},
        {"G.711 mu-law: one sample a byte", AUDIO_CODEC_G711_MULAW, 80, 160, 160},
        {"G.711 A-law", AUDIO_CODEC_G711_ALAW, 80, 160, 160},
        {"raw PCM copied", AUDIO_CODEC_PCM, 64, 64, 64},
        {"unknown codec", 33, 10, -1, 0},
    };
    AudioBlockDecoder decoder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PcmSizeFor(c.codec, static_cast<std::int64_t>(c.in)), c.size);
        std::vector<std::uint8_t> in(c.in, 0x5A);
        std::vector<std::uint8_t> out(std::size_t(std::max<long long>(c.size, 0)) + 8, 0xEE);
        EXPECT_EQ(decoder.Decode(c.codec, in.data(), in.size(), out.data(), std::size_t(std::max<long long>(c.size, 0))),
                  c.decoded);
        if (c.size > 0) {
            EXPECT_EQ(out[std::size_t(c.size)], 0xEE) << "nothing past the block";
        }
    }
    EXPECT_EQ(PcmSizeFor(AUDIO_CODEC_G711_MULAW, -4), 0);
    // A block too small for what the codec makes gets nothing rather than an overrun.
    std::vector<std::uint8_t> in(100, 1), out(10);
    EXPECT_EQ(decoder.Decode(AUDIO_CODEC_G726, in.data(), in.size(), out.data(), out.size()), 0u);
}

// A sound output that takes chunks while told to.
class CountingSound final : public PlaybackSound {
public:
    int roomFor = 100;
    std::uint16_t answer = 1;
    std::vector<std::vector<char>> chunks;
    HRESULT Init(int, int) override { return S_OK; }
    void RegisterCB(IDSoundCB*) override {}
    std::uint16_t Play(int, std::uint32_t, int, int, int) override { return 0; }
    std::uint16_t Pause() override { return 0; }
    std::uint16_t Stop() override { return 0; }
    bool CheckIfPutTheChunk() override { return roomFor-- > 0; }
    std::uint16_t FilledWithOneChunk(const char* data, int length, std::uint16_t mode) override {
        EXPECT_EQ(mode, 3) << "only whole chunks go out";
        chunks.emplace_back(data, data + length);
        return answer;
    }
    std::uint32_t ChunkSize() const override { return 3000; }
};

TEST(PcmChunks, FillingTheSoundOutput) {
    PcmChunker chunker;
    chunker.SetChunkSize(3000);
    CountingSound sound;
    std::deque<AudioRecordPtr> queue;

    // Nine blocks: buffer again, nothing filled.
    for (int i = 0; i < 9; ++i) queue.push_back(Block(4000, 10000 + 100 * i));
    PcmChunker::Outcome out = chunker.Fill(queue, sound);
    EXPECT_TRUE(out.rebuffer);
    EXPECT_TRUE(sound.chunks.empty());
    EXPECT_EQ(queue.size(), 9u);

    // A 4000-byte block in 3000-byte chunks keeps 1000 for the next.
    queue.push_back(Block(4000, 10900, 2));
    sound.roomFor = 1;
    out = chunker.Fill(queue, sound);
    EXPECT_FALSE(out.rebuffer);
    EXPECT_EQ(out.chunks, 1);
    EXPECT_EQ(chunker.PartialBytes(), 1000u);
    EXPECT_EQ(queue.size(), 9u);
    ASSERT_TRUE(out.clockSet);
    EXPECT_EQ(out.clock, 10000 - 2500) << "the block's time less 2500 ms";

    // At most two chunks a call; the second begins with the kept 1000.
    for (int i = 0; i < 3; ++i) queue.push_back(Block(4000, 20000 + 100 * i, 3));
    sound.roomFor = 100;
    out = chunker.Fill(queue, sound);
    EXPECT_EQ(out.chunks, 2);
    ASSERT_EQ(sound.chunks.size(), 3u);
    EXPECT_EQ(sound.chunks[1][0], 1) << "the rest of the first block first";
    EXPECT_EQ(sound.chunks[1][1000], 1) << "then the next block";
    EXPECT_EQ(out.clock, 10200 - 2500);

    // When the output refuses a chunk no second one is made.
    sound.answer = 0;
    out = chunker.Fill(queue, sound);
    EXPECT_EQ(out.chunks, 1);
    sound.answer = 1;

    // The queue running dry part way: the gathered bytes wait in the chunk,
    // nothing is handed over half full, nothing is dropped.
    PcmChunker dry;
    dry.SetChunkSize(3000);
    CountingSound small;
    std::deque<AudioRecordPtr> few;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 10; ++i) few.push_back(Block(100, 1000 + 10 * round + i, std::uint8_t(round + 1)));
        out = dry.Fill(few, small);
        EXPECT_TRUE(few.empty());
        if (round < 2) {
            EXPECT_EQ(out.chunks, 0);
            EXPECT_EQ(dry.GatheredBytes(), 1000u * std::size_t(round + 1));
        }
    }
    ASSERT_EQ(small.chunks.size(), 1u);
    EXPECT_EQ(small.chunks[0][0], 1);
    EXPECT_EQ(small.chunks[0][1500], 2);
    EXPECT_EQ(small.chunks[0][2999], 3);

    // A chunk filled wholly from the kept rest takes no block: no second one.
    PcmChunker kept;
    kept.SetChunkSize(3000);
    CountingSound one;
    std::deque<AudioRecordPtr> big;
    big.push_back(Block(10000, 5000));
    for (int i = 0; i < 9; ++i) big.push_back(Block(100, 6000 + i));
    out = kept.Fill(big, one);
    EXPECT_EQ(out.chunks, 2);
    EXPECT_EQ(kept.PartialBytes(), 4000u);
    big.push_back(Block(100, 7000));
    out = kept.Fill(big, one);
    EXPECT_EQ(out.chunks, 1);
    EXPECT_FALSE(out.clockSet);
    EXPECT_EQ(kept.PartialBytes(), 1000u);
}

class Audio : public StreamFixture {
protected:
    dvrsim::DeviceState WithAudio(const char* codec = "g711u") {
        dvrsim::DeviceState s = Recorder("7.43", 2);
        s.recording.EditCamera(0).audio = codec;
        return s;
    }
    void PlayWithSound(const dvrsim::DeviceState& state, tovik::PlaybackStreamOptions options = {}) {
        Open(state, std::move(options));
        ASSERT_TRUE(Connected());
        ASSERT_EQ(stream->SoundDeviceInit(0), S_OK);
        ASSERT_EQ(stream->CameraConfig(0, 1), S_OK);
        ASSERT_EQ(stream->Seek(Day(0, 1, 0), DST_TYPE_OUT), S_OK);
        ASSERT_EQ(stream->AudioConfig(0), S_OK);
    }
};

TEST_F(Audio, PlaysTheAudioCameraAndPacesByItsClock) {
    PlayWithSound(WithAudio());
    ASSERT_TRUE(Run([&] { return State() == RMPB_STATE_AV_RUNNING; }));
    EXPECT_EQ(sound->Count("Init"), 1u);
    EXPECT_EQ(sound->Count("Play"), 1u);
    // The output asks for data; the clock follows the blocks it took.
    ASSERT_NE(sound->client, nullptr);
    sound->client->OnFillChunk();
    ASSERT_GE(sound->chunks.size(), 1u);
    // The last block taken sets it, 2.5 s before that block's time.
    const std::int64_t audioClock = stream->AudioClock();
    EXPECT_GE(audioClock, WallMs(0, 1, 0) - 2500);
    EXPECT_LE(audioClock, WallMs(0, 1, 0) + 500 - 2500);
    EXPECT_EQ((audioClock + 2500) % 100, 0) << "a block's time";
    // Nothing is 2.5 s behind yet: pictures wait for the sound.
    DEVICE_IMAGE image;
    long camera = 0;
    clock.Advance(20ms);
    stream->NextFrame(&camera, &image);
    EXPECT_EQ(camera, TOVIK_MAX_CHANNEL);
    // Fill until the clock passes the first frames; they come out behind it.
    for (int i = 0; i < 8 && stream->AudioClock() < WallMs(0, 1, 0); ++i) {
        sound->client->OnFillChunk();
        ASSERT_TRUE(Run([&] { return stream->QueuedPcmBlocks() > 30 || State() != RMPB_STATE_AV_RUNNING; }));
    }
    ASSERT_EQ(State(), RMPB_STATE_AV_RUNNING);
    ASSERT_GE(stream->AudioClock(), WallMs(0, 1, 0));
    clock.Advance(20ms);
    ASSERT_EQ(stream->NextFrame(&camera, &image), S_OK);
    ASSERT_EQ(camera, 0);
    const std::int64_t behind = stream->AudioClock() - std::int64_t(image.TimeStampMilliseconds);
    EXPECT_GE(behind, 0);
    EXPECT_LT(behind, 300);

    // Selecting no audio camera empties the sound and runs on video alone.
    ASSERT_EQ(stream->AudioConfig(-1), S_OK);
    ASSERT_TRUE(Run([&] { return State() == RMPB_STATE_RUNNING; }));
    EXPECT_EQ(stream->QueuedPcmBlocks(), 0u);
    EXPECT_GE(sound->Count("Stop"), 1u);
}

TEST_F(Audio, FewerThanTenBlocksAtAFillRequestBufferAgain) {
    PlayWithSound(WithAudio());
    ASSERT_TRUE(Run([&] { return State() == RMPB_STATE_AV_RUNNING; }));
    // Without ticks or pictures taken the worker decodes nothing more; each
    // fill takes blocks until fewer than ten are left.
    ASSERT_TRUE(Wait([&] { return stream->QueuedPcmBlocks() > 30; }));
    std::size_t chunks = 0;
    for (int i = 0; i < 100 && stream->QueuedPcmBlocks() >= 10; ++i) sound->client->OnFillChunk();
    ASSERT_LT(stream->QueuedPcmBlocks(), 10u);
    chunks = sound->chunks.size();
    sound->client->OnFillChunk();
    EXPECT_EQ(sound->chunks.size(), chunks) << "nothing filled";
    ASSERT_TRUE(Wait([&] { return State() == RMPB_STATE_BUFFERING || State() == RMPB_STATE_AV_RUNNING; }));
    EXPECT_TRUE(sink->Has(StateChange(RMPB_STATE_AV_RUNNING, RMPB_STATE_BUFFERING)) ||
                Wait([&] { return sink->Has(StateChange(RMPB_STATE_AV_RUNNING, RMPB_STATE_BUFFERING)); }, 5000));
}

TEST_F(Audio, WithoutASoundOutputAudioPlaysAsVideoOnly) {
    sound->refuseInit = true;
    PlayWithSound(WithAudio());
    ASSERT_TRUE(Run([&] { return State() == RMPB_STATE_RUNNING; }));
    EXPECT_EQ(sound->Count("Play"), 0u);
    for (int i = 0; i < 20; ++i) {
        clock.Advance(10ms);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(State(), RMPB_STATE_RUNNING);
    // A fill request of the refused output does nothing.
    if (sound->client) sound->client->OnFillChunk();
    EXPECT_TRUE(sound->chunks.empty());
}

TEST_F(Audio, PlaysOnTheSilentOutputOfAMachineWithoutSoundDevices) {
    platform::sound::FakeSoundBackend backend(clock);
    backend.SetOutput(false);
    platform::sound::InstallBackend(&backend);
    tovik::PlaybackStreamOptions options;
    options.soundFactory = [] { return tovik::MakeSystemPlaybackSound(); };
    PlayWithSound(WithAudio("g726"), options);
    ASSERT_TRUE(Run([&] { return State() == RMPB_STATE_AV_RUNNING; }));
    // The silent output takes the sound as the clock moves; pictures follow
    // its clock.
    std::vector<double> times;
    ASSERT_TRUE(Run([&] {
        DEVICE_IMAGE image;
        long camera = 64;
        // The sound's notification thread may move the clock while
        // NextFrame runs: the picture was due at some clock between the two
        // readings.
        const std::int64_t clockBefore = stream->AudioClock();
        stream->NextFrame(&camera, &image);
        const std::int64_t clockAfter = stream->AudioClock();
        if (camera == 0) {
            const auto time = std::int64_t(image.TimeStampMilliseconds);
            EXPECT_GE(clockAfter - time, 0);
            EXPECT_LT(clockBefore - time, 300);
            times.push_back(image.TimeStampMilliseconds);
        }
        return times.size() >= 10;
    }, 5ms));
    EXPECT_EQ(State(), RMPB_STATE_AV_RUNNING);
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    stream->Stop();
    stream = nullptr;
    platform::sound::InstallBackend(nullptr);
}

}  // namespace
