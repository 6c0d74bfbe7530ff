#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <tinyxml.h>

#include "platform/HResult.h"

// The settings of a camera element ("supervision\dvrinfo\camera\cam": the
// layout of generation 3 from API 1.40 and of generation 4) as named texts:
// where each lives below the element and how the client's small decimal
// codes stand for the tree's words. Both generations' camera members answer
// through here and add their own settings around it.
namespace tovik::setup::camtree {

// One direction of a translation table; a value the table lacks takes
// `otherwise` (null: the value passes unchanged).
struct Word {
    const char* from;
    const char* to;
};
const char* Translate(const char* value, std::span<const Word> table, const char* otherwise);

// An answer that passes unchanged: nothing when the tree lacks it, or
// E_FAIL where `missingFails`.
HRESULT Plain(const char* value, bool missingFails, std::string* pVal);

// What a generation does differently on top of the shared settings.
struct Generation {
    // The no-event modes "none" and "all" are known words (generation 4);
    // otherwise only "frame_rate" is.
    bool noneAndAllModes = false;
    // An analog camera's own settings after its signal and quality; nullopt
    // for an attribute that is none of them.
    std::function<std::optional<HRESULT>(const std::string& attr, std::string* pVal)> analogRead;
    std::function<void(const std::string& attr, const std::string& value)> analogWrite;
    // The settings after those every class has; nullopt for none of them.
    std::function<std::optional<HRESULT>(const std::string& attr, std::string* pVal)> laterRead;
};

// Camera `index`'s answer to `attr`, its class (as the generation names it)
// being `cls`: "camtype", an analog camera's signal, quality and own
// settings, another class's "ip_addr", then the settings every class has.
HRESULT GetCam(TiXmlDocument* doc, int index, std::string_view cls, const std::string& attr, std::string* pVal,
               const Generation& generation);
// The write of `attr`; a null camera takes none.
HRESULT SetCam(TiXmlDocument* doc, int index, std::string_view cls, const std::string& attr, const std::string& value,
               const Generation& generation);

}  // namespace tovik::setup::camtree
