#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "libcms/config/ConfigError.h"

// The XML plumbing the configuration readers and writers share. Inside the
// readers a conversion error unwinds as ConfigException; the public functions
// catch it and hand the ConfigError to their caller, so no exception leaves
// this folder.
namespace cms::xml {

class ConfigException : public std::exception {
public:
    explicit ConfigException(ConfigError error) : error_(std::move(error)) {}
    const ConfigError& error() const { return error_; }
    const char* what() const noexcept override { return "configuration file error"; }

private:
    ConfigError error_;
};

// Runs `body` and reports whether it went through. A ConfigException, or any
// other exception (as `otherwise`), lands in `error` with the file's path.
template <typename Body>
bool Guard(const std::string& path, ConfigError* error, ConfigError::Kind otherwise, Body&& body) {
    try {
        body();
        return true;
    } catch (const ConfigException& e) {
        if (error) *error = e.error();
    } catch (const std::exception& e) {
        if (error) {
            *error = ConfigError{};
            error->kind = otherwise;
            error->detail = e.what();
        }
    }
    if (error) error->file = path;
    return false;
}

[[noreturn]] void Fail(ConfigError::Kind kind, pugi::xml_node element, const char* attribute,
                       std::string detail = {});

// Attribute readers. The required forms throw ConfigException when the
// attribute is absent or does not convert; the optional forms give nullopt for
// an absent attribute and throw only when a present one does not convert.
std::string Text(pugi::xml_node element, const char* name);
std::optional<std::string> OptText(pugi::xml_node element, const char* name);
int32_t Int(pugi::xml_node element, const char* name);
std::optional<int32_t> OptInt(pugi::xml_node element, const char* name);
// An empty value counts as 0; other values must be decimal integers.
int32_t IntOrZero(pugi::xml_node element, const char* name);
std::optional<int32_t> OptIntOrZero(pugi::xml_node element, const char* name);
// "True"/"False" in any letter case, or a decimal number (0 is false).
std::optional<bool> OptFlag(pugi::xml_node element, const char* name);

// Element children only, in document order: the readers number slots,
// windows, groups and rows by element position, so stray text between
// elements must not count.
std::vector<pugi::xml_node> Elements(pugi::xml_node parent);

// The configuration files of a profile stay well below this; anything larger
// is not one of them.
constexpr std::size_t kMaxDocumentBytes = 16u << 20;

enum class Loaded { Document, NoFile, NoRoot };

// Reads and parses the file at `path`. NoFile when nothing is there; NoRoot
// when the document holds no element. Throws ConfigException (CannotRead,
// NotWellFormed) otherwise.
Loaded LoadDocument(const std::string& path, pugi::xml_document& doc);
// The same for a file's bytes in memory (never NoFile): the parsing
// LoadDocument does once it has read the file.
Loaded ParseDocument(std::string_view bytes, pugi::xml_document& doc);

// A new document with the declaration version "1.0" and no encoding.
void StartDocument(pugi::xml_document& doc);

// The document as SaveDocument writes it.
std::string DocumentText(const pugi::xml_document& doc);

// Serialises without indentation and replaces the file atomically (0600).
// Throws ConfigException (CannotWrite).
void SaveDocument(const std::string& path, const pugi::xml_document& doc);

// Writers that keep the attribute order of the calls.
void Put(pugi::xml_node element, const char* name, const std::string& value);
void Put(pugi::xml_node element, const char* name, int32_t value);
void PutFlag(pugi::xml_node element, const char* name, bool value);

}  // namespace cms::xml
