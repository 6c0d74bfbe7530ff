#include "tovik/xml/XmlBounds.h"

#include <algorithm>

namespace tovik {

namespace {

// The position after the first `end` at or after `from`; npos when none.
std::size_t After(std::string_view text, std::size_t from, std::string_view end) {
    std::size_t at = text.find(end, from);
    return at == std::string_view::npos ? at : at + end.size();
}

// Whether an element's name may begin with the character, as the parser
// decides it: a letter, '_', or any byte of a multi-byte character.
bool StartsName(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u >= 127;
}

}  // namespace

int XmlNestingDepth(std::string_view text, int limit) {
    text = text.substr(0, text.find('\0'));
    int depth = 0;
    int deepest = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t open = text.find('<', i);
        if (open == std::string_view::npos) break;
        std::string_view rest = text.substr(open);
        if (rest.starts_with("<!--")) {
            i = After(text, open + 4, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            i = After(text, open + 9, "]]>");
        } else if (rest.starts_with("<?")) {
            // One parser ends a declaration or processing instruction at
            // its first '>', not at "?>": what follows that '>' is counted,
            // or tags hidden up to a later "?>" would nest unseen.
            i = After(text, open + 2, ">");
        } else if (rest.starts_with("<!")) {
            i = After(text, open + 2, ">");
        } else if (rest.starts_with("</")) {
            if (depth > 0) --depth;
            i = After(text, open + 2, ">");
        } else if (!StartsName(rest.size() > 1 ? rest[1] : '\0')) {
            // No element to the parser, which reads it up to its first '>'
            // with no quoted values: a quote in it hides nothing.
            i = After(text, open + 1, ">");
        } else {
            // A start tag: up to its closing '>' outside quoted values.
            std::size_t j = open + 1;
            char quote = 0;
            for (; j < text.size(); ++j) {
                char c = text[j];
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            if (j >= text.size()) break;
            if (text[j - 1] != '/') {
                deepest = std::max(deepest, ++depth);
                if (deepest > limit) return deepest;
            }
            i = j + 1;
        }
        if (i == std::string_view::npos) break;
    }
    return deepest;
}

bool XmlWithinBounds(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    return text.size() <= kMaxXmlReplyBytes && XmlNestingDepth(text, kMaxXmlDepth) <= kMaxXmlDepth;
}

}  // namespace tovik
