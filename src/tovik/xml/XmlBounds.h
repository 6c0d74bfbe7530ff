#pragma once

#include <cstddef>
#include <string_view>

// Limits a device's XML reply must keep before any parser sees it. The
// parsers descend one level of recursion per nested element, so a reply of
// a few hundred kilobytes of nested elements would exhaust the stack; no
// document a DVR sends is nested more than a dozen levels or larger than a
// few megabytes.
namespace tovik {

inline constexpr std::size_t kMaxXmlReplyBytes = 16u << 20;
inline constexpr int kMaxXmlDepth = 128;

// True when the text is at most kMaxXmlReplyBytes long and no element in it
// lies deeper than kMaxXmlDepth. A linear scan without recursion or
// allocation: start and end tags are counted outside comments, CDATA
// sections, processing instructions and declarations (each up to its first
// '>'), quoted attribute values and what starts with a '<' but is no element
// (up to its first '>'), as the parser reads them; a text that is no XML at all passes and is left to the parser to
// refuse. The text ends at its first zero byte, as the parsers read it.
bool XmlWithinBounds(std::string_view text);

// The deepest nesting of elements the scan above counts (an element with
// no content counts none), stopping once it passes `limit`.
int XmlNestingDepth(std::string_view text, int limit);

}  // namespace tovik
