#include "tovik/live/EventText.h"

#include <string>

#include "tovik/http/DvrParsers.h"
#include "tovik/util/TextConvert.h"

namespace tovik {

namespace {

constexpr std::size_t kMaxTypeBytes = 99;
constexpr std::size_t kMaxContentBytes = 199;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Walks the text the way the device writes it: literal parts separated by
// optional blanks.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    void SkipBlanks() {
        while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
    }

    // Blanks, then exactly `literal`.
    bool Expect(std::string_view literal) {
        SkipBlanks();
        if (text_.substr(pos_, literal.size()) != literal) return false;
        pos_ += literal.size();
        return true;
    }

    // Everything up to the next double quote, which is consumed; at most
    // `limit` bytes.
    bool Quoted(std::size_t limit, std::string_view& value) {
        const std::size_t end = text_.find('"', pos_);
        if (end == std::string_view::npos || end - pos_ > limit) return false;
        value = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        return true;
    }

    bool Digits() {
        SkipBlanks();
        if (pos_ < text_.size() && (text_[pos_] == '-' || text_[pos_] == '+')) ++pos_;
        const std::size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
        return pos_ > start;
    }

    bool Char(char c) {
        if (pos_ >= text_.size() || text_[pos_] != c) return false;
        ++pos_;
        return true;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

std::string CleanUtf8(std::string_view text) { return WideToUtf8(Utf8ToWide(text)); }

}  // namespace

bool ParseEventText(std::string_view text, EVENT_LOG_TEXT& out) {
    const std::size_t zero = text.find('\0');
    if (zero != std::string_view::npos) text = text.substr(0, zero);

    Reader r(text);
    std::string_view logType, eventType, content;
    if (!r.Expect("<log") || !r.Expect("log_type=\"") || !r.Quoted(kMaxTypeBytes, logType)) return false;
    if (!r.Expect("timestamp=\"") || !r.Digits() || !r.Char('.') || !r.Digits()) return false;
    if (!r.Expect("\"") || !r.Expect("event_type=\"") || !r.Quoted(kMaxTypeBytes, eventType)) return false;
    if (!r.Expect("content=\"") || !r.Quoted(std::string_view::npos, content)) return false;

    EVENT_LOG_TEXT result;
    result.logType = CleanUtf8(logType);
    // A longer text is kept up to the limit, cut after a whole character;
    // cut after cleaning, since each byte that is no UTF-8 becomes a
    // three-byte replacement character.
    result.content = CutUtf8Text(CleanUtf8(content), kMaxContentBytes);
    result.type = EVENT_ERROR;
    EventTypeFromWord(result.logType, result.type);
    result.source = HX_SYSTEM;
    EventSourceFromWord(CleanUtf8(eventType), result.source);
    out = std::move(result);
    return true;
}

}  // namespace tovik
