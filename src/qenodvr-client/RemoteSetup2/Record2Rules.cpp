#include "qenodvr-client/RemoteSetup2/Record2Rules.h"

#include <cstdlib>

namespace remotesetup2::record {

namespace {

const char* const kRecord2Rates[] = {"0.2", "0.5", "1.0",  "2.0",  "3.0",  "4.0",  "5.0",  "6.0",
                                     "7.0", "8.0", "10.0", "12.0", "15.0", "20.0", "25.0", "30.0"};

// A plain decimal number ("12", "0.0"); nothing else.
std::optional<double> Record2Number(const std::string& text) {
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

}  // namespace

std::vector<std::string> FrameRates(int apiVersion, const std::string& format) {
    int top = 30;
    if (apiVersion < 130) top = 20;
    else if (format == "PAL" || format == "SECAM") top = 25;
    std::vector<std::string> out;
    for (const char* rate : kRecord2Rates) {
        if (std::atoi(rate) == top) {
            out.push_back("max");
            break;
        }
        out.push_back(rate);
    }
    return out;
}

std::vector<std::string> OldFrameRates() {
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
    if (*n == 0) return static_cast<int>(items.size()) - 1;
    for (std::size_t i = 0; i + 1 < items.size(); ++i) {
        if (items[i] == value) return static_cast<int>(i);
    }
    return std::nullopt;
}

std::string RateValue(int item, const std::vector<std::string>& items) {
    if (item < 0 || item >= static_cast<int>(items.size())) return {};
    return item == static_cast<int>(items.size()) - 1 ? "0.0" : items[static_cast<std::size_t>(item)];
}

std::optional<int> SensitivityItem(const std::string& value) {
    const std::optional<int> n = remotesetup3::record::Position(value, 101);
    if (!n || *n < 10 || *n % 10 != 0) return std::nullopt;
    return *n / 10 - 1;
}

std::optional<std::string> WeekHours(const std::string& value) {
    if (value.size() < 168) return std::nullopt;
    return value.substr(0, 168);
}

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
    if (c.apiVersion < remotesetup3::record::kSignalKeptFromApi && c.format) {
        for (int camera = 0; camera < 16; ++camera) out.push_back({camera, "format", std::to_string(*c.format)});
    }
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

}  // namespace remotesetup2::record
