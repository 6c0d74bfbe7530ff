#pragma once

// The plain rules of the generation-2 users page: how an account's texts
// read into the page's boxes, how the list is ordered and what the page
// writes back for the account it shows. No widgets.

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace remotesetup2::users {

// Put into both password boxes for an account whose password reads empty:
// a box still holding it when the account is written means "unchanged".
inline constexpr const char* kPasswordPlaceholder = "Tq8mWz3hXa6cJv2pLs9e";
inline constexpr int kCameras = 16;
// The DVR keeps at most this many accounts.
inline constexpr int kMaxAccounts = 128;

// An attribute's number: its leading decimal digits, 0 for none.
long LeadingNumber(const std::string& text);
// A check box of a "0"/"1" attribute: ticked for a number other than 0.
inline bool Ticked(const std::string& text) { return LeadingNumber(text) != 0; }

// Camera k's box (from 0) of a permission string: ticked for a digit other
// than 0.
bool Permitted(const std::string& permissions, int k);
// Sixteen boxes as the permission string.
std::string PermissionText(const std::array<bool, kCameras>& boxes);

// A camera row's caption of the camera's name: whole up to 10 characters,
// else its first 10 and "..."; none for an empty name (the caption stays).
std::optional<std::string> CameraCaption(const std::string& name);

// The list's order: by user name, ignoring the case of ASCII letters.
bool NameBefore(const std::string& a, const std::string& b);

// What the page shows of an account, as it writes it back.
struct Shown {
    std::string name;
    std::string password;  // kPasswordPlaceholder: unchanged and empty
    bool dial = false, play = false;
    bool expire = false;
    int day = 365;
    int type = 0;
    bool remoteDo = false;
    std::array<std::array<bool, kCameras>, 3> permissions{};  // monitor, playback, camera control
};

// The account's writes in their order: "passwd", "dial", "play",
// "expire_enable" and "expire_day" (with the new layout), "admin",
// "remote_do_control" (when `remoteDo`), "perm_monitor", "perm_playback",
// "perm_ptz".
std::vector<std::pair<std::string, std::string>> Writes(const Shown& shown, bool newLayout, bool remoteDo);

}  // namespace remotesetup2::users
