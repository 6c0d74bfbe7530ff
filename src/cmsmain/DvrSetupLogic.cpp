/*
 * Holds the decisions and data changes behind the DVR setup window and the add dialog, as free
 * functions that keep no state between calls. Status codes become verdicts with text identifiers,
 * typed text is filtered and checked against the DVR list, and accepted values are written into
 * DVR_CONFIG slots. Alarm switches are packed as bits in per-channel arrays, so the functions that
 * read, store and set defaults for them must agree on the bit numbers.
 */
#include "cmsmain/DvrSetupLogic.h"

#include <algorithm>
#include <charconv>

namespace cmsmain::dvrsetup {

namespace {

constexpr std::string_view kForbidden = "\\/:*?\"<>|";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Bits count from 0, so Bit(true, 3) is 8; Has reads the same numbering back.
int32_t Bit(bool on, int bit) { return on ? (int32_t(1) << bit) : 0; }
bool Has(int32_t bits, int bit) { return (bits >> bit) & 1; }

std::size_t Index(int i) { return static_cast<std::size_t>(i); }

// Guards the per-channel arrays, whose valid indexes are 0 to kMaxChannels - 1.
bool InChannels(int i) { return i >= 0 && i < cms::kMaxChannels; }

}  // namespace

CheckVerdict JudgeCheck(long status, unsigned long version) {
    switch (status) {
        case 4096:
        case 4101:
            // The version counts only after a good login; for the failure statuses below it is
            // ignored.
            if (!VersionSupported(version)) return {false, kNodeVersionOutOfRange, "IDS_10", true};
            return {true, kNodeChecked, {}, false};
        case 8192:
        case 8193: return {false, kNodeTimedOut, "IDS_7", false};
        case 8194: return {false, kNodeRefused, "IDS_9", true};
        case 8197: return {false, kNodeRefused, "IDS_30", true};
        default: return {false, kNodeUnavailable, "IDS_8", true};
    }
}

// Narrower than VersionSupported: the ranges leave gaps, so version 200 is supported there but
// gives kNone here.
Generation GenerationForVersion(unsigned long version) {
    if (version >= 600 && version <= 743) return Generation::kFour;
    if (version >= 122 && version <= 140) return Generation::kTwo;
    if (version == 141 || version == 142 || version == 561) return Generation::kThree;
    return Generation::kNone;
}

HealthVerdict JudgeHealth(int result, int status) {
    // The request's own outcome goes first. The HTTP status is looked at only for result 0, so a
    // 404 with result 2 is still reported as IDS_7.
    switch (result) {
        case 0: break;
        case 1: return {false, "IDS_8", false};
        case 2: return {false, "IDS_7", true};
        case 3: return {false, "IDS_24", true};
        default: return {false, "IDS_8", true};
    }
    switch (status) {
        case 200: return {true, {}, false};
        case 401: return {false, "IDS_25", false};
        case 404: return {false, "IDS_26", true};
        default: return {false, "IDS_8", true};
    }
}

CleanedText RemoveForbiddenCharacters(std::string_view text) {
    CleanedText out;
    out.text.reserve(text.size());
    for (char c : text) {
        if (kForbidden.find(c) == std::string_view::npos) {
            // Each kind is listed once however often it occurs: "a:b*c:" gives the text "abc" and
            // the kinds ':' and '*'.
            out.text.push_back(c);
        } else if (std::find(out.kinds.begin(), out.kinds.end(), c) == out.kinds.end()) {
            out.kinds.push_back(c);
        }
    }
    return out;
}

std::string KeepDigits(std::string_view text) {
    std::string out;
    std::copy_if(text.begin(), text.end(), std::back_inserter(out), IsDigit);
    return out;
}

std::string KeepAddressCharacters(std::string_view text) {
    std::string out;
    std::copy_if(text.begin(), text.end(), std::back_inserter(out), [](char c) {
        return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '.' || c == '-';
    });
    return out;
}

std::string FilterAddPort(std::string_view text) {
    std::string digits = KeepDigits(text);
    // An emptied box stays empty instead of jumping to "80", so the operator can clear it and type
    // a new port.
    if (digits.empty()) return digits;
    // Five digits at most are typed; a longer paste is out of range too.
    if (digits.size() > 5 || PortNumber(digits) > 65535) return "80";
    return digits;
}

std::string RemoveMessageCharacters(std::string_view text, int* removed) {
    std::string out;
    out.reserve(text.size());
    int n = 0;
    for (char c : text) {
        if (c == '\'' || c == ',' || c == '"' || c == '`') {
            ++n;
        } else {
            out.push_back(c);
        }
    }
    if (removed) *removed = n;
    return out;
}

int PortNumber(std::string_view text) {
    // Nine digits give at most 999999999, which fits an int, so the conversion below cannot
    // overflow. Signs and spaces are no digits, so "-5" gives -1.
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), IsDigit)) return -1;
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

StoreRefusal CheckStore(const DVR_LIST& dvrs, int index, const DvrFields& f) {
    // An empty password field is blank only when no stored password stands behind it.
    const bool passwordBlank = f.password.empty() && !f.passwordKept;
    if (f.name.empty() || f.address.empty() || f.user.empty() || passwordBlank || f.port.empty()) {
        return StoreRefusal::kBlank;
    }
    const int port = PortNumber(f.port);
    // The slot being stored is skipped, or saving it under its own name would count as a repeat.
    // All names are compared before any address, so a name repeat in a late slot wins over an
    // address repeat in an early one.
    for (std::size_t slot = 0; slot < dvrs.size(); ++slot) {
        if (static_cast<int>(slot) != index && dvrs[slot].NAME == f.name) return StoreRefusal::kNameRepeat;
    }
    for (std::size_t slot = 0; slot < dvrs.size(); ++slot) {
        // Address and port must both match: two DVRs may share an address on different ports.
        if (static_cast<int>(slot) != index && dvrs[slot].IP == f.address && dvrs[slot].PORT == port) {
            return StoreRefusal::kAddressRepeat;
        }
    }
    for (const std::string& alias : f.cameraAliases) {
        if (alias.empty()) return StoreRefusal::kEmptyAlias;
    }
    return StoreRefusal::kNone;
}

const char* StoreRefusalText(StoreRefusal refusal) {
    switch (refusal) {
        case StoreRefusal::kBlank: return "IDS_3";
        case StoreRefusal::kNameRepeat: return "IDS_4";
        case StoreRefusal::kAddressRepeat: return "IDS_5";
        case StoreRefusal::kEmptyAlias: return "IDS_99";
        case StoreRefusal::kNone: break;
    }
    return "";
}

AddRefusal CheckAdd(const DVR_LIST& dvrs, const AddFields& f) {
    if (f.name.empty()) return AddRefusal::kNoName;
    if (f.address.empty()) return AddRefusal::kNoAddress;
    if (f.port.empty()) return AddRefusal::kNoPort;
    // Two empty passwords are equal and pass.
    if (f.password != f.confirmation) return AddRefusal::kPasswordMismatch;
    for (const DVR_CONFIG& d : dvrs) {
        // Slots with an empty name are passed over, as are those with an empty IP in the address
        // check below.
        if (!d.NAME.empty() && d.NAME == f.name) return AddRefusal::kNameRepeat;
    }
    const int port = PortNumber(f.port);
    for (const DVR_CONFIG& d : dvrs) {
        if (!d.IP.empty() && d.IP == f.address && d.PORT == port) return AddRefusal::kAddressRepeat;
    }
    if (port < 0) return AddRefusal::kPortNotNumber;
    return AddRefusal::kNone;
}

// Accepting and showing a message are independent: 8197 closes the dialog with OK but shows IDS_14
// first, and the DI and DO counts then do not come from the DVR.
AddLoginVerdict JudgeAddLogin(long status) {
    switch (status) {
        case 4101: return {true, true, {}};
        case 8193: return {false, false, "IDS_10"};
        case 8194: return {false, false, "IDS_11"};
        case 8195: return {false, false, "IDS_12"};
        case 8197: return {true, false, "IDS_14"};
        default: return {false, false, "IDS_13"};
    }
}

bool TakeCameraData(DVR_CONFIG& slot, const CameraData& data, const NumberedNames& names) {
    const int channels = static_cast<int>(std::clamp<long>(data.channels, 0, cms::kMaxChannels));
    // The old count has to be taken before CAM_COUNT is overwritten, as it separates known cameras
    // from new ones.
    const int stored = std::clamp(slot.CAM_COUNT, 0, cms::kMaxChannels);
    for (int i = 0; i < channels; ++i) {
        // A camera whose name was not read gets an empty name, so no old one lingers.
        slot.CAM_NAME[Index(i)] =
            Index(i) < data.names.size() ? FirstCharacters(data.names[Index(i)], int(cms::kDvrTextMax)) : std::string();
        if (i >= stored) slot.MOTION_ALARM[Index(i)] = 1;
    }
    // Compared with the unclamped stored value, so a count outside the range is also replaced and
    // reported as a change.
    const bool changed = channels != slot.CAM_COUNT;
    if (changed) {
        // Only added channels get numbered names, so aliases already given stay. Going from 4 to 8
        // channels fills indexes 4 to 7 with numbers 5 to 8; going from 8 to 4 fills none.
        for (int i = stored; i < channels; ++i) {
            slot.ALIAS_NAME[Index(i)] = names.camera(i + 1);
            slot.DI_ALIAS_NAME[Index(i)] = names.di(i + 1);
            slot.DO_ALIAS_NAME[Index(i)] = names.out(i + 1);
        }
        slot.CAM_COUNT = channels;
    }
    if (data.hasPair) {
        // The last pair's numbers serve as the counts. They are limited while still unsigned, so a
        // huge value cannot turn negative in the cast.
        slot.DI_COUNT = static_cast<int32_t>(std::min<unsigned long>(data.lastDi, cms::kMaxChannels));
        slot.DO_COUNT = static_cast<int32_t>(std::min<unsigned long>(data.lastDo, cms::kMaxChannels));
    } else {
        slot.DI_COUNT = 0;
        slot.DO_COUNT = 0;
    }
    return changed;
}

DVR_CONFIG MakeNewDvr(const NewDvr& dvr, const std::string& uuid, int32_t now, const NumberedNames& names) {
    DVR_CONFIG d;
    d.UUID = uuid;
    d.CHANGE_TIME = now;
    d.NAME = dvr.name;
    d.IP = dvr.address;
    d.USER_NAME = dvr.user;
    d.SetPassword(dvr.password);
    d.PORT = dvr.port;
    d.NETWORK = dvr.network;
    d.QUALITY = dvr.quality;
    d.STREAM_MODE = 0;
    d.ENABLED = 1;
    d.ENABLED_ALIAS = 1;
    d.DI_COUNT = std::clamp(dvr.diCount, 0, cms::kMaxChannels);
    d.DO_COUNT = std::clamp(dvr.doCount, 0, cms::kMaxChannels);
    // Every channel gets its defaults whatever the counts are, so inputs and outputs that appear
    // later already have names. Camera names and aliases are not set here; TakeCameraData fills
    // them.
    for (int i = 0; i < cms::kMaxChannels; ++i) {
        d.MOTION_ALARM[Index(i)] = 1;
        // 15 sets bits 0 to 3: motion, no signal, capture failure and message. The 7 for sound and
        // log sets the first three.
        d.ALARM_POPUP[kCamera][Index(i)] = 15;
        d.ALARM_AUDIO[kCamera][Index(i)] = 7;
        d.SAVE_LOG[kCamera][Index(i)] = 7;
        d.SAVE_LOG[kInput][Index(i)] = 1;
        d.SAVE_LOG[kOutput][Index(i)] = 1;
        d.DI_ALIAS_NAME[Index(i)] = names.di(i + 1);
        d.DO_ALIAS_NAME[Index(i)] = names.out(i + 1);
    }
    return d;
}

void RemoveSlot(DVR_LIST& dvrs, int index) {
    if (index < 0 || index >= MAX_SERVERS) return;
    // Moving upwards from the index, each slot is overwritten only after its content has moved
    // down.
    for (std::size_t slot = Index(index); slot + 1 < dvrs.size(); ++slot) dvrs[slot] = std::move(dvrs[slot + 1]);
    // The last slot has no successor to replace it, so it is reset explicitly. Deleting index 62
    // of 64 moves slot 63 into 62 and clears 63.
    dvrs.back() = DVR_CONFIG{};
}

void RestoreDefaultNames(DVR_CONFIG& slot, const NumberedNames& names) {
    const int cameras = std::clamp(slot.CAM_COUNT, 0, cms::kMaxChannels);
    // Stops at the camera count, while the loop below resets all inputs and outputs, used or not.
    for (int i = 0; i < cameras; ++i) slot.ALIAS_NAME[Index(i)] = slot.CAM_NAME[Index(i)];
    for (int i = 0; i < cms::kMaxChannels; ++i) {
        // 3 is popup (bit 0) with message (bit 1), the value StoreIoSwitches writes when both are
        // on.
        slot.ALARM_POPUP[kInput][Index(i)] = 3;
        slot.SAVE_LOG[kInput][Index(i)] = 1;
        slot.DI_ALIAS_NAME[Index(i)] = names.di(i + 1);
        slot.ALARM_POPUP[kOutput][Index(i)] = 3;
        slot.SAVE_LOG[kOutput][Index(i)] = 1;
        slot.DO_ALIAS_NAME[Index(i)] = names.out(i + 1);
    }
}

CameraSwitches ReadCameraSwitches(const DVR_CONFIG& slot, int camera) {
    CameraSwitches s;
    // A camera outside the range reads as all switches off.
    if (!InChannels(camera)) return s;
    const int32_t popup = slot.ALARM_POPUP[kCamera][Index(camera)];
    const int32_t audio = slot.ALARM_AUDIO[kCamera][Index(camera)];
    const int32_t log = slot.SAVE_LOG[kCamera][Index(camera)];
    s.popupMotion = Has(popup, 0);
    s.popupNoSignal = Has(popup, 1);
    s.popupCaptureFail = Has(popup, 2);
    s.popupMessage = Has(popup, 3);
    s.motionEnabled = Has(slot.MOTION_ALARM[Index(camera)], 0);
    s.audioMotion = Has(audio, 0);
    s.audioNoSignal = Has(audio, 1);
    s.audioCaptureFail = Has(audio, 2);
    s.logMotion = Has(log, 0);
    s.logNoSignal = Has(log, 1);
    s.logCaptureFail = Has(log, 2);
    return s;
}

void StoreCameraSwitches(DVR_CONFIG& slot, int camera, const CameraSwitches& s) {
    if (!InChannels(camera)) return;
    // The whole value is rebuilt, so bits without a switch are dropped. Motion with message gives
    // 1 | 8 = 9.
    slot.ALARM_POPUP[kCamera][Index(camera)] =
        Bit(s.popupMotion, 0) | Bit(s.popupNoSignal, 1) | Bit(s.popupCaptureFail, 2) | Bit(s.popupMessage, 3);
    slot.MOTION_ALARM[Index(camera)] = s.motionEnabled ? 1 : 0;
    slot.ALARM_AUDIO[kCamera][Index(camera)] = Bit(s.audioMotion, 0) | Bit(s.audioNoSignal, 1) | Bit(s.audioCaptureFail, 2);
    slot.SAVE_LOG[kCamera][Index(camera)] = Bit(s.logMotion, 0) | Bit(s.logNoSignal, 1) | Bit(s.logCaptureFail, 2);
}

IoSwitches ReadIoSwitches(const DVR_CONFIG& slot, SourceKind kind, int index) {
    IoSwitches s;
    // Cameras are turned away because their bits differ: bit 1 of a camera's popup is no signal,
    // not message.
    if (!InChannels(index) || kind == kCamera) return s;
    const int32_t popup = slot.ALARM_POPUP[kind][Index(index)];
    s.popup = Has(popup, 0);
    // The message depends on the popup, so a stored 2 reads as both off.
    s.popupMessage = s.popup && Has(popup, 1);
    s.log = Has(slot.SAVE_LOG[kind][Index(index)], 0);
    return s;
}

void StoreIoSwitches(DVR_CONFIG& slot, SourceKind kind, int index, const IoSwitches& s) {
    if (!InChannels(index) || kind == kCamera) return;
    // Writes only 0, 1 or 3. A message without a popup is stored as 0, so its check mark does not
    // survive the round trip.
    slot.ALARM_POPUP[kind][Index(index)] = !s.popup ? 0 : (s.popupMessage ? 3 : 1);
    slot.SAVE_LOG[kind][Index(index)] = s.log ? 1 : 0;
}

void CopyAlarmSwitches(DVR_CONFIG& slot, SourceKind kind, int from, int to) {
    if (!InChannels(from) || !InChannels(to) || from == to) return;
    slot.ALARM_POPUP[kind][Index(to)] = slot.ALARM_POPUP[kind][Index(from)];
    slot.ALARM_AUDIO[kind][Index(to)] = slot.ALARM_AUDIO[kind][Index(from)];
    slot.SAVE_LOG[kind][Index(to)] = slot.SAVE_LOG[kind][Index(from)];
    // The motion switches have no row per kind; copying them for an input or output would alter
    // the camera with the same index.
    if (kind == kCamera) slot.MOTION_ALARM[Index(to)] = slot.MOTION_ALARM[Index(from)];
}

std::string FirstCharacters(std::string_view text, int characters) {
    std::size_t i = 0;
    for (int n = 0; n < characters && i < text.size(); ++n) {
        // Steps over a lead byte, then over its continuation bytes (10xxxxxx), so a two-byte
        // letter counts as one character. A count of zero or less gives an empty text.
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return std::string(text.substr(0, i));
}

std::string FirstBytes(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) return std::string(text);
    // text[end] is the first byte left out. While it is a continuation byte the cut would split a
    // character, so it moves back: one ASCII letter plus a two-byte letter, cut to 2 bytes, keeps
    // only the first letter.
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return std::string(text.substr(0, end));
}

}  // namespace cmsmain::dvrsetup
