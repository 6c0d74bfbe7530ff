/*
 * Runs each HTTP exchange on a worker thread while the calling thread keeps handling its events,
 * and hands back the judged result. Get and Post both end in Run, which tells them apart by a null
 * form and an empty target. The worker fills a block on Run's stack, and the calling thread takes
 * the result out of it after the join.
 */
#include "tovik/setup/ConfigLink.h"

#include <atomic>
#include <thread>

#include "platform/EventLoopWait.h"
#include "tovik/remote/RemoteSupport.h"
#include "tovik/xml/XmlBounds.h"

namespace tovik::setup {

ConfigLink::ConfigLink() {
    link_.SetWatchdogSeconds(30);
    // Nothing larger would pass the XML bounds anyway.
    link_.SetMaxReplyBytes(kMaxXmlReplyBytes);
}

void ConfigLink::ConnectTo(const std::string& host, long port, const std::string& user, const std::string& password) {
    host_ = host;
    port_ = port;
    user_ = user;
    password_ = password;
}

Exchange ConfigLink::Get(const std::string& path, LoadTarget target) { return Run(path, nullptr, target); }

Exchange ConfigLink::Post(const std::string& path, const ConfigForm& form) { return Run(path, &form, std::nullopt); }

Exchange ConfigLink::Run(const std::string& path, const ConfigForm* form, std::optional<LoadTarget> target) {
    struct Shared {
        Exchange exchange;
        int linkStatus = LINK_SUCCESS;
        std::atomic<bool> done{false};
        platform::WaitWakeup wakeup;
    } shared;

    // Host, port, user and password are copied on the calling thread, since an event handled
    // during the wait may call ConnectTo. form and shared are only borrowed, which holds because
    // Run joins the worker before it returns.
    std::thread worker([this, &shared, form, target, path, host = host_, port = LinkPort(port_), user = user_,
                        password = password_] {
        Exchange& e = shared.exchange;
        link_.SetReplyCallback(
            [&e, target](CRemoteLink* link, void*, int httpStatus, const char* body, std::size_t, bool* accept) {
                int code = 0;
                std::optional<int> result;
                // Without a result code, result stays empty, so the judges can tell a missing code
                // from 0.
                if (link->QueryResultCode(&code)) result = code;
                e.judged = true;
                if (target) {
                    LoadVerdict v = JudgeLoadReply(*target, httpStatus, result, body);
                    e.status = v.status;
                    e.document = std::move(v.document);
                    e.wholeDocument = v.wholeDocument;
                    *accept = v.accept;
                } else {
                    const SaveVerdict v = JudgeSaveReply(httpStatus, result);
                    e.status = v.status;
                    *accept = v.accept;
                }
            },
            nullptr);
        e.accepted = form ? link_.Post(host, port, path, user, password, form->headers, form->body)
                          : link_.Get(host, port, path, user, password, std::string());
        // The callback refers to the exchange on Run's stack and must not outlive it.
        link_.SetReplyCallback(nullptr, nullptr);
        shared.linkStatus = link_.LinkStatus();
        shared.done.store(true);
        shared.wakeup.Wake();
    });
    platform::WaitRunningEvents([&shared] { return shared.done.load(); }, shared.wakeup);
    // done can be true while the worker is still inside Wake, so shared has to live until the
    // thread has ended.
    worker.join();
    lastLinkStatus_ = shared.linkStatus;
    return std::move(shared.exchange);
}

}  // namespace tovik::setup
