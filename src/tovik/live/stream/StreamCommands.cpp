#include "tovik/live/stream/StreamCommands.h"

#include "platform/HiddenWindow.h"
#include "tovik/http/CRemoteLink.h"
#include "tovik/live/LiveLog.h"
#include "tovik/typelib/RemoteTypes.h"

namespace tovik {

namespace {

const char* const kWords[] = {"left",      "right",    "up",       "down",          "focus-near",
                              "focus-far", "auto-focus", "zoom-in", "zoom-out",     "autopan-start",
                              "autopan-stop", "preset",  "info",     "warn",          "error"};

// Result codes with which the device refuses a command; they are passed on
// as the status.
bool IsRefusal(int result) { return result == 1 || result == 3 || result == 4 || result == 7; }

}  // namespace

const char* StreamCommandWord(long code) {
    if (code < kCommandLeft || code > kCommandDoError) return "";
    return kWords[code - kCommandLeft];
}

std::string PtzCommandPath(long camera, long code, long argument) {
    return "/qaxil/misc/ptz?channel=" + std::to_string(camera) + "&command=" + StreamCommandWord(code) +
           "&arg0=" + std::to_string(argument);
}

std::string DoCommandPath(long output, long code, long seconds) {
    return std::string("/qaxil/device/do?event-type=") + StreamCommandWord(code) + "&control=trigger&do=" +
           std::to_string(output) + "&duration-sec=" + std::to_string(seconds);
}

bool CommandArgumentValid(long code, long argument) {
    if (code == kCommandPreset) return argument >= 1;
    if (code >= kCommandDoInfo) return argument >= 0;
    return argument >= kMinCommandSpeed && argument <= kMaxCommandSpeed;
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
    // A reply the judge refused; "RIZOD-Result: 309" only changes the
    // link's status, not who refused it.
    if (linkStatus == LINK_E_REFUSED || linkStatus == LINK_E_RESULT_309) return judged;
    return RMINFO_NETWORK_ERROR;
}

StreamCommand::StreamCommand(platform::WindowHandle window, UINT resultMessage, long code, long target,
                             long argument, std::string host, int port, std::string user, std::string password)
    : window(window),
      resultMessage(resultMessage),
      code(code),
      target(target),
      argument(argument),
      host(std::move(host)),
      port(port),
      user(std::move(user)),
      password(std::move(password)) {}

StreamCommand::~StreamCommand() {
    // Never carried out: the session ended before it came to this command.
    Report(RMINFO_NETWORK_ERROR);
}

void StreamCommand::Report(long status) {
    if (reported_) return;
    reported_ = true;
    platform::HiddenWindow::Post(window, resultMessage, 0, 0,
                                 platform::MakePayload<StreamCommandResult>(StreamCommandResult{target, code, status}));
}

void RunStreamCommand(CRemoteLink& link, StreamCommand& command) {
    if (!CommandArgumentValid(command.code, command.argument)) {
        command.Drop();
        return;
    }
    const bool output = command.code >= kCommandDoInfo;
    const std::string path = output ? DoCommandPath(command.target, command.code, command.argument)
                                    : PtzCommandPath(command.target, command.code, command.argument);
    long judged = RMINFO_UNKNOWN_ERROR;
    link.SetReplyCallback(
        [&judged](CRemoteLink* replying, void*, int httpStatus, const char*, std::size_t, bool* accept) {
            judged = JudgeCommandReply(replying, httpStatus, accept);
        },
        nullptr);
    const bool sent = link.Get(command.host, command.port, path, command.user, command.password, "");
    link.SetReplyCallback(nullptr, nullptr);
    const long status = CommandStatus(sent, link.LinkStatus(), judged);
    qCDebug(lcTovikLive) << "command" << path.c_str() << "status" << status;
    command.Report(status);
}

}  // namespace tovik
