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

// The rates of the frame-rate lists ("0.2" ... up to the top rate of the
// signal, listed as "max"): from API 130 30 for "NTSC" and 25 for any other
// signal, below API 130 20 whatever the signal.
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

// The audio list of camera `camera` (from 1): by its "audio_type", "2" a
// switch ("Disable", "Enable"), "1" the shared inputs ("Disable", then
// "On Board " and "Card Audio " inputs numbered from 1), each input naming
// the cameras of `audioNo` (cameras 1 to N) that use it as "(Cam k)"; an
// empty type hides the list, another leaves it empty. An input number that
// names no item names nothing and selects nothing.
struct AudioList {
    std::vector<std::string> items;
    int selected = -1;
    bool hidden = false;
    // A type the page does not know.
    bool unknownType = false;
};
struct AudioWords {
    std::string disable = "Disable", enable = "Enable", onBoard = "On Board ", card = "Card Audio ";
};
AudioList BuildAudioList(const std::string& audioType, const std::string& onboardCount, const std::string& cardCount,
                         const std::vector<std::string>& audioNo, int camera, const AudioWords& words);

// ---- the week schedule grid ----

// The grid is 408 x 86 pixels: hour h in the columns h x 17 .. h x 17 + 16,
// day d (0 Sunday) in the rows d x 13 .. d x 13 + 12, of which the last four
// are a gap a press does not paint.
constexpr int kScheduleWidth = 408;
constexpr int kScheduleHeight = 86;
constexpr int kScheduleColumn = 17;
constexpr int kScheduleRow = 13;
// The character a painting mode writes: "O" fully, "*" event, "X" none.
char ScheduleModeCharacter(int mode);
// The cell of pixel (x, y): (y div 13) x 24 + x div 17; nullopt outside.
std::optional<int> ScheduleCell(int x, int y);
// A press at (x, y): the cell it paints, none in a row's gap.
std::optional<int> SchedulePressCell(int x, int y);
// Paints into `week` (168 cells) every cell the pixel rectangle between the
// two corners touches, gaps included.
void PaintScheduleRectangle(char* week, int x0, int y0, int x1, int y1, char mode);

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
