#include "tovik/http/DeviceCommand.h"

#include "tovik/http/CRemoteLink.h"
#include "tovik/http/HttpLog.h"
#include "tovik/typelib/RemoteTypes.h"

namespace tovik {

namespace {

const char* const kWords[] = {"left",         "right",     "up",      "down",     "focus-near",
                              "focus-far",    "auto-focus", "zoom-in", "zoom-out", "autopan-start",
                              "autopan-stop", "preset",    "info",    "warn",     "error"};

// Result codes with which the device refuses a command; they are passed on
// as the status.
bool IsRefusal(int result) { return result == 1 || result == 3 || result == 4 || result == 7; }

}  // namespace

const char* DeviceCommandWord(long code) {
    if (code < kCommandLeft || code > kCommandDoError) return "";
    return kWords[code - kCommandLeft];
}

std::string PtzCommandPath(long camera, long code, long argument) {
    return "/qaxil/misc/ptz?channel=" + std::to_string(camera) + "&command=" + DeviceCommandWord(code) +
           "&arg0=" + std::to_string(argument);
}

std::string PtzStatusPath(long camera) {
    return "/qaxil/misc/ptz?channel=" + std::to_string(camera) + "&command=status&arg0=";
}

std::string DoCommandPath(long output, long code, long seconds) {
    return std::string("/qaxil/device/do?event-type=") + DeviceCommandWord(code) + "&control=trigger&do=" +
           std::to_string(output) + "&duration-sec=" + std::to_string(seconds);
}

long JudgeCommandReply(CRemoteLink* link, int httpStatus, bool* accept) {
    if (httpStatus == 401) return RMINFO_AUTH_ERROR;
    if (httpStatus != 200) return RMINFO_INFO_ERROR;
    int result = 0;
    if (!link->QueryResultCode(&result)) return RMINFO_UNKNOWN_ERROR;
    if (IsRefusal(result)) return result;
    *accept = true;
    return RMINFO_UPDATE_OK;
}

long CommandStatus(bool sent, int linkStatus, long judged) {
    if (sent) return RMINFO_UPDATE_OK;
    // Only a reply the judge refused reports the judge's status. A refused
    // reply that carried "RIZOD-Result: 309" (the link's -10) reports a
    // failed exchange, as every other link failure does.
    if (linkStatus == LINK_E_REFUSED) return judged;
    return RMINFO_NETWORK_ERROR;
}

long SendDeviceCommand(CRemoteLink& link, const std::string& host, int port, const std::string& path,
                       const std::string& user, const std::string& password) {
    return SendDeviceCommand(link, host, port, path, user, password,
                             [](CRemoteLink* replying, int httpStatus, const char*, bool* accept) {
                                 return JudgeCommandReply(replying, httpStatus, accept);
                             });
}

long SendDeviceCommand(CRemoteLink& link, const std::string& host, int port, const std::string& path,
                       const std::string& user, const std::string& password, const CommandReplyJudge& judge) {
    // A reply that never reached the judge (the exchange broke, even one
    // whose headers said 309) is a failed exchange.
    long judged = RMINFO_NETWORK_ERROR;
    link.SetReplyCallback(
        [&](CRemoteLink* replying, void*, int httpStatus, const char* body, std::size_t, bool* accept) {
            judged = judge(replying, httpStatus, body, accept);
        },
        nullptr);
    const bool sent = link.Get(host, port, path, user, password, "");
    link.SetReplyCallback(nullptr, nullptr);
    const long status = CommandStatus(sent, link.LinkStatus(), judged);
    qCDebug(lcTovikHttp) << "command" << path.c_str() << "status" << status;
    return status;
}

}  // namespace tovik
