#pragma once

// PTZ and digital-output commands of the live stream: which arguments the
// session carries out, and the records that carry a command to the session
// thread and its outcome back. Codes, words, paths and the judgement of a
// reply are those of every device command (tovik/http/DeviceCommand.h).

#include <string>

#include "platform/Message.h"
#include "tovik/http/DeviceCommand.h"

class CRemoteLink;

namespace tovik {

// Whether the session carries the command out: a move needs a speed of
// 1..10, a preset a point of 1 or more, an output a duration of 0 or more.
bool CommandArgumentValid(long code, long argument);

// The outcome of one command, posted to the stream's window.
struct StreamCommandResult {
    long target = 0;  // camera or output
    long code = 0;
    long status = 0;
};

// One command on its way to the session thread. Whatever becomes of it,
// the stream hears of it exactly once: when it is destroyed before the
// session carried it out (the session ended first), it reports itself as a
// failed exchange to the window.
struct StreamCommand {
    StreamCommand(platform::WindowHandle window, UINT resultMessage, long code, long target, long argument,
                  std::string host, int port, std::string user, std::string password);
    ~StreamCommand();
    StreamCommand(const StreamCommand&) = delete;
    StreamCommand& operator=(const StreamCommand&) = delete;

    // Posts the outcome to the window; later calls and the destructor do
    // nothing more.
    void Report(long status);
    // The command is dropped without an outcome.
    void Drop() { reported_ = true; }

    const platform::WindowHandle window;
    const UINT resultMessage;
    const long code;
    const long target;
    const long argument;
    const std::string host;
    const int port;
    const std::string user;
    const std::string password;

private:
    bool reported_ = false;
};

// Sends the command over the link on the calling thread (the session
// thread) and reports its outcome.
void RunStreamCommand(CRemoteLink& link, StreamCommand& command);

}  // namespace tovik
