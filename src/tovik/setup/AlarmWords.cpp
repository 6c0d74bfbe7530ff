/*
 * Translates alarm rule vocabulary between display texts and tree words, and supplies the lists
 * that older API versions fix in advance. Constant arrays hold the pairs, and the exported spans
 * are views of them that callers pass to the lookup functions. Lookups are linear, exact and
 * case-sensitive, and report a miss with null or -1, except FormOfType, which falls back to the
 * generic form. The Fixed functions pick by API version and return null once the version reaches
 * the point where the list is no longer fixed. Everything here is constant, so calls need no order
 * and returned pointers never have to be freed.
 */
#include "tovik/setup/AlarmWords.h"

#include <iterator>

namespace tovik::setup::alarm {

namespace {

// Keeps the event form beside the pair it belongs to, so a rule type and its layout cannot drift
// apart.
struct TypeWord {
    Word word;
    EventForm form;
};

// Row order is the order kRuleTypes exposes, so PositionOfWord answers follow it. Only the four
// PTZ and call-monitor rows that start from camera motion or DI have a form of their own.
constexpr TypeWord kTypeForms[] = {
    {{"Anything -> E-Mail", "anything_to_email"}, EventForm::Generic},
    {{"Anything -> FTP", "anything_to_ftp"}, EventForm::Generic},
    {{"Anything -> SMS", "anything_to_sms"}, EventForm::Generic},
    {{"Anything -> DO", "anything_to_do"}, EventForm::Generic},
    {{"Camera Motion -> Camera Zoom In", "camera_motion_to_camera_zoom_in"}, EventForm::Generic},
    {{"Camera Motion -> Camera PTZ", "camera_motion_to_camera_ptz"}, EventForm::MotionPtz},
    {{"Camera Motion -> Call Monitor", "camera_motion_to_call_monitor"}, EventForm::MotionCall},
    {{"DI -> DO", "di_to_do"}, EventForm::Generic},
    {{"DI -> Camera Recording", "di_to_camera_recording"}, EventForm::Generic},
    {{"DI -> Camera Zoom In", "di_to_camera_zoom_in"}, EventForm::Generic},
    {{"DI -> Camera PTZ", "di_to_camera_ptz"}, EventForm::DiPtz},
    {{"DI -> Call Monitor", "di_to_call_monitor"}, EventForm::DiCall},
    {{"Camera Motion -> DO", "camera_motion_to_do"}, EventForm::Generic},
    {{"Camera V-Loss -> DO", "camera_v-loss_to_do"}, EventForm::Generic},
    {{"System Event -> DO", "system_event_to_do"}, EventForm::Generic},
    {{"Advanced", "advanced"}, EventForm::Generic},
};

// A span of Word needs the pairs side by side in memory, which kTypeForms does not give because a
// form sits between them. The rows are copied by index, so a row added to kTypeForms must be added
// here too; the compiler does not notice a forgotten one.
constexpr Word kRuleTypeWords[] = {
    kTypeForms[0].word,  kTypeForms[1].word,  kTypeForms[2].word,  kTypeForms[3].word,
    kTypeForms[4].word,  kTypeForms[5].word,  kTypeForms[6].word,  kTypeForms[7].word,
    kTypeForms[8].word,  kTypeForms[9].word,  kTypeForms[10].word, kTypeForms[11].word,
    kTypeForms[12].word, kTypeForms[13].word, kTypeForms[14].word, kTypeForms[15].word,
};

// Positions here match the fixed source lists only for the first eight entries. For example, "di"
// is position 14 in this table, 8 in kSources11 and 11 in kSources14, so a position must be
// resolved against the list it came from.
constexpr Word kSourceWords[] = {
    {"None", "none"},
    {"System All", "system_all"},
    {"System Active", "system_active"},
    {"User Operation", "user_operation"},
    {"Storage", "storage"},
    {"Remote", "remote"},
    {"Camera Motion", "camera_motion"},
    {"Camera V-Loss", "camera_vloss"},
    {"Camera Masking", "camera_masking"},
    {"Camera Scene Change", "camera_scene_change"},
    {"Camera Line Crossing", "camera_line_crossing"},
    {"Missing Object", "camera_missing_object"},
    {"Unattended Object", "camera_unattended_object"},
    {"Flow Counting", "camera_flow_counting"},
    {"DI", "di"},
    {"System Error", "system_error"},
    {"System Warning", "system_warning"},
};

// The first eleven rows, up to "camera_recording", are in the order of the oldest fixed action
// list, and all sixteen are in the order of the next one. Inserting a row in the middle would
// break that match.
constexpr Word kActionWords[] = {
    {"None", "none"},
    {"DO", "do"},
    {"Email", "email"},
    {"FTP", "ftp"},
    {"SMS", "sms"},
    {"Voice Dialer", "voicedialer"},
    {"Popup Window", "popupwindow"},
    {"Beep", "beep"},
    {"Camera PTZ", "camera_ptz"},
    {"Camera Zoom In", "camera_zoomin"},
    {"Camera Recording", "camera_recording"},
    {"Call Main Monitor", "call_main_monitor"},
    {"Call Quad1 Monitor", "call_quad1_monitor"},
    {"Call Quad2 Monitor", "call_quad2_monitor"},
    {"Call Quad3 Monitor", "call_quad3_monitor"},
    {"Call Quad4 Monitor", "call_quad4_monitor"},
};

constexpr Word kSystemEventWords[] = {{"Warn", "warn"}, {"Error", "error"}};
constexpr Word kStatusWords[] = {{"Disable", "disable"}, {"Enable", "enable"}};
constexpr Word kTriggerWords[] = {{"Level", "level"}, {"Edge", "edge"}};
constexpr Word kPropertyWords[] = {{"r", "r"}, {"w", "w"}, {"h", "h"}};
constexpr Word kInputStateWords[] = {{"Disable", "disable"}, {"NC", "nc"}, {"NO", "no"}};
constexpr Word kDialModeWords[] = {{"Tone", "tone"}, {"Pulse", "pulse"}};
constexpr Word kDurationWords[] = {{"5", "5"},     {"10", "10"},   {"30", "30"},     {"60", "60"},    {"120", "120"},
                                   {"300", "300"}, {"600", "600"}, {"1800", "1800"}, {"3600", "3600"}};
constexpr Word kBaudRateWords[] = {{"1200", "1200"},     {"2400", "2400"},     {"4800", "4800"},   {"9600", "9600"},
                                   {"19200", "19200"},   {"38400", "38400"},   {"57600", "57600"}, {"115200", "115200"},
                                   {"230400", "230400"}, {"460800", "460800"}, {"921600", "921600"}};

// The sources below 7.00, by API version: the list is fixed, and a rule's
// source positions are positions in it.
constexpr const char* kSources11[] = {"none",   "system_all",    "system_active", "user_operation",
                                      "storage", "remote",       "camera_motion", "camera_vloss",
                                      "di",      "system_error", "system_warning"};
// Holds kSources11 with three camera sources inserted after "camera_vloss", which moves "di" from
// 8 to 11. The order must stay equal to the text FixedSourceList returns for the same versions,
// since positions refer to it.
constexpr const char* kSources14[] = {"none",           "system_all",          "system_active",
                                      "user_operation", "storage",             "remote",
                                      "camera_motion",  "camera_vloss",        "camera_masking",
                                      "camera_scene_change", "camera_line_crossing", "di",
                                      "system_error",   "system_warning"};

// API versions are whole numbers, 7.00 being 700. Each constant is the first version of the newer
// behaviour, so the comparisons use "less than": 600 still gets the oldest type list and 601 the
// next.
constexpr int kCallMonitorTypesVersion = 601;
constexpr int kDeviceTypesVersion = 621;
constexpr int kAnalyticSourcesVersion = 640;
constexpr int kDeviceListsVersion = 700;

}  // namespace

// The extern declarations in the header give these const objects external linkage; without them
// each would be private to this file. The spans only point at the arrays above, which live as long
// as the program.
const std::span<const Word> kRuleTypes = kRuleTypeWords;
const std::span<const Word> kSources = kSourceWords;
const std::span<const Word> kActions = kActionWords;
const std::span<const Word> kSystemEvents = kSystemEventWords;
const std::span<const Word> kStatus = kStatusWords;
const std::span<const Word> kTriggerModes = kTriggerWords;
const std::span<const Word> kProperties = kPropertyWords;
const std::span<const Word> kInputStates = kInputStateWords;
const std::span<const Word> kDialModes = kDialModeWords;
const std::span<const Word> kDurations = kDurationWords;
const std::span<const Word> kBaudRates = kBaudRateWords;

// Returns the table's own pointer, not the argument's, so the result outlives the word passed in.
// With kActions, "ftp" gives "FTP", while "Ftp" gives null.
const char* TextOfWord(std::string_view word, std::span<const Word> table) {
    for (const Word& w : table) {
        if (word == w.word) return w.text;
    }
    return nullptr;
}

const char* WordOfText(std::string_view text, std::span<const Word> table) {
    for (const Word& w : table) {
        if (text == w.text) return w.word;
    }
    return nullptr;
}

// Zero is a valid position, so a caller must test for a negative result. With kSources, "none"
// gives 0 and "camera_motion" gives 6.
int PositionOfWord(std::string_view word, std::span<const Word> table) {
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (word == table[i].word) return static_cast<int>(i);
    }
    return -1;
}

// Matches the display text, not the tree word: "DI -> Camera PTZ" gives DiPtz, but
// "di_to_camera_ptz" matches nothing and gives Generic. An unknown text therefore cannot be told
// from a generic type by the result.
EventForm FormOfType(std::string_view text) {
    for (const TypeWord& t : kTypeForms) {
        if (text == t.word.text) return t.form;
    }
    return EventForm::Generic;
}

// Has eleven types below 601 and thirteen from 601 to 620, the two call-monitor types being the
// addition. FixedTypeProperties answers in parallel, so both must change together.
const char* FixedTypeList(int apiVersion) {
    if (apiVersion < kCallMonitorTypesVersion)
        return "anything_to_email,anything_to_ftp,anything_to_sms,camera_motion_to_camera_zoom_in,di_to_do,"
               "di_to_camera_recording,di_to_camera_zoom_in,camera_motion_to_do,camera_v-loss_to_do,"
               "system_event_to_do,advanced";
    if (apiVersion < kDeviceTypesVersion)
        return "anything_to_email,anything_to_ftp,anything_to_sms,camera_motion_to_camera_zoom_in,"
               "camera_motion_to_call_monitor,di_to_do,di_to_camera_recording,di_to_camera_zoom_in,"
               "di_to_call_monitor,camera_motion_to_do,camera_v-loss_to_do,system_event_to_do,advanced";
    return nullptr;
}

// Entry n belongs to type n of FixedTypeList for the same version. In the thirteen-entry text, the
// "r" at positions 4 and 8 falls on "camera_motion_to_call_monitor" and "di_to_call_monitor".
const char* FixedTypeProperties(int apiVersion) {
    if (apiVersion < kCallMonitorTypesVersion) return "w,w,w,w,w,w,w,w,w,w,w";
    // The call-monitor types are read only on these DVRs.
    if (apiVersion < kDeviceTypesVersion) return "w,w,w,w,r,w,w,w,r,w,w,w,w";
    return nullptr;
}

const char* FixedSourceList(int apiVersion) {
    if (apiVersion < kAnalyticSourcesVersion)
        return "none,system_all,system_active,user_operation,storage,remote,camera_motion,camera_vloss,di,"
               "system_error,system_warning";
    if (apiVersion < kDeviceListsVersion)
        return "none,system_all,system_active,user_operation,storage,remote,camera_motion,camera_vloss,"
               "camera_masking,camera_scene_change,camera_line_crossing,di,system_error,system_warning";
    return nullptr;
}

const char* FixedActionList(int apiVersion) {
    if (apiVersion < kCallMonitorTypesVersion)
        return "none,do,email,ftp,sms,voicedialer,popupwindow,beep,camera_ptz,camera_zoomin,camera_recording";
    if (apiVersion < kDeviceListsVersion)
        return "none,do,email,ftp,sms,voicedialer,popupwindow,beep,camera_ptz,camera_zoomin,camera_recording,"
               "call_main_monitor,call_quad1_monitor,call_quad2_monitor,call_quad3_monitor,call_quad4_monitor";
    return nullptr;
}

const char* FixedSystemEventList(int apiVersion) { return apiVersion < kDeviceListsVersion ? "warn,error" : nullptr; }

// Version 639 with position 8 gives "di", while 640 with the same position gives "camera_masking".
// The version is not checked against 7.00, so a caller must use this only below it.
const char* FixedSourceWord(int apiVersion, int i) {
    // A negative position, such as the -1 of a failed PositionOfWord, has to stop here, because
    // the checks below test only the upper end.
    if (i < 0) return nullptr;
    if (apiVersion < kAnalyticSourcesVersion) return i < static_cast<int>(std::size(kSources11)) ? kSources11[i] : nullptr;
    return i < static_cast<int>(std::size(kSources14)) ? kSources14[i] : nullptr;
}

}  // namespace tovik::setup::alarm
