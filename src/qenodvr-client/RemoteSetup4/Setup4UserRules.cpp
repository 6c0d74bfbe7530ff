/*
 * Works out the permission boxes of an account for one camera and maps grid columns to fields of
 * the permission record. UserTypeCells gives both the check and the enabled state for a newly
 * chosen type, while UserShownEnables gives only the enabled state, leaving the checks to the
 * stored permissions. Nothing here keeps state.
 */
#include "qenodvr-client/RemoteSetup4/Setup4UserRules.h"

#include "qenodvr-client/RemoteSetup4/Setup4Rules.h"

namespace remotesetup4 {

namespace {

bool UserKnownCamera(int type) { return type >= kAnalog && type <= kOtherCamera; }

}  // namespace

UserCells UserTypeCells(bool admin, int cameraType, const DvrSecurity& security) {
    UserCells cells{};
    const bool none = cameraType == kNoCamera;
    // The administrator case comes before the type check, so even an unknown camera type gets
    // every box checked and locked.
    if (admin) {
        for (UserCell& c : cells) c = {true, false};
        if (none) cells[kRemoteMonitor].checked = cells[kLocalMonitor].checked = false;
        return cells;
    }
    if (!UserKnownCamera(cameraType)) return cells;
    const bool monitorPassword = security.MonitorPasswd == 1;
    const bool playbackPassword = security.PlaybackPasswd == 1;
    cells[kRemoteMonitor] = none ? UserCell{false, false} : UserCell{true, true};
    // With a camera present, a monitor password leaves the box open but unchecked; without one,
    // local viewing is checked and locked.
    cells[kLocalMonitor] = none ? UserCell{false, false} : monitorPassword ? UserCell{false, true} : UserCell{true, false};
    cells[kLocalPlayback] = cells[kLocalExport] = playbackPassword ? UserCell{false, true} : UserCell{true, false};
    cells[kRemoteControl] = {false, !none};
    cells[kRemotePlayback] = {false, true};
    return cells;
}

std::array<bool, kUserColumns> UserShownEnables(bool admin, int cameraType, const DvrSecurity& security) {
    std::array<bool, kUserColumns> enabled{};
    if (admin) return enabled;
    enabled.fill(true);
    const bool monitorPassword = security.MonitorPasswd == 1;
    // Without a monitor password this box stays locked whatever the camera type. Unlike
    // UserTypeCells, an unknown type is handled here like a present camera.
    if (!monitorPassword) enabled[kLocalMonitor] = false;
    if (cameraType == kNoCamera) {
        enabled[kRemoteMonitor] = false;
        if (monitorPassword) enabled[kLocalMonitor] = false;
        enabled[kRemoteControl] = false;
    }
    if (security.PlaybackPasswd != 1) enabled[kLocalPlayback] = enabled[kLocalExport] = false;
    return enabled;
}

UserOptionCells UserTypeOptions(bool admin, const DvrSecurity& security, bool dialog) {
    if (admin) return {{true, false}, {true, false}};
    const bool playbackPassword = security.PlaybackPasswd == 1;
    UserOptionCells cells;
    cells.dialIn = {false, true};
    cells.exportLog = playbackPassword ? UserCell{false, true} : UserCell{!dialog, false};
    return cells;
}

// An unknown column reads as 0, and SetUserPermission ignores it. Both switches must pair the same
// column with the same field.
int32_t UserPermission(const _PermOfCam& perm, int column) {
    switch (column) {
    case kRemoteMonitor: return perm.RemoteMonitor_Attr;
    case kRemotePlayback: return perm.RemotePlayback_Attr;
    case kRemoteControl: return perm.Control_Attr;
    case kLocalMonitor: return perm.LocalMonitor_Attr;
    case kLocalPlayback: return perm.LocalPlayback_Attr;
    case kLocalExport: return perm.Export_Attr;
    default: return 0;
    }
}

void SetUserPermission(_PermOfCam& perm, int column, bool value) {
    const int32_t v = value ? 1 : 0;
    switch (column) {
    case kRemoteMonitor: perm.RemoteMonitor_Attr = v; break;
    case kRemotePlayback: perm.RemotePlayback_Attr = v; break;
    case kRemoteControl: perm.Control_Attr = v; break;
    case kLocalMonitor: perm.LocalMonitor_Attr = v; break;
    case kLocalPlayback: perm.LocalPlayback_Attr = v; break;
    case kLocalExport: perm.Export_Attr = v; break;
    default: break;
    }
}

}  // namespace remotesetup4
