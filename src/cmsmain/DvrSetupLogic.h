#pragma once

// The rules of the DVR setup window and the add-DVR dialog that need no
// widget: what a DVR check's outcome means, which remote setup a DVR gets,
// the typing filters, the order of the store and add checks, the camera
// data a check brings, a new DVR's defaults, moving slots on a deletion and
// the alarm switches. The forms call these and then update their controls.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "libcms/config/CmsConfig.h"

namespace cmsmain::dvrsetup {

// Node pictures of the DVR list, indexes into the DVR tree's image list.
enum NodeIcon : int {
    kNodeChecked = 0,
    kNodeVersionOutOfRange = 1,
    kNodeUnchecked = 4,
    kNodeRefused = 5,
    kNodeUnavailable = 6,
    kNodeTimedOut = 7,
};

// The DVR API versions the window works with.
inline constexpr unsigned long kLowestVersion = 122;
inline constexpr unsigned long kHighestVersion = 743;
inline bool VersionSupported(unsigned long version) {
    return version >= kLowestVersion && version <= kHighestVersion;
}

// What a DVR check's login status and API version mean for the list: a
// good check, or the text (by identifier), the node picture and whether the
// red label under the password shows the text.
struct CheckVerdict {
    bool good = false;
    int icon = kNodeUnchecked;
    std::string textId;
    bool inLabel = false;
};
CheckVerdict JudgeCheck(long status, unsigned long version);

// The remote setup a DVR of that API version is configured with.
enum class Generation { kNone = 0, kTwo = 2, kThree = 3, kFour = 4 };
Generation GenerationForVersion(unsigned long version);

// What the health page shows after its request: the report (`ok`), or
// the cover panel with a text (identifier) and whether "Retry" is offered.
struct HealthVerdict {
    bool ok = false;
    std::string textId;
    bool retry = false;
};
// `result` of HttpGetWithTimeout, `status` the HTTP status (0: none came).
HealthVerdict JudgeHealth(int result, int status);

// The bandwidth and quality lists of the DVR page and the add dialog, by
// their stored indexes.
inline constexpr std::array<const char*, 13> kNetworkNames{"56K", "128K", "256K", "384K", "512K", "768K", "1M",
                                                           "1.5M", "2M",   "4M",   "8M",   "10M",  "Unlimited"};
inline constexpr std::array<const char*, 3> kQualityNames{"Low", "Medium", "High"};

// ---- typing filters ----

// A name or alias without the nine characters a name may not hold
// (\ / : * ? " < > |), and each kind of them it held, in the order first met.
struct CleanedText {
    std::string text;
    std::vector<char> kinds;
    bool Changed() const { return !kinds.empty(); }
};
CleanedText RemoveForbiddenCharacters(std::string_view text);

// Digits only.
std::string KeepDigits(std::string_view text);
// The add dialog's address: ASCII letters, digits, "_", "." and "-".
std::string KeepAddressCharacters(std::string_view text);
// The add dialog's port: digits only, and "80" for a number above 65535.
std::string FilterAddPort(std::string_view text);
// An alarm message without ' , " and `; `removed` counts what went.
std::string RemoveMessageCharacters(std::string_view text, int* removed = nullptr);

// The longest alias, message and field texts, in characters.
inline constexpr int kAliasMaxCharacters = 30;
inline constexpr int kEditorMaxCharacters = 499;
inline constexpr int kCameraMessageStored = 400;
inline constexpr int kFieldMaxCharacters = 50;
inline constexpr int kPortMaxDigits = 5;

// A decimal port text as a number; -1 when it is none (empty, not digits,
// too long).
int PortNumber(std::string_view text);

// ---- storing a DVR's settings ----

// What the DVR page holds when it is stored.
struct DvrFields {
    std::string name;
    std::string address;
    std::string user;
    std::string password;
    std::string port;
    // The slot's password cannot be read here and the operator has not typed
    // over it: the stored value stands, so an empty field is no blank.
    bool passwordKept = false;
    // The camera alias grid's rows 1 .. camera count.
    std::vector<std::string> cameraAliases;
};

// Why a store is refused, in the order the checks run; kNone when it may go.
enum class StoreRefusal { kNone, kBlank, kNameRepeat, kAddressRepeat, kEmptyAlias };
StoreRefusal CheckStore(const DVR_LIST& dvrs, int index, const DvrFields& fields);
// The text of a refusal (its identifier in the setup window's table).
const char* StoreRefusalText(StoreRefusal refusal);

// ---- the add-DVR dialog ----

struct AddFields {
    std::string name;
    std::string address;
    std::string port;
    std::string password;
    std::string confirmation;
};

enum class AddRefusal { kNone, kNoName, kNoAddress, kNoPort, kPasswordMismatch, kNameRepeat, kAddressRepeat, kPortNotNumber };
AddRefusal CheckAdd(const DVR_LIST& dvrs, const AddFields& fields);

// What the add dialog does with its login's status: close with OK
// (`accept`), and the message it shows first (identifier; empty: none).
struct AddLoginVerdict {
    bool accept = false;
    bool countsFromDvr = false;  // the DI and DO counts come from the DVR
    std::string textId;
};
AddLoginVerdict JudgeAddLogin(long status);

// ---- the data a check brings ----

// Formats of the numbered default names (the window's texts).
struct NumberedNames {
    std::function<std::string(int)> camera;  // "Camera %d"
    std::function<std::string(int)> di;      // "DI%d"
    std::function<std::string(int)> out;     // "DO%d"
};

// What a good check read of the DVR's cameras.
struct CameraData {
    long channels = 0;
    std::vector<std::string> names;  // one per camera read
    bool hasPair = false;            // the DVR lists DI/DO pairs
    unsigned long lastDi = 0;
    unsigned long lastDo = 0;
};

// Takes the cameras' names, numbers new cameras and takes the DI and DO
// counts of the DVR's last pair; counts are cut to 0..64. True when the
// camera count changed.
bool TakeCameraData(DVR_CONFIG& slot, const CameraData& data, const NumberedNames& names);

// ---- adding and deleting ----

struct NewDvr {
    std::string name;
    std::string address;
    std::string user;
    std::string password;
    int port = 80;
    int network = 0;
    int quality = 0;
    int diCount = 0;
    int doCount = 0;
};
DVR_CONFIG MakeNewDvr(const NewDvr& dvr, const std::string& uuid, int32_t now, const NumberedNames& names);

// Removes the slot at `index`; every later slot moves down by one, slot 63
// becomes free. The same shift applies to anything kept per position.
void RemoveSlot(DVR_LIST& dvrs, int index);
template <typename T>
void RemoveAt(std::vector<T>& perPosition, int index, const T& freed = T{}) {
    if (index < 0 || static_cast<std::size_t>(index) >= perPosition.size()) return;
    perPosition.erase(perPosition.begin() + index);
    perPosition.push_back(freed);
}

// ---- the alias and alarm pages ----

enum SourceKind : int { kCamera = 0, kInput = 1, kOutput = 2 };

// Camera aliases back to the DVR's names, every input and output to its
// numbered name with its popup (with message) and log on.
void RestoreDefaultNames(DVR_CONFIG& slot, const NumberedNames& names);

// A camera's check boxes.
struct CameraSwitches {
    bool popupMotion = false, popupNoSignal = false, popupCaptureFail = false, popupMessage = false;
    bool motionEnabled = false;
    bool audioMotion = false, audioNoSignal = false, audioCaptureFail = false;
    bool logMotion = false, logNoSignal = false, logCaptureFail = false;
};
CameraSwitches ReadCameraSwitches(const DVR_CONFIG& slot, int camera);
void StoreCameraSwitches(DVR_CONFIG& slot, int camera, const CameraSwitches& switches);

// An input's or output's check boxes.
struct IoSwitches {
    bool popup = false;
    bool popupMessage = false;
    bool log = false;
};
IoSwitches ReadIoSwitches(const DVR_CONFIG& slot, SourceKind kind, int index);
void StoreIoSwitches(DVR_CONFIG& slot, SourceKind kind, int index, const IoSwitches& switches);

// Copy To: the alarm switches of one input to another of the same kind
// (cameras with their motion switch); names and messages stay.
void CopyAlarmSwitches(DVR_CONFIG& slot, SourceKind kind, int from, int to);

// The first `characters` characters of a UTF-8 text.
std::string FirstCharacters(std::string_view text, int characters);
// At most `bytes` bytes of a UTF-8 text, cut on a character boundary.
std::string FirstBytes(std::string_view text, std::size_t bytes);

}  // namespace cmsmain::dvrsetup
