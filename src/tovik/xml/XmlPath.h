#pragma once

#include <tinyxml.h>

// Access to the device's XML replies by backslash paths such as
// "supervision\dvr\dido\pair". A path is split at every backslash; empty
// steps (leading, trailing or doubled backslashes) are skipped. Each step
// names an element of at most 511 bytes and selects the first child of that
// name; a longer step fails the lookup. The first step is taken from the
// start node, normally the document, so it names the root element. Names and
// values compare byte for byte.
//
// Results point into the document and stay valid until it is cleared,
// parsed again or destroyed. None of these functions keeps state.

// Clears the document and parses the text (encoding detected by TinyXML);
// true when it parsed without error. A text beyond the bounds of
// XmlBounds.h (size, nesting) is refused unparsed.
bool XmlParse(TiXmlDocument* document, const char* text);

// The node the path's steps lead to from the start node: the start node
// itself for a path without steps, possibly a node that is no element; null
// for a null argument or when a step fails.
TiXmlNode* XmlWalkPath(const char* path, TiXmlNode* start);

// The element at the path, or null (also for a null path or start node, a
// path without steps, or one that ends on a node that is not an element).
TiXmlElement* XmlFindElement(const char* path, TiXmlNode* start);

// The attribute's value of the element at the path; null when the element
// or the attribute is missing.
const char* XmlGetAttribute(const char* path, TiXmlNode* start, const char* name);

// The element at the path, then its index-th following sibling element of
// the same name (index 0: the element itself); null past the end of that run
// or for a negative index. Only the last step iterates.
TiXmlElement* XmlFindElementAt(const char* path, TiXmlNode* start, int index);

// The number of elements in the run that XmlFindElementAt walks; 0 when the
// path finds nothing.
int XmlCountElements(const char* path, TiXmlNode* start);

// The attribute's value of the element XmlFindElementAt returns, or null.
const char* XmlGetAttributeAt(const char* path, TiXmlNode* start, int index, const char* name);
