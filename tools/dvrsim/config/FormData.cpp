/*
 * Splits a multipart/form-data body into its named parts. ParseFormData gets the boundary from
 * FormBoundary, then moves one position through the body from delimiter to delimiter, cutting out
 * each part's headers and content and asking PartName for the field name. The content type and the
 * part dispositions share one parameter parser. Parsing is strict: the first violation ends it
 * with false and a reason, and parts may then already hold those read before it, so callers must
 * go by the return value.
 */
#include "config/FormData.h"

#include <cctype>
#include <optional>

namespace dvrsim {

namespace {

// Returns false so that a caller can report and leave in one statement; error may be null when no
// reason is wanted.
bool Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return false;
}

// Strips spaces and tabs only, so a stray CR or LF stays in the text and fails the token check
// later.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
}

// The cast matters because isalnum is undefined for negative char values, which bytes from 0x80 up
// can be.
bool TokenChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsToken(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (!TokenChar(c)) return false;
    }
    return true;
}

struct Parameter {
    std::string name;
    std::string value;
};

// "type; name=value; name="quoted value"" into the type and its parameters;
// nullopt when the text does not follow that form.
std::optional<std::vector<Parameter>> ParseParameters(std::string_view text, std::string_view& type) {
    std::vector<Parameter> out;
    std::size_t semicolon = text.find(';');
    // The type is a view into text, so it is valid only as long as the caller's text is.
    type = Trim(text.substr(0, semicolon));
    std::size_t pos = semicolon == std::string_view::npos ? text.size() : semicolon + 1;
    while (pos < text.size()) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
        const std::size_t equals = text.find('=', pos);
        if (equals == std::string_view::npos) return std::nullopt;
        Parameter p;
        p.name = std::string(Trim(text.substr(pos, equals - pos)));
        // Also catches a parameter without "=": in "a; b; c=d" the search runs on to the later
        // "=", and the name becomes "b; c", which is no token.
        if (!IsToken(p.name)) return std::nullopt;
        pos = equals + 1;
        if (pos < text.size() && text[pos] == '"') {
            ++pos;
            bool closed = false;
            while (pos < text.size()) {
                char c = text[pos++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // A backslash takes the next character literally, so "a\"b" in quotes yields a"b,
                // and a semicolon inside quotes does not end the value.
                if (c == '\\') {
                    if (pos >= text.size()) return std::nullopt;
                    c = text[pos++];
                }
                p.value.push_back(c);
            }
            if (!closed) return std::nullopt;
        } else {
            const std::size_t end = text.find(';', pos);
            p.value = std::string(Trim(text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos)));
            // An unquoted value must be a token, which also refuses an empty one; an empty value
            // has to be written as "".
            if (!IsToken(p.value)) return std::nullopt;
            pos = end == std::string_view::npos ? text.size() : end;
        }
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
        if (pos < text.size()) {
            if (text[pos] != ';') return std::nullopt;
            ++pos;
        }
        out.push_back(std::move(p));
    }
    return out;
}

// Allows characters that tokens do not, such as '=', '/' and the space, so a boundary with one of
// these must arrive quoted. CR and LF are excluded, which keeps a delimiter on one line.
bool BoundaryChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || std::string_view("'()+_,-./:=? ").find(c) != std::string_view::npos;
}

// Skips the transport padding after a delimiter.
void SkipPadding(std::string_view body, std::size_t& pos) {
    while (pos < body.size() && (body[pos] == ' ' || body[pos] == '\t')) ++pos;
}

// The disposition's name, when the part's headers are well formed and carry
// a form-data disposition with one.
std::optional<std::string> PartName(std::string_view headers, std::string* error) {
    std::optional<std::string> name;
    std::size_t pos = 0;
    while (pos < headers.size()) {
        std::size_t end = headers.find("\r\n", pos);
        if (end == std::string_view::npos) end = headers.size();
        const std::string_view line = headers.substr(pos, end - pos);
        pos = end + 2;
        const std::size_t colon = line.find(':');
        // A continuation line that starts with a space fails here too, as a space is no token
        // character.
        if (colon == std::string_view::npos || !IsToken(line.substr(0, colon))) {
            Fail(error, "a part's header line is malformed");
            return std::nullopt;
        }
        // Other headers only need a well-formed name; their values are not looked at.
        if (!EqualNoCase(line.substr(0, colon), "Content-Disposition")) continue;
        if (name) {
            Fail(error, "a part has two dispositions");
            return std::nullopt;
        }
        std::string_view type;
        auto parameters = ParseParameters(line.substr(colon + 1), type);
        if (!parameters || !EqualNoCase(type, "form-data")) {
            Fail(error, "a part's disposition is no form-data");
            return std::nullopt;
        }
        for (const Parameter& p : *parameters) {
            // Compares the whole parameter name, so "filename" does not count. An empty name is
            // accepted, and of several the last one wins.
            if (EqualNoCase(p.name, "name")) name = p.value;
        }
        if (!name) {
            Fail(error, "a part's disposition names no field");
            return std::nullopt;
        }
    }
    if (!name) Fail(error, "a part has no disposition");
    return name;
}

}  // namespace

// Returns an empty string for every failure, which is unambiguous because an empty boundary is
// itself refused. Two boundary parameters are refused too, rather than picking one.
std::string FormBoundary(std::string_view contentType) {
    std::string_view type;
    auto parameters = ParseParameters(contentType, type);
    if (!parameters || !EqualNoCase(type, "multipart/form-data")) return {};
    std::optional<std::string> boundary;
    for (const Parameter& p : *parameters) {
        if (!EqualNoCase(p.name, "boundary")) continue;
        if (boundary) return {};
        boundary = p.value;
    }
    if (!boundary || boundary->empty() || boundary->size() > 70 || boundary->back() == ' ') return {};
    for (char c : *boundary) {
        if (!BoundaryChar(c)) return {};
    }
    return *boundary;
}

bool ParseFormData(std::string_view contentType, std::string_view body, std::vector<FormPart>& parts,
                   std::string* error) {
    parts.clear();
    const std::string boundary = FormBoundary(contentType);
    if (boundary.empty()) return Fail(error, "no multipart/form-data content type with a valid boundary");
    const std::string dash = "--" + boundary;
    const std::string delimiter = "\r\n" + dash;

    std::size_t pos = 0;
    // Only a delimiter at the very start of the body lacks the CRLF in front. Otherwise the text
    // before the first full delimiter is skipped as a preamble.
    if (body.substr(0, dash.size()) == dash) {
        pos = dash.size();
    } else {
        const std::size_t first = body.find(delimiter);
        if (first == std::string_view::npos) return Fail(error, "the body does not open with its boundary");
        pos = first + delimiter.size();
    }
    // Each round starts with pos just behind a delimiter. pos never passes body.size(), which
    // substr needs in order not to throw.
    for (;;) {
        if (body.substr(pos, 2) == "--") {
            pos += 2;
            SkipPadding(body, pos);
            // After the close delimiter the body may end or go on with a line end; whatever
            // follows that line end is ignored.
            if (pos != body.size() && body.substr(pos, 2) != "\r\n")
                return Fail(error, "the close delimiter is followed by more than a line end");
            if (parts.empty()) return Fail(error, "the form has no part");
            return true;
        }
        SkipPadding(body, pos);
        // This also stops a longer word that merely begins with the boundary: with the boundary
        // "ab", a line "--abc" fails here.
        if (body.substr(pos, 2) != "\r\n") return Fail(error, "a delimiter is followed by more than a line end");
        pos += 2;

        FormPart part;
        // A part without headers has its blank line right here; searching for a double line end
        // instead could run on into the content. PartName then refuses the part for having no
        // disposition.
        if (body.substr(pos, 2) == "\r\n") {
            pos += 2;
        } else {
            const std::size_t end = body.find("\r\n\r\n", pos);
            if (end == std::string_view::npos) return Fail(error, "a part's headers do not end");
            part.headers = std::string(body.substr(pos, end - pos));
            pos = end + 4;
        }
        auto name = PartName(part.headers, error);
        // PartName has already stored the reason, so it is not overwritten here.
        if (!name) return false;
        part.name = std::move(*name);

        // The CRLF before the next boundary belongs to the delimiter, so "abc", CRLF, "--ab" gives
        // the content "abc" without a line end. The bytes are copied unchanged.
        const std::size_t next = body.find(delimiter, pos);
        if (next == std::string_view::npos) return Fail(error, "the form has no close delimiter");
        part.content = std::string(body.substr(pos, next - pos));
        parts.push_back(std::move(part));
        pos = next + delimiter.size();
    }
}

}  // namespace dvrsim
