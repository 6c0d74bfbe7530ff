/*
 * Holds one XML document in memory, finds and edits elements by name and attribute, and writes the
 * tree back on request. Each constructor fills doc_ and points root_ at its top element, and the
 * lookups and edits start from there. A null root_ stands for having no document: pugixml answers
 * calls on a null node with empty results, so loops over its children run zero times. Edits raise
 * modified_ and a successful save clears it. Keyed lookups among the root's children go through
 * FindWhere, nested ones through Walk.
 */
#include "libcms/profiles/CXMLParser.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "libcms/config/ConfigXml.h"

namespace {

// The four-iterator std::equal answers false for texts of different length, so neither is read
// past its end. Only A to Z are folded, whatever the locale: 'C' becomes 'c' (67 - 65 + 97 = 99),
// while the bytes of a non-ASCII letter must match exactly.
bool EqualNoCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

// A document read from a file keeps no declaration node; the writer needs one.
void EnsureDeclaration(pugi::xml_document& doc) {
    pugi::xml_node first = doc.first_child();
    // A second declaration would make the document malformed, and one must stand before the root;
    // hence the test here and the prepend below.
    if (first && first.type() == pugi::node_declaration) return;
    pugi::xml_node decl = doc.prepend_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
}

// The lookups' answer: no element leaves `value` as it was.
int ReadWanted(pugi::xml_node node, const std::string& wanted, std::string& value) {
    if (!node) return 0;
    pugi::xml_attribute a = node.attribute(wanted.c_str());
    // An attribute that is present but empty also gives "", so only the returned 1 or 0 tells it
    // from a missing one.
    value = a ? a.value() : "";
    return a ? 1 : 0;
}

}  // namespace

CXMLParser::CXMLParser(const std::string& fileName) {
    std::error_code ec;
    // On an error file_size answers the largest uintmax_t, not 0, so a file whose size cannot be
    // had does not count as empty.
    bool empty = std::filesystem::is_regular_file(fileName, ec) &&
                 std::filesystem::file_size(fileName, ec) == 0 && !ec;
    try {
        cms::xml::Loaded loaded = cms::xml::LoadDocument(fileName, doc_);
        if (loaded == cms::xml::Loaded::Document) {
            EnsureDeclaration(doc_);
            root_ = doc_.document_element();
            source_ = Source::kLoaded;
            modified_ = false;
            return;
        }
        // An empty file holds nothing to lose; a document without any element
        // is as unusable as a broken one.
        source_ = loaded == cms::xml::Loaded::NoFile || empty ? Source::kMissing : Source::kBroken;
        if (source_ == Source::kBroken) loadProblem_ = "the document holds no element";
    } catch (const cms::xml::ConfigException& e) {
        // Only a CannotRead error means the content was not seen; the other kinds say something
        // about the content itself and count as broken.
        source_ = e.error().kind == cms::ConfigError::Kind::CannotRead ? Source::kUnreadable : Source::kBroken;
        loadProblem_ = e.error().detail;
    }
    // Reached after a caught exception as well as after a load without a document; the good path
    // has returned above. So after a ConfigException the object still has a root to work on.
    StartNewDocument();
}

CXMLParser::CXMLParser(FileBytes file) {
    // Empty bytes skip the parse and leave source_ at its initial kMissing, with no loadProblem_.
    if (!file.bytes.empty()) {
        try {
            if (cms::xml::ParseDocument(file.bytes, doc_) == cms::xml::Loaded::Document) {
                EnsureDeclaration(doc_);
                root_ = doc_.document_element();
                source_ = Source::kLoaded;
                modified_ = false;
                return;
            }
            source_ = Source::kBroken;
            loadProblem_ = "the document holds no element";
        } catch (const cms::xml::ConfigException& e) {
            source_ = e.error().kind == cms::ConfigError::Kind::CannotRead ? Source::kUnreadable : Source::kBroken;
            loadProblem_ = e.error().detail;
        }
    }
    StartNewDocument();
}

// Unlike the other constructors, this one puts no new document in place of a bad text. A failed
// pugixml parse can leave part of the tree behind, so doc_ is reset, and root_ stays null.
CXMLParser::CXMLParser(int, const std::string& text) : source_(Source::kText) {
    pugi::xml_parse_result r = doc_.load_buffer(text.data(), text.size(), pugi::parse_default);
    if (!r || !doc_.document_element()) {
        doc_.reset();
        error_ = true;
        return;
    }
    EnsureDeclaration(doc_);
    root_ = doc_.document_element();
}

// GLOBALVALUE is an ordinary child without attributes: on a new document
// CountElements("GLOBALVALUE") gives 1, but a lookup by key attribute does not find it.
void CXMLParser::StartNewDocument() {
    cms::xml::StartDocument(doc_);
    root_ = doc_.append_child("EMAP");
    root_.append_child("GLOBALVALUE");
    modified_ = true;
}

std::string CXMLParser::Text() const { return root_ ? cms::xml::DocumentText(doc_) : std::string(); }

bool CXMLParser::SaveToFile(const std::string& fileName) {
    try {
        cms::xml::SaveDocument(fileName, doc_);
    } catch (const cms::xml::ConfigException&) {
        // A failed save leaves modified_ as it was, so the caller can still see that changes wait
        // to be written.
        return false;
    }
    modified_ = false;
    return true;
}

int CXMLParser::CountElements(const std::string& element, const std::string&) const {
    int n = 0;
    for (pugi::xml_node child : root_.children(element.c_str())) {
        (void)child;
        ++n;
    }
    return n;
}

void CXMLParser::AppendElement(const std::string& element, const std::string& attribute,
                               const std::string& value) {
    // There is no check for an element with the same key: appending a second one is allowed, but
    // the keyed lookups go on finding the first.
    if (!root_) return;
    pugi::xml_node node = root_.append_child(element.c_str());
    node.append_attribute(attribute.c_str()) = value.c_str();
    modified_ = true;
}

int CXMLParser::SetAttributeOfAll(const std::string& element, const std::string& attribute,
                                  const std::string& value) {
    int n = 0;
    for (pugi::xml_node child : root_.children(element.c_str())) {
        pugi::xml_attribute a = child.attribute(attribute.c_str());
        // pugixml silently ignores an assignment to a null attribute, so a missing one has to be
        // appended before the value is set.
        if (!a) a = child.append_attribute(attribute.c_str());
        a = value.c_str();
        ++n;
    }
    modified_ = true;
    return n;
}

pugi::xml_node CXMLParser::FindWhere(const std::string& element, const std::string& keyAttribute,
                                     const std::string& keyValue, bool noCase) const {
    for (pugi::xml_node child : root_.children(element.c_str())) {
        pugi::xml_attribute key = child.attribute(keyAttribute.c_str());
        // A missing attribute reads as "", so without this test an empty keyValue would match
        // elements that lack the key. With it, "" matches only a key that is present and empty.
        if (!key) continue;
        if (noCase ? EqualNoCase(key.value(), keyValue) : keyValue == key.value()) return child;
    }
    return {};
}

// Mind the argument order: the new value comes third, before the attribute it goes into, and the
// key's value last. All are strings, so the compiler does not catch a swap.
int CXMLParser::SetAttributeWhere(const std::string& element, const std::string& keyAttribute,
                                  const std::string& value, const std::string& attribute,
                                  const std::string& keyValue) {
    modified_ = true;
    pugi::xml_node node = FindWhere(element, keyAttribute, keyValue, false);
    if (!node) return 0;
    pugi::xml_attribute a = node.attribute(attribute.c_str());
    if (!a) a = node.append_attribute(attribute.c_str());
    a = value.c_str();
    return 1;
}

bool CXMLParser::RemoveElementWhere(const std::string& element, const std::string& keyAttribute,
                                    const std::string& keyValue) {
    pugi::xml_node node = FindWhere(element, keyAttribute, keyValue, false);
    if (!node) return false;
    // Handles to the removed node are invalid from here on. If two elements share the key, the
    // second becomes the one later lookups find.
    root_.remove_child(node);
    modified_ = true;
    return true;
}

int CXMLParser::FindAttribute(const std::string& element, const std::string& keyAttribute,
                              std::string& value, const std::string& wanted,
                              const std::string& keyValue) const {
    return ReadWanted(FindWhere(element, keyAttribute, keyValue, false), wanted, value);
}

int CXMLParser::FindAttributeNoCase(const std::string& element, const std::string& keyAttribute,
                                    std::string& value, const std::string& wanted,
                                    const std::string& keyValue) const {
    return ReadWanted(FindWhere(element, keyAttribute, keyValue, true), wanted, value);
}

std::optional<std::vector<std::pair<std::string, std::string>>> CXMLParser::AttributesWhere(
    const std::string& element, const std::string& keyAttribute, const std::string& keyValue) const {
    pugi::xml_node node = FindWhere(element, keyAttribute, keyValue, false);
    if (!node) return std::nullopt;
    std::vector<std::pair<std::string, std::string>> out;
    // The list has at least one entry, since FindWhere only returns an element that carries the
    // key attribute.
    for (pugi::xml_attribute a : node.attributes()) out.emplace_back(a.name(), a.value());
    return out;
}

int CXMLParser::GetAttributeList(const std::string& element, const std::string& attribute,
                                 std::span<std::string> values) const {
    std::size_t n = 0;
    for (pugi::xml_node child : root_.children(element.c_str())) {
        // With 5 children and 3 slots the first 3 are stored and 3 is returned, so a full result
        // may be a cut one; CountElements gives the size needed. Slots beyond the returned number
        // keep their old text.
        if (n >= values.size()) break;
        values[n++] = child.attribute(attribute.c_str()).value();
    }
    return static_cast<int>(n);
}

pugi::xml_node CXMLParser::FindChild(pugi::xml_node parent, const std::string& name) {
    return parent.child(name.c_str());
}

pugi::xml_node CXMLParser::FindChildByAttribute(pugi::xml_node parent, const std::string& element,
                                                const std::string& attribute, const std::string& value) {
    for (pugi::xml_node child : parent.children(element.c_str())) {
        pugi::xml_attribute a = child.attribute(attribute.c_str());
        // The attribute must exist, so that an empty `value` does not match a child without it.
        if (a && value == a.value()) return child;
    }
    return {};
}

bool CXMLParser::GetSubNodeAttribute(const std::string& parentElement, const std::string& childElement, int number,
                                     int k, const std::string& attribute, std::string& value) const {
    if (!root_) return false;
    // The number is compared as text: 7 finds no="7" but not no="07".
    pugi::xml_node parent = FindChildByAttribute(root_, parentElement, "no", std::to_string(number));
    if (!parent) return false;
    pugi::xml_node child = parent.first_child();
    // Siblings of any name are counted: k = 2 makes two steps and lands on the third child.
    for (int i = 0; child && i < k; ++i) child = child.next_sibling();
    // For a negative k the loop does not run and child would still be the first one, so the range
    // needs its own test.
    if (k < 0 || !child) {
        value.clear();
        return false;
    }
    if (childElement != child.name()) return false;
    value = child.attribute(attribute.c_str()).value();
    return true;
}

// Stops at the parent of the wanted elements. With path {"A", "B", "C"} and depth 3 it goes from
// the root to A and then B, and the caller reads the children named C; with depth 1 it is the root
// itself. Only the first child of each name is followed: a B under a second A is not found.
pugi::xml_node CXMLParser::Walk(std::span<const std::string> path, int depth) const {
    if (!root_ || depth < 1 || static_cast<std::size_t>(depth) > path.size()) return {};
    pugi::xml_node node = root_;
    for (int step = 0; step + 1 < depth && node; ++step) node = FindChild(node, path[static_cast<std::size_t>(step)]);
    return node;
}

int CXMLParser::CountPathElements(std::span<const std::string> path, int depth) const {
    pugi::xml_node parent = Walk(path, depth);
    if (!parent) return 0;
    int n = 0;
    // Indexing path is in bounds here: Walk returns a node only for a depth within 1..path.size().
    for (pugi::xml_node child : parent.children(path[static_cast<std::size_t>(depth - 1)].c_str())) {
        (void)child;
        ++n;
    }
    return n;
}

int CXMLParser::GetPathAttributes(std::span<const std::string> path, int depth, const std::string& attribute,
                                  std::span<std::string> values) const {
    pugi::xml_node parent = Walk(path, depth);
    if (!parent) return 0;
    std::size_t n = 0;
    for (pugi::xml_node child : parent.children(path[static_cast<std::size_t>(depth - 1)].c_str())) {
        if (n >= values.size()) break;
        values[n++] = child.attribute(attribute.c_str()).value();
    }
    return static_cast<int>(n);
}
