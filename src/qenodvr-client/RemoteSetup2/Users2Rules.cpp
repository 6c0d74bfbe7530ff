/*
 * Reads an account's texts into ticks and captions and packs the shown account back into ordered
 * name and value pairs. Reading is lenient: short or malformed text gives 0 or an unticked box,
 * not an error.
 */
#include "qenodvr-client/RemoteSetup2/Users2Rules.h"

#include <algorithm>

namespace remotesetup2::users {

long LeadingNumber(const std::string& text) {
    long n = 0;
    // Stops at the first non-digit and after nine digits, so the result fits a 32-bit long: "30x"
    // gives 30, "-5" gives 0.
    for (std::size_t i = 0; i < text.size() && i < 9 && text[i] >= '0' && text[i] <= '9'; ++i) {
        n = n * 10 + (text[i] - '0');
    }
    return n;
}

bool Permitted(const std::string& permissions, int k) {
    // A string shorter than the camera count leaves the remaining cameras unticked.
    if (k < 0 || std::size_t(k) >= permissions.size()) return false;
    const char c = permissions[std::size_t(k)];
    return c >= '1' && c <= '9';
}

std::string PermissionText(const std::array<bool, kCameras>& boxes) {
    std::string text;
    for (bool b : boxes) text += b ? '1' : '0';
    return text;
}

std::optional<std::string> CameraCaption(const std::string& name) {
    if (name.empty()) return std::nullopt;
    // The limit counts bytes: four three-byte characters make 12, the cut moves back from 10 to 9,
    // and three characters remain.
    if (name.size() <= 10) return name;
    // The DVR's names are UTF-8: cut at a character's start.
    std::size_t cut = 10;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut) + "...";
}

bool NameBefore(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        // Compared as unsigned, so UTF-8 bytes above 0x7F sort after ASCII even where char is
        // signed.
        return static_cast<unsigned char>(lower(x)) < static_cast<unsigned char>(lower(y));
    });
}

std::vector<std::pair<std::string, std::string>> Writes(const Shown& shown, bool newLayout, bool remoteDo) {
    std::vector<std::pair<std::string, std::string>> out;
    const auto flag = [](bool b) { return std::string(b ? "1" : "0"); };
    // An untouched placeholder goes out as the empty password it stood for.
    out.emplace_back("passwd", shown.password == kPasswordPlaceholder ? std::string() : shown.password);
    out.emplace_back("dial", flag(shown.dial));
    out.emplace_back("play", flag(shown.play));
    if (newLayout) {
        out.emplace_back("expire_enable", flag(shown.expire));
        out.emplace_back("expire_day", std::to_string(shown.day));
    }
    out.emplace_back("admin", std::to_string(shown.type));
    if (remoteDo) out.emplace_back("remote_do_control", flag(shown.remoteDo));
    out.emplace_back("perm_monitor", PermissionText(shown.permissions[0]));
    out.emplace_back("perm_playback", PermissionText(shown.permissions[1]));
    out.emplace_back("perm_ptz", PermissionText(shown.permissions[2]));
    return out;
}

}  // namespace remotesetup2::users
