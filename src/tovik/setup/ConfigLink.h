#pragma once

#include <memory>
#include <optional>
#include <string>

#include <tinyxml.h>

#include "tovik/http/CRemoteLink.h"
#include "tovik/setup/ConfigForm.h"
#include "tovik/setup/SetupJudges.h"

// The link of a setup object to its DVR: GETs of configuration parts and of
// the product information, each judged by the load judge of its target, and
// POSTs of configuration forms, judged by the save judge.
//
// Threads: everything but Abort is called on the object's thread. Each
// exchange runs on a worker of its own while the calling thread's events
// keep running (platform::WaitRunningEvents), and comes back whole: the
// judge runs on the worker over the reply and parses the body aside, and the
// object's thread takes the verdict and the new document, so documents only
// ever change on that thread. The link's watchdog (30 s), its deadline
// (120 s) and Abort bound every wait.
namespace tovik::setup {

// One exchange as the object's thread takes it.
struct Exchange {
    // The judge took the reply.
    bool accepted = false;
    // The judge ran: its status, and for a whole configuration its say on
    // the layout, apply.
    bool judged = false;
    long status = 0;
    std::unique_ptr<TiXmlDocument> document;
    std::optional<bool> wholeDocument;
};

class ConfigLink {
public:
    ConfigLink();
    ConfigLink(const ConfigLink&) = delete;
    ConfigLink& operator=(const ConfigLink&) = delete;

    // The target of later exchanges; an exchange under way keeps its own.
    void ConnectTo(const std::string& host, long port, const std::string& user, const std::string& password);

    Exchange Get(const std::string& path, LoadTarget target);
    Exchange Post(const std::string& path, const ConfigForm& form);

    // Whether the most recent exchange failed because its judge refused the
    // reply (a refused reply that said "RIZOD-Result: 309" counts as a
    // transport failure, as the link reports it).
    bool LastRefusedByJudge() const { return lastLinkStatus_ == LINK_E_REFUSED; }

    // From any thread: ends the exchange under way and every later one at
    // once, for an owner that is letting the object go.
    void Abort() { link_.Abort(); }

private:
    Exchange Run(const std::string& path, const ConfigForm* form, std::optional<LoadTarget> target);

    CRemoteLink link_;
    std::string host_;
    long port_ = 0;
    std::string user_;
    std::string password_;
    int lastLinkStatus_ = LINK_SUCCESS;
};

}  // namespace tovik::setup
