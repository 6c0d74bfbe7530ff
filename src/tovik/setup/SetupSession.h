#pragma once

#include <memory>
#include <optional>
#include <string>

#include <tinyxml.h>

#include "platform/EventLoopWait.h"
#include "platform/HResult.h"
#include "tovik/setup/ConfigLink.h"
#include "tovik/typelib/SetupTypes.h"

// What the two setup objects share: the link, the transfer status and its
// rules, the documents with their print buffers, and the way a transfer is
// entered and its event fired.
namespace tovik::setup {

// One of the object's XML documents with the buffer its printed form goes
// into. The document is replaced whole when a reply is taken.
struct SetupDocument {
    std::unique_ptr<TiXmlDocument> doc = std::make_unique<TiXmlDocument>();
    std::string printed;

    TiXmlDocument* get() const { return doc.get(); }
    // A document with nothing in it is never posted: it would wipe the
    // device's settings.
    bool Empty() const { return doc->RootElement() == nullptr; }
};

class SetupSession {
public:
    ConfigLink& Link() { return link_; }

    long Status() const { return status_; }
    void SetStatus(long status) { status_ = status; }

    // Takes a judged exchange's status and, when the reply was taken, its
    // document into `target` (null: the document is dropped). True when the
    // reply was taken.
    bool Take(Exchange& exchange, SetupDocument* target);

    // The status a failed or successful load or save ends with, stored and
    // returned for firing: success gives 4096 or 4112; a failure the judge's
    // status when the judge refused the most recent exchange, else 8193.
    long LoadResult(bool success);
    long SaveResult(bool success);

    // Posts `document` as the part `part` of a form with `boundary` to the
    // path; true when the save judge took the reply. An empty document is
    // not posted (false, status 8224).
    bool PostPart(const std::string& path, const std::string& boundary, const char* part, SetupDocument& document,
                  bool* posted);

    // Runs one transfer (Load, Save, ImportDvrConfigure). A transfer asked
    // for from the events that run while another one waits returns E_FAIL at
    // once. `run` may name an event; it fires after the transfer has ended,
    // still inside the call.
    template <class Run, class Fire>
    HRESULT Transfer(Run run, Fire fire) {
        std::optional<long> event;
        HRESULT hr = E_FAIL;
        {
            platform::ReentryGuard guard(transferring_);
            if (!guard.Entered()) return E_FAIL;
            hr = run(event);
        }
        if (event) fire(*event);
        return hr;
    }

private:
    ConfigLink link_;
    long status_ = RMSETUP_INIT;
    bool transferring_ = false;
};

}  // namespace tovik::setup
