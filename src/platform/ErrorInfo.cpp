/*
 * Keeps one optional error record per thread; taking it empties the slot, so a second take gives
 * nullopt.
 */
#include "platform/ErrorInfo.h"

#include <utility>

namespace platform {

namespace {
thread_local std::optional<ErrorInfo> t_errorInfo;
}

void SetErrorInfo(std::optional<ErrorInfo> info) { t_errorInfo = std::move(info); }

std::optional<ErrorInfo> GetErrorInfo() { return std::exchange(t_errorInfo, std::nullopt); }

}  // namespace platform
