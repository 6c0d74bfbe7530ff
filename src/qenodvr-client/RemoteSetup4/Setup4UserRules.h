#pragma once

// The plain rules of the users page and the add-user dialog: which
// permission boxes an account type checks and which the operator may
// change, by the DVR's security switches and the camera's type. No widgets.

#include <array>

#include "tovik/typelib/SetupTypes.h"

namespace remotesetup4 {

// The grid's columns, in the order of the page's box table.
enum UserColumn : int {
    kRemoteMonitor = 0,
    kRemotePlayback = 1,
    kRemoteControl = 2,
    kLocalMonitor = 3,
    kLocalPlayback = 4,
    kLocalExport = 5,
};
inline constexpr int kUserColumns = 6;

// The stand-in a password box holds for the stored password, and its lower
// case form.
inline constexpr const char* kUserPasswordPlaceholder = "Tq8mWz3hXa6cJv2pLs9e";
inline constexpr const char* kUserPasswordPlaceholderLower = "tq8mwz3hxa6cjv2pls9e";

// The DVR's accounts are at most this many.
inline constexpr int kMaxUserAccounts = 128;

struct UserCell {
    bool checked = false;
    bool enabled = true;
    bool operator==(const UserCell&) const = default;
};
using UserCells = std::array<UserCell, kUserColumns>;

// One camera's boxes when the account type is chosen (`admin` or normal),
// for a camera of type `cameraType` (m_CameraType's codes) on a DVR with
// `security`. A type outside the codes leaves the boxes of the normal
// account's first step (nothing checked, all enabled).
UserCells UserTypeCells(bool admin, int cameraType, const DvrSecurity& security);

// Which of one camera's boxes the operator may change while an account of
// that type is shown.
std::array<bool, kUserColumns> UserShownEnables(bool admin, int cameraType, const DvrSecurity& security);

// "Dial In Access" and "Export Log" when the type is chosen; `dialog`: the
// add dialog, which leaves "Export Log" unchecked for a normal account
// where the page checks it.
struct UserOptionCells {
    UserCell dialIn;
    UserCell exportLog;
};
UserOptionCells UserTypeOptions(bool admin, const DvrSecurity& security, bool dialog);

// A permission's flag as the record holds it.
int32_t UserPermission(const _PermOfCam& perm, int column);
void SetUserPermission(_PermOfCam& perm, int column, bool value);

}  // namespace remotesetup4
