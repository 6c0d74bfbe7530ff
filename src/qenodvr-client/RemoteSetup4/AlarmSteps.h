#pragma once

// The plain rules behind the alarm configuration dialog, the advanced event
// step, the DI-to-PTZ dialogs and the motion area frame: their character
// filters, the record fields they show, the selection lists of the advanced
// step and the events they build, and the preset table. No widgets.
//
// Everything in the alarm records is outside input (the DVR's tree read by
// the model, then the client's to write): counts, indexes and arrays are
// checked here before use, and an event whose source or target lies outside
// what a table holds is skipped.

#include <QLoggingCategory>
#include <QString>

#include <array>
#include <string>
#include <vector>

#include "qenodvr-client/libqenodvr/SetupInputFilters.h"
#include "qenodvr-client/libqenodvr/TFRAME_SelectDevice.h"
#include "tovik/typelib/SetupTypes.h"

struct IRemoteSetup4;

// The debug lines of the alarm dialogs.
Q_DECLARE_LOGGING_CATEGORY(lcAlarmSteps)

namespace remotesetup4::alarm {

using qenodvr::setupfilters::Filtered;

// ---- Character rules ----

enum class TextRule {
    // The configuration dialog: server addresses (letters, digits, _ . -);
    // the caret always goes to the end.
    kAddress,
    // The configuration dialog: sender, user names and passwords (also @ + /);
    // the caret always goes to the end.
    kAccount,
    // The action frames' mail addresses and FTP path (letters, digits,
    // _ - . / + @); the caret moves only when something went.
    kMailPath,
    // The action frames' phone numbers (digits and +); as kMailPath.
    kPhone,
};
Filtered FilterText(TextRule rule, const QString& text);

// The longest texts the record fields take, in bytes.
inline constexpr int kFieldBytes = 127;
inline constexpr int kSmsBytes = 1023;

// `text` cut to `bytes` bytes of UTF-8 on a character boundary.
QString CutToBytes(const QString& text, int bytes);

// A record's text field up to its first NUL, bounded by the field.
template <std::size_t N>
QString FieldText(const char (&field)[N]);
// Writes `text` into a record's text field, cut to fit.
template <std::size_t N>
void SetField(char (&field)[N], const QString& text);
QString FieldText(const char* field, std::size_t size);
void SetField(char* field, std::size_t size, const QString& text);

template <std::size_t N>
QString FieldText(const char (&field)[N]) {
    return FieldText(field, N);
}
template <std::size_t N>
void SetField(char (&field)[N], const QString& text) {
    SetField(field, N, text);
}

// ---- Descriptor lists ----

// The texts of a descriptor list, `count` bounded by `capacity` (an array the
// model made has that many) and by null entries.
std::vector<QString> ListTexts(const char* const* texts, int count, int capacity = 20);
// The text at `index`, empty outside the list.
std::string TextAt(const char* const* texts, int count, int index, int capacity = 20);
// A list position to show: `index` when it names one of `count` items, -1
// (no selection) otherwise.
int ShownIndex(int index, int count);

// The rule's type name (its TypeDesc entry at TypeIndex), empty when none.
std::string TypeName(const ALARM_RULE& rule);
// The position of the first SourceDesc entry equal to `name`, -1 when the
// DVR's list lacks it.
int SourceIndexOf(const ALARM_RULE& rule, const std::string& name);
std::string SourceName(const ALARM_RULE& rule, int index);
std::string ActionName(const ALARM_RULE& rule, int index);

// The events of the rule's set, in set order (what the set holds now).
std::vector<ALARM_EVENT*> Events(IRemoteSetup4& setup, const ALARM_RULE& rule);

// The leading number of GetCameras("model"), held to 0..64.
int CameraCount(IRemoteSetup4& setup);

// ---- The advanced step's selection lists ----

// The nine lists in the order their events are built after the system
// sources; kDi last.
enum SourceList : int {
    kMotion,
    kVloss,
    kMasking,
    kSceneChange,
    kLineCrossing,
    kFlowCounting,
    kMissingObject,
    kUnattendedObject,
    kDi,
    kSourceListCount,
};
// The source name each list stands for.
const char* SourceListName(SourceList list);

using DeviceList = std::vector<TFRAME_SelectDevice::DEVICE_STATUS>;

struct Selection {
    std::array<DeviceList, kSourceListCount> lists;
    bool systemError = false;
    bool systemWarning = false;
};

// Lists of `cameras` entries ("[n] Camera n") and `inputs` entries
// ("[n] DI n"), unchecked, visible, enabled, tagged by position.
Selection MakeSelection(int cameras, int inputs);
DeviceList MakeDeviceList(int count, const char* word);

// Ticks what the rule's events hold: each event is matched against the
// sources in the step's order (System Error, System Warning, the camera
// lists, DI) by its SourceIndex; an argument outside its list is skipped.
void RestoreSelection(Selection& selection, const ALARM_RULE& rule, const std::vector<ALARM_EVENT*>& events);

// One chosen source: its name, its SourceIndex and its SourceArg.
struct ChosenSource {
    std::string name;
    int sourceIndex;
    int sourceArg;
};
// The chosen sources in the order they become events: System Error (arg 2),
// System Warning (arg 1), the camera lists by ascending entry, then DI.
// Sources the DVR's list lacks are left out (and logged): an event at
// position -1 cannot be stored.
std::vector<ChosenSource> ChosenSources(const Selection& selection, const ALARM_RULE& rule);

// Replaces the rule's events by one per chosen source with the action code
// and argument 0.
void StoreSourceEvents(IRemoteSetup4& setup, const ALARM_RULE& rule, const std::vector<ChosenSource>& sources,
                       int actionIndex);

// ---- The preset table of the DI-to-PTZ dialogs ----

inline constexpr int kTableSize = 64;

struct PresetEntry {
    int used = -1;
    int presetPoint = -1;
    int duration = -1;
    int returnPosition = -1;
    int autoPan = -1;
    bool operator==(const PresetEntry&) const = default;
};

// Whether an event is a PTZ event of a DI or a moving camera, with its
// source and target inside the table: the dialogs act on no other.
enum class PtzSource { kNone, kDi, kMotion };
PtzSource PtzSourceOf(const ALARM_RULE& rule, const ALARM_EVENT& event);
bool InTable(const ALARM_EVENT& event);

class PresetTable {
public:
    PresetTable() { Clear(); }
    void Clear();
    PresetEntry& At(int source, int camera) { return table_[Slot(source, camera)]; }
    const PresetEntry& At(int source, int camera) const { return table_[Slot(source, camera)]; }
    // Whether any entry of cameras 0..cameras-1 of any source is used.
    bool AnyUsed(int cameras) const;
    // The entry of one event's settings.
    static PresetEntry FromSettings(const DI_TO_PTZ& settings);

private:
    static std::size_t Slot(int source, int camera) {
        return static_cast<std::size_t>(source) * kTableSize + static_cast<std::size_t>(camera);
    }
    std::array<PresetEntry, kTableSize * kTableSize> table_;
};

// Rewrites the rule's whole event set from the table: one event per used
// entry (source by source, camera by camera up to `cameras`), source
// `sourceName`, action 8 (camera PTZ), the settings written twice. A source
// name the DVR lacks stores nothing (and is logged).
void StorePresetTable(IRemoteSetup4& setup, const ALARM_RULE& rule, const PresetTable& table, int cameras,
                      const std::string& sourceName);

// ---- Motion masks ----

inline constexpr int kMaskChars = 300;
// The event's mask text, bounded by its 301-byte buffer; empty without one.
std::string MaskOf(const ALARM_EVENT& event);
// Writes a mask text into the event's buffer (cut to 300 characters).
void SetMask(ALARM_EVENT& event, const std::string& text);

}  // namespace remotesetup4::alarm
