// The user accounts of generation 4 as typed records: each right a word
// "enable" or "disable" in the tree with its default and list beside it.
#include <algorithm>
#include <climits>
#include <cstring>

#include "tovik/setup/FixedText.h"
#include "tovik/setup/Records4.h"
#include "tovik/setup/RemoteSetup4.h"
#include "tovik/util/DecimalText.h"
#include "tovik/xml/XmlPath.h"
#include "tovik/xml/XmlTree.h"

namespace {

// Names the repeated user element, so the same path serves for counting, for lookup by index or
// name, and for starting a sibling walk.
constexpr const char* kUserPath = "supervision\\userinfo\\user_list\\user";
// The account that DeleteUser4 refuses to remove, ClearUsers4 keeps and SetUser4 never changes the
// admin right of. The match is exact, including case.
constexpr const char* kAdmin = "admin";
// From this tree version on, SetUser4 also writes the "default_login" right.
constexpr int kDefaultLoginVersion = 700;
// Taken from the record's own array, so that reading and writing follow its length when it
// changes.
constexpr int kMaxCameras = static_cast<int>(std::size(USER_INFO_DATA{}.UserPerm));

// Only the exact word "enable" gives 1. A missing element, a missing attribute or any other word
// reads as 0, which lets the readers skip checks of their own.
int Flag(const TiXmlElement* e, const char* name) {
    const char* value = e ? e->Attribute(name) : nullptr;
    return value && std::strcmp(value, "enable") == 0 ? 1 : 0;
}

int Number(const TiXmlElement* e, const char* name) { return e ? ReadDecimal(e->Attribute(name)) : 0; }

const char* Word(int flag) { return flag ? "enable" : "disable"; }

// Passes null through, so lookups can be chained, as in Child(Child(user, "camera"), "cam"),
// without a test at each level.
TiXmlElement* Child(TiXmlElement* e, const char* name) { return e ? e->FirstChildElement(name) : nullptr; }

// A right, its default ("disable" whatever the record says) and its list.
void WriteRight(TiXmlElement* e, const std::string& name, int flag) {
    // A part the tree lacks is skipped and not created. With "monitor" as the name, the lines
    // below write "monitor", "monitor_default" and "monitor_list".
    if (!e) return;
    e->SetAttribute(name.c_str(), Word(flag));
    e->SetAttribute((name + "_default").c_str(), "disable");
    e->SetAttribute((name + "_list").c_str(), "disable,enable");
}

// Overwrites every right in p, so a camera without "local" or "remote" ends with zeros for that
// half. Export belongs to the local part and control to the remote one.
void ReadCamera(TiXmlElement* cam, _PermOfCam& p) {
    const TiXmlElement* local = Child(cam, "local");
    const TiXmlElement* remote = Child(cam, "remote");
    p.LocalMonitor_Attr = Flag(local, "monitor");
    p.LocalMonitor_AttrDefault = Flag(local, "monitor_default");
    p.LocalPlayback_Attr = Flag(local, "playback");
    p.LocalPlayback_AttrDefault = Flag(local, "playback_default");
    p.Export_Attr = Flag(local, "export");
    p.Export_AttrDefault = Flag(local, "export_default");
    p.RemoteMonitor_Attr = Flag(remote, "monitor");
    p.RemoteMonitor_AttrDefault = Flag(remote, "monitor_default");
    p.RemotePlayback_Attr = Flag(remote, "playback");
    p.RemotePlayback_AttrDefault = Flag(remote, "playback_default");
    p.Control_Attr = Flag(remote, "control");
    p.Control_AttrDefault = Flag(remote, "control_default");
}

// The record's AttrDefault fields are not used: WriteRight stores "disable" for each default, so
// they read back as 0.
void WriteCamera(TiXmlElement* cam, const _PermOfCam& p) {
    TiXmlElement* local = Child(cam, "local");
    TiXmlElement* remote = Child(cam, "remote");
    WriteRight(local, "monitor", p.LocalMonitor_Attr);
    WriteRight(local, "playback", p.LocalPlayback_Attr);
    WriteRight(local, "export", p.Export_Attr);
    WriteRight(remote, "monitor", p.RemoteMonitor_Attr);
    WriteRight(remote, "playback", p.RemotePlayback_Attr);
    WriteRight(remote, "control", p.Control_Attr);
}

// A new user: the five parts in the device's order and one numbered camera
// with empty rights per camera of the record.
void MakeParts(TiXmlElement* user, int cameras) {
    for (const char* part : {"export", "dial_in", "expire", "remote_control", "camera"})
        user->LinkEndChild(new TiXmlElement(part));
    // Found for certain, as the loop above has just linked it. LinkEndChild hands each new element
    // to its parent, so nothing is deleted here.
    TiXmlElement* camera = user->FirstChildElement("camera");
    // Numbers run from 1 in document order. The order matters more than the number, because
    // GetUser4 and SetUser4 pair cameras with the record by position.
    for (int c = 1; c <= cameras; ++c) {
        auto* cam = new TiXmlElement("cam");
        cam->SetAttribute("no", c);
        cam->LinkEndChild(new TiXmlElement("local"));
        cam->LinkEndChild(new TiXmlElement("remote"));
        camera->LinkEndChild(cam);
    }
}

}  // namespace

namespace tovik::setup {

HRESULT GetUserCount4(const Tree4& tree, long* pCount) {
    if (!pCount) return E_POINTER;
    *pCount = XmlCountElements(kUserPath, tree.doc);
    return S_OK;
}

// No counts from 0 here. The record is filled as far as the tree allows even when the call fails,
// so the result must be checked before the record is used.
HRESULT GetUser4(const Tree4& tree, long No, USER_INFO_DATA* pVal, ReturnStatus* pStatus) {
    auto status = [pStatus](ReturnStatus s) {
        if (pStatus) *pStatus = s;
    };
    // Set first so that each way out leaves a defined status; the later calls replace it with the
    // more exact one.
    status(RMSETUP_OPT_ERR_FAIL);
    if (!pVal) {
        status(RMSETUP_OPT_ERR_ARG);
        return E_POINTER;
    }
    USER_INFO_DATA& r = *pVal;
    // Nothing of the caller's old record may survive, since fields such as the name are written
    // only if the tree has them, and CamCount is counted up below.
    r = USER_INFO_DATA{};
    // A number out of range is treated like a missing user: the null runs through the readers as
    // zeros and ends in RMSETUP_OPT_ERR_ATTR.
    TiXmlElement* user = No < 0 || No > INT_MAX ? nullptr : XmlFindElementAt(kUserPath, tree.doc, static_cast<int>(No));
    // Both attributes must exist, whatever their words. This is kept apart from the flags because
    // Flag gives 0 for "disable" and for a missing attribute alike.
    const bool adminKnown = user && user->Attribute("admin") && user->Attribute("admin_default");
    r.Admin_Attr = Flag(user, "admin");
    r.Admin_AttrDefault = Flag(user, "admin_default");
    if (user) {
        CopyText(r.Name, user->Attribute("name"));
        CopyText(r.Password, user->Attribute("password"));
    }
    const TiXmlElement* exportPart = Child(user, "export");
    r.Exportlog_Attr = Flag(exportPart, "log");
    r.Exportlog_AttrDefault = Flag(exportPart, "log_default");
    const TiXmlElement* dialIn = Child(user, "dial_in");
    r.Dial_in_Attr = Flag(dialIn, "stat");
    r.Dial_in_AttrDefault = Flag(dialIn, "stat_default");
    const TiXmlElement* remoteControl = Child(user, "remote_control");
    r.RemomteControl_Attr = Flag(remoteControl, "stat");
    r.RemomteControl_AttrDefault = Flag(remoteControl, "stat_default");
    const TiXmlElement* expire = Child(user, "expire");
    r.Expire.Stat_Attr = Flag(expire, "stat");
    r.Expire.Stat_AttrDefault = Flag(expire, "stat_default");
    r.Expire.Day = Number(expire, "day");
    r.Expire.Day_Default = Number(expire, "day_default");
    r.Expire.Day_Min = Number(expire, "day_min");
    r.Expire.Day_Max = Number(expire, "day_max");
    r.Expire.Day_Step = Number(expire, "day_step");
    r.Expire.Time = Number(expire, "time");
    // Stops at the end of the list or of the array, whichever comes first. CamCount is both the
    // next free place and, in the end, the number of cameras read; further cameras are left out.
    for (TiXmlElement* cam = Child(Child(user, "camera"), "cam"); cam && r.CamCount < kMaxCameras;
         cam = cam->NextSiblingElement("cam"))
        ReadCamera(cam, r.UserPerm[r.CamCount++]);

    if (!adminKnown) {
        status(RMSETUP_OPT_ERR_ATTR);
        return E_FAIL;
    }
    status(RMSETUP_OPT_OK_SUCCESS);
    return S_OK;
}

// The name is the key: a known name is updated in place and an unknown one gets a new element.
// Renaming is therefore not possible through this call.
HRESULT SetUser4(const Tree4& tree, const USER_INFO_DATA& r, ReturnStatus* pStatus) {
    if (pStatus) *pStatus = RMSETUP_OPT_ERR_FAIL;
    const std::string name = TextOfField(r.Name);
    // The count comes from the caller and bounds the reads of UserPerm below, so -1 becomes 0 and
    // a count above the array becomes its length.
    const int cameras = std::clamp(r.CamCount, 0, kMaxCameras);
    TiXmlElement* user = XmlFindElementAt(kUserPath, tree.doc, XmlFindIndexByName(kUserPath, tree.doc, name.c_str()));
    if (!user) {
        user = XmlAppendElement(tree.doc, kUserPath, "name", name.c_str());
        if (!user) return S_OK;
        // Must come before the rights are written, because WriteRight passes over missing parts.
        // It is done for new users only; an existing user's missing parts stay missing.
        MakeParts(user, cameras);
    }
    user->SetAttribute("name", name.c_str());
    user->SetAttribute("password", TextOfField(r.Password).c_str());
    // The administrator stays one, whatever the record says.
    if (name != kAdmin) user->SetAttribute("admin", Word(r.Admin_Attr));
    user->SetAttribute("admin_default", "disable");
    user->SetAttribute("admin_list", "disable,enable");
    if (tree.version >= kDefaultLoginVersion) {
        // The record has no say in this right. The stored word is kept if it is "enable", anything
        // else becomes "disable", and the default and list are filled in.
        const char* login = user->Attribute("default_login");
        WriteRight(user, "default_login", login && std::strcmp(login, "enable") == 0);
    }
    WriteRight(Child(user, "export"), "log", r.Exportlog_Attr);
    WriteRight(Child(user, "dial_in"), "stat", r.Dial_in_Attr);
    if (TiXmlElement* expire = Child(user, "expire")) {
        WriteRight(expire, "stat", r.Expire.Stat_Attr);
        // The device keeps a day count only for an account that expires.
        expire->SetAttribute("day", r.Expire.Stat_Attr ? r.Expire.Day : 1);
        // The limits are fixed here; the record's own Day_Default, Day_Min, Day_Max and Day_Step
        // are not used.
        expire->SetAttribute("day_default", "1");
        expire->SetAttribute("day_min", "1");
        expire->SetAttribute("day_max", "365");
        expire->SetAttribute("day_step", "1");
        expire->SetAttribute("time", r.Expire.Time);
    }
    WriteRight(Child(user, "remote_control"), "stat", r.RemomteControl_Attr);
    int c = 0;
    // Cameras beyond the record's count keep their rights: with 16 in the tree and a count of 4,
    // only the first 4 are written.
    for (TiXmlElement* cam = Child(Child(user, "camera"), "cam"); cam && c < cameras; cam = cam->NextSiblingElement("cam"))
        WriteCamera(cam, r.UserPerm[c++]);
    if (pStatus) *pStatus = RMSETUP_OPT_OK_SUCCESS;
    return S_OK;
}

HRESULT DeleteUser4(const Tree4& tree, const std::string& Name) {
    if (Name == kAdmin) return E_FAIL;
    // The first step only finds the place; the removal reports whether an element was there, so an
    // unknown name ends in E_FAIL.
    const int index = XmlFindIndexByName(kUserPath, tree.doc, Name.c_str());
    return XmlRemoveElementAt(kUserPath, tree.doc, index) ? S_OK : E_FAIL;
}

HRESULT ClearUsers4(const Tree4& tree) {
    // One walk, since a hostile list may be long; the first "admin" stays.
    bool adminKept = false;
    TiXmlElement* user = XmlFindElement(kUserPath, tree.doc);
    while (user) {
        // Fetched before the removal, because RemoveChild deletes the element and its sibling link
        // with it.
        TiXmlElement* next = user->NextSiblingElement("user");
        const char* name = user->Attribute("name");
        // A user without a name and a second "admin" both go to the removal below.
        if (!adminKept && name && std::strcmp(name, kAdmin) == 0) adminKept = true;
        else user->Parent()->RemoveChild(user);
        user = next;
    }
    return S_OK;
}

}  // namespace tovik::setup

HRESULT RemoteSetup4::GetUserCount(long* pCount) { return tovik::setup::GetUserCount4(Tree(), pCount); }

HRESULT RemoteSetup4::GetUser(long No, USER_INFO_DATA* pVal, ReturnStatus* pStatus) {
    // No is passed on unchanged, so clients count users from 0 too.
    return tovik::setup::GetUser4(Tree(), No, pVal, pStatus);
}

HRESULT RemoteSetup4::SetUser(const USER_INFO_DATA& pVal, ReturnStatus* pStatus) {
    return tovik::setup::SetUser4(Tree(), pVal, pStatus);
}

HRESULT RemoteSetup4::DeleteUser(const std::string& Name) { return tovik::setup::DeleteUser4(Tree(), Name); }

HRESULT RemoteSetup4::ClearUsers() { return tovik::setup::ClearUsers4(Tree()); }
