#pragma once

#include <optional>
#include <string>

#include "platform/Guid.h"
#include "platform/HResult.h"

namespace platform {

// The detail of a failed COM call that an object leaves for its caller on the
// calling thread: which class (guid), a source ProgID and a description. One
// record per thread; setting replaces it, taking clears it.
struct ErrorInfo {
    GUID guid{};
    std::string source;
    std::string description;
    std::string helpFile;
    DWORD helpContext = 0;
};

void SetErrorInfo(std::optional<ErrorInfo> info);
std::optional<ErrorInfo> GetErrorInfo();

}  // namespace platform
