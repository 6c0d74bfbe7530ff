/*
 * Holds the alarm dialogs' logic apart from their widgets: text filters, bounded reads of the
 * DVR's name tables, and the conversion between a rule's events and what the dialogs show. Events
 * refer to sources and actions by position in lists the DVR sends with each rule, so names are
 * looked up per rule. Reading goes from Events to RestoreSelection or a PresetTable; storing
 * clears the rule's event set and builds it anew from the choices.
 */
#include "qenodvr-client/RemoteSetup4/AlarmSteps.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cstring>

#include "qenodvr-client/RemoteSetup4/Setup4Rules.h"
#include "tovik/setup/FixedText.h"
#include "tovik/util/TextConvert.h"

Q_LOGGING_CATEGORY(lcAlarmSteps, "velmora.remotesetup4.alarm")

namespace remotesetup4::alarm {

namespace {

bool AsciiLetterOrDigit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
}

// Only ASCII letters and digits pass, so an accented letter is dropped under each rule. A rule
// value without a case keeps nothing.
bool AlarmTextKeeps(TextRule rule, QChar c) {
    const char16_t u = c.unicode();
    switch (rule) {
    case TextRule::kAddress: return AsciiLetterOrDigit(c) || u == '_' || u == '.' || u == '-';
    case TextRule::kAccount:
    case TextRule::kMailPath:
        return AsciiLetterOrDigit(c) || u == '_' || u == '.' || u == '-' || u == '@' || u == '+' || u == '/';
    case TextRule::kPhone: return (u >= '0' && u <= '9') || u == '+';
    }
    return false;
}

// The sources of the advanced step's system boxes.
constexpr const char* kSystemError = "System Error";
constexpr const char* kSystemWarning = "System Warning";
// These go into SourceArg when the boxes are stored; RestoreSelection recognises the boxes by
// source index alone and does not read them.
constexpr int kSystemErrorArg = 2;
constexpr int kSystemWarningArg = 1;

// Indexed by SourceList, so the order must follow that enum, with "DI" at kDi. The texts are also
// compared letter for letter with the DVR's source names and must not be translated.
constexpr std::array<const char*, kSourceListCount> kListNames = {
    "Camera Motion", "Camera V-Loss", "Camera Masking", "Camera Scene Change", "Camera Line Crossing",
    "Flow Counting", "Missing Object", "Unattended Object", "DI",
};

}  // namespace

// Address and account edits always send the caret to the end, the other rules only when something
// was dropped. For kPhone, "+49 30" becomes "+4930" and moves the caret, while "+4930" leaves it
// alone.
Filtered FilterText(TextRule rule, const QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text)
        if (AlarmTextKeeps(rule, c)) kept.append(c);
    const bool removed = kept.size() != text.size();
    const bool alwaysToEnd = rule == TextRule::kAddress || rule == TextRule::kAccount;
    return {kept, alwaysToEnd || removed};
}

// The limit counts UTF-8 bytes, not characters: five "é" need 10 bytes and don't fit into 8. A
// text that fits comes back as it is.
QString CutToBytes(const QString& text, int bytes) {
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() <= bytes) return text;
    return QString::fromStdString(CutUtf8Text(std::string_view(utf8.constData(), std::size_t(utf8.size())),
                                                     std::size_t(bytes)));
}

QString FieldText(const char* field, std::size_t size) {
    return QString::fromStdString(tovik::setup::TextOfField(field, size));
}

void SetField(char* field, std::size_t size, const QString& text) {
    tovik::setup::CopyText(field, size, text.toStdString());
}

// Reads no further than the smaller of `count` and `capacity`, so a count larger than the table
// can't run past it. The first null entry ends the list, which keeps each text's place equal to
// its index.
std::vector<QString> ListTexts(const char* const* texts, int count, int capacity) {
    std::vector<QString> out;
    if (!texts) return out;
    for (int i = 0; i < std::min(count, capacity); ++i) {
        if (!texts[i]) break;
        out.push_back(QString::fromUtf8(texts[i]));
    }
    return out;
}

// A null table, an index out of range and a null entry all give an empty string, so callers can
// compare names without checking first.
std::string TextAt(const char* const* texts, int count, int index, int capacity) {
    if (!texts || index < 0 || index >= std::min(count, capacity) || !texts[index]) return {};
    return texts[index];
}

int ShownIndex(int index, int count) { return index >= 0 && index < count ? index : -1; }

std::string TypeName(const ALARM_RULE& rule) {
    return TextAt(rule.RuleInfo.TypeDesc, rule.RuleInfo.TypeDescCount, rule.RuleInfo.TypeIndex, 16);
}

// Null entries are passed over, the first of several equal names wins, and -1 means the DVR does
// not offer the source. At most 20 entries are searched, the same limit SourceName uses.
int SourceIndexOf(const ALARM_RULE& rule, const std::string& name) {
    const ALARM_EVENT_SET& set = rule.AlarmEventSet;
    if (!set.SourceDesc) return -1;
    for (int i = 0; i < std::min(set.SourceDescCount, 20); ++i)
        if (set.SourceDesc[i] && name == set.SourceDesc[i]) return i;
    return -1;
}

std::string SourceName(const ALARM_RULE& rule, int index) {
    return TextAt(rule.AlarmEventSet.SourceDesc, rule.AlarmEventSet.SourceDescCount, index, 20);
}

std::string ActionName(const ALARM_RULE& rule, int index) {
    return TextAt(rule.AlarmEventSet.ActionDesc, rule.AlarmEventSet.ActionDescCount, index, 16);
}

// A missing handle or a failed size query gives an empty list. Events that can't be fetched are
// left out, so a place in the result need not be the event's index in the set. The pointers are
// not released here.
std::vector<ALARM_EVENT*> Events(IRemoteSetup4& setup, const ALARM_RULE& rule) {
    std::vector<ALARM_EVENT*> events;
    const long handle = rule.AlarmEventSet.AlarmEventData;
    long size = 0;
    if (!handle || FAILED(setup.GetEventSetSize(handle, &size))) return events;
    for (long i = 0; i < size; ++i) {
        ALARM_EVENT* event = nullptr;
        if (SUCCEEDED(setup.GetEventByIndex(handle, i, &event)) && event) events.push_back(event);
    }
    return events;
}

// The number is clamped to 0 to kMaxCameras whatever the reply holds, and a failed query counts as
// no cameras.
int CameraCount(IRemoteSetup4& setup) {
    std::string model;
    if (FAILED(setup.GetCameras("model", &model))) return 0;
    return int(std::clamp<long>(LeadingNumber(model), 0, kMaxCameras));
}

const char* SourceListName(SourceList list) { return kListNames[std::size_t(list)]; }

// Captions count from 1 and tags from 0: the first camera is "[1] Camera 1" with tag 0. A negative
// count gives an empty list.
DeviceList MakeDeviceList(int count, const char* word) {
    DeviceList list(std::size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        auto& entry = list[std::size_t(i)];
        entry.Caption = "[" + std::to_string(i + 1) + "] " + word + " " + std::to_string(i + 1);
        entry.Tag = i;
    }
    return list;
}

Selection MakeSelection(int cameras, int inputs) {
    Selection s;
    for (int l = 0; l < kSourceListCount; ++l)
        s.lists[std::size_t(l)] = l == kDi ? MakeDeviceList(inputs, "DI") : MakeDeviceList(cameras, "Camera");
    return s;
}

// Ticks the boxes that the rule's events stand for and clears none, so it expects a fresh
// Selection such as MakeSelection returns. An event whose argument lies beyond its device list is
// passed over.
void RestoreSelection(Selection& selection, const ALARM_RULE& rule, const std::vector<ALARM_EVENT*>& events) {
    const int error = SourceIndexOf(rule, kSystemError);
    const int warning = SourceIndexOf(rule, kSystemWarning);
    std::array<int, kSourceListCount> positions{};
    for (int l = 0; l < kSourceListCount; ++l) positions[std::size_t(l)] = SourceIndexOf(rule, kListNames[std::size_t(l)]);
    for (const ALARM_EVENT* event : events) {
        // Sources the DVR lacks have position -1 in the lookups above, so an event with a negative
        // index would otherwise match one of them.
        if (event->SourceIndex < 0) continue;
        if (event->SourceIndex == error) {
            selection.systemError = true;
            continue;
        }
        if (event->SourceIndex == warning) {
            selection.systemWarning = true;
            continue;
        }
        for (int l = 0; l < kSourceListCount; ++l) {
            if (event->SourceIndex != positions[std::size_t(l)]) continue;
            DeviceList& list = selection.lists[std::size_t(l)];
            if (event->SourceArg >= 0 && std::size_t(event->SourceArg) < list.size())
                list[std::size_t(event->SourceArg)].Checked = true;
            break;
        }
    }
}

// The system boxes come first, then the lists in SourceList order, each by device number. A ticked
// source the DVR doesn't name is logged and left out, since no index exists to store for it.
std::vector<ChosenSource> ChosenSources(const Selection& selection, const ALARM_RULE& rule) {
    std::vector<ChosenSource> chosen;
    auto choose = [&](const char* name, int arg) {
        const int index = SourceIndexOf(rule, name);
        if (index < 0) {
            qCDebug(lcAlarmSteps) << "TFORM_K7RSUI4AlarmEventAdvance: the DVR has no source" << name;
            return;
        }
        chosen.push_back({name, index, arg});
    };
    if (selection.systemError) choose(kSystemError, kSystemErrorArg);
    if (selection.systemWarning) choose(kSystemWarning, kSystemWarningArg);
    for (int l = 0; l < kSourceListCount; ++l) {
        const DeviceList& list = selection.lists[std::size_t(l)];
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].Checked) choose(kListNames[std::size_t(l)], int(i));
    }
    return chosen;
}

// Replaces the whole event set: what is not in `sources` is gone afterwards, and an empty list
// leaves the rule without events. An event that can't be allocated is skipped and the rest are
// still stored.
void StoreSourceEvents(IRemoteSetup4& setup, const ALARM_RULE& rule, const std::vector<ChosenSource>& sources,
                       int actionIndex) {
    const long handle = rule.AlarmEventSet.AlarmEventData;
    setup.ClearEventNotice(handle);
    for (const ChosenSource& source : sources) {
        ALARM_EVENT* event = nullptr;
        if (FAILED(setup.AllocAlarmEventNotice(handle, &event)) || !event) continue;
        event->SourceIndex = source.sourceIndex;
        event->SourceArg = source.sourceArg;
        event->ActionIndex = actionIndex;
        event->ActionArg = 0;
        setup.AddAlarmEventNotice(handle, event);
    }
}

// Compares names and not indexes, as the positions depend on the lists the DVR sent with this
// rule.
PtzSource PtzSourceOf(const ALARM_RULE& rule, const ALARM_EVENT& event) {
    if (ActionName(rule, event.ActionIndex) != "Camera PTZ") return PtzSource::kNone;
    const std::string source = SourceName(rule, event.SourceIndex);
    if (source == "DI") return PtzSource::kDi;
    if (source == "Camera Motion") return PtzSource::kMotion;
    return PtzSource::kNone;
}

// Both arguments serve as table coordinates, source by camera, so each must lie within 0 to
// kTableSize - 1.
bool InTable(const ALARM_EVENT& event) {
    return event.SourceArg >= 0 && event.SourceArg < kTableSize && event.ActionArg >= 0 &&
           event.ActionArg < kTableSize;
}

void PresetTable::Clear() { table_.fill(PresetEntry{}); }

// Looks at every source row but only at the columns of cameras the DVR has, the same cells
// StorePresetTable writes.
bool PresetTable::AnyUsed(int cameras) const {
    const int n = std::clamp(cameras, 0, kTableSize);
    for (int s = 0; s < kTableSize; ++s)
        for (int c = 0; c < n; ++c)
            if (At(s, c).used == 1) return true;
    return false;
}

PresetEntry PresetTable::FromSettings(const DI_TO_PTZ& settings) {
    return {1, settings.PresetPoint, settings.duration, settings.ReturnPosition, settings.AutoPan};
}

// Writes one event for each used cell, with the row as source argument and the column as camera.
// The old events are cleared before the source is looked up, so a source the DVR lacks leaves the
// rule with none.
void StorePresetTable(IRemoteSetup4& setup, const ALARM_RULE& rule, const PresetTable& table, int cameras,
                      const std::string& sourceName) {
    const long handle = rule.AlarmEventSet.AlarmEventData;
    setup.ClearEventNotice(handle);
    const int sourceIndex = SourceIndexOf(rule, sourceName);
    if (sourceIndex < 0) {
        qCDebug(lcAlarmSteps) << "TFORM_K7RSUI4AlarmEventDiToPtzConfig: the DVR has no source" << sourceName.c_str();
        return;
    }
    const int n = std::clamp(cameras, 0, kTableSize);
    for (int s = 0; s < kTableSize; ++s) {
        for (int c = 0; c < n; ++c) {
            const PresetEntry& entry = table.At(s, c);
            if (entry.used != 1) continue;
            ALARM_EVENT* event = nullptr;
            if (FAILED(setup.AllocAlarmEventNotice(handle, &event)) || !event) continue;
            event->SourceIndex = sourceIndex;
            event->SourceArg = s;
            event->ActionIndex = ACTION_TYPE_CAMERA_PTZ;
            event->ActionArg = c;
            DI_TO_PTZ settings{};
            settings.PresetPoint = entry.presetPoint;
            settings.ReturnPosition = entry.returnPosition;
            settings.AutoPan = entry.autoPan;
            // The duration counts only if something follows the preset: with both return position
            // and auto pan at -1 it is stored as -1, while a duration of 10 with auto pan 2 stays
            // 10.
            settings.duration = entry.returnPosition == -1 && entry.autoPan == -1 ? -1 : entry.duration;
            // Both members get the same settings, so the event holds them whether its source is DI
            // or camera motion.
            event->DiToPtz = settings;
            event->MotionToPtz.PtzInfo = settings;
            setup.AddAlarmEventNotice(handle, event);
        }
    }
}

std::string MaskOf(const ALARM_EVENT& event) {
    const char* mask = event.MotionToPtz.MASK;
    if (!mask) return {};
    // Reads at most kMaskChars characters, so a mask that fills its buffer without a terminator is
    // still read within bounds.
    return std::string(mask, strnlen(mask, kMaskChars));
}

// Cuts the text to kMaskChars and adds a terminator, so the buffer must hold kMaskChars + 1 bytes.
// An event without a mask buffer is left unchanged.
void SetMask(ALARM_EVENT& event, const std::string& text) {
    if (!event.MotionToPtz.MASK) return;
    const std::size_t n = std::min<std::size_t>(text.size(), kMaskChars);
    std::memcpy(event.MotionToPtz.MASK, text.data(), n);
    event.MotionToPtz.MASK[n] = '\0';
}

}  // namespace remotesetup4::alarm
