#pragma once

// The plain rules of the generation-2 record page: its frame-rate and
// pre/post-recording lists, how they read the DVR's values, and what a
// write-back sends, in its order. No widgets.

#include <optional>
#include <string>
#include <vector>

#include "qenodvr-client/RemoteSetup3/Record3Rules.h"

namespace remotesetup2::record {

using Write = remotesetup3::record::Write;

// The rates of the frame-rate lists from API 130 ("0.2" ... up to the top
// rate of the signal, listed as "max"): 30 for "NTSC", 25 for "PAL" and
// "SECAM", and 20 below API 130 whatever the signal.
std::vector<std::string> FrameRates(int apiVersion, const std::string& format);
// The frame-rate list of the DVRs below 130 ("0.2" ... "15.0", "MAX").
std::vector<std::string> OldFrameRates();
std::vector<std::string> PreRecordSeconds();
std::vector<std::string> PostRecordSeconds();

// The item a stored rate selects: a value that is 0 as a number the last
// ("max"), another the item with exactly its text; nullopt for a value not
// read, no number, or one the list lacks.
std::optional<int> RateItem(const std::string& value, const std::vector<std::string>& items);
// What a rate item writes: "0.0" for the last item, else its text.
std::string RateValue(int item, const std::vector<std::string>& items);
// The sensitivity item of "srate": value / 10 - 1; nullopt for a value not
// read, no number, or one outside "10" .. "100".
std::optional<int> SensitivityItem(const std::string& value);

// The week's schedule as the page keeps it: 168 characters, day x 24 +
// hour; nullopt for a stored text shorter than that.
std::optional<std::string> WeekHours(const std::string& value);

// What the page's controls hold of one camera for its write-back.
struct Controls {
    int camera = 0;
    int apiVersion = 0;
    std::string name;
    std::optional<int> status;
    std::optional<std::string> resolution;
    std::optional<int> format;
    bool newQuality = false;
    std::optional<int> quality;
    std::optional<std::string> percentQuality;
    // The rate lists' texts (from the new lists when newQuality, else the
    // old twins), already as written ("0.0" for max).
    std::optional<std::string> rate, occurRate, notOccurRate;
    bool motion = false, di = false, prePost = false;
    std::optional<int> enhancement;
    std::optional<std::string> sensitivity, preRecord, postRecord;
    std::optional<int> signature;
    bool bw = false;
    std::optional<int> timePosition, namePosition;
    std::string sensor;
    std::optional<std::string> weekHours;
};

// The camera's writes in their order: "name" (as typed, also empty),
// "enable", "resxy", "format" (to cameras 0 to 15, below 132), "quality",
// "frate", "event_high_frate", "event_low_frate", "motion", "di",
// "event_rec_mode", "save_disk_space", "srate", "prerec", "postrec", "sign",
// "bw", "osdtime", "osdname", "sensor", "week_hour".
std::vector<Write> SaveWrites(const Controls& c);

}  // namespace remotesetup2::record
