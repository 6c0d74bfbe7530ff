#pragma once

#include <string>

#include "libcms/eventdb/EventTypes.h"

namespace platform {
class FormTexts;
}

// The texts a list shows for one event row, in the language of the event
// form's table: the source, the message and the memo. Lobby rows (the
// profile manager's) get their messages here; the messages of the DVR and
// velmora event rows come with the event log windows.
namespace cmsmain {

struct EventRowTexts {
    std::string event;    // USER_Event: "DVR", "CMS" or "Lobby"
    std::string message;  // USER_Message
    std::string memo;     // USER_Memo: Value4, empty for "(null)"
};

EventRowTexts TextsForRow(const cms::EventRow& row, const platform::FormTexts& texts);

}  // namespace cmsmain
