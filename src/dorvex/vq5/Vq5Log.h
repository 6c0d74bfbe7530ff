#pragma once

#include <QLoggingCategory>

#include <string>

// Diagnostic texts of the VQ5 reader, writer and check: they never reach a
// user; callers learn of failures through results and codes.
Q_DECLARE_LOGGING_CATEGORY(lcVq5)

namespace dorvex {

// Formats a diagnostic text (at most 2047 characters) and logs it.
void Vq5DebugText(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Formats the text of a runtime error, cut at 2047 characters.
std::string Vq5FormatText(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace dorvex
