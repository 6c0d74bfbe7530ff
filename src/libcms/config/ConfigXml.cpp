/*
 * Reads and writes configuration documents with pugixml and reports failures by throwing
 * ConfigException. Reading runs from LoadDocument through ParseDocument to the attribute getters;
 * writing runs from StartDocument through the Put functions to SaveDocument. The Opt getters
 * return nullopt for an absent attribute, where their plain counterparts throw; a malformed number
 * throws in both. The errors made here leave the file field empty, so a catcher that wants the
 * name in the message has to fill it in.
 */
#include "libcms/config/ConfigXml.h"

#include <filesystem>
#include <sstream>

#include "libcms/config/ConfigText.h"
#include "platform/AtomicFile.h"

namespace cms::xml {

namespace {

std::string Shown(const char* value) {
    // A bad number is worth showing; a long text is cut, so nothing beyond a
    // short prefix of the attribute reaches a dialog or a log.
    return "\"" + CutUtf8(value, 24) + "\"";
}

}  // namespace

// Does not return, and callers rely on that: Int dereferences its value right after the check, and
// OptFlag ends with this call. A null attribute means that the error concerns the element alone.
void Fail(ConfigError::Kind kind, pugi::xml_node element, const char* attribute, std::string detail) {
    ConfigError e;
    e.kind = kind;
    e.element = element.name();
    e.attribute = attribute ? attribute : "";
    e.detail = std::move(detail);
    throw ConfigException(std::move(e));
}

// Only an absent attribute is an error; a present but empty one gives an empty text.
std::string Text(pugi::xml_node element, const char* name) {
    pugi::xml_attribute a = element.attribute(name);
    if (!a) Fail(ConfigError::Kind::MissingAttribute, element, name);
    return a.value();
}

std::optional<std::string> OptText(pugi::xml_node element, const char* name) {
    pugi::xml_attribute a = element.attribute(name);
    if (!a) return std::nullopt;
    return std::string(a.value());
}

int32_t Int(pugi::xml_node element, const char* name) {
    std::optional<int32_t> v = OptInt(element, name);
    if (!v) Fail(ConfigError::Kind::MissingAttribute, element, name);
    return *v;
}

// An empty value is an error here, because ParseDecimal wants at least one digit. OptIntOrZero is
// the variant that accepts it.
std::optional<int32_t> OptInt(pugi::xml_node element, const char* name) {
    pugi::xml_attribute a = element.attribute(name);
    if (!a) return std::nullopt;
    std::optional<int32_t> v = ParseDecimal(a.value());
    if (!v) Fail(ConfigError::Kind::NotANumber, element, name, Shown(a.value()));
    return v;
}

int32_t IntOrZero(pugi::xml_node element, const char* name) {
    std::optional<int32_t> v = OptIntOrZero(element, name);
    if (!v) Fail(ConfigError::Kind::MissingAttribute, element, name);
    return *v;
}

std::optional<int32_t> OptIntOrZero(pugi::xml_node element, const char* name) {
    pugi::xml_attribute a = element.attribute(name);
    if (!a) return std::nullopt;
    // Only a truly empty value counts as 0; one made of blanks goes on to OptInt and throws.
    if (*a.value() == '\0') return 0;
    return OptInt(element, name);
}

std::optional<bool> OptFlag(pugi::xml_node element, const char* name) {
    pugi::xml_attribute a = element.attribute(name);
    if (!a) return std::nullopt;
    std::string v = a.value();
    std::string lower;
    for (char c : v) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower == "true") return true;
    if (lower == "false") return false;
    // Tried after the two words, so "2" and "-1" are true and "0" is false, while "yes" or an
    // empty value ends in the error below.
    if (std::optional<int32_t> n = ParseDecimal(v)) return *n != 0;
    Fail(ConfigError::Kind::NotAFlag, element, name, Shown(a.value()));
}

std::vector<pugi::xml_node> Elements(pugi::xml_node parent) {
    std::vector<pugi::xml_node> out;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        // Text and other non-element nodes are skipped; the elements keep their document order.
        if (c.type() == pugi::node_element) out.push_back(c);
    }
    return out;
}

Loaded LoadDocument(const std::string& path, pugi::xml_document& doc) {
    std::error_code ec;
    // The error_code overload does not throw a filesystem_error, which would be a different type
    // from the ConfigException used here.
    if (!std::filesystem::exists(path, ec)) return Loaded::NoFile;
    std::string why;
    std::optional<std::string> bytes = platform::ReadFileBytes(path, kMaxDocumentBytes, &why);
    if (!bytes) {
        ConfigError e;
        e.kind = ConfigError::Kind::CannotRead;
        e.detail = why;
        throw ConfigException(std::move(e));
    }
    return ParseDocument(*bytes, doc);
}

Loaded ParseDocument(std::string_view bytes, pugi::xml_document& doc) {
    // LoadDocument already passes this limit to the file read; the check here covers callers that
    // bring their own bytes.
    if (bytes.size() > kMaxDocumentBytes) {
        ConfigError e;
        e.kind = ConfigError::Kind::CannotRead;
        e.detail = "larger than " + std::to_string(kMaxDocumentBytes) + " bytes";
        throw ConfigException(std::move(e));
    }
    pugi::xml_parse_result r = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default);
    // Has to come before the general failure test: pugixml counts a missing root as a parse
    // failure too, so an empty file would otherwise be reported as not well-formed.
    if (r.status == pugi::status_no_document_element) return Loaded::NoRoot;
    if (!r) {
        ConfigError e;
        e.kind = ConfigError::Kind::NotWellFormed;
        e.detail = std::string(r.description()) + " at byte " + std::to_string(r.offset);
        throw ConfigException(std::move(e));
    }
    return doc.document_element() ? Loaded::Document : Loaded::NoRoot;
}

void StartDocument(pugi::xml_document& doc) {
    doc.reset();
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
}

std::string DocumentText(const pugi::xml_document& doc) {
    std::ostringstream out;
    // The no-declaration flag only keeps pugixml from adding a default declaration; the node
    // appended by StartDocument is still written. The raw format adds no indentation or line
    // breaks.
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

void SaveDocument(const std::string& path, const pugi::xml_document& doc) {
    std::string why;
    // The whole text is built before the write starts, and mode 0600 limits the file to its owner.
    if (!platform::WriteFileAtomic(path, DocumentText(doc), 0600, &why)) {
        ConfigError e;
        e.kind = ConfigError::Kind::CannotWrite;
        e.detail = why;
        throw ConfigException(std::move(e));
    }
}

// Appends without looking for an existing attribute, so putting one name twice on an element would
// produce XML that is not well-formed.
void Put(pugi::xml_node element, const char* name, const std::string& value) {
    element.append_attribute(name).set_value(value.c_str());
}

void Put(pugi::xml_node element, const char* name, int32_t value) {
    element.append_attribute(name).set_value(std::to_string(value).c_str());
}

// OptFlag reads these spellings back, ignoring case.
void PutFlag(pugi::xml_node element, const char* name, bool value) {
    element.append_attribute(name).set_value(value ? "True" : "False");
}

}  // namespace cms::xml
