#pragma once

#include <string>

#include "libcms/config/CmsConfig.h"
#include "libcms/eventdb/EventTypes.h"

namespace platform {
class FormTexts;
}

// The texts a list shows for one event row, in the language of the event
// form's table: the source, the message and the memo. DVR, camera, input and
// output names come from the profile's DVR slots; a row whose DVR or camera
// lies outside them (velmora's own rows carry -1) gets empty names.
namespace cmsmain {

struct EventRowTexts {
    std::string event;    // USER_Event: "DVR", "CMS" or "Lobby"
    std::string message;  // USER_Message
    std::string memo;     // USER_Memo: Value4, empty for "(null)"
};

EventRowTexts TextsForRow(const cms::EventRow& row, const platform::FormTexts& texts,
                          const DVR_LIST* dvrs = nullptr);

}  // namespace cmsmain
