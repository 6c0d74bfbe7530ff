/*
 * Holds the settings as a sorted map from lower-case full path to key, each key with a sorted map
 * of its values, and converts the whole to and from text. Lookups build a checked full path and
 * lower its case, while the entries keep the original spelling. Keys are not linked to their
 * parents: the shared path prefix alone ties them, so listing and deleting sub-keys scan a range
 * of the map. Parse rebuilds a tree through CreateKey and SetValue, so a loaded file meets the
 * same name rules as a direct call.
 */
#include "platform/SettingsTree.h"

#include <cstdio>

namespace platform {

namespace {

constexpr std::size_t kMaxNameLength = 255;

// Changes A to Z alone, whatever the locale. Bytes of UTF-8 letters stay as they are, so "Ä" and
// "ä" remain different names.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool ValidComponent(std::string_view c) {
    if (c.empty() || c.size() > kMaxNameLength) return false;
    // Read as unsigned, since bytes from 0x80 up could be negative as plain char and be taken for
    // control characters. A line break must be refused because Serialize writes paths unescaped on
    // one line.
    for (unsigned char ch : c) {
        if (ch < 0x20 || ch == 0x7f) return false;
    }
    return true;
}

// Empty parts are dropped, so "\A\\B\" gives "A" and "B", and "" or "\" gives none, which callers
// take as the root itself. The parts point into `path` and must not outlive it.
std::vector<std::string_view> SplitPath(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t pos = 0;
    while (pos <= path.size()) {
        std::size_t end = path.find('\\', pos);
        if (end == std::string_view::npos) end = path.size();
        if (end > pos) parts.push_back(path.substr(pos, end - pos));
        pos = end + 1;
    }
    return parts;
}

std::string LastComponent(const std::string& path) {
    std::size_t slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Escapes quotes, backslashes and control characters so that a value stays on one line and
// ReadQuoted restores it exactly. Byte 0x1b becomes "\x1b": the high four bits give 1, the low
// four give 11, written b. Bytes from 0x80 up pass unchanged.
void AppendQuoted(std::string& out, std::string_view s) {
    static const char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (unsigned char c : s) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                out += "\\x";
                out.push_back(kHex[c >> 4]);
                out.push_back(kHex[c & 15]);
            } else {
                out.push_back(static_cast<char>(c));
            }
        }
    }
    out.push_back('"');
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a quoted text at `pos`; leaves `pos` behind the closing quote.
bool ReadQuoted(std::string_view line, std::size_t& pos, std::string& out) {
    if (pos >= line.size() || line[pos] != '"') return false;
    ++pos;
    out.clear();
    while (pos < line.size()) {
        char c = line[pos++];
        if (c == '"') return true;
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        // A backslash as the last character has nothing to escape, so the text is malformed.
        if (pos >= line.size()) return false;
        char e = line[pos++];
        switch (e) {
        case '\\': out.push_back('\\'); break;
        case '"': out.push_back('"'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'x': {
            // Both hex digits must still be on the line; "\x1b" then gives 1 * 16 + 11 = 27.
            if (pos + 2 > line.size()) return false;
            int hi = HexDigit(line[pos]), lo = HexDigit(line[pos + 1]);
            if (hi < 0 || lo < 0) return false;
            out.push_back(static_cast<char>(hi * 16 + lo));
            pos += 2;
            break;
        }
        default: return false;
        }
    }
    // The line ended before a closing quote.
    return false;
}

std::optional<RegistryRoot> RootFromName(std::string_view name) {
    for (RegistryRoot r : {RegistryRoot::CurrentUser, RegistryRoot::LocalMachine, RegistryRoot::ClassesRoot}) {
        if (Lower(name) == Lower(RootName(r))) return r;
    }
    return std::nullopt;
}

}  // namespace

const char* RootName(RegistryRoot root) {
    switch (root) {
    case RegistryRoot::CurrentUser: return "HKEY_CURRENT_USER";
    case RegistryRoot::LocalMachine: return "HKEY_LOCAL_MACHINE";
    case RegistryRoot::ClassesRoot: return "HKEY_CLASSES_ROOT";
    }
    return "HKEY_CURRENT_USER";
}

// Brings different writings of a path to one form: "\SOFTWARE\\DVR\" under CurrentUser gives
// "HKEY_CURRENT_USER\SOFTWARE\DVR". An empty path gives the root name alone, and one invalid part
// makes the whole path invalid.
std::optional<std::string> SettingsTree::FullPath(RegistryRoot root, std::string_view path) {
    std::string full = RootName(root);
    for (std::string_view part : SplitPath(path)) {
        if (!ValidComponent(part)) return std::nullopt;
        full += '\\';
        full += part;
    }
    return full;
}

SettingsTree::Key* SettingsTree::Find(RegistryRoot root, std::string_view path) {
    auto full = FullPath(root, path);
    if (!full) return nullptr;
    auto it = keys_.find(Lower(*full));
    // Map entries do not move, so the pointer holds until this key is erased or the tree is
    // replaced.
    return it == keys_.end() ? nullptr : &it->second;
}

const SettingsTree::Key* SettingsTree::Find(RegistryRoot root, std::string_view path) const {
    // The cast is sound because the other overload does not modify the tree.
    return const_cast<SettingsTree*>(this)->Find(root, path);
}

bool SettingsTree::KeyExists(RegistryRoot root, std::string_view path) const {
    auto full = FullPath(root, path);
    if (!full) return false;
    // A root always exists, even before anything was written below it.
    return SplitPath(path).empty() || keys_.count(Lower(*full)) != 0;
}

bool SettingsTree::CreateKey(RegistryRoot root, std::string_view path) {
    // Checks the whole path before anything is added, so an invalid last part leaves no new
    // ancestors behind.
    if (!FullPath(root, path)) return false;
    std::string full = RootName(root);
    auto add = [this](const std::string& p) {
        std::string lower = Lower(p);
        if (!keys_.count(lower)) keys_.emplace(lower, Key{p, {}});
    };
    add(full);
    for (std::string_view part : SplitPath(path)) {
        full += '\\';
        full += part;
        // An existing ancestor keeps the spelling it was created with.
        auto it = keys_.find(Lower(full));
        if (it != keys_.end()) {
            // Continuing from the stored spelling passes it on to new children: with "Software"
            // present, creating "SOFTWARE\DVR" stores "Software\DVR" below the root.
            full = it->second.path;
        } else {
            add(full);
        }
    }
    return true;
}

bool SettingsTree::DeleteKey(RegistryRoot root, std::string_view path) {
    if (SplitPath(path).empty()) return false;
    auto full = FullPath(root, path);
    if (!full) return false;
    std::string lower = Lower(*full);
    auto it = keys_.find(lower);
    if (it == keys_.end()) return false;
    // The closing backslash keeps siblings out: deleting "dvr" must take "dvr\x" but not "dvr2".
    std::string prefix = lower + '\\';
    // Searched from the prefix, not from the entry after the key, because "dvr2" sorts between
    // "dvr" and "dvr\" ('2' is below the backslash in ASCII).
    auto end = keys_.lower_bound(prefix);
    while (end != keys_.end() && end->first.compare(0, prefix.size(), prefix) == 0) ++end;
    // The key sorts before its children, which sit together right behind it
    // among all keys that start with its path.
    keys_.erase(it);
    // Erasing the key left `end` valid, as a map erase invalidates iterators to the erased entry
    // alone. Without sub-keys this range is empty.
    keys_.erase(keys_.lower_bound(prefix), end);
    return true;
}

std::vector<std::string> SettingsTree::SubKeyNames(RegistryRoot root, std::string_view path) const {
    std::vector<std::string> names;
    auto full = FullPath(root, path);
    if (!full) return names;
    std::string prefix = Lower(*full) + '\\';
    for (auto it = keys_.lower_bound(prefix);
         it != keys_.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
        // Another backslash after the prefix marks a deeper descendant: below "software\",
        // "software\dvr" is listed and "software\dvr\x" is not. The name comes from the stored
        // path to keep its spelling.
        if (it->first.find('\\', prefix.size()) == std::string::npos) names.push_back(LastComponent(it->second.path));
    }
    return names;
}

std::vector<std::string> SettingsTree::ValueNames(RegistryRoot root, std::string_view path) const {
    std::vector<std::string> names;
    if (const Key* k = Find(root, path)) {
        // Sorted by lower-case name; the default value, if set, comes first as an empty name.
        for (const auto& [lower, v] : k->values) names.push_back(v.name);
    }
    return names;
}

std::optional<SettingValue> SettingsTree::GetValue(RegistryRoot root, std::string_view path,
                                                   std::string_view name) const {
    const Key* k = Find(root, path);
    if (!k) return std::nullopt;
    auto it = k->values.find(Lower(name));
    if (it == k->values.end()) return std::nullopt;
    return it->second.value;
}

bool SettingsTree::SetValue(RegistryRoot root, std::string_view path, std::string_view name, SettingValue value) {
    if (name.size() > 16383) return false;
    // KeyExists reports a root even when it has no entry yet, so the entry is made here. A missing
    // key below a root is not created and the call fails.
    if (SplitPath(path).empty()) CreateKey(root, path);
    Key* k = Find(root, path);
    if (!k) return false;
    std::string lower = Lower(name);
    auto it = k->values.find(lower);
    if (it != k->values.end()) {
        // Just the value is replaced; the name keeps the spelling of its first write.
        it->second.value = std::move(value);
    } else {
        k->values.emplace(lower, Value{std::string(name), std::move(value)});
    }
    return true;
}

bool SettingsTree::DeleteValue(RegistryRoot root, std::string_view path, std::string_view name) {
    Key* k = Find(root, path);
    return k && k->values.erase(Lower(name)) != 0;
}

// Map order puts a key before its descendants and gives the same text for the same content. Keys
// without values get a section too, or they would be lost on the next load.
std::string SettingsTree::Serialize() const {
    std::string out = "; Velmora settings\n";
    for (const auto& [lower, key] : keys_) {
        out += "\n[";
        out += key.path;
        out += "]\n";
        for (const auto& [vlower, v] : key.values) {
            if (v.name.empty()) {
                out += '@';
            } else {
                AppendQuoted(out, v.name);
            }
            out += '=';
            if (v.value.type == SettingValue::Type::String) {
                AppendQuoted(out, v.value.text);
            } else {
                char buf[24];
                // The cast writes negative numbers as their 32-bit pattern, so -1 becomes
                // "dword:ffffffff". That is 14 characters and the terminator, well within the
                // buffer.
                std::snprintf(buf, sizeof buf, "dword:%08x", static_cast<std::uint32_t>(v.value.number));
                out += buf;
            }
            out += '\n';
        }
    }
    return out;
}

// Fills a local tree and returns it only when every line was accepted, so a caller never gets half
// a file.
std::optional<SettingsTree> SettingsTree::Parse(std::string_view text, std::string* error) {
    SettingsTree tree;
    std::optional<RegistryRoot> root;
    std::string path;
    std::size_t lineNo = 0;
    // Captures lineNo by reference, so the message names the line being read when it is called.
    auto fail = [&](const char* why) -> std::optional<SettingsTree> {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
        return std::nullopt;
    };
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) eol = text.size();
        std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNo;
        // Accepts files with CRLF line ends.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;

        if (line[0] == '[') {
            // A lone "[" fails here too, so the line has at least two characters when 2 is
            // subtracted below. Only the last bracket closes the section, which lets a key name
            // contain "]".
            if (line.back() != ']') return fail("unterminated section");
            std::string_view inner = line.substr(1, line.size() - 2);
            std::size_t slash = inner.find('\\');
            // Without a backslash the whole text is the root name and the path stays empty.
            root = RootFromName(inner.substr(0, slash));
            if (!root) return fail("unknown root");
            path = slash == std::string_view::npos ? std::string() : std::string(inner.substr(slash + 1));
            // A repeated section finds its key already there, so its values are merged and a later
            // value replaces an earlier one.
            if (!tree.CreateKey(*root, path)) return fail("invalid key name");
            continue;
        }

        if (!root) return fail("value outside a section");
        std::size_t p = 0;
        std::string name;
        if (line[0] == '@') {
            // Leaves the name empty, which is how the default value is stored.
            p = 1;
        } else if (!ReadQuoted(line, p, name)) {
            return fail("malformed value name");
        }
        if (p >= line.size() || line[p] != '=') return fail("missing '='");
        ++p;
        SettingValue value;
        if (p < line.size() && line[p] == '"') {
            std::string s;
            if (!ReadQuoted(line, p, s)) return fail("malformed text value");
            value = SettingValue::String(std::move(s));
        } else if (line.substr(p, 6) == "dword:") {
            p += 6;
            std::uint32_t n = 0;
            std::size_t digits = 0;
            // Takes one to eight digits: "2a" gives 2 * 16 + 10 = 42, and "ffffffff" becomes -1 in
            // the conversion below. A ninth digit is left over and fails as trailing characters.
            while (p < line.size() && HexDigit(line[p]) >= 0 && digits < 8) {
                n = n * 16 + static_cast<std::uint32_t>(HexDigit(line[p]));
                ++p;
                ++digits;
            }
            if (digits == 0) return fail("malformed integer value");
            value = SettingValue::Int32(static_cast<std::int32_t>(n));
        } else {
            return fail("unknown value type");
        }
        if (p != line.size()) return fail("trailing characters");
        if (!tree.SetValue(*root, path, name, std::move(value))) return fail("invalid value");
    }
    return tree;
}

}  // namespace platform
