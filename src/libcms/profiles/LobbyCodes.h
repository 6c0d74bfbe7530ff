#pragma once

// The profile manager's rows in the lobby table of the root cmslog.mdb:
// param2 holds the code, param3 the detail, value3 the text.
namespace cms {

enum LobbyCode : int {
    kLobbyLogin = 1,           // detail: kLoginDetail*
    kLobbyNewProfile = 2,
    kLobbyEditProfile = 3,     // detail 1 edited, 2 renamed, 3 cancelled
    kLobbyDeleteProfile = 4,
    kLobbyImportProfile = 5,
    kLobbyExportProfile = 6,
    kLobbyAutoLogin = 7,
    kLobbyProgramClose = 8,
    kLobbyEnterMainScreen = 9,
    kLobbyProgramStart = 10,
};

enum LoginDetail : int {
    kLoginReadOnly = 1,       // opened at access level 2
    kLoginReadWrite = 2,      // opened at access level 1
    kLoginFailed = 3,
    kLoginWrongPassword = 4,
};

}  // namespace cms
