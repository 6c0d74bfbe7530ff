#pragma once

#include <QLoggingCategory>

#include <string>
#include <string_view>

// Logging goes through Qt's categories: one per module, named
// "velmora.<module>", switched with QT_LOGGING_RULES. Each module declares its
// own category in its own folder; this one belongs to the platform layer.
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)

namespace platform {

// A URL as it may be logged: any "user:password@" part is replaced by "***@".
std::string RedactUrl(std::string_view url);

// Header lines as they may be logged: the values of Authorization,
// Proxy-Authorization and Cookie headers are replaced by "***".
std::string RedactHeaders(std::string_view headers);

}  // namespace platform
