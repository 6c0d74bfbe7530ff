/*
 * Turns setup status codes into text identifiers and registers the English wording shown for them.
 * TextId picks an identifier from the code and the stage, and RegisterTexts fills a form class's
 * table with the same strings as keys, so a string changed in one has to change in the other.
 * ApiVersionNumber stands apart and shares nothing with them.
 */
#include "qenodvr-client/libqenodvr/SetupStatusTexts.h"

#include "platform/TextTable.h"
#include "tovik/typelib/SetupTypes.h"

namespace qenodvr::setupstatus {

// The first three codes read the same in both stages. Each of the others belongs to one stage and
// breaks out to the fallback in the other, so RMSETUP_LOAD_ERROR after a save gives "Unknow
// Error!".
const char* TextId(long code, Stage stage) {
    const bool load = stage == Stage::kLoad;
    switch (code) {
    case RMSETUP_UNKNOWN_ERROR: return "Unknown error occurred!";
    case RMSETUP_NETWORK_ERROR: return "Unable to connect to the server!";
    case RMSETUP_AUTH_ERROR: return "Unauthorized! username or password was invalid!";
    case RMSETUP_LOAD_ERROR:
        if (load) return "Unable to load server configuration!";
        break;
    case RMSETUP_LOAD_DENIED:
        if (load) return "Permission denied!";
        break;
    case RMSETUP_LOAD_DISABLED:
        if (load) return "The server has disabled the remote setup!";
        break;
    case RMSETUP_SAVE_ERROR:
        if (!load) return "Unable to save server configuration!";
        break;
    case RMSETUP_SAVE_DISABLED:
        if (!load) return "The server has disabled the remote setup!";
        break;
    case RMSETUP_SAVE_WRONG:
        if (!load) return "DVR deny to save server configuration!";
        break;
    case RMSETUP_SAVE_TYPEWRONG:
        if (!load) return "The config data type is wrong!";
        break;
    case RMSETUP_SAVE_INSETUP:
        if (!load) return "DVR is in setup status!";
        break;
    case RMSETUP_SAVE_WILLREBOOT:
        if (!load) return "The config data will reboot DVR!";
        break;
    case RMSETUP_SAVE_HASMODIFY:
        if (!load) return "DVR config has been changed!";
        break;
    case RMSETUP_SAVE_NOTMONITOR:
        if (!load) return "DVR isn't in monitor status!";
        break;
    default: break;
    }
    // The odd spelling is a lookup key, which RegisterTexts maps to "Unknown Error!"; the two must
    // match letter for letter.
    return load ? "Unable to connect to the server!" : "Unknow Error!";
}

void RegisterTexts(std::string_view formClass) {
    // The left string is the key and the right one is what is shown. Three keys get a different
    // wording, the others map to themselves.
    platform::RegisterTexts(formClass, {
        {"Unknown error occurred!", "Unknown error occurred!"},
        {"Unable to connect to the server!", "Unable to connect to the server!"},
        {"Unauthorized! username or password was invalid!", "Unauthorized! username or password was invalid!"},
        {"Unable to load server configuration!", "Unable to load server configuration!"},
        {"Permission denied!", "Permission denied!"},
        {"The server has disabled the remote setup!", "The server has disabled the remote setup!"},
        {"Unable to save server configuration!", "Unable to save server configuration!"},
        {"DVR deny to save server configuration!", "DVR denys to save server configuration!"},
        {"The config data type is wrong!", "Error when trying to save configuration on DVR"},
        {"DVR is in setup status!", "DVR is in setup status!"},
        {"DVR config has been changed!", "DVR config has been changed!"},
        {"DVR isn't in monitor status!", "DVR isn't in monitor status!"},
        {"Unknow Error!", "Unknown Error!"},
        // "The config data will reboot DVR!" has no entry: it shows in its
        // own wording.
    });
}

int ApiVersionNumber(std::string_view text) {
    // The length is tested before the character is read, so a short text is never read past its
    // end.
    auto digit = [&](std::size_t i) {
        return i < text.size() && text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : 0;
    };
    // Positions are fixed and the character at index 1 is skipped unchecked: "6.4" gives 640, an
    // empty text 0.
    return 100 * digit(0) + 10 * digit(2) + digit(3);
}

}  // namespace qenodvr::setupstatus
