#pragma once

#include <string>

#include <tinyxml.h>

// Reading and editing a DVR's configuration tree (the "supervision"
// document the setup objects load and save) by backslash paths, on top of
// XmlPath.h: the same walk (empty steps skipped, a step of 512 bytes or more
// fails, names compared byte for byte), relative walks from an element, the
// N-th element of a run, and the few edits the setup objects make. Setters
// change attributes of elements that exist; only XmlAppendElement adds an
// element and only XmlRemoveElementAt takes one away.
//
// `start` arguments are normally the document. Results point into it and
// stay valid until it is edited, cleared, parsed again or destroyed.

// The cameras of the generation 3 and 4 trees, one "cam" element each.
inline constexpr const char* kCameraPath = "supervision\\dvrinfo\\camera\\cam";

// The element reached by walking the relative path from `from`; an empty
// path (or one of backslashes only) gives `from` itself. Null when a step
// fails, or the walk ends on a node that is no element or on the document.
TiXmlElement* XmlFindElementFrom(const char* path, TiXmlNode* from);

// The index-th element at the path (XmlFindElementAt), then the relative
// path walked from it; null when there are fewer than index + 1 elements or
// the relative walk fails.
TiXmlElement* XmlFindSubElementAt(const char* path, TiXmlNode* start, int index, const char* relative);

// An attribute of the relative element below camera `index` of kCameraPath;
// null when the element or the attribute is missing.
const char* CameraGetAttribute(TiXmlNode* start, int index, const char* relative, const char* name);

// Sets (adds or replaces) that attribute; false when the element is missing.
bool CameraSetAttribute(TiXmlNode* start, int index, const char* relative, const char* name, const char* value);

// Sets an attribute of the element at the path, or of its index-th element;
// false when the element is missing.
bool XmlSetAttribute(const char* path, TiXmlNode* start, const char* name, const char* value);
bool XmlSetAttributeAt(const char* path, TiXmlNode* start, int index, const char* name, const char* value);

// The index of the first element of the run at the path whose attribute
// "name" equals `name` byte for byte; -1 when none does.
int XmlFindIndexByName(const char* path, TiXmlNode* start, const char* name);

// Appends a new element as the last child of its parent: the path's last
// step (trailing backslashes ignored) names it, everything before that step
// is the parent's path; both must be shorter than 256 bytes. The one
// attribute is set when `attributeName` is given. The new element, or null
// when the parent is missing or a part is too long.
TiXmlElement* XmlAppendElement(TiXmlNode* start, const char* path, const char* attributeName,
                               const char* attributeValue);

// Removes the index-th element at the path with everything below it; false
// when there is no such element.
bool XmlRemoveElementAt(const char* path, TiXmlNode* start, int index);

// The document printed compactly into `buffer` (replacing what it held):
// the nodes before the root element, then the root with its attributes and
// descendants, without added white space; attribute values and text escaped
// as the parser reads them back. Returns the buffer.
const std::string& XmlPrintDocument(const TiXmlDocument& document, std::string& buffer);
