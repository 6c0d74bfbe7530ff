/*
 * Loads text into a TinyXML document and finds nodes in it by path. XmlWalkPath does the stepping,
 * XmlFindElement narrows its result to an element, and the indexed, counting and attribute lookups
 * build on that. A failed step passes up through these layers as null, or as a count of 0.
 */
#include "tovik/xml/XmlPath.h"

#include <cstring>

#include "tovik/xml/XmlBounds.h"

namespace {

// Each step is copied into one fixed buffer; this is its size.
constexpr std::size_t kStepBuffer = 512;

// Moves `node` to its first child named by the step; false ends the lookup.
bool TakeStep(TiXmlNode*& node, const char* begin, std::size_t length) {
    if (length == 0) return true;
    if (length >= kStepBuffer) return false;
    char step[kStepBuffer];
    std::memcpy(step, begin, length);
    step[length] = '\0';
    // There is no backtracking: if the first "a" has no "b", the path a\b fails even when a second
    // "a" has one.
    node = node->FirstChild(step);
    return node != nullptr;
}

}  // namespace

bool XmlParse(TiXmlDocument* document, const char* text) {
    if (!document || !text) return false;
    document->Clear();
    document->ClearError();
    // Checked before Parse because the parser recurses per nested element. A refused text leaves
    // the document empty with no error set, so only the return value tells.
    if (!tovik::XmlWithinBounds(text)) return false;
    document->Parse(text, nullptr, TIXML_ENCODING_UNKNOWN);
    return !document->Error();
}

TiXmlNode* XmlWalkPath(const char* path, TiXmlNode* start) {
    if (!path || !start) return nullptr;
    TiXmlNode* node = start;
    const char* stepBegin = path;
    // The loop has no end test so that the terminator closes the last step just as a backslash
    // closes the others.
    for (const char* p = path;; ++p) {
        if (*p == '\\' || *p == '\0') {
            if (!TakeStep(node, stepBegin, static_cast<std::size_t>(p - stepBegin))) return nullptr;
            if (*p == '\0') break;
            stepBegin = p + 1;
        }
    }
    return node;
}

TiXmlElement* XmlFindElement(const char* path, TiXmlNode* start) {
    TiXmlNode* node = XmlWalkPath(path, start);
    if (!node || node == start) return nullptr;
    return node->ToElement();
}

const char* XmlGetAttribute(const char* path, TiXmlNode* start, const char* name) {
    TiXmlElement* element = XmlFindElement(path, start);
    return element && name ? element->Attribute(name) : nullptr;
}

TiXmlElement* XmlFindElementAt(const char* path, TiXmlNode* start, int index) {
    if (index < 0) return nullptr;
    TiXmlElement* element = XmlFindElement(path, start);
    // Siblings of other names are passed over, not counted: among pair, note, pair, pair, index 2
    // is the last one.
    for (int i = 0; element && i < index; ++i) element = element->NextSiblingElement(element->Value());
    return element;
}

int XmlCountElements(const char* path, TiXmlNode* start) {
    int count = 0;
    for (TiXmlElement* element = XmlFindElement(path, start); element;
         element = element->NextSiblingElement(element->Value()))
        ++count;
    return count;
}

const char* XmlGetAttributeAt(const char* path, TiXmlNode* start, int index, const char* name) {
    TiXmlElement* element = XmlFindElementAt(path, start, index);
    return element && name ? element->Attribute(name) : nullptr;
}
