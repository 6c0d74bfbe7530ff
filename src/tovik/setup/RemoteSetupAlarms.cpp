// The alarm senders and alarm notices of generations 2 and 3: one element
// per sender, and a list of notices numbered from 1 in document order.
#include <climits>
#include <string_view>

#include "tovik/setup/Records3.h"
#include "tovik/setup/RemoteSetup.h"
#include "tovik/xml/XmlPath.h"
#include "tovik/xml/XmlTree.h"

namespace tovik::setup::alarms3 {

namespace {

// The attributes a new notice carries, empty, after "no".
constexpr const char* kNoticeAttributes[] = {"duration", "mailto1", "mailto2", "mailto3", "smsto1",
                                             "smsto2",   "smsto3",  "ftp",     "mail",    "sms",
                                             "voicedialer", "syserr", "syswarn", "cam",   "di"};

// The two belong together: the prefix is right only for the document beside it, so take both from
// the same Place result or the same tree.
struct AlarmPlace {
    TiXmlDocument* doc;
    std::string prefix;  // "supervision\alarminfo\" or "supervision\"
};

// A whole tree holds the alarms below "alarminfo" in the device document. Otherwise they have a
// document of their own, where that level is absent.
AlarmPlace Place(const Tree3& tree) {
    if (tree.whole) return {tree.device, "supervision\\alarminfo\\"};
    return {tree.alarm, "supervision\\"};
}

// The sender element's path for a type the interface knows; empty for any
// other.
std::string SenderPath(const Tree3& tree, const std::string& type) {
    // The client's word and the element differ only for "voicedialer", which in a whole tree leads
    // to supervision\alarminfo\voice_dialer. The list also keeps other words out of the path.
    const char* element = type == "email"         ? "email"
                          : type == "ftp"         ? "ftp"
                          : type == "sms"         ? "sms"
                          : type == "voicedialer" ? "voice_dialer"
                                                  : nullptr;
    return element ? Place(tree).prefix + element : std::string();
}

std::string NoticePath(const Tree3& tree) { return Place(tree).prefix + "alarm"; }

// Notices are indexed from 0, one less than their "no". The range is checked before the cast, and
// -1 stands for a place no notice can have.
int NoticeIndex(long Index) { return Index < 0 || Index > INT_MAX ? -1 : static_cast<int>(Index); }

}  // namespace

HRESULT GetAlarm(const Tree3& tree, const std::string& type, const std::string& attr, std::string* pVal) {
    const std::string path = SenderPath(tree, type);
    // The type is checked before the pointer, so an unknown type gives E_FAIL even when pVal is
    // null.
    if (path.empty()) return E_FAIL;
    if (!pVal) return E_POINTER;
    // A sender or setting the device lacks leaves the caller's text.
    if (const char* value = XmlGetAttribute(path.c_str(), Place(tree).doc, attr.c_str())) *pVal = value;
    return S_OK;
}

HRESULT SetAlarm(const Tree3& tree, const std::string& type, const std::string& attr, const std::string& value) {
    const std::string path = SenderPath(tree, type);
    if (path.empty()) return E_FAIL;
    // The outcome of the write is not passed on: for a known type the answer is S_OK in either
    // case.
    XmlSetAttribute(path.c_str(), Place(tree).doc, attr.c_str(), value.c_str());
    return S_OK;
}

// Counts first and appends after, so the count is also the new notice's index. With two notices
// present, the new one gets "no" 3 and *pIndex becomes 2.
HRESULT AddAlarmNotice(const Tree3& tree, long* pIndex) {
    long count = 0;
    if (FAILED(GetAlarmNoticeCount(tree, &count))) return E_FAIL;
    TiXmlElement* notice =
        XmlAppendElement(Place(tree).doc, NoticePath(tree).c_str(), "no", std::to_string(count + 1).c_str());
    if (!notice) return E_FAIL;
    if (pIndex) *pIndex = count;
    // The attributes must exist even while empty, since GetAlarmNotice fails on one that is
    // absent.
    for (const char* name : kNoticeAttributes) notice->SetAttribute(name, "");
    return S_OK;
}

HRESULT GetAlarmNoticeCount(const Tree3& tree, long* pCount) {
    if (!pCount) return E_POINTER;
    *pCount = XmlCountElements(NoticePath(tree).c_str(), Place(tree).doc);
    return S_OK;
}

HRESULT GetAlarmNotice(const Tree3& tree, long Index, const std::string& attr, std::string* pVal) {
    if (!pVal) return E_POINTER;
    const char* value = XmlGetAttributeAt(NoticePath(tree).c_str(), Place(tree).doc, NoticeIndex(Index), attr.c_str());
    // Stricter than GetAlarm: a missing notice or attribute is a failure, and pVal is left alone.
    if (!value) return E_FAIL;
    *pVal = value;
    return S_OK;
}

HRESULT SetAlarmNotice(const Tree3& tree, long Index, const std::string& attr, const std::string& value) {
    return XmlSetAttributeAt(NoticePath(tree).c_str(), Place(tree).doc, NoticeIndex(Index), attr.c_str(),
                             value.c_str())
               ? S_OK
               : E_FAIL;
}

HRESULT DeleteAlarmNotice(const Tree3& tree, long Index) {
    const std::string path = NoticePath(tree);
    TiXmlElement* notice = XmlFindElementAt(path.c_str(), Place(tree).doc, NoticeIndex(Index));
    if (!notice) return E_FAIL;
    // The notices after it move up one place and keep "no" = place + 1.
    long number = Index + 1;
    // Runs while the notice is still in the tree, as the walk starts from its sibling link.
    // Deleting index 1 of four starts the count at 2, so the notices numbered 3 and 4 become 2 and
    // 3. This keeps the numbering that AddAlarmNotice continues.
    for (TiXmlElement* next = notice->NextSiblingElement("alarm"); next; next = next->NextSiblingElement("alarm"))
        next->SetAttribute("no", std::to_string(number++).c_str());
    // Comes last, because RemoveChild deletes the notice.
    notice->Parent()->RemoveChild(notice);
    return S_OK;
}

HRESULT ClearAlarmNotice(const Tree3& tree) {
    TiXmlElement* notice = XmlFindElement(NoticePath(tree).c_str(), Place(tree).doc);
    while (notice) {
        // Must be read before the removal frees the notice it is read from.
        TiXmlElement* next = notice->NextSiblingElement("alarm");
        notice->Parent()->RemoveChild(notice);
        notice = next;
    }
    return S_OK;
}

}  // namespace tovik::setup::alarms3

namespace alarms3 = tovik::setup::alarms3;

HRESULT RemoteSetup::GetAlarm(const std::string& type, const std::string& attr, std::string* pVal) {
    // The alias above names the namespace whose functions do the work; its qualification also
    // keeps this call from finding the member of the same name.
    return alarms3::GetAlarm(Tree(), type, attr, pVal);
}

HRESULT RemoteSetup::SetAlarm(const std::string& type, const std::string& attr, const std::string& value) {
    return alarms3::SetAlarm(Tree(), type, attr, value);
}

HRESULT RemoteSetup::AddAlarmNotice(long* pIndex) { return alarms3::AddAlarmNotice(Tree(), pIndex); }

HRESULT RemoteSetup::GetAlarmNoticeCount(long* pCount) { return alarms3::GetAlarmNoticeCount(Tree(), pCount); }

HRESULT RemoteSetup::GetAlarmNotice(long Index, const std::string& attr, std::string* pVal) {
    return alarms3::GetAlarmNotice(Tree(), Index, attr, pVal);
}

HRESULT RemoteSetup::SetAlarmNotice(long Index, const std::string& attr, const std::string& value) {
    return alarms3::SetAlarmNotice(Tree(), Index, attr, value);
}

HRESULT RemoteSetup::DeleteAlarmNotice(long Index) { return alarms3::DeleteAlarmNotice(Tree(), Index); }

HRESULT RemoteSetup::ClearAlarmNotice() { return alarms3::ClearAlarmNotice(Tree()); }
