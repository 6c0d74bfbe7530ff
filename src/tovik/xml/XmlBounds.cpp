#include "tovik/xml/XmlBounds.h"


namespace tovik {

namespace {

// The position after the first `end` at or after `from`; npos when none.
std::size_t After(std::string_view text, std::size_t from, std::string_view end) {
    std::size_t at = text.find(end, from);
    return at == std::string_view::npos ? at : at + end.size();
}

}  // namespace

bool XmlWithinBounds(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    if (text.size() > kMaxXmlReplyBytes) return false;
    int depth = 0;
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
            if (text[j - 1] != '/' && ++depth > kMaxXmlDepth) return false;
            i = j + 1;
        }
        if (i == std::string_view::npos) break;
    }
    return true;
}

}  // namespace tovik
