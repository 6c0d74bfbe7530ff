#include "cmsmain/EventTexts.h"

#include "platform/TextTable.h"

namespace cmsmain {

namespace {

constexpr std::size_t kEventMax = 20;
constexpr std::size_t kMessageMax = 1000;
constexpr std::size_t kMemoMax = 2000;

// Cuts a UTF-8 text to at most `max` characters.
std::string Cut(std::string text, std::size_t max) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (++characters > max) {
            text.resize(i);
            break;
        }
    }
    return text;
}

std::string LobbyMessage(const cms::EventRow& row, const platform::FormTexts& t) {
    const std::string& v = row.value3;
    switch (row.param2) {
        case 1: {
            std::string login = t.Format("IDS_43", {v});
            switch (row.param3) {
                case 1: return t.Format("IDS_44", {login});
                case 2: return t.Format("IDS_45", {login});
                case 3: return t.Format("IDS_46", {login});
                case 4: return t.Format("IDS_47", {login});
                default: return login;
            }
        }
        case 2: return t.Format("IDS_48", {v});
        case 3:
            switch (row.param3) {
                case 1: return t.Format("IDS_49", {v});
                case 2: return t.Format("IDS_50", {v});
                case 3: return t.Format("IDS_51", {v});
                default: return {};
            }
        case 4: return t.Format("IDS_52", {v});
        case 5: return t.Format("IDS_53", {v});
        case 6: return t.Format("IDS_54", {v});
        case 7: return t.Format("IDS_55", {v});
        case 8: return t("IDS_56");
        case 9: return t.Format("IDS_57", {v});
        case 10: return t("IDS_58");
        default: return {};
    }
}

}  // namespace

EventRowTexts TextsForRow(const cms::EventRow& row, const platform::FormTexts& texts) {
    EventRowTexts out;
    switch (row.param1) {
        case cms::kEventClassDvr: out.event = "DVR"; break;
        case cms::kEventClassCms: out.event = "CMS"; break;
        case cms::kEventClassLobby:
            out.event = texts("IDS_59");
            out.message = LobbyMessage(row, texts);
            break;
        default: break;
    }
    out.memo = row.Value4 == "(null)" ? std::string() : row.Value4;
    out.event = Cut(std::move(out.event), kEventMax);
    out.message = Cut(std::move(out.message), kMessageMax);
    out.memo = Cut(std::move(out.memo), kMemoMax);
    return out;
}

}  // namespace cmsmain
