/*
 * Turns the DVR's record settings into list items and back, gathers a camera's settings into
 * ordered writes, and maps schedule pixels to hours of the week. The rate functions share one
 * convention: the last item of a list means the top rate and is stored as zero, so RateItem and
 * RateValue must be given the same list. Nothing is kept between calls; callers own the lists and
 * the week buffer.
 */
#include "qenodvr-client/RemoteSetup2/Record2Rules.h"

#include <algorithm>
#include <cstdlib>

namespace remotesetup2::record {

namespace {

const char* const kRecord2Rates[] = {"0.2", "0.5", "1.0",  "2.0",  "3.0",  "4.0",  "5.0",  "6.0",
                                     "7.0", "8.0", "10.0", "12.0", "15.0", "20.0", "25.0", "30.0"};

// A plain decimal number ("12", "0.0"); nothing else.
std::optional<double> Record2Number(const std::string& text) {
    // The length limit and the single permitted point keep out signs, exponents and spaces that
    // strtod would accept. A lone "." fails for want of a digit.
    if (text.empty() || text.size() > 16) return std::nullopt;
    bool digit = false, point = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') digit = true;
        else if (c == '.' && !point) point = true;
        else return std::nullopt;
    }
    if (!digit) return std::nullopt;
    return std::strtod(text.c_str(), nullptr);
}

// A whole number of digits only, below a million; nothing else.
std::optional<int> Record2Count(const std::string& text) {
    if (text.empty() || text.size() > 6) return std::nullopt;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

}  // namespace

std::vector<std::string> FrameRates(int apiVersion, const std::string& format) {
    // A signal the list does not name gets the lower top rate of PAL.
    int top = 25;
    if (apiVersion < 130) top = 20;
    else if (format == "NTSC") top = 30;
    std::vector<std::string> out;
    for (const char* rate : kRecord2Rates) {
        // atoi stops at the point, so "20.0" compares as 20. The top rate itself is replaced by
        // "max": below API 130 the list runs "0.2" to "15.0" and then "max", 14 items in all.
        if (std::atoi(rate) == top) {
            out.push_back("max");
            break;
        }
        out.push_back(rate);
    }
    return out;
}

std::vector<std::string> OldFrameRates() {
    // The first 13 entries end at "15.0".
    std::vector<std::string> out(std::begin(kRecord2Rates), std::begin(kRecord2Rates) + 13);
    out.push_back("MAX");
    return out;
}

std::vector<std::string> PreRecordSeconds() {
    std::vector<std::string> out;
    for (int s = 0; s <= 10; ++s) out.push_back(std::to_string(s));
    return out;
}

std::vector<std::string> PostRecordSeconds() { return {"0", "1", "2", "3", "4", "5", "8", "10", "15", "20"}; }

std::optional<int> RateItem(const std::string& value, const std::vector<std::string>& items) {
    const std::optional<double> n = Record2Number(value);
    if (!n || items.empty()) return std::nullopt;
    // Zero is tested before the texts, so "0", "0.0" and "0.00" all select the last item. Other
    // values need the exact text: "5" does not find "5.0".
    if (*n == 0) return static_cast<int>(items.size()) - 1;
    for (std::size_t i = 0; i + 1 < items.size(); ++i) {
        if (items[i] == value) return static_cast<int>(i);
    }
    return std::nullopt;
}

// The reverse of RateItem. The last item's own text, "max" or "MAX", is never written, and an item
// out of range gives an empty string.
std::string RateValue(int item, const std::vector<std::string>& items) {
    if (item < 0 || item >= static_cast<int>(items.size())) return {};
    return item == static_cast<int>(items.size()) - 1 ? "0.0" : items[static_cast<std::size_t>(item)];
}

std::optional<int> SensitivityItem(const std::string& value) {
    const std::optional<int> n = remotesetup3::record::Position(value, 101);
    // Only multiples of ten pass, as the items stand ten apart: "70" gives item 6 and "75" none.
    if (!n || *n < 10 || *n % 10 != 0) return std::nullopt;
    return *n / 10 - 1;
}

std::optional<std::string> WeekHours(const std::string& value) {
    // Exactly 7 x 24 characters are kept, so ScheduleCell's largest index, 167, stays inside the
    // text.
    if (value.size() < 168) return std::nullopt;
    return value.substr(0, 168);
}

// An optional without a value adds no entry, while the plain strings and switches are written
// every time. The order of the calls below is the order of the writes.
std::vector<Write> SaveWrites(const Controls& c) {
    std::vector<Write> out;
    auto put = [&](const char* attr, const std::string& value) { out.push_back({c.camera, attr, value}); };
    auto putText = [&](const char* attr, const std::optional<std::string>& value) {
        if (value) put(attr, *value);
    };
    auto putIndex = [&](const char* attr, const std::optional<int>& index) {
        if (index) put(attr, std::to_string(*index));
    };
    put("name", c.name);
    putIndex("enable", c.status);
    putText("resxy", c.resolution);
    // The signal format goes out once for each of the sixteen cameras, not just for c.camera.
    if (c.apiVersion < remotesetup3::record::kSignalKeptFromApi && c.format) {
        for (int camera = 0; camera < 16; ++camera) out.push_back({camera, "format", std::to_string(*c.format)});
    }
    // One attribute carries either kind of quality: the item number of the new list or the percent
    // text of the old one.
    if (c.newQuality) putIndex("quality", c.quality);
    else putText("quality", c.percentQuality);
    putText("frate", c.rate);
    putText("event_high_frate", c.occurRate);
    putText("event_low_frate", c.notOccurRate);
    put("motion", c.motion ? "enable" : "disable");
    put("di", c.di ? "enable" : "disable");
    put("event_rec_mode", c.prePost ? "pre-post_rec"
                                    : c.apiVersion > 139 ? "frate_no_rec" : "frate_no_event");
    if (c.enhancement) put("save_disk_space", *c.enhancement == 1 ? "enable" : "disable");
    putText("srate", c.sensitivity);
    putText("prerec", c.preRecord);
    putText("postrec", c.postRecord);
    putIndex("sign", c.signature);
    put("bw", c.bw ? "1" : "0");
    putIndex("osdtime", c.timePosition);
    putIndex("osdname", c.namePosition);
    put("sensor", c.sensor);
    putText("week_hour", c.weekHours);
    return out;
}

AudioList BuildAudioList(const std::string& audioType, const std::string& onboardCount, const std::string& cardCount,
                         const std::vector<std::string>& audioNo, int camera, const AudioWords& words) {
    AudioList list;
    // `camera` counts from 1 and the vector from 0. A camera beyond the list has an empty entry.
    const std::string own = camera >= 1 && camera <= int(audioNo.size()) ? audioNo[std::size_t(camera - 1)] : "";
    if (audioType.empty()) {
        list.hidden = true;
        return list;
    }
    if (audioType == "2") {
        list.items = {words.disable, words.enable};
        // Only the exact word "disable" selects the first item; an empty entry selects Enable.
        list.selected = own == "disable" ? 0 : 1;
        return list;
    }
    if (audioType != "1") {
        list.unknownType = true;
        return list;
    }
    // The DVR's counts are outside input: a list of more inputs than any
    // DVR has would only be noise.
    const int onboard = std::min(Record2Count(onboardCount).value_or(0), 64);
    const int card = std::min(Record2Count(cardCount).value_or(0), 64);
    // An item's position equals the input number, so this order must hold. With 4 onboard and 2
    // card inputs, number 5 is item 5, the first card input.
    list.items.push_back(words.disable);
    for (int i = 1; i <= onboard; ++i) list.items.push_back(words.onBoard + std::to_string(i));
    for (int i = 1; i <= card; ++i) list.items.push_back(words.card + std::to_string(i));
    list.selected = 0;
    for (std::size_t k = 0; k < audioNo.size(); ++k) {
        const std::optional<int> at = Record2Count(audioNo[k]);
        // Cameras sharing an input add their marks one after another, as in "(Cam1)(Cam3)". The
        // word "disable" is no count and marks nothing.
        if (at && *at < int(list.items.size())) list.items[std::size_t(*at)] += "(Cam" + std::to_string(k + 1) + ")";
    }
    if (own != "disable") {
        const std::optional<int> at = Record2Count(own);
        list.selected = at && *at < int(list.items.size()) ? *at : -1;
    }
    return list;
}

char ScheduleModeCharacter(int mode) { return mode == 1 ? '*' : mode == 2 ? 'X' : 'O'; }

std::optional<int> ScheduleCell(int x, int y) {
    // Negative pixels must be refused before dividing, since -1 / 17 would truncate to column 0.
    if (x < 0 || y < 0 || x >= kScheduleWidth || y >= kScheduleHeight) return std::nullopt;
    const int hour = x / kScheduleColumn, day = y / kScheduleRow;
    if (hour > 23 || day > 6) return std::nullopt;
    // Pixel (40, 30) is hour 2 of day 2, cell 50. The last day's row is cut to 8 pixels, 78 to 85,
    // by the grid's height.
    return day * 24 + hour;
}

std::optional<int> SchedulePressCell(int x, int y) {
    // Pixels 0 to 8 of a row take a press and 9 to 12 do not: y 21 is in day 1, y 22 in the gap
    // below it.
    if (y < 0 || y % kScheduleRow > 8) return std::nullopt;
    return ScheduleCell(x, y);
}

// The corners may come in any order, and pixels outside the grid are skipped. `week` must hold 168
// characters, with no terminator needed or written.
void PaintScheduleRectangle(char* week, int x0, int y0, int x1, int y1, char mode) {
    // Pixel by pixel: a rectangle whose edge lies in a row's gap still
    // paints that row.
    for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) {
        for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) {
            // Many pixels share a cell, and writing the same mode again changes nothing.
            if (const std::optional<int> cell = ScheduleCell(x, y)) week[*cell] = mode;
        }
    }
}

}  // namespace remotesetup2::record
