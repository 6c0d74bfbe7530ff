/*
 * Formats printf-style texts in a fixed buffer, then logs them or returns them as a string.
 */
#include "dorvex/vq5/Vq5Log.h"

#include <cstdarg>
#include <cstdio>

Q_LOGGING_CATEGORY(lcVq5, "velmora.vq5")

namespace dorvex {

void Vq5DebugText(const char* fmt, ...) {
    char text[2048];
    va_list ap;
    va_start(ap, fmt);
    // Longer text is cut, but still ends with a zero.
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    qCDebug(lcVq5).noquote() << text;
}

std::string Vq5FormatText(const char* fmt, ...) {
    char text[2048];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    return text;
}

}  // namespace dorvex
