#pragma once

// The playback window's time map as plain logic: finding the calendar's day
// among the stream's recorded days, the hours that hold recordings of the
// shown cameras with their daylight types, a camera's minute map and the
// pixels of its 60-minute strip.

#include "platform/ComDate.h"
#include "tovik/typelib/PlaybackTypes.h"

#include <QImage>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace playback {

// The strip of no camera.
inline constexpr long kNoCamera = 100;
inline constexpr std::size_t kMinutesPerHour = 60;

// The first of `dates` on the given day ("%d-%02d-%02d" compared).
std::optional<DATE> FindRecordedDate(const std::vector<DATE>& dates, int year, int month, int day);

// An hour of the hour tree and the daylight type reported with it.
struct RecordedHour {
    long hour = 0;
    long daylight = 0;
    bool operator==(const RecordedHour&) const = default;
};

// The stream's answers for one camera of the day.
using HourListQuery = std::function<void(long camera, std::vector<long>& hours, std::vector<long>& daylight)>;
using MinutesQuery = std::function<bool(long camera, long index, std::string& minutes)>;

// The hours in which any of `cameras` recorded ('1' or '2' in the hour's
// minute map), ascending, each once with the first daylight type met.
std::vector<RecordedHour> RecordedHours(const std::vector<long>& cameras, const HourListQuery& hourList,
                                        const MinutesQuery& minutes);

// RecordedHours from a playback stream's answers for `day`; an hour list
// that does not come back counts as none.
std::vector<RecordedHour> StreamRecordedHours(IRemotePlaybackStream& stream, const std::vector<long>& cameras,
                                              DATE day);

// The type a seek at `hour` passes on: DST_TYPE_IN or DST_TYPE_AT as
// reported, anything else (and an hour not listed) DST_TYPE_OUT.
_DST_TYPE HourDstType(const std::vector<RecordedHour>& hours, long hour);

// "%02d:00".
std::string HourNodeText(long hour);

// A minute map as the window keeps it: at most 60 characters.
std::string MinuteMapOf(const std::string& text);

// Paints the four bottom rows of a strip (0x00RRGGBB pixels) minute by
// minute from the map; `noCamera` paints the empty pattern.
void DrawMinuteTrack(QImage& pixels, const std::string& minutes, bool noCamera);

}  // namespace playback
