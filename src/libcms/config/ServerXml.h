#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "libcms/config/CmsConfig.h"
#include "libcms/config/ConfigError.h"

// server.xml, a profile's DVR list, backup settings and password header. The
// caller passes the full path (the profile's folder and "server.xml").
//
// Neither function throws. A conversion error (a required attribute missing,
// a number that is not one), a file that is not XML or cannot be read or
// written comes back as the Failed / false result, with the details in
// `error` when the caller passes one (ConfigError::Message() is the text to
// show). Runs on the caller's thread; nothing locks the file, the last saver
// decides its content.

namespace cms {

enum class ServerLoad {
    Read,          // the record holds the file's content
    NoFile,        // nothing at the path; the record is cleared
    WrongRoot,     // the root element is not "PROFILE" (or there is none); the record is cleared
    BadArguments,  // empty path or no record
    Failed,        // see `error`; the record holds what was read before the fault
};

}  // namespace cms

// Clears the whole record first, whatever the result, so no caller is left
// with another profile's data. DVR passwords come back in the clear; one that
// cannot be opened with this user's key reads as empty with its stored form
// kept in SEALED_PASSWD (SaveDataToXml writes it back as it was), and `error`
// then carries the warning SecretUnreadable, naming those DVRs, beside the
// result Read. Profile passwords in a hash form are read whole. Slots fill from
// 0 in the order of the file; at most 64 are read, the count is cut there, and
// a camera, input or output whose "NO" lies outside 0 to 63 is skipped.
cms::ServerLoad LoadDataFromXml(const std::string& path, CMS_CONFIG* config, cms::ConfigError* error = nullptr);

// Writes every slot whose UUID is not empty, in slot order, and the backup
// settings, replacing the file atomically with mode 0600. Profile passwords
// are written as hashes and DVR passwords sealed (see ProfilePassword.h and
// DvrSecretBox.h); a clear profile password in the record is replaced by its
// hash once the file is written. False for an empty path, no record or a
// failure (see `error`); the old file then stays as it was.
bool SaveDataToXml(const std::string& path, CMS_CONFIG* config, cms::ConfigError* error = nullptr);

// The same for the file's text in memory: what LoadDataFromXml reads once
// it has the file's bytes (never NoFile), and the text SaveDataToXml would
// write (nullopt on a failure).
cms::ServerLoad LoadDataFromXmlText(std::string_view text, CMS_CONFIG* config, cms::ConfigError* error = nullptr);
std::optional<std::string> SaveDataToXmlText(CMS_CONFIG* config, cms::ConfigError* error = nullptr);
