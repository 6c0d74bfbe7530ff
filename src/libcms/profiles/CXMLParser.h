#pragma once

#include <cstddef>
#include <span>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <pugixml.hpp>

// The small XML class with which the programs read and write profiles.xml and
// other flat lists: a root element whose direct children carry attributes.
// Every operation looks only at the root's direct children; element and
// attribute names are compared exactly. One object per file, owned by its
// creator, used on one thread.
class CXMLParser {
public:
    // How the file constructor came by its document.
    enum class Source {
        kLoaded,      // the file was read and parsed
        kMissing,     // no file (or an empty one): a new document
        kUnreadable,  // the file exists but could not be read whole: a new document
        kBroken,      // the file was read whole but does not parse: a new document
        kText,        // the text constructor
    };

    // Loads the file. When that fails for any reason, a new document (version
    // "1.0", root "EMAP" with one child "GLOBALVALUE") takes its place and the
    // modified flag is set; nothing is written yet. What was found is told by
    // source().
    explicit CXMLParser(const std::string& fileName);
    // The same for a file's bytes already in memory (empty: a missing file);
    // never kUnreadable but for a text beyond the documents' size bound.
    struct FileBytes {
        std::string_view bytes;
    };
    explicit CXMLParser(FileBytes file);

    // Parses XML text (the first argument has no meaning). When the text
    // cannot be parsed the error flag is set and the parser holds no document:
    // every lookup then finds nothing.
    CXMLParser(int unused, const std::string& text);

    CXMLParser(const CXMLParser&) = delete;
    CXMLParser& operator=(const CXMLParser&) = delete;

    Source source() const { return source_; }
    bool error() const { return error_; }
    bool modified() const { return modified_; }
    // The reason a file could not be used, when source() is kUnreadable or
    // kBroken.
    const std::string& loadProblem() const { return loadProblem_; }

    // The name of the root element; empty without a document.
    std::string RootName() const { return root_ ? root_.name() : std::string(); }
    // The document as SaveToFile writes it; empty without a document.
    std::string Text() const;

    // Writes the document without indentation, atomically (0600), and clears
    // the modified flag. False when it could not be written; the document in
    // memory stays as it is.
    bool SaveToFile(const std::string& fileName);

    int CountElements(const std::string& element, const std::string& attribute = {}) const;
    // Appends a child after the last one, with the attribute set to the value.
    void AppendElement(const std::string& element, const std::string& attribute,
                       const std::string& value);
    // Sets the attribute on every child named `element`; their number.
    int SetAttributeOfAll(const std::string& element, const std::string& attribute,
                          const std::string& value);
    // On the first child named `element` whose `keyAttribute` equals
    // `keyValue`, sets `attribute` to `value`: 1 when found, else 0. Sets the
    // modified flag either way.
    int SetAttributeWhere(const std::string& element, const std::string& keyAttribute,
                          const std::string& value, const std::string& attribute,
                          const std::string& keyValue);
    // Removes the first such child; true when one was removed.
    bool RemoveElementWhere(const std::string& element, const std::string& keyAttribute,
                            const std::string& keyValue);
    // On the first such child: `value` = its `wanted` attribute and 1; empty
    // and 0 when it lacks that attribute; no such child: 0, `value` untouched.
    int FindAttribute(const std::string& element, const std::string& keyAttribute,
                      std::string& value, const std::string& wanted,
                      const std::string& keyValue) const;
    // The same, comparing the key values without regard to ASCII letter case.
    int FindAttributeNoCase(const std::string& element, const std::string& keyAttribute,
                            std::string& value, const std::string& wanted,
                            const std::string& keyValue) const;
    // Every attribute (name, value) of the first child named `element` whose
    // `keyAttribute` equals `keyValue`, in document order; nullopt when
    // there is none. One lookup where many FindAttribute calls would each
    // walk the children again.
    std::optional<std::vector<std::pair<std::string, std::string>>> AttributesWhere(
        const std::string& element, const std::string& keyAttribute, const std::string& keyValue) const;
    // The attribute of each child named `element`, in document order (empty
    // when missing), into the caller's slots, never more than they hold; the
    // number stored.
    int GetAttributeList(const std::string& element, const std::string& attribute,
                         std::span<std::string> values) const;

    // Readers of nested documents (the DVR's health report). A walk starts
    // at the root and steps `depth` - 1 times to the first child element
    // named by the next entry of `path`; a step that finds none, or a depth
    // outside 1..path.size(), reaches nothing.
    //
    // The number of children of the reached element named `path[depth-1]`.
    int CountPathElements(std::span<const std::string> path, int depth) const;
    // The attribute of each such child, in document order (empty when
    // missing), into the caller's slots, never more than they hold; the
    // number stored.
    int GetPathAttributes(std::span<const std::string> path, int depth, const std::string& attribute,
                          std::span<std::string> values) const;
    // The root, whose children are the list FindChild searches; empty
    // without a document.
    pugi::xml_node Root() const { return root_; }
    // The first child of `parent` named `name`; empty when there is none.
    static pugi::xml_node FindChild(pugi::xml_node parent, const std::string& name);

    // Readers of a device's lists (the recording time map).
    //
    // The first child of `parent`, in document order, named `element` whose
    // `attribute` is there and equals `value`; empty when there is none.
    static pugi::xml_node FindChildByAttribute(pugi::xml_node parent, const std::string& element,
                                               const std::string& attribute, const std::string& value);
    // Of the root's child `parentElement` whose "no" is `number` in decimal,
    // child element `k` (from 0): when it is named `childElement`, `value`
    // becomes its `attribute` (empty when missing) and the answer is true.
    // No such parent: false, `value` untouched; `k` past its children: false
    // and `value` empty; a child of another name: false, `value` untouched.
    bool GetSubNodeAttribute(const std::string& parentElement, const std::string& childElement, int number, int k,
                             const std::string& attribute, std::string& value) const;

private:
    void StartNewDocument();
    pugi::xml_node Walk(std::span<const std::string> path, int depth) const;
    pugi::xml_node FindWhere(const std::string& element, const std::string& keyAttribute,
                             const std::string& keyValue, bool noCase) const;

    pugi::xml_document doc_;
    pugi::xml_node root_;
    Source source_ = Source::kMissing;
    bool error_ = false;
    bool modified_ = false;
    std::string loadProblem_;
};
