#pragma once

#include <string>

#include "libcms/config/CmsConfigSet.h"
#include "libcms/config/ConfigError.h"

// Velmora.xml, a profile's screens, saved views, alarm-server settings and
// alarm rules. The caller passes the full path (the profile's folder and
// "Velmora.xml").
//
// None of these functions throws. A conversion error (a required attribute
// missing, a number or flag that is not one) or a file that is not XML or
// cannot be read or written comes back as Failed, with the details in `error`
// when the caller passes one (ConfigError::Message() is the text to show).
// Runs on the caller's thread; only velmora writes the file.

namespace cms {

// The readers' results; callers compare the numbers as well as the names.
enum class ConfigSetLoad : int {
    Read = 0,
    BadArguments = 1,   // empty path or no record
    NoFile = 2,         // nothing at the path
    NoRoot = 3,         // the document holds no element
    UnknownLayout = 4,  // an "AP" or "QUICK_SELECT_TAG" holds a child of another layout
    Failed = 5,         // see `error`
};

enum class ConfigSetSave : int {
    Written = 0,
    BadArguments = 1,
    Failed = 2,  // see `error`; the old file stays as it was
};

// A file is bounded like any outside input: views, alarm rules and the events
// of one rule beyond these counts are skipped.
constexpr std::size_t kMaxSavedViews = 1024;  // over all screens
constexpr std::size_t kMaxAlarmRules = 1024;
constexpr std::size_t kMaxRuleEvents = 1024;

}  // namespace cms

// Both readers clear the record first, whatever the result, so a fallback
// from one layout to the other never doubles a screen and no caller keeps
// another profile's views. On UnknownLayout and Failed the record holds what
// was read before the fault. Windows, groups, steps and rows beyond the
// record's arrays, and "VALUE" pieces beyond 64, are skipped.

// The current layout (views as "QUICK_SELECT_TAG").
cms::ConfigSetLoad LoadConfigSetFromXml(const std::string& path, CMS_CONFIG_SET* set,
                                        cms::ConfigError* error = nullptr);

// The older layout (views as "POS_SET" directly under "AP"); never returns
// UnknownLayout.
cms::ConfigSetLoad LoadConfigSetFromXmlV1(const std::string& path, CMS_CONFIG_SET* set,
                                          cms::ConfigError* error = nullptr);

// Writes the whole record in the current layout, replacing the file
// atomically with mode 0600.
cms::ConfigSetSave SaveConfigSetToXml(const std::string& path, const CMS_CONFIG_SET* set,
                                      cms::ConfigError* error = nullptr);
