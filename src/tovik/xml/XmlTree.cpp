/*
 * Reads and edits a configuration tree in place, then prints it as text. A path and index pick an
 * element through the XmlPath.h lookups, and a relative path may lead on from there to the element
 * whose attribute is read or set. Appending and removing change the structure, so an index found
 * earlier may name a different element afterwards.
 */
#include "tovik/xml/XmlTree.h"

#include <cstring>
#include <string_view>

#include "tovik/xml/XmlPath.h"

namespace {

// The parent path and the new element's name of XmlAppendElement must each
// fit a buffer of this size with their terminator.
constexpr std::size_t kAppendPartBuffer = 256;

}  // namespace

// Uses XmlWalkPath directly because XmlFindElement refuses a path that stays on its start node,
// which is a valid result here.
TiXmlElement* XmlFindElementFrom(const char* path, TiXmlNode* from) {
    TiXmlNode* node = XmlWalkPath(path, from);
    if (!node || node->ToDocument()) return nullptr;
    return node->ToElement();
}

TiXmlElement* XmlFindSubElementAt(const char* path, TiXmlNode* start, int index, const char* relative) {
    TiXmlElement* element = XmlFindElementAt(path, start, index);
    if (!element) return nullptr;
    // A null relative path counts as an empty one and yields the indexed element itself.
    return XmlFindElementFrom(relative ? relative : "", element);
}

const char* CameraGetAttribute(TiXmlNode* start, int index, const char* relative, const char* name) {
    TiXmlElement* element = XmlFindSubElementAt(kCameraPath, start, index, relative);
    return element && name ? element->Attribute(name) : nullptr;
}

bool CameraSetAttribute(TiXmlNode* start, int index, const char* relative, const char* name, const char* value) {
    TiXmlElement* element = XmlFindSubElementAt(kCameraPath, start, index, relative);
    if (!element || !name || !value) return false;
    element->SetAttribute(name, value);
    return true;
}

bool XmlSetAttribute(const char* path, TiXmlNode* start, const char* name, const char* value) {
    TiXmlElement* element = XmlFindElement(path, start);
    if (!element || !name || !value) return false;
    element->SetAttribute(name, value);
    return true;
}

bool XmlSetAttributeAt(const char* path, TiXmlNode* start, int index, const char* name, const char* value) {
    TiXmlElement* element = XmlFindElementAt(path, start, index);
    if (!element || !name || !value) return false;
    element->SetAttribute(name, value);
    return true;
}

// Elements without a "name" still advance the index, so the result fits XmlFindElementAt for the
// same path: with names "a", none, "b", looking for "b" gives 2.
int XmlFindIndexByName(const char* path, TiXmlNode* start, const char* name) {
    if (!name) return -1;
    int index = 0;
    for (TiXmlElement* element = XmlFindElement(path, start); element;
         element = element->NextSiblingElement(element->Value()), ++index) {
        const char* value = element->Attribute("name");
        if (value && std::strcmp(value, name) == 0) return index;
    }
    return -1;
}

TiXmlElement* XmlAppendElement(TiXmlNode* start, const char* path, const char* attributeName,
                               const char* attributeValue) {
    if (!start || !path) return nullptr;
    std::string_view whole(path);
    while (!whole.empty() && whole.back() == '\\') whole.remove_suffix(1);
    const std::size_t split = whole.rfind('\\');
    if (split == std::string_view::npos) return nullptr;
    const std::string_view parentPath = whole.substr(0, split);
    const std::string_view name = whole.substr(split + 1);
    if (parentPath.size() >= kAppendPartBuffer || name.size() >= kAppendPartBuffer || name.empty()) return nullptr;

    TiXmlElement* parent = XmlFindElement(std::string(parentPath).c_str(), start);
    if (!parent) return nullptr;
    TiXmlElement element{std::string(name)};
    if (attributeName) element.SetAttribute(attributeName, attributeValue ? attributeValue : "");
    // InsertEndChild stores a copy of the local element, so the pointer to hand out is the one it
    // returns.
    TiXmlNode* added = parent->InsertEndChild(element);
    return added ? added->ToElement() : nullptr;
}

// RemoveChild deletes the element, so pointers to it or anything below it become invalid. Later
// ones move down: after removing index 1 of three, the former index 2 is 1, so several are best
// removed from the highest index down.
bool XmlRemoveElementAt(const char* path, TiXmlNode* start, int index) {
    TiXmlElement* element = XmlFindElementAt(path, start, index);
    if (!element || !element->Parent()) return false;
    return element->Parent()->RemoveChild(element);
}

const std::string& XmlPrintDocument(const TiXmlDocument& document, std::string& buffer) {
    // The stream operator appends, so without this the previous text would stay in front. The
    // returned reference is the caller's own buffer.
    buffer.clear();
    buffer << document;
    return buffer;
}
