#pragma once

#include <filesystem>
#include <string>

// Which version is installed, where its data live and which language the
// programs speak. velmora, fennick and quillet all call these, so they find
// the same folder and speak the same language. Main thread of each program.

// A value of the installed product's uninstall key (HKEY_LOCAL_MACHINE
// "SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Velmora"); empty when
// the key or the value is missing.
std::string ReadUninstallValue(const std::string& name);

// The installed version ("Version"); "99.99S99" when it is empty or missing.
std::string GetProductVersion();

// The name of the installed version's data folder: "Version" cut before the
// last of the capital letters A, B, C, P, R; "99.99" when there is none or it
// stands among the first three characters.
std::string GetVersionFolderName();

// The build date ("BuildDate"); "YYYY-MM-DD" when it is empty or missing.
std::string GetBuildDate();

// velmora's "CMS Version" setting (HKEY_CURRENT_USER
// "SOFTWARE\DVR\DVR\Velmora200"): the version whose data folder was last
// brought up to date; "0.0" when not stored, empty when the key cannot be
// opened.
std::string GetStoredCmsVersion();

// Writes a text value of velmora's settings key. False, writing nothing, for
// an empty text; true otherwise (a key that cannot be opened is not an error).
bool WriteSettingString(const std::string& name, const std::string& text);

// The user-interface language to apply, 1 to 10, from velmora's "Language"
// setting. A missing value means 1. A value that is not an index 1 to 10
// (not a decimal number, out of range, or not a text) is replaced by 1, and
// "1" is written back.
int GetLanguageIndex();

// The data folder of the installed version: the user's application-data
// folder, then Velmora, then GetVersionFolderName(). The caller creates it.
std::filesystem::path GetVersionDataFolder();
