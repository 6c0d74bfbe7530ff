// Recorded frames for playback: the first generation ("/qaxil/crp/seek" and
// "/qaxil/crp/read", devices below API 6.40: an optional INFO record, the
// 128-byte HXRP header, the frame) and the second ("/qaxil/crp2", from 6.40:
// binary replies of video, masked video, audio or the end, each with an
// opaque cursor), over the recording store of the device model.
#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

#include "DvrServer.h"
#include "RecordingMedia.h"
#include "RecordingStore.h"
#include "routes/RouteSupport.h"
#include "routes/Routes.h"

namespace dvrsim {

namespace {

// ApiNumber() is compared with this value: below it only the first-generation routes answer, from
// it on only the second. The other generation's requests get 404.
constexpr int kSecondGenerationApi = 640;
// Put in front of index texts and cursors when a test wants characters that
// cannot stand in a query.
constexpr const char* kAwkwardPrefix = "a b+c&d=e%f#";
// Gen-1 MPEG-4 frames start with user data that puts the picture's start
// code where the first generation's key word looks (bytes 15..18 of a frame
// without INFO record): a predicted picture reads as not key.
constexpr std::uint8_t kUserDataPrefix[15] = {0x00, 0x00, 0x01, 0xB2, 'd', 'v', 'r', 's', 'i', 'm', '-', 'r', 'e', 'c', '.'};
// 1,048,576 + 4,096 = 1,052,672 bytes. An oversized reply is resized to exactly this total,
// headers included.
constexpr std::size_t kOversize = 0x100000 + 4096;

using Payload = std::shared_ptr<const std::vector<std::uint8_t>>;

// The parameter must be there with one of the two words, but the word itself changes nothing in
// the time that is looked up.
bool Daylight(const std::map<std::string, std::string>& q) {
    auto it = q.find("daylight");
    return it != q.end() && (it->second == "in" || it->second == "out");
}

void ReplyBinary(httplib::Response& res, std::string body) {
    res.status = 200;
    res.set_content(std::move(body), "application/octet-stream");
}

// "YYMMDD" and "HH-MM-SS" as DVR wall-clock milliseconds.
std::optional<std::int64_t> SeekMs(const std::map<std::string, std::string>& q) {
    // For ymd=240310 and hms=01-02-03 the result is midnight of 10 March 2024 plus 3,723 seconds,
    // that is 3,723,000 ms. A missing or unreadable part gives nullopt, which the routes turn into
    // 400.
    auto ymd = q.find("ymd");
    auto hms = q.find("hms");
    int y = 0, mo = 0, d = 0;
    if (ymd == q.end() || hms == q.end() || !ParseYmd(ymd->second, y, mo, d)) return std::nullopt;
    const std::optional<int> second = ParseHms(hms->second);
    if (!second) return std::nullopt;
    return RecordingStore::WallMs(y, mo, d, 0, 0, 0) + std::int64_t(*second) * 1000;
}

// Undoes what the replies put in front of names and cursors. Text without the prefix passes
// unchanged even when the switch is on, so plain names still work.
std::string StripPrefix(const std::string& text, bool awkward) {
    const std::size_t n = std::strlen(kAwkwardPrefix);
    if (awkward && text.compare(0, n, kAwkwardPrefix) == 0) return text.substr(n);
    return text;
}

// Takes one spoiled reply from a switch's count.
bool Spoil(int& count) {
    // Zero means off, a positive count is used up one reply at a time, and a negative count spoils
    // replies without end. As it writes to the device state, it has to run inside
    // DvrServer::Update.
    if (count == 0) return false;
    if (count > 0) --count;
    return true;
}

// Lowest byte first: 8000 (0x1F40) in 4 bytes becomes 40 1F 00 00. It overwrites bytes in place,
// so the string must already reach at + bytes, and bytes must not exceed 8.
void PutLe(std::string& out, std::size_t at, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Copies at most field - 1 bytes and writes no terminator itself. The buffer must be zero-filled
// beforehand, so that a text cut to fit still ends in a zero byte.
void PutRecordText(std::string& out, std::size_t at, const std::string& text, std::size_t field) {
    std::memcpy(&out[at], text.data(), std::min(text.size(), field - 1));
}

// --- first generation ---

struct Gen1Plan {
    bool found = false;
    FramePlace place;
    // The frame's number within its file, or a negative mark on the last frame: -1 to seek on, -2
    // when the recordings are over.
    long long indexField = 0;
    std::int64_t time = 0;
    RecordingCamera camera;
    std::string cameraName;
    int width = 0, height = 0, keyInterval = 1;
    bool grain = false, awkward = false, noHxrp = false, pastEnd = false, oversized = false;
};

// Copies everything the reply needs out of the device state, so that Gen1Body can build the frame
// after Update has returned. Without a place it returns before the Spoil calls, so a 404 uses up
// none of the counts.
Gen1Plan PlanGen1(DeviceState& s, std::optional<FramePlace> place) {
    Gen1Plan plan;
    if (!place) return plan;
    RecordingStore store(s);
    plan.found = true;
    plan.place = *place;
    plan.time = store.FrameTime(place->file, place->frame);
    plan.indexField = place->frame;
    // In a file of 10 frames this is true for frame 9. The mark is -1 if the camera has a key
    // frame at or after the file's end. With the end mode "404" it is -1 even when nothing
    // follows, so the client finds the end through the 404 of its next seek.
    if (place->frame + 1 >= store.FrameCount(place->file)) {
        const bool more = store.FirstKeyFrom(place->file.camera, place->file.EndMs()).has_value();
        plan.indexField = more || s.recording.end == "404" ? -1 : -2;
    }
    plan.camera = s.recording.Camera(place->file.camera);
    plan.cameraName = s.cameras[static_cast<std::size_t>(place->file.camera)].name;
    plan.width = s.recording.width;
    plan.height = s.recording.height;
    plan.keyInterval = store.KeyInterval();
    plan.grain = s.recording.grain;
    plan.awkward = s.recording.awkwardCursors;
    plan.noHxrp = Spoil(s.recording.noHxrp);
    plan.pastEnd = Spoil(s.recording.payloadPastEnd);
    plan.oversized = Spoil(s.recording.oversized);
    return plan;
}

// A negative info value means no record at all, and the reply then starts directly with the
// 128-byte header.
std::string InfoRecord(const Gen1Plan& p) {
    const RecordingCamera& c = p.camera;
    if (c.info < 0) return {};
    // Status bits become 0 or 1 in the text: a status of 0x1010 gives motion 1 and masking 1, with
    // the other two 0.
    const int noSignal = (c.status & 0x1) != 0, motion = (c.status & 0x10) != 0, masking = (c.status & 0x1000) != 0,
              scene = (c.status & 0x2000) != 0;
    std::string head = "INFO:" + std::to_string(p.width) + ":" + std::to_string(p.height) + ":";
    char numbers[64];
    switch (c.info) {
    case 0: return head + "0:";
    case 1:
        // The kind token is the name; its second and third bytes the corners.
        return head + "1" + char(1) + char(3) + p.cameraName + ":";
    case 2:
        // For a 352 x 240 camera named Door with only the motion bit set, the record reads
        // "INFO:352:240:2:0:2:Door:0:0:1:0:". With infoUnnamed the name is empty but its colon
        // stays, so the later fields keep their positions.
        std::snprintf(numbers, sizeof numbers, "0:%d:%d:%d:", noSignal, motion, masking);
        return head + "2:0:2:" + (c.infoUnnamed ? std::string() : p.cameraName) + ":" + numbers;
    default:
        // The same layout as kind 2 with the scene bit as one more number. Values above 3 end up
        // here too and are sent as kind 3.
        std::snprintf(numbers, sizeof numbers, "0:%d:%d:%d:%d:", noSignal, motion, masking, scene);
        return head + "3:0:2:" + p.cameraName + ":" + numbers;
    }
}

std::string Gen1Body(const Gen1Plan& p) {
    // The frame is made again from its place and the picture settings. If none comes back the
    // payload stays empty and the header states a length of 0.
    Payload frame = RecordingMedia::Video(p.camera.codec, p.place.file.camera, p.width, p.height, p.keyInterval,
                                          p.place.frame, p.grain);
    std::string payload;
    if (frame) {
        // The prefix goes into the payload before the length is taken, so the header's length
        // counts these 15 bytes.
        if (p.camera.codec == "mpeg4") payload.assign(reinterpret_cast<const char*>(kUserDataPrefix), sizeof kUserDataPrefix);
        payload.append(reinterpret_cast<const char*>(frame->data()), frame->size());
    }
    // The fields fill the header without gaps: 4 bytes of mark, then texts of 64, 16, 16, 20 and 8
    // bytes starting at 4, 68, 84, 100 and 120, ending at 128. The zero fill ends each text.
    std::string header(128, '\0');
    std::memcpy(&header[0], p.noHxrp ? "HXRQ" : "HXRP", 4);
    // The client sends this text back as idx, and the read route strips the prefix again. Prefix
    // and name together have 63 bytes of room.
    PutRecordText(header, 4, (p.awkward ? kAwkwardPrefix : "") + p.place.file.Name(), 64);
    PutRecordText(header, 68, std::to_string(p.indexField), 16);
    // With pastEnd the stated length is 100 bytes more than what follows, so a client has to
    // notice that the body ends early.
    PutRecordText(header, 84, std::to_string(payload.size() + (p.pastEnd ? 100 : 0)), 16);
    // The time is split into whole seconds and microseconds: 5,250 ms becomes "5" and "250000".
    PutRecordText(header, 100, std::to_string(p.time / 1000), 20);
    PutRecordText(header, 120, std::to_string((p.time % 1000) * 1000), 8);
    std::string body = InfoRecord(p) + header + payload;
    // Done last, so the padding is not counted in the length field.
    if (p.oversized) body.resize(kOversize, '\0');
    return body;
}

using FindFrame = std::function<std::optional<FramePlace>(const DeviceState&, const RecordingStore&)>;

void ServeGen1(DvrServer& dvr, httplib::Response& res, const FindFrame& find) {
    Gen1Plan plan;
    // Finding the frame and counting down the spoil switches happen in one Update. For a
    // second-generation device the plan keeps found = false, which ends in 404.
    dvr.Update([&](DeviceState& s) {
        if (s.ApiNumber() >= kSecondGenerationApi) return;
        RecordingStore store(s);
        plan = PlanGen1(s, find(s, store));
    });
    if (!plan.found) return NotFound(res);
    ReplyBinary(res, Gen1Body(plan));
}

// Checks the upper bound alone, which is enough because Number never yields a negative value.
// Cameras run from 0 to channels - 1.
bool CameraExists(int camera, const DvrServer& dvr) {
    return camera < dvr.Read([](const DeviceState& s) { return s.channels; });
}

// --- second generation ---

// Where a second-generation read goes on: the next video frame and audio
// block of a file.
struct Cursor {
    RecordingFile file;
    int video = 0;
    int audio = 0;
};

// For a file named F, the next frame 12 and the next audio block 3 this gives "r~F~12~3". Any
// change here must be matched in ParseCursor, and the whole text must fit the 63 bytes Gen2Body
// leaves for it.
std::string CursorText(const Cursor& c, bool awkward) {
    return (awkward ? std::string(kAwkwardPrefix) : std::string()) + "r~" + c.file.Name() + "~" + std::to_string(c.video) +
           "~" + std::to_string(c.audio);
}

std::optional<Cursor> ParseCursor(const std::string& raw, bool awkward) {
    const std::string text = StripPrefix(raw, awkward);
    if (text.compare(0, 2, "r~") != 0) return std::nullopt;
    const std::size_t a = text.find('~', 2);
    // The search for the second tilde is skipped when the first is missing, since npos + 1 wraps
    // to 0 and would search from the front again.
    const std::size_t b = a == std::string::npos ? a : text.find('~', a + 1);
    if (b == std::string::npos) return std::nullopt;
    auto file = RecordingFile::FromName(text.substr(2, a - 2));
    int video = 0, audio = 0, used = 0;
    // %n stores how many characters were read and is not counted in the result, so 2 means both
    // numbers were found. In "r~F~12~3" a is 3 and used is 4, and 3 + 1 + 4 equals the length 8.
    // Anything after the second number makes the sum differ and the cursor is refused.
    if (!file || std::sscanf(text.c_str() + a + 1, "%d~%d%n", &video, &audio, &used) != 2 ||
        a + 1 + static_cast<std::size_t>(used) != text.size() || video < 0 || audio < 0)
        return std::nullopt;
    return Cursor{*file, video, audio};
}

int FirstAudioFrom(const RecordingStore& store, const RecordingFile& file, std::int64_t ms) {
    const int n = store.AudioCount(file);
    // The division gives a first guess, rounded down, and the loop steps on to the first block
    // that does not start before ms. With 100 ms blocks laid end to end, 250 ms into the file
    // gives 2 and then 3. A moment before the file's start counts as 0.
    int block = static_cast<int>(std::max<std::int64_t>(0, ms - file.StartMs()) / RecordingMedia::kAudioBlockMs);
    while (block < n && store.AudioTime(file, block) < ms) ++block;
    // The guess can lie behind the last block. The result is then the block count, which
    // PlanGen2Read takes as no audio left.
    return std::min(block, n);
}

struct Gen2Plan {
    bool notFound = false;
    // For the end reply only at.file.camera is filled in, because FillGen2 looks up the camera
    // through it.
    bool end = false;
    bool audio = false;
    Cursor at;      // the item served
    Cursor next;    // the cursor sent with it
    std::int64_t time = 0;
    RecordingCamera camera;
    std::string cameraName;
    int width = 0, height = 0, keyInterval = 1, zone = 0;
    bool grain = false, awkward = false, pastEnd = false, tooSmall = false, oversized = false;
};

// Playback starts with a picture. The cursor sent along goes on with the following frame and with
// the first audio block not earlier than this picture, so sound from before the starting point is
// left out.
void StartAt(const RecordingStore& store, const FramePlace& place, Gen2Plan& plan) {
    plan.at = Cursor{place.file, place.frame, 0};
    plan.time = store.FrameTime(place.file, place.frame);
    plan.next = Cursor{place.file, place.frame + 1, FirstAudioFrom(store, place.file, plan.time)};
}

// Serves one item per request by merging the file's video frames and audio blocks in order of
// time. The position lives entirely in the cursor, so the server keeps nothing between reads.
void PlanGen2Read(const RecordingStore& store, const Cursor& c, Gen2Plan& plan) {
    const int frames = store.FrameCount(c.file);
    const int blocks = store.AudioCount(c.file);
    const bool videoLeft = c.video < frames, audioLeft = c.audio < blocks;
    // Both streams are used up, so playback goes on at the camera's next key frame from the file's
    // end, across any gap. If there is none, the recordings are over.
    if (!videoLeft && !audioLeft) {
        auto next = store.FirstKeyFrom(c.file.camera, c.file.EndMs());
        if (!next) {
            plan.end = true;
            return;
        }
        StartAt(store, *next, plan);
        return;
    }
    // A stream that is used up gets the latest possible time, so the other one wins the
    // comparison. Both cannot be used up here, as that case has returned above.
    const std::int64_t vt = videoLeft ? store.FrameTime(c.file, c.video) : INT64_MAX;
    const std::int64_t at = audioLeft ? store.AudioTime(c.file, c.audio) : INT64_MAX;
    // On equal times audio goes first: with a frame and a block both at 1,000 ms, this read sends
    // the block and the next one the frame.
    if (at <= vt) {
        plan.audio = true;
        plan.at = Cursor{c.file, c.video, c.audio};
        plan.time = at;
        // Just the index of the stream served moves on; the other item is still waiting for a
        // later read.
        plan.next = Cursor{c.file, c.video, c.audio + 1};
    } else {
        plan.at = Cursor{c.file, c.video, c.audio};
        plan.time = vt;
        plan.next = Cursor{c.file, c.video + 1, c.audio};
    }
}

// Every name other than "jpeg" and "h264" gets 9, "mpeg4" among them.
int VideoCodecId(const std::string& codec) {
    if (codec == "jpeg") return 7;
    if (codec == "h264") return 36;
    return 9;
}

// Byte 0 is the kind (1 video, 2 audio, 3 masked video, 255 end) and bytes 1 to 4 the length of
// what follows them. Next come the cursor at 5, the codec at 69 and the time at 73, in the same
// places for audio and video. The fields from 81 on depend on the kind, and the payload starts at
// 5 + fixed.
std::string Gen2Body(const Gen2Plan& p) {
    if (p.end) {
        // The end is these five bytes alone: the kind and a length of zero, with no cursor to read
        // on from.
        std::string body(5, '\0');
        body[0] = char(255);
        return body;
    }
    const RecordingCamera& c = p.camera;
    std::string payload;
    std::size_t fixed = 0;
    std::string body;
    if (p.audio) {
        Payload block =
            RecordingMedia::Audio(c.audio, p.at.file.camera, RecordingStore::AudioLoopIndex(p.at.file, p.at.audio));
        if (block) payload.assign(reinterpret_cast<const char*>(block->data()), block->size());
        fixed = 88;
        // Filled with zeros before any field is written, so the unused bytes and the rest of the
        // text fields are zero. The audio payload starts at 93.
        body.assign(5 + fixed, '\0');
        body[0] = 2;
        PutLe(body, 69, static_cast<std::uint32_t>(RecordingMedia::AudioCodecId(c.audio)), 4);
        PutLe(body, 81, 8000, 4);
        PutLe(body, 85, 16, 4);
    } else {
        Payload frame =
            RecordingMedia::Video(c.codec, p.at.file.camera, p.width, p.height, p.keyInterval, p.at.video, p.grain);
        if (frame) payload.assign(reinterpret_cast<const char*>(frame->data()), frame->size());
        // A masked frame has 150 bytes more, the mask grid from offset 168 to 317. The payload
        // therefore starts at 168 without a mask and at 318 with one.
        fixed = c.mask ? 313 : 163;
        body.assign(5 + fixed, '\0');
        body[0] = c.mask ? 3 : 1;
        PutLe(body, 69, static_cast<std::uint32_t>(VideoCodecId(c.codec)), 4);
        // Tells the client whether the camera records sound at all, even though this reply carries
        // a picture.
        body[81] = RecordingMedia::AudioCodecId(c.audio) != 0 ? 1 : 0;
        PutLe(body, 82, static_cast<std::uint32_t>(p.width), 4);
        PutLe(body, 86, static_cast<std::uint32_t>(p.height), 4);
        // The name at the top right and the time at the bottom left leave
        // the picture's marks readable.
        body[90] = 1;
        body[91] = 2;
        PutRecordText(body, 92, p.cameraName, 64);
        PutLe(body, 156, static_cast<std::uint32_t>(p.zone), 4);
        PutLe(body, 160, c.status, 4);
        if (c.mask) {
            // The right half of the top 80 rows of the 320 x 240 grid.
            for (int row = 0; row < 10; ++row) {
                // A grid row takes 5 bytes. Bytes 3 and 4 of rows 0 to 9 are set, the first at
                // offset 171 and the last at 217.
                for (int byte = 3; byte < 5; ++byte) body[168 + static_cast<std::size_t>(row * 5 + byte)] = char(0xFF);
            }
        }
    }
    // Written after the branches, because their assign calls replace the whole body.
    PutRecordText(body, 5, CursorText(p.next, p.awkward), 64);
    PutLe(body, 73, static_cast<std::uint64_t>(p.time), 8);
    body += payload;
    // The length leaves out the first five bytes: a plain video frame of 1,000 bytes gives 163 +
    // 1,000 = 1,163.
    std::size_t length = body.size() - 5;
    if (p.pastEnd) length += 100;
    // One byte less than the fixed fields need, here 162 for plain video. It replaces the length,
    // so it wins over pastEnd when both are on.
    if (p.tooSmall) length = fixed - 1;
    PutLe(body, 1, length, 4);
    if (p.oversized) body.resize(kOversize, '\0');
    return body;
}

// Needs plan.at.file.camera to be set and checked against the device's channels first, as it
// indexes the camera list with it.
void FillGen2(DeviceState& s, const RecordingStore& store, Gen2Plan& plan) {
    const int camera = plan.at.file.camera;
    plan.camera = s.recording.Camera(camera);
    plan.cameraName = s.cameras[static_cast<std::size_t>(camera)].name;
    plan.width = s.recording.width;
    plan.height = s.recording.height;
    plan.keyInterval = store.KeyInterval();
    plan.zone = s.recording.zoneOffsetSeconds;
    plan.grain = s.recording.grain;
    plan.awkward = s.recording.awkwardCursors;
    // An end reply has no payload to spoil, so the counts are kept for the next reply that carries
    // a frame or a block.
    if (plan.end) return;
    plan.pastEnd = Spoil(s.recording.payloadPastEnd);
    plan.tooSmall = Spoil(s.recording.lengthTooSmall);
    plan.oversized = Spoil(s.recording.oversized);
}

}  // namespace

void AddRecordingRoutes(DvrServer& dvr) {
    DvrServer::RouteOptions plusSeparated;
    // Has to agree with the '+' these handlers pass to RawQuery.
    plusSeparated.querySeparator = '+';
    dvr.Route("GET", "/qaxil/crp/seek", [&dvr](const httplib::Request& req, httplib::Response& res) {
        const auto q = RawQuery(req, '+');
        auto camera = Number(q, "cam");
        auto dir = q.find("dir");
        const bool bySeconds = q.count("sec") != 0;
        // Two forms: from a moment of a day, or on from a frame's second.
        const bool form = bySeconds ? OnlyNames(q, {"dir", "cam", "sec"}) && Number(q, "sec")
                                    : OnlyNames(q, {"dir", "cam", "ymd", "hms", "daylight"}) && Daylight(q) && SeekMs(q);
        if (!camera || dir == q.end() || dir->second != "NEXT" || !form) return BadRequest(res);
        if (!CameraExists(*camera, dvr)) return NotFound(res);
        if (bySeconds) {
            const auto seconds = Number(q, "sec");
            // The first key frame after that second.
            return ServeGen1(dvr, res, [&](const DeviceState&, const RecordingStore& store) {
                // sec=100 searches from 101,000 ms, which passes over every frame of second 100
                // whatever its milliseconds. Widening before the addition keeps the largest int
                // from overflowing.
                return store.FirstKeyFrom(*camera, (std::int64_t(*seconds) + 1) * 1000);
            });
        }
        const auto start = SeekMs(q);
        ServeGen1(dvr, res, [&](const DeviceState&, const RecordingStore& store) { return store.FirstKeyFrom(*camera, *start); });
    }, plusSeparated);

    dvr.Route("GET", "/qaxil/crp/read", [&dvr](const httplib::Request& req, httplib::Response& res) {
        const auto q = RawQuery(req, '+');
        auto idx = q.find("idx");
        auto frame = Number(q, "frame");
        // Number takes digits only, so a client that sends back the header's -1 or -2 as the frame
        // gets 400.
        if (idx == q.end() || idx->second.empty() || !frame || !OnlyNames(q, {"idx", "frame"})) return BadRequest(res);
        ServeGen1(dvr, res, [&](const DeviceState& s, const RecordingStore& store) -> std::optional<FramePlace> {
            // The name is read inside Update because the prefix switch is part of the device
            // state. Holds has to confirm the frame before PlanGen1 asks for its time.
            auto file = RecordingFile::FromName(StripPrefix(idx->second, s.recording.awkwardCursors));
            if (!file || !store.Holds(*file, *frame)) return std::nullopt;
            return FramePlace{*file, *frame};
        });
    }, plusSeparated);

    // Serves both requests of the path. Errors of form are answered with 400 before the device
    // state is touched.
    auto serveGen2 = [&dvr](const httplib::Request& req, httplib::Response& res, bool seek) {
        const auto q = RawQuery(req, '&');
        const bool form = seek ? OnlyNames(q, {"control", "dir", "cam", "ymd", "hms", "daylight", "cap"}) &&
                                     q.count("dir") && q.at("dir") == "NEXT" && Number(q, "cam") && SeekMs(q)
                               : OnlyNames(q, {"control", "idx", "daylight", "cap"}) && q.count("idx");
        // "cap" must be a number, but its value has no influence on the reply.
        if (!form || !Daylight(q) || !Number(q, "cap")) return BadRequest(res);
        Gen2Plan plan;
        dvr.Update([&](DeviceState& s) {
            RecordingStore store(s);
            if (s.ApiNumber() < kSecondGenerationApi) {
                plan.notFound = true;
                return;
            }
            if (seek) {
                auto camera = Number(q, "cam");
                auto start = SeekMs(q);
                if (!camera || *camera >= s.channels || !start) {
                    plan.notFound = true;
                    return;
                }
                auto place = store.FirstKeyFrom(*camera, *start);
                if (place) {
                    StartAt(store, *place, plan);
                } else {
                    // Unlike the first generation, which answers 404 here, a seek behind the last
                    // recording is a 200 with the end reply.
                    plan.end = true;
                    plan.at.file.camera = *camera;
                }
            } else {
                auto idx = q.find("idx");
                auto cursor = idx == q.end() ? std::nullopt : ParseCursor(idx->second, s.recording.awkwardCursors);
                // An idx that cannot be read as a cursor, or that names a camera the device does
                // not have, is 404; a missing idx was already 400.
                if (!cursor || cursor->file.camera >= s.channels) {
                    plan.notFound = true;
                    return;
                }
                PlanGen2Read(store, *cursor, plan);
                // PlanGen2Read leaves plan.at at its defaults when it reports the end, so the
                // camera is taken from the cursor for FillGen2.
                if (plan.end) plan.at.file.camera = cursor->file.camera;
            }
            FillGen2(s, store, plan);
        });
        if (plan.notFound) return NotFound(res);
        ReplyBinary(res, Gen2Body(plan));
    };
    DvrServer::RouteOptions seek;
    // Both registrations use the same method and path; the control parameter decides which one
    // gets the request.
    seek.params = {{"control", "seek"}};
    dvr.Route("GET", "/qaxil/crp2", [serveGen2](const httplib::Request& req, httplib::Response& res) { serveGen2(req, res, true); },
              seek);
    DvrServer::RouteOptions read;
    read.params = {{"control", "read"}};
    dvr.Route("GET", "/qaxil/crp2", [serveGen2](const httplib::Request& req, httplib::Response& res) { serveGen2(req, res, false); },
              read);
}

}  // namespace dvrsim
