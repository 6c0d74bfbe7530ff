/*
 * Checks device commands, sends them over the link and posts their outcomes to the stream's
 * window. RunStreamCommand either drops a command whose argument is out of range, or sends it and
 * reports the resulting status. A command destroyed before either happens reports a network error
 * from its destructor, and one shared flag keeps each command to a single post at most.
 */
#include "tovik/live/stream/StreamCommands.h"

#include "platform/HiddenWindow.h"
#include "tovik/typelib/RemoteTypes.h"

namespace tovik {

bool CommandArgumentValid(long code, long argument) {
    if (code == kCommandPreset) return argument >= 1;
    // Codes from kCommandDoInfo upward count as outputs: argument 0 passes here as a duration but
    // fails below as a speed.
    if (code >= kCommandDoInfo) return argument >= 0;
    return argument >= kMinCommandSpeed && argument <= kMaxCommandSpeed;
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
        // Without Drop, the destructor would post a network error for a command that was never
        // sent.
        command.Drop();
        return;
    }
    const bool output = command.code >= kCommandDoInfo;
    const std::string path = output ? DoCommandPath(command.target, command.code, command.argument)
                                    : PtzCommandPath(command.target, command.code, command.argument);
    command.Report(SendDeviceCommand(link, command.host, command.port, path, command.user, command.password));
}

}  // namespace tovik
