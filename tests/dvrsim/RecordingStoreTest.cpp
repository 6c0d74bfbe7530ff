// The simulator's recording store: files from the calendar's recorded
// minutes, where key frames lie, and the recording settings of a
// configuration file.
#include <gtest/gtest.h>

#include "Config.h"
#include "RecordingMedia.h"
#include "RecordingStore.h"

namespace {

// Builds a calendar with known contents. Normalize() has to run first because it lays out the days
// and hours that are then blanked and written to.
dvrsim::DeviceState Calendar() {
    dvrsim::DeviceState s;
    s.channels = 2;
    s.calendar.end = "2024-03-09";
    s.calendar.days = 1;
    s.Normalize();
    // Camera 0 records 00:10..00:12 and 00:14, nothing else.
    for (auto& days : s.recordings) {
        for (dvrsim::RecordedDay& day : days) {
            for (std::string& hour : day.minutes) hour.assign(60, '0');
        }
    }
    // Position is the minute of hour 0: "21202" sets minutes 10 to 14, and 13 is the gap. Both '1'
    // and '2' count as recorded, so a change between them does not split a file.
    s.recordings[0][0].minutes[0].replace(10, 5, "21202");
    return s;
}

TEST(RecordingStore, FilesAreRunsOfRecordedMinutes) {
    const dvrsim::DeviceState s = Calendar();
    const dvrsim::RecordingStore store(s);
    const std::vector<dvrsim::RecordingFile> files = store.Files(0);
    ASSERT_EQ(files.size(), 2u);
    // The end minute in a name is exclusive: minutes 10, 11 and 12 give 10-13.
    EXPECT_EQ(files[0].Name(), "c00_20240309_00_10-13");
    EXPECT_EQ(files[1].Name(), "c00_20240309_00_14-15");
    EXPECT_TRUE(store.Files(1).empty());
    EXPECT_EQ(store.FrameCount(files[0]), 3 * 60 * 5);
    EXPECT_EQ(dvrsim::RecordingFile::FromName(files[0].Name()), files[0]);
    // In turn: an end before its start, a camera above 63, month 13, a trailing character, and two
    // texts without the shape of a name.
    for (const char* bad : {"c00_20240309_00_13-10", "c64_20240309_00_10-13", "c00_20241309_00_10-13", "c00_20240309_00_10-13x",
                            "x", ""}) {
        EXPECT_FALSE(dvrsim::RecordingFile::FromName(bad).has_value()) << bad;
    }
}

TEST(RecordingStore, TheFirstKeyFrameAtOrAfterAMoment) {
    const dvrsim::DeviceState s = Calendar();
    const dvrsim::RecordingStore store(s);
    // Ten frames at five per second put a key frame every 2000 ms from the start of a file.
    EXPECT_EQ(store.KeyInterval(), 10);
    auto at = [&](int minute, int ms) { return dvrsim::RecordingStore::WallMs(2024, 3, 9, 0, minute, 0) + ms; };
    struct Case {
        const char* name;
        std::int64_t from;
        std::string file;
        int frame;
    };
    // 2001 ms into the file the next key is at 4000 ms, frame 20. The first file has 900 frames,
    // so its last key is frame 890 at 00:12:58.000; one millisecond later the search moves on to
    // the next file.
    const Case cases[] = {
        {"before the first file", at(0, 0), "c00_20240309_00_10-13", 0},
        {"on a key frame", at(10, 2000), "c00_20240309_00_10-13", 10},
        {"just after one: the next", at(10, 2001), "c00_20240309_00_10-13", 20},
        {"in the last two seconds of a file: the next file", at(12, 58001), "c00_20240309_00_14-15", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto place = store.FirstKeyFrom(0, c.from);
        ASSERT_TRUE(place.has_value());
        EXPECT_EQ(place->file.Name(), c.file);
        EXPECT_EQ(place->frame, c.frame);
        EXPECT_TRUE(store.IsKey(place->frame));
    }
    // The last file's final key is frame 290, at 58 s, and no file follows.
    EXPECT_FALSE(store.FirstKeyFrom(0, at(14, 59000)).has_value());
    EXPECT_FALSE(store.FirstKeyFrom(1, 0).has_value());
}

TEST(RecordingStore, RecordingSettingsOfAConfiguration) {
    dvrsim::DeviceState s;
    std::string error;
    ASSERT_TRUE(dvrsim::ApplyStateJson(
        R"({"recording": {"size": "704x480", "frame_rate": 25, "grain": true, "zone_offset": -3600,
            "codecs": ["h264", "jpeg"], "audio": ["g726"]}})",
        s, &error))
        << error;
    EXPECT_EQ(s.recording.width, 704);
    EXPECT_EQ(s.recording.frameRate, 25);
    EXPECT_TRUE(s.recording.grain);
    EXPECT_EQ(s.recording.zoneOffsetSeconds, -3600);
    // List entries go to cameras by position. Camera 2 is past the end of the two-entry list and
    // keeps the default codec.
    EXPECT_EQ(s.recording.Camera(0).codec, "h264");
    EXPECT_EQ(s.recording.Camera(1).codec, "jpeg");
    EXPECT_EQ(s.recording.Camera(0).audio, "g726");
    EXPECT_EQ(s.recording.Camera(2).codec, "mpeg4");
    for (const char* bad : {R"({"recording": {"size": "703x480"}})", R"({"recording": {"frame_rate": 0}})",
                            R"({"recording": {"codecs": ["vp9"]}})", R"({"recording": {"colour": 1}})"}) {
        SCOPED_TRACE(bad);
        // A new state per text, so nothing set by one refused text can affect the next.
        dvrsim::DeviceState t;
        EXPECT_FALSE(dvrsim::ApplyStateJson(bad, t, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(RecordingMedia, AudioBlocksOfEachCodec) {
    struct Case {
        const char* codec;
        std::size_t bytes;  // a 100 ms block
    };
    // 100 ms at 8000 samples per second is 800 samples: two bytes each for pcm, one for g711, half
    // a byte for g726.
    for (const Case c : {Case{"pcm", 1600}, Case{"g711u", 800}, Case{"g711a", 800}, Case{"g726", 400}}) {
        SCOPED_TRACE(c.codec);
        auto block = dvrsim::RecordingMedia::Audio(c.codec, 1, 3);
        ASSERT_TRUE(block);
        EXPECT_EQ(block->size(), c.bytes);
    }
    EXPECT_FALSE(dvrsim::RecordingMedia::Audio("none", 1, 3));
}

}  // namespace
