// The user accounts of generations 2 and 3: plain settings as attribute
// texts, the per-camera rights packed two characters a camera into "perm"
// (remote) and "local_perm" (at the DVR).
#include <climits>
#include <cstring>

#include "tovik/setup/Records3.h"
#include "tovik/setup/RemoteSetup.h"
#include "tovik/xml/XmlPath.h"
#include "tovik/xml/XmlTree.h"

namespace tovik::setup::users3 {

namespace {

// The account with this name can be neither deleted nor stripped of its "admin" attribute, and
// ClearUsers keeps it.
constexpr const char* kAdmin = "admin";
constexpr std::size_t kCameras = 16;
// Two digits for each of 16 cameras make 32 characters; ReadEntry refuses a stored string of any
// other length.
constexpr std::size_t kPackedLength = 2 * kCameras;
// From here on AddUser stores its Playback argument as "export_log" instead of "play".
constexpr int kExportLogVersion = 142;
// From here on the export right has its own bit in "local_perm".
constexpr int kLocalExportVersion = 141;

// The device document's list, which the local rights always come from.
constexpr const char* kWholeUsers = "supervision\\userinfo\\user";

// Document and path belong together: each path finds the users only in the document it is paired
// with. The struct borrows the document and frees nothing.
struct UserList {
    TiXmlDocument* doc;
    const char* path;
    const char* parent;
};

UserList Users(const Tree3& tree) {
    // A whole tree keeps its users inside the device document; otherwise they have a document of
    // their own, where the list lies directly under the root.
    if (tree.whole) return {tree.device, kWholeUsers, "supervision\\userinfo"};
    return {tree.user, "supervision\\user", "supervision"};
}

bool IsRight(const std::string& right) {
    // A right is exactly 16 characters of '0' and '1', the first standing for the first camera.
    // Shorter texts are refused, not padded.
    if (right.size() != kCameras) return false;
    for (char c : right) {
        if (c != '0' && c != '1') return false;
    }
    return true;
}

// The value of one stored hexadecimal digit, or -1: the device writes
// upper case only, so anything else means a string we cannot trust.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    // Lower case 'a' to 'f' yields -1 as well, which makes ReadEntry reject the whole string.
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Which stored string and bit a right name reads.
struct RightSource {
    bool local;   // "local_perm" of the device document's list, else "perm"
    bool second;  // the pair's second digit, else its first
    int scale;    // the digit times this
    // Tested against digit times scale. With first digit 'C' and scale 16 the value is 0xC0, so
    // masks 0x80 and 0x40 match and 0x20 does not: monitor and playback are granted, PTZ is not.
    int mask;
};

bool SourceOf(const Tree3& tree, const std::string& attr, RightSource* source) {
    // These bits must stay in step with PackRemote and PackLocal, which write them. A false result
    // means `attr` is no right but a plain attribute, and `source` is not set.
    if (attr == "perm_monitor") *source = {false, false, 16, 0x80};
    else if (attr == "perm_playback") *source = {false, false, 16, 0x40};
    else if (attr == "perm_ptz") *source = {false, false, 16, 0x20};
    else if (attr == "local_monitor") *source = {true, true, 1, 1};
    else if (attr == "local_playback") *source = {true, true, 1, 2};
    // Before 1.41 the export right shares the remote playback bit.
    else if (attr == "local_export")
        *source = tree.version >= kLocalExportVersion ? RightSource{true, true, 1, 4} : RightSource{false, false, 1, 4};
    else return false;
    return true;
}

// Reads attribute `attr` of entry `index` into `out`, as GetUserByName
// answers it.
HRESULT ReadEntry(const Tree3& tree, int index, const std::string& attr, std::string* out, ReturnStatus* status) {
    // `index` is a position found in this list. For local rights it is also used in the device
    // document's list, so a user must hold the same position in both.
    const UserList list = Users(tree);
    RightSource source;
    if (!SourceOf(tree, attr, &source)) {
        const char* value = XmlGetAttributeAt(list.path, list.doc, index, attr.c_str());
        // Only a missing plain attribute gets the status for a wrong attribute; problems with a
        // packed right report the general failure.
        if (!value) {
            *status = RMSETUP_OPT_ERR_ATTR;
            return E_FAIL;
        }
        *out = value;
        *status = RMSETUP_OPT_OK_SUCCESS;
        return S_OK;
    }
    *status = RMSETUP_OPT_ERR_FAIL;
    const char* stored = source.local ? XmlGetAttributeAt(kWholeUsers, tree.device, index, "local_perm")
                                      : XmlGetAttributeAt(list.path, list.doc, index, "perm");
    if (!stored || std::strlen(stored) != kPackedLength) return E_FAIL;
    std::string right(kCameras, '0');
    for (std::size_t i = 0; i < kPackedLength; ++i) {
        // All 32 digits are checked first, even those this right does not use, so a damaged string
        // grants nothing and `out` keeps its old text.
        if (HexDigit(stored[i]) < 0) return E_FAIL;
    }
    for (std::size_t i = 0; i < kCameras; ++i) {
        // Camera i owns characters 2i and 2i + 1: for the third camera (i = 2) a remote right
        // reads character 4 and a local one character 5.
        const int digit = HexDigit(stored[2 * i + (source.second ? 1 : 0)]) * source.scale;
        if (digit & source.mask) right[i] = '1';
    }
    *out = right;
    *status = RMSETUP_OPT_OK_SUCCESS;
    return S_OK;
}

// Any value but 1 becomes "0". AddUser lets RemoteControl through unchecked, so a 2 there is
// stored as "0".
const char* Flag(long value) { return value == 1 ? "1" : "0"; }

// Writes a right group: `attr`'s new value with the user's other two rights
// of the group as they are now.
HRESULT SetRights(const Tree3& tree, const std::string& name, int index, const std::string& attr,
                  const std::string& value, bool local) {
    const char* const remoteNames[] = {"perm_monitor", "perm_playback", "perm_ptz"};
    const char* const localNames[] = {"local_monitor", "local_playback", "local_export"};
    // The names stand in the order in which PackRemote and PackLocal take their arguments, because
    // rights[0] to rights[2] are passed on by position.
    const char* const* names = local ? localNames : remoteNames;
    std::string rights[3];
    for (int i = 0; i < 3; ++i) {
        if (attr == names[i]) {
            rights[i] = value;
            continue;
        }
        ReturnStatus status;
        // The packed string is always rewritten as a whole, so the two other rights must be read
        // first. If one cannot be read the change is given up, since writing would otherwise wipe
        // it.
        if (FAILED(GetUserByName(tree, name, names[i], &rights[i], &status))) return E_FAIL;
    }
    std::string packed;
    if (local) {
        // The packing also checks the new value, which has not been looked at so far; a text that
        // is not 16 zeros and ones fails before the tree is touched.
        if (!PackLocal(rights[0], rights[1], rights[2], &packed)) return E_FAIL;
        return XmlSetAttributeAt(kWholeUsers, tree.device, index, "local_perm", packed.c_str()) ? S_OK : E_FAIL;
    }
    if (!PackRemote(rights[0], rights[1], rights[2], &packed)) return E_FAIL;
    const UserList list = Users(tree);
    return XmlSetAttributeAt(list.path, list.doc, index, "perm", packed.c_str()) ? S_OK : E_FAIL;
}

}  // namespace

bool PackRemote(const std::string& monitor, const std::string& playback, const std::string& ptz, std::string* packed) {
    // Checked before `packed` is cleared, so a refused call leaves the caller's text as it was.
    if (!IsRight(monitor) || !IsRight(playback) || !IsRight(ptz)) return false;
    static constexpr char kHex[] = "0123456789ABCDEF";
    packed->clear();
    for (std::size_t i = 0; i < kCameras; ++i) {
        // Monitor and PTZ without playback give 0x80 | 0x20 = 0xA0, written as "A0".
        const int bits = (monitor[i] == '1' ? 0x80 : 0) | (playback[i] == '1' ? 0x40 : 0) | (ptz[i] == '1' ? 0x20 : 0);
        packed->push_back(kHex[bits >> 4]);
        // The remote rights fill only the upper digit, so the second is a constant '0' that keeps
        // two characters to a camera.
        packed->push_back('0');
    }
    return true;
}

bool PackLocal(const std::string& monitor, const std::string& playback, const std::string& exportRight,
               std::string* packed) {
    if (!IsRight(monitor) || !IsRight(playback) || !IsRight(exportRight)) return false;
    packed->clear();
    for (std::size_t i = 0; i < kCameras; ++i) {
        // The sum is at most 7, so one decimal digit always holds it. Monitor and export give 1 |
        // 4 = 5, written as "05".
        const int bits = (monitor[i] == '1' ? 1 : 0) | (playback[i] == '1' ? 2 : 0) | (exportRight[i] == '1' ? 4 : 0);
        packed->push_back('0');
        packed->push_back(static_cast<char>('0' + bits));
    }
    return true;
}

HRESULT AddUser(const Tree3& tree, const std::string& Name, const std::string& Passwd, long type, long DialIn,
                long Playback, long Expire, long Day, const std::string& RemoteMonitor,
                const std::string& RemotePlayback, const std::string& RemotePTZ, long RemoteControl,
                const std::string& DVRLocalMonitor, const std::string& DVRLocalPlayback,
                const std::string& DVRLocalExport) {
    auto flag = [](long v) { return v == 0 || v == 1; };
    // Day and RemoteControl are not checked. Expire must be 0 or 1 even for a separate user
    // document, which does not store it.
    if (Name.empty() || Passwd.empty() || !flag(type) || !flag(DialIn) || !flag(Playback) || !flag(Expire))
        return E_INVALIDARG;
    std::string perm, localPerm;
    // Both groups are packed before the list is touched, so a bad right cannot leave a half-filled
    // account behind. The local rights must be valid even where they are not stored.
    if (!PackRemote(RemoteMonitor, RemotePlayback, RemotePTZ, &perm) ||
        !PackLocal(DVRLocalMonitor, DVRLocalPlayback, DVRLocalExport, &localPerm))
        return E_INVALIDARG;

    const UserList list = Users(tree);
    // Names are unique in the list, because the other members find a user by name alone; a second
    // account of the same name is refused.
    if (XmlFindIndexByName(list.path, list.doc, Name.c_str()) >= 0) return E_FAIL;
    TiXmlElement* user = XmlAppendElement(list.doc, list.path, "name", Name.c_str());
    if (!user) return E_FAIL;
    user->SetAttribute("passwd", Passwd.c_str());
    user->SetAttribute("admin", Flag(type));
    // New accounts always start with "net" at "0"; no argument controls it.
    user->SetAttribute("net", "0");
    user->SetAttribute("dial", Flag(DialIn));
    // A separate user document gets the shorter entry: expiry, remote control and local rights are
    // dropped without an error.
    if (!tree.whole) {
        user->SetAttribute("play", Flag(Playback));
        user->SetAttribute("perm", perm.c_str());
        return S_OK;
    }
    user->SetAttribute(tree.version >= kExportLogVersion ? "export_log" : "play", Flag(Playback));
    user->SetAttribute("expire_enable", Flag(Expire));
    user->SetAttribute("remote_do_control", Flag(RemoteControl));
    user->SetAttribute("expire_day", std::to_string(Day).c_str());
    user->SetAttribute("perm", perm.c_str());
    user->SetAttribute("local_perm", localPerm.c_str());
    return S_OK;
}

HRESULT GetUserCount(const Tree3& tree, long* pCount) {
    if (!pCount) return E_POINTER;
    const UserList list = Users(tree);
    *pCount = XmlCountElements(list.path, list.doc);
    return S_OK;
}

HRESULT GetUserByIndex(const Tree3& tree, long No, const std::string& attr, std::string* pVal) {
    if (!pVal) return E_POINTER;
    // Checked before the cast below, so a number beyond int cannot wrap round to another user.
    if (No < 0 || No > INT_MAX) return E_FAIL;
    ReturnStatus status;
    // The detailed status is dropped; a caller who needs it has to ask by name.
    return ReadEntry(tree, static_cast<int>(No), attr, pVal, &status);
}

HRESULT GetUserByName(const Tree3& tree, const std::string& Name, const std::string& attr, std::string* pVal,
                      ReturnStatus* pStatus) {
    ReturnStatus ignored;
    ReturnStatus& status = pStatus ? *pStatus : ignored;
    // Set before the first return, so the caller never finds an unset status. An unknown user
    // keeps this value, and a null pVal replaces it with the argument error.
    status = RMSETUP_OPT_ERR_FAIL;
    if (!pVal) {
        status = RMSETUP_OPT_ERR_ARG;
        return E_POINTER;
    }
    const UserList list = Users(tree);
    const int index = XmlFindIndexByName(list.path, list.doc, Name.c_str());
    if (index < 0) return E_FAIL;
    return ReadEntry(tree, index, attr, pVal, &status);
}

HRESULT SetUser(const Tree3& tree, const std::string& Name, const std::string& attr, const std::string& value) {
    // Refused whatever the value, even one that would leave the flag as it is.
    if (Name == kAdmin && attr == "admin") return E_FAIL;
    const UserList list = Users(tree);
    const int index = XmlFindIndexByName(list.path, list.doc, Name.c_str());
    if (index < 0) return E_FAIL;
    // Rights share a packed string with two others and go through SetRights; writing them by their
    // own name would create an attribute ReadEntry does not look at.
    if (attr == "local_monitor" || attr == "local_playback" || attr == "local_export")
        return SetRights(tree, Name, index, attr, value, true);
    if (attr == "perm_monitor" || attr == "perm_playback" || attr == "perm_ptz")
        return SetRights(tree, Name, index, attr, value, false);
    return XmlSetAttributeAt(list.path, list.doc, index, attr.c_str(), value.c_str()) ? S_OK : E_FAIL;
}

HRESULT DeleteUser(const Tree3& tree, const std::string& Name) {
    if (Name == kAdmin) return E_FAIL;
    const UserList list = Users(tree);
    const int index = XmlFindIndexByName(list.path, list.doc, Name.c_str());
    // An unknown name is not caught here: its negative index is handed on, and the result of
    // XmlRemoveElementAt decides the answer.
    return XmlRemoveElementAt(list.path, list.doc, index) ? S_OK : E_FAIL;
}

HRESULT ClearUsers(const Tree3& tree) {
    // One walk, since a hostile list may be long; the first "admin" stays.
    const UserList list = Users(tree);
    bool adminKept = false;
    TiXmlElement* user = XmlFindElement(list.path, list.doc);
    while (user) {
        // Taken before the removal, because RemoveChild deletes the node and its links to the next
        // one with it.
        TiXmlElement* next = user->NextSiblingElement("user");
        const char* name = user->Attribute("name");
        // Of "admin", "guest", "admin" only the first entry stays. An entry without a name is
        // removed as well, and a list without "admin" ends up empty.
        if (!adminKept && name && std::strcmp(name, kAdmin) == 0) adminKept = true;
        else user->Parent()->RemoveChild(user);
        user = next;
    }
    return S_OK;
}

}  // namespace tovik::setup::users3

namespace users3 = tovik::setup::users3;

// The members from here on pass Tree() and their arguments to users3, where all checks are made.
HRESULT RemoteSetup::AddUser(const std::string& Name, const std::string& Passwd, long type, long DialIn, long Playback,
                             long Expire, long Day, const std::string& RemoteMonitor,
                             const std::string& RemotePlayback, const std::string& RemotePTZ, long RemoteControl,
                             const std::string& DVRLocalMonitor, const std::string& DVRLocalPlayback,
                             const std::string& DVRLocalExport) {
    return users3::AddUser(Tree(), Name, Passwd, type, DialIn, Playback, Expire, Day, RemoteMonitor, RemotePlayback,
                           RemotePTZ, RemoteControl, DVRLocalMonitor, DVRLocalPlayback, DVRLocalExport);
}

HRESULT RemoteSetup::GetUserCount(long* pCount) { return users3::GetUserCount(Tree(), pCount); }

HRESULT RemoteSetup::GetUser(const std::string& Name, const std::string& attr, std::string* pVal) {
    // The same lookup as GetUserByName; the null tells it that no status is wanted.
    return users3::GetUserByName(Tree(), Name, attr, pVal, nullptr);
}

HRESULT RemoteSetup::GetUserByIndex(long No, const std::string& attr, std::string* pVal) {
    return users3::GetUserByIndex(Tree(), No, attr, pVal);
}

HRESULT RemoteSetup::SetUser(const std::string& Name, const std::string& attr, const std::string& value) {
    return users3::SetUser(Tree(), Name, attr, value);
}

HRESULT RemoteSetup::DeleteUser(const std::string& Name) { return users3::DeleteUser(Tree(), Name); }

HRESULT RemoteSetup::ClearUsers() { return users3::ClearUsers(Tree()); }

HRESULT RemoteSetup::GetUserByName(const std::string& Name, const std::string& attr, std::string* pVal,
                                   ReturnStatus* pStatus) {
    return users3::GetUserByName(Tree(), Name, attr, pVal, pStatus);
}
